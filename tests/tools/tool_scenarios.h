// Small helpers shared by the drawing tools' scenario tests: clicks on cells, the cells of a
// colour, and the screen compared before and after a tool.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "canvas/icon_grid.h"
#include "platform/devices.h"
#include "platform/graphics.h"
#include "platform/scancodes.h"
#include "platform/script/script_backend.h"
#include "support/kelta_run.h"

namespace kelta::testing {

constexpr int kOffCanvasX = 12; // where start-up parks the pointer
constexpr int kOffCanvasY = 440;

// (column, row): pairs print well in failure messages.
using Cells = std::vector<std::pair<int, int>>;

inline Cells AsCells(const std::vector<CellPos>& cells) {
  Cells out;
  for (const CellPos& cell : cells)
    out.emplace_back(cell.column, cell.row);
  return out;
}

// A left (or other) click in the middle of a cell, held long enough for a paced loop.
inline void ClickCell(ScriptBackend& script, double at, int column, int row, uint16_t mask = 1) {
  script.At(at).Move(CellX(column), CellY(row));
  script.At(at + 0.05).Buttons(mask);
  script.At(at + 0.2).Buttons(0);
}

// Presses Shift at `at` and lets go 30 ms after a tool has seen it (ShiftHeld), as a person
// does who sees the program react; a paced tool reads the key only every 8 hundredths, so a
// fixed hold would be seen by one step or by two depending on the clock's phase.
inline void TapShift(ScriptBackend& script, double at) {
  script.At(at).KeyDown(scan::LeftShift);
  auto released = std::make_shared<bool>(false);
  for (int i = 1; i <= 100; ++i) {
    script.At(at + 0.005 * i).Check([&script, released, last = i == 100] {
      if (*released || (!canvas.ShiftHeld && !last)) return;
      *released = true;
      double cursor = script.Cursor();
      script.At(static_cast<double>(script.NowMicros()) / 1e6 + 0.03).KeyUp(scan::LeftShift);
      script.At(cursor);
    });
  }
}

// Colour shown by a cell at a pixel that the cursor mark never covers.
inline int ShownCell(int column, int row) {
  return PagePixel(0, 14 * column + 17, 14 * row + 3);
}

// Icon cells holding the colour, column by column.
inline Cells CellsOf(uint8_t color) {
  Cells cells;
  for (int c = 1; c <= 32; ++c) {
    for (int r = 1; r <= 32; ++r) {
      if (GridCell(c, r) == color) cells.emplace_back(c, r);
    }
  }
  return cells;
}

inline Cells Sorted(Cells cells) {
  std::sort(cells.begin(), cells.end());
  return cells;
}

// Every cell shows on the canvas and in the real-size view what IconGrid holds.
inline bool ViewsMatchGrid() {
  for (int c = 1; c <= 32; ++c) {
    for (int r = 1; r <= 32; ++r) {
      if (ShownCell(c, r) != GridCell(c, r)) return false;
      if (PagePixel(0, 572 + c, 55 + r) != GridCell(c, r)) return false;
    }
  }
  return true;
}

// Pixels that differ between two page copies.
inline int DifferingPixels(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  int n = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i)
    n += a[i] != b[i];
  return n;
}

} // namespace kelta::testing
