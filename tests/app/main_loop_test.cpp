// The editor spine through the real main loop: painting, the keyboard cursor, New Icon,
// Quick DOS, Quit and the screen buttons.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "canvas/colors.h"
#include "platform/devices.h"
#include "platform/scancodes.h"
#include "support/case_names.h"
#include "support/kelta_run.h"
#include "ui/input.h"

namespace kelta {
namespace {

using testing::CellPixel;
using testing::CellX;
using testing::CellY;
using testing::kOffCanvasX;
using testing::kOffCanvasY;
using testing::RunKelta;

TEST(MainLoop, StartsWithABlankWhiteIconInBothViews) {
  ScriptBackend script;
  script.EndAt(0.5);
  EXPECT_EQ(RunKelta(script), -1);
  for (int c : {1, 16, 32}) {
    for (int r : {2, 17, 31}) {
      EXPECT_EQ(CellPixel(c, r), 15);
      EXPECT_EQ(PagePixel(0, 572 + c, 55 + r), 15);
    }
  }
  // Grid lines at x = 30 + 14k, y = 15 + 14k are black.
  EXPECT_EQ(PagePixel(0, 44, 100), 0);
  EXPECT_EQ(PagePixel(0, 100, 463), 0);
  EXPECT_FALSE(icon.IconModified);
  EXPECT_EQ(MouseDriverHideCounter(), 0);
}

// After a long idle spell the loop waits between its reads; a key that the pass's own
// keyboard flush takes in must still be answered on that pass, not after a wait per read.
TEST(MainLoop, AKeyAfterALongIdleSpellIsAnsweredAtOnce) {
  // Presses a few milliseconds apart land in the waits of different reads of the pass.
  for (double at = 3.0; at < 3.02; at += 0.0013) {
    ScriptBackend script;
    script.At(at).Key(scan::F1 + 1, 0.05); // F2
    script.At(at + 0.002).Check([at] {
      EXPECT_EQ(PagePixel(0, 524, 71), 1) << "pen colour box, press at " << at;
    });
    script.EndAt(at + 0.2);
    RunKelta(script);
  }
}

TEST(MainLoop, HeldLeftButtonPaintsOnceAndDoesNotRedrawAPaintedCell) {
  ScriptBackend script;
  script.At(0.5).Move(CellX(3), CellY(4)).Buttons(1);
  script.At(0.7).Check([] {
    EXPECT_EQ(GridCell(3, 4), 7);
    PutPixel(CellX(3) + 2, CellY(4), 2); // a redraw of the cell would remove this
  });
  script.At(1.0).Check([] { EXPECT_EQ(PagePixel(0, CellX(3) + 2, CellY(4)), 2); });
  script.At(1.1).Move(CellX(4), CellY(4)).At(1.3).Buttons(0);
  script.EndAt(1.6);
  RunKelta(script);
  EXPECT_EQ(GridCell(4, 4), 7);
  EXPECT_EQ(CellPixel(4, 4), 7);
  EXPECT_EQ(PagePixel(0, 572 + 4, 55 + 4), 7);
  EXPECT_TRUE(icon.IconModified);
}

TEST(MainLoop, ShiftAndArrowsPaintATrailThatWraps) {
  ScriptBackend script;
  script.At(0.5).KeyDown(scan::LeftShift);
  script.At(0.6).Key(scan::Left, 0.04).At(0.9).Key(scan::Left, 0.04);
  script.At(1.2).Key(scan::Up, 0.04);
  script.At(1.5).KeyUp(scan::LeftShift);
  script.EndAt(1.8);
  RunKelta(script);
  EXPECT_EQ(canvas.CanvasCursor.column, 31);
  EXPECT_EQ(canvas.CanvasCursor.row, 32);
  for (auto [c, r] : std::vector<std::pair<int, int>>{{1, 1}, {32, 1}, {31, 1}, {31, 32}}) {
    EXPECT_EQ(GridCell(c, r), 7) << c << "," << r;
  }
  EXPECT_EQ(GridCell(30, 1), 15);
  EXPECT_EQ(GridCell(2, 1), 15);
}

TEST(MainLoop, OnTheCanvasShiftPaintsNothingAndArrowsSkipTheThrottle) {
  ScriptBackend script;
  script.At(0.5).Move(CellX(20), CellY(20));
  script.At(0.6).KeyDown(scan::LeftShift).At(0.8).KeyUp(scan::LeftShift);
  script.At(1.0).KeyDown(scan::Right).At(1.3).KeyUp(scan::Right);
  script.EndAt(1.6);
  RunKelta(script);
  EXPECT_EQ(GridCell(1, 1), 15);
  EXPECT_FALSE(icon.IconModified);
  // Off the canvas 0.3 s would allow at most four steps.
  int moved = (canvas.CanvasCursor.column - 1 + 32) % 32;
  EXPECT_GT(moved, 5);
  // The mark is hidden while the pointer is on the canvas.
  EXPECT_EQ(CellPixel(1, 1), 15);
  EXPECT_EQ(PagePixel(0, 30, 15), 0);
}

struct ThrottleCase {
  const char* name;
  uint64_t start_time_of_day_us;
};

void PrintTo(const ThrottleCase& c, std::ostream* os) {
  *os << c.name;
}

class ArrowThrottle : public ::testing::TestWithParam<ThrottleCase> {};

TEST_P(ArrowThrottle, HeldArrowMovesAtMostOncePerEightHundredths) {
  ScriptOptions options;
  options.start_time_of_day_us = GetParam().start_time_of_day_us;
  ScriptBackend script(options);
  script.At(0.5).KeyDown(scan::Right).At(1.5).KeyUp(scan::Right);
  script.EndAt(1.8);
  RunKelta(script);
  int moved = canvas.CanvasCursor.column - 1;
  EXPECT_LE(moved, 13); // 1 s / 0.08 s, and one at the press
  EXPECT_GE(moved, 7);  // the clock's 5.5-hundredths steps make it about 9
}

INSTANTIATE_TEST_SUITE_P(Clock, ArrowThrottle,
                         ::testing::Values(ThrottleCase{"Noon", 12ull * 3600 * 1'000'000},
                                           ThrottleCase{"AcrossMidnight",
                                                        (86'400ull - 1) * 1'000'000}),
                         testing::CaseName());

TEST(MainLoop, TheCursorMarkContrastsWithItsCell) {
  ScriptBackend script;
  script.At(0.5).Key(scan::Right, 0.04);
  script.EndAt(0.8);
  RunKelta(script);
  // White cell (2, 1): black X and outline; the cell it left has its black grid back.
  int x0 = 14 * 2 + 16, y0 = 14 * 1 + 1;
  EXPECT_EQ(PagePixel(0, x0 + 7, y0 + 7), 0);
  EXPECT_EQ(PagePixel(0, x0 + 1, y0 + 2), 15);
  EXPECT_EQ(PagePixel(0, 14 * 1 + 16 + 7, y0 + 7), 15);
}

TEST(MainLoop, HeldCommandKeyRepeatsOnEveryPass) {
  ScriptBackend script;
  script.At(0.5).KeyDown(scan::N);
  // Each New Icon redraws the whole canvas, so a mark put on it is gone on the next pass.
  for (double t : {0.7, 0.9, 1.1}) {
    script.At(t).Check([] { PutPixel(CellX(5) + 2, CellY(5), 4); });
    script.At(t + 0.1).Check([] { EXPECT_EQ(PagePixel(0, CellX(5) + 2, CellY(5)), 15); });
  }
  script.At(1.3).KeyUp(scan::N);
  script.At(1.4).Check([] { PutPixel(CellX(5) + 2, CellY(5), 4); });
  script.EndAt(1.7);
  RunKelta(script);
  EXPECT_EQ(PagePixel(0, CellX(5) + 2, CellY(5)), 4); // released: no more redraws
}

TEST(MainLoop, NewIconOnAnUnchangedIconClearsAndKeepsTheCursor) {
  ScriptBackend script;
  script.At(0.5).Key(scan::Down, 0.04).At(0.7).Key(scan::Down, 0.04);
  script.At(0.9).Click(CellX(9), CellY(9));
  script.At(1.1).Move(kOffCanvasX, kOffCanvasY);
  script.At(1.2).Check([] {
    EXPECT_EQ(GridCell(9, 9), 7);
    icon.IconModified = false; // as if just saved: no question asked
  });
  script.At(1.3).Key(scan::N, 0.04);
  script.EndAt(1.6);
  RunKelta(script);
  EXPECT_EQ(GridCell(9, 9), 15);
  EXPECT_EQ(CellPixel(9, 9), 15);
  EXPECT_EQ(canvas.CanvasCursor.row, 3);
  EXPECT_EQ(canvas.CanvasCursor.column, 1);
  EXPECT_FALSE(icon.IconModified);
}

TEST(MainLoop, QuickDosRunsTheInterpreterAndRestoresTheScreen) {
  ScriptOptions options;
  options.env = {{"comspec", "/bin/sh"}};
  ScriptBackend script(options);
  std::vector<uint32_t> before;
  bool text_mode_during_run = false;
  script.on_run_program = [&](const std::string&) {
    text_mode_during_run = !GraphicsActive() && !script.DisplayOpen();
  };
  script.At(0.5).Click(CellX(2), CellY(2)).At(0.6).Move(kOffCanvasX, kOffCanvasY);
  script.At(0.8).Check([&] { before = CaptureScreen(); });
  script.At(0.9).Key(scan::Q, 0.2);
  script.EndAt(1.5);
  RunKelta(script);
  EXPECT_EQ(script.ProgramsRun(), (std::vector<std::string>{"/bin/sh"}));
  EXPECT_TRUE(text_mode_during_run);
  EXPECT_EQ(script.TextLines(), (std::vector<std::string>{"Type EXIT to return to Kelta..."}));
  EXPECT_TRUE(GraphicsActive());
  std::vector<uint32_t> after = CaptureScreen();
  ASSERT_EQ(before.size(), after.size());
  EXPECT_TRUE(before == after);
  EXPECT_EQ(ShownColor(15), 0xFFFFFFu);
  EXPECT_EQ(ShownColor(7), 0xAAAAAAu);
  EXPECT_EQ(GridCell(2, 2), 7);
}

TEST(MainLoop, EscEndsWithABlackScreenAndExitCodeZero) {
  ScriptBackend script;
  script.At(0.5).Click(CellX(2), CellY(2));
  script.At(0.7).Move(kOffCanvasX, kOffCanvasY).At(0.8).Check([] { icon.IconModified = false; });
  script.At(0.9).Key(scan::Esc, 0.05);
  EXPECT_EQ(RunKelta(script), 0);
  const uint8_t* page = PageData(0);
  for (int i = 0; i < kScreenWidth * kScreenHeight; ++i)
    ASSERT_EQ(page[i], 0) << i;
}

struct ButtonRowCase {
  int x;
  int y;
  int expected_exit;
};

void PrintTo(const ButtonRowCase& c, std::ostream* os) {
  *os << "(" << c.x << ", " << c.y << ") exits " << c.expected_exit;
}

class BottomRow : public ::testing::TestWithParam<ButtonRowCase> {};

TEST_P(BottomRow, Row467QuitsOnlyBelowQuit) {
  ScriptBackend script;
  script.At(0.5).Click(GetParam().x, GetParam().y);
  script.EndAt(1.0);
  EXPECT_EQ(RunKelta(script), GetParam().expected_exit);
}

INSTANTIATE_TEST_SUITE_P(Buttons, BottomRow,
                         ::testing::Values(ButtonRowCase{520, 467, -1}, ButtonRowCase{580, 467, 0},
                                           ButtonRowCase{617, 454, 0}, ButtonRowCase{618, 460, -1}),
                         [](const auto& param_info) {
                           return "X" + std::to_string(param_info.param.x) + "Y" +
                                  std::to_string(param_info.param.y);
                         });

// The program's own line, then the host's reason when it has one; a failure, so exit code 1.
TEST(MainLoop, NoDisplayMeansNoVgaAdapter) {
  const std::string own = "Kelta requires the VGA compatible graphics card.";
  for (const std::string reason : {"", "DISPLAY is not set. Start Kelta on the desktop."}) {
    ScriptOptions options;
    options.has_display = false;
    options.no_display_reason = reason;
    ScriptBackend script(options);
    EXPECT_EQ(RunKelta(script), 1);
    std::vector<std::string> expected = {own};
    if (!reason.empty()) expected.push_back(reason);
    EXPECT_EQ(script.TextLines(), expected) << reason;
  }
}

} // namespace
} // namespace kelta
