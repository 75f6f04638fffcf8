// The POSIX file system as the platform's own code reaches it: the DOS services' host files,
// the last step of every save, the temporaries a killed save leaves, and the writes that keep
// unsaved work when the host goes away. The program's logic sees none of it.
#pragma once

#include <cstdint>
#include <ctime>
#include <span>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/types.h>
#include <vector>

namespace kelta {

class DosHostFiles;

// The real file system behind the DOS services.
DosHostFiles& PosixHostFiles();

// Writes data to a fresh file in target's directory and renames it over target; old is the
// replaced file's status (owner and mode kept), nullptr for a new file. Answers 0 or the errno
// of the step that failed; nothing is left behind on failure.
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

// ---- Kept work ----
// The effective user's id, which names the last-resort directory of kept work.
unsigned KeptWorkUserId();
// Writes bytes into dir (made where missing, private to the user; with must_be_private it
// must be a real directory of this user's that no one else can enter) as
// recovered-STAMP.ICO, -2, -3 ... when that name is taken, never over another file, and adds
// the path to dir's notes. Answers the path, empty with a reason in error on failure.
std::string WriteKeptFile(const std::string& dir, const std::vector<uint8_t>& bytes,
                          std::time_t now, bool must_be_private, std::string& error);
// Takes away the notes of dir (renamed first, so that two starts at once do not both report
// the same file) and answers the paths they held.
std::vector<std::string> TakeKeptFileNotes(const std::string& dir);

} // namespace kelta
