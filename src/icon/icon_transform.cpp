// Flips, the quarter turn and the grid as IconPixels.
#include "icon/icon_transform.h"

namespace kelta {

IconPixels GridPixels() {
  IconPixels pixels{};
  for (int row = 0; row < kIconSide; ++row) {
    // GridCell counts columns and rows from 1 and PixelAt from 0, so pixel (0, 0) takes cell (1,
    // 1).
    for (int column = 0; column < kIconSide; ++column)
      PixelAt(pixels, column, row) = GridCell(column + 1, row + 1);
  }
  return pixels;
}

IconPixels Turned(const IconPixels& pixels, IconTurn turn) {
  constexpr int kLast = kIconSide - 1;
  IconPixels out{};
  for (int row = 0; row < kIconSide; ++row) {
    for (int column = 0; column < kIconSide; ++column) {
      // The loops walk the target, so each of its pixels is written once and the source stays
      // untouched.
      uint8_t& to = PixelAt(out, column, row);
      switch (turn) {
      case IconTurn::FlipLeftRight:
        to = PixelAt(pixels, kLast - column, row);
        break;
      case IconTurn::FlipTopBottom:
        to = PixelAt(pixels, column, kLast - row);
        break;
      case IconTurn::QuarterClockwise: // the left column becomes the top row
        // The source's top left (0, 0) lands at column 31 of row 0, the top right.
        to = PixelAt(pixels, row, kLast - column);
        break;
      }
    }
  }
  return out;
}

} // namespace kelta
