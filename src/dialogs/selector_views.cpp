// The file selector's drawing: frame, directory line, the two list windows with their
// highlights and one-line scrolls, the scroll bars and the line editor. Every operation hides
// the pointer around its drawing; hides nest, so the dialog loop may hide it for longer.
#include "dialogs/selector_views.h"

#include <cmath>
#include <cstdio>

#include "dialogs/directory_model.h"
#include "platform/devices.h"
#include "platform/dos.h"
#include "platform/graphics.h"
#include "ui/input.h"
#include "ui/widgets.h"

namespace kelta {

// Shared by every drawing function below. They read the scroll and highlight state from it and
// write back only what they have drawn: the thumbs, DirDrawn and the positions a scroll moves.
SelectorDialog dialog = {};
ScrollBufferHold scroll_buffer = {};

void ScrollBufferHold::reset() {
  ReleaseScrollBuffer();
}

bool AllocateScrollBuffer() {
  // A null result stays in Bytes, where CopyPicture tests for it. ReleaseScrollBuffer hands back
  // the same byte count that is asked for here.
  scroll_buffer.Bytes = DosGetMem(kScrollBufferBytes);
  return scroll_buffer.Bytes != nullptr;
}

void ReleaseScrollBuffer() {
  if (scroll_buffer.Bytes != nullptr) DosFreeMem(scroll_buffer.Bytes, kScrollBufferBytes);
}

namespace {

constexpr Rect kFileUpArrow = {212, 102, 223, 123};
constexpr Rect kDirUpArrow = {340, 102, 351, 123};
constexpr Rect kFileDownArrow = {212, 370, 223, 391};
constexpr Rect kDirDownArrow = {340, 370, 351, 391};
constexpr Rect kDirectoryPanel = {60, 409, 448, 447};

constexpr int kFileTextX = 111;
constexpr int kDirTextX = 226;
constexpr int kFileTextColor = kRed;
constexpr int kDirTextColor = kBlue;
constexpr int kBarColor = kCyan;

bool RowInWindow(int row) {
  // Callers pass differences such as DirSel - DirTop, which go negative or beyond 30 once the
  // selection has scrolled out of view.
  return row >= 0 && row < kListRows;
}

void FillBar(int color, int x1, int y1, int x2, int y2) {
  SetFillStyle(SolidFill, color);
  Bar(x1, y1, x2, y2);
}

void ListFont(int color) {
  SetTextStyle(DefaultFont, HorizDir, 1);
  SetColor(color);
}

std::string Bracketed(int index) {
  std::string_view name = DirNameAt(index);
  // An index past the end of the list gives an empty text, not "[]", so unused rows stay blank.
  return name.empty() ? std::string() : "[" + std::string(name) + "]";
}

// A number right-aligned in three characters.
std::string ThreeWide(int n) {
  char text[16];
  // Padding with spaces keeps the digits in column: 7 becomes two spaces and a 7.
  std::snprintf(text, sizeof text, "%3d", n);
  return text;
}

// The six lines of an arrow sign; a down arrow is the up arrow mirrored about y 246.
void DrawArrowSign(int dx, bool down) {
  // For example, the tip at y 110 goes to 382 and the foot at 117 goes to 375, inside the lower
  // button.
  auto y = [down](int v) { return down ? 492 - v : v; };
  Line(217 + dx, y(110), 217 + dx, y(117));
  Line(215 + dx, y(112), 217 + dx, y(110));
  Line(217 + dx, y(110), 219 + dx, y(112));
  Line(218 + dx, y(110), 218 + dx, y(117));
  Line(216 + dx, y(112), 218 + dx, y(110));
  Line(218 + dx, y(110), 220 + dx, y(112));
}

// One picture copy through the scroll buffer, which start-up allocated for this.
void CopyPicture(int x1, int y1, int x2, int y2, int to_x, int to_y) {
  uint8_t* buffer = scroll_buffer.Bytes;
  // The directory window scrolling down copies the largest picture, 110 x 275, which is exactly
  // the buffer's size. Widening a copied area means raising kScrollBufferBytes too, or the copy is
  // skipped and the old rows stay where they were.
  if (buffer == nullptr || ImageSize(x1, y1, x2, y2) > kScrollBufferBytes) return;
  GetImage(x1, y1, x2, y2, buffer);
  PutImage(to_x, to_y, buffer, CopyPut);
}

void ScrollFiles(ScrollDirection direction) {
  SelectorDialog& d = dialog;
  if (direction == ScrollDirection::Down) {
    // Stops when the last file is on row 30: with 40 files FileTop ends at 10. With 31 files or
    // fewer nothing scrolls.
    if (d.FileTop >= directory.FileCount - 30) return;
    ++d.FileTop;
    CopyPicture(108, 116, 210, 390, 108, 107);
    FillBar(kWhite, 108, 380, 208, 390);
    // The copy brings along only bars that were already visible, so a marked file coming into view
    // gets its bar painted here, before its name is written over it.
    if (d.FileMark == d.FileTop + 30) FillBar(kBarColor, 109, 378, 207, 386);
    ListFont(kFileTextColor);
    OutTextXY(kFileTextX, 378, FileNameAt(d.FileTop + 30));
    // Keeps FileTop + FileRow on the same file: 5 + 3 becomes 6 + 2, still file 8. On row 0 it
    // cannot follow, and the next file becomes the current one.
    if (d.FileRow != 0) --d.FileRow;
    SetColor(kWhite);
    // Row 0's bar covers y 108 to 116, and the copy starts at 116. The last line of that bar
    // therefore lands on 107, above the rows, and has to be wiped.
    Line(108, 107, 207, 107);
  } else {
    if (d.FileTop <= 1) return;
    --d.FileTop;
    CopyPicture(108, 107, 210, 378, 108, 116);
    FillBar(kWhite, 108, 105, 208, 115);
    if (d.FileMark == d.FileTop) FillBar(kBarColor, 109, 108, 207, 116);
    ListFont(kFileTextColor);
    OutTextXY(kFileTextX, 109, FileNameAt(d.FileTop));
    // The counterpart of scrolling down: the row follows its file until row 30, where the current
    // file becomes the previous one.
    if (d.FileRow != kListRows - 1) ++d.FileRow;
    SetColor(kWhite);
    // The copied area ends at y 378, the top line of row 30's bar. It lands on 387, just below the
    // last row, and is wiped here.
    Line(108, 387, 207, 387);
  }
}

void ScrollDirs(ScrollDirection direction, bool by_arrow_click) {
  // Unlike ScrollFiles, this paints no bar in the exposed row and leaves DirDrawn as it was, so
  // the highlight has to be placed by another call.
  SelectorDialog& d = dialog;
  if (direction == ScrollDirection::Down) {
    if (d.DirTop >= directory.DirCount - 30) return;
    ++d.DirTop;
    // DirTop and DirSel move together, so DirSel - DirTop, the selection's row, stays the same.
    if (by_arrow_click) ++d.DirSel;
    CopyPicture(226, 116, 335, 390, 226, 107);
    FillBar(kWhite, 228, 380, 335, 390);
    ListFont(kDirTextColor);
    OutTextXY(kDirTextX, 378, Bracketed(d.DirTop + 30));
  } else {
    if (d.DirTop <= 1) return;
    --d.DirTop;
    if (by_arrow_click) --d.DirSel;
    CopyPicture(226, 105, 335, 378, 226, 114);
    FillBar(kWhite, 228, 105, 335, 115);
    ListFont(kDirTextColor);
    OutTextXY(kDirTextX, 109, Bracketed(d.DirTop));
  }
}

void DrawScrollBar(ScrollBarShown& bar, int x1, int x2, int position, int count, bool file_bar) {
  HideMouse();
  // The old thumb is erased at the place remembered from the last drawing, so ThumbTop must change
  // only together with the picture.
  FillBar(kLightGrey, x1, bar.ThumbTop, x2, bar.ThumbTop + 11);
  double i = position - 1;
  double step = 1;
  // Spreads the list over 234 pixels of track. With 40 files a step is 6, so position 20 gives 124
  // + 19 * 6 = 238 and position 40 gives 358. A list of one entry keeps step 1, which avoids
  // dividing by zero.
  if (position != 0 && count != 1) step = 234.0 / (count - 1);
  int top = kThumbTrackTop + static_cast<int>(std::lround(i * step));
  // Only a position outside the list could put the thumb off its track; keep it there.
  if (top < kThumbTrackTop - 1) top = kThumbTrackTop - 1;
  if (top > 358) top = 358;
  DrawPanel(x1, top, x2, top + 11);
  bar.ThumbTop = top;
  bar.Position = position;
  if (file_bar) {
    SetTextStyle(SmallFont, HorizDir, 4);
    SetColor(kBlue);
    FillBar(kWhite, 377, 83, 399, 93);
    // ShowDirectory passes position 1 even for an empty list, so the count decides whether 0 is
    // shown.
    OutTextXY(379, 82, directory.FileCount == 0 ? std::string("  0") : ThreeWide(position));
    SetTextStyle(DefaultFont, HorizDir, 1);
  }
  ShowMouse();
}

} // namespace

std::string_view FileNameAt(int index) {
  // Entries are counted from 1, so index 0, which DirSel uses for no selection, gives an empty
  // name.
  if (index < 1 || index > directory.FileCount) return {};
  return directory.FileNames[static_cast<size_t>(index)];
}

std::string_view DirNameAt(int index) {
  if (index < 1 || index > directory.DirCount) return {};
  return directory.DirNames[static_cast<size_t>(index)];
}

void DrawSelectorFrame() {
  HideMouse();
  FillBar(kWhite, 100, 60, 407, 400);
  SetLineStyle(SolidLn, 0, NormWidth);
  SetColor(kBlack);
  Rectangle(100, 60, 408, 400);
  SetColor(kDarkGrey);
  Rectangle(101, 61, 407, 399);
  Rectangle(104, 64, 403, 395);
  // The grey ring between the two dark grey outlines, then the white inside.
  SetFillStyle(SolidFill, kLightGrey);
  // This fill stops only at dark grey. Both fills must come before the black lines, which they
  // would otherwise paint over.
  FloodFill(102, 62, kDarkGrey);
  SetFillStyle(SolidFill, kWhite);
  FloodFill(110, 70, kDarkGrey);

  SetColor(kBlack);
  SetLineStyle(SolidLn, 0, ThickWidth);
  Rectangle(106, 66, 401, 393);
  Line(105, 100, 401, 100);
  Line(225, 100, 225, 393);
  Line(353, 100, 353, 395);
  Line(210, 100, 210, 393);
  Line(338, 100, 338, 395);

  SetLineStyle(SolidLn, 0, NormWidth);
  DrawPanel(kOkButton);
  DrawPanel(kCancelButton);
  for (const Rect& r : {kFileUpArrow, kDirUpArrow, kFileDownArrow, kDirDownArrow}) {
    DrawPanel(r);
  }
  SetColor(kBlack);
  DrawArrowSign(0, false);
  // 128 is the distance between the two columns of arrow buttons, from x 212 to x 340.
  DrawArrowSign(128, false);
  DrawArrowSign(0, true);
  DrawArrowSign(128, true);
  // The two scroll-bar tracks.
  SetFillStyle(SolidFill, kLightGrey);
  // Here black is the border, so the thick vertical lines on both sides of each track must already
  // be drawn.
  FloodFill(217, 200, kBlack);
  FloodFill(342, 200, kBlack);

  SetTextStyle(SmallFont, HorizDir, 4);
  SetColor(kBlack);
  OutTextXY(372, 218, "OK");
  OutTextXY(361, 263, "Cancel");
  OutTextXY(286, 72, "Number of files:");
  OutTextXY(285, 82, "  Your position:");
  DrawPanel(kDirectoryPanel);
  SetColor(kBlue);
  OutTextXY(205, 413, "Current directory");

  SetColor(kBlack);
  SetTextStyle(DefaultFont, HorizDir, 1);
  OutTextXY(113, 84, "File");
  // The name field's box. Twelve characters of 8 pixels starting at x 162 end at 258, inside its
  // right edge at 265.
  Rectangle(155, 72, 265, 94);
  ShowMouse();
}

void DrawDirLine() {
  HideMouse();
  FillBar(kLightGrey, 63, 432, 445, 443);
  SetTextStyle(SmallFont, HorizDir, 4);
  SetColor(kBlack);
  const std::string& dir = directory.CurrentDir;
  // A path of up to 63 characters is shown whole; a longer one becomes its first 60 characters and
  // three dots, 63 again.
  std::string text = dir.size() >= 64 ? dir.substr(0, 60) + "..." : dir;
  OutTextXY(255 - TextWidth(text) / 2, 431, text);
  if (dir.size() == 2) OutTextXY(262, 431, "\\"); // a root: C: reads C:\ .
  ShowMouse();
}

void ShowDirectory() {
  SelectorDialog& d = dialog;
  HideMouse();
  DrawDirLine();
  SetTextStyle(SmallFont, HorizDir, 4);
  SetColor(kBlue);
  FillBar(kWhite, 376, 73, 399, 83);
  OutTextXY(379, 72, ThreeWide(directory.FileCount));
  DrawFileList();
  DrawFileScrollBar(1);
  ClearDirWindow();
  ListFont(kDirTextColor);
  // These rows start from entry 1 whatever DirTop holds, so DirTop must be 1 when this is called.
  // The file window does follow FileTop.
  for (int r = 0; r < kListRows && r < directory.DirCount; ++r) {
    OutTextXY(kDirTextX, 108 + 9 * r, Bracketed(r + 1));
  }
  // Must come after DrawFileScrollBar(1), which has just stored 1 as the position.
  d.FileBar.Position = kPositionUnset;
  d.DirBar.Position = kPositionUnset;
  // With the keyboard in charge the bar goes on row 0 of the active window. Otherwise only an
  // active directory window gets one, at DirSel.
  if (d.KeyboardNav) {
    if (d.DirWindowActive) {
      DrawDirRow(0, d.DirTop, true, RowTextY(0));
    } else {
      DrawFileRow(0, true);
    }
  } else if (d.DirWindowActive) {
    DrawDirHighlight();
  }
  ShowMouse();
}

void DrawFileList() {
  const SelectorDialog& d = dialog;
  HideMouse();
  FillBar(kWhite, 108, 104, 207, 389);
  ListFont(kFileTextColor);
  // Stops at row 30 or at the last file, whichever comes first. No bar is drawn, so a highlight
  // has to be added afterwards with DrawFileRow.
  for (int i = d.FileTop; i <= d.FileTop + 30 && i <= directory.FileCount; ++i) {
    OutTextXY(kFileTextX, RowTextY(i - d.FileTop), FileNameAt(i));
  }
  ShowMouse();
}

void DrawDirList() {
  SelectorDialog& d = dialog;
  HideMouse();
  FillBar(kWhite, 227, 108, 335, 388);
  // Recorded so that the next DrawDirHighlight can remove this bar. The bar appears here whenever
  // DirSel is set and in view, even if the window is not active.
  d.DirDrawn = {d.DirSel != 0, d.DirSel, d.DirTop};
  int row = d.DirSel - d.DirTop;
  if (d.DirSel != 0 && RowInWindow(row)) {
    FillBar(kBarColor, 227, RowBarTop(row), 335, RowBarTop(row) + 8);
  }
  ListFont(kDirTextColor);
  for (int r = 0; r < kListRows && r < directory.DirCount; ++r) {
    OutTextXY(kDirTextX, RowTextY(r), Bracketed(d.DirTop + r));
  }
  ShowMouse();
}

void ClearDirWindow() {
  HideMouse();
  FillBar(kWhite, 227, 104, 335, 389);
  ShowMouse();
}

void DrawDirHighlight() {
  SelectorDialog& d = dialog;
  // The old bar is found from the selection and top it was drawn with, since DirSel and DirTop may
  // both have changed since.
  const DirHighlightPlace old = d.DirDrawn;
  const int old_row = old.sel - old.top;
  const int row = d.DirSel - d.DirTop;
  HideMouse();
  if (old.drawn && RowInWindow(old_row)) {
    FillBar(kWhite, 228, RowBarTop(old_row), 335, RowBarTop(old_row) + 8);
  }
  if (d.DirWindowActive && RowInWindow(row)) {
    FillBar(kBarColor, 228, RowBarTop(row), 335, RowBarTop(row) + 8);
  }
  // The names follow the bars because a bar wipes out the text of its row.
  ListFont(kDirTextColor);
  if (old.drawn && RowInWindow(old_row))
    OutTextXY(kDirTextX, RowTextY(old_row), Bracketed(old.sel));
  if (d.DirWindowActive && RowInWindow(row)) {
    OutTextXY(kDirTextX, RowTextY(row), Bracketed(d.DirSel));
  }
  // With the window inactive this records that no bar is shown, so the next call has nothing to
  // erase.
  d.DirDrawn = {d.DirWindowActive, d.DirSel, d.DirTop};
  ShowMouse();
}

void DrawFileRow(int row, bool highlighted) {
  if (!RowInWindow(row)) return;
  HideMouse();
  // With FileTop 10, row 2 is file 12: its bar covers y 126 to 134 and its name is written at 127.
  // FileMark is not updated here.
  FillBar(highlighted ? kBarColor : kWhite, 109, RowBarTop(row), 207, RowBarTop(row) + 8);
  ListFont(kFileTextColor);
  OutTextXY(kFileTextX, RowTextY(row), FileNameAt(dialog.FileTop + row));
  ShowMouse();
}

void DrawDirRow(int row, int index, bool highlighted, int text_y) {
  // The row and the index are taken as given and not checked against DirTop, so the caller must
  // keep them matched. DirDrawn is not updated either.
  if (!RowInWindow(row)) return;
  HideMouse();
  FillBar(highlighted ? kBarColor : kWhite, 228, RowBarTop(row), 335, RowBarTop(row) + 8);
  ListFont(kDirTextColor);
  OutTextXY(kDirTextX, text_y, Bracketed(index));
  ShowMouse();
}

void ScrollListByLine(ListWindow window, ScrollDirection direction, bool by_arrow_click) {
  bool down = direction == ScrollDirection::Down;
  const Rect& arrow = window == ListWindow::Files ? (down ? kFileDownArrow : kFileUpArrow)
                                                  : (down ? kDirDownArrow : kDirUpArrow);
  HideMouse();
  // EditLine leaves thick lines on after a name field edit, and the scroll's one-pixel wipes rely
  // on thin ones.
  SetLineStyle(SolidLn, 0, NormWidth);
  DrawPressed(arrow);
  // Set even when the list is already at its end and does not move, because the button has been
  // drawn flat all the same.
  dialog.ArrowPressed = true;
  if (window == ListWindow::Files) {
    ScrollFiles(direction);
  } else {
    ScrollDirs(direction, by_arrow_click);
  }
  ShowMouse();
}

void RaiseArrowButtons() {
  // Which arrow was pressed is not recorded, so all four are raised. ArrowPressed is left for the
  // caller to clear.
  for (const Rect& r : {kFileUpArrow, kDirUpArrow, kFileDownArrow, kDirDownArrow}) {
    DrawRaised(r);
  }
}

void DrawFileScrollBar(int position) {
  DrawScrollBar(dialog.FileBar, 212, 223, position, directory.FileCount, true);
}

void DrawDirScrollBar(int position) {
  DrawScrollBar(dialog.DirBar, 340, 351, position, directory.DirCount, false);
}

void EditLine(std::string& text, const EditLineUse& use) {
  // Kept for Esc, and taken before the name field's text is cleared.
  const std::string kept = text;
  HideMouse();
  if (use.directory_line) {
    DrawPressed(kDirectoryPanel);
    SetColor(use.text_color);
    OutTextXY(70, 431, text);
  } else {
    // The name field starts empty, while the directory line goes on from its present text. The old
    // name is not erased from the screen here.
    text.clear();
  }
  uint8_t ch = 0;
  for (;;) {
    // The cursor stands after the last character: three characters in the name field put it at 162
    // + 24 = 186.
    int cursor_x = use.x + use.char_width * static_cast<int>(text.size());
    SetLineStyle(SolidLn, 0, ThickWidth);
    SetColor(kMagenta);
    Line(cursor_x, use.y, cursor_x, use.y + 14);
    ch = ReadKey();
    while (ch == 0) { // an extended key: its code follows, and neither is text
      ReadKey();
      ch = ReadKey();
    }
    SetColor(use.background);
    Line(cursor_x, use.y, cursor_x, use.y + 15);
    if (ch == 13 || ch == 27) break;
    if (ch == 8) {
      if (text.empty()) continue;
      text.pop_back();
      // Removing the C of ABC gives 162 + 16 = 178, and the bar from 176 to 184 covers the C,
      // which was drawn two pixels left of its cursor position.
      int end_x = use.x + use.char_width * static_cast<int>(text.size());
      Bar(end_x - 2, use.y, end_x + 6, use.y + 15); // in the fill colour the caller set
    } else if (ch == 127) {                         // Ctrl+Backspace
      Bar(use.x - 2, use.y, cursor_x + 6, use.y + 15);
      text.clear();
    } else if (ch >= ' ' && text.size() < use.maximum) { // Ctrl+letters are no text
      // Once the text has its maximum length further characters are ignored, but the editing keys
      // still work.
      SetColor(use.text_color);
      OutTextXY(cursor_x - 2, use.y + 3, std::string(1, static_cast<char>(ch)));
      text += static_cast<char>(ch);
    }
  }
  // Must come before the upper-casing, which therefore applies to the restored text as well.
  if (ch == 27) text = kept;
  if (use.directory_line) {
    // The cursor was drawn with thick lines, so thin ones are set again before the panel is
    // raised.
    SetLineStyle(SolidLn, 0, NormWidth);
    DrawRaised(kDirectoryPanel);
  }
  // Letters appear on the screen as typed; only the returned text changes, and only a to z.
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  // The Enter or Esc is still held: the dialog must not take it again as OK or Cancel.
  DiscardKeyByte();
  ShowMouse();
}

} // namespace kelta
