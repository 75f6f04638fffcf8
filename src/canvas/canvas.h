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

// The canvas as the main loop hits it; the tools take a pixel more on the right and below.
constexpr Rect kCanvasArea = {30, 15, 477, 462};
constexpr Rect kToolCanvasArea = {kCanvasArea.x1, kCanvasArea.y1, kCanvasArea.x2 + 1,
                                  kCanvasArea.y2 + 1};
bool PointOnCanvas(int x, int y);
bool OnToolCanvas(int x, int y);
// MouseState and the pointer moved onto the tools' canvas: left, top, right, bottom in turn.
void ClampPointerToCanvas();
int CellColumnAt(int x); // (x - 16) div 14
int CellRowAt(int y);    // (y - 1) div 14

void SetCell(uint8_t column, uint8_t row, uint8_t color);
void RedrawCells(int first_column, int first_row, int last_column, int last_row);
void DrawCursorMark(int column, int row, bool erase);
// Out of quiet mode (the main loop) Shift with Ctrl paints nothing: Ctrl+Shift+Z is redo.
void MoveCursorByKeys(bool quiet);

} // namespace kelta
