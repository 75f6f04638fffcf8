// The palette cells and the pen-colour box.
#include "canvas/palette.h"

#include <string>

#include "canvas/colors.h"
#include "platform/graphics.h"
#include "ui/input.h"
#include "ui/widgets.h"

namespace kelta {

namespace {

// Inside the grid lines around it.
Rect PaletteCell(int n) {
  int x = kPaletteLeft + kPaletteStep * (n % 4), y = kPaletteTop + kPaletteStep * (n / 4);
  return {x + 1, y + 1, x + kPaletteStep - 1, y + kPaletteStep - 1};
}

} // namespace

// A raised cell with the colour's swatch and the key that chooses it, white on the dark
// colours 0..9 and black on the light ones.
void DrawPaletteCell(int n) {
  Rect cell = PaletteCell(n);
  DrawPanel(cell.x1, cell.y1, cell.x2, cell.y2);
  int x = cell.x1, y = cell.y1;
  SetFillStyle(SolidFill, n);
  Bar(x + 3, y + 3, x + 25, y + 25);
  SetColor(n <= 9 ? kWhite : kBlack);
  if (n <= 8) {
    OutTextXY(x + 9, y + 8, std::string("F") + static_cast<char>('1' + n));
  } else if (n == 9) {
    OutTextXY(x + 6, y + 8, "F10");
  } else {
    OutTextXY(x + 12, y + 9, std::string(1, static_cast<char>('1' + n - 10)));
  }
}

void DrawPaletteGrid() {
  constexpr int kSide = 4 * kPaletteStep;
  SetColor(kWhite);
  for (int k = 0; k <= 4; ++k) {
    int x = kPaletteLeft + kPaletteStep * k;
    Line(x, kPaletteTop, x, kPaletteTop + kSide);
  }
  for (int k = 0; k <= 4; ++k) {
    int y = kPaletteTop + kPaletteStep * k;
    Line(kPaletteLeft, y, kPaletteLeft + kSide, y);
  }
}

void PressPaletteCell(int n) {
  Rect cell = PaletteCell(n);
  HideMouse();
  DrawBevel(n, n, cell.x1, cell.y1, cell.x2, cell.y2);
  ShowMouse();
  WaitMouseRelease();
  HideMouse();
  DrawBevel(kWhite, kDarkGrey, cell.x1, cell.y1, cell.x2, cell.y2);
  ShowMouse();
}

void DrawPenColorBox() {
  HideMouse();
  BarInColor(509, 56, 540, 87, colors.BackColor);
  BarInColor(514, 61, 535, 82, colors.PenColor);
  ShowMouse();
}

} // namespace kelta
