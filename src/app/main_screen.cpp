// The main screen, drawn whole in an order that matters where its elements overlap.
#include "app/main_screen.h"

#include <string>

#include "canvas/canvas.h"
#include "canvas/palette.h"
#include "platform/graphics.h"
#include "platform/scancodes.h"
#include "ui/help_panel.h"
#include "ui/input.h"
#include "ui/widgets.h"

namespace kelta {

namespace {

// Right side, above, below and left of the canvas, in the order they are hatched, out to the
// frame's inner edge.
constexpr Rect kHatched[] = {
    {473, 6, 633, 473},
    {6, 6, kToolCanvasArea.x2, kToolCanvasArea.y1 - 1},
    {6, kToolCanvasArea.y2 + 1, kToolCanvasArea.x2, 473},
    {6, kToolCanvasArea.y1, kToolCanvasArea.x1 - 1, kToolCanvasArea.y2},
};

// Panels 14 rows apart, each column's sharing a row with the next; the hit areas lie a
// pixel or two up and left of the panels and do not overlap. Quick DOS's ends at row 466.
// clang-format off
constexpr ScreenButton kScreenButtons[] = {
    {scan::N,   {495, 384, 556, 398}, {493, 384, 555, 397}, 504, 385, "New Icon"},
    {scan::D,   {495, 398, 556, 412}, {493, 398, 555, 411}, 500, 399, "Draw Line"},
    {scan::C,   {495, 412, 556, 426}, {493, 412, 555, 425}, 509, 413, "Circle"},
    {scan::M,   {495, 426, 556, 440}, {493, 426, 555, 439}, 499, 426, "Move Pict."},
    {scan::L,   {495, 440, 556, 454}, {493, 440, 555, 453}, 500, 441, "Load Icon"},
    {scan::Q,   {495, 454, 556, 468}, {493, 454, 555, 466}, 500, 455, "Quick DOS"},
    {scan::A,   {557, 384, 618, 398}, {556, 384, 617, 397}, 562, 385, "About Kelta"},
    {scan::R,   {557, 398, 618, 412}, {556, 398, 617, 411}, 562, 398, "Rectangle"},
    {scan::T,   {557, 412, 618, 426}, {556, 412, 617, 425}, 576, 413, "Text"},
    {scan::I,   {557, 426, 618, 440}, {556, 426, 617, 439}, 560, 426, "Copy Pict."},
    {scan::S,   {557, 440, 618, 454}, {556, 440, 617, 453}, 562, 441, "Save Icon"},
    {scan::Esc, {557, 454, 618, 468}, {556, 454, 617, 467}, 560, 455, "Quit Kelta"},
};
// clang-format on

// Outlines at insets 0 to 5: dark grey outside and inside, light grey between.
void DrawScreenFrame() {
  SetColor(kLightGrey);
  Rectangle(3, 3, 636, 476);
  Rectangle(2, 2, 637, 477);
  SetColor(kDarkGrey);
  Rectangle(0, 0, 639, 479);
  Rectangle(4, 4, 635, 475);
  Rectangle(1, 1, 638, 478);
  Rectangle(5, 5, 634, 474);
}

// Two light-red copies under two yellow ones, each a pixel up and left of the one before.
void DrawTitle() {
  SetTextStyle(TriplexFont, HorizDir, 4);
  for (int i = 0; i < 4; ++i) {
    SetColor(i < 2 ? kLightRed : kYellow);
    OutTextXY(505 - i, 5 - i, "Kelta");
  }
}

void DrawButtonLabels() {
  SetColor(kBlack);
  SetTextStyle(SmallFont, HorizDir, 4);
  for (const ScreenButton& button : kScreenButtons)
    OutTextXY(button.label_x, button.label_y, button.label);
}

// Black and white frames of the pen-colour box and the real-size box.
void DrawBoxOutlines() {
  const Rect& icon_box = kPreviewArea;
  SetColor(kBlack);
  SetLineStyle(SolidLn, 0, NormWidth);
  Rectangle(508, 55, 541, 88);
  Rectangle(icon_box.x1 - 1, icon_box.y1 - 1, icon_box.x2 + 1, icon_box.y2 + 1);
  SetColor(kWhite);
  Rectangle(507, 54, 542, 89);
  Rectangle(icon_box.x1 - 2, icon_box.y1 - 2, icon_box.x2 + 2, icon_box.y2 + 2);
}

} // namespace

std::span<const ScreenButton> ScreenButtons() {
  return kScreenButtons;
}

const ScreenButton* ButtonOf(uint16_t code) {
  for (const ScreenButton& button : kScreenButtons) {
    if (button.code == code) return &button;
  }
  return nullptr;
}

void DrawMainScreen() {
  HideMouse();
  SetFillStyle(LtBkSlashFill, kLightBlue);
  for (const Rect& r : kHatched)
    Bar(r.x1, r.y1, r.x2, r.y2);
  SetBkColor(kBlack);
  SetColor(kLightGreen);
  SetTextStyle(TriplexFont, VertDir, 2);
  OutTextXY(4, 9, "Version 2.05");
  DrawScreenFrame();
  DrawTitle();
  SetColor(kWhite);
  Rectangle(493, 382, 620, 470);
  SetColor(kLightGrey);
  Rectangle(492, 381, 621, 471);
  Rectangle(494, 383, 619, 469);
  // Top to bottom in each column: a panel's bottom row is the next one's top.
  for (const ScreenButton& button : kScreenButtons)
    DrawPanel(button.panel);
  SetColor(kWhite);
  SetTextStyle(SmallFont, HorizDir, 4);
  SetFillStyle(SolidFill, kWhite);
  OutTextXY(499, 40, "Pen Color  Real Icon");
  Rectangle(495, 244, 615, 257);
  Bar(kPreviewArea.x1, kPreviewArea.y1, kPreviewArea.x2, kPreviewArea.y2); // the real-size box
  SetFillStyle(SolidFill, kDarkGrey);
  Bar(496, 245, 614, 256);
  SetColor(kYellow);
  OutTextXY(518, 244, "Color palette");
  ShowHelp(HelpMode::Editor);
  DrawPenColorBox();
  DrawButtonLabels();
  DrawBoxOutlines();
  for (int n = 0; n < 16; ++n)
    DrawPaletteCell(n);
  RedrawIcon();
  DrawPaletteGrid();
  ShowMouse();
}

} // namespace kelta
