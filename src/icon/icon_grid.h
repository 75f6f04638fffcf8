// The icon being edited, as data: 32 x 32 colour indexes in a grid with a frame of one cell on
// each side, and whether it changed since it was last loaded, saved or cleared. Nothing here
// draws; the canvas shows the grid.
#pragma once

#include <cstdint>

namespace kelta {

constexpr int kGridSide = 34; // 32 icon cells and a frame of one cell on each side
constexpr int kGridBytes = kGridSide * kGridSide;
constexpr int kIconSide = 32;
constexpr uint8_t kBlankColor = 15;

struct Icon {
  uint8_t IconGrid[kGridBytes] = {}; // by column: index = column * 34 + row
  bool IconModified = false;
  void reset();
};
extern Icon icon;

inline uint8_t& GridCell(int column, int row) {
  return icon.IconGrid[column * kGridSide + row];
}
void ClearIconGrid(); // every byte, frame included, to 15

// Whether a cell is one of the icon's 32 x 32, not the frame or beyond.
constexpr bool InIcon(int column, int row) {
  return column >= 1 && column <= kIconSide && row >= 1 && row <= kIconSide;
}

} // namespace kelta
