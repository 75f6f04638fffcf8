// The main screen, drawn whole in an order that matters where its elements overlap.
#include "app/main_screen.h"

#include <string>

#include "app/commands.h"
#include "canvas/canvas.h"
#include "canvas/palette.h"
#include "platform/graphics.h"
#include "platform/scancodes.h"
#include "ui/help_panel.h"
#include "ui/input.h"
#include "ui/widgets.h"

namespace kelta {

namespace {

// The help panel's page for the editor. The leading spaces and the odd x positions line
// the " - " separators up under each other in the proportional font.
// clang-format off
constexpr HelpLine kEditorHelp[] = {
    {104, 482, 11, "F1..F10,1..6 - Set color"},
    {114, 477, 11, "   Alt+Color - Set bk color"},
    {124, 474, 11, "      Arrows - Move cursor"},
    {134, 477, 11, "       Shift - Put pixel"},
    {144, 474, 11, "           F - Fill"},
    {154, 474, 11, "     N,Q,D,R \\"},
    {164, 474, 11, "     C,T,M,I - Use button"},
    {174, 474, 11, "       L,S,A /"},
    {184, 474, 11, "         Esc - Quit Kelta"},
    {197, 482, 15, "Mouse buttons:"},
    {207, 482, 11, "Left-Put pixel,Set color"},
    {217, 482, 11, "Right-Fill,Set bk color"},
    {227, 482, 11, "Any(on buttons)-Use button"},
};
// clang-format on

// Right side, above, below and left of the canvas, in the order they are hatched, out to the
// frame's inner edge.
constexpr Rect kHatched[] = {
    {473, 6, 633, 473},
    {6, 6, kToolCanvasArea.x2, kToolCanvasArea.y1 - 1},
    {6, kToolCanvasArea.y2 + 1, kToolCanvasArea.x2, 473},
    {6, kToolCanvasArea.y1, kToolCanvasArea.x1 - 1, kToolCanvasArea.y2},
};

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
  for (const Command& command : Commands()) {
    if (command.button)
      OutTextXY(command.button->label_x, command.button->label_y, command.button->label);
  }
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

HelpPage EditorHelp() {
  return {kEditorHelp};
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
  for (const Command& command : Commands()) {
    if (command.button) DrawPanel(command.button->panel);
  }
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
  ShowHelp(EditorHelp());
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
