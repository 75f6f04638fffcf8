// The main screen, drawn whole in an order that matters where its elements overlap.
#include "app/main_screen.h"

#include <string>

#include "canvas/canvas.h"
#include "canvas/palette.h"
#include "platform/graphics.h"
#include "ui/help_panel.h"
#include "ui/input.h"
#include "ui/widgets.h"

namespace kelta {

namespace {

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

} // namespace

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
  ShowHelp(HelpMode::Editor);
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
