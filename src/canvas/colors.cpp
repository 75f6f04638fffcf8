// Display palette. On the VGA's standard attribute table colours 0..5 and 7 go through
// registers 0..5 and 7, colour 6 through register 20 and colours 8..15 through 56..63, so the
// working entries are mirrored there before the block is loaded.
#include "canvas/colors.h"

#include <cstring>

#include "canvas/palette.h"
#include "icon/icon_grid.h"
#include "platform/graphics.h"
#include "platform/scancodes.h"
#include "ui/input.h"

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

void BarInColor(int x1, int y1, int x2, int y2, uint8_t color) {
  if (color == kScreenInk) {
    SetFillStyle(LtBkSlashFill, kScreenHatchColor);
    Bar(x1, y1, x2, y2);
    SetFillStyle(SolidFill, kBlack);
    return;
  }
  if (color != kInverseInk) {
    SetFillStyle(SolidFill, color);
    Bar(x1, y1, x2, y2);
    return;
  }
  // Row by row, the white part shrinking from the left as the rows go down.
  const int width = x2 - x1 + 1, height = y2 - y1 + 1;
  for (int y = y1; y <= y2; ++y) {
    const int white = width - (y - y1 + 1) * width / height;
    if (white > 0) {
      SetFillStyle(SolidFill, kWhite);
      Bar(x1, y, x1 + white - 1, y);
    }
    if (white < width) {
      SetFillStyle(SolidFill, kBlack);
      Bar(x1 + white, y, x2, y);
    }
  }
  SetFillStyle(SolidFill, kWhite);
}

void PutIconPixel(int x, int y, uint8_t color) {
  if (!IsInk(color)) {
    PutPixel(x, y, color);
    return;
  }
  SetFillStyle(LtBkSlashFill, kScreenHatchColor);
  Bar(x, y, x, y);
  SetFillStyle(SolidFill, kBlack);
  if (color == kInverseInk) PutPixel(x, y, kWhite - GetPixel(x, y));
}

uint8_t InkMarkColor(uint8_t ink) {
  // Each shows on both colours of its ink: Screen's light blue and black, Inverse's white and
  // black.
  return ink == kScreenInk ? kYellow : kLightRed;
}

int ColorOfKey(uint16_t code) {
  if (code >= scan::F1 && code <= scan::F10) return code - scan::F1;
  if (code >= scan::Digit1 && code <= scan::Digit1 + 5) return code + 8;
  if (code == scan::Digit1 + 6) return kScreenInk;
  if (code == scan::Digit1 + 7) return kInverseInk;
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

// The inks have no palette cell: the box shows the choice. A colour is also the one the
// pen-colour box's steps come back to.
void ChooseColor(int color, bool pen_too) {
  const auto value = static_cast<uint8_t>(color);
  colors.BackColor = value;
  if (pen_too) colors.PenColor = value;
  if (!IsInk(value)) {
    colors.BackBeforeInks = value;
    if (pen_too) colors.PenBeforeInks = value;
  }
  DrawPenColorBox();
  if (!IsInk(value)) PressPaletteCell(color);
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

bool OnPenColorBox(int x, int y) {
  return x >= 507 && x <= 542 && y >= 54 && y <= 89;
}

namespace {

uint8_t NextInk(uint8_t current, uint8_t& before) {
  if (current == kScreenInk) return kInverseInk;
  if (current == kInverseInk) return before;
  before = current;
  return kScreenInk;
}

} // namespace

bool StepInkOnPenColorBox(int x, int y, uint16_t buttons) {
  if (!OnPenColorBox(x, y)) return false;
  if (buttons == 1) {
    const uint8_t back = colors.BackColor;
    colors.PenColor = NextInk(colors.PenColor, colors.PenBeforeInks);
    // Back to a colour, the background takes the one it had before the inks too.
    colors.BackColor = IsInk(colors.PenColor) ? colors.PenColor : colors.BackBeforeInks;
    if (!IsInk(back)) colors.BackBeforeInks = back;
  } else {
    colors.BackColor = NextInk(colors.BackColor, colors.BackBeforeInks);
  }
  DrawPenColorBox();
  WaitMouseRelease();
  return true;
}

} // namespace kelta
