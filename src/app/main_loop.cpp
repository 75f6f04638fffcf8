// Start-up, the polling main loop with its dispatch from the command table (app/commands.h),
// and Quit with its closing animation.
#include "app/main_loop.h"

#include <span>
#include <string>

#include "app/commands.h"
#include "app/desktop_commands.h"
#include "app/intro.h"
#include "app/kept_work_notice.h"
#include "app/main_screen.h"
#include "app/start_file.h"
#include "canvas/canvas.h"
#include "canvas/colors.h"
#include "canvas/flood_fill.h"
#include "dialogs/directory_model.h"
#include "dialogs/file_selector.h"
#include "dialogs/load_save.h"
#include "dialogs/selector_views.h"
#include "icon/spare_grid.h"
#include "icon/undo_history.h"
#include "platform/devices.h"
#include "platform/dos.h"
#include "platform/graphics.h"
#include "platform/host.h"
#include "platform/scancodes.h"
#include "ui/help_panel.h"
#include "ui/input.h"
#include "ui/widgets.h"

namespace kelta {

MainLoop main_loop = {};

namespace {

// The panels of Quit and New Icon, which the loop shows pressed and raised itself.
const Rect& QuitButton() {
  return ButtonOf(scan::Esc)->panel;
}
const Rect& NewIconButton() {
  return ButtonOf(scan::N)->panel;
}

After Dispatch(uint16_t code) {
  const Command* command = CommandOf(code);
  if (command == nullptr || command->action == nullptr) return After::GoOn;
  const Rect* button = command->pressed_look ? &command->button->panel : nullptr;
  if (button != nullptr) DrawPressed(*button);
  // A command that changes the picture is a step of its own, apart from a stroke or a
  // Shift trail still going on.
  CloseUndoStep();
  if (command->help != nullptr) ShowHelp(command->help());
  After after = command->action();
  if (command->help != nullptr) ShowHelp(EditorHelp());
  CloseUndoStep();
  if (button != nullptr && after == After::GoOn) DrawRaised(*button);
  return after;
}

// Start-up; answers what became of the file named on the command line.
StartFileKind StartUp() {
  input.ArrowStamp = 0;
  directory.FileFilter = "*.ICO";
  directory.CurrentDir = DosCurrentDir();
  if (!directory.CurrentDir.empty() && directory.CurrentDir.back() == '\\') {
    directory.CurrentDir.pop_back();
  }
  canvas.CursorMarkShown = true;

  if (RegisterBGIdriver(VGA) < 0 || RegisterBGIfont(TriplexFont) < 0 ||
      RegisterBGIfont(SmallFont) < 0) {
    DosExit(0);
  }
  int driver = Detect, mode = 0;
  DetectGraph(driver, mode);
  if (driver != VGA && driver != EGA64) {
    ClrScr();
    DosWriteLine("Kelta requires the VGA compatible graphics card.");
    // Today's hosts can say why, and a failure ends as one, so that a script can tell.
    const std::string reason = NoDisplayReason();
    if (!reason.empty()) DosWriteLine(reason);
    DosExit(1);
  }
  driver = VGA;
  main_loop.GraphMode = VGAHi;
  InitGraph(driver, main_loop.GraphMode, "");
  PrepareIntro();
  if (main_loop.Options.no_intro) {
    SkipIntro();
  } else {
    RunIntro();
  }

  colors.PenColor = kLightGrey;
  colors.BackColor = kLightGrey;
  ClearDevice();
  ClearIconGrid();
  const StartFileKind start_file = ReadStartFile(main_loop.Options.file);
  DrawMainScreen();
  LoadDefaultColors();
  SetColorRGB(kWhite, 63, 63, 63);
  canvas.CanvasCursor = {1, 1};
  canvas.PointerOnCanvas = false;
  SetMouseYRange(0, 479);
  SetMousePos(12, 440);
  SetMouseRatio(4, 8);
  if (start_file == StartFileKind::Unreadable) {
    LoadErrorBox();
    ClearIconGrid();
    RedrawIcon();
  }
  KeepUnsavedIconAndReportKept();
  return start_file;
}

void LoopHead() {
  SetIconModified(false);
  NoteUnchangedPicture();
  DrawRaised(NewIconButton());
  ShowMouse();
  if (!canvas.PointerOnCanvas) {
    DrawCursorMark(canvas.CanvasCursor.column, canvas.CanvasCursor.row, false);
  }
}

void PaintUnderPointer() {
  const MouseStateData& m = input.MouseState;
  int column = CellColumnAt(m.x);
  int row = CellRowAt(m.y);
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

// The canvas and the preview show the cells an undo or redo set; the cursor mark is drawn
// afresh in the colour that contrasts with its cell's new one when the pointer is off the
// canvas (the cells cover the old mark's inside, the new one its outline).
void ShowRestoredCells(std::span<const CellChange> changes) {
  if (changes.empty()) return;
  const CellPos cursor = canvas.CanvasCursor;
  HideMouse();
  for (const CellChange& change : changes) {
    SetCell(static_cast<uint8_t>(ColumnOf(change)), static_cast<uint8_t>(RowOf(change)),
            icon.IconGrid[change.index]);
  }
  if (!canvas.PointerOnCanvas) DrawCursorMark(cursor.column, cursor.row, false);
  ShowMouse();
}

// Ctrl+Z takes the last step back; Ctrl+Y and Ctrl+Shift+Z do it again. The key is then no
// command of this pass. Whether the key that acted is still held is read from the pass's key
// byte: a screen button clicked meanwhile changes the command, not the key.
void UndoKeys(uint8_t key) {
  if (key != main_loop.HeldUndoKey) main_loop.HeldUndoKey = 0;
  const uint16_t code = input.ScanCode;
  const uint8_t flags = input.Modifiers;
  if ((flags & kCtrlKey) == 0 || (code != scan::Z && code != scan::Y)) return;
  if (main_loop.HeldUndoKey == 0) {
    main_loop.HeldUndoKey = static_cast<uint8_t>(code);
    const bool redo = code == scan::Y || (flags & kShiftKeys) != 0;
    redo ? RedoAndShow() : UndoAndShow();
  }
  SetScanCode(kNoCommand);
}

// One pass of the main loop; answers whether the loop head comes next.
After Pass() {
  if (main_loop.PassStartHook != nullptr) main_loop.PassStartHook();
  CellPos& cursor = canvas.CanvasCursor;
  uint16_t previous = input.ScanCode;
  FlushKeyboard();
  ReadMouse();
  const MouseStateData& m = input.MouseState;
  const uint16_t buttons = m.buttons;
  canvas.PointerOnCanvas = PointOnCanvas(m.x, m.y);
  if (!canvas.PointerOnCanvas && main_loop.LastWasToolKey) {
    DrawCursorMark(cursor.column, cursor.row, false);
  }
  if (canvas.PointerOnCanvas) {
    if (canvas.CursorMarkShown) {
      DrawCursorMark(cursor.column, cursor.row, true);
      canvas.CursorMarkShown = false;
    }
  } else {
    if (!canvas.CursorMarkShown) {
      DrawCursorMark(cursor.column, cursor.row, false);
      canvas.CursorMarkShown = true;
    }
    if (IsArrowKey(previous)) WaitKeyPace();
    StampKeyPace();
  }

  const uint8_t key = ReadRawKey();
  SetScanCode(key);
  // A request to close that a tool or dialog took as its own Esc quits once back here.
  if (CloseRequested()) SetScanCode(scan::Esc);
  if (input.ScanCode == scan::Esc) DrawPressed(QuitButton());

  if (canvas.PointerOnCanvas && m.buttons != 0) PaintUnderPointer();
  if (m.buttons != 0) {
    uint16_t code = ButtonCodeAt(m.x, m.y);
    if (code != kNoCommand) SetScanCode(code);
    ChooseColorOnPalette(m.x, m.y, m.buttons);
    StepInkOnPenColorBox(m.x, m.y, m.buttons);
    if (input.ScanCode == scan::Esc) DrawPressed(QuitButton());
  }

  MoveCursorByKeys(canvas.PointerOnCanvas);
  UndoKeys(key);
  DesktopKeys(key);
  if (OpenDroppedFile()) SetScanCode(kNoCommand);
  main_loop.LastWasToolKey = IsToolKey(input.ScanCode);
  if (Dispatch(input.ScanCode) == After::LoopHead) return After::LoopHead;
  if (IsArrowKey(input.ScanCode) && !canvas.PointerOnCanvas) {
    DrawCursorMark(cursor.column, cursor.row, false);
  }
  // Quit asks first when the icon was changed; Cancel keeps the editor running. A request to
  // close while the question is shown changes nothing.
  if (input.ScanCode == scan::Esc && icon.IconModified) {
    HoldCloseRequests();
    if (SaveChangesPrompt() == PromptAnswerKind::Cancel) {
      AnswerCloseRequest();
      DrawRaised(QuitButton());
      SetScanCode(kNoCommand);
    }
  }
  // A stroke lasts while a mouse button is down, a Shift trail while a Shift key is.
  if (buttons == 0 && (input.Modifiers & kShiftKeys) == 0) CloseUndoStep();
  NoteUnchangedPicture();
  return After::GoOn;
}

[[noreturn]] void Quit() {
  HideMouse();
  SetColor(kBlack);
  for (int i = 0; i <= 239; ++i)
    Rectangle(239 - i, 239 - i, 400 + i, 240 + i);
  ReleaseScrollBuffer();
  FlushKeyboard();
  CloseGraph();
  DosExit(0);
}

} // namespace

void UndoAndShow() {
  ShowRestoredCells(UndoStep());
}
void RedoAndShow() {
  ShowRestoredCells(RedoStep());
}

void KeltaMain() {
  // A converted picture is not the file it came from: New, Load and Quit ask first.
  bool converted = StartUp() == StartFileKind::Converted;
  for (;;) {
    LoopHead();
    if (converted) {
      SetIconModified(true);
      ForgetUnchangedPicture();
    }
    converted = false;
    After after = After::GoOn;
    do {
      after = Pass();
    } while (after == After::GoOn && input.ScanCode != scan::Esc);
    if (after == After::GoOn) break;
  }
  Quit();
}

int RunProgram(const EditorOptions& options) {
  ResetMachine();
  ResetProgramState();
  main_loop.Options = options;
  try {
    KeltaMain();
  } catch (const ProgramExit& exit) {
    return exit.code;
  }
}

void ResetProgramState() {
  input.reset();
  main_loop.reset();
  canvas.reset();
  colors.reset();
  directory.reset();
  dialog.reset();
  selector.reset();
  icon.reset();
  intro.reset();
  scroll_buffer.reset();
  spare.reset();
  offered_file.reset();
  save_prompt.reset();
  undo_history.reset();
  desktop_commands.reset();
  ResetHelpPanel();
  ResetLoadSave();
}

} // namespace kelta
