// Unsaved work written out when the host goes away. The file is written under a temporary
// name, flushed to the disk and then given its name with link(), which never replaces a
// file: a second loss in the same second, or a file the user made, is never overwritten.
#include "platform/kept_work.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/host.h"
#include "platform/host_values.h"

namespace kelta {

namespace {

constexpr const char* kNotesName = "recovered.list"; // kept files no start has reported

static struct KeptWork {
  UnsavedWorkSource source = nullptr;
  bool kept = false; // this run's work is already on the disk
} kept_work = {};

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

std::optional<std::string> HostVariable(const char* name) {
  if (!HostAttached()) return std::nullopt;
  return Host().GetEnv(name);
}

const char* OrNull(const std::optional<std::string>& value) {
  return value ? value->c_str() : nullptr;
}

std::vector<std::string> HostKeptWorkDirs() {
  return KeptWorkDirs(OrNull(HostVariable("XDG_STATE_HOME")), OrNull(HostVariable("HOME")),
                      OrNull(HostVariable("TMPDIR")));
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

void SetUnsavedWorkSource(UnsavedWorkSource source) {
  kept_work.source = source;
  kept_work.kept = false;
}

std::vector<std::string> KeptWorkDirs(const char* xdg_state_home, const char* home,
                                      const char* tmpdir) {
  std::vector<std::string> dirs;
  if (xdg_state_home != nullptr && xdg_state_home[0] == '/') {
    dirs.push_back(std::string(xdg_state_home) + "/kelta");
  }
  if (home != nullptr && home[0] == '/') dirs.push_back(std::string(home) + "/.local/state/kelta");
  const std::string base = tmpdir != nullptr && tmpdir[0] == '/' ? tmpdir : "/tmp";
  dirs.push_back(base + "/kelta-" + std::to_string(geteuid()));
  return dirs;
}

namespace {

std::string KeepIn(const std::string& dir, std::time_t now, bool must_be_private,
                   std::string& error) {
  error.clear();
  std::vector<uint8_t> bytes;
  if (kept_work.kept || kept_work.source == nullptr || !kept_work.source(bytes)) return {};
  if (dir.empty()) {
    error = "neither XDG_STATE_HOME nor HOME names a directory";
    return {};
  }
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
  kept_work.kept = true;
  // Through stdio rather than a stream: the browser build would carry all of the streams'
  // locale machinery for these two lines.
  const std::string notes_path = dir + "/" + kNotesName;
  if (FILE* notes = std::fopen(notes_path.c_str(), "a")) {
    std::fprintf(notes, "%s\n", path.c_str());
    std::fclose(notes);
  }
  return path;
}

} // namespace

std::string KeepUnsavedWork(const std::string& dir, std::time_t now, std::string& error) {
  return KeepIn(dir, now, false, error);
}

void KeepUnsavedWorkOnHostLoss() {
  std::string errors;
  const std::vector<std::string> dirs = HostKeptWorkDirs();
  for (const std::string& dir : dirs) {
    std::string error;
    const std::string path = KeepIn(dir, std::time(nullptr), &dir == &dirs.back(), error);
    if (!path.empty()) {
      std::fprintf(stderr, "kelta: the display went away; the unsaved icon was kept in %s%s\n",
                   path.c_str(), errors.empty() ? "" : (" (not usable:" + errors + ")").c_str());
      break;
    }
    if (error.empty()) break; // nothing unsaved, or kept already
    errors += " " + error;
  }
  if (!errors.empty() && !kept_work.kept) {
    std::fprintf(stderr, "kelta: the display went away; the unsaved icon could not be kept (%s)\n",
                 errors.c_str() + 1);
  }
  std::fflush(stderr);
}

namespace {

std::vector<std::string> TakeNotesFromHost() {
  std::vector<std::string> paths;
  for (const std::string& dir : HostKeptWorkDirs()) {
    // Taken by renaming first, so that two starts at once do not both report the same file.
    const std::string notes = dir + "/" + kNotesName;
    const std::string taken = notes + "." + std::to_string(getpid());
    if (rename(notes.c_str(), taken.c_str()) != 0) continue;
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
  }
  return paths;
}

} // namespace

// Through the host-value tap, one path a line, so that a replay shows the notice the run
// showed and takes no note away from the host.
std::vector<std::string> TakeKeptWorkNotes() {
  const std::vector<uint8_t> lines = TakeHostValue("kept-work-notes", [] {
    std::string joined;
    for (const std::string& path : TakeNotesFromHost())
      joined += path + "\n";
    return std::vector<uint8_t>(joined.begin(), joined.end());
  });
  std::vector<std::string> paths;
  std::string line;
  for (const uint8_t byte : lines) {
    if (byte != '\n') {
      line += static_cast<char>(byte);
    } else if (!line.empty()) {
      paths.push_back(std::move(line));
      line.clear();
    }
  }
  return paths;
}

} // namespace kelta
