// The Move Pict. and Copy Pict. commands: a rectangle of cells selected, a frame of its size
// dragged to a new place and the block laid down there, as a bar (every cell replaces the one
// under it) or as an image (white cells transparent). In move mode the old place is first
// cleared to white.
#pragma once

#include <cstdint>

#include "ui/help_panel.h"

namespace kelta {

enum class MoveCopyMode : uint8_t { Move, Copy };

void RunMoveCopyTool(MoveCopyMode mode);
// The help panel's page while the tool runs in the mode.
HelpPage MoveCopyToolHelp(MoveCopyMode mode);

} // namespace kelta
