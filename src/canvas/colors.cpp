// Display palette. On the VGA's standard attribute table colours 0..5 and 7 go through
// registers 0..5 and 7, colour 6 through register 20 and colours 8..15 through 56..63, so the
// working entries are mirrored there before the block is loaded.
#include "canvas/colors.h"

#include <cstring>

#include "canvas/palette.h"
#include "platform/graphics.h"
#include "platform/scancodes.h"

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

int ColorOfKey(uint16_t code) {
  if (code >= scan::F1 && code <= scan::F10) return code - scan::F1;
  if (code >= scan::Digit1 && code <= scan::Digit1 + 5) return code + 8;
  return -1;
}

// The click area's rows start a pixel above the cells' own, on the grid line.
int PaletteColorAt(int x, int y) {
  constexpr int kSide = 4 * kPaletteStep;
  if (x < kPaletteLeft + 1 || x > kPaletteLeft + kSide - 1 || y < kPaletteTop ||
      y > kPaletteTop + kSide - 2) {
    return -1;
  }
  return (y - (kPaletteTop - 1)) / kPaletteStep * 4 + (x - kPaletteLeft) / kPaletteStep;
}

void ChooseColor(int color, bool pen_too) {
  colors.BackColor = static_cast<uint8_t>(color);
  if (pen_too) colors.PenColor = static_cast<uint8_t>(color);
  DrawPenColorBox();
  PressPaletteCell(color);
}

bool ChooseColorByKey(uint16_t code, bool alt) {
  int color = ColorOfKey(code);
  if (color < 0) return false;
  ChooseColor(color, !alt);
  return true;
}

bool ChooseColorOnPalette(int x, int y, uint16_t buttons) {
  int color = PaletteColorAt(x, y);
  if (color < 0) return false;
  ChooseColor(color, buttons == 1);
  return true;
}

} // namespace kelta
