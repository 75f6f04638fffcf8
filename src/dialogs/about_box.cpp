// The About box. It watches the raw keyboard byte and the mouse as the main loop does, and
// leaves nothing behind: the key or button that closed it is used up before it returns.
#include "dialogs/about_box.h"

#include "canvas/canvas.h"
#include "platform/graphics.h"
#include "platform/scancodes.h"
#include "ui/input.h"

namespace kelta {

namespace {

// The ownership line; its capital C is ringed to make a copyright sign.
constexpr std::string_view kOwnershipLine = "This Kelta is C 2026 Varnock";
constexpr int kRingX = 203;
constexpr int kRingY = 190;
constexpr int kRingRadius = 5;

struct AboutText {
  int x;
  int y;
  std::string_view text;
};

// Everything written in SmallFont under the title, top to bottom.
constexpr AboutText kAboutLines[] = {
    {138, 124, "Version: 2.05"},
    {138, 144, "Made with C++20, CMake and SDL2"},
    {138, 164, "Written by the Kelta developers"},
    {138, 184, kOwnershipLine},
    {138, 204, "Thanks to A. V. Hershey for the fonts"},
    {146, 239, "For more information call or write to:"},
    {138, 259, "The source:"},
    {138, 269, "the Kelta Git"},
    {138, 279, "repository,"},
    {138, 289, "its README.md"},
    {138, 299, "and NOTICE"},
    {247, 274, "or"},
    {273, 259, "Faults, wishes:"},
    {273, 269, "the issue"},
    {273, 279, "tracker of"},
    {273, 289, "the Kelta"},
    {273, 299, "project"},
    {139, 331, "Press Enter or any Mouse button to exit."},
};

enum class Closed { Enter, Esc, Button };

void DrawBox() {
  for (int i = 6; i <= 25; ++i)
    DrawAboutSquare(279 - 6 * i, 250 - 6 * i, 10 * i);
  Line(kAboutLeft, 115, kAboutLeft + kAboutSide, 115);
  SetTextStyle(DefaultFont, HorizDir, 1);
  SetColor(kRed);
  OutTextXY(173, 105, "About Kelta");
  SetTextStyle(SmallFont, HorizDir, 4);
  SetColor(kBlack);
  for (const AboutText& line : kAboutLines)
    OutTextXY(line.x, line.y, line.text);
  SetLineStyle(SolidLn, 0, NormWidth);
  Circle(kRingX, kRingY, kRingRadius);
}

// Buttons still down from the click that opened the box do not close it: the wait for a
// button begins once a read finds them all released.
Closed WaitForClose() {
  bool armed = input.MouseState.buttons == 0;
  for (;;) {
    ReadMouse();
    uint8_t key = ReadRawKey();
    if (key == scan::Enter) return Closed::Enter;
    if (key == scan::Esc) return Closed::Esc;
    if (input.MouseState.buttons == 0) {
      armed = true;
    } else if (armed && input.MousePresent) {
      return Closed::Button;
    }
  }
}

bool CursorUnderBox() {
  const CellPos& cursor = canvas.CanvasCursor;
  return cursor.column >= kAboutFirstColumn && cursor.column <= kAboutLastColumn &&
         cursor.row >= kAboutFirstRow && cursor.row <= kAboutLastRow;
}

} // namespace

void DrawAboutSquare(int x, int y, int s) {
  SetFillStyle(SolidFill, kWhite);
  Bar(x, y, x + s, y + s);
  SetColor(kBrown);
  MoveTo(x, y);
  SetLineStyle(SolidLn, 0, ThickWidth);
  Rectangle(x, y, x + s, y + s);
}

void ShowAbout() {
  HideMouse();
  DrawBox();
  uint16_t x = input.MouseState.x, y = input.MouseState.y;
  ResetMouse();
  SetMousePos(x, y);
  SetMouseRatio(4, 8);
  ShowMouse();

  Closed closed = WaitForClose();

  HideMouse();
  RedrawCells(kAboutFirstColumn, kAboutFirstRow, kAboutLastColumn, kAboutLastRow);
  // The redraw wipes a cursor mark under the box, and the main loop would not draw it again.
  if (canvas.CursorMarkShown && CursorUnderBox()) {
    DrawCursorMark(canvas.CanvasCursor.column, canvas.CanvasCursor.row, false);
  }
  ShowMouse();
  // Whatever closed the box must not reach the main loop: Esc would quit, a button would
  // paint the cell under the pointer.
  if (closed == Closed::Esc) DiscardKeyByte();
  if (closed == Closed::Button) WaitMouseRelease();
}

} // namespace kelta
