// The fill paints in the depth-first order of a recursive visit (right, left, up, down),
// which the user sees as the cells change. An explicit stack of pending visits gives the same
// order without nesting 1,024 calls deep.
#include "canvas/flood_fill.h"

#include <vector>

#include "canvas/canvas.h"
#include "ui/input.h"

namespace kelta {

namespace {

// One level of the visit: the cell and which neighbour it tests next (0 right .. 3 down).
struct Visit {
  int column;
  int row;
  int next;
};

void FillVisit(int column, int row, uint8_t color, uint8_t old) {
  std::vector<Visit> stack;
  stack.reserve(kGridBytes);
  SetCell(static_cast<uint8_t>(column), static_cast<uint8_t>(row), color);
  stack.push_back({column, row, 0});
  while (!stack.empty()) {
    Visit& v = stack.back();
    int c = v.column, r = v.row;
    int step = v.next++;
    if (step > 3) {
      stack.pop_back();
      continue;
    }
    static constexpr int kDc[4] = {1, -1, 0, 0};
    static constexpr int kDr[4] = {0, 0, -1, 1};
    int nc = c + kDc[step], nr = r + kDr[step];
    if (!InIcon(nc, nr) || GridCell(nc, nr) != old) continue;
    SetCell(static_cast<uint8_t>(nc), static_cast<uint8_t>(nr), color);
    stack.push_back({nc, nr, 0});
  }
}

} // namespace

void FloodFillCells(int column, int row, uint8_t color) {
  uint8_t old = GridCell(column, row);
  HideMouse();
  if (color != old) {
    FillVisit(column, row, color, old);
    SetIconModified(true);
  }
  if (!canvas.PointerOnCanvas) DrawCursorMark(column, row, false);
  ShowMouse();
}

void FillSpan(int first_column, int last_column, int row, uint8_t color) {
  for (int column = first_column; column <= last_column; ++column) {
    if (InIcon(column, row))
      SetCell(static_cast<uint8_t>(column), static_cast<uint8_t>(row), color);
  }
}

} // namespace kelta
