// The icon's two views: the enlarged canvas of 14-pixel cells and the real-size preview, and
// the keyboard cursor with its X mark. Every change of a cell goes through SetCell, or
// rewrites IconGrid and then calls RedrawCells.
#pragma once

#include <cstdint>

#include "icon/icon_grid.h"
#include "ui/widgets.h"

namespace kelta {

struct CellPos {
  int column = 1;
  int row = 1;
};

struct Canvas {
  CellPos CanvasCursor;
  bool ShiftHeld = false; // Shift, as MoveCursorByKeys read it on its last step in quiet mode
  // A Shift held together with Ctrl (Ctrl+Shift+Z) belongs to that chord until it is let
  // go: with Ctrl let go first it paints no cell.
  bool ShiftInCtrlChord = false;
  // Whether the pointer is over the canvas: written by the main loop on each pass and by the
  // line tool (whose keyed end counts as off the canvas); read by the fill, the tools and the
  // dialogs to tell whether the cursor mark belongs on screen.
  bool PointerOnCanvas = false;
  // Whether the mark of CanvasCursor's cell is drawn: DrawCursorMark keeps it true to the
  // screen; the main loop and the About box read it.
  bool CursorMarkShown = true;
  void reset() { *this = {}; }
};
extern Canvas canvas;

// The enlarged view: cell (column, row) has its grid rectangle, kCellSize + 1 pixels a side,
// at (kCellSize * column + kGridOriginX, kCellSize * row + kGridOriginY); neighbours share
// their outlines, and the cell's colour fills the inside.
constexpr int kCellSize = 14;
constexpr int kGridOriginX = 16;
constexpr int kGridOriginY = 1;
constexpr int CellLeft(int column) {
  return kCellSize * column + kGridOriginX;
}
constexpr int CellTop(int row) {
  return kCellSize * row + kGridOriginY;
}
constexpr Rect CellRect(int column, int row) {
  return {CellLeft(column), CellTop(row), CellLeft(column) + kCellSize, CellTop(row) + kCellSize};
}
// The real-size view: cell (column, row) is the pixel (kPreviewOriginX + column,
// kPreviewOriginY + row), inside the white box kPreviewArea.
constexpr int kPreviewOriginX = 572;
constexpr int kPreviewOriginY = 55;
constexpr Rect kPreviewArea = {kPreviewOriginX + 1, kPreviewOriginY + 1,
                               kPreviewOriginX + kIconSide, kPreviewOriginY + kIconSide};

// The grid's outer lines, around all the cells.
constexpr Rect kGridOutline = {CellLeft(1), CellTop(1), CellLeft(kIconSide + 1),
                               CellTop(kIconSide + 1)};
// The canvas as the main loop hits it (a grid line belongs to the cell right of or below it);
// the tools take a pixel more on the right and below, the whole outline.
constexpr Rect kCanvasArea = {kGridOutline.x1, kGridOutline.y1, kGridOutline.x2 - 1,
                              kGridOutline.y2 - 1};
constexpr Rect kToolCanvasArea = {kCanvasArea.x1, kCanvasArea.y1, kCanvasArea.x2 + 1,
                                  kCanvasArea.y2 + 1};
// Where the corners of the move/copy frame may go: its thick lines, a pixel either side,
// then stay clear of the grid's outline.
constexpr Rect kFrameArea = {kGridOutline.x1 + 2, kGridOutline.y1 + 2, kGridOutline.x2 - 2,
                             kGridOutline.y2 - 2};
bool PointOnCanvas(int x, int y);
bool OnToolCanvas(int x, int y);
// MouseState and the pointer moved onto the tools' canvas: left, top, right, bottom in turn.
void ClampPointerToCanvas();
// The cell a point lies on (a grid line belongs to the cell right of or below it).
int CellColumnAt(int x);
int CellRowAt(int y);

void SetCell(uint8_t column, uint8_t row, uint8_t color);
void RedrawCells(int first_column, int first_row, int last_column, int last_row);
// Both views whole, from IconGrid.
void RedrawIcon();
// The cells that a box over the canvas covered, from the rectangle its pixels filled: the
// fewest cells whose insides and outlines make every pixel of it on the canvas again.
void RedrawCellsUnder(const Rect& area);
void DrawCursorMark(int column, int row, bool erase);
// Out of quiet mode (the main loop) Shift with Ctrl paints nothing: Ctrl+Shift+Z is redo.
void MoveCursorByKeys(bool quiet);

} // namespace kelta
