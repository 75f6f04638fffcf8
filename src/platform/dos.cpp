// DOS services on the host's file system: DOS paths resolved component by component against
// the host directories (drive C: is the backend's host root), the file services with their
// result code, the directory search, and the process services that go to the backend.
#include "platform/dos.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>

#include "platform/host.h"
#include "platform/posix/posix_files.h"
#include "platform/private/dos.h"

namespace kelta {

namespace {

namespace fs = std::filesystem;

constexpr size_t kMaxOpenFiles = 32;
constexpr uint64_t kMaxWriteBytes = 16u << 20; // far beyond any icon; guards a bad count
constexpr size_t kMaxDosPath = 255;

struct OpenFile {
  int fd = -1; // reading
  bool writing = false;
  uint32_t record_size = 1;
  uint64_t pos = 0;
  // Writing: the whole new content, and the file it replaces or creates on close.
  std::vector<uint8_t> data;
  HostWriteTarget target;
};

// A test's or fuzz target's files in place of the host's.
DosHostFiles* files_stand_in = nullptr;

DosHostFiles& HostFiles() {
  if (files_stand_in != nullptr) return *files_stand_in;
  return HostAttached() ? ServicesHost().Files() : PosixHostFiles();
}

struct DosServices {
  int result = 0;
  std::vector<std::optional<OpenFile>> files; // index = handle
  // Per host directory, the 8.3 names given in it so far.
  std::map<std::string, DosNameTable> name_tables;
  bool start_dir_told = false; // the fallback for the working directory was said on stderr

  void reset() {
    for (auto& file : files)
      if (file && file->fd >= 0) HostFiles().Close(file->fd);
    *this = {};
  }
};

DosServices dos;

// The names a host kept from earlier runs, by the normal form of their directory.
std::map<std::string, std::vector<DosKeptName>> kept_names;

void Fail(int code) {
  if (dos.result == 0) dos.result = code;
}

OpenFile* FileOf(DosHandle handle) {
  if (handle < 0 || static_cast<size_t>(handle) >= dos.files.size()) return nullptr;
  auto& slot = dos.files[static_cast<size_t>(handle)];
  return slot ? &*slot : nullptr;
}

DosHandle AddFile(OpenFile file) {
  for (size_t i = 0; i < dos.files.size(); ++i) {
    if (!dos.files[i]) {
      dos.files[i] = std::move(file);
      return static_cast<DosHandle>(i);
    }
  }
  if (dos.files.size() >= kMaxOpenFiles) {
    if (file.fd >= 0) HostFiles().Close(file.fd);
    Fail(kDosTooManyFiles);
    return kNoHandle;
  }
  dos.files.push_back(std::move(file));
  return static_cast<DosHandle>(dos.files.size() - 1);
}

// ---- Paths ----

std::string HostPathOf(const std::vector<std::string>& parts, std::string_view extra = {}) {
  fs::path path(ServicesHost().HostRoot());
  for (const auto& part : parts)
    path /= part;
  if (!extra.empty()) path /= std::string(extra);
  return path.string();
}

// Why a host directory has no DOS path.
enum class DirProblem : uint8_t {
  None,
  Outside,    // not under drive C:
  Gone,       // no such directory (deleted while we stood in it)
  Unlistable, // a folder on the way cannot be read, so its entries have no 8.3 names
};

// A host directory as host names below the root with their 8.3 names: as many of its
// components as can be named (each a directory DOS shows). The length is that of the DOS path.
struct NamedDir {
  std::vector<std::string> host_parts;
  std::vector<std::string> dos_parts;
  size_t length = 2;  // "C:"
  bool whole = false; // every component was named
  DirProblem problem = DirProblem::None;
  std::string unlistable; // the folder that could not be read

  void PopBack() {
    length -= 1 + dos_parts.back().size();
    host_parts.pop_back();
    dos_parts.pop_back();
  }
};

NamedDir NameHostDir(const std::string& host_dir) {
  NamedDir out;
  const std::optional<std::string> root = HostFiles().Canonical(ServicesHost().HostRoot());
  out.problem = DirProblem::Outside;
  if (!root) return out;
  out.problem = DirProblem::Gone;
  if (host_dir.empty()) return out;
  const std::optional<std::string> dir = HostFiles().Canonical(host_dir);
  if (!dir) return out;
  out.problem = DirProblem::Outside;
  const fs::path relative = fs::path(*dir).lexically_relative(*root);
  if (relative.empty() || *relative.begin() == "..") return out;
  out.problem = DirProblem::None;
  for (const auto& part : relative) {
    const std::string name = part.string();
    if (name == ".") continue;
    const std::string parent = HostPathOf(out.host_parts);
    const auto entries = DosListHostDir(parent);
    const DosDirEntry* entry = nullptr;
    if (entries) {
      for (const auto& candidate : *entries)
        if (candidate.host_name == name) entry = &candidate;
    }
    if (entry == nullptr || !(entry->attr & kAttrDirectory)) {
      out.problem = DirProblem::Unlistable;
      out.unlistable = parent;
      return out;
    }
    out.host_parts.push_back(name);
    out.dos_parts.push_back(entry->name);
    out.length += 1 + entry->name.size();
  }
  out.whole = true;
  return out;
}

std::string DosFormOf(const std::vector<std::string>& dos_parts) {
  std::string path = "C:";
  for (const auto& part : dos_parts)
    path += "\\" + part;
  return dos_parts.empty() ? "C:\\" : path;
}

// Why the working directory is not the DOS current directory, for stderr; empty when that
// needs no word (it lies outside drive C:, as in tests).
std::string WhyNotCurrentDir(const NamedDir& cwd) {
  switch (cwd.problem) {
  case DirProblem::Gone:
    return "the working directory no longer exists";
  case DirProblem::Unlistable:
    return "the folder " + cwd.unlistable +
           " cannot be listed, so the working directory has no DOS path";
  case DirProblem::None:
    return "the working directory does not fit a DOS path of 255 characters";
  case DirProblem::Outside:
    break;
  }
  return {};
}

// The DOS current directory: the host's, when it can be named within 255 characters. Else,
// when it is too long, the nearest of its ancestors below the root that fits; when it is
// gone or lies below a folder that cannot be listed (whose entries DOS cannot show), the home
// directory; else the root. The first time, stderr says which and why, since a save as root
// would go to the host's root.
void CurrentDirParts(std::vector<std::string>& host_parts, std::vector<std::string>& dos_parts) {
  NamedDir cwd = NameHostDir(ServicesHost().HostCurrentDir());
  if (!cwd.whole || cwd.length > kMaxDosPath) {
    const std::string why = WhyNotCurrentDir(cwd);
    if (cwd.problem == DirProblem::None) {
      while (!cwd.dos_parts.empty() && cwd.length > kMaxDosPath)
        cwd.PopBack();
    } else {
      cwd = NamedDir{};
    }
    if (cwd.dos_parts.empty()) {
      const std::optional<std::string> home = ServicesHost().GetEnv("HOME");
      NamedDir named_home = NameHostDir(home.value_or(std::string()));
      cwd = named_home.whole && named_home.length <= kMaxDosPath ? named_home : NamedDir{};
    }
    if (!why.empty() && !dos.start_dir_told) {
      dos.start_dir_told = true;
      std::fprintf(stderr, "kelta: %s; starting in %s (%s)\n", why.c_str(),
                   DosFormOf(cwd.dos_parts).c_str(), HostPathOf(cwd.host_parts).c_str());
    }
  }
  host_parts = std::move(cwd.host_parts);
  dos_parts = std::move(cwd.dos_parts);
}

// What a DOS path names: the host names of the entries it walks through and, when its last
// component matches nothing, that component as typed.
struct Resolved {
  std::vector<std::string> parts;
  std::string missing;
  uint8_t attr = kAttrDirectory; // of what parts name, when nothing is missing
};

int Resolve(std::string_view dos_path, Resolved& out) {
  out = {};
  if (!HostAttached() || ServicesHost().HostRoot().empty()) return kDosInvalidDrive;
  std::string_view rest = dos_path;
  bool has_drive = false;
  if (rest.size() >= 2 && rest[1] == ':') {
    if (rest[0] != 'C' && rest[0] != 'c') return kDosInvalidDrive;
    has_drive = true;
    rest.remove_prefix(2);
  }
  // "C:" alone is the root; a path without a leading backslash starts at the current dir.
  if (!rest.empty() && rest.front() == '\\') {
    rest.remove_prefix(1);
  } else if (!rest.empty() || !has_drive) {
    std::vector<std::string> dos_parts;
    CurrentDirParts(out.parts, dos_parts);
  }
  std::vector<std::string_view> components;
  while (!rest.empty()) {
    const size_t sep = rest.find('\\');
    components.push_back(rest.substr(0, sep));
    if (sep == std::string_view::npos) break;
    rest.remove_prefix(sep + 1);
    if (rest.empty()) components.push_back("."); // a trailing backslash names a directory
  }
  for (size_t i = 0; i < components.size(); ++i) {
    const std::string_view component = components[i];
    const bool last = i + 1 == components.size();
    if (!IsSafeDosComponent(component, false)) return kDosPathNotFound;
    if (!(out.attr & kAttrDirectory)) return kDosPathNotFound;
    if (component == ".") continue;
    if (component == "..") {
      if (!out.parts.empty()) out.parts.pop_back();
      out.attr = kAttrDirectory;
      continue;
    }
    const auto entries = DosListHostDir(HostPathOf(out.parts));
    if (!entries) return kDosPathNotFound;
    const int found = FindDosEntry(*entries, component);
    if (found < 0) {
      if (!last) return kDosPathNotFound;
      out.missing = std::string(component);
      return 0;
    }
    out.parts.push_back((*entries)[static_cast<size_t>(found)].host_name);
    out.attr = (*entries)[static_cast<size_t>(found)].attr;
  }
  return 0;
}

// The name DOS stores for a name given to create: each field cut to its 8 and 3 characters,
// a dot with nothing after it dropped ("ABCDEFGHIJ.ICON" is ABCDEFGH.ICO, "A." is A). Empty
// for a name DOS refused: no base, a second dot, a character DOS forbids. Case is kept: the
// host name keeps the case it was typed in and lists upper-cased.
std::string StoredDosName(std::string_view name) {
  if (!IsValidDosName(name)) return {};
  const size_t dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? "" : name.substr(dot + 1);
  if (ext.find('.') != std::string_view::npos) return {};
  std::string stored(base.substr(0, 8));
  if (!ext.empty()) stored.append(".").append(ext.substr(0, 3));
  return stored;
}

// Resolves a DOS path whose last component, when it names nothing, is taken as DOS stored it
// (each field cut to 8 and 3): the file DOS opened or created by a longer name.
int ResolveAsStored(std::string_view dos_path, Resolved& out) {
  const int error = Resolve(dos_path, out);
  if (error != 0 || out.missing.empty()) return error;
  const std::string stored = StoredDosName(out.missing);
  if (stored.empty() || stored == out.missing) return 0;
  const std::string_view dir = dos_path.substr(0, dos_path.size() - out.missing.size());
  return Resolve(std::string(dir) + stored, out);
}

// ---- Files ----

DosHandle OpenHostFile(const std::string& host_path, uint32_t record_size) {
  int error = 0;
  const int handle = HostFiles().OpenForReading(host_path, error);
  if (handle < 0) {
    Fail(error);
    return kNoHandle;
  }
  OpenFile file;
  file.fd = handle;
  file.record_size = std::max<uint32_t>(record_size, 1);
  return AddFile(std::move(file));
}

int ErrorOfErrno(int error) {
  switch (error) {
  case EACCES:
  case EPERM:
  case EROFS:
  case EISDIR:
    return kDosAccessDenied;
  case ENOENT:
  case ENOTDIR:
    return kDosPathNotFound;
  default:
    return kDosWriteError;
  }
}

// Writes the new content to a fresh file beside the target and moves it over the target
// only once it is complete on disk; answers 0 or an error code.
int Commit(const OpenFile& file) {
  const int error = HostFiles().Commit(file.target, file.data);
  return error == 0 ? 0 : error == EEXIST ? kDosWriteError : ErrorOfErrno(error);
}

std::string AsciiUpper(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

} // namespace

// ---- Host directories ----

namespace {

// The run's table of 8.3 names for a host directory is kept under its normal form.
std::string NameTableKey(const std::string& host_dir) {
  std::string key = fs::path(host_dir).lexically_normal().string();
  if (key.size() > 1 && key.back() == '/') key.pop_back();
  return key;
}

// The run's table for a host directory, begun with the names kept for it.
DosNameTable& NameTableOf(const std::string& host_dir) {
  const std::string key = NameTableKey(host_dir);
  const auto [at, added] = dos.name_tables.try_emplace(key);
  DosNameTable& table = at->second;
  if (!added) return table;
  if (const auto kept = kept_names.find(key); kept != kept_names.end()) {
    for (const DosKeptName& name : kept->second) {
      if (!IsDos83Name(name.name) || table.by_host.contains(name.host_name)) continue;
      if (table.owner.emplace(name.name, name.host_name).second)
        table.by_host.emplace(name.host_name, name.name);
    }
  }
  return table;
}

} // namespace

void DosKeepNames(std::vector<DosKeptName> names) {
  kept_names.clear();
  for (DosKeptName& name : names) {
    const std::string key = NameTableKey(name.host_dir);
    kept_names[key].push_back(std::move(name));
  }
}

std::optional<std::vector<DosDirEntry>> DosListHostDir(const std::string& host_dir) {
  const auto items = HostFiles().List(host_dir);
  if (!items) return std::nullopt;
  std::vector<DosDirEntry> entries;
  entries.reserve(items->size());
  for (const HostDirItem& item : *items) {
    DosDirEntry entry;
    entry.host_name = item.name;
    entry.attr = item.attr;
    if (item.name.front() == '.') entry.attr |= kAttrHidden;
    entries.push_back(std::move(entry));
  }
  const auto by_host_name = [](const DosDirEntry& a, const DosDirEntry& b) {
    return a.host_name < b.host_name;
  };
  if (!std::is_sorted(entries.begin(), entries.end(), by_host_name))
    std::sort(entries.begin(), entries.end(), by_host_name);
  AssignDosNames(entries, NameTableOf(host_dir));
  return entries;
}

std::string DosToHostPath(std::string_view dos_path) {
  Resolved resolved;
  if (ResolveAsStored(dos_path, resolved) != 0) return {};
  return HostPathOf(resolved.parts, resolved.missing);
}

// ---- File services ----

void DosResetResult() {
  dos.result = 0;
}
int DosResult() {
  return dos.result;
}

namespace {

// A file to be created at a host path: an existing one is written through a symbolic link to
// the file it names and must be an ordinary file the user may write; a new one must not be
// hidden from DOS by something else of that name. Then the directory must be writable.
DosHandle CreateAtHost(const std::string& host_path, bool exists) {
  OpenFile file;
  file.writing = true;
  if (const int error = HostFiles().PrepareCreate(host_path, exists, file.target); error != 0) {
    Fail(error);
    return kNoHandle;
  }
  return AddFile(std::move(file));
}

} // namespace

DosHandle DosCreate(std::string_view dos_path) {
  if (dos.result != 0) return kNoHandle;
  Resolved resolved;
  if (const int error = ResolveAsStored(dos_path, resolved); error != 0) {
    Fail(error);
    return kNoHandle;
  }
  // DOS refused to replace a directory or a read-only file too.
  if (resolved.missing.empty() &&
      (resolved.parts.empty() || (resolved.attr & (kAttrDirectory | kAttrReadOnly)))) {
    Fail(kDosAccessDenied);
    return kNoHandle;
  }
  // A name DOS refused would become a host name that no listing shows as typed (".ICO" a
  // hidden file, "X Y" one listed under an alias).
  size_t name_at = dos_path.rfind('\\');
  name_at = name_at == std::string_view::npos ? 0 : name_at + 1;
  if (name_at == 0 && dos_path.size() >= 2 && dos_path[1] == ':') name_at = 2;
  if (StoredDosName(dos_path.substr(name_at)).empty()) {
    Fail(kDosPathNotFound);
    return kNoHandle;
  }
  return CreateAtHost(HostPathOf(resolved.parts, resolved.missing), resolved.missing.empty());
}

DosHandle DosCreateHostFile(const std::string& host_path) {
  if (dos.result != 0) return kNoHandle;
  const bool exists = HostFiles().KindOf(host_path, true) != HostPathKind::Missing;
  if (!exists && HostFiles().KindOf(host_path, false) == HostPathKind::Missing) {
    // Nothing there: the folder it would be made in must be one.
    if (HostFiles().KindOf(fs::path(host_path).parent_path().string(), true) !=
        HostPathKind::Directory) {
      Fail(kDosPathNotFound);
      return kNoHandle;
    }
  }
  return CreateAtHost(host_path, exists);
}

DosHandle DosOpen(std::string_view dos_path, uint32_t record_size) {
  if (dos.result != 0) return kNoHandle;
  Resolved resolved;
  int error = ResolveAsStored(dos_path, resolved); // ABCDEFGHIJ.ICON opens ABCDEFGH.ICO
  if (error == 0 && !resolved.missing.empty()) error = kDosFileNotFound;
  if (error == 0 && (resolved.attr & kAttrDirectory)) error = kDosAccessDenied;
  if (error != 0) {
    Fail(error);
    return kNoHandle;
  }
  return OpenHostFile(HostPathOf(resolved.parts), record_size);
}

DosHandle DosOpenOwnFile(uint32_t record_size) {
  if (dos.result != 0) return kNoHandle;
  if (!HostAttached() || ServicesHost().OwnExecutable().empty()) {
    Fail(kDosFileNotFound);
    return kNoHandle;
  }
  return OpenHostFile(ServicesHost().OwnExecutable(), record_size);
}

uint32_t DosFileSize(DosHandle handle) {
  if (dos.result != 0) return 0;
  const OpenFile* file = FileOf(handle);
  if (file == nullptr) {
    Fail(kDosFileNotOpen);
    return 0;
  }
  uint64_t bytes = file->data.size();
  if (!file->writing) {
    const std::optional<uint64_t> size = HostFiles().SizeOf(file->fd);
    if (!size) {
      Fail(kDosReadError);
      return 0;
    }
    bytes = *size;
  }
  return static_cast<uint32_t>(std::min<uint64_t>(bytes / file->record_size, UINT32_MAX));
}

void DosRead(DosHandle handle, uint8_t* buffer, uint32_t records) {
  if (dos.result != 0) return;
  OpenFile* file = FileOf(handle);
  if (file == nullptr) return Fail(kDosFileNotOpen);
  if (file->writing) return Fail(kDosNotOpenForInput);
  const uint64_t wanted = uint64_t{records} * file->record_size;
  uint64_t got = 0;
  while (got < wanted) {
    const int64_t n = HostFiles().ReadAt(file->fd, buffer + got, wanted - got, file->pos);
    if (n <= 0) break;
    got += static_cast<uint64_t>(n);
    file->pos += static_cast<uint64_t>(n);
  }
  if (got < wanted) Fail(kDosReadError);
}

void DosWrite(DosHandle handle, const uint8_t* buffer, uint32_t records) {
  if (dos.result != 0) return;
  OpenFile* file = FileOf(handle);
  if (file == nullptr) return Fail(kDosFileNotOpen);
  if (!file->writing) return Fail(kDosNotOpenForOutput);
  const uint64_t bytes = uint64_t{records} * file->record_size;
  if (file->pos + bytes > kMaxWriteBytes) return Fail(kDosWriteError);
  if (file->pos + bytes > file->data.size()) file->data.resize(file->pos + bytes);
  std::copy(buffer, buffer + bytes, file->data.begin() + static_cast<long>(file->pos));
  file->pos += bytes;
}

void DosSeek(DosHandle handle, uint32_t record) {
  if (dos.result != 0) return;
  OpenFile* file = FileOf(handle);
  if (file == nullptr) return Fail(kDosFileNotOpen);
  file->pos = uint64_t{record} * file->record_size;
}

void DosClose(DosHandle handle) {
  OpenFile* file = FileOf(handle);
  if (file == nullptr) return Fail(kDosFileNotOpen);
  // A failed sequence leaves the target as it was, but the handle is released all the same.
  if (file->writing && dos.result == 0) Fail(Commit(*file));
  if (file->fd >= 0) HostFiles().Close(file->fd);
  dos.files[static_cast<size_t>(handle)].reset();
}

// ---- Directory search ----

int DosFindFirst(std::string_view dos_pattern, uint8_t mask, DosSearch& search) {
  search = {};
  search.mask = mask;
  std::string dir;
  std::string_view pattern = dos_pattern;
  if (const size_t sep = dos_pattern.rfind('\\'); sep != std::string_view::npos) {
    dir = std::string(dos_pattern.substr(0, sep + 1));
    pattern = dos_pattern.substr(sep + 1);
  } else if (dos_pattern.size() >= 2 && dos_pattern[1] == ':') {
    dir = std::string(dos_pattern.substr(0, 2)) + "."; // "C:*.ICO": the current directory
    pattern = dos_pattern.substr(2);
  } else {
    dir = ".";
  }
  Resolved resolved;
  int error = Resolve(dir, resolved);
  if (error == 0 && !resolved.missing.empty()) error = kDosPathNotFound;
  if (error != 0) return error;
  search.host_dir = HostPathOf(resolved.parts);
  search.pattern = std::string(pattern);
  if (!IsSafeDosComponent(pattern, true)) return kDosNoMoreFiles;
  auto entries = DosListHostDir(search.host_dir);
  if (!entries) return kDosPathNotFound;
  // A save killed before its rename left its temporary here: gone before the user sees it.
  const auto is_temporary = [](const DosDirEntry& e) { return IsSaveTemporaryName(e.host_name); };
  if (&HostFiles() == &PosixHostFiles() &&
      std::any_of(entries->begin(), entries->end(), is_temporary)) {
    RemoveStaleTemporaries(search.host_dir);
    entries = DosListHostDir(search.host_dir);
    if (!entries) return kDosPathNotFound;
  }
  if (!resolved.parts.empty()) {
    entries->insert(entries->begin(), {DosDirEntry{".", ".", kAttrDirectory},
                                       DosDirEntry{"..", "..", kAttrDirectory}});
  }
  const uint8_t needs_mask = kAttrHidden | kAttrSystem | kAttrDirectory;
  for (auto& entry : *entries) {
    if ((entry.attr & needs_mask & ~mask) == 0 && DosMatchPattern(pattern, entry.name))
      search.found.push_back(std::move(entry));
  }
  return DosFindNext(search);
}

int DosFindNext(DosSearch& search) {
  if (search.next >= search.found.size()) return kDosNoMoreFiles;
  const DosDirEntry& entry = search.found[search.next++];
  search.name = entry.name;
  search.attr = entry.attr;
  return 0;
}

// ---- Process and environment ----

std::string DosCurrentDir() {
  if (!HostAttached()) return "C:\\";
  std::vector<std::string> host_parts;
  std::vector<std::string> dos_parts;
  CurrentDirParts(host_parts, dos_parts);
  return DosFormOf(dos_parts);
}

std::string DosPathOfHostDir(const std::string& host_dir) {
  if (!HostAttached()) return {};
  const NamedDir named = NameHostDir(host_dir);
  if (!named.whole || named.length > kMaxDosPath) return {};
  return DosFormOf(named.dos_parts);
}

std::string DosNameInHostDir(const std::string& host_dir, const std::string& host_name) {
  std::vector<DosDirEntry> entries = DosListHostDir(host_dir).value_or(std::vector<DosDirEntry>{});
  for (const auto& entry : entries)
    if (entry.host_name == host_name) return entry.name;
  // Not there yet: the name it would get, worked out on a copy of the run's table so that
  // nothing is promised to a file that may never be made.
  entries.push_back({host_name, {}, 0});
  std::sort(entries.begin(), entries.end(),
            [](const DosDirEntry& a, const DosDirEntry& b) { return a.host_name < b.host_name; });
  DosNameTable table = NameTableOf(host_dir);
  AssignDosNames(entries, table);
  for (const auto& entry : entries)
    if (entry.host_name == host_name) return entry.name;
  return {};
}

std::string DosGetEnv(std::string_view name) {
  if (!HostAttached()) return {};
  // The host's environment is case-sensitive; DOS kept names upper case.
  std::optional<std::string> value = ServicesHost().GetEnv(name);
  if (!value) value = ServicesHost().GetEnv(AsciiUpper(name));
  if (!value) {
    std::string lower(name);
    for (char& c : lower)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    value = ServicesHost().GetEnv(lower);
  }
  if ((!value || value->empty()) && AsciiUpper(name) == "COMSPEC") {
    value = ServicesHost().GetEnv("SHELL");
    if (!value || value->empty()) value = "/bin/sh";
  }
  return value.value_or(std::string());
}

bool DosExec(std::string_view program, std::string_view command_line) {
  if (!HostAttached()) return true;
  if (!ServicesHost().HasTerminal()) return false;
  std::string_view target = program;
  if (command_line.size() >= 2 && command_line[0] == '/' &&
      (command_line[1] == 'C' || command_line[1] == 'c')) {
    command_line.remove_prefix(2);
    command_line.remove_prefix(std::min(command_line.find_first_not_of(' '), command_line.size()));
    if (!command_line.empty()) target = command_line;
  } else if (!command_line.empty()) {
    return true; // no other command line has a meaning here
  }
  // An empty name still goes to the host, which says that there is no program to run.
  ServicesHost().RunProgram(std::string(target));
  return true;
}

void DosWriteLine(std::string_view text) {
  if (HostAttached()) ServicesHost().WriteText(text);
}

uint8_t* DosGetMem(uint32_t size) {
  return new uint8_t[size]();
}

void DosFreeMem(uint8_t*& block, uint32_t /*size*/) {
  delete[] block;
  block = nullptr;
}

void DosExit(int code) {
  throw ProgramExit{code};
}

void ResetDos() {
  dos.reset();
}

DosHostFiles& CurrentDosHostFiles() {
  return HostFiles();
}

bool DosReadHostFile(const std::string& host_path, size_t max_bytes, std::vector<uint8_t>& bytes,
                     std::string& error) {
  bytes.clear();
  int dos_error = 0;
  const int handle = HostFiles().OpenForReading(host_path, dos_error);
  if (handle < 0) {
    error = dos_error == kDosFileNotFound ? "No such file or directory" : "Permission denied";
    return false;
  }
  const std::optional<uint64_t> size = HostFiles().SizeOf(handle);
  if (!size || *size > max_bytes) {
    HostFiles().Close(handle);
    error = size ? "too large" : "cannot be read";
    return false;
  }
  bytes.resize(*size);
  uint64_t got = 0;
  while (got < *size) {
    const int64_t n = HostFiles().ReadAt(handle, bytes.data() + got, *size - got, got);
    if (n <= 0) break;
    got += static_cast<uint64_t>(n);
  }
  HostFiles().Close(handle);
  if (got < *size) {
    error = "cannot be read";
    return false;
  }
  return true;
}

void UseDosHostFiles(DosHostFiles* files) {
  dos.reset(); // handles belong to the files they came from
  files_stand_in = files;
}

} // namespace kelta
