// Start-up, the polling main loop, the screen-button and command tables, New Icon, Quick DOS
// and Quit with its closing animation.
#include "shell/main_loop.h"

#include <string>

#include "canvas/colors.h"
#include "canvas/flood_fill.h"
#include "canvas/icon_grid.h"
#include "iconfile/directory_model.h"
#include "iconfile/file_selector.h"
#include "iconfile/load_save.h"
#include "iconfile/selector_views.h"
#include "platform/devices.h"
#include "platform/dos.h"
#include "platform/graphics.h"
#include "platform/scancodes.h"
#include "presentation/about_box.h"
#include "presentation/help_panel.h"
#include "presentation/intro.h"
#include "shell/input.h"
#include "shell/kept_work_notice.h"
#include "shell/main_screen.h"
#include "tools/circle_tool.h"
#include "tools/line_tool.h"
#include "tools/move_copy_tool.h"
#include "tools/point_picking.h"
#include "tools/rectangle_tool.h"
#include "tools/spare_grid.h"
#include "tools/text_tool.h"

namespace kelta {

// Runs the editor: KeltaMain starts the graphics, then polls until Esc is accepted, and Quit ends
// the program. A Pass reads the mouse and a key into input, replaces the key with a screen
// button's scan code when one is clicked, and gives the code to Dispatch, which runs the matching
// row of kCommands. Keys and clicks thus share one path. An action answers After::GoOn to keep
// polling or After::LoopHead to start over with an unmodified icon. The state lives in globals
// such as main_loop, input and canvas, which ResetProgramState puts back.
MainLoop main_loop = {};

namespace {

struct Rect {
  int x1, y1, x2, y2;
};

// A hit area and the scan code a click in it stands for. The areas are kept apart from the
// rectangles in kCommands, which only place the pressed and raised looks.
struct ScreenButton {
  Rect area;
  uint16_t code;
};

// Tested in this order; the last hit wins. Quick DOS ends at row 466, Quit at 467.
constexpr ScreenButton kScreenButtons[] = {
    {{493, 384, 555, 397}, scan::N},   {{493, 398, 555, 411}, scan::D},
    {{493, 412, 555, 425}, scan::C},   {{493, 426, 555, 439}, scan::M},
    {{493, 440, 555, 453}, scan::L},   {{493, 454, 555, 466}, scan::Q},
    {{556, 384, 617, 397}, scan::A},   {{556, 398, 617, 411}, scan::R},
    {{556, 412, 617, 425}, scan::T},   {{556, 426, 617, 439}, scan::I},
    {{556, 454, 617, 467}, scan::Esc}, {{556, 440, 617, 453}, scan::S},
};

constexpr Rect kQuitButton = {557, 454, 618, 468};
constexpr Rect kNewIconButton = {495, 384, 556, 398};

enum class After : uint8_t { GoOn, LoopHead };

// One row of the command table: the codes it answers to, and the button to show pressed while the
// action runs. The button is used only when pressed_look is set.
struct Command {
  uint16_t code;
  uint16_t last_code; // rows for a run of keys; 0 for a single key
  bool pressed_look;
  Rect button;
  After (*action)();
};

void DrawPressed(const Rect& r) {
  DrawBevel(7, 7, r.x1, r.y1, r.x2, r.y2);
}
void DrawRaised(const Rect& r) {
  DrawBevel(15, 8, r.x1, r.y1, r.x2, r.y2);
}

// The prompt appears only for a modified icon, and any answer but Cancel goes on to clear the
// grid. Cancel answers GoOn so that Dispatch raises the button; after a clear, LoopHead raises it
// and resets IconModified.
After NewIcon() {
  if (canvas.IconModified && SaveChangesPrompt() == PromptAnswerKind::Cancel) return After::GoOn;
  ClearIconGrid();
  RedrawCells(1, 1, 32, 32);
  return After::LoopHead;
}

After QuickDos() {
  // Text mode has to be back before the message and the interpreter can write to the screen.
  // Afterwards the graphics mode is set anew, so the whole main screen is drawn again.
  RestoreCrtMode();
  DosWriteLine("Type EXIT to return to Kelta...");
  FlushKeyboard();
  std::string comspec = DosGetEnv("COMSPEC");
  DosExec(comspec, "/C" + comspec);
  // The keys typed to the interpreter never reached the keyboard byte here; the Q that
  // opened it must not open it again.
  DiscardKeyByte();
  SetGraphMode(main_loop.GraphMode);
  BlankDisplay();
  DrawMainScreen();
  if (!main_loop.PointerOnCanvas) {
    DrawCursorMark(canvas.CanvasCursor.column, canvas.CanvasCursor.row, false);
  }
  LoadDefaultColors();
  ShowMouse();
  return After::GoOn;
}

// F1..F10 and 1..6; Alt, read on this pass, keeps the pen colour.
After ChooseColorKey() {
  ChooseColorByKey(input.ScanCode, canvas.AltHeld);
  return After::GoOn;
}

// At the pointer's cell when the pointer is over the canvas, else at the keyboard cursor.
After Fill() {
  const MouseStateData& m = input.MouseState;
  CellPos cell = canvas.CanvasCursor;
  if (main_loop.PointerOnCanvas) cell = {CellColumnAt(m.x), CellRowAt(m.y)};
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
  ShowHelp(1);
  ShowMouse();
  return After::GoOn;
}

// The tool leaves PointerOnCanvas telling whether the line's end followed the keyboard. The
// mark does not touch the button, so it may be drawn before the button is raised.
After DrawLineCommand() {
  RunLineTool();
  RestoreDrawMode();
  ShowHelp(1);
  if (!main_loop.PointerOnCanvas) {
    DrawCursorMark(canvas.CanvasCursor.column, canvas.CanvasCursor.row, false);
  }
  return After::GoOn;
}

After CircleCommand() {
  RunCircleTool();
  ShowHelp(1);
  return After::GoOn;
}

// The text tool has its own help lines, shown before it runs. Afterwards the pointer is put at the
// tool's ReturnPoint.
After TextCommand() {
  ShowHelp(7);
  RunTextTool();
  SetMousePos(text_tool.ReturnPoint.x, text_tool.ReturnPoint.y);
  ShowHelp(1);
  return After::GoOn;
}

After MoveOrCopy(bool move) {
  // Set before the tool runs, since this flag is all that tells a move from a copy here.
  help.MoveMode = move;
  RunMoveCopyTool();
  ShowHelp(1);
  ResetMouse();
  return After::GoOn;
}

After MoveCommand() {
  return MoveOrCopy(true);
}
After CopyCommand() {
  return MoveOrCopy(false);
}

After SaveIconCommand() {
  SaveIcon();
  return After::GoOn;
}

// An unmodified icon is replaced without a question; a modified one is kept only if the prompt is
// cancelled.
After LoadIconCommand() {
  if (!canvas.IconModified || SaveChangesPrompt() != PromptAnswerKind::Cancel) LoadIcon();
  return After::GoOn;
}

// Esc has no row because Pass handles it itself: quitting may still be cancelled, and it ends the
// loop instead of running an action.
const Command kCommands[] = {
    {scan::A, 0, true, {557, 384, 618, 398}, About},
    {scan::F1, scan::F10, false, {}, ChooseColorKey},
    {scan::Digit1, scan::Digit1 + 5, false, {}, ChooseColorKey},
    {scan::F, 0, false, {}, Fill},
    {scan::R, 0, true, {557, 398, 618, 412}, RectangleCommand},
    {scan::D, 0, true, {495, 398, 556, 412}, DrawLineCommand},
    {scan::C, 0, true, {495, 412, 556, 426}, CircleCommand},
    {scan::T, 0, true, {557, 412, 618, 426}, TextCommand},
    {scan::M, 0, true, {495, 426, 556, 440}, MoveCommand},
    {scan::I, 0, true, {557, 426, 618, 440}, CopyCommand},
    {scan::N, 0, true, kNewIconButton, NewIcon},
    {scan::S, 0, true, {557, 440, 618, 454}, SaveIconCommand},
    {scan::L, 0, true, {495, 440, 556, 454}, LoadIconCommand},
    {scan::Q, 0, true, {495, 454, 556, 468}, QuickDos},
};

// Runs the first row whose range holds the code; a code without a row does nothing and answers
// GoOn. Digit1 + 2, for example, lies between Digit1 and Digit1 + 5 and so reaches ChooseColorKey.
After Dispatch(uint16_t code) {
  for (const Command& command : kCommands) {
    uint16_t last = command.last_code != 0 ? command.last_code : command.code;
    if (code < command.code || code > last) continue;
    if (command.pressed_look) DrawPressed(command.button);
    After after = command.action();
    // NewIcon is the one action that can answer LoopHead, and LoopHead raises that button itself.
    if (command.pressed_look && after == After::GoOn) DrawRaised(command.button);
    return after;
  }
  return After::GoOn;
}

// All four edges count as inside, so neighbouring areas must not share a row or column unless the
// later one is meant to win.
bool Inside(const Rect& r, int x, int y) {
  return x >= r.x1 && x <= r.x2 && y >= r.y1 && y <= r.y2;
}

void StartUp() {
  main_loop.ArrowStamp = 0;
  directory.FileFilter = "*.ICO";
  directory.CurrentDir = DosCurrentDir();
  if (!directory.CurrentDir.empty() && directory.CurrentDir.back() == '\\') {
    directory.CurrentDir.pop_back();
  }
  main_loop.CursorMarkShown = true;

  // The driver and fonts are registered ahead of InitGraph so that it can use them from memory; a
  // negative answer means a registration failed.
  if (RegisterBGIdriver(VGA) < 0 || RegisterBGIfont(TriplexFont) < 0 ||
      RegisterBGIfont(SmallFont) < 0) {
    DosExit(0);
  }
  int driver = Detect, mode = 0;
  DetectGraph(driver, mode);
  if (driver != VGA && driver != EGA64) {
    ClrScr();
    DosWriteLine("Kelta requires the VGA compatible graphics card.");
    DosExit(0);
  }
  main_loop.GraphDriver = VGA;
  main_loop.GraphMode = VGAHi;
  InitGraph(main_loop.GraphDriver, main_loop.GraphMode, "");
  PrepareIntro();
  RunIntro();

  colors.PenColor = 7;
  colors.BackColor = 7;
  ClearDevice();
  ClearIconGrid();
  DrawMainScreen();
  LoadDefaultColors();
  // Palette components run from 0 to 63 on VGA, so this makes colour 15 full white. It follows
  // LoadDefaultColors, which could otherwise replace it.
  SetColorRGB(15, 63, 63, 63);
  canvas.CanvasCursor = {1, 1};
  main_loop.PointerOnCanvas = false;
  SetMouseYRange(0, 479);
  SetMousePos(12, 440);
  SetMouseRatio(4, 8);
  KeepUnsavedIconAndReportKept();
}

// Entered at the start and again after New Icon, the two points where the icon counts as having no
// changes to save.
void LoopHead() {
  canvas.IconModified = false;
  DrawRaised(kNewIconButton);
  ShowMouse();
  if (!main_loop.PointerOnCanvas) {
    DrawCursorMark(canvas.CanvasCursor.column, canvas.CanvasCursor.row, false);
  }
}

void PaintUnderPointer() {
  const MouseStateData& m = input.MouseState;
  int column = CellColumnAt(m.x);
  int row = CellRowAt(m.y);
  // The left button alone paints one cell; any other button or combination fills an area. A button
  // held over one cell comes here on every pass, so a cell already in the pen colour is not drawn
  // again.
  if (m.buttons == 1) {
    if (GridCell(column, row) != colors.PenColor) {
      HideMouse();
      SetCell(static_cast<uint8_t>(column), static_cast<uint8_t>(row), colors.PenColor);
    }
  } else {
    HideMouse();
    FloodFillCells(column, row, colors.PenColor);
  }
  ShowMouse();
}

// One pass of the main loop; answers whether the loop head comes next.
After Pass() {
  if (main_loop.PassStartHook != nullptr) main_loop.PassStartHook();
  CellPos& cursor = canvas.CanvasCursor;
  // Saved before ReadRawKey replaces it, because the arrow delay below depends on the key of the
  // pass before.
  uint16_t previous = input.ScanCode;
  FlushKeyboard();
  ReadMouse();
  const MouseStateData& m = input.MouseState;
  main_loop.PointerOnCanvas = PointOnCanvas(m.x, m.y);
  // After a tool key the mark is drawn even though CursorMarkShown may still be true, a case the
  // check below would skip.
  if (!main_loop.PointerOnCanvas && main_loop.LastWasToolKey) {
    DrawCursorMark(cursor.column, cursor.row, false);
  }
  if (main_loop.PointerOnCanvas) {
    // CursorMarkShown limits this to the pass in which the pointer enters the canvas; the other
    // branch does the same for leaving it.
    if (main_loop.CursorMarkShown) {
      DrawCursorMark(cursor.column, cursor.row, true);
      main_loop.CursorMarkShown = false;
    }
  } else {
    if (!main_loop.CursorMarkShown) {
      DrawCursorMark(cursor.column, cursor.row, false);
      main_loop.CursorMarkShown = true;
    }
    // Paces a held arrow key. The stamp is renewed after the wait on each pass with the pointer
    // off the canvas, so the delay counts from the last such pass.
    if (IsArrowKey(previous)) WaitClockPast(main_loop.ArrowStamp, 7);
    main_loop.ArrowStamp = ClockHundredths();
  }

  input.ScanCode = ReadRawKey();
  if (input.ScanCode == scan::Esc) DrawPressed(kQuitButton);

  if (main_loop.PointerOnCanvas && m.buttons != 0) PaintUnderPointer();
  if (m.buttons != 0) {
    uint16_t code = ButtonCodeAt(m.x, m.y);
    // A click on a button overrides the key read in this pass; a click elsewhere leaves that key
    // in force.
    if (code != kNoCommand) input.ScanCode = code;
    ChooseColorOnPalette(m.x, m.y, m.buttons);
    if (input.ScanCode == scan::Esc) DrawPressed(kQuitButton);
  }

  MoveCursorByKeys(main_loop.PointerOnCanvas);
  // Noted ahead of Dispatch, since New Icon can leave this function early and its key is a tool
  // key too.
  main_loop.LastWasToolKey = IsToolKey(input.ScanCode);
  if (Dispatch(input.ScanCode) == After::LoopHead) return After::LoopHead;
  if (IsArrowKey(input.ScanCode) && !main_loop.PointerOnCanvas) {
    DrawCursorMark(cursor.column, cursor.row, false);
  }
  // Quit asks first when the icon was changed; Cancel keeps the editor running.
  if (input.ScanCode == scan::Esc && canvas.IconModified &&
      SaveChangesPrompt() == PromptAnswerKind::Cancel) {
    DrawRaised(kQuitButton);
    // KeltaMain's loop ends on Esc in input.ScanCode, so a cancelled quit has to clear it.
    input.ScanCode = kNoCommand;
  }
  return After::GoOn;
}

[[noreturn]] void Quit() {
  HideMouse();
  SetColor(0);
  // Black outlines grow from the middle until they cover the screen: i = 0 draws (239, 239) to
  // (400, 240), and i = 239 draws (0, 0) to (639, 479).
  for (int i = 0; i <= 239; ++i)
    Rectangle(239 - i, 239 - i, 400 + i, 240 + i);
  FreeBuffers(3);
  FlushKeyboard();
  CloseGraph();
  DosExit(0);
}

} // namespace

bool IsToolKey(uint16_t code) {
  switch (code) {
  case scan::R:
  case scan::T:
  case scan::S:
  case scan::D:
  case scan::F:
  case scan::L:
  case scan::C:
  case scan::N:
  case scan::M:
    return true;
  default:
    return false;
  }
}

bool IsArrowKey(uint16_t code) {
  return code == scan::Up || code == scan::Left || code == scan::Right || code == scan::Down;
}

uint16_t ButtonCodeAt(int x, int y) {
  uint16_t code = kNoCommand;
  for (const ScreenButton& button : kScreenButtons) {
    if (Inside(button.area, x, y)) code = button.code;
  }
  return code;
}

// Puts back solid lines of normal width and plain overwriting after the rectangle and line tools,
// so that their drawing settings do not carry over into later drawing.
void RestoreDrawMode() {
  SetLineStyle(SolidLn, 0, NormWidth);
  SetWriteMode(CopyPut);
  ShowMouse();
}

void KeltaMain() {
  StartUp();
  for (;;) {
    LoopHead();
    After after = After::GoOn;
    do {
      after = Pass();
    } while (after == After::GoOn && input.ScanCode != scan::Esc);
    // Only a pass that answered GoOn with Esc gets here to quit; a LoopHead answer goes round the
    // outer loop whatever the scan code is.
    if (after == After::GoOn) break;
  }
  Quit();
}

// Needed before KeltaMain can run again in the same process: StartUp itself assigns only part of
// this state, and leaves input.ScanCode and LastWasToolKey, for example, as they were.
void ResetProgramState() {
  input.reset();
  main_loop.reset();
  canvas.reset();
  colors.reset();
  directory.reset();
  dialog.reset();
  selector.reset();
  load_save.reset();
  help.reset();
  intro.reset();
  picking.reset();
  text_tool.reset();
  spare.reset();
}

} // namespace kelta
