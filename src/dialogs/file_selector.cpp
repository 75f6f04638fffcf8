// The file selector's loop. A key counts as a click, at the pointer or at a place the key's
// action sets, so that the keyboard and the mouse share one list of actions, tested in order
// on every pass that has a click.
#include "dialogs/file_selector.h"

#include <algorithm>
#include <utility>

#include "canvas/canvas.h"
#include "dialogs/directory_model.h"
#include "dialogs/selector_views.h"
#include "platform/devices.h"
#include "platform/graphics.h"
#include "platform/scancodes.h"
#include "ui/help_panel.h"
#include "ui/input.h"
#include "ui/widgets.h"

namespace kelta {

FileSelectorState selector = {};

namespace {

// The help panel's page: Load's wording, then Save's.
constexpr HelpLine kSelectorHelp[] = {
    {104, 482, 11, "   Arrows - Choose F./D."},
    {114, 482, 11, "PgUp/PgDn - Scroll 1 page"},
    {124, 482, 11, " Home/End - Go to 1st/Last"},
    {134, 482, 11, "      Tab - Choose window"},
    {144, 482, 11, "      F,D - Set filter,dir"},
    {154, 483, 11, "    Enter - OK"},
    {164, 482, 11, "      Esc - Cancel"},
    {177, 482, 15, "Any mouse button:"},
    {187, 482, 11, "On buttons-Use button"},
    {197, 482, 11, "On directory-Set direc."},
    {207, 482, 11, "On filename-Set filename"},
    {217, 482, 11, "On arrows-Scroll Up/Down"},
    {227, 482, 11, "On selected file-Load it", "On selected file-Save it"},
};

struct Pass {
  uint8_t key = 0;
  uint16_t buttons = 0;
  uint16_t x = 0; // the pointer as read
  uint16_t y = 0;
  int px = 0; // the click's position; actions may move it
  int py = 0;
};

bool At(const Pass& p, int x1, int y1, int x2, int y2) {
  return p.px >= x1 && p.px <= x2 && p.py >= y1 && p.py <= y2;
}
bool At(const Pass& p, const Rect& r) {
  return Inside(r, p.px, p.py);
}

bool IsListKey(uint8_t key) {
  switch (key) {
  case scan::Up:
  case scan::Down:
  case scan::PageUp:
  case scan::PageDown:
  case scan::Home:
  case scan::End:
    return true;
  default:
    return false;
  }
}

bool SelectorLoads() {
  return selector.Mode == SelectorModeKind::Load;
}

void ShowNameField() {
  const SelectorDialog& d = dialog;
  HideMouse();
  SetFillStyle(SolidFill, kWhite);
  Bar(160, 76, 264, 91);
  SetTextStyle(DefaultFont, HorizDir, 1);
  SetColor(kBlack);
  const bool field = d.DirWindowActive || selector.Offering;
  OutTextXY(160, 79, field ? std::string_view(d.NameField) : FileNameAt(d.FileTop + d.FileRow));
  ShowMouse();
}

// Over a list the scroll bar shows the row under the pointer, elsewhere the list's top.
void FollowPointer(int x, int y) {
  SelectorDialog& d = dialog;
  int file = (y - 108) / 9 + d.FileTop;
  if (file < 1 || file > directory.FileCount || x < 107 || x > 207 || y < 102 || y > 386) {
    file = d.FileTop;
  }
  if (file != d.FileBar.Position) DrawFileScrollBar(file);
  int dir = (y - 108) / 9 + d.DirTop;
  if (dir < 1 || dir > directory.DirCount || x < 226 || x > 335 || y < 102 || y > 386) {
    dir = d.DirTop;
  }
  if (dir != d.DirBar.Position) DrawDirScrollBar(dir);
}

void BeginKeyboardNav(const Pass& p) {
  SelectorDialog& d = dialog;
  if (d.KeyboardNav) return;
  d.KeyRow = d.FileRow;
  selector.NavX = p.x;
  selector.NavY = p.y;
  d.KeyboardNav = true;
}

int TrackTop(int y, int count) {
  int top = static_cast<int>((y - 123) * static_cast<double>(count) / 245);
  if (top + 31 > count) top = count - 30;
  if (top < 1) top = 1;
  return top;
}

// ---- The actions, in the order they are tested ----

void FileTrackClick(Pass& p) {
  SelectorDialog& d = dialog;
  if (!At(p, 210, 123, 222, 368)) return;
  int top = TrackTop(p.py, directory.FileCount);
  if (top == d.FileTop) return;
  d.FileTop = top;
  DrawFileList();
  // The bar is gone with the redraw: a click on the row the marked file moved to is a
  // first click, not the second one that accepts.
  d.FileMark = kNoFileMark;
}

void DirTrackClick(Pass& p) {
  SelectorDialog& d = dialog;
  if (!At(p, 338, 123, 350, 368)) return;
  int top = TrackTop(p.py, directory.DirCount);
  if (top == d.DirTop) return;
  d.DirTop = top;
  d.DirSel = 0;
  DrawDirList();
  d.DirSel = d.DirTop;
}

// The highlight moves to the other window. The file window gets its bar back on the current
// file, and only a file whose bar is shown can be accepted by one more click.
void TabKey(Pass& p) {
  SelectorDialog& d = dialog;
  if (p.key != scan::Tab) return;
  d.DirWindowActive = !d.DirWindowActive;
  int dir_row = d.DirSel - d.DirTop;
  DrawFileRow(d.FileRow, !d.DirWindowActive);
  DrawDirRow(dir_row, d.DirSel, d.DirWindowActive, RowTextY(dir_row));
  d.DirDrawn = {d.DirWindowActive, d.DirSel, d.DirTop};
  d.FileMark = d.DirWindowActive ? kNoFileMark : d.FileTop + d.FileRow;
  p.px = p.py = 0;
}

// Keys that do not walk the file window click nowhere.
void KeyClickPosition(Pass& p) {
  if (p.key < scan::Released && (!IsListKey(p.key) || dialog.DirWindowActive)) {
    p.px = p.py = 0;
  }
  HideMouse();
}

void FileKeysDown(Pass& p) {
  SelectorDialog& d = dialog;
  const int count = directory.FileCount;
  if (d.DirWindowActive || (p.key != scan::End && p.key != scan::Down && p.key != scan::PageDown)) {
    return;
  }
  BeginKeyboardNav(p);
  if (p.key == scan::Down) {
    if (d.FileTop + d.KeyRow < count) ++d.KeyRow;
  } else {
    if (p.key == scan::End) d.FileTop = kNoFileMark;
    d.FileTop += kListRows;
    if (d.FileTop > count - 30) {
      d.KeyRow += d.FileTop - (count - 30);
      d.FileTop = count - 30;
    }
    if (d.FileTop + d.KeyRow > count) d.KeyRow = 30;
    if (count < 32) {
      d.FileTop = 1;
      d.KeyRow = count - 1;
    } else {
      DrawFileList();
    }
  }
  p.px = 107;
  p.py = RowBarTop(d.KeyRow);
  DrawFileScrollBar(d.FileTop + d.KeyRow);
}

void FileKeysUp(Pass& p) {
  SelectorDialog& d = dialog;
  if (d.DirWindowActive || (p.key != scan::Home && p.key != scan::Up && p.key != scan::PageUp)) {
    return;
  }
  BeginKeyboardNav(p);
  if (p.key == scan::Up) {
    if (d.FileTop + d.KeyRow > 1) --d.KeyRow; // -1 scrolls the window below
  } else {
    if (p.key == scan::Home) d.FileTop = -1;
    d.FileTop -= kListRows;
    if (d.FileTop < 1) {
      d.KeyRow -= 1 - d.FileTop;
      d.FileTop = 1;
    }
    if (d.KeyRow < 0) d.KeyRow = 0;
    if (directory.FileCount < 32) {
      d.FileTop = 1;
      d.KeyRow = 0;
    } else {
      DrawFileList();
      d.FileMark = d.FileTop + d.KeyRow;
    }
  }
  p.px = 107;
  p.py = RowBarTop(d.KeyRow);
  DrawFileScrollBar(d.FileTop + d.KeyRow);
}

// End, PgDn, Home and PgUp in the directory window: the window is drawn again whole.
bool DirPageKey(uint8_t key) {
  SelectorDialog& d = dialog;
  const int count = directory.DirCount;
  switch (key) {
  case scan::End:
    d.DirSel = count;
    d.DirTop = count > 30 ? count - 30 : 1;
    break;
  case scan::PageDown:
    d.DirSel += kListRows;
    d.DirTop += kListRows;
    if (count < kListRows) {
      d.DirTop = 1;
      d.DirSel = count;
    } else if (d.DirTop + 30 > count) {
      d.DirTop = count - 30;
    }
    break;
  case scan::Home:
    d.DirSel = d.DirTop = 1;
    break;
  case scan::PageUp:
    d.DirSel = std::max(d.DirSel - kListRows, 1);
    d.DirTop = std::max(d.DirTop - kListRows, 1);
    break;
  default:
    return false;
  }
  if (d.DirSel > count) d.DirSel = count;
  DrawDirList();
  return true;
}

// Down and Up move the highlight by one name; past the window's edge the window scrolls by
// one line under it.
void DirLineKey(uint8_t key) {
  SelectorDialog& d = dialog;
  if (key != scan::Down && key != scan::Up) return;
  const bool down = key == scan::Down;
  if (down && d.DirSel < directory.DirCount) ++d.DirSel;
  if (!down && d.DirSel > 1) --d.DirSel;
  const bool past_edge = down ? d.DirSel - d.DirTop > 30 : d.DirSel < d.DirTop;
  if (past_edge) {
    const int row = down ? 30 : 0;
    const int text_y = down ? 378 : 109;
    DrawDirRow(row, down ? d.DirSel - 1 : d.DirSel + 1, false, text_y);
    ScrollListByLine(ListWindow::Dirs, down ? ScrollDirection::Down : ScrollDirection::Up, false);
    DrawDirRow(row, d.DirSel, true, text_y);
    d.DirDrawn = {true, d.DirSel, d.DirTop};
  } else {
    DrawDirHighlight();
  }
  DrawDirScrollBar(d.DirSel);
}

void DirKeys(Pass& p) {
  if (!dialog.DirWindowActive) return;
  if (!DirPageKey(p.key)) DirLineKey(p.key);
}

void DirColumnClick(Pass& p) {
  if (!dialog.DirWindowActive || !At(p, 340, 102, 349, 389)) return;
  dialog.DirWindowActive = false;
  DrawDirHighlight();
}

void OneLineScrolls(Pass& p) {
  const SelectorDialog& d = dialog;
  if ((p.key == scan::Up && d.KeyRow < 0) || At(p, 212, 102, 221, 121)) {
    ScrollListByLine(ListWindow::Files, ScrollDirection::Up, false);
  }
  if ((p.key == scan::Down && d.KeyRow > 30) || At(p, 212, 369, 221, 389)) {
    ScrollListByLine(ListWindow::Files, ScrollDirection::Down, false);
  }
  if (At(p, 340, 102, 349, 121)) ScrollListByLine(ListWindow::Dirs, ScrollDirection::Up, true);
  if (At(p, 340, 369, 349, 389)) ScrollListByLine(ListWindow::Dirs, ScrollDirection::Down, true);
}

void ClampKeyRow(Pass& p) {
  SelectorDialog& d = dialog;
  if (!d.KeyboardNav) return;
  if (d.KeyRow > 30) {
    d.KeyRow = 30;
    p.py = RowBarTop(30);
  }
  if (d.KeyRow < 0) {
    d.KeyRow = 0;
    p.py = RowBarTop(0);
  }
}

void NameFieldEdit(Pass& p) {
  SelectorDialog& d = dialog;
  if (p.key != scan::F && !At(p, 154, 71, 263, 93)) return;
  SetFillStyle(SolidFill, kWhite);
  Bar(160, 76, 264, 91);
  SetTextStyle(DefaultFont, HorizDir, 1);
  EditLine(d.NameField, kNameFieldEdit);
  selector.FileChosen = true; // the accept test decides whether it was a name
  ClearDirWindow();
  Rescan();
}

void EnterInDirWindow(Pass& p) {
  const SelectorDialog& d = dialog;
  if (p.key != scan::Enter || !d.DirWindowActive) return;
  p.px = 226;
  p.py = RowBarTop(d.DirSel - d.DirTop);
}

void DirWindowClick(Pass& p) {
  SelectorDialog& d = dialog;
  if (!At(p, 226, 108, 335, 384)) return;
  if (p.key == scan::Enter) {
    p.key = 0; // used up here, so it is no OK
  } else {
    d.DirWindowActive = false;
  }
  int row = (p.py - 108) / 9;
  int index = d.DirTop + row;
  const std::string before = directory.CurrentDir;
  if (row == 0 && directory.CurrentDir.size() > 3 && d.DirTop == 1) {
    GoToParent();
  } else if (index <= directory.DirCount) {
    EnterDirectory(DirNameAt(index));
  }
  if (directory.CurrentDir == before) return;
  d.FileTop = d.DirTop = 1;
  ClearDirWindow();
  Rescan();
  DrawDirScrollBar(d.DirSel);
}

void FileWindowClick(Pass& p) {
  SelectorDialog& d = dialog;
  if (!At(p, 107, 108, 207, 384)) return;
  int row = (p.py - 108) / 9;
  if (d.FileTop + row > directory.FileCount) return;
  int mark_row = d.FileMark - d.FileTop;
  DrawFileRow(mark_row, false); // nothing when the marked file is out of the window
  if (row == mark_row && !d.KeyboardNav) {
    // The second click on a highlighted file takes the file clicked.
    selector.FileChosen = true;
    d.NameField = FileNameAt(d.FileTop + row);
  }
  d.FileRow = row;
  DrawFileRow(row, true);
  d.FileMark = d.FileTop + d.FileRow;
  if (d.DirWindowActive) {
    d.DirWindowActive = false;
    DrawDirHighlight();
  }
}

void OkAction(Pass& p) {
  SelectorDialog& d = dialog;
  bool enter = p.key == scan::Enter;
  bool click = At(p, PressAreaOf(kOkButton)) || (SelectorLoads() && At(p, 495, 440, 557, 453)) ||
               (!SelectorLoads() && At(p, 558, 440, 619, 453));
  if (!enter && !click) return;
  selector.FileChosen = true;
  if (directory.FileCount > 0 && !selector.Offering)
    d.NameField = FileNameAt(d.FileTop + d.FileRow);
  if (enter) {
    DrawPressed(kOkButton);
  } else {
    PressButton(kOkButton);
  }
}

void CancelAction(Pass& p) {
  bool esc = p.key == scan::Esc;
  if (!esc && !At(p, PressAreaOf(kCancelButton))) return;
  selector.Exit = true;
  selector.FileChosen = false;
  selector.Pattern = selector.StartFilter;
  directory.CurrentDir = selector.StartDir;
  if (esc) {
    DrawPressed(kCancelButton);
    DiscardKeyByte(); // the Esc still held must not quit the editor too
  } else {
    PressButton(kCancelButton);
  }
}

void DirLineEdit(Pass& p) {
  if (p.key != scan::D && !At(p, 59, 408, 444, 444)) return;
  SetFillStyle(SolidFill, kLightGrey);
  Bar(63, 432, 445, 443);
  SetTextStyle(SmallFont, HorizDir, 4);
  std::string text = directory.CurrentDir;
  EditLine(text, kDirectoryLineEdit);
  SetDirectory(text);
  dialog.FileTop = 1;
  ClearDirWindow();
  Rescan();
}

void ShowPointer(Pass&) {
  ShowMouse();
}

// An offered name stays for OK and for editing in the name field; choosing a file, a
// directory or a list key puts the pattern back in the field, as the dialog had it.
void OfferedNameAction(Pass& p) {
  FileSelectorState& s = selector;
  if (!s.Offering) return;
  const bool key = p.key < scan::Released;
  const bool edit = key ? p.key == scan::F : At(p, 154, 71, 263, 93);
  const bool keep =
      key ? (p.key == scan::Enter || p.key == scan::Esc)
          : !(At(p, 107, 108, 207, 384) || At(p, 226, 108, 335, 384) || At(p, 59, 408, 444, 444));
  if (keep && !edit) return;
  s.Offering = false;
  if (!edit) dialog.NameField = s.Pattern;
}

using Action = void (*)(Pass&);
constexpr Action kActions[] = {
    OfferedNameAction, FileTrackClick, DirTrackClick,    TabKey,         KeyClickPosition,
    FileKeysDown,      FileKeysUp,     DirKeys,          DirColumnClick, OneLineScrolls,
    ClampKeyRow,       NameFieldEdit,  EnterInDirWindow, DirWindowClick, FileWindowClick,
    OkAction,          CancelAction,   DirLineEdit,      ShowPointer,
};

// A name ends the dialog; a pattern (or nothing) becomes the one in force and the dialog
// goes on listing by it.
void AcceptTest() {
  FileSelectorState& s = selector;
  if (!s.FileChosen) return;
  const std::string& name = dialog.NameField;
  if (!name.empty() && name.find_first_of("*?") == std::string::npos) {
    s.Exit = true;
    return;
  }
  s.FileChosen = false;
  s.Exit = false;
  s.Pattern = name;
  Delay(200);
  DrawRaised(kOkButton);
}

void RunPass() {
  FileSelectorState& s = selector;
  SelectorDialog& d = dialog;
  if (s.PrevClick || s.PrevKey < scan::Released) ShowNameField();
  if (!s.PrevClick && d.ArrowPressed) {
    d.ArrowPressed = false;
    RaiseArrowButtons();
  }

  Pass p;
  // A key acts on the pass that first sees it; the next pass waits for its release.
  p.key = ReadRawKey();
  while (s.PrevKey < scan::Released && p.key < scan::Released)
    p.key = ReadRawKey();
  if (!input.MousePresent) {
    input.MousePresent = true;
    p.key = scan::Up; // without a mouse the dialog starts walking the file list
  }
  ReadMouse(p.buttons, p.x, p.y);
  while (s.PrevClick && p.buttons != 0)
    ReadMouse(p.buttons, p.x, p.y);

  if (d.KeyboardNav && (p.x != s.NavX || p.y != s.NavY)) d.KeyboardNav = false;
  if (!d.KeyboardNav) FollowPointer(p.x, p.y);
  bool click = p.buttons != 0 || p.key < scan::Released;
  p.px = p.x;
  p.py = p.y;
  FlushKeyboard();
  if (click) {
    for (Action action : kActions)
      action(p);
  }
  AcceptTest();
  s.PrevKey = p.key;
  s.PrevClick = click;
}

void Start() {
  FileSelectorState& s = selector;
  SelectorDialog& d = dialog;
  ResetMouse();
  d.FileBar = {};
  d.DirBar = {};
  d.KeyboardNav = false;
  d.FileRow = 0;
  d.DirWindowActive = false;
  s.StartFilter = directory.FileFilter;
  s.StartDir = directory.CurrentDir;
  DiscardKeyByte(128);
  s.FileChosen = false;
  s.Exit = false;
  d.DirTop = d.FileTop = 1;
  FlushKeyboard();
  s.PrevKey = 0;
  // The buttons of the click that opened the dialog are still down: the first pass waits
  // for their release, so that click is no click in the dialog.
  s.PrevClick = true;
  d.NameField = directory.FileFilter;
  s.Pattern = directory.FileFilter;

  HideMouse();
  s.CoveredHelp = ShownHelp();
  ShowHelp(FileSelectorHelp(s.Mode));
  DrawSelectorFrame();
  SetColor(kBlack);
  SetTextStyle(DefaultFont, HorizDir, 1);
  OutTextXY(146, 79, ":");
  OutTextXY(113, 74, SelectorLoads() ? "Load" : "Save");
  Rescan();
  s.Offering = !SelectorLoads() && !s.OfferedName.empty();
  if (s.Offering) d.NameField = s.OfferedName;
  s.OfferedName.clear();
  d.ArrowPressed = false;
  ShowMouse();
}

std::optional<std::string> End() {
  FileSelectorState& s = selector;
  std::string chosen = dialog.NameField;
  directory.FileFilter = s.Pattern;
  HideMouse();
  SetLineStyle(SolidLn, 0, NormWidth);
  if (!(s.FileChosen && SelectorLoads())) RedrawUnderSelector();
  if (chosen.find('.') == std::string::npos && chosen.size() <= 8) chosen += ".ICO";
  ShowHelp(s.CoveredHelp);
  // The click that accepted is still held; the main loop would paint with it.
  WaitMouseRelease();
  if (!s.FileChosen) return std::nullopt;
  return chosen;
}

} // namespace

HelpPage FileSelectorHelp(SelectorModeKind mode) {
  return {kSelectorHelp, mode == SelectorModeKind::Save};
}

void Rescan() {
  SelectorDialog& d = dialog;
  d.FileRow = 0;
  d.FileMark = kNoFileMark;
  d.DirTop = d.FileTop = d.DirSel = 1;
  d.DirDrawn = {true, 1, 1};
  if (d.KeyboardNav) {
    d.FileMark = 1;
    d.KeyRow = 0;
  }
  ScanDirectory(d.NameField);
  ShowDirectory();
}

// Columns 3 to 30, rows 3 to 31: every cell the dialog may have covered.
void RedrawUnderSelector() {
  RedrawCells(3, 3, 30, 31);
}

std::optional<std::string> FileSelector(SelectorModeKind mode, std::string offered_name) {
  selector.Mode = mode;
  selector.OfferedName = std::move(offered_name);
  Start();
  while (!selector.Exit)
    RunPass();
  return End();
}

} // namespace kelta
