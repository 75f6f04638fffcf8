// The DOS path mapping on typed directory and file names, as the file selector uses them,
// against a drive C: of odd host names (long names, names alike but for case, non-ASCII, a
// read-only file, a symbolic link back to the root, a broken link, a pipe). The input is the
// typed directory line, a newline, and the typed name. Every path maps inside the drive; a
// name that opens, is found or is written is one that lies there; a save refused is refused
// whole; the drive's tree is the same after every input; nothing lies beside it.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>

#include "dialogs/directory_model.h"
#include "fuzz/fuzz_support.h"
#include "platform/dos.h"
#include "platform/private/dos.h"

namespace kelta {
namespace {

namespace fs = std::filesystem;

void MakeFile(const fs::path& path, const std::string& content) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

void MakeTree(const fs::path& root) {
  for (const char* name : {"fish.ico", "FISH.ICO", "Long File Name.ico", "R\xc3\xa9sum\xc3\xa9.ico",
                           ".hidden.ico", "a b.ico", "x.y.z.ico", "NOEXT", "...dots",
                           "ICONS/BIRD.ICO", "ICONS/Deep Dir/DEEP.ICO", "lower dir/a.ico"}) {
    MakeFile(root / name, std::string("content of ") + name);
  }
  MakeFile(root / "ro.ico", "read-only");
  fs::permissions(root / "ro.ico", fs::perms::owner_read | fs::perms::group_read);
  fs::create_directory_symlink(".", root / "loop");
  fs::create_symlink("nowhere", root / "broken");
  mkfifo((root / "pipe").c_str(), 0644);
}

// Every path below the root (links not followed) with its size, or -1 for a directory.
std::string Snapshot(const fs::path& root) {
  std::set<std::string> items;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    const fs::file_status st = it->symlink_status();
    std::string item = it->path().lexically_relative(root).string();
    if (fs::is_regular_file(st)) item += " " + std::to_string(fs::file_size(it->path()));
    items.insert(item);
  }
  std::string out;
  for (const std::string& item : items)
    out += item + "\n";
  return out;
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Lexically inside the root: the root's path, then components none of which climbs.
void ExpectInside(const std::string& host, const fs::path& root, const std::string& dos) {
  const fs::path path(host);
  fuzz::Expect(host.compare(0, root.string().size(), root.string()) == 0,
               "host path outside drive C:", dos + " -> " + host);
  for (const fs::path& part : path.lexically_relative(root)) {
    fuzz::Expect(part != ".." && !part.empty(), "host path climbs", dos + " -> " + host);
  }
}

void ExpectDosNames(const DosSearch& search, const std::string& dos) {
  fuzz::Expect(search.name == "." || search.name == ".." || IsDos83Name(search.name),
               "search gave a name that is no 8.3 name", dos + ": " + search.name);
}

// Opens, searches and writes the path; answers nothing, checks everything.
void Exercise(const std::string& dos, const fs::path& root) {
  const std::string host = DosToHostPath(dos);
  if (!host.empty()) ExpectInside(host, root, dos);

  DosResetResult();
  const DosHandle in = DosOpen(dos, 1);
  if (in != kNoHandle) {
    fuzz::Expect(!host.empty() && fs::is_regular_file(host), "opened what is no file", dos);
    uint8_t bytes[16];
    DosRead(in, bytes, 1);
    DosClose(in);
  }

  DosSearch search;
  for (int error = DosFindFirst(dos, kAttrDirectory | kAttrHidden, search); error == 0;
       error = DosFindNext(search)) {
    ExpectDosNames(search, dos);
  }

  // A save: refused, or written where the mapping said, and then put back as it was.
  std::error_code ec;
  const bool existed = !host.empty() && fs::exists(fs::symlink_status(host, ec));
  const std::string before = existed && fs::is_regular_file(host) ? ReadAll(host) : "";
  DosResetResult();
  const DosHandle out = DosCreate(dos);
  if (out != kNoHandle) {
    const uint8_t kept[3] = {'K', 'L', 'T'};
    DosWrite(out, kept, 3);
    DosClose(out);
  }
  if (out != kNoHandle && DosResult() == 0) {
    fuzz::Expect(!host.empty() && ReadAll(host) == "KLT", "a save went elsewhere", dos);
    fuzz::Expect(!existed || access(host.c_str(), W_OK) == 0, "wrote a read-only file", dos);
    if (existed) {
      std::ofstream(host, std::ios::binary | std::ios::trunc) << before;
    } else {
      fs::remove(host, ec);
    }
  } else if (existed && fs::is_regular_file(host)) {
    fuzz::Expect(ReadAll(host) == before, "a refused save changed the file", dos);
  }
}

} // namespace
} // namespace kelta

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kelta;
  static std::string tree;
  fuzz::ScratchDrive& drive = fuzz::Drive();
  if (tree.empty()) {
    MakeTree(drive.root);
    drive.Attach();
    tree = Snapshot(drive.root);
  }
  ResetDos(); // the names given so far: each input starts from a run's beginning
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t newline = input.find('\n');
  const std::string_view typed_dir =
      newline == std::string_view::npos ? "C:" : input.substr(0, newline);
  const std::string name(newline == std::string_view::npos ? input : input.substr(newline + 1));

  directory.reset();
  SetDirectory(typed_dir);
  fuzz::Expect(directory.CurrentDir.size() <= kMaxCurrentDir, "CurrentDir too long");
  ScanDirectory("*.ICO");
  ScanDirectory(name); // a pattern typed into the name field
  Exercise(directory.CurrentDir + "\\" + name, drive.root);
  Exercise(name, drive.root);
  EnterDirectory(name);
  fuzz::Expect(directory.CurrentDir.size() <= kMaxCurrentDir, "CurrentDir too long");
  ScanDirectory("*.*");
  GoToParent();
  ScanDirectory("*.ICO");

  fuzz::Expect(Snapshot(drive.root) == tree, "the drive's tree changed", Snapshot(drive.root));
  fuzz::ExpectOutsideUntouched();
  return 0;
}
