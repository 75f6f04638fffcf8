// The inks Screen and Inverse in the editor, through the real main loop: the keys and the
// pen-colour box that choose them, how the canvas, the real-size view, the box and the cursor
// mark show them, every tool painting with them, undo, and a save and load that keep them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "canvas/colors.h"
#include "dialogs/selector_script.h"
#include "icon/icon_pixels.h"
#include "platform/scancodes.h"
#include "support/case_names.h"
#include "tools/tool_scenarios.h"
#include "ui/input.h"

namespace kelta {
namespace {

using namespace testing;

constexpr uint8_t kScreen = kScreenInk;
constexpr uint8_t kInverse = kInverseInk;

// The pen-colour box: its outer square shows the background, its inner square the pen.
constexpr int kBoxX = 525, kBoxY = 71;

// Whether every pixel of the rectangle shows the value as a cell does.
bool AreaShows(int x1, int y1, int x2, int y2, uint8_t value) {
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) {
      if (value == kInverse) {
        // White above the rising diagonal, black below it.
        const int i = x - x1, j = y - y1, side = x2 - x1 + 1;
        const int white = side - (j + 1) * side / (y2 - y1 + 1);
        if (PagePixel(0, x, y) != (i < white ? 15 : 0)) return false;
      } else if (!ShowsCell(x, y, value, false)) {
        return false;
      }
    }
  }
  return true;
}

// The box's outer ring in the background, its inner square in the pen.
void ExpectBox(uint8_t pen, uint8_t back) {
  EXPECT_TRUE(AreaShows(514, 61, 535, 82, pen)) << int{pen};
  EXPECT_TRUE(AreaShows(509, 56, 540, 60, back) || back == kInverse) << int{back};
  if (back == kInverse) { // the ring's corners: white top-left, black bottom-right
    EXPECT_EQ(PagePixel(0, 509, 56), 15);
    EXPECT_EQ(PagePixel(0, 540, 87), 0);
  }
}

struct KeyCase {
  const char* name;
  uint8_t code;
  bool alt;
  uint8_t pen;
  uint8_t back;
};

void PrintTo(const KeyCase& c, std::ostream* os) {
  *os << c.name;
}

class InkKeys : public ::testing::TestWithParam<KeyCase> {};

// 7 and 8 choose an ink as the colour keys choose a colour, Alt for the background only; no
// palette cell is pressed, and the box shows the ink.
TEST_P(InkKeys, ChooseTheInkAndShowItInTheBox) {
  const KeyCase c = GetParam();
  ScriptBackend script;
  std::vector<uint8_t> palette_before;
  script.At(0.45).Check([&] { palette_before = PageCopy(); });
  if (c.alt) script.At(0.5).Shift(8);
  script.At(0.6).Key(c.code, 0.05);
  script.At(0.8).Shift(0);
  script.EndAt(1.0);
  RunKelta(script);
  EXPECT_EQ(colors.PenColor, c.pen);
  EXPECT_EQ(colors.BackColor, c.back);
  ExpectBox(c.pen, c.back);
  const std::vector<uint8_t> after = PageCopy();
  for (int y = 245; y <= 377; ++y)
    for (int x = 495; x <= 615; ++x)
      ASSERT_EQ(after[size_t(y) * 640 + size_t(x)], palette_before[size_t(y) * 640 + size_t(x)]);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, InkKeys,
    ::testing::Values(KeyCase{"Key7", scan::Digit1 + 6, false, kScreen, kScreen},
                      KeyCase{"Key8", scan::Digit1 + 7, false, kInverse, kInverse},
                      KeyCase{"AltKey7", scan::Digit1 + 6, true, 7, kScreen},
                      KeyCase{"AltKey8", scan::Digit1 + 7, true, 7, kInverse}),
    testing::CaseName());

// A left click on the pen-colour box steps the pen (and the background with it) through
// Screen and Inverse and back to the colours they had; a right click steps the background
// alone. A long click steps once.
TEST(PenColorBox, ClicksStepThroughTheInksAndBack) {
  ScriptBackend script;
  SetColors(script, 4, 14);
  struct Seen {
    uint8_t pen, back;
  };
  std::vector<Seen> seen;
  const auto look = [&](double at) {
    script.At(at).Check([&] { seen.push_back({colors.PenColor, colors.BackColor}); });
  };
  script.At(0.5).Click(kBoxX, kBoxY, 1, 0.4);
  look(1.1);
  script.At(1.2).Click(kBoxX, kBoxY);
  look(1.5);
  script.At(1.6).Click(kBoxX, kBoxY);
  look(1.9);
  script.At(2.0).Click(kBoxX, kBoxY, 2);
  look(2.3);
  script.At(2.4).Click(kBoxX, kBoxY, 2).At(2.7).Click(kBoxX, kBoxY, 2);
  look(3.0);
  script.EndAt(3.1);
  RunKelta(script);
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[0].pen, kScreen);
  EXPECT_EQ(seen[0].back, kScreen);
  EXPECT_EQ(seen[1].pen, kInverse);
  EXPECT_EQ(seen[1].back, kInverse);
  EXPECT_EQ(seen[2].pen, 4);
  EXPECT_EQ(seen[2].back, 14);
  EXPECT_EQ(seen[3].pen, 4);
  EXPECT_EQ(seen[3].back, kScreen);
  EXPECT_EQ(seen[4].pen, 4);
  EXPECT_EQ(seen[4].back, 14);
  ExpectBox(4, 14);
  EXPECT_FALSE(icon.IconModified);
}

// After an ink chosen by its key, the box's steps come back to the colour chosen before it.
TEST(PenColorBox, StepsBackToTheColourBeforeAnInkKey) {
  ScriptBackend script;
  script.At(0.5).Key(scan::F1 + 4); // red
  script.At(0.7).Key(scan::Digit1 + 6);
  script.At(0.9).Click(kBoxX, kBoxY);
  script.At(1.2).Click(kBoxX, kBoxY);
  script.EndAt(1.5);
  RunKelta(script);
  EXPECT_EQ(colors.PenColor, 4);
  EXPECT_EQ(colors.BackColor, 4);
  ExpectBox(4, 4);
}

// A Screen cell shows the hatch around the canvas, an Inverse cell white over black; in the
// real-size view Screen shows the hatch behind the icon and Inverse its inverse. Both
// differ from every colour and from each other.
TEST(InkLooks, CanvasAndRealSizeView) {
  ScriptBackend script;
  script.At(0.5).Key(scan::Digit1 + 6);
  script.At(0.7).Click(CellX(3), CellY(3));
  script.At(0.9).Key(scan::Digit1 + 7);
  script.At(1.1).Click(CellX(4), CellY(3));
  script.At(1.3).Move(kOffCanvasX, kOffCanvasY);
  script.EndAt(1.6);
  RunKelta(script);
  EXPECT_EQ(GridCell(3, 3), kScreen);
  EXPECT_EQ(GridCell(4, 3), kInverse);
  EXPECT_TRUE(ViewsMatchGrid());
  EXPECT_EQ(ColorsIn(59, 44, 71, 56), (std::set<int>{0, 9}));
  EXPECT_EQ(ColorsIn(73, 44, 85, 56), (std::set<int>{0, 15}));
  EXPECT_EQ(PagePixel(0, 575, 58), HatchAt(575, 58));
  EXPECT_EQ(PagePixel(0, 576, 58), 15 - HatchAt(576, 58));
  EXPECT_TRUE(icon.IconModified);
}

// The keyboard cursor's mark shows over both inks, in a colour that is neither of theirs, and
// moving on leaves the ink's look whole.
TEST(InkLooks, TheCursorMarkShowsOverBothAndLeavesThemWhole) {
  ScriptBackend script;
  Paint(script, {{{1, 1}, kScreen}, {{2, 1}, kInverse}});
  std::set<int> on_screen, on_inverse;
  script.At(0.5).Check([&] { on_screen = ColorsIn(30 + 6, 15 + 6, 30 + 8, 15 + 8); });
  script.At(0.6).Key(scan::Right, 0.04);
  script.At(0.9).Check([&] { on_inverse = ColorsIn(44 + 6, 15 + 6, 44 + 8, 15 + 8); });
  script.At(1.0).Key(scan::Right, 0.04);
  script.EndAt(1.3);
  RunKelta(script);
  EXPECT_TRUE(on_screen.count(InkMarkColor(kScreen))) << on_screen.size();
  EXPECT_TRUE(on_inverse.count(InkMarkColor(kInverse))) << on_inverse.size();
  for (const uint8_t ink : {kScreen, kInverse}) {
    EXPECT_NE(InkMarkColor(ink), 0);
    EXPECT_NE(InkMarkColor(ink), ink == kScreen ? 9 : 15);
  }
  EXPECT_TRUE(ViewsMatchGrid()); // the cursor is on (3, 1) now
}

// ---- Every tool paints with the inks ----

struct ToolCase {
  const char* name;
  uint8_t pen;
  uint8_t back;
  void (*script)(ScriptBackend&);
  std::vector<std::pair<std::pair<int, int>, uint8_t>> cells; // what differs from white
};

void PrintTo(const ToolCase& c, std::ostream* os) {
  *os << c.name;
}

const ToolCase kToolCases[] = {
    {"ClickAndDrag",
     kScreen,
     7,
     [](ScriptBackend& s) {
       s.At(0.5).Move(CellX(2), CellY(2)).At(0.55).Buttons(1);
       s.At(0.7).Move(CellX(3), CellY(2)).At(0.85).Buttons(0);
     },
     {{{2, 2}, kScreen}, {{3, 2}, kScreen}}},
    {"ShiftTrail",
     kInverse,
     7,
     [](ScriptBackend& s) {
       s.At(0.5).KeyDown(scan::LeftShift);
       s.At(0.6).Key(scan::Right, 0.04);
       s.At(0.8).KeyUp(scan::LeftShift);
     },
     {{{1, 1}, kInverse}, {{2, 1}, kInverse}}},
    {"FillAWhiteCanvas",
     kScreen,
     7,
     [](ScriptBackend& s) { s.At(0.5).Click(CellX(9), CellY(9), 2); },
     {}},
    {"Line",
     kInverse,
     7,
     [](ScriptBackend& s) {
       s.At(0.5).Key(scan::D, 0.05);
       ClickCell(s, 0.7, 2, 10);
       ClickCell(s, 1.0, 5, 10);
     },
     {{{2, 10}, kInverse}, {{3, 10}, kInverse}, {{4, 10}, kInverse}, {{5, 10}, kInverse}}},
    {"FilledRectangle",
     kInverse,
     kScreen,
     [](ScriptBackend& s) {
       s.At(0.5).Key(scan::R, 0.05);
       ClickCell(s, 0.7, 3, 3);
       ClickCell(s, 1.0, 5, 5, 2);
     },
     {{{3, 3}, kInverse},
      {{4, 3}, kInverse},
      {{5, 3}, kInverse},
      {{3, 4}, kInverse},
      {{4, 4}, kScreen},
      {{5, 4}, kInverse},
      {{3, 5}, kInverse},
      {{4, 5}, kInverse},
      {{5, 5}, kInverse}}},
    {"FilledCircle",
     kScreen,
     kInverse,
     [](ScriptBackend& s) {
       s.At(0.5).Key(scan::C, 0.05);
       ClickCell(s, 0.7, 10, 10);
       s.At(1.0).Move(20, 0);
       s.At(1.1).Buttons(2).At(1.25).Buttons(0);
     },
     {{{9, 10}, kScreen},
      {{10, 9}, kScreen},
      {{10, 11}, kScreen},
      {{11, 10}, kScreen},
      {{10, 10}, kInverse}}},
    {"TextOfOneLetter",
     kInverse,
     kScreen,
     [](ScriptBackend& s) {
       s.At(0.5).Key(scan::T, 0.05);
       ClickCell(s, 0.7, 2, 2);
       s.At(1.0).Key(scan::I, 0.1); // I: ###, .#., .#., .#., ###
       s.At(1.5).KeyDown(scan::LeftShift);
       s.At(1.55).Key(scan::Enter, 0.05);
       s.At(1.7).KeyUp(scan::LeftShift);
     },
     {}},
};

class InkTools : public ::testing::TestWithParam<ToolCase> {};

TEST_P(InkTools, PaintTheInksAsColours) {
  const ToolCase& c = GetParam();
  ScriptBackend script;
  SetColors(script, c.pen, c.back);
  c.script(script);
  script.At(1.9).Move(kOffCanvasX, kOffCanvasY);
  script.EndAt(2.2);
  RunKelta(script);
  if (std::string(c.name) == "FillAWhiteCanvas") {
    EXPECT_EQ(CellsOf(kScreen).size(), 32u * 32);
  } else if (std::string(c.name) == "TextOfOneLetter") {
    EXPECT_EQ(CellsOf(kInverse).size() + CellsOf(kScreen).size(), 15u);
    EXPECT_FALSE(CellsOf(kInverse).empty());
    EXPECT_FALSE(CellsOf(kScreen).empty());
  } else {
    std::vector<uint8_t> want(32 * 32, 15);
    for (const auto& [cell, value] : c.cells)
      want[size_t(cell.second - 1) * 32 + size_t(cell.first - 1)] = value;
    EXPECT_EQ(IconCells(), want);
  }
  EXPECT_TRUE(icon.IconModified);
  EXPECT_TRUE(ViewsMatchGrid());
}

INSTANTIATE_TEST_SUITE_P(Tools, InkTools, ::testing::ValuesIn(kToolCases), testing::CaseName());

// A region of Screen is a region like any other: the fill stops at its edge.
TEST(InkFill, ARegionOfScreenIsFilledToItsEdge) {
  ScriptBackend script;
  std::vector<std::pair<std::pair<int, int>, uint8_t>> block;
  for (int c = 5; c <= 7; ++c)
    for (int r = 5; r <= 7; ++r)
      block.push_back({{c, r}, kScreen});
  Paint(script, block);
  SetColors(script, kInverse, 7);
  script.At(0.5).Move(CellX(6), CellY(6)).At(0.6).Key(scan::F, 0.04);
  script.At(0.9).Move(kOffCanvasX, kOffCanvasY);
  script.EndAt(1.2);
  RunKelta(script);
  EXPECT_EQ(CellsOf(kInverse).size(), 9u);
  EXPECT_EQ(CellsOf(15).size(), 32u * 32 - 9);
  EXPECT_TRUE(ViewsMatchGrid());
}

// With Screen as the background a moved block leaves Screen behind, and as an image its
// Screen cells leave what is under them; any other background leaves white as always.
TEST(InkMove, TheVacatedCellsTakeScreenWhenItIsTheBackground) {
  for (const uint8_t back : {kScreen, uint8_t{7}}) {
    SCOPED_TRACE(int{back});
    ScriptBackend script;
    Paint(script, {{{5, 5}, 1}, {{6, 5}, kScreen}, {{10, 12}, 4}, {{11, 12}, 4}});
    SetColors(script, 0, back);
    script.At(0.5).Key(scan::M, 0.05);
    ClickCell(script, 0.7, 5, 5);
    ClickCell(script, 1.0, 6, 5);
    ClickCell(script, 1.3, 11, 12, 2); // image
    script.At(1.7).Move(kOffCanvasX, kOffCanvasY);
    script.EndAt(2.0);
    RunKelta(script);
    const uint8_t vacated = back == kScreen ? kScreen : 15;
    EXPECT_EQ(GridCell(5, 5), vacated);
    EXPECT_EQ(GridCell(6, 5), back == kScreen ? kScreen : 15);
    EXPECT_EQ(GridCell(10, 12), 1);
    // Screen is the blank only when it is the background: else it is laid down like a colour.
    EXPECT_EQ(GridCell(11, 12), back == kScreen ? 4 : kScreen);
    EXPECT_TRUE(ViewsMatchGrid());
  }
}

// Undo takes an ink back like a colour, and the picture then counts as unchanged again.
TEST(InkUndo, TakesTheInkBack) {
  ScriptBackend script;
  script.At(0.5).Key(scan::Digit1 + 7);
  script.At(0.7).Click(CellX(4), CellY(4));
  bool changed = false;
  script.At(0.9).Check([&] { changed = icon.IconModified && GridCell(4, 4) == kInverse; });
  script.At(1.0).Move(kOffCanvasX, kOffCanvasY);
  script.At(1.2).KeyDown(scan::Ctrl);
  script.At(1.25).Key(scan::Z, 0.05, 26);
  script.At(1.4).KeyUp(scan::Ctrl);
  script.EndAt(1.7);
  RunKelta(script);
  EXPECT_TRUE(changed);
  EXPECT_EQ(GridCell(4, 4), 15);
  EXPECT_FALSE(icon.IconModified);
  EXPECT_TRUE(ViewsMatchGrid());
}

// Painted, saved, cleared and loaded again, the inks come back, and the file is the one the
// rules say: Screen black and Inverse white under the mask.
class InkFile : public DriveScenario {};

TEST_F(InkFile, SavedAndLoadedBackTheSame) {
  script_.At(0.5).Key(scan::Digit1 + 6);
  script_.At(0.7).Click(CellX(1), CellY(32));
  script_.At(0.9).Key(scan::Digit1 + 7);
  script_.At(1.1).Click(CellX(2), CellY(32));
  script_.At(1.3).Move(kOffCanvasX, kOffCanvasY);
  script_.At(1.5).Key(scan::S);
  script_.At(1.5 + kOpen).Key(scan::F);
  script_.At(2.2).Type("inks");
  script_.After(0.1);
  Enter(script_);
  script_.At(3.0).Key(scan::N);
  script_.At(3.3).Key(scan::L);
  script_.At(3.7).Click(FileRowX(), RowY(0)).At(3.9).Click(FileRowX(), RowY(0));
  script_.At(4.2).Move(kOffCanvasX, kOffCanvasY);
  script_.EndAt(4.5);
  RunKelta(script_);
  EXPECT_EQ(GridCell(1, 32), kScreen);
  EXPECT_EQ(GridCell(2, 32), kInverse);
  EXPECT_EQ(CellsOf(15).size(), 32u * 32 - 2);
  EXPECT_FALSE(icon.IconModified);
  EXPECT_TRUE(ViewsMatchGrid());
  const Bytes file = ReadHost(Dir() / "INKS.ICO");
  ASSERT_EQ(file.size(), kIconFileSize);
  EXPECT_EQ(file[kIconFileHeaderSize], 0x0F); // the bottom row's first byte: black, white
  EXPECT_EQ(file[kIconFileHeaderSize + kIconPixelBytes], 0xC0);
}

} // namespace
} // namespace kelta
