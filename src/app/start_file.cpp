// Opening the file named on the command line.
#include "app/start_file.h"

#include <filesystem>
#include <vector>

#include "dialogs/directory_model.h"
#include "dialogs/load_save.h"
#include "icon/icon_grid.h"
#include "icon/image_import.h"
#include "platform/dos.h"
#include "platform/host.h"
#include "platform/host_files.h"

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

} // namespace

StartFileKind ReadStartFile(const std::string& file) {
  if (file.empty()) return StartFileKind::None;
  fs::path path(file);
  if (path.is_relative()) path = fs::path(Host().HostCurrentDir()) / path;
  path = path.lexically_normal();
  const fs::path host_dir = path.parent_path();
  const std::string dos_dir = DosDirOf(host_dir);
  if (!dos_dir.empty()) directory.CurrentDir = dos_dir;

  std::error_code ec;
  const bool missing = !fs::exists(fs::symlink_status(path, ec));
  if (missing && !dos_dir.empty() && fs::is_directory(host_dir, ec)) {
    const std::string host_name = path.filename().string();
    const std::string dos_name = DosNameInHostDir(host_dir.string(), host_name);
    // A host name DOS cannot carry (a colon, a backslash) is written by its DOS name.
    const bool safe = IsSafeDosComponent(host_name, false);
    if (!dos_name.empty()) new_file = {dos_dir, dos_name, safe ? host_name : dos_name};
    return StartFileKind::Missing;
  }

  std::vector<uint8_t> bytes;
  std::string error;
  IconPixels pixels{};
  bool converted = false;
  if (missing || !ReadHostFile(path.string(), kMaxStartFileBytes, bytes, error) ||
      !OpenIconBytes(bytes, pixels, converted, error)) {
    return StartFileKind::Unreadable;
  }
  for (int row = 0; row < kIconSide; ++row) {
    for (int column = 0; column < kIconSide; ++column)
      GridCell(column + 1, row + 1) = PixelAt(pixels, column, row);
  }
  return converted ? StartFileKind::Converted : StartFileKind::Loaded;
}

} // namespace kelta
