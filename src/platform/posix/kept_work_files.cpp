// The files that keep unsaved work: written under a temporary name, flushed to the disk and
// then given their name with link(), which never replaces a file: a second loss in the same
// second, or a file the user made, is never overwritten.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/posix/posix_files.h"

namespace kelta {

namespace {

constexpr const char* kNotesName = "recovered.list"; // kept files no start has reported

std::string ErrnoText(int error) {
  return std::strerror(error);
}

// Every directory of the path, made where missing, private to the user.
bool MakeDirectories(const std::string& dir, std::string& error) {
  for (size_t at = 1; at <= dir.size(); ++at) {
    if (at != dir.size() && dir[at] != '/') continue;
    const std::string prefix = dir.substr(0, at);
    if (mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) {
      error = prefix + ": " + ErrnoText(errno);
      return false;
    }
  }
  return true;
}

bool WriteAll(int fd, const std::vector<uint8_t>& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

std::string StampOf(std::time_t now) {
  tm local = {};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  return stamp;
}

// Gives the written temporary file its final name; answers it, empty on failure.
std::string LinkUnderFreeName(const std::string& dir, const std::string& temp,
                              const std::string& stamp, std::string& error) {
  for (int n = 1; n < 1000; ++n) {
    std::string name = dir + "/recovered-";
    name.append(stamp).append(n == 1 ? "" : "-" + std::to_string(n)).append(".ICO");
    if (link(temp.c_str(), name.c_str()) == 0) return name;
    if (errno != EEXIST) {
      error = name + ": " + ErrnoText(errno);
      return {};
    }
  }
  error = dir + ": no free name";
  return {};
}

void SyncDirectory(const std::string& dir) {
  const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// The last resort lies in a directory every user may write: it must be a real directory of
// ours that no one else can enter, or someone could read the icon or put a link in its place.
bool CheckPrivate(const std::string& dir, std::string& error) {
  struct stat st = {};
  if (lstat(dir.c_str(), &st) != 0) {
    error = dir + ": " + ErrnoText(errno);
    return false;
  }
  if (!S_ISDIR(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & 077) != 0) {
    error = dir + ": not a private directory of this user";
    return false;
  }
  return true;
}

} // namespace

unsigned KeptWorkUserId() {
  return static_cast<unsigned>(geteuid());
}

std::string WriteKeptFile(const std::string& dir, const std::vector<uint8_t>& bytes,
                          std::time_t now, bool must_be_private, std::string& error) {
  if (!MakeDirectories(dir, error)) return {};
  if (must_be_private && !CheckPrivate(dir, error)) return {};
  const std::string temp = dir + "/.recovered-" + std::to_string(getpid()) + ".tmp";
  unlink(temp.c_str()); // a leftover of an earlier run with this process number
  const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = temp + ": " + ErrnoText(errno);
    return {};
  }
  const bool written = WriteAll(fd, bytes) && fsync(fd) == 0;
  const int write_error = errno;
  close(fd);
  std::string path;
  if (written) {
    path = LinkUnderFreeName(dir, temp, StampOf(now), error);
  } else {
    error = temp + ": " + ErrnoText(write_error);
  }
  unlink(temp.c_str());
  if (path.empty()) return {};
  SyncDirectory(dir);
  // Through stdio rather than a stream: the browser build would carry all of the streams'
  // locale machinery for these two lines.
  const std::string notes_path = dir + "/" + kNotesName;
  if (FILE* notes = std::fopen(notes_path.c_str(), "a")) {
    std::fprintf(notes, "%s\n", path.c_str());
    std::fclose(notes);
  }
  return path;
}

std::vector<std::string> TakeKeptFileNotes(const std::string& dir) {
  std::vector<std::string> paths;
  const std::string notes = dir + "/" + kNotesName;
  const std::string taken = notes + "." + std::to_string(getpid());
  if (rename(notes.c_str(), taken.c_str()) != 0) return paths;
  if (FILE* in = std::fopen(taken.c_str(), "r")) {
    std::string line;
    for (int c = std::fgetc(in); c != EOF; c = std::fgetc(in)) {
      if (c != '\n') {
        line += static_cast<char>(c);
        continue;
      }
      if (!line.empty()) paths.push_back(line);
      line.clear();
    }
    if (!line.empty()) paths.push_back(line);
    std::fclose(in);
  }
  unlink(taken.c_str());
  return paths;
}

} // namespace kelta
