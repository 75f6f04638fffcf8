// Whole host files: reading with a size limit, and replacing through a fresh file beside the
// target that is renamed over it once it is complete on disk.
#include "platform/host_files.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace kelta {

namespace {

namespace fs = std::filesystem;

std::atomic<unsigned> temp_counter{0};

bool WriteAll(int fd, std::span<const uint8_t> data) {
  size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

bool ReadAll(int fd, size_t max_bytes, std::vector<uint8_t>& bytes, std::string& error) {
  bytes.clear();
  uint8_t chunk[65536];
  for (;;) {
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = std::strerror(errno);
      return false;
    }
    if (n == 0) return true;
    if (bytes.size() + static_cast<size_t>(n) > max_bytes) {
      error = "file too large";
      return false;
    }
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
}

} // namespace

bool ReadHostFile(const std::string& path, size_t max_bytes, std::vector<uint8_t>& bytes,
                  std::string& error) {
  if (path == "-") return ReadAll(STDIN_FILENO, max_bytes, bytes, error);
  // Non-blocking, so that a pipe or device slipped in under the name cannot hang the open.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  struct stat st = {};
  bool ok = fstat(fd, &st) == 0;
  if (!ok) {
    error = std::strerror(errno);
  } else if (S_ISDIR(st.st_mode)) {
    error = "is a directory";
    ok = false;
  } else if (!S_ISREG(st.st_mode)) {
    error = "not an ordinary file";
    ok = false;
  } else {
    ok = ReadAll(fd, max_bytes, bytes, error);
  }
  close(fd);
  return ok;
}

int CommitHostFile(const std::string& target, const struct stat* old,
                   std::span<const uint8_t> data) {
  const std::string dir = fs::path(target).parent_path().string();
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = (fs::path(dir.empty() ? "." : dir) /
            (".kelta-save-" + std::to_string(getpid()) + "-" + std::to_string(temp_counter++)))
               .string();
    fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, old != nullptr ? 0600 : 0666);
    if (fd < 0 && errno != EEXIST) return errno;
  }
  if (fd < 0) return EEXIST;
  int error = WriteAll(fd, data) ? 0 : (errno != 0 ? errno : EIO);
  if (error == 0 && old != nullptr) {
    // Owner first: changing it may clear set-id bits that the mode then puts back.
    if (fchown(fd, old->st_uid, old->st_gid) != 0) {
      // Not ours to give away; the file stays with its writer.
    }
    if (fchmod(fd, old->st_mode & 07777) != 0) error = errno;
  }
  if (error == 0 && fsync(fd) != 0) error = errno;
  if (close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && rename(temp.c_str(), target.c_str()) != 0) error = errno;
  if (error != 0) unlink(temp.c_str());
  return error;
}

bool ReplaceHostFile(const std::string& path, std::span<const uint8_t> data, std::string& error) {
  struct stat st = {};
  std::string target = path;
  const struct stat* old = nullptr;
  if (lstat(path.c_str(), &st) == 0) {
    // Write through a symbolic link to the file it names.
    std::error_code ec;
    target = fs::canonical(path, ec).string();
    if (ec || stat(target.c_str(), &st) != 0) {
      error = "a broken link or unreadable name is in the way";
      return false;
    }
    if (S_ISDIR(st.st_mode)) {
      error = "is a directory";
      return false;
    }
    if (!S_ISREG(st.st_mode)) {
      error = "not an ordinary file";
      return false;
    }
    if ((st.st_mode & 0222) == 0 || access(target.c_str(), W_OK) != 0) {
      error = "the file is read-only";
      return false;
    }
    old = &st;
  } else if (errno != ENOENT) {
    error = std::strerror(errno);
    return false;
  }
  if (const int failed = CommitHostFile(target, old, data); failed != 0) {
    error = std::strerror(failed);
    return false;
  }
  return true;
}

} // namespace kelta
