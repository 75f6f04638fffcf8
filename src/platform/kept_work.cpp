// Unsaved work written out when the host goes away: which directories are tried, in what
// order, and what is said about it; the files themselves are the host's to write.
#include "platform/kept_work.h"

#include <cstdio>
#include <optional>

#include "platform/host.h"
#include "platform/host_values.h"
#include "platform/posix/posix_files.h"

namespace kelta {

namespace {

static struct KeptWork {
  UnsavedWorkSource source = nullptr;
  bool kept = false; // this run's work is already on the disk
} kept_work = {};

std::optional<std::string> HostVariable(const char* name) {
  if (!HostAttached()) return std::nullopt;
  return ServicesHost().GetEnv(name);
}

const char* OrNull(const std::optional<std::string>& value) {
  return value ? value->c_str() : nullptr;
}

std::vector<std::string> HostKeptWorkDirs() {
  return KeptWorkDirs(OrNull(HostVariable("XDG_STATE_HOME")), OrNull(HostVariable("HOME")),
                      OrNull(HostVariable("TMPDIR")));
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
  dirs.push_back(base + "/kelta-" + std::to_string(KeptWorkUserId()));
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
  std::string path = WriteKeptFile(dir, bytes, now, must_be_private, error);
  if (path.empty()) return {};
  kept_work.kept = true;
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
    for (std::string& path : TakeKeptFileNotes(dir))
      paths.push_back(std::move(path));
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
