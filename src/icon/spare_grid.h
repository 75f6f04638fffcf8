// SpareGrid: a second array laid out like IconGrid, the text tool's snapshot of the icon and
// the move/copy tool's block buffer (the two never run at the same time).
#pragma once

#include <cstdint>

#include "icon/icon_grid.h"

namespace kelta {

struct Spare {
  uint8_t SpareGrid[kGridBytes] = {}; // by column, as IconGrid
  void reset() { *this = {}; }
};
extern Spare spare;

inline uint8_t& SpareCell(int column, int row) {
  return spare.SpareGrid[column * kGridSide + row];
}

} // namespace kelta
