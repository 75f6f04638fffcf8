// The rectangle tool through the real main loop: outlines and filled rectangles from the
// mouse, the keyboard selection with its Enter, Space and Esc, the clamp at the canvas edge
// and every way out.
#include <gtest/gtest.h>

#include <vector>

#include "platform/scancodes.h"
#include "support/case_names.h"
#include "tools/point_picking.h"
#include "tools/tool_scenarios.h"
#include "ui/input.h"

namespace kelta {
namespace {

using testing::Cells;
using testing::CellsOf;
using testing::CellX;
using testing::CellY;
using testing::ClickCell;
using testing::kOffCanvasX;
using testing::kOffCanvasY;
using testing::PageCopy;
using testing::RunKelta;
using testing::SetColors;
using testing::TapShift;
using testing::ViewsMatchGrid;
using testing::WayOut;

// Cells (c1..c2, r1..r2): the border when border is set, else the interior.
Cells Block(int c1, int r1, int c2, int r2, bool border) {
  Cells cells;
  for (int c = c1; c <= c2; ++c) {
    for (int r = r1; r <= r2; ++r) {
      bool on_border = c == c1 || c == c2 || r == r1 || r == r2;
      if (on_border == border) cells.emplace_back(c, r);
    }
  }
  return cells;
}

// R, then a click at each corner with the given button for the second.
void MouseRectangle(ScriptBackend& script, std::pair<int, int> a, std::pair<int, int> b,
                    uint16_t end_mask) {
  script.At(0.5).Key(scan::R, 0.05);
  ClickCell(script, 0.7, a.first, a.second);
  ClickCell(script, 1.0, b.first, b.second, end_mask);
  script.At(1.4).Move(kOffCanvasX, kOffCanvasY);
  script.EndAt(1.7);
}

TEST(RectangleWithTheMouse, LeftButtonPaintsTheBorderOnly) {
  ScriptBackend script;
  SetColors(script, 1, 14);
  MouseRectangle(script, {3, 4}, {6, 8}, 1);
  EXPECT_EQ(RunKelta(script), -1);
  Cells border = Block(3, 4, 6, 8, true);
  EXPECT_EQ(border.size(), 14u);
  EXPECT_EQ(CellsOf(1), border);
  EXPECT_EQ(CellsOf(14), Cells{});
  EXPECT_TRUE(icon.IconModified);
  EXPECT_TRUE(ViewsMatchGrid());
  EXPECT_TRUE(MousePointerVisible());
}

TEST(RectangleWithTheMouse, RightButtonFillsWithBackColorThenBordersWithPenColor) {
  ScriptBackend script;
  SetColors(script, 1, 14);
  MouseRectangle(script, {3, 4}, {6, 8}, 2);
  RunKelta(script);
  EXPECT_EQ(CellsOf(1), Block(3, 4, 6, 8, true));
  EXPECT_EQ(CellsOf(14), Block(3, 4, 6, 8, false));
  EXPECT_TRUE(ViewsMatchGrid());
}

TEST(RectangleWithTheMouse, FilledWithEqualColorsIsOneSolidBlock) {
  ScriptBackend script;
  SetColors(script, 4, 4);
  MouseRectangle(script, {3, 4}, {6, 8}, 2);
  RunKelta(script);
  EXPECT_EQ(CellsOf(4).size(), 20u);
  EXPECT_EQ(CellsOf(15).size(), 32u * 32u - 20u);
}

TEST(RectangleWithTheMouse, CornersInReverseOrderGiveTheSameCells) {
  ScriptBackend script;
  SetColors(script, 1, 14);
  MouseRectangle(script, {6, 8}, {3, 4}, 1);
  RunKelta(script);
  EXPECT_EQ(CellsOf(1), Block(3, 4, 6, 8, true));
}

TEST(RectangleWithTheMouse, BothCornersInOneCellPaintItAndMarkTheIconChanged) {
  ScriptBackend script;
  SetColors(script, 15, 15); // the colour the cell already has
  MouseRectangle(script, {7, 7}, {7, 7}, 1);
  RunKelta(script);
  EXPECT_EQ(CellsOf(15).size(), 32u * 32u);
  EXPECT_TRUE(icon.IconModified);
}

TEST(RectangleWithTheMouse, ACornerHeldOnTheRightOuterGridLineLosesColumn33) {
  ScriptBackend script;
  SetColors(script, 1, 14);
  script.At(0.5).Key(scan::R, 0.05);
  ClickCell(script, 0.7, 28, 3);
  script.At(1.0).Move(600, CellY(6)); // clamped to x = 478: column 33
  script.At(1.1).Buttons(1).At(1.25).Buttons(0);
  script.At(1.4).Move(kOffCanvasX, kOffCanvasY);
  script.EndAt(1.7);
  RunKelta(script);
  Cells expected;
  for (int c = 28; c <= 32; ++c) {
    for (int r = 3; r <= 6; ++r) {
      if (c == 28 || r == 3 || r == 6) expected.emplace_back(c, r);
    }
  }
  EXPECT_EQ(CellsOf(1), expected);
  EXPECT_TRUE(ViewsMatchGrid());
}

// Shift for both corners with the cursor moved in between, then the key that gives the kind.
void KeyboardRectangle(ScriptBackend& script, uint8_t kind_key, double hold) {
  script.At(0.5).Key(scan::R, 0.05);
  TapShift(script, 0.7); // first corner at the cursor, (1, 1)
  for (int i = 0; i < 3; ++i)
    script.At(1.0 + 0.25 * i).Key(scan::Right, 0.05);
  for (int i = 0; i < 2; ++i)
    script.At(1.75 + 0.25 * i).Key(scan::Down, 0.05);
  TapShift(script, 2.3);
  script.At(2.7).Key(kind_key, hold);
  script.At(3.3).Move(kOffCanvasX, kOffCanvasY);
  script.EndAt(3.6);
}

TEST(RectangleWithTheKeyboard, SpaceFillsAndEnterOutlines) {
  for (auto [key, filled] : {std::pair{scan::Space, true}, std::pair{scan::Enter, false}}) {
    ScriptBackend script;
    SetColors(script, 1, 14);
    KeyboardRectangle(script, key, 0.05);
    EXPECT_EQ(RunKelta(script), -1);
    EXPECT_EQ(CellsOf(1), Block(1, 1, 4, 3, true)) << (filled ? "Space" : "Enter");
    EXPECT_EQ(CellsOf(14), filled ? Block(1, 1, 4, 3, false) : Cells{});
    EXPECT_TRUE(ViewsMatchGrid());
    EXPECT_TRUE(MousePointerVisible());
  }
}

TEST(RectangleWithTheKeyboard, ShiftHeldOverTwoStepsSelectsOneCell) {
  ScriptBackend script;
  SetColors(script, 1, 14);
  script.At(0.5).Key(scan::R, 0.05);
  script.At(0.7).Key(scan::LeftShift, 0.5);
  script.At(1.4).Key(scan::Enter, 0.05);
  script.EndAt(1.8);
  RunKelta(script);
  EXPECT_EQ(CellsOf(1), (Cells{{1, 1}}));
}

TEST(RectangleWithTheKeyboard, EscAtTheKindPausesAndPaintsNothing) {
  ScriptBackend script;
  std::vector<uint8_t> before;
  script.At(0.45).Check([&] { before = PageCopy(); });
  KeyboardRectangle(script, scan::Esc, 0.3);
  // Still in the tool 0.15 s after the Esc: the pause is 200 ms.
  script.At(2.85).Check([] { EXPECT_EQ(MouseDriverHideCounter(), -1); });
  script.At(3.5).Check([&] {
    // The cursor moved, so its mark did: compare everything but the two marks' cells.
    const std::vector<uint8_t> after = PageCopy();
    int differing = 0;
    for (int y = 0; y < kScreenHeight; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) {
        bool in_mark = (x >= 30 && x <= 44 && y >= 15 && y <= 29) ||
                       (x >= 72 && x <= 86 && y >= 43 && y <= 57);
        if (!in_mark) differing += before[y * kScreenWidth + x] != after[y * kScreenWidth + x];
      }
    }
    EXPECT_EQ(differing, 0);
  });
  EXPECT_EQ(RunKelta(script), -1); // the held Esc did not quit
  EXPECT_EQ(CellsOf(15).size(), 32u * 32u);
  EXPECT_FALSE(icon.IconModified);
  EXPECT_TRUE(MousePointerVisible());
}

// Each way out before painting leaves the picture and every pixel of the screen as before.
const WayOut kRectangleCancels[] = {
    {"EscWhilePickingTheFirstCorner",
     [](ScriptBackend& s) { testing::EscWhilePicking(s, scan::R); }},
    {"EscBeforeAFirstCornerReleasedOffTheCanvasComesBack",
     [](ScriptBackend& s) {
       s.At(0.5).Key(scan::R, 0.05);
       s.At(0.7).Move(CellX(4), CellY(4)).At(0.75).Buttons(1);
       s.At(0.85).Move(kOffCanvasX, kOffCanvasY).At(0.9).Buttons(0);
       s.At(1.0).Key(scan::Esc, 0.3);
     }},
    {"EscWithTheMarkerShown",
     [](ScriptBackend& s) {
       s.At(0.5).Key(scan::R, 0.05);
       ClickCell(s, 0.7, 4, 4);
       s.At(1.1).Key(scan::Esc, 0.3);
     }},
    {"EscWithTheBandShown",
     [](ScriptBackend& s) {
       s.At(0.5).Key(scan::R, 0.05);
       ClickCell(s, 0.7, 4, 4);
       s.At(1.0).Move(CellX(9), CellY(12));
       s.At(1.2).Key(scan::Esc, 0.3);
     }},
    {"EscWithAKeyboardBand",
     [](ScriptBackend& s) {
       s.At(0.5).Key(scan::R, 0.05);
       TapShift(s, 0.7);
       s.At(1.2).Key(scan::Esc, 0.3);
     }},
    {"EscAtTheKindOfAOneCellSelection",
     [](ScriptBackend& s) {
       s.At(0.5).Key(scan::R, 0.05);
       s.At(0.7).Key(scan::LeftShift, 0.5);
       s.At(1.4).Key(scan::Esc, 0.3);
     }},
};

class RectangleCancelled : public ::testing::TestWithParam<WayOut> {};

TEST_P(RectangleCancelled, LeavesThePictureAndTheScreenAsBefore) {
  testing::ExpectWayOutChangesNothing(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Exits, RectangleCancelled, ::testing::ValuesIn(kRectangleCancels),
                         testing::CaseName());

} // namespace
} // namespace kelta
