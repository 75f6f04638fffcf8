// The file selector's picture: the dialog box over the canvas with its file and directory
// windows, their highlights and one-line scrolling, the two scroll bars, the directory line
// below the box, and the one-line text editor of the name field and the directory line.
// The dialog state lives here because every view draws from it; the loop that changes it is
// file_selector.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ui/widgets.h"

namespace kelta {

constexpr int kListRows = 31;       // rows 0..30 in each window
constexpr int kNoFileMark = 513;    // FileMark when no file bar has been drawn
constexpr int kThumbTrackTop = 124; // a thumb at position 1
constexpr int kPositionUnset = -1;  // a scroll bar that must be drawn at the next hover test
constexpr uint32_t kScrollBufferBytes = 15406; // ImageSize of 110 x 275

// The dialog's OK and Cancel buttons as drawn; a press counts a pixel up and to the left, and
// two pixels short of the right edge.
constexpr Rect kOkButton = {356, 203, 398, 245};
constexpr Rect kCancelButton = {356, 248, 398, 290};
constexpr Rect PressAreaOf(const Rect& button) {
  return {button.x1 - 1, button.y1 - 1, button.x2 - 2, button.y2 - 1};
}

// The buffer the windows scroll through, taken once at start-up and held until Quit, so that
// a scroll never fails for want of memory.
struct ScrollBufferHold {
  uint8_t* Bytes = nullptr;
  void reset(); // releases it
};
extern ScrollBufferHold scroll_buffer;
// Answers false when DOS has no memory for it.
bool AllocateScrollBuffer();
void ReleaseScrollBuffer();

// The rows of both windows, 9 pixels apart.
constexpr int RowTextY(int row) {
  return 109 + 9 * row;
}
constexpr int RowBarTop(int row) {
  return 108 + 9 * row;
}

struct ScrollBarShown {
  int ThumbTop = kThumbTrackTop;
  int Position = kPositionUnset;
};

struct DirHighlightPlace {
  bool drawn = false;
  int sel = 1;
  int top = 1;
};

struct SelectorDialog {
  int FileTop = 1;            // FileNames index on row 0 of the file window
  int FileRow = 0;            // the current file is FileTop + FileRow
  int FileMark = kNoFileMark; // the file whose bar was drawn last
  int DirTop = 1;             // DirNames index on row 0 of the directory window
  int DirSel = 0;             // the highlighted directory; 0 none
  DirHighlightPlace DirDrawn; // where DrawDirHighlight removes the bar from
  bool DirWindowActive = false;
  bool KeyboardNav = false;
  int KeyRow = 0;        // the keyboard cursor's row while KeyboardNav is on
  std::string NameField; // up to 12 characters
  ScrollBarShown FileBar;
  ScrollBarShown DirBar;
  bool ArrowPressed = false; // an arrow button is shown flat until the buttons are released
  void reset() { *this = {}; }
};
extern SelectorDialog dialog;

// Names of the model's tables by index; empty outside 0..513, so a stale index draws nothing.
std::string_view FileNameAt(int index);
std::string_view DirNameAt(int index);

void DrawSelectorFrame();
void DrawDirLine();
void ShowDirectory();
void DrawFileList();
void DrawDirList();
void ClearDirWindow();
void DrawDirHighlight();

// One row of a window drawn as highlighted (cyan bar) or plain (white bar), its name written
// again over the bar. Rows outside the window are not drawn.
void DrawFileRow(int row, bool highlighted);
void DrawDirRow(int row, int index, bool highlighted, int text_y);

enum class ListWindow : uint8_t { Files, Dirs };
enum class ScrollDirection : uint8_t { Up, Down }; // Down: the content moves up

// Scrolls a window by one line with one picture copy and draws the exposed row. A scroll of
// the directory window started by a click on its arrow moves DirSel along, so that the
// selection keeps its row.
void ScrollListByLine(ListWindow window, ScrollDirection direction, bool by_arrow_click);
// The four arrow buttons raised again.
void RaiseArrowButtons();

void DrawFileScrollBar(int position);
void DrawDirScrollBar(int position);

// The two uses of the line editor.
struct EditLineUse {
  int y;
  int background;
  int char_width;
  int x;
  size_t maximum;
  int text_color;
  bool directory_line;
};
constexpr EditLineUse kNameFieldEdit = {76, 15, 8, 162, 12, 2, false};
constexpr EditLineUse kDirectoryLineEdit = {428, 7, 6, 70, 62, 0, true};

// Edits text in place from the keyboard buffer until Enter or Esc; Esc gives back the text it
// started with. Letters come back upper-cased. The key byte is discarded at the end, so the
// Enter or Esc that ended the edit does nothing more.
void EditLine(std::string& text, const EditLineUse& use);

} // namespace kelta
