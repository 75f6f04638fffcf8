// The main screen, drawn whole in an order that matters where its elements overlap, and the
// bevels, panels and presses that give it its 3-D look.
#include "shell/main_screen.h"

#include <string>

#include "canvas/colors.h"
#include "canvas/icon_grid.h"
#include "platform/graphics.h"
#include "presentation/help_panel.h"
#include "shell/input.h"

namespace kelta {

namespace {

struct Rect {
  int x1, y1, x2, y2;
};

// Right side, above, below and left of the canvas, in the order they are hatched.
constexpr Rect kHatched[] = {
    {473, 6, 633, 473}, {6, 6, 478, 14}, {6, 464, 478, 473}, {6, 15, 29, 463}};

struct Label {
  int x, y;
  const char* text;
};

// Left column top to bottom, then the right column.
constexpr Label kButtonLabels[] = {
    {504, 385, "New Icon"},    {500, 399, "Draw Line"}, {509, 413, "Circle"},
    {499, 426, "Move Pict."},  {500, 441, "Load Icon"}, {500, 455, "Quick DOS"},
    {565, 385, "About Kelta"}, {562, 398, "Rectangle"}, {576, 413, "Text"},
    {560, 426, "Copy Pict."},  {562, 441, "Save Icon"}, {560, 455, "Quit Kelta"},
};

// Colour n sits in row n div 4, column n mod 4.
Rect PaletteCell(int n) {
  int dx = 30 * (n % 4), dy = 30 * (n / 4);
  return {496 + dx, 258 + dy, 524 + dx, 286 + dy};
}

// Outlines at insets 0 to 5: dark grey outside and inside, light grey between.
void DrawScreenFrame() {
  SetColor(7);
  Rectangle(3, 3, 636, 476);
  Rectangle(2, 2, 637, 477);
  SetColor(8);
  Rectangle(0, 0, 639, 479);
  Rectangle(4, 4, 635, 475);
  Rectangle(1, 1, 638, 478);
  Rectangle(5, 5, 634, 474);
}

// Two light-red copies under two yellow ones, each a pixel up and left of the one before.
void DrawTitle() {
  SetTextStyle(TriplexFont, HorizDir, 4);
  for (int i = 0; i < 4; ++i) {
    SetColor(i < 2 ? 12 : 14);
    OutTextXY(505 - i, 5 - i, "Kelta");
  }
}

void DrawButtonLabels() {
  SetColor(0);
  SetTextStyle(SmallFont, HorizDir, 4);
  for (const Label& label : kButtonLabels)
    OutTextXY(label.x, label.y, label.text);
}

// Black and white frames of the pen-colour box and the real-size box.
void DrawBoxOutlines() {
  SetColor(0);
  SetLineStyle(SolidLn, 0, NormWidth);
  Rectangle(508, 55, 541, 88);
  Rectangle(572, 55, 605, 88);
  SetColor(15);
  Rectangle(507, 54, 542, 89);
  Rectangle(571, 54, 606, 89);
}

// A raised cell with the colour's swatch and the key that chooses it, white on the dark
// colours 0..9 and black on the light ones.
void DrawPaletteCell(int n) {
  Rect cell = PaletteCell(n);
  DrawPanel(cell.x1, cell.y1, cell.x2, cell.y2);
  int x = cell.x1, y = cell.y1;
  SetFillStyle(SolidFill, n);
  Bar(x + 3, y + 3, x + 25, y + 25);
  SetColor(n <= 9 ? 15 : 0);
  if (n <= 8) {
    OutTextXY(x + 9, y + 8, std::string("F") + static_cast<char>('1' + n));
  } else if (n == 9) {
    OutTextXY(x + 6, y + 8, "F10");
  } else {
    OutTextXY(x + 12, y + 9, std::string(1, static_cast<char>('1' + n - 10)));
  }
}

void DrawPaletteGrid() {
  SetColor(15);
  for (int k = 0; k <= 4; ++k)
    Line(495 + 30 * k, 257, 495 + 30 * k, 377);
  for (int k = 0; k <= 4; ++k)
    Line(495, 257 + 30 * k, 615, 257 + 30 * k);
}

} // namespace

void DrawBevel(int light, int dark, int x1, int y1, int x2, int y2) {
  HideMouse();
  SetColor(light);
  Line(x1 + 1, y1 + 1, x2 - 1, y1 + 1);
  Line(x1 + 1, y1 + 2, x2 - 2, y1 + 2);
  Line(x1 + 1, y1 + 1, x1 + 1, y2 - 1);
  Line(x1 + 2, y1 + 1, x1 + 2, y2 - 2);
  SetColor(dark);
  Line(x1 + 1, y2 - 1, x2 - 1, y2 - 1);
  Line(x1 + 2, y2 - 2, x2 - 1, y2 - 2);
  Line(x2 - 1, y1 + 1, x2 - 1, y2 - 1);
  Line(x2 - 2, y1 + 2, x2 - 2, y2 - 1);
  ShowMouse();
}

void DrawPanel(int x1, int y1, int x2, int y2) {
  SetLineStyle(SolidLn, 0, NormWidth);
  SetFillStyle(SolidFill, 7);
  Bar(x1, y1, x2, y2);
  SetColor(0);
  Rectangle(x1, y1, x2, y2);
  DrawBevel(15, 8, x1, y1, x2, y2);
}

void PressButton(int x1, int y1, int x2, int y2) {
  DrawBevel(7, 7, x1, y1, x2, y2);
  ShowMouse();
  WaitMouseRelease();
  HideMouse();
  DrawBevel(15, 8, x1, y1, x2, y2);
  ShowMouse();
}

void PressPaletteCell(int n) {
  Rect cell = PaletteCell(n);
  HideMouse();
  DrawBevel(n, n, cell.x1, cell.y1, cell.x2, cell.y2);
  ShowMouse();
  WaitMouseRelease();
  HideMouse();
  DrawBevel(15, 8, cell.x1, cell.y1, cell.x2, cell.y2);
  ShowMouse();
}

void DrawPenColorBox() {
  HideMouse();
  SetFillStyle(SolidFill, colors.BackColor);
  Bar(509, 56, 540, 87);
  SetFillStyle(SolidFill, colors.PenColor);
  Bar(514, 61, 535, 82);
  ShowMouse();
}

void DrawMainScreen() {
  HideMouse();
  SetFillStyle(LtBkSlashFill, 9);
  for (const Rect& r : kHatched)
    Bar(r.x1, r.y1, r.x2, r.y2);
  SetBkColor(0);
  SetColor(10);
  SetTextStyle(TriplexFont, VertDir, 2);
  OutTextXY(4, 9, "Version 2.05");
  DrawScreenFrame();
  DrawTitle();
  SetColor(15);
  Rectangle(493, 382, 620, 470);
  SetColor(7);
  Rectangle(492, 381, 621, 471);
  Rectangle(494, 383, 619, 469);
  for (int i = 0; i < 6; ++i) {
    DrawPanel(495, 384 + 14 * i, 556, 398 + 14 * i);
    DrawPanel(557, 384 + 14 * i, 618, 398 + 14 * i);
  }
  SetColor(15);
  SetTextStyle(SmallFont, HorizDir, 4);
  SetFillStyle(SolidFill, 15);
  OutTextXY(499, 40, "Pen Color  Real Icon");
  Rectangle(495, 244, 615, 257);
  Bar(573, 56, 604, 87); // the real-size box
  SetFillStyle(SolidFill, 8);
  Bar(496, 245, 614, 256);
  SetColor(14);
  OutTextXY(518, 244, "Color palette");
  ShowHelp(1);
  DrawPenColorBox();
  DrawButtonLabels();
  DrawBoxOutlines();
  for (int n = 0; n < 16; ++n)
    DrawPaletteCell(n);
  RedrawCells(1, 1, 32, 32);
  DrawPaletteGrid();
  ShowMouse();
}

} // namespace kelta
