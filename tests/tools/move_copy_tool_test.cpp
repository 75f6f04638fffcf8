// Move Pict. and Copy Pict. through the real main loop: bars and images, overlapping and
// in-place drops, the keyboard path, Esc, a block dropped against the right edge and the
// frame held on the canvas.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "canvas/colors.h"
#include "platform/scancodes.h"
#include "tools/point_picking.h"
#include "tools/tool_scenarios.h"
#include "ui/input.h"

namespace kelta {
namespace {

using testing::CellX;
using testing::CellY;
using testing::ClickCell;
using testing::IconCells;
using testing::kOffCanvasX;
using testing::kOffCanvasY;
using testing::RunKelta;
using testing::TapShift;
using testing::ViewsMatchGrid;

using CellColors = std::vector<std::pair<std::pair<int, int>, uint8_t>>;

// A 3 x 2 block at (5..7, 5..6) with white cells at (7, 5) and (6, 6).
const CellColors kBlock = {{{5, 5}, 1}, {{6, 5}, 2},  {{7, 5}, 15},
                           {{5, 6}, 4}, {{6, 6}, 15}, {{7, 6}, 6}};

// The icon, row by row as IconCells gives it, from a white one with these cells.
class Picture {
 public:
  explicit Picture(const CellColors& cells = {}) : cells_(32 * 32, 15) { Set(cells); }
  void Set(const CellColors& cells) {
    for (const auto& [cell, color] : cells)
      At(cell.first, cell.second) = color;
  }
  uint8_t& At(int column, int row) { return cells_[(row - 1) * 32 + column - 1]; }
  // The block laid down with its top-left cell at (column, row); white transparent if asked.
  void Put(int column, int row, bool image) {
    for (const auto& [cell, color] : kBlock) {
      int c = column + cell.first - 5, r = row + cell.second - 5;
      if (c >= 1 && c <= 32 && r >= 1 && r <= 32 && !(image && color == 15)) At(c, r) = color;
    }
  }
  void ClearSource() {
    for (const auto& [cell, color] : kBlock)
      At(cell.first, cell.second) = 15;
  }
  const std::vector<uint8_t>& Cells() const { return cells_; }

 private:
  std::vector<uint8_t> cells_;
};

// The command, the block selected with two clicks, then a drop with the pointer (the frame's
// bottom-right corner) on the cell (column, row).
void SelectAndDrop(ScriptBackend& script, uint8_t key, int column, int row, uint16_t mask) {
  script.At(0.5).Key(key, 0.05);
  ClickCell(script, 0.7, 5, 5);
  ClickCell(script, 1.0, 7, 6);
  ClickCell(script, 1.3, column, row, mask);
  script.At(1.7).Move(kOffCanvasX, kOffCanvasY);
  script.EndAt(2.0);
}

void ExpectScreenAfterTool() {
  EXPECT_TRUE(ViewsMatchGrid()); // the frame is gone, the cells show the picture
  EXPECT_TRUE(MousePointerVisible());
  EXPECT_EQ(PagePixel(0, 30 + 7, 15 + 7), 0); // the cursor mark is back on the white (1, 1)
}

TEST(CopyPict, AsABarCopiesTheBlockAndKeepsTheSource) {
  ScriptBackend script;
  testing::Paint(script, kBlock);
  SelectAndDrop(script, scan::I, 12, 13, 1); // top-left (10, 12)
  EXPECT_EQ(RunKelta(script), -1);
  Picture expected(kBlock);
  expected.Put(10, 12, false);
  EXPECT_EQ(IconCells(), expected.Cells());
  EXPECT_TRUE(icon.IconModified);
  ExpectScreenAfterTool();
}

TEST(MovePict, AsABarClearsTheSourceToWhite) {
  ScriptBackend script;
  testing::Paint(script, kBlock);
  SelectAndDrop(script, scan::M, 12, 13, 1);
  RunKelta(script);
  Picture expected;
  expected.Put(10, 12, false);
  EXPECT_EQ(IconCells(), expected.Cells());
  ExpectScreenAfterTool();
}

TEST(MovePict, AsAnImageLeavesTheCellsUnderItsWhiteCells) {
  ScriptBackend script;
  CellColors cells = kBlock;
  for (int c = 10; c <= 12; ++c) {
    for (int r = 12; r <= 13; ++r)
      cells.push_back({{c, r}, 0});
  }
  testing::Paint(script, cells);
  SelectAndDrop(script, scan::M, 12, 13, 2); // any other button: image
  RunKelta(script);
  Picture expected(cells);
  expected.ClearSource();
  expected.Put(10, 12, true);
  EXPECT_EQ(expected.At(12, 12), 0); // under the block's white (7, 5)
  EXPECT_EQ(IconCells(), expected.Cells());
  ExpectScreenAfterTool();
}

TEST(MovePict, OneCellToTheRightShiftsTheOverlappingBlock) {
  ScriptBackend script;
  testing::Paint(script, kBlock);
  SelectAndDrop(script, scan::M, 8, 6, 1);
  RunKelta(script);
  Picture expected;
  expected.Put(6, 5, false); // read whole before any of it was put down
  EXPECT_EQ(expected.At(5, 5), 15);
  EXPECT_EQ(IconCells(), expected.Cells());
  ExpectScreenAfterTool();
}

TEST(MovePict, DroppedWhereItCameFromChangesNothing) {
  for (uint16_t mask : {uint16_t{1}, uint16_t{2}}) {
    ScriptBackend script;
    testing::Paint(script, kBlock);
    SelectAndDrop(script, scan::M, 7, 6, mask);
    RunKelta(script);
    EXPECT_EQ(IconCells(), Picture(kBlock).Cells()) << mask;
    EXPECT_FALSE(icon.IconModified);
    ExpectScreenAfterTool();
  }
}

TEST(MovePict, WithTheKeyboardShiftTwiceThenRightThreeTimesAndEnter) {
  ScriptBackend script;
  testing::Paint(script, kBlock);
  double t = testing::MoveCursor(script, 0.5, 4, 4); // (5, 5)
  script.At(t).Key(scan::M, 0.05);
  TapShift(script, t + 0.2);
  script.At(t + 0.5).Key(scan::Right, 0.05);
  script.At(t + 0.75).Key(scan::Right, 0.05);
  script.At(t + 1.0).Key(scan::Down, 0.05);
  TapShift(script, t + 1.3);
  for (int i = 0; i < 3; ++i)
    script.At(t + 1.7 + 0.25 * i).Key(scan::Right, 0.05);
  script.At(t + 2.6).Key(scan::Enter, 0.05);
  script.EndAt(t + 3.0);
  EXPECT_EQ(RunKelta(script), -1);
  Picture expected;
  expected.Put(8, 5, false);
  EXPECT_EQ(IconCells(), expected.Cells());
  EXPECT_TRUE(ViewsMatchGrid());
}

TEST(MovePict, EscWhileDraggingLeavesThePictureAndTheScreenAsBefore) {
  ScriptBackend script;
  testing::Paint(script, kBlock);
  script.At(0.5).Key(scan::M, 0.05);
  ClickCell(script, 0.7, 5, 5);
  ClickCell(script, 1.0, 7, 6);
  script.At(1.3).Move(CellX(15), CellY(20));
  script.At(1.5).Key(scan::Esc, 0.3);
  script.At(2.0).Move(kOffCanvasX, kOffCanvasY);
  testing::ExpectScreenAsBefore(script, 2.2);
  script.EndAt(2.4);
  EXPECT_EQ(RunKelta(script), -1); // the held Esc did not quit
  EXPECT_EQ(IconCells(), Picture(kBlock).Cells());
  EXPECT_FALSE(icon.IconModified);
  ExpectScreenAfterTool();
}

TEST(MovePict, EscWhileSelectingChangesNothing) {
  ScriptBackend script;
  testing::Paint(script, kBlock);
  script.At(0.5).Key(scan::M, 0.05);
  ClickCell(script, 0.7, 5, 5);
  script.At(1.0).Move(CellX(9), CellY(9));
  script.At(1.2).Key(scan::Esc, 0.3);
  script.At(1.7).Move(kOffCanvasX, kOffCanvasY);
  testing::ExpectScreenAsBefore(script, 1.9);
  script.EndAt(2.1);
  EXPECT_EQ(RunKelta(script), -1);
  EXPECT_EQ(IconCells(), Picture(kBlock).Cells());
  ExpectScreenAfterTool();
}

// Corners near the inner sides of cells 5 and 7 make a frame 15 pixels wide for a block of
// three columns: pushed against the right edge, its last column falls in column 33.
TEST(CopyPict, ABlockDroppedAgainstTheRightEdgeLosesItsColumn33) {
  ScriptBackend script;
  testing::Paint(script, kBlock);
  script.At(0.5).Key(scan::I, 0.05);
  script.At(0.7).Click(14 * 5 + 29, CellY(5), 1, 0.1);
  script.At(1.0).Click(14 * 7 + 16, CellY(6), 1, 0.1);
  script.At(1.3).Move(620, CellY(20)); // held at x = 476
  script.At(1.4).Buttons(1).At(1.5).Buttons(0);
  script.At(1.7).Move(kOffCanvasX, kOffCanvasY);
  script.EndAt(2.0);
  RunKelta(script);
  Picture expected(kBlock);
  expected.Put(31, 19, false); // the pointer is on the bottom row
  EXPECT_EQ(IconCells(), expected.Cells());
  for (int r = 0; r <= 33; ++r)
    EXPECT_EQ(GridCell(33, r), 15) << r; // the frame column
  ExpectScreenAfterTool();
}

// Pushed past the canvas, the frame stops where its thick lines, a pixel either side, lie just
// inside the grid's outline: each line turns the white pixel next to the outline black, and
// the outline stays black.
TEST(CopyPict, TheFramePushedPastEachEdgeStopsJustInsideTheOutline) {
  struct Edge {
    const char* name;
    int inside_x, inside_y;   // next to the outline, under the frame's line
    int outline_x, outline_y; // the outline beside it
  };
  // The frame is 28 x 14 pixels (from the middles of cells 5 and 7, rows 5 and 6).
  const Edge kPushedDownRight[] = {{"right", 477, 454, 478, 454}, {"bottom", 462, 462, 462, 463}};
  const Edge kPushedUpLeft[] = {{"left", 31, 24, 30, 24}, {"top", 46, 16, 46, 15}};
  auto check = [](const Edge* edges) {
    for (int i = 0; i < 2; ++i) {
      const Edge& e = edges[i];
      EXPECT_EQ(PagePixel(0, e.inside_x, e.inside_y), 0) << e.name;
      EXPECT_EQ(PagePixel(0, e.outline_x, e.outline_y), 0) << e.name;
    }
  };
  ScriptBackend script;
  script.At(0.5).Key(scan::I, 0.05);
  ClickCell(script, 0.7, 5, 5);
  ClickCell(script, 1.0, 7, 6);
  script.At(1.3).Move(620, 475);
  script.At(1.4).Check([&] { check(kPushedDownRight); });
  script.At(1.5).Move(0, 0);
  script.At(1.6).Check([&] { check(kPushedUpLeft); });
  script.At(1.7).Key(scan::Esc, 0.3);
  script.At(2.1).Move(kOffCanvasX, kOffCanvasY);
  script.EndAt(2.3);
  EXPECT_EQ(RunKelta(script), -1);
  EXPECT_EQ(IconCells(), Picture().Cells());
  ExpectScreenAfterTool();
}

} // namespace
} // namespace kelta
