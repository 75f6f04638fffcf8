// The circle tool through the real main loop: the raster's exact cells for small radii, the
// filled kind, the centre pick, the pointer put back, the radius clamp and every way out.
#include <gtest/gtest.h>

#include <ostream>

#include "platform/scancodes.h"
#include "support/case_names.h"
#include "tools/point_picking.h"
#include "tools/tool_scenarios.h"
#include "ui/input.h"

namespace kelta {
namespace {

using testing::Cells;
using testing::CellsOf;
using testing::ClickCell;
using testing::RunKelta;
using testing::SetColors;
using testing::Sorted;
using testing::ViewsMatchGrid;
using testing::WayOut;

// C, the centre clicked on cell (10, 10), then the pointer at x (the radius in pixels) and a
// press of the given button there.
void MouseCircle(ScriptBackend& script, int radius_x, uint16_t mask) {
  script.At(0.5).Key(scan::C, 0.05);
  ClickCell(script, 0.7, 10, 10);
  script.At(1.0).Move(radius_x, 0);
  script.At(1.1).Buttons(mask).At(1.25).Buttons(0);
  script.EndAt(1.6);
}

struct RadiusCase {
  const char* name;
  int radius_x;
  Cells outline;
};

void PrintTo(const RadiusCase& c, std::ostream* os) {
  *os << c.name;
}

const RadiusCase kRadii[] = {
    {"RadiusZero", 13, {{10, 10}}},
    {"RadiusOne", 20, {{9, 10}, {10, 9}, {10, 11}, {11, 10}}},
    {"RadiusTwo",
     30,
     {{8, 9},
      {8, 10},
      {8, 11},
      {9, 8},
      {9, 12},
      {10, 8},
      {10, 12},
      {11, 8},
      {11, 12},
      {12, 9},
      {12, 10},
      {12, 11}}},
};

class CircleOutline : public ::testing::TestWithParam<RadiusCase> {};

TEST_P(CircleOutline, PaintsTheRasterCellsInPenColor) {
  ScriptBackend script;
  SetColors(script, 1, 14);
  MouseCircle(script, GetParam().radius_x, 1);
  EXPECT_EQ(RunKelta(script), -1);
  EXPECT_EQ(CellsOf(1), GetParam().outline);
  EXPECT_EQ(CellsOf(14), Cells{});
  EXPECT_TRUE(icon.IconModified);
  EXPECT_TRUE(ViewsMatchGrid());
  EXPECT_TRUE(MousePointerVisible());
}

INSTANTIATE_TEST_SUITE_P(Radii, CircleOutline, ::testing::ValuesIn(kRadii), testing::CaseName());

Cells RadiusThreeDisc() {
  Cells cells;
  auto row = [&cells](int r, int c1, int c2) {
    for (int c = c1; c <= c2; ++c)
      cells.emplace_back(c, r);
  };
  row(7, 9, 11);
  row(8, 8, 12);
  for (int r = 9; r <= 11; ++r)
    row(r, 7, 13);
  row(12, 8, 12);
  row(13, 9, 11);
  return Sorted(cells);
}

TEST(CircleFilled, RightPressFillsWithBackColorThenOutlinesInPenColor) {
  ScriptBackend script;
  SetColors(script, 1, 14);
  MouseCircle(script, 45, 2); // radius 3
  RunKelta(script);
  Cells disc = RadiusThreeDisc();
  ASSERT_EQ(disc.size(), 37u);
  Cells outline = CellsOf(1);
  EXPECT_EQ(outline.size(), 16u);
  Cells all = CellsOf(14);
  all.insert(all.end(), outline.begin(), outline.end());
  EXPECT_EQ(Sorted(all), disc);
  // The outline is the disc's edge: every outline cell has a neighbour outside the disc.
  for (auto [c, r] : outline) {
    bool edge = false;
    for (auto [dc, dr] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
      edge = edge || GridCell(c + dc, r + dr) == 15;
    }
    EXPECT_TRUE(edge) << c << "," << r;
  }
  EXPECT_TRUE(ViewsMatchGrid());
}

TEST(CircleFilled, WithEqualColorsOnlyTheDiscIsPainted) {
  ScriptBackend script;
  SetColors(script, 4, 4);
  MouseCircle(script, 45, 4); // the middle button fills too
  RunKelta(script);
  EXPECT_EQ(CellsOf(4), RadiusThreeDisc());
}

TEST(CircleCentre, ARightPressOffTheCanvasIsIgnoredAndEnterGivesTheCentreCell) {
  ScriptBackend script;
  SetColors(script, 1, 14);
  script.At(0.5).Key(scan::C, 0.05);
  script.At(0.7).Click(15, 300, 2, 0.1); // left of the canvas
  ClickCell(script, 1.0, 6, 20);
  script.At(1.4).Key(scan::Enter, 0.05); // at once: R = 3, radius 0
  script.EndAt(1.8);
  RunKelta(script);
  EXPECT_EQ(CellsOf(1), (Cells{{6, 20}}));
}

TEST(CircleCentre, ShiftTakesTheCentreFromTheCursorAndSpaceFills) {
  ScriptBackend script;
  SetColors(script, 1, 14);
  script.At(0.5).Key(scan::C, 0.05);
  testing::TapShift(script, 0.7);
  script.At(1.0).Move(20, 0); // radius 1 around (1, 1): two cells inside the icon
  script.At(1.2).Key(scan::Space, 0.05);
  script.EndAt(1.6);
  RunKelta(script);
  // The disc (1, 1), (2, 1), (1, 2) in BackColor, then its outline over it in PenColor.
  EXPECT_EQ(CellsOf(14), (Cells{{1, 1}}));
  EXPECT_EQ(CellsOf(1), (Cells{{1, 2}, {2, 1}}));
}

TEST(CircleRadius, ThePointerGoesBackToWhereTheCommandWasGiven) {
  ScriptBackend script;
  script.At(0.5).Click(520, 418, 1, 0.1); // the Circle button
  ClickCell(script, 0.8, 10, 10);
  script.At(1.1).Move(30, 0);
  script.At(1.2).Buttons(1).At(1.3).Buttons(0);
  script.EndAt(1.6);
  RunKelta(script);
  EXPECT_EQ(CellsOf(7).size(), 12u);
  EXPECT_EQ(MousePointerX(), 520);
  EXPECT_EQ(MousePointerY(), 418);
  EXPECT_TRUE(MousePointerVisible());
}

TEST(CircleRadius, HoldingRightGrowsTheRadiusTo638AndPaintsOutsideTheIcon) {
  ScriptBackend script;
  script.At(0.5).Key(scan::C, 0.05);
  ClickCell(script, 0.7, 10, 10);
  script.At(1.0).KeyDown(scan::Right);
  script.At(3.0).KeyUp(scan::Right);
  script.At(3.1).Check([] { EXPECT_EQ(MousePointerX(), 638); });
  script.At(3.2).Key(scan::Enter, 0.05);
  script.EndAt(3.6);
  RunKelta(script);
  // Radius 45 around (10, 10): every cell of the circle lies outside 1..32.
  EXPECT_EQ(CellsOf(15).size(), 32u * 32u);
  EXPECT_TRUE(icon.IconModified);
}

const WayOut kCircleCancels[] = {
    {"EscWhilePickingTheCentre", [](ScriptBackend& s) { testing::EscWhilePicking(s, scan::C); }},
    {"EscWhilePickingWithThePointerOnTheCanvas",
     [](ScriptBackend& s) { testing::EscWhilePicking(s, scan::C, true); }},
    {"EscDuringTheRadius",
     [](ScriptBackend& s) {
       s.At(0.5).Key(scan::C, 0.05);
       ClickCell(s, 0.7, 12, 12);
       s.At(1.0).Move(60, 0);
       s.At(1.2).Key(scan::Esc, 0.3);
     }},
};

class CircleCancelled : public ::testing::TestWithParam<WayOut> {};

TEST_P(CircleCancelled, LeavesThePictureAndTheScreenAsBefore) {
  testing::ExpectWayOutChangesNothing(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Exits, CircleCancelled, ::testing::ValuesIn(kCircleCancels),
                         testing::CaseName());

} // namespace
} // namespace kelta
