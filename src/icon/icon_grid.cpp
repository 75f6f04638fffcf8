// The icon's grid at its start-up value: every cell, frame included, white.
#include "icon/icon_grid.h"

#include <cstring>

namespace kelta {

Icon icon = {};

void Icon::reset() {
  *this = {};
  std::memset(IconGrid, kBlankColor, sizeof IconGrid);
}

void SetIconModified(bool modified) {
  icon.IconModified = modified;
}

void ClearIconGrid() {
  for (int i = 0; i < kGridBytes; ++i)
    CellRef{i} = kBlankColor;
}

void ReplaceIconGrid(const uint8_t (&grid)[kGridBytes]) {
  for (int i = 0; i < kGridBytes; ++i)
    CellRef{i} = grid[i];
}

} // namespace kelta
