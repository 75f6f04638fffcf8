// The file selector's directory model: the directory it lists and the pattern it lists by.
#pragma once

#include <string>

namespace kelta {

struct DirectoryModel {
  std::string CurrentDir;          // with drive, no trailing backslash; a root as "C:"
  std::string FileFilter = "*.ICO"; // up to 12 characters
  void reset() { *this = {}; }
};
extern DirectoryModel directory;

} // namespace kelta
