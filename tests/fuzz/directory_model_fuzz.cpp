// The file selector's directory model on generated trees: many entries (past the 513 a table
// holds), odd host names (any byte but / and NUL, names alike but for case, dots), hidden and
// read-only files, subdirectories, links to other entries and broken links. After a scan both
// tables are sorted 8.3 names without repeats, hold every visible entry up to 513, and every
// name in them opens the file or enters the directory it stands for.
#include <sys/stat.h>

#include <cstdint>
#include <fstream>
#include <set>
#include <string>

#include "dialogs/directory_model.h"
#include "fuzz/fuzz_support.h"
#include "platform/dos.h"

namespace kelta {
namespace {

namespace fs = std::filesystem;

constexpr int kMaxEntries = 700;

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

bool Create(const fs::path& dir, const std::string& name, uint8_t kind, const std::string& last,
            Generated& made) {
  if (name.empty() || name == "." || name == "..") return false;
  const fs::path path = dir / name;
  std::error_code ec;
  if (fs::exists(fs::symlink_status(path, ec))) return false;
  switch (kind) {
  case 3:
    if (!fs::create_directory(path, ec)) return false;
    if (name[0] != '.') ++made.visible_dirs;
    return true;
  case 6: { // a link to the entry made before, or a broken one
    fs::create_symlink(last.empty() ? "missing" : last, path, ec);
    if (ec) return false;
    struct stat st = {};
    if (stat(path.c_str(), &st) == 0 && name[0] != '.') {
      if (S_ISDIR(st.st_mode)) ++made.visible_dirs;
      if (S_ISREG(st.st_mode)) ++made.visible_files;
    }
    return true;
  }
  default:
    std::ofstream(path, std::ios::binary) << name;
    if (!fs::exists(path, ec)) return false;
    if (kind == 5) fs::permissions(path, fs::perms::owner_read, ec);
    if (name[0] != '.') ++made.visible_files;
    return true;
  }
}

Generated MakeTree(const fs::path& dir, Reader& in) {
  Generated made;
  std::string last;
  int entries = 0;
  while (in.More() && entries < kMaxEntries) {
    const uint8_t kind = in.Byte() % 8;
    if (kind == 7) { // a run of files named alike, to fill the tables
      const int run = in.Byte() % 128 * 8;
      const std::string stem = last.empty() ? "f" : last.substr(0, 4);
      for (int i = 0; i < run && entries < kMaxEntries; ++i) {
        if (Create(dir, stem + std::to_string(i) + ".ico", 0, last, made)) ++entries;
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

void CheckNamesWork(const std::string& dir) {
  for (int i = 1; i <= directory.FileCount; ++i) {
    if (!Sampled(i, directory.FileCount)) continue;
    const std::string path = dir + "\\" + directory.FileNames[static_cast<size_t>(i)];
    const std::string host = DosToHostPath(path);
    fuzz::Expect(!host.empty() && fs::path(host).filename().string()[0] != '.',
                 "a hidden file is listed", path + " -> " + host);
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
  fuzz::ScratchDrive& drive = fuzz::Drive();
  static bool attached = false;
  if (!attached) {
    drive.Attach();
    attached = true;
  }
  const fs::path dir = drive.root / "T";
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::create_directory(dir);
  Reader in{data, size};
  const Generated made = MakeTree(dir, in);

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
  CheckNamesWork(directory.CurrentDir);

  ScanDirectory("*.ICO");
  CheckTable(directory.FileNames, directory.FileCount, false);
  for (int i = 1; i <= directory.FileCount; ++i) {
    fuzz::Expect(DosMatchPattern("*.ICO", directory.FileNames[static_cast<size_t>(i)]),
                 "a file that does not match is listed");
  }
  return 0;
}
