// The About box through the real main loop: what opens it and what closes it, what it
// shows, and that it leaves the screen, the icon and the pointer as they were.
#include <gtest/gtest.h>

#include <vector>

#include "canvas/colors.h"
#include "dialogs/about_box.h"
#include "platform/devices.h"
#include "platform/scancodes.h"
#include "support/kelta_run.h"
#include "ui/input.h"

namespace kelta {
namespace {

using testing::CellX;
using testing::CellY;
using testing::PageCopy;
using testing::RunKelta;

constexpr int kAboutButtonX = 580;
constexpr int kAboutButtonY = 390;

// A few painted cells under the box and one beside it, so that a missing repaint shows.
void PaintUnderTheBox(ScriptBackend& script) {
  script.At(0.5).Key(scan::F1 + 4, 0.04); // red
  double t = 0.6;
  for (auto [c, r] : std::vector<std::pair<int, int>>{{8, 7}, {16, 16}, {25, 24}, {26, 16}}) {
    script.At(t).Click(CellX(c), CellY(r), 1, 0.04);
    t += 0.1;
  }
}

// White inside, the brown outline one pixel beyond the square and the rule under the title.
bool BoxShown() {
  return PagePixel(0, 370, 130) == 15 && PagePixel(0, 128, 200) == 6 &&
         PagePixel(0, 250, 99) == 6 && PagePixel(0, 380, 200) == 6 && PagePixel(0, 250, 351) == 6 &&
         PagePixel(0, 250, 115) == 6;
}

TEST(AboutBox, AClickOnItsButtonOpensItAndEscClosesItWithoutQuitting) {
  ScriptBackend script;
  PaintUnderTheBox(script);
  std::vector<uint8_t> before;
  script.At(1.1).Move(kAboutButtonX, kAboutButtonY);
  script.At(1.3).Check([&] { before = PageCopy(); });
  script.At(1.4).Click(kAboutButtonX, kAboutButtonY, 1, 0.15);
  bool open_after_release = false, pressed = false, pointer_shown = false;
  script.At(1.9).Check([&] {
    open_after_release = BoxShown();
    pressed = PagePixel(0, 558, 385) == 7; // the button's light edge drawn flat
    pointer_shown = MousePointerVisible();
  });
  script.At(2.0).Key(scan::Esc, 0.3, 27);
  script.EndAt(2.8);
  EXPECT_EQ(RunKelta(script), -1); // still running: the held Esc did not quit
  EXPECT_TRUE(open_after_release);
  EXPECT_TRUE(pressed);
  EXPECT_TRUE(pointer_shown);
  ASSERT_FALSE(before.empty());
  EXPECT_TRUE(PageCopy() == before); // canvas, grid and button as they were
  EXPECT_EQ(MousePointerX(), kAboutButtonX);
  EXPECT_EQ(MousePointerY(), kAboutButtonY);
}

TEST(AboutBox, AClickOnTheBoxClosesItAndPaintsNothing) {
  ScriptBackend script;
  PaintUnderTheBox(script);
  const int x = CellX(12), y = CellY(12);
  std::vector<uint8_t> before;
  script.At(1.1).Move(x, y);
  script.At(1.3).Check([&] {
    icon.IconModified = false;
    before = PageCopy();
  });
  script.At(1.4).Key(scan::A, 0.05, 'a');
  bool opened = false, closed = false;
  script.At(1.8).Check([&] { opened = BoxShown(); });
  script.At(1.9).Click(x, y, 1, 0.3);
  script.At(2.1).Check([&] { closed = !BoxShown(); }); // closed at the press
  script.EndAt(2.6);
  EXPECT_EQ(RunKelta(script), -1);
  EXPECT_TRUE(opened);
  EXPECT_TRUE(closed);
  EXPECT_EQ(GridCell(12, 12), 15);
  EXPECT_FALSE(icon.IconModified);
  EXPECT_TRUE(PageCopy() == before);
  EXPECT_EQ(MousePointerX(), x);
  EXPECT_EQ(MousePointerY(), y);
}

TEST(AboutBox, WithoutAMouseOnlyEnterOrEscClosesIt) {
  ScriptOptions options;
  options.has_mouse = false;
  ScriptBackend script(options);
  script.At(0.5).Key(scan::A, 0.05, 'a');
  bool open_after_click = false, closed = false;
  script.At(0.9).Click(CellX(12), CellY(12), 1, 0.1);
  script.At(1.2).Check([&] { open_after_click = BoxShown(); });
  script.At(1.3).Key(scan::Enter, 0.1, 13);
  script.At(1.6).Check([&] { closed = !BoxShown(); });
  script.EndAt(1.8);
  EXPECT_EQ(RunKelta(script), -1);
  EXPECT_TRUE(open_after_click);
  EXPECT_TRUE(closed);
}

TEST(AboutBox, TheCursorMarkUnderTheBoxIsBackAfterwards) {
  ScriptBackend script;
  // Seven steps right and down bring the cursor to cell (8, 8), under the box.
  double t = 0.5;
  for (int k = 0; k < 7; ++k, t += 0.3) {
    script.At(t).Key(scan::Right, 0.04);
    script.At(t + 0.15).Key(scan::Down, 0.04);
  }
  std::vector<uint8_t> before;
  script.At(t).Check([&] {
    EXPECT_EQ(canvas.CanvasCursor.column, 8);
    EXPECT_EQ(canvas.CanvasCursor.row, 8);
    before = PageCopy();
  });
  script.At(t + 0.1).Key(scan::A, 0.05, 'a');
  script.At(t + 0.5).Key(scan::Enter, 0.05, 13);
  script.EndAt(t + 0.9);
  RunKelta(script);
  ASSERT_FALSE(before.empty());
  EXPECT_TRUE(PageCopy() == before);
}

// No line runs out of the box: while it is open, nothing outside its square (outline
// included) changes but the About button, shown pressed. What the box shows, the ring around
// the C included, is checked whole against the about_box fixture (tests/app/screens_test.cpp).
TEST(AboutBox, NothingIsDrawnOutsideTheBox) {
  ScriptBackend script;
  std::vector<uint8_t> before;
  script.At(0.4).Check([&] { before = PageCopy(); });
  script.At(0.5).Key(scan::A, 0.05, 'a');
  int changed = 0;
  script.At(1.0).Check([&] {
    constexpr int kFirst = kAboutLeft - 1, kLast = kAboutLeft + kAboutSide + 1;
    constexpr int kTopRow = kAboutTop - 1, kBottomRow = kAboutTop + kAboutSide + 1;
    for (int y = 0; y < kScreenHeight; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) {
        const bool in_box = x >= kFirst && x <= kLast && y >= kTopRow && y <= kBottomRow;
        const bool on_button = x >= 557 && x <= 618 && y >= 384 && y <= 398;
        if (in_box || on_button) continue;
        changed += PagePixel(0, x, y) != before[size_t(y) * kScreenWidth + x];
      }
    }
  });
  script.EndAt(1.1);
  EXPECT_EQ(RunKelta(script), -1);
  ASSERT_FALSE(before.empty());
  EXPECT_EQ(changed, 0);
}

} // namespace
} // namespace kelta
