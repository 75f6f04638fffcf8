// What only the platform (and its tests) uses of the DOS services: the 8.3 names given to
// host entries, the matching of patterns, the listing of a host directory, the reset.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/dos.h"

namespace kelta {

// ---- 8.3 names ----
// A name DOS would create a file under: a base before any dot, and none of the characters
// DOS forbids in names (control characters, space, " * + , / : ; < = > ? [ \ ] |). Longer
// fields than 8 + 3 are allowed, as DOS cut them short rather than refusing them.
bool IsValidDosName(std::string_view name);
bool IsDos83Name(std::string_view name); // upper case, base 1-8, extension 0-3
// DOS wildcard matching on the 8 + 3 fields: "*" fills the rest of its field with "?", "?"
// matches any character or none; "*" alone finds names without an extension.
bool DosMatchPattern(std::string_view pattern, std::string_view name);
// The 8.3 names given in one host directory during the run. A name once given keeps meaning
// that host entry for the rest of the run, as a FAT disk keeps its short names: an entry that
// appears later gets a name of its own and never one already given, even to an entry since
// gone. The table only grows.
struct DosNameTable {
  std::unordered_map<std::string, std::string> by_host; // host name -> 8.3 name
  std::unordered_map<std::string, std::string> owner;   // 8.3 name -> the host name given it
  // Per alias stem (the characters kept before "~N", the width of N, the extension): the
  // first N not yet tried, so that many names alike cost one try each.
  std::unordered_map<std::string, unsigned> next_tail;
};
// Gives each entry (sorted by host name) its 8.3 name: the one the table holds for it, else a
// host name that is a valid 8.3 name once upper-cased is shown so, the first in sorted order
// winning a clash; every other one gets a VFAT-style alias (LONGNA~1.ICO), unique within the
// directory. The names given are added to the table. A valid 8.3 host name whose name was
// given to an entry no longer there takes it over: a file saved under a vanished file's
// alias is what that name now means.
void AssignDosNames(std::vector<DosDirEntry>& entries, DosNameTable& table);
void AssignDosNames(std::vector<DosDirEntry>& entries); // as if the directory were new
// The entry a typed component names: its 8.3 name, else its exact host name, else either
// without regard to case; -1 when none.
int FindDosEntry(const std::vector<DosDirEntry>& entries, std::string_view component);
// The directories and ordinary files of a host directory (symbolic links count as what they
// point to; broken ones and special files are left out), sorted by host name, with 8.3 names
// and attributes, named by the run's table for that directory. Empty when the directory
// cannot be read.
std::optional<std::vector<DosDirEntry>> DosListHostDir(const std::string& host_dir);

// Power-on state: no file open, the result code zero, no names given yet.
void ResetDos();

} // namespace kelta
