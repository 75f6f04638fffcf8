// Unsaved work kept when the host goes away before the program could ask about it (the
// window system gone, the window destroyed from outside): written whole into the user's
// state directory, $XDG_STATE_HOME/kelta (else ~/.local/state/kelta, else a private directory
// under the temporary one), and noted there so that the next start can say where it is.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace kelta {

// The program's unsaved work as the bytes of its file; false when nothing is unsaved. The
// program registers it once; it is called only as the program is about to be ended.
using UnsavedWorkSource = bool (*)(std::vector<uint8_t>& bytes);
void SetUnsavedWorkSource(UnsavedWorkSource source);

// Where kept work may go, in the order tried, from the variables (nullptr when unset):
// $XDG_STATE_HOME/kelta, ~/.local/state/kelta, and last a directory of this user's own (mode
// 0700) under $TMPDIR, else /tmp, so that a state directory that is a file, cannot be made or
// is full does not cost the icon. Relative values are ignored, as the base directory rules ask.
std::vector<std::string> KeptWorkDirs(const char* xdg_state_home, const char* home,
                                      const char* tmpdir);

// Writes the unsaved work, if there is any, to dir/recovered-YYYYMMDD-HHMMSS.ICO (local
// time `now`; -2, -3 ... when that name is taken), atomically and never over another file,
// and notes it for the next start. Answers the path written, empty when nothing was unsaved
// or it could not be written (then `error` says why).
std::string KeepUnsavedWork(const std::string& dir, std::time_t now, std::string& error);

// The same in the first of the host's KeptWorkDirs that takes it, at the present time, and
// said on stderr (with what could not be used): what a backend calls when it loses its display.
// Safe to call more than once: later calls find the work already kept.
void KeepUnsavedWorkOnHostLoss();

// The files kept by earlier runs that no start has reported yet, from every place kept work
// may go, oldest first in each; each is reported once. The directory comes from the host's
// environment (ServicesHost().GetEnv).
std::vector<std::string> TakeKeptWorkNotes();

} // namespace kelta
