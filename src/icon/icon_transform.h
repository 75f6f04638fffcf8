// Changes of the whole picture as data: mirrored left to right or top to bottom, turned a
// quarter clockwise, and the picture handed over as IconPixels and taken back. A cell's byte
// moves as it is, whatever value it holds. Nothing here draws: the caller shows the result.
#pragma once

#include "icon/icon_pixels.h"

namespace kelta {

enum class IconTurn : uint8_t { FlipLeftRight, FlipTopBottom, QuarterClockwise };

// The icon's 32 x 32 cells, row by row.
IconPixels GridPixels();

// The picture after the turn.
IconPixels Turned(const IconPixels& pixels, IconTurn turn);

} // namespace kelta
