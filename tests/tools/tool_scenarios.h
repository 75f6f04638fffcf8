// Small helpers shared by the drawing tools' scenario tests: clicks on cells, the cells of a
// colour, the screen compared before and after a tool, and the ways out of a tool.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <ostream>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "canvas/canvas.h"
#include "canvas/colors.h"
#include "platform/devices.h"
#include "platform/graphics.h"
#include "platform/scancodes.h"
#include "platform/script/script_backend.h"
#include "support/kelta_run.h"

namespace kelta::testing {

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

// The pixel of the hatch around the canvas that a Screen pixel at (x, y) shows: the hatch
// repeats every 8 pixels, and its strip above the canvas holds 8 rows of it.
inline int HatchAt(int x, int y) {
  return PagePixel(0, 400 + x % 8, 6 + (y - 6) % 8);
}

// Whether the pixel at (x, y) of a cell, or of the real-size view, shows the cell's value: a
// colour as itself, Screen as the hatch, Inverse in the canvas as white or black (white above
// the rising diagonal) and in the real-size view as the hatch's inverse.
inline bool ShowsCell(int x, int y, uint8_t value, bool real_size) {
  const int pixel = PagePixel(0, x, y);
  if (value == kScreenInk) return pixel == HatchAt(x, y);
  if (value == kInverseInk && real_size) return pixel == 15 - HatchAt(x, y);
  if (value == kInverseInk) {
    const int i = (x - 17) % 14, j = (y - 2) % 14; // in the cell's 13 x 13 inside
    return pixel == (i + j < 12 ? 15 : 0);
  }
  return pixel == value;
}

// Every cell shows what IconGrid holds in its whole interior and in the real-size view, and
// every grid line is black: no band, box or frame is left behind. The cursor's cell is only
// sampled where its mark never reaches.
inline bool ViewsMatchGrid() {
  const CellPos cursor = canvas.CanvasCursor;
  for (int c = 1; c <= 32; ++c) {
    for (int r = 1; r <= 32; ++r) {
      const bool marked = c == cursor.column && r == cursor.row;
      if (!ShowsCell(572 + c, 55 + r, GridCell(c, r), true)) return false;
      for (int y = 14 * r + 2; y <= 14 * r + 14; ++y) {
        for (int x = 14 * c + 17; x <= 14 * c + 29; ++x) {
          if (marked && !(x == 14 * c + 17 && y == 14 * r + 3)) continue;
          if (!ShowsCell(x, y, GridCell(c, r), false)) return false;
        }
      }
    }
  }
  auto on_mark = [&cursor](int x, int y) {
    int x0 = 14 * cursor.column + 16, y0 = 14 * cursor.row + 1;
    return x >= x0 && x <= x0 + 14 && y >= y0 && y <= y0 + 14;
  };
  for (int k = 0; k <= 32; ++k) {
    for (int t = 15; t <= 463; ++t) {
      if (!on_mark(30 + 14 * k, t) && PagePixel(0, 30 + 14 * k, t) != 0) return false;
      if (!on_mark(t + 15, 15 + 14 * k) && PagePixel(0, t + 15, 15 + 14 * k) != 0) return false;
    }
  }
  return true;
}

// Arrow taps for the main loop, spaced so that its arrow throttle sees each one; answers the
// time after the last.
inline double MoveCursor(ScriptBackend& script, double at, int columns, int rows) {
  for (int i = 0; i < columns; ++i, at += 0.2)
    script.At(at).Key(scan::Right, 0.04);
  for (int i = 0; i < rows; ++i, at += 0.2)
    script.At(at).Key(scan::Down, 0.04);
  return at;
}

// Cells given their colours before the script starts (IconModified left false). Redrawing the
// canvas takes virtual time, during which later checks already run: it is done by 0.35 s.
inline void Paint(ScriptBackend& script,
                  const std::vector<std::pair<std::pair<int, int>, uint8_t>>& cells) {
  script.At(0.25).Check([cells] {
    for (const auto& [cell, color] : cells)
      GridCell(cell.first, cell.second) = color;
    RedrawIcon();
    if (!canvas.PointerOnCanvas) {
      DrawCursorMark(canvas.CanvasCursor.column, canvas.CanvasCursor.row, false);
    }
  });
}

// Pixels that differ between two page copies.
inline int DifferingPixels(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  int n = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i)
    n += a[i] != b[i];
  return n;
}

// The pen and background colours set at 0.45 s, before a scenario's first event.
inline void SetColors(ScriptBackend& script, uint8_t pen, uint8_t back) {
  script.At(0.45).Check([pen, back] {
    colors.PenColor = pen;
    colors.BackColor = back;
  });
}

// Copies the screen at 0.45 s, before a scenario's first event, and expects every pixel of it
// unchanged at `at`. Called where the scenario reaches `at`, so that the comparison comes after
// the events scripted for that moment.
inline void ExpectScreenAsBefore(ScriptBackend& script, double at) {
  auto before = std::make_shared<std::vector<uint8_t>>();
  script.At(0.45).Check([before] { *before = PageCopy(); });
  script.At(at).Check([before] { EXPECT_EQ(DifferingPixels(*before, PageCopy()), 0); });
}

// The tool's key at 0.5 s, then Esc while the tool picks its first point, held 0.3 s so that
// the main loop would quit if the tool left it unread; the pointer moved onto the canvas first
// if asked.
inline void EscWhilePicking(ScriptBackend& script, uint8_t tool_key, bool on_canvas = false) {
  script.At(0.5).Key(tool_key, 0.05);
  if (on_canvas) script.At(0.7).Move(CellX(8), CellY(8));
  script.At(0.8).Key(scan::Esc, 0.3);
}

// A way out of a tool before it paints, scripted from 0.5 s on and over by 2.0 s.
struct WayOut {
  const char* name;
  void (*script)(ScriptBackend&);
};

inline void PrintTo(const WayOut& way_out, std::ostream* os) {
  *os << way_out.name;
}

// The way out, then the pointer off the canvas at 2.0 s and, at 2.2 s, the screen as it was
// before the tool to the pixel and the pointer shown.
inline void ScriptWayOut(ScriptBackend& script, const WayOut& way_out) {
  way_out.script(script);
  script.At(2.0).Move(kOffCanvasX, kOffCanvasY);
  ExpectScreenAsBefore(script, 2.2);
  script.At(2.2).Check([] { EXPECT_TRUE(MousePointerVisible()); });
}

// The way out changes neither the picture nor the screen, leaves the program running, and the
// main loop paints as usual afterwards: a click on (5, 5) in the start-up pen colour, and the
// cursor mark on (1, 1) a thin black X.
inline void ExpectWayOutChangesNothing(const WayOut& way_out) {
  ScriptBackend script;
  ScriptWayOut(script, way_out);
  script.At(2.5).Click(CellX(5), CellY(5)).At(2.6).Move(kOffCanvasX, kOffCanvasY);
  script.EndAt(2.9);
  EXPECT_EQ(RunKelta(script), -1);
  EXPECT_EQ(CellsOf(7), (Cells{{5, 5}}));
  EXPECT_TRUE(ViewsMatchGrid());
  EXPECT_EQ(PagePixel(0, 30 + 7, 15 + 7), 0);
  EXPECT_EQ(PagePixel(0, 30 + 8, 15 + 7), 15);
}

} // namespace kelta::testing
