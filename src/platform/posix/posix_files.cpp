// The DOS services' view of the real file system: directory listings with DOS's attributes,
// reads at an offset, and the checks before a save that the POSIX calls answer.
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dos.h"
#include "platform/posix/posix_files.h"

namespace kelta {

namespace {

namespace fs = std::filesystem;

class PosixFiles final : public DosHostFiles {
 public:
  std::optional<std::vector<HostDirItem>> List(const std::string& host_dir) override {
    DIR* dir = opendir(host_dir.c_str());
    if (dir == nullptr) return std::nullopt;
    const int dir_fd = dirfd(dir);
    std::vector<HostDirItem> items;
    while (const dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name == "." || name == "..") continue;
      struct stat st = {};
      if (fstatat(dir_fd, name.c_str(), &st, 0) != 0) continue; // broken link
      HostDirItem item;
      item.name = name;
      if (S_ISDIR(st.st_mode)) {
        item.attr = kAttrDirectory;
      } else if (S_ISREG(st.st_mode)) {
        item.attr = kAttrArchive;
        // A file with no write bit counts as read-only even for a user who may write it
        // anyway (root), as DOS's read-only bit did.
        if (faccessat(dir_fd, name.c_str(), W_OK, 0) != 0 || (st.st_mode & 0222) == 0)
          item.attr |= kAttrReadOnly;
      } else {
        continue; // devices, pipes, sockets: nothing DOS could open as a file
      }
      items.push_back(std::move(item));
    }
    closedir(dir);
    return items;
  }
  std::optional<std::string> Canonical(const std::string& path) override {
    std::error_code ec;
    const fs::path canonical = fs::canonical(path, ec);
    if (ec) return std::nullopt;
    return canonical.string();
  }
  int OpenForReading(const std::string& host_path, int& dos_error) override {
    // Non-blocking, so that a special file slipped in under the name cannot hang the open.
    const int fd = open(host_path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
      dos_error = errno == ENOENT ? kDosFileNotFound : kDosAccessDenied;
      return -1;
    }
    struct stat st = {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      close(fd);
      dos_error = kDosAccessDenied;
      return -1;
    }
    return fd;
  }
  std::optional<uint64_t> SizeOf(int handle) override {
    struct stat st = {};
    if (fstat(handle, &st) != 0) return std::nullopt;
    return static_cast<uint64_t>(st.st_size);
  }
  int64_t ReadAt(int handle, uint8_t* buffer, uint64_t count, uint64_t offset) override {
    for (;;) {
      const ssize_t n = pread(handle, buffer, count, static_cast<off_t>(offset));
      if (n < 0 && errno == EINTR) continue;
      return n;
    }
  }
  void Close(int handle) override { close(handle); }

  int PrepareCreate(const std::string& host_path, bool exists, HostWriteTarget& out) override {
    out = {};
    if (exists) {
      // Write through a symbolic link to the file it names.
      std::error_code ec;
      out.path = fs::canonical(host_path, ec).string();
      struct stat old = {};
      if (ec || stat(out.path.c_str(), &old) != 0 || !S_ISREG(old.st_mode) ||
          access(out.path.c_str(), W_OK) != 0 || (old.st_mode & 0222) == 0)
        return kDosAccessDenied;
      out.old_uid = old.st_uid;
      out.old_gid = old.st_gid;
      out.old_mode = old.st_mode;
      out.existed = true;
    } else {
      out.path = host_path;
      // Something is there that DOS does not show (a broken link, a pipe): leave it alone.
      struct stat st = {};
      if (lstat(out.path.c_str(), &st) == 0) return kDosAccessDenied;
    }
    if (access(fs::path(out.path).parent_path().c_str(), W_OK) != 0) return kDosAccessDenied;
    return 0;
  }
  int Commit(const HostWriteTarget& target, std::span<const uint8_t> data) override {
    struct stat old = {};
    old.st_uid = static_cast<uid_t>(target.old_uid);
    old.st_gid = static_cast<gid_t>(target.old_gid);
    old.st_mode = static_cast<mode_t>(target.old_mode);
    return CommitHostFile(target.path, target.existed ? &old : nullptr, data);
  }
  HostPathKind KindOf(const std::string& path, bool follow_link) override {
    struct stat st = {};
    if ((follow_link ? stat(path.c_str(), &st) : lstat(path.c_str(), &st)) != 0)
      return HostPathKind::Missing;
    if (S_ISDIR(st.st_mode)) return HostPathKind::Directory;
    return S_ISREG(st.st_mode) ? HostPathKind::File : HostPathKind::Other;
  }
};

} // namespace

DosHostFiles& PosixHostFiles() {
  static PosixFiles files;
  return files;
}

} // namespace kelta
