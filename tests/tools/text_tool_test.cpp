// The text tool through the real main loop: glyphs in both colours, placing with the mouse
// and with Shift, the advance and the line breaks, Backspace, accepting and cancelling, and
// every glyph of the font typed from its key.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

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
using testing::RunKelta;
using testing::SetColors;
using testing::TapShift;
using testing::ViewsMatchGrid;

constexpr uint16_t kA = 0x5F6F; // ###, #.#, #.#, ###, #.#

// The glyph's 3 x 5 cells from (column, row) hold pen where its bits are set and clear where
// they are not; answers the first cell that does not.
std::string GlyphMismatch(uint16_t pattern, int column, int row, uint8_t pen, uint8_t clear) {
  for (int i = 0; i < 15; ++i) {
    int c = column + i % 3, r = row + i / 3;
    uint8_t want = (pattern >> i) & 1 ? pen : clear;
    if (GridCell(c, r) != want) {
      return "cell (" + std::to_string(c) + ", " + std::to_string(r) + ") is " +
             std::to_string(GridCell(c, r)) + ", not " + std::to_string(want);
    }
  }
  return "";
}

// Shift + Enter: the text stays.
void Accept(ScriptBackend& script, double at) {
  script.At(at).KeyDown(scan::LeftShift);
  script.At(at + 0.05).Key(scan::Enter, 0.05);
  script.At(at + 0.2).KeyUp(scan::LeftShift);
}

TEST(TextGlyph, PaintsSetBitsInPenColorAndClearBitsInBackColor) {
  for (uint8_t back : {uint8_t{15}, uint8_t{0}}) {
    ScriptBackend script;
    testing::Paint(script, {{{3, 3}, 4}, {{3, 4}, 4}, {{3, 6}, 4}}); // under A's clear bits
    SetColors(script, 0, back);
    script.At(0.5).Key(scan::T, 0.05);
    ClickCell(script, 0.7, 2, 2);
    script.At(1.0).Key(scan::A, 0.1);
    Accept(script, 1.5);
    script.At(1.9).Move(kOffCanvasX, kOffCanvasY);
    script.EndAt(2.2);
    EXPECT_EQ(RunKelta(script), -1);
    // Both colours black: the clear bits keep their colours.
    EXPECT_EQ(GlyphMismatch(kA, 2, 2, 0, back == 0 ? 4 : 15), "") << int{back};
    EXPECT_EQ(CellsOf(0).size(), 12u);
    EXPECT_TRUE(icon.IconModified);
    EXPECT_TRUE(ViewsMatchGrid());
    EXPECT_TRUE(MousePointerVisible());
  }
}

TEST(TextPlacing, WithShiftTheTextStartsInTheCursorCellWithItsBoxThere) {
  ScriptBackend script;
  SetColors(script, 0, 15);
  double t = testing::MoveCursor(script, 0.5, 4, 4); // (5, 5)
  script.At(t).Key(scan::T, 0.05);
  TapShift(script, t + 0.2);
  // The box (92, 76)-(123, 135), three pixels thick in XOR over white cells.
  script.At(t + 0.6).Check([] {
    EXPECT_EQ(PagePixel(0, 92, 100), 0);
    EXPECT_EQ(PagePixel(0, 123, 100), 0);
    EXPECT_EQ(PagePixel(0, 105, 76), 0);
    EXPECT_EQ(PagePixel(0, 105, 135), 0);
    EXPECT_EQ(PagePixel(0, 95, 100), 15);
    EXPECT_EQ(PagePixel(0, 105, 138), 15);
    EXPECT_EQ(MousePointerX(), 92);
    EXPECT_EQ(MousePointerY(), 76);
  });
  script.At(t + 0.7).Key(scan::A, 0.1);
  script.At(t + 1.2).Check([] {
    EXPECT_EQ(PagePixel(0, 148, 100), 0); // the box moved on four cells
    EXPECT_EQ(PagePixel(0, 92, 100), 0);  // and left the A's black cells as they are
  });
  script.At(t + 1.3).Key(scan::A, 0.1);
  Accept(script, t + 1.8);
  script.EndAt(t + 2.4);
  RunKelta(script);
  EXPECT_EQ(GlyphMismatch(kA, 5, 5, 0, 15), "");
  EXPECT_EQ(GlyphMismatch(kA, 9, 5, 0, 15), "");
  EXPECT_TRUE(ViewsMatchGrid());
}

TEST(TextAdvance, TheNinthCharacterFromColumnTwoGoesSixRowsDown) {
  ScriptBackend script;
  SetColors(script, 0, 15);
  double t = testing::MoveCursor(script, 0.5, 1, 0); // (2, 1)
  script.At(t).Key(scan::T, 0.05);
  TapShift(script, t + 0.2);
  script.At(t + 0.6).Type("aaaaaaaaaa", 0.3);
  Accept(script, t + 3.8);
  script.EndAt(t + 4.4);
  RunKelta(script);
  for (int k = 0; k < 8; ++k)
    EXPECT_EQ(GlyphMismatch(kA, 2 + 4 * k, 1, 0, 15), "") << k;
  EXPECT_EQ(GlyphMismatch(kA, 2, 7, 0, 15), "");
  EXPECT_EQ(GlyphMismatch(kA, 6, 7, 0, 15), "");
  EXPECT_EQ(CellsOf(0).size(), 120u);
}

struct BreakCase {
  const char* name;
  int x, y;          // where the text is placed
  uint8_t first_key; // Enter, or a letter
  int column, row;   // where the next character goes
};

void PrintTo(const BreakCase& c, std::ostream* os) {
  *os << c.name;
}

const BreakCase kBreaks[] = {
    {"EnterBelowY320GoesToTheTopRow", CellX(3), CellY(24), scan::Enter, 3, 1},
    {"EnterHigherUpGoesSixRowsDown", CellX(3), CellY(10), scan::Enter, 3, 16},
    {"WrapFromY330IsClampedToRow28", 400, 330, scan::A, 27, 28},
    {"WrapFromY332GoesToTheTopRow", 400, 332, scan::A, 27, 1},
};

class TextLineBreak : public ::testing::TestWithParam<BreakCase> {};

TEST_P(TextLineBreak, PutsTheNextCharacterAtTheLineStart) {
  const BreakCase& c = GetParam();
  ScriptBackend script;
  SetColors(script, 0, 15);
  script.At(0.5).Key(scan::T, 0.05);
  script.At(0.7).Click(c.x, c.y, 1, 0.1);
  script.At(1.0).Key(c.first_key, 0.1);
  script.At(1.5).Key(scan::B, 0.1);
  Accept(script, 2.0);
  script.EndAt(2.6);
  RunKelta(script);
  EXPECT_EQ(GlyphMismatch(0x7BEF, c.column, c.row, 0, 15), ""); // B
  EXPECT_TRUE(ViewsMatchGrid());
}

INSTANTIATE_TEST_SUITE_P(Breaks, TextLineBreak, ::testing::ValuesIn(kBreaks), testing::CaseName());

TEST(TextBackspace, DoesNothingAtTheLeftAndOtherwiseRestoresTheBlockFromTheSnapshot) {
  ScriptBackend script;
  testing::Paint(script, {{{3, 3}, 4}, {{2, 6}, 9}});
  SetColors(script, 0, 15);
  script.At(0.5).Key(scan::T, 0.05);
  ClickCell(script, 0.7, 2, 2); // T.x = 51
  script.At(1.0).Key(scan::Backspace, 0.1);
  script.At(1.4).Check([] { EXPECT_EQ(MousePointerX(), CellX(2)); });
  script.At(1.5).Key(scan::A, 0.1);
  script.At(2.0).Key(scan::A, 0.1);
  script.At(2.5).Key(scan::Backspace, 0.1); // the second A goes
  script.At(2.9).Check([] {
    EXPECT_EQ(MousePointerX(), CellX(2) + 56);
    EXPECT_EQ(canvas.CanvasCursor.column, 6);
    EXPECT_EQ(canvas.CanvasCursor.row, 2);
  });
  script.At(3.0).Key(scan::Backspace, 0.1); // and the first, back to the snapshot's cells
  Accept(script, 3.5);
  script.At(3.9).Move(kOffCanvasX, kOffCanvasY);
  script.EndAt(4.2);
  RunKelta(script);
  EXPECT_EQ(GridCell(3, 3), 4);
  EXPECT_EQ(GridCell(2, 6), 9);
  EXPECT_EQ(CellsOf(15).size(), 32u * 32u - 2);
  EXPECT_TRUE(icon.IconModified);
  EXPECT_EQ(canvas.CanvasCursor.column, 2);
  EXPECT_TRUE(ViewsMatchGrid());
}

// The hidden pointer moves freely: a Backspace read together with a pointer far off the
// canvas must not restore (or write) anything outside the icon, nor put the cursor off it.
TEST(TextBackspace, WithThePointerFarOffTheCanvasTouchesNoCellOutsideTheIcon) {
  ScriptBackend script;
  SetColors(script, 0, 15);
  script.At(0.5).Key(scan::T, 0.05);
  ClickCell(script, 0.7, 2, 2);
  script.At(1.0).Key(scan::A, 0.1);
  script.At(1.3).Move(639, 479); // well before the key, so the tool has read it
  script.At(1.5).KeyDown(scan::Backspace);
  script.At(1.6).KeyUp(scan::Backspace);
  Accept(script, 2.0);
  script.EndAt(2.6);
  RunKelta(script);
  EXPECT_EQ(GlyphMismatch(kA, 2, 2, 0, 15), "");
  EXPECT_GE(canvas.CanvasCursor.column, 1);
  EXPECT_LE(canvas.CanvasCursor.column, 32);
  EXPECT_GE(canvas.CanvasCursor.row, 1);
  EXPECT_LE(canvas.CanvasCursor.row, 32);
  for (int i = 0; i < 34; ++i) {
    for (auto [c, r] : {std::pair{i, 0}, {i, 33}, {0, i}, {33, i}}) {
      EXPECT_EQ(GridCell(c, r), 15) << c << "," << r; // the frame
    }
  }
  EXPECT_TRUE(ViewsMatchGrid());
}

TEST(TextEnding, ShiftEnterKeepsTheTextAndReturnsOnlyAfterShiftIsReleased) {
  ScriptBackend script;
  SetColors(script, 0, 15);
  script.At(0.5).Key(scan::T, 0.05);
  ClickCell(script, 0.7, 10, 10);
  script.At(1.0).Key(scan::A, 0.1);
  script.At(1.5).KeyDown(scan::LeftShift);
  script.At(1.55).Key(scan::Enter, 0.05);
  script.At(1.8).Check([] { EXPECT_FALSE(MousePointerVisible()); }); // still in the tool
  script.At(2.0).KeyUp(scan::LeftShift);
  script.At(2.1).Check([] {
    EXPECT_TRUE(MousePointerVisible());
    // The pointer is back where the text was placed.
    EXPECT_EQ(MousePointerX(), CellX(10));
    EXPECT_EQ(MousePointerY(), CellY(10));
  });
  script.EndAt(2.4);
  RunKelta(script);
  EXPECT_EQ(GlyphMismatch(kA, 10, 10, 0, 15), "");
  EXPECT_EQ(GridCell(canvas.CanvasCursor.column, canvas.CanvasCursor.row), 15); // no Shift paint
  EXPECT_TRUE(ViewsMatchGrid());
}

struct CancelCase {
  const char* name;
  void (*cancel)(ScriptBackend&, double);
};

void PrintTo(const CancelCase& c, std::ostream* os) {
  *os << c.name;
}

const CancelCase kCancels[] = {
    {"Esc", [](ScriptBackend& s, double at) { s.At(at).Key(scan::Esc, 0.3); }},
    {"RightButton", [](ScriptBackend& s, double at) { s.At(at).Click(200, 300, 2, 0.1); }},
};

class TextCancelled : public ::testing::TestWithParam<CancelCase> {};

TEST_P(TextCancelled, RestoresTheWholeIconAndTheScreen) {
  ScriptBackend script;
  testing::Paint(script, {{{11, 11}, 4}});
  SetColors(script, 0, 14);
  script.At(0.5).Key(scan::T, 0.05);
  ClickCell(script, 0.7, 10, 10);
  script.At(1.0).Key(scan::A, 0.1);
  script.At(1.5).Key(scan::B, 0.1);
  GetParam().cancel(script, 2.0);
  script.At(2.6).Move(kOffCanvasX, kOffCanvasY);
  testing::ExpectScreenAsBefore(script, 2.8);
  script.EndAt(3.0);
  EXPECT_EQ(RunKelta(script), -1); // the held Esc did not quit
  EXPECT_EQ(CellsOf(15).size(), 32u * 32u - 1);
  EXPECT_EQ(GridCell(11, 11), 4);
  EXPECT_TRUE(icon.IconModified); // characters were painted before the cancel
  EXPECT_TRUE(MousePointerVisible());
}

INSTANTIATE_TEST_SUITE_P(Ways, TextCancelled, ::testing::ValuesIn(kCancels), testing::CaseName());

TEST(TextCancelled, EscWhilePlacingChangesNothing) {
  ScriptBackend script;
  testing::EscWhilePicking(script, scan::T);
  testing::ExpectScreenAsBefore(script, 1.4);
  script.EndAt(1.6);
  EXPECT_EQ(RunKelta(script), -1);
  EXPECT_FALSE(icon.IconModified);
  EXPECT_EQ(MousePointerX(), kOffCanvasX); // the return point is the tool's start
  EXPECT_TRUE(MousePointerVisible());
}

// The font as the keys of a US keyboard type it: every glyph, in one run of the tool.
struct Glyph {
  char ch;
  uint16_t pattern;
};

const Glyph kFont[] = {
    {' ', 0x0000}, {'a', 0x5F6F}, {'b', 0x7BEF}, {'c', 0x7A6F}, {'d', 0x3B6B},  {'e', 0x72CF},
    {'f', 0x12CF}, {'g', 0x7B4F}, {'h', 0x5BED}, {'i', 0x7497}, {'j', 0x2B27},  {'k', 0x5EFD},
    {'l', 0x7249}, {'m', 0x5B7D}, {'n', 0x5FFD}, {'o', 0x7B6F}, {'p', 0x13EF},  {'q', 0x7F6F},
    {'r', 0x576F}, {'s', 0x79CF}, {'t', 0x2497}, {'u', 0x7B6D}, {'v', 0x2F6D},  {'w', 0x5F6D},
    {'x', 0x5AAD}, {'y', 0x25ED}, {'z', 0x72A7}, {'1', 0x749A}, {'2', 0x73E7},  {'3', 0x79A7},
    {'4', 0x49ED}, {'5', 0x79CF}, {'6', 0x7BCF}, {'7', 0x17A7}, {'8', 0x7BEF},  {'9', 0x79EF},
    {'0', 0x7B6F}, {'!', 0x2092}, {'@', 0x63EE}, {'#', 0x5F7D}, {'$', 0x2EBA},  {'%', 0x52A5},
    {'^', 0x002A}, {'&', 0x756A}, {'*', 0x0AA8}, {'(', 0x4494}, {')', 0x1491},  {'_', 0x7000},
    {'+', 0x05D0}, {'|', 0x2412}, {'-', 0x01C0}, {'=', 0x0E38}, {'\\', 0x4889}, {'{', 0x48A4},
    {'}', 0x1289}, {'[', 0x6496}, {']', 0x3493}, {';', 0x2410}, {'\'', 0x0012}, {'`', 0x0012},
    {':', 0x0410}, {'"', 0x002D}, {'<', 0x4454}, {'>', 0x1511}, {'?', 0x10D3},  {',', 0x2400},
    {'.', 0x2000}, {'/', 0x12A4}, {'~', 0x017D},
};
constexpr int kFontKeys = sizeof kFont / sizeof kFont[0]; // 67 glyphs, O and 0, ' and `
constexpr int kPerPage = 40;                              // 8 a line, 5 lines, then row 1
constexpr double kPerKey = 0.3;

// Where the k-th character from cursor (2, 1) goes: columns 2, 6, ..., 30 on rows 1, 7, ...
std::pair<int, int> PlaceOf(int k) {
  int p = k % kPerPage;
  return {2 + 4 * (p % 8), 1 + 6 * (p / 8)};
}

TEST(TextFont, EveryKeyTypesItsGlyph) {
  ScriptBackend script;
  SetColors(script, 0, 14);
  double t = testing::MoveCursor(script, 0.5, 1, 0); // (2, 1)
  script.At(t).Key(scan::T, 0.05);
  TapShift(script, t + 0.2);
  const double typing = t + 0.6;
  std::string text;
  for (const Glyph& g : kFont)
    text += g.ch;
  script.At(typing).Type(text, kPerKey);
  // Each page of 40 is checked before the next page covers it.
  auto check_page = [](int first, int last) {
    for (int k = first; k <= last; ++k) {
      auto [c, r] = PlaceOf(k);
      EXPECT_EQ(GlyphMismatch(kFont[k].pattern, c, r, 0, 14), "") << "'" << kFont[k].ch << "'";
    }
  };
  script.At(typing + kPerKey * kPerPage - 0.05).Check([&] { check_page(0, kPerPage - 1); });
  Accept(script, typing + kPerKey * kFontKeys + 0.2);
  script.EndAt(typing + kPerKey * kFontKeys + 0.8);
  RunKelta(script);
  check_page(kPerPage, kFontKeys - 1);
  EXPECT_EQ(kFontKeys, 69);
}

} // namespace
} // namespace kelta
