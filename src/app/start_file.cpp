// Opening the file named on the command line.
#include "app/start_file.h"

#include <cstdio>
#include <filesystem>
#include <vector>

#include "dialogs/directory_model.h"
#include "dialogs/load_save.h"
#include "icon/icon_grid.h"
#include "icon/image_import.h"
#include "platform/dos.h"
#include "platform/host.h"

namespace kelta {

namespace fs = std::filesystem;

namespace {

constexpr size_t kMaxStartFileBytes = 64u << 20; // far beyond any icon; bounds a wrong name

// The file's directory as CurrentDir writes it (a root as "C:"); empty when DOS cannot name it.
std::string DosDirOf(const fs::path& host_dir) {
  std::string dos_dir = DosPathOfHostDir(host_dir.string());
  if (!dos_dir.empty() && dos_dir.back() == '\\') dos_dir.pop_back();
  return dos_dir;
}

bool HasIcoExtension(const fs::path& name) {
  std::string ext = name.extension().string();
  for (char& c : ext)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return ext == ".ICO";
}

// What the first Save offers: the file's own name in the directory the selector starts in
// (a picture that is no icon file, say a PNG, is offered as an .ico beside it, so that Enter
// never writes an icon over it). A host name DOS cannot carry (a colon, a backslash) is
// written by its DOS name. When the file's folder has no DOS path the selector starts
// elsewhere, and stderr says that the offered name still writes the file where it is.
void OfferFirstSave(const fs::path& path, bool icon_file, bool dir_named) {
  const fs::path host_dir = path.parent_path();
  fs::path host_name = path.filename();
  if (!icon_file && !HasIcoExtension(host_name)) host_name.replace_extension(".ico");
  const std::string dos_name = DosNameInHostDir(host_dir.string(), host_name.string());
  if (dos_name.empty()) return;
  const bool safe = IsSafeDosComponent(host_name.string(), false);
  const fs::path written = host_dir / (safe ? host_name : fs::path(dos_name));
  offered_file = {directory.CurrentDir, dos_name, written.string()};
  if (!dir_named) {
    std::fprintf(stderr, "kelta: %s has no DOS path; Save offers %s in %s and writes it to %s\n",
                 host_dir.c_str(), dos_name.c_str(), directory.CurrentDir.c_str(),
                 offered_file.host_path.c_str());
  }
}

// The path with links and ".." resolved as far as it names something: the whole path, else
// its folder with the name added, else as written.
fs::path ResolvedPath(DosHostFiles& files, const fs::path& path) {
  if (const auto whole = files.Canonical(path.string())) return *whole;
  if (const auto dir = files.Canonical(path.parent_path().string()))
    return fs::path(*dir) / path.filename();
  return path.lexically_normal();
}

} // namespace

StartFileKind ReadStartFile(const std::string& file) {
  if (file.empty()) return StartFileKind::None;
  fs::path path(file);
  if (path.is_relative()) path = fs::path(ServicesHost().HostCurrentDir()) / path;
  // The file the kernel opens: links and ".." resolved as it resolves them (link/../x.ico is
  // x.ico beside the folder the link names, not beside the link). Asked of the file services,
  // as everything the program reads of the host's files, so that a replay answers it.
  DosHostFiles& files = CurrentDosHostFiles();
  path = ResolvedPath(files, path);
  const fs::path host_dir = path.parent_path();
  const std::string dos_dir = EnterHostDir(host_dir.string());

  const bool missing = files.KindOf(path.string(), false) == HostPathKind::Missing;
  if (missing && files.KindOf(host_dir.string(), true) == HostPathKind::Directory) {
    OfferFirstSave(path, true, !dos_dir.empty());
    return StartFileKind::Missing;
  }

  IconPixels pixels{};
  bool converted = false;
  if (missing || !ReadPictureFile(path.string(), pixels, converted)) {
    return StartFileKind::Unreadable;
  }
  for (int row = 0; row < kIconSide; ++row) {
    for (int column = 0; column < kIconSide; ++column)
      GridCell(column + 1, row + 1) = PixelAt(pixels, column, row);
  }
  OfferFirstSave(path, !converted, !dos_dir.empty());
  return converted ? StartFileKind::Converted : StartFileKind::Loaded;
}

bool ReadPictureFile(const std::string& host_path, IconPixels& pixels, bool& converted) {
  std::vector<uint8_t> bytes;
  std::string error;
  return DosReadHostFile(host_path, kMaxStartFileBytes, bytes, error) &&
         OpenIconBytes(bytes, pixels, converted, error);
}

void TakeOpenedFile(const std::string& host_path, bool converted) {
  const fs::path path = ResolvedPath(CurrentDosHostFiles(), host_path);
  const std::string dos_dir = EnterHostDir(path.parent_path().string());
  offered_file.reset();
  OfferFirstSave(path, !converted, !dos_dir.empty());
}

std::string EnterHostDir(const std::string& host_dir) {
  std::string dos_dir = DosDirOf(host_dir);
  if (!dos_dir.empty()) directory.CurrentDir = dos_dir;
  return dos_dir;
}

} // namespace kelta
