// The icon's grid at its start-up value: every cell, frame included, white.
#include "icon/icon_grid.h"

#include <cstring>

namespace kelta {

Icon icon = {};

void Icon::reset() {
  *this = {};
  std::memset(IconGrid, kBlankColor, sizeof IconGrid);
}

void ClearIconGrid() {
  std::memset(icon.IconGrid, kBlankColor, sizeof icon.IconGrid);
}

} // namespace kelta
