// The file selector's directory model: the directory it lists, the pattern it lists by, and
// the sorted tables of that directory's subdirectories and matching files, filled through the
// DOS directory search so that every name shown is a name that opens.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace kelta {

constexpr int kNameTableSize = 514; // entry 0 is the sort's working space
constexpr int kMaxNames = kNameTableSize - 1;
constexpr size_t kMaxCurrentDir = 255;
constexpr size_t kMaxFileFilter = 12;

using NameTable = std::array<std::string, kNameTableSize>;

struct DirectoryModel {
  std::string CurrentDir;           // with drive, no trailing backslash; a root as "C:"
  std::string FileFilter = "*.ICO"; // up to 12 characters
  NameTable DirNames;               // entries 1..DirCount, 8.3 names, upper case
  NameTable FileNames;              // entries 1..FileCount
  int DirCount = 0;                 // 0..513
  int FileCount = 0;                // 0..513
  void reset() { *this = {}; }
};
extern DirectoryModel directory;

// Fills both tables from CurrentDir: the subdirectories that carry no attribute but the
// directory bit ("." left out, ".." kept) and the ordinary files matching pattern, each table
// sorted. A directory that cannot be searched gives empty tables; past 513 names a table keeps
// the first 513 the search returns.
void ScanDirectory(std::string_view pattern);

// Sorts entries 1..count by their first 8 characters (a shorter name as if padded with
// spaces), byte against byte; names alike in those keep their order.
void SortNames(NameTable& names, int count);

// CurrentDir + "\" + name, unless that would be longer than 255 characters.
void EnterDirectory(std::string_view name);

// Removes the last backslash and what follows it (C:\ICONS becomes C:). A CurrentDir with no
// backslash goes to the root of its drive (C:ICONS and C: become C:; a bare ICONS the root of
// the current drive).
void GoToParent();

// The typed directory line: one trailing backslash removed, the rest taken as it is
// (A:\ becomes A:), without testing that it exists.
void SetDirectory(std::string_view typed);

} // namespace kelta
