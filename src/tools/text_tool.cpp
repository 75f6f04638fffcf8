// The text tool: placing the text, the typing loop with its keys, Backspace, drawing the
// glyphs, and the ending that restores the icon on cancel.
#include "tools/text_tool.h"

#include <algorithm>
#include <cstring>

#include "canvas/canvas.h"
#include "canvas/colors.h"
#include "icon/spare_grid.h"
#include "platform/devices.h"
#include "platform/graphics.h"
#include "platform/scancodes.h"
#include "tools/text_glyphs.h"
#include "ui/help_panel.h"
#include "ui/input.h"
#include "ui/widgets.h"

namespace kelta {

namespace {

// The help panel's page while the tool runs.
constexpr HelpLine kTextHelp[] = {
    {104, 481, 11, "     Arrows - Move cursor"}, {114, 485, 11, "  1st Shift - Write mode"},
    {124, 485, 11, "Shift+Enter - Ok"},          {134, 482, 11, "      Enter - Next line"},
    {144, 482, 11, "        Esc - Cancel"},      {157, 482, 15, "Mouse buttons:"},
    {167, 482, 11, "1st Any-Set write mode"},    {177, 482, 11, "2nd Left-Ok"},
    {187, 482, 11, "2nd Right-Cancel"},
};

constexpr uint32_t kPauseMs = 200;
constexpr int kAdvanceX = 4 * kCellSize;  // 3 cells of the glyph and a gap
constexpr int kLineStepY = 6 * kCellSize; // 5 cells of the glyph and a gap
constexpr int kTopLineY = 22;             // row 1
constexpr int kBackspaceMinX = 85;
// Where the text may go: inside it a character always fits on the canvas, its top-left cell
// at most column 30 and row 28.
constexpr Rect kTextArea = {kCanvasArea.x1, kCanvasArea.y1, 447, 404};
// From here a character is the last of its line, and a line the last before the top again.
constexpr int kLastCharacterX = 392;
constexpr int kLastLineY = 332;
// The XOR box where the next character goes, 32 x 60 pixels: its right and bottom edges from
// its top-left corner.
constexpr int kBoxRight = 31;
constexpr int kBoxBottom = 59;
constexpr uint16_t kAccept = 1;
constexpr uint16_t kCancel = 2;

// The state of one run of the tool.
struct Typing {
  ScreenPoint box; // where the XOR box is drawn
  int line_start_x = 0;
  ScreenPoint return_point; // what the tool answers
};

void DrawBox(ScreenPoint box) {
  Rectangle(box.x, box.y, box.x + kBoxRight, box.y + kBoxBottom);
}

void PaintCell(int column, int row, uint8_t color) {
  if (!InIcon(column, row)) return;
  SetCell(static_cast<uint8_t>(column), static_cast<uint8_t>(row), color);
}

void DrawGlyph(Typing& typing, uint8_t glyph) {
  SetIconModified(true);
  DrawBox(typing.box);
  SetWriteMode(CopyPut);
  const int column = CellColumnAt(input.MouseState.x);
  const int row = CellRowAt(input.MouseState.y);
  const uint16_t pattern = kGlyphPatterns[glyph - kFirstGlyph];
  const uint8_t pen = colors.PenColor;
  const uint8_t back = colors.BackColor;
  for (int i = 0; i <= 14; ++i) {
    if ((pattern >> i) & 1) {
      PaintCell(column + i % 3, row + i / 3, pen);
    } else if (pen != back) {
      PaintCell(column + i % 3, row + i / 3, back);
    }
  }
  if (input.MouseState.x < kLastCharacterX) {
    SetMousePos(input.MouseState.x + kAdvanceX, input.MouseState.y);
  } else if (input.MouseState.y < kLastLineY) {
    SetMousePos(typing.line_start_x, input.MouseState.y + kLineStepY);
  } else {
    SetMousePos(typing.line_start_x, kTopLineY);
  }
  Delay(kPauseMs);
  typing.box.x = input.MouseState.x;
  SetWriteMode(XORPut);
  SetColor(kWhite);
  DrawBox(typing.box);
}

// Restores the 3 x 5 block 56 pixels left of the text position from the snapshot. The hidden
// pointer can be anywhere on the screen when the key comes, so only cells of the icon are
// restored and the cursor is kept on the icon.
void StepBack() {
  if (input.MouseState.x <= kBackspaceMinX) return;
  Delay(kPauseMs);
  SetPointerPoint({input.MouseState.x - kAdvanceX, input.MouseState.y});
  SetMousePos(input.MouseState.x, input.MouseState.y);
  CellPos& cursor = canvas.CanvasCursor;
  cursor = {std::clamp(CellColumnAt(input.MouseState.x), 1, kIconSide),
            std::clamp(CellRowAt(input.MouseState.y), 1, kIconSide)};
  const int first_column = CellColumnAt(input.MouseState.x);
  const int first_row = CellRowAt(input.MouseState.y);
  SetWriteMode(CopyPut);
  for (int c = first_column; c <= first_column + 2; ++c) {
    for (int r = first_row; r <= first_row + 4; ++r) {
      if (!InIcon(c, r)) continue;
      GridCell(c, r) = SpareCell(c, r);
      SetCell(static_cast<uint8_t>(c), static_cast<uint8_t>(r), GridCell(c, r));
    }
  }
  SetWriteMode(XORPut);
  SetColor(kWhite);
}

void NewLine(const Typing& typing) {
  int y = input.MouseState.y + kLineStepY;
  if (y > kTextArea.y2) y = kTopLineY;
  SetPointerPoint({typing.line_start_x, y});
  SetMousePos(input.MouseState.x, input.MouseState.y);
  Delay(kPauseMs);
}

// Acts on one reading of the keys (with 256 added under Shift).
void ActOnKey(Typing& typing, uint16_t key) {
  MouseStateData& m = input.MouseState;
  switch (key) {
  case scan::Esc:
    m.buttons = kCancel;
    DiscardKeyByte(); // the held Esc must not reach the main loop as Quit
    return;
  case kShiftedKey + scan::Enter:
    m.buttons = kAccept;
    return;
  case scan::Right:
    SetMousePos(input.MouseState.x + kCellSize, input.MouseState.y);
    return;
  case scan::Left:
    SetMousePos(input.MouseState.x - kCellSize, input.MouseState.y);
    return;
  case scan::Up:
    SetMousePos(input.MouseState.x, input.MouseState.y - kCellSize);
    return;
  case scan::Down:
    SetMousePos(input.MouseState.x, input.MouseState.y + kCellSize);
    return;
  case scan::Enter:
    NewLine(typing);
    return;
  case scan::Backspace:
    StepBack();
    return;
  default:
    break;
  }
  if (uint8_t glyph = GlyphForKey(key); glyph != 0) DrawGlyph(typing, glyph);
}

void ClampTextPoint() {
  auto clamp_to = [](int x, int y) {
    SetPointerPoint({x, y});
    SetMousePos(x, y);
  };
  const Rect& area = kTextArea;
  if (input.MouseState.x < area.x1) clamp_to(area.x1, input.MouseState.y);
  if (input.MouseState.y < area.y1) clamp_to(input.MouseState.x, area.y1);
  if (input.MouseState.x > area.x2) clamp_to(area.x2, input.MouseState.y);
  if (input.MouseState.y > area.y2) clamp_to(input.MouseState.x, area.y2);
}

// Answers false when the tool ended while placing.
bool PlaceText(Typing& typing) {
  MouseStateData& m = input.MouseState;
  do {
    const bool picked = PickPoint(m.x, m.y);
    if (m.buttons > 1) {
      WaitMouseRelease();
      return false;
    }
    if (!picked) return false;
  } while (m.buttons != 0 && !Inside(kTextArea, m.x, m.y));
  uint16_t buttons = 0, x = 0, y = 0;
  ReadMouse(buttons, x, y);
  m.buttons = buttons;
  typing.return_point = {x, y};
  if (buttons == 0) {
    ScreenPoint start = CursorPoint(kTextStartPoint);
    SetPointerPoint({start.x, start.y});
    SetMousePos(start.x, start.y);
  }
  typing.line_start_x = BeginRubberBand().x;
  HideMouse();
  return true;
}

uint16_t ReadTypingKey() {
  uint16_t key = ReadRawKey();
  if (key < scan::Released) FlushKeyboard();
  SetScanCode(kNoCommand); // MoveCursorByKeys then only renews ShiftHeld
  MoveCursorByKeys(true);
  if (canvas.ShiftHeld) key += kShiftedKey;
  if (key == scan::Backquote) key = scan::Apostrophe;
  const uint8_t low = key & 0xFF;
  // Ctrl+Z and Ctrl+Y are the editor's undo and redo, Ctrl+C and Ctrl+V its copy and paste:
  // in a text they type nothing.
  if ((input.Modifiers & kCtrlKey) != 0 &&
      (low == scan::Z || low == scan::Y || low == scan::C || low == scan::V)) {
    return scan::Released;
  }
  if (IsArrowKey(low)) {
    Delay(kPauseMs);
  }
  return key;
}

void TypeText(Typing& typing) {
  MouseStateData& m = input.MouseState;
  do {
    typing.box = PointerPoint();
    DrawBox(typing.box);
    do {
      ReadMouse();
      ActOnKey(typing, ReadTypingKey());
    } while (m.buttons == 0 && PointerPoint() == typing.box);
    ClampTextPoint();
    DrawBox(typing.box);
  } while (m.buttons == 0);
}

} // namespace

HelpPage TextToolHelp() {
  return {kTextHelp};
}

ScreenPoint RunTextTool() {
  MouseStateData& m = input.MouseState;
  ResetMouse();
  uint16_t x = 0, y = 0;
  ReadMouse(m.buttons, x, y);
  std::memcpy(spare.SpareGrid, icon.IconGrid, sizeof spare.SpareGrid);

  Typing typing;
  typing.return_point = {x, y};
  if (!PlaceText(typing)) return typing.return_point;
  TypeText(typing);

  if (m.buttons > kAccept) {
    ReplaceIconGrid(spare.SpareGrid);
    RedrawIcon();
  }
  WaitMouseRelease();
  // The main loop must not paint with a Shift still held from Shift + Enter.
  do {
    SetScanCode(kNoCommand);
    MoveCursorByKeys(true);
  } while (canvas.ShiftHeld);
  RestoreDrawMode();
  return typing.return_point;
}

} // namespace kelta
