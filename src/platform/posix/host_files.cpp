// Whole host files: reading with a size limit, and replacing through a new file beside the
// target that is renamed over it once it is complete on disk.
#include "platform/host_files.h"
#include "platform/posix/posix_files.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <string_view>
#include <unistd.h>

namespace kelta {

namespace {

namespace fs = std::filesystem;

std::atomic<unsigned> temp_counter{0};

// Who the temporaries of this run belong to: the process, unless the host gave a run id of
// its own (a browser tab, where every run has the same process id).
struct {
  pid_t run_id = 0;         // 0: the process id
  bool sole_writer = false; // no other run writes here: every other run's temporary is stale
} temporaries;

pid_t RunId() {
  return temporaries.run_id != 0 ? temporaries.run_id : getpid();
}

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

namespace {

constexpr std::string_view kTempPrefix = ".kelta-save-";

std::string TempName(const std::string& dir) {
  return (fs::path(dir) / (std::string(kTempPrefix) + std::to_string(RunId()) + "-" +
                           std::to_string(temp_counter++)))
      .string();
}

// The process that made a temporary of ours, from its name (".kelta-save-PID-N"); 0 when the
// name is not one of ours.
pid_t TempOwner(std::string_view name) {
  if (name.substr(0, kTempPrefix.size()) != kTempPrefix) return 0;
  name.remove_prefix(kTempPrefix.size());
  const size_t dash = name.find('-');
  if (dash == 0 || dash == std::string_view::npos || dash + 1 == name.size()) return 0;
  const auto digits = [](std::string_view text) {
    return text.find_first_not_of("0123456789") == std::string_view::npos;
  };
  if (!digits(name.substr(0, dash)) || !digits(name.substr(dash + 1)) || dash > 9) return 0;
  return static_cast<pid_t>(std::stol(std::string(name.substr(0, dash))));
}

} // namespace

bool IsSaveTemporaryName(std::string_view name) {
  return TempOwner(name) > 0;
}

// A save killed between making its temporary and renaming it leaves the temporary behind:
// those whose process no longer runs are removed (a live one may be another Kelta's save).
void RemoveStaleTemporaries(const std::string& dir) {
  DIR* listing = opendir(dir.c_str());
  if (listing == nullptr) return;
  const int dir_fd = dirfd(listing);
  while (const dirent* item = readdir(listing)) {
    const pid_t owner = TempOwner(item->d_name);
    if (owner <= 0 || owner == RunId()) continue;
    if (!temporaries.sole_writer && (kill(owner, 0) == 0 || errno != ESRCH)) continue;
    struct stat st = {};
    if (fstatat(dir_fd, item->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
      unlinkat(dir_fd, item->d_name, 0);
  }
  closedir(listing);
}

namespace {

// The new content on disk, complete, owned and moded like the file it replaces, in fd.
// Answers 0 or the errno of the step that failed.
int FillNewFile(int fd, const struct stat* old, std::span<const uint8_t> data) {
  if (!WriteAll(fd, data)) return errno != 0 ? errno : EIO;
  if (old != nullptr) {
    // Owner first: changing it may clear set-id bits that the mode then puts back.
    if (fchown(fd, old->st_uid, old->st_gid) != 0) {
      // Not ours to give away; the file stays with its writer.
    }
    if (fchmod(fd, old->st_mode & 07777) != 0) return errno;
  }
  return fsync(fd) == 0 ? 0 : errno;
}

// A name for a file that has none, beside the target; false when the host cannot give one.
bool LinkUnnamed(int fd, const std::string& dir, std::string& temp) {
  const std::string proc = "/proc/self/fd/" + std::to_string(fd);
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp = TempName(dir);
    if (linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
        linkat(fd, "", AT_FDCWD, temp.c_str(), AT_EMPTY_PATH) == 0)
      return true;
    if (errno != EEXIST) return false;
  }
  return false;
}

// The rename is kept only once the directory that holds it is: before that a crash may bring
// back the old file, and a host that keeps its files elsewhere (a browser's storage) has not
// taken it. Answers 0 or the errno; a directory that cannot be synced (EINVAL) is no failure.
int SyncDirectory(const std::string& dir) {
  const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return 0; // the rename stands; there is nothing to sync it through
  int error = fsync(fd) == 0 ? 0 : errno;
  if (error == EINVAL) error = 0;
  close(fd);
  return error;
}

} // namespace

void UseTemporaryOwner(pid_t run_id, bool sole_writer) {
  temporaries.run_id = run_id;
  temporaries.sole_writer = sole_writer;
}

// The new file has no name where the host allows it, so that a kill during the save leaves
// nothing behind; it gets a name only once it is complete on disk, and that name is moved over
// the target at once. Where the host has no unnamed files, a named temporary takes its place.
int CommitHostFile(const std::string& target, const struct stat* old,
                   std::span<const uint8_t> data) {
  const std::string parent = fs::path(target).parent_path().string();
  const std::string dir = parent.empty() ? "." : parent;
  const mode_t mode = old != nullptr ? 0600 : 0666;
  RemoveStaleTemporaries(dir);
  std::string temp;
  int fd = open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
  if (fd >= 0) {
    const bool ok = FillNewFile(fd, old, data) == 0 && LinkUnnamed(fd, dir, temp);
    close(fd);
    if (!ok) {
      // The unnamed file vanishes with its descriptor; the named way may still succeed.
      fd = -1;
      temp.clear();
    }
  }
  if (temp.empty()) {
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
      temp = TempName(dir);
      fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
      if (fd < 0 && errno != EEXIST) return errno;
    }
    if (fd < 0) return EEXIST;
    int error = FillNewFile(fd, old, data);
    if (close(fd) != 0 && error == 0) error = errno;
    if (error != 0) {
      unlink(temp.c_str());
      return error;
    }
  }
  if (rename(temp.c_str(), target.c_str()) != 0) {
    const int error = errno;
    unlink(temp.c_str());
    return error;
  }
  return SyncDirectory(dir);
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
