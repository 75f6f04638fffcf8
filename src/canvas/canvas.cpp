// The enlarged and real-size views of IconGrid, the keyboard cursor and its X mark.
#include "canvas/canvas.h"

#include <algorithm>

#include "canvas/colors.h"
#include "platform/graphics.h"
#include "platform/scancodes.h"
#include "ui/input.h"

namespace kelta {

// Turns cell positions into screen drawing and back: a cell's colour is stored in IconGrid and
// painted both enlarged and real-size. RedrawCells repaints a block through SetCell, and
// MoveCursorByKeys paints through it too. Painting a cell wipes the cursor's X from it, so the
// mark has to be drawn again afterwards.
Canvas canvas = {};

bool PointOnCanvas(int x, int y) {
  return Inside(kCanvasArea, x, y);
}

bool OnToolCanvas(int x, int y) {
  return Inside(kToolCanvasArea, x, y);
}

void ClampPointerToCanvas() {
  MouseStateData& m = input.MouseState;
  const Rect& area = kToolCanvasArea;
  if (m.x < area.x1) {
    SetMousePos(area.x1, m.y);
    m.x = area.x1;
  }
  // m.x is already corrected here, so a pointer at (0, 0) goes to (30, 0) and then to (30, 15).
  if (m.y < area.y1) {
    SetMousePos(m.x, area.y1);
    m.y = area.y1;
  }
  if (m.x > area.x2) {
    SetMousePos(area.x2, m.y);
    m.x = area.x2;
  }
  if (m.y > area.y2) {
    SetMousePos(m.x, area.y2);
    m.y = area.y2;
  }
}

int CellColumnAt(int x) {
  return (x - kGridOriginX) / kCellSize;
}
int CellRowAt(int y) {
  return (y - kGridOriginY) / kCellSize;
}

void SetCell(uint8_t column, uint8_t row, uint8_t color) {
  if (!InIcon(column, row)) return;
  // The inside, within the outline.
  const int x = CellLeft(column) + 1;
  const int y = CellTop(row) + 1;
  BarInColor(x, y, x + kCellSize - 2, y + kCellSize - 2, color);
  if (GridCell(column, row) != color) SetIconModified(true);
  GridCell(column, row) = color;
  PutIconPixel(kPreviewOriginX + column, kPreviewOriginY + row, color);
  SetColor(kBlack);
}

void RedrawCells(int first_column, int first_row, int last_column, int last_row) {
  HideMouse();
  for (int c = first_column; c <= last_column; ++c) {
    for (int r = first_row; r <= last_row; ++r) {
      SetCell(static_cast<uint8_t>(c), static_cast<uint8_t>(r), GridCell(c, r));
      SetColor(kBlack);
      const Rect cell = CellRect(c, r);
      Rectangle(cell.x1, cell.y1, cell.x2, cell.y2);
    }
  }
  ShowMouse();
}

void RedrawIcon() {
  RedrawCells(1, 1, kIconSide, kIconSide);
}

// A pixel on a grid line is drawn again by the cells on both sides of it: the first cell is
// the one a point's hit test gives, the last the one whose outline ends the area.
void RedrawCellsUnder(const Rect& area) {
  auto in_icon = [](int n) { return std::clamp(n, 1, kIconSide); };
  RedrawCells(in_icon(CellColumnAt(area.x1)), in_icon(CellRowAt(area.y1)),
              in_icon(CellColumnAt(area.x2 - 1)), in_icon(CellRowAt(area.y2 - 1)));
}

void DrawCursorMark(int column, int row, bool erase) {
  const int x0 = CellLeft(column);
  const int y0 = CellTop(row);
  int c = GetPixel(x0 + 1, y0 + 2);
  HideMouse();
  // An ink's cell is a pattern of two colours: the mark takes a colour that shows on both, and
  // erasing it draws the pattern afresh.
  const uint8_t stored = InIcon(column, row) ? uint8_t(GridCell(column, row)) : uint8_t{0};
  const bool ink = IsInk(stored);
  if (ink) c = kWhite - InkMarkColor(stored);
  if (ink && erase) {
    BarInColor(x0 + 1, y0 + 1, x0 + kCellSize - 1, y0 + kCellSize - 1, stored);
  } else {
    SetColor(erase ? c : kWhite - c);
    Line(x0, y0, x0 + kCellSize, y0 + kCellSize);
    Line(x0 + kCellSize, y0, x0, y0 + kCellSize);
  }
  SetColor(erase ? kBlack : kWhite - c);
  Rectangle(x0, y0, x0 + kCellSize, y0 + kCellSize);
  ShowMouse();
  // The main loop hides the mark over the canvas only when it knows it is drawn; the tools
  // draw and erase it too, so the flag follows every drawing of the cursor's own cell.
  if (column == canvas.CanvasCursor.column && row == canvas.CanvasCursor.row) {
    canvas.CursorMarkShown = !erase;
  }
}

void MoveCursorByKeys(bool quiet) {
  canvas.ShiftHeld = false;
  const uint8_t flags = ReadModifiers();
  bool shift = (flags & kShiftKeys) != 0;
  CellPos& cur = canvas.CanvasCursor;
  canvas.ShiftInCtrlChord = shift && (canvas.ShiftInCtrlChord || (flags & kCtrlKey) != 0);
  if (shift) {
    if (quiet) {
      canvas.ShiftHeld = true;
      return;
    }
    if (!canvas.ShiftInCtrlChord) {
      SetCell(static_cast<uint8_t>(cur.column), static_cast<uint8_t>(cur.row), colors.PenColor);
      DrawCursorMark(cur.column, cur.row, false);
    }
  }
  uint16_t code = input.ScanCode;
  if (!IsArrowKey(code)) return;
  if (!quiet) DrawCursorMark(cur.column, cur.row, true);
  if (code == scan::Up) --cur.row;
  if (code == scan::Left) --cur.column;
  if (code == scan::Down) ++cur.row;
  if (code == scan::Right) ++cur.column;
  if (cur.row < 1) cur.row = kIconSide;
  if (cur.row > kIconSide) cur.row = 1;
  if (cur.column < 1) cur.column = kIconSide;
  if (cur.column > kIconSide) cur.column = 1;
}

} // namespace kelta
