// The unsaved icon kept when the host went away: registered with the platform so that it can
// be written out then, and reported at the next start, in a box and on the terminal.
#pragma once

namespace kelta {

// Registers the unsaved icon with the platform, then tells of each icon an earlier run kept
// (a line on the terminal and a box over the canvas that a key or button press closes).
void KeepUnsavedIconAndReportKept();

} // namespace kelta
