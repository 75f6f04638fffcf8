// Whole files of the host, named by host paths: what the command line reads and writes. A
// file is replaced the way a DOS-created file is committed on close, so a failed write never
// damages the file that was there.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/types.h>
#include <vector>

namespace kelta {

// Reads a whole ordinary file ("-" reads standard input) of at most max_bytes. On failure
// answers false with a short reason in error ("No such file or directory", "too large").
bool ReadHostFile(const std::string& path, size_t max_bytes, std::vector<uint8_t>& bytes,
                  std::string& error);

// Creates or replaces path with data: the bytes go to a fresh file beside it, reach the disk
// and then take its name. An existing file keeps its permissions, a symbolic link is written
// through to the file it names, and a read-only file, a directory or something that is not an
// ordinary file is left alone and refused. Answers false with a short reason in error.
bool ReplaceHostFile(const std::string& path, std::span<const uint8_t> data, std::string& error);

// The last step of both: writes data to a fresh file in target's directory and renames it over
// target; old is the replaced file's status (owner and mode kept), nullptr for a new file.
// Answers 0 or the errno of the step that failed; nothing is left behind on failure.
int CommitHostFile(const std::string& target, const struct stat* old,
                   std::span<const uint8_t> data);

// A temporary a save makes beside its target (".kelta-save-PID-N"), and the removal of those
// in a directory whose process no longer runs: a save killed before its rename leaves one.
// Each save cleans its own directory; a listing of a directory that holds one cleans it too.
bool IsSaveTemporaryName(std::string_view name);
void RemoveStaleTemporaries(const std::string& dir);

// Temporaries are named by the run that made them, and one left by a run that has ended is
// removed before the next file is committed beside it. By default the run is the process and
// a temporary is stale once its process has ended; a host whose runs share a process id (a
// browser) gives each run an id of its own, and sole_writer when no other run can be writing
// at the same time, so that every temporary of another run is stale. (0, false) is the default.
void UseTemporaryOwner(pid_t run_id, bool sole_writer);

} // namespace kelta
