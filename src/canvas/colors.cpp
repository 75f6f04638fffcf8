// Display palette. On the VGA's standard attribute table colours 0..5 and 7 go through
// registers 0..5 and 7, colour 6 through register 20 and colours 8..15 through 56..63, so the
// working entries are mirrored there before the block is loaded.
#include "canvas/colors.h"

#include <cstring>

#include "platform/graphics.h"

namespace kelta {

Colors colors = {};

const uint8_t DefaultColors[48] = {
    0,  0,  0,  0,  0,  42, 0,  42, 0,  0,  42, 42, 42, 0,  0,  42, 0,  42, 42, 21, 0,  42, 42, 42,
    21, 21, 21, 21, 21, 63, 21, 63, 21, 21, 63, 63, 63, 21, 21, 63, 21, 63, 63, 63, 21, 63, 63, 63,
};

void SetDisplayPalette() {
  std::memcpy(&colors.DacBlock[54 * 3], &colors.DacBlock[6 * 3], 30);
  std::memcpy(&colors.DacBlock[20 * 3], &colors.DacBlock[6 * 3], 3);
  SetRGBPaletteBlock(0, kDacEntries, colors.DacBlock);
}

void SetColorRGB(int index, int red, int green, int blue) {
  SetPalette(index, index);
  SetRGBPalette(index, red, green, blue);
}

void LoadDefaultColors() {
  std::memcpy(colors.DacBlock, DefaultColors, sizeof DefaultColors);
  SetDisplayPalette();
}

void BlankDisplay() {
  std::memset(colors.DacBlock, 32, 48);
  SetDisplayPalette();
}

} // namespace kelta
