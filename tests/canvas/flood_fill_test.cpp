// The flood fill: its region, its depth-first painting order (watched while it runs), the
// cases where it changes nothing, and the F key and the right-button drag of the main loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "app/main_screen.h"
#include "canvas/colors.h"
#include "canvas/flood_fill.h"
#include "platform/scancodes.h"
#include "support/kelta_run.h"

namespace kelta {
namespace {

using testing::CellPixel;
using testing::CellX;
using testing::CellY;
using testing::RunKelta;

using Cell = std::pair<int, int>;
using Grid = std::vector<std::vector<int>>; // [column][row], 1..32

// The painting order of the recursive visit as first described: right, left, up, down,
// each neighbour tested when its turn comes.
void ReferenceVisit(Grid& grid, int c, int r, int color, int old, std::vector<Cell>& order) {
  grid[c][r] = color;
  order.emplace_back(c, r);
  if (c < 32 && grid[c + 1][r] == old) ReferenceVisit(grid, c + 1, r, color, old, order);
  if (c > 1 && grid[c - 1][r] == old) ReferenceVisit(grid, c - 1, r, color, old, order);
  if (r > 1 && grid[c][r - 1] == old) ReferenceVisit(grid, c, r - 1, color, old, order);
  if (r < 32 && grid[c][r + 1] == old) ReferenceVisit(grid, c, r + 1, color, old, order);
}

std::vector<Cell> ReferenceOrder(Grid grid, int c, int r, int color) {
  std::vector<Cell> order;
  ReferenceVisit(grid, c, r, color, grid[c][r], order);
  return order;
}

Grid BlankGrid() {
  return Grid(34, std::vector<int>(34, 15));
}

// Fills a blank canvas from (column, row) on the main screen and looks at IconGrid every
// quarter of a millisecond of virtual time while the fill draws: what is painted must always
// be a beginning of the reference order.
void WatchFill(int column, int row, const std::vector<Cell>& order) {
  ScriptBackend script;
  int looks_mid_fill = 0;
  bool in_order = true;
  for (double t = 0; t < 2.0; t += 0.00025) {
    script.At(t).Check([&] {
      size_t painted = 0;
      for (int c = 1; c <= 32; ++c) {
        for (int r = 1; r <= 32; ++r)
          painted += GridCell(c, r) == 4;
      }
      if (painted == 0 || painted == order.size()) return;
      ++looks_mid_fill;
      for (size_t i = 0; i < order.size(); ++i) {
        bool is_painted = GridCell(order[i].first, order[i].second) == 4;
        if (is_painted != (i < painted)) in_order = false;
      }
    });
  }
  script.EndAt(2.5);
  testing::RunInGraphics(script, [&] {
    DrawMainScreen();
    canvas.PointerOnCanvas = true;
    FloodFillCells(column, row, 4);
  });
  EXPECT_GT(looks_mid_fill, 5);
  EXPECT_TRUE(in_order);
  for (int c = 1; c <= 32; ++c) {
    for (int r = 1; r <= 32; ++r)
      ASSERT_EQ(GridCell(c, r), 4) << c << "," << r;
  }
  EXPECT_EQ(CellPixel(17, 9), 4);
  EXPECT_EQ(PagePixel(0, 572 + 17, 55 + 9), 4);
  EXPECT_EQ(GridCell(0, 5), 15); // the frame is never painted
  EXPECT_EQ(GridCell(33, 5), 15);
  EXPECT_TRUE(icon.IconModified);
}

TEST(FloodFill, BlankCanvasFromTheTopLeftRunsRowByRowInAZigzag) {
  std::vector<Cell> order = ReferenceOrder(BlankGrid(), 1, 1, 4);
  ASSERT_EQ(order.size(), 1024u);
  EXPECT_EQ(order[0], Cell(1, 1));
  EXPECT_EQ(order[1], Cell(2, 1));
  EXPECT_EQ(order[2], Cell(3, 1));
  EXPECT_EQ(order[32], Cell(32, 2));
  EXPECT_EQ(order.back(), Cell(1, 32));
  WatchFill(1, 1, order);
}

TEST(FloodFill, BlankCanvasFromTheBottomRightPaintsRow32RightToLeftFirst) {
  std::vector<Cell> order = ReferenceOrder(BlankGrid(), 32, 32, 4);
  ASSERT_EQ(order.size(), 1024u);
  EXPECT_EQ(order[1], Cell(31, 32));
  EXPECT_EQ(order[31], Cell(1, 32));
  WatchFill(32, 32, order);
}

TEST(FloodFill, FromTheMiddleFillsTheWholeBlankCanvasInOrder) {
  WatchFill(16, 16, ReferenceOrder(BlankGrid(), 16, 16, 4));
}

// A scene drawn into IconGrid, shown, then body.
void OnCanvas(const std::function<void()>& scene, const std::function<void()>& body) {
  testing::OnGraphicsScreen([&] {
    scene();
    DrawMainScreen();
    canvas.PointerOnCanvas = true;
    body();
  });
}

TEST(FloodFill, ADiagonalLineSplitsTheCanvas) {
  OnCanvas(
      [] {
        for (int i = 1; i <= 32; ++i)
          GridCell(i, i) = 0;
      },
      [] { FloodFillCells(20, 3, 4); });
  for (int c = 1; c <= 32; ++c) {
    for (int r = 1; r <= 32; ++r) {
      int expected = c > r ? 4 : c == r ? 0 : 15;
      ASSERT_EQ(GridCell(c, r), expected) << c << "," << r;
    }
  }
  EXPECT_EQ(CellPixel(3, 20), 15);
  EXPECT_EQ(CellPixel(20, 3), 4);
}

TEST(FloodFill, AOneCellRegionRepaintsJustThatCell) {
  OnCanvas(
      [] {
        GridCell(10, 9) = GridCell(10, 11) = GridCell(9, 10) = GridCell(11, 10) = 0;
        GridCell(10, 10) = 2;
      },
      [] { FloodFillCells(10, 10, 4); });
  EXPECT_EQ(GridCell(10, 10), 4);
  EXPECT_EQ(GridCell(9, 9), 15); // touches only at a corner
  EXPECT_EQ(GridCell(10, 9), 0);
  EXPECT_EQ(CellPixel(10, 10), 4);
}

TEST(FloodFill, TheColourAlreadyThereChangesNothingButStillShowsTheCursorMark) {
  for (bool modified : {false, true}) {
    std::vector<uint8_t> before, after;
    OnCanvas([] { GridCell(5, 5) = 4; },
             [&] {
               icon.IconModified = modified;
               canvas.PointerOnCanvas = false;
               before = testing::PageCopy();
               FloodFillCells(5, 5, 4);
               after = testing::PageCopy();
             });
    EXPECT_EQ(icon.IconModified, modified);
    EXPECT_EQ(GridCell(5, 5), 4);
    EXPECT_EQ(GridCell(6, 5), 15);
    // Only the cursor mark at (5, 5) was drawn: red cell, light cyan mark (15 - 4).
    int x0 = 14 * 5 + 16, y0 = 14 * 5 + 1;
    EXPECT_EQ(after[(y0 + 7) * kScreenWidth + x0 + 7], 11);
    for (int y = 0; y < kScreenHeight; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) {
        if (x >= x0 && x <= x0 + 14 && y >= y0 && y <= y0 + 14) continue;
        ASSERT_EQ(after[y * kScreenWidth + x], before[y * kScreenWidth + x]) << x << "," << y;
      }
    }
  }
}

TEST(FloodFill, FKeyFillsAtThePointersCellOverTheCanvas) {
  ScriptBackend script;
  script.At(0.5).Click(CellX(3), CellY(3)); // a pen-coloured cell in the white canvas
  script.At(0.6).Key(scan::F1 + 4, 0.04);   // red
  script.At(0.8).Move(CellX(3), CellY(3) + 1).Key(scan::F, 0.04);
  script.EndAt(1.2);
  RunKelta(script);
  EXPECT_EQ(GridCell(3, 3), 4);
  EXPECT_EQ(GridCell(4, 3), 15);
}

TEST(FloodFill, FKeyOffTheCanvasFillsAtTheCursorAndRedrawsItsMark) {
  ScriptBackend script;
  script.At(0.5).Key(scan::Right, 0.04);
  script.At(0.7).Key(scan::Digit1, 0.04); // light green
  script.At(0.9).Key(scan::F, 0.04);
  script.EndAt(1.4);
  RunKelta(script);
  EXPECT_EQ(GridCell(1, 1), 10);
  EXPECT_EQ(GridCell(32, 32), 10);
  EXPECT_TRUE(icon.IconModified);
  // The mark over the cursor cell (2, 1): 15 - 10 = 5 on light green.
  int x0 = 14 * 2 + 16, y0 = 14 * 1 + 1;
  EXPECT_EQ(PagePixel(0, x0 + 7, y0 + 7), 5);
  EXPECT_EQ(PagePixel(0, x0 + 1, y0 + 2), 10);
}

TEST(FloodFill, HeldFKeyRefillsNothing) {
  ScriptBackend script;
  script.At(0.5).Key(scan::F1 + 2, 0.04); // green
  script.At(0.6).KeyDown(scan::F);
  script.At(0.9).Check([] { PutPixel(CellX(8) + 2, CellY(8), 1); });
  script.At(1.2).KeyUp(scan::F);
  script.EndAt(1.4);
  RunKelta(script);
  EXPECT_EQ(GridCell(8, 8), 2);
  EXPECT_EQ(PagePixel(0, CellX(8) + 2, CellY(8)), 1); // no pass repainted the cell
}

TEST(FloodFill, RightButtonDragFillsEachRegionItPassesOnce) {
  ScriptBackend script;
  // A vertical black line at column 10 splits the canvas into two white regions.
  script.At(0.5).Key(scan::F1, 0.04);
  script.At(0.6).Move(CellX(10), CellY(1)).Buttons(1);
  for (int r = 2; r <= 32; ++r)
    script.At(0.6 + 0.01 * r).Move(CellX(10), CellY(r));
  script.At(1.0).Buttons(0).Key(scan::F1 + 4, 0.04); // red
  script.At(1.2).Move(CellX(5), CellY(5)).Buttons(2);
  script.At(1.4).Check([] {
    EXPECT_EQ(GridCell(1, 32), 4);
    EXPECT_EQ(GridCell(10, 5), 0);
    EXPECT_EQ(GridCell(11, 5), 15);
    PutPixel(CellX(6) + 2, CellY(5), 1); // a repaint of the filled region would remove it
  });
  script.At(1.5).Move(CellX(6), CellY(5));
  script.At(1.6).Move(CellX(10), CellY(5)); // the line is a region of its own
  script.At(1.8).Move(CellX(12), CellY(5));
  script.At(2.0).Move(CellX(6), CellY(5)).Buttons(0);
  script.EndAt(2.3);
  RunKelta(script);
  for (int c : {1, 10, 11, 32}) {
    for (int r : {1, 17, 32})
      EXPECT_EQ(GridCell(c, r), 4) << c << "," << r;
  }
  EXPECT_EQ(PagePixel(0, CellX(6) + 2, CellY(5)), 1);
}

} // namespace
} // namespace kelta
