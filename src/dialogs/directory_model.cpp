// Directory scanning and sorting for the file selector, and the changes of CurrentDir.
#include "dialogs/directory_model.h"

#include <utility>

#include "platform/dos.h"

namespace kelta {

DirectoryModel directory = {};

namespace {

constexpr size_t kSortKeyLength = 8;

// Runs one directory search and appends its names to entries 1.., up to the table's end.
template <typename Keep>
int CollectNames(const std::string& search_path, uint8_t mask, NameTable& names, Keep keep) {
  int count = 0;
  DosSearch search;
  for (int error = DosFindFirst(search_path, mask, search); error == 0;
       error = DosFindNext(search)) {
    if (!keep(search)) continue;
    names[static_cast<size_t>(++count)] = search.name;
    if (count == kMaxNames) break;
  }
  return count;
}

bool HasDrive(std::string_view path) {
  return path.size() >= 2 && path[1] == ':';
}

} // namespace

void ScanDirectory(std::string_view pattern) {
  directory.DirNames = {};
  directory.FileNames = {};
  directory.DirCount = CollectNames(
      directory.CurrentDir + "\\*.*", kAttrDirectory, directory.DirNames,
      [](const DosSearch& found) { return found.attr == kAttrDirectory && found.name != "."; });
  // The archive mask finds ordinary files, read-only ones too, but no hidden or system file.
  directory.FileCount =
      CollectNames(directory.CurrentDir + "\\" + std::string(pattern), kAttrArchive,
                   directory.FileNames, [](const DosSearch&) { return true; });
  SortNames(directory.FileNames, directory.FileCount);
  SortNames(directory.DirNames, directory.DirCount);
}

void SortNames(NameTable& names, int count) {
  if (count > kMaxNames) count = kMaxNames;
  for (int i = 1; i <= count; ++i) {
    std::string& name = names[static_cast<size_t>(i)];
    if (name.size() < kSortKeyLength) name.resize(kSortKeyLength, ' ');
  }
  // One stable insertion pass per key position, last position first: together they order by
  // the first 8 characters and keep the search's order among names alike in those.
  for (size_t k = kSortKeyLength; k-- > 0;) {
    for (int i = 2; i <= count; ++i) {
      names[0] = std::move(names[static_cast<size_t>(i)]);
      const auto key = static_cast<unsigned char>(names[0][k]);
      int j = i;
      while (j > 1 && static_cast<unsigned char>(names[static_cast<size_t>(j - 1)][k]) > key) {
        names[static_cast<size_t>(j)] = std::move(names[static_cast<size_t>(j - 1)]);
        --j;
      }
      names[static_cast<size_t>(j)] = std::move(names[0]);
    }
  }
  names[0].clear();
  for (int i = 1; i <= count; ++i) {
    std::string& name = names[static_cast<size_t>(i)];
    name.erase(name.find_last_not_of(' ') + 1);
  }
}

void EnterDirectory(std::string_view name) {
  if (directory.CurrentDir.size() + 1 + name.size() > kMaxCurrentDir) return;
  directory.CurrentDir += '\\';
  directory.CurrentDir += name;
}

void GoToParent() {
  std::string& dir = directory.CurrentDir;
  if (const size_t sep = dir.rfind('\\'); sep != std::string::npos) {
    dir.erase(sep);
  } else if (HasDrive(dir)) {
    dir.erase(2);
  } else {
    // A relative directory without a drive lies on the current drive.
    dir = DosCurrentDir().substr(0, 2);
  }
}

void SetDirectory(std::string_view typed) {
  if (!typed.empty() && typed.back() == '\\') typed.remove_suffix(1);
  directory.CurrentDir = std::string(typed.substr(0, kMaxCurrentDir));
}

} // namespace kelta
