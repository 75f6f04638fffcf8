// The command table and the actions of its rows. A new command is one row here; a new tool is
// its own module plus one row.
#include "app/commands.h"

#include <string>

#include "app/desktop_commands.h"
#include "app/main_loop.h"
#include "app/main_screen.h"
#include "canvas/canvas.h"
#include "canvas/colors.h"
#include "canvas/flood_fill.h"
#include "dialogs/about_box.h"
#include "dialogs/load_save.h"
#include "platform/dos.h"
#include "platform/graphics.h"
#include "platform/scancodes.h"
#include "tools/circle_tool.h"
#include "tools/line_tool.h"
#include "tools/move_copy_tool.h"
#include "tools/rectangle_tool.h"
#include "tools/text_tool.h"
#include "ui/input.h"

namespace kelta {

namespace {

After NewIcon() {
  if (icon.IconModified && SaveChangesPrompt() == PromptAnswerKind::Cancel) return After::GoOn;
  ClearIconGrid();
  RedrawIcon();
  return After::LoopHead;
}

After QuickDos() {
  RestoreCrtMode();
  DosWriteLine("Type EXIT to return to Kelta...");
  FlushKeyboard();
  std::string comspec = DosGetEnv("COMSPEC");
  const bool ran = DosExec(comspec, "/C" + comspec);
  // The keys typed to the interpreter never reached the keyboard byte here; the Q that
  // opened it must not open it again.
  DiscardKeyByte();
  SetGraphMode(main_loop.GraphMode);
  BlankDisplay();
  DrawMainScreen();
  if (!ran) { // started from a menu, on a desktop with no terminal to open
    LoadDefaultColors();
    NoticeBox("Quick DOS needs a terminal: start Kelta from one.");
    RedrawUnderNoticeBox();
  }
  if (!canvas.PointerOnCanvas) {
    DrawCursorMark(canvas.CanvasCursor.column, canvas.CanvasCursor.row, false);
  }
  LoadDefaultColors();
  ShowMouse();
  return After::GoOn;
}

// F1..F10, 1..6 and the inks' 7 and 8; Alt, read on this pass, keeps the pen colour.
After ChooseColorKey() {
  ChooseColorByKey(input.ScanCode, AltHeld());
  return After::GoOn;
}

// At the pointer's cell when the pointer is over the canvas, else at the keyboard cursor.
After Fill() {
  const MouseStateData& m = input.MouseState;
  CellPos cell = canvas.CanvasCursor;
  if (canvas.PointerOnCanvas) cell = {CellColumnAt(m.x), CellRowAt(m.y)};
  FloodFillCells(cell.column, cell.row, colors.PenColor);
  return After::GoOn;
}

After About() {
  ShowAbout();
  return After::GoOn;
}

After RectangleCommand() {
  RunRectangleTool();
  RestoreDrawMode();
  ShowMouse();
  return After::GoOn;
}

// The tool leaves PointerOnCanvas telling whether the line's end followed the keyboard. The
// mark does not touch the button, so it may be drawn before the button is raised.
After DrawLineCommand() {
  RunLineTool();
  RestoreDrawMode();
  if (!canvas.PointerOnCanvas) {
    DrawCursorMark(canvas.CanvasCursor.column, canvas.CanvasCursor.row, false);
  }
  return After::GoOn;
}

After CircleCommand() {
  RunCircleTool();
  return After::GoOn;
}

After TextCommand() {
  const ScreenPoint back = RunTextTool();
  SetMousePos(back.x, back.y);
  return After::GoOn;
}

After MoveCommand() {
  RunMoveCopyTool(MoveCopyMode::Move);
  ResetMouse();
  return After::GoOn;
}
After CopyCommand() {
  RunMoveCopyTool(MoveCopyMode::Copy);
  ResetMouse();
  return After::GoOn;
}

After SaveIconCommand() {
  SaveIcon();
  return After::GoOn;
}

After LoadIconCommand() {
  if (!icon.IconModified || SaveChangesPrompt() != PromptAnswerKind::Cancel) LoadIcon();
  return After::GoOn;
}

template <void (*kAction)()> After Desktop() {
  kAction();
  return After::GoOn;
}

HelpPage MoveHelp() {
  return MoveCopyToolHelp(MoveCopyMode::Move);
}
HelpPage CopyHelp() {
  return MoveCopyToolHelp(MoveCopyMode::Copy);
}

// Panels 14 rows apart, each column's sharing a row with the next; the hit areas lie a
// pixel or two up and left of the panels and do not overlap. Quick DOS's ends at row 466.
// Columns: key (last key of a run), button {panel, hit, label x, label y, label}, pressed
// look, tool key, action, help page.
// clang-format off
const Command kCommands[] = {
    {scan::N, 0, ScreenButton{{495, 384, 556, 398}, {493, 384, 555, 397}, 504, 385, "New Icon"},
     true, true, NewIcon},
    {scan::D, 0, ScreenButton{{495, 398, 556, 412}, {493, 398, 555, 411}, 500, 399, "Draw Line"},
     true, true, DrawLineCommand, LineToolHelp},
    {scan::C, 0, ScreenButton{{495, 412, 556, 426}, {493, 412, 555, 425}, 509, 413, "Circle"},
     true, true, CircleCommand, CircleToolHelp},
    {scan::M, 0, ScreenButton{{495, 426, 556, 440}, {493, 426, 555, 439}, 499, 426, "Move Pict."},
     true, true, MoveCommand, MoveHelp},
    {scan::L, 0, ScreenButton{{495, 440, 556, 454}, {493, 440, 555, 453}, 500, 441, "Load Icon"},
     true, true, LoadIconCommand},
    {scan::Q, 0, ScreenButton{{495, 454, 556, 468}, {493, 454, 555, 466}, 500, 455, "Quick DOS"},
     true, false, QuickDos},
    {scan::A, 0, ScreenButton{{557, 384, 618, 398}, {556, 384, 617, 397}, 562, 385, "About Kelta"},
     true, false, About},
    {scan::R, 0, ScreenButton{{557, 398, 618, 412}, {556, 398, 617, 411}, 562, 398, "Rectangle"},
     true, true, RectangleCommand, RectangleToolHelp},
    {scan::T, 0, ScreenButton{{557, 412, 618, 426}, {556, 412, 617, 425}, 576, 413, "Text"},
     true, true, TextCommand, TextToolHelp},
    {scan::I, 0, ScreenButton{{557, 426, 618, 440}, {556, 426, 617, 439}, 560, 426, "Copy Pict."},
     true, false, CopyCommand, CopyHelp},
    {scan::S, 0, ScreenButton{{557, 440, 618, 454}, {556, 440, 617, 453}, 562, 441, "Save Icon"},
     true, true, SaveIconCommand},
    // Quit: the main loop shows its button pressed and ends itself.
    {scan::Esc, 0, ScreenButton{{557, 454, 618, 468}, {556, 454, 617, 467}, 560, 455, "Quit Kelta"},
     false, false},
    {scan::F1, scan::F10, std::nullopt, false, false, ChooseColorKey},
    {scan::Digit1, scan::Digit1 + 7, std::nullopt, false, false, ChooseColorKey},
    {scan::F, 0, std::nullopt, false, true, Fill},
    // Kelta's own, on keys no original command uses.
    {kPickColorKey, 0, std::nullopt, false, false, Desktop<PickColorCommand>},
    {kFlipLeftRightKey, 0, std::nullopt, false, false, Desktop<FlipLeftRightCommand>},
    {kFlipTopBottomKey, 0, std::nullopt, false, false, Desktop<FlipTopBottomCommand>},
    {kTurnClockwiseKey, 0, std::nullopt, false, false, Desktop<TurnClockwiseCommand>},
};
// clang-format on

} // namespace

std::span<const Command> Commands() {
  return kCommands;
}

const Command* CommandOf(uint16_t code) {
  for (const Command& command : kCommands) {
    const uint16_t last = command.last_code != 0 ? command.last_code : command.code;
    if (code >= command.code && code <= last) return &command;
  }
  return nullptr;
}

const ScreenButton* ButtonOf(uint16_t code) {
  const Command* command = CommandOf(code);
  return command != nullptr && command->button ? &*command->button : nullptr;
}

uint16_t ButtonCodeAt(int x, int y) {
  for (const Command& command : kCommands) {
    if (command.button && Inside(command.button->hit, x, y)) return command.code;
  }
  return kNoCommand;
}

bool IsToolKey(uint16_t code) {
  const Command* command = CommandOf(code);
  return command != nullptr && command->tool_key;
}

} // namespace kelta
