// The line tool through the real main loop: the cells of sampled lines and their order, the
// keyboard ends, the clamp at the canvas edge and every way out.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "canvas/colors.h"
#include "platform/scancodes.h"
#include "support/case_names.h"
#include "tools/line_tool.h"
#include "tools/point_picking.h"
#include "tools/tool_scenarios.h"
#include "ui/input.h"

namespace kelta {
namespace {

using testing::AsCells;
using testing::Cells;
using testing::CellsOf;
using testing::CellX;
using testing::CellY;
using testing::ClickCell;
using testing::kOffCanvasX;
using testing::kOffCanvasY;
using testing::RunKelta;
using testing::Sorted;
using testing::ViewsMatchGrid;
using testing::WayOut;

constexpr uint8_t kPen = 7; // the start-up pen colour

struct LineCase {
  const char* name;
  std::pair<int, int> first, second;
  Cells cells; // in painting order
};

void PrintTo(const LineCase& c, std::ostream* os) {
  *os << c.name;
}

const LineCase kLineCases[] = {
    {"Shallow", {1, 1}, {4, 2}, {{1, 1}, {2, 1}, {3, 2}, {4, 2}}},
    {"ShallowReversed", {4, 2}, {1, 1}, {{1, 1}, {2, 1}, {3, 2}, {4, 2}}},
    {"Steep",
     {1, 1},
     {2, 10},
     {{1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {2, 6}, {2, 7}, {2, 8}, {2, 9}, {2, 10}}},
    {"Middle", {10, 10}, {13, 11}, {{10, 10}, {11, 10}, {12, 11}, {13, 11}}},
    {"CornerCells",
     {1, 1},
     {3, 6},
     {{1, 1}, {1, 2}, {2, 2}, {2, 3}, {2, 4}, {2, 5}, {3, 5}, {3, 6}}},
    {"VerticalUpward", {3, 5}, {3, 1}, {{3, 1}, {3, 2}, {3, 3}, {3, 4}, {3, 5}}},
    {"Diagonal", {1, 1}, {32, 32}, {}},
    {"OtherDiagonal", {32, 1}, {1, 32}, {}},
    {"OneCell", {7, 7}, {7, 7}, {{7, 7}}},
    // Long and steep: how many samples the line takes shows in where it steps sideways.
    {"LongSteep",
     {1, 1},
     {3, 18},
     {{1, 1},
      {1, 2},
      {1, 3},
      {1, 4},
      {1, 5},
      {2, 6},
      {2, 7},
      {2, 8},
      {2, 9},
      {2, 10},
      {2, 11},
      {2, 12},
      {2, 13},
      {3, 14},
      {3, 15},
      {3, 16},
      {3, 17},
      {3, 18}}},
};

Cells Expected(const LineCase& line) {
  if (std::string(line.name) == "Diagonal") {
    Cells cells;
    for (int i = 1; i <= 32; ++i)
      cells.emplace_back(i, i);
    return cells;
  }
  if (std::string(line.name) == "OtherDiagonal") {
    Cells cells;
    for (int i = 1; i <= 32; ++i)
      cells.emplace_back(i, 33 - i); // from (1, 32) upward
    return cells;
  }
  return line.cells;
}

class LineWithTheMouse : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineWithTheMouse, PaintsTheSampledCellsInOrder) {
  const LineCase& line = GetParam();
  EXPECT_EQ(AsCells(LineCells({line.first.first, line.first.second},
                              {line.second.first, line.second.second})),
            Expected(line));

  ScriptBackend script;
  script.At(0.5).Key(scan::D, 0.05);
  ClickCell(script, 0.7, line.first.first, line.first.second);
  ClickCell(script, 1.0, line.second.first, line.second.second);
  script.At(1.4).Move(kOffCanvasX, kOffCanvasY);
  script.EndAt(1.7);
  RunKelta(script);
  EXPECT_EQ(CellsOf(kPen), Sorted(Expected(line)));
  EXPECT_TRUE(icon.IconModified);
  EXPECT_TRUE(ViewsMatchGrid());
  EXPECT_TRUE(MousePointerVisible());
}

INSTANTIATE_TEST_SUITE_P(Ends, LineWithTheMouse, ::testing::ValuesIn(kLineCases),
                         testing::CaseName());

// The keyboard cursor moved to (5, 5) by the main loop before the tool starts, by 2.1 s.
void CursorToFiveFive(ScriptBackend& script) {
  testing::MoveCursor(script, 0.5, 4, 4);
}

TEST(LineWithTheKeyboard, AShiftStillHeldAtTheNextStepEndsTheLineOnTheSameCell) {
  ScriptBackend script;
  CursorToFiveFive(script);
  script.At(2.1).Key(scan::D, 0.05);
  script.At(2.3).Key(scan::LeftShift, 0.4);
  script.EndAt(3.1);
  EXPECT_EQ(RunKelta(script), -1);
  EXPECT_EQ(CellsOf(kPen), (Cells{{5, 5}}));
  EXPECT_TRUE(ViewsMatchGrid());
  EXPECT_TRUE(MousePointerVisible());
}

TEST(LineWithTheKeyboard, ALeftClickEndsTheLineAtTheCursorNotAtThePointer) {
  ScriptBackend script;
  CursorToFiveFive(script);
  script.At(2.1).Key(scan::D, 0.05);
  testing::TapShift(script, 2.3);       // the first end, at the cursor
  script.At(2.6).Key(scan::Down, 0.12); // the second end follows the cursor
  script.At(3.0).Key(scan::Down, 0.12);
  ClickCell(script, 3.4, 20, 20);
  script.At(3.7).Move(kOffCanvasX, kOffCanvasY);
  script.EndAt(4.0);
  EXPECT_EQ(RunKelta(script), -1);
  const CellPos end = canvas.CanvasCursor;
  EXPECT_EQ(end.column, 5);
  EXPECT_GT(end.row, 5);
  EXPECT_EQ(CellsOf(kPen), AsCells(LineCells({5, 5}, end)));
  EXPECT_EQ(GridCell(20, 20), 15);
  // The line followed the keyboard: the main loop draws the cursor mark at its end at once.
  EXPECT_EQ(PagePixel(0, 14 * end.column + 16 + 7, 14 * end.row + 1 + 7), 15 - kPen);
}

TEST(LineWithTheMouse, AnEndHeldOnTheRightOuterGridLineStopsAColumnShort) {
  ScriptBackend script;
  script.At(0.5).Key(scan::D, 0.05);
  ClickCell(script, 0.7, 20, 5);
  script.At(1.0).Move(560, CellY(10)); // held at x = 478 by the clamp: column 33
  script.At(1.1).Buttons(1).At(1.25).Buttons(0);
  script.At(1.4).Move(kOffCanvasX, kOffCanvasY);
  script.EndAt(1.7);
  RunKelta(script);
  Cells expected = AsCells(LineCells({20, 5}, {33, 10}));
  EXPECT_EQ(CellsOf(kPen), Sorted(expected));
  EXPECT_EQ(expected.back().first, 32);
  EXPECT_TRUE(ViewsMatchGrid());
}

// Each way out of the tool before painting: the picture and every pixel of the screen as
// before, the program still running, and the main loop drawing as usual afterwards.
const WayOut kLineCancels[] = {
    {"EscWhilePickingTheFirstEnd", [](ScriptBackend& s) { testing::EscWhilePicking(s, scan::D); }},
    {"EscWhilePickingWithThePointerOnTheCanvas",
     [](ScriptBackend& s) { testing::EscWhilePicking(s, scan::D, true); }},
    {"RightPressWhilePickingTheFirstEnd",
     [](ScriptBackend& s) {
       s.At(0.5).Key(scan::D, 0.05);
       ClickCell(s, 0.7, 8, 8, 2);
     }},
    {"EscDuringTheBand",
     [](ScriptBackend& s) {
       s.At(0.5).Key(scan::D, 0.05);
       ClickCell(s, 0.7, 3, 3);
       s.At(1.0).Move(CellX(12), CellY(9));
       s.At(1.2).Key(scan::Esc, 0.3);
     }},
    {"EscDuringAKeyboardBand",
     [](ScriptBackend& s) {
       s.At(0.5).Key(scan::D, 0.05);
       testing::TapShift(s, 0.7);
       s.At(1.4).Key(scan::Esc, 0.3);
     }},
    {"RightPressDuringTheBand",
     [](ScriptBackend& s) {
       s.At(0.5).Key(scan::D, 0.05);
       ClickCell(s, 0.7, 3, 3);
       ClickCell(s, 1.0, 12, 9, 2);
     }},
};

class LineCancelled : public ::testing::TestWithParam<WayOut> {};

TEST_P(LineCancelled, LeavesThePictureAndTheScreenAsBefore) {
  ScriptBackend script;
  testing::ScriptWayOut(script, GetParam());
  // The main loop goes on with CopyPut and thin lines: a painted cell and the cursor mark
  // drawn over it look as they always do.
  script.At(2.3).Key(scan::Right, 0.04);
  script.At(2.5).Click(CellX(5), CellY(5)).At(2.6).Move(kOffCanvasX, kOffCanvasY);
  script.EndAt(2.9);
  EXPECT_EQ(RunKelta(script), -1); // Esc left the tool, not the program
  EXPECT_EQ(CellsOf(kPen), (Cells{{5, 5}}));
  EXPECT_TRUE(ViewsMatchGrid());
  const int x0 = 14 * canvas.CanvasCursor.column + 16, y0 = 14 * canvas.CanvasCursor.row + 1;
  EXPECT_EQ(PagePixel(0, x0 + 7, y0 + 7), 0);  // a thin black X on white
  EXPECT_EQ(PagePixel(0, x0 + 8, y0 + 7), 15); // not a thick one
  EXPECT_EQ(PagePixel(0, x0, y0 + 5), 0);      // and its outline
}

INSTANTIATE_TEST_SUITE_P(Exits, LineCancelled, ::testing::ValuesIn(kLineCancels),
                         testing::CaseName());

} // namespace
} // namespace kelta
