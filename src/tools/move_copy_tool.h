// The Move Pict. and Copy Pict. commands: a rectangle of cells selected, a frame of its size
// dragged to a new place and the block laid down there, as a bar (every cell replaces the one
// under it) or as an image (white cells transparent). In move mode the old place is first
// cleared to white.
#pragma once

#include <cstdint>

namespace kelta {

enum class MoveCopyMode : uint8_t { Move, Copy };

void RunMoveCopyTool(MoveCopyMode mode);

} // namespace kelta
