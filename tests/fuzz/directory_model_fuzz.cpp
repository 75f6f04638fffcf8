// The file selector's directory model on generated trees: many entries (past the 513 a table
// holds), odd host names (any byte but / and NUL, names alike but for case, dots), hidden and
// read-only files, subdirectories, links to other entries and broken links. After a scan both
// tables are sorted 8.3 names without repeats, hold every visible entry up to 513, and every
// name in them opens the file or enters the directory it stands for. The tree is built in
// memory, so that an input touches no disk.
#include <cstdint>
#include <set>
#include <string>

#include "dialogs/directory_model.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/memory_files.h"
#include "platform/dos.h"
#include "platform/private/dos.h"

namespace kelta {
namespace {

constexpr int kMaxEntries = 600; // room past a full table of 513

struct Reader {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  bool More() const { return at < size; }
  uint8_t Byte() { return at < size ? data[at++] : 0; }
};

std::string HostName(Reader& in) {
  const int length = in.Byte() % 24 + 1;
  std::string name;
  for (int i = 0; i < length && in.More(); ++i) {
    const char c = static_cast<char>(in.Byte());
    name += c == '/' || c == '\0' ? '_' : c;
  }
  return name;
}

struct Generated {
  int visible_files = 0; // ordinary files a search of *.* must find
  int visible_dirs = 0;
};

// The host drive, in memory: the DOS services read it through UseDosHostFiles.
constexpr const char* kRoot = "/kelta-memory/c";
fuzz::MemoryFiles& Files() {
  static fuzz::MemoryFiles files;
  return files;
}

bool Create(const std::string& dir, const std::string& name, uint8_t kind, const std::string& last,
            Generated& made) {
  using Kind = fuzz::MemoryFiles::Kind;
  if (name.empty() || name == "." || name == "..") return false;
  const std::string path = dir + "/" + name;
  switch (kind) {
  case 3:
    if (!Files().Add(path, {Kind::Directory})) return false;
    if (name[0] != '.') ++made.visible_dirs;
    return true;
  case 6: { // a link to the entry made before, or a broken one
    if (!Files().Add(path, {Kind::Link, false, last.empty() ? "missing" : last})) return false;
    const fuzz::MemoryFiles::Node* target = Files().Follow(path);
    if (target != nullptr && name[0] != '.') {
      if (target->kind == Kind::Directory) {
        ++made.visible_dirs;
      } else {
        ++made.visible_files;
      }
    }
    return true;
  }
  default:
    if (!Files().Add(path, {Kind::File, kind == 5, name})) return false;
    if (name[0] != '.') ++made.visible_files;
    return true;
  }
}

Generated MakeTree(const std::string& dir, Reader& in) {
  Generated made;
  std::string last;
  int entries = 0;
  while (in.More() && entries < kMaxEntries) {
    const uint8_t kind = in.Byte() % 8;
    if (kind == 7) { // a run of files named alike, to fill the tables
      // Most runs are short, so that a typical input stays cheap; the top sixteen sizes
      // (480 to 536 files) bring a table to its 513 entries, on either side of it. An even size
      // makes icons, an odd one other files, so that a full table of all files comes with a
      // full table of icons or with none (each full table costs a sort of 513 names).
      const uint8_t size = in.Byte();
      const int run = size < 240 ? size / 2 % 16 : 480 + (size - 240) / 2 * 8;
      const char* extension = size % 2 == 0 ? ".ico" : ".txt";
      const std::string stem = last.empty() ? "f" : last.substr(0, 4);
      for (int i = 0; i < run && entries < kMaxEntries; ++i) {
        if (Create(dir, stem + std::to_string(i) + extension, 0, last, made)) ++entries;
      }
      continue;
    }
    std::string name = HostName(in);
    if (kind == 4) name = "." + name;
    if (Create(dir, name, kind, last, made)) {
      ++entries;
      last = name;
    }
  }
  return made;
}

std::string SortKey(const std::string& name) {
  std::string key = name.substr(0, 8);
  key.resize(8, ' ');
  return key;
}

void CheckTable(const NameTable& names, int count, bool dirs) {
  fuzz::Expect(count >= 0 && count <= kMaxNames, "count out of range");
  fuzz::Expect(names[0].empty(), "working entry left filled");
  std::set<std::string> seen;
  for (int i = 1; i <= kMaxNames; ++i) {
    const std::string& name = names[static_cast<size_t>(i)];
    if (i > count) {
      fuzz::Expect(name.empty(), "entry past the count is filled", name);
      continue;
    }
    fuzz::Expect(IsDos83Name(name) || (dirs && name == ".."), "not an 8.3 name", name);
    fuzz::Expect(seen.insert(name).second, "name listed twice", name);
    if (i > 1) {
      const std::string& prev = names[static_cast<size_t>(i - 1)];
      fuzz::Expect(SortKey(prev) <= SortKey(name), "table not sorted", prev + " > " + name);
    }
  }
}

// Each open reads the whole directory again, so a full table is checked by a sample.
bool Sampled(int i, int count) {
  return i <= 2 || i > count - 2 || i == count / 2;
}

void CheckNamesWork(const std::string& dir, const std::string& host_dir) {
  // One listing tells which host entry each name stands for, as the last component of a path
  // is looked up; it names them by the same table of the run.
  const auto entries = DosListHostDir(host_dir);
  fuzz::Expect(entries.has_value(), "the directory cannot be listed", host_dir);
  for (int i = 1; i <= directory.FileCount; ++i) {
    if (!Sampled(i, directory.FileCount)) continue;
    const std::string& name = directory.FileNames[static_cast<size_t>(i)];
    const std::string path = dir + "\\" + name;
    const int found = FindDosEntry(*entries, name);
    fuzz::Expect(found >= 0 && (*entries)[static_cast<size_t>(found)].host_name[0] != '.',
                 "a hidden file is listed", path);
    DosResetResult();
    const DosHandle file = DosOpen(path, 1);
    fuzz::Expect(file != kNoHandle, "a listed file does not open", path);
    DosClose(file);
  }
  for (int i = 1; i <= directory.DirCount; ++i) {
    if (!Sampled(i, directory.DirCount)) continue;
    const std::string& name = directory.DirNames[static_cast<size_t>(i)];
    if (name == "..") continue;
    DosSearch search;
    fuzz::Expect(DosFindFirst(dir + "\\" + name + "\\*.*", kAttrDirectory, search) == 0,
                 "a listed directory cannot be entered", name);
  }
}

} // namespace
} // namespace kelta

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kelta;
  static ScriptBackend* backend = [] {
    ScriptOptions options;
    options.root = kRoot;
    static ScriptBackend script(options);
    AttachBackend(&script);
    ResetMachine();
    UseDosHostFiles(&Files());
    return &script;
  }();
  (void)backend;
  Files().AddDirectories(std::string(kRoot) + "/T");
  Reader in{data, size};
  const Generated made = MakeTree(std::string(kRoot) + "/T", in);

  directory.reset();
  directory.CurrentDir = "C:\\T";
  ScanDirectory("*.*");
  CheckTable(directory.FileNames, directory.FileCount, false);
  CheckTable(directory.DirNames, directory.DirCount, true);
  fuzz::Expect(directory.FileCount == std::min(made.visible_files, kMaxNames),
               "files missing from the table",
               std::to_string(directory.FileCount) + " of " + std::to_string(made.visible_files));
  fuzz::Expect(directory.DirCount == std::min(made.visible_dirs + 1, kMaxNames),
               "directories missing from the table",
               std::to_string(directory.DirCount) + " of " + std::to_string(made.visible_dirs));
  CheckNamesWork(directory.CurrentDir, std::string(kRoot) + "/T");

  ScanDirectory("*.ICO");
  CheckTable(directory.FileNames, directory.FileCount, false);
  for (int i = 1; i <= directory.FileCount; ++i) {
    fuzz::Expect(DosMatchPattern("*.ICO", directory.FileNames[static_cast<size_t>(i)]),
                 "a file that does not match is listed");
  }
  // Each input leaves nothing behind: the next starts from a run's beginning, and with as
  // many frees as allocations libFuzzer does not run the input again to look for a leak.
  ResetDos();
  Files().Clear();
  directory.reset();
  return 0;
}
