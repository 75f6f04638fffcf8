// The main screen as drawn: frame, hatch, title, buttons, boxes, palette and help panel at
// their pixel coordinates, the bevel looks, and the pressed look of buttons while their
// command runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/main_screen.h"
#include "canvas/colors.h"
#include "canvas/palette.h"
#include "platform/devices.h"
#include "platform/scancodes.h"
#include "support/kelta_run.h"
#include "tools/move_copy_tool.h"
#include "ui/help_panel.h"
#include "ui/widgets.h"

namespace kelta {
namespace {

using testing::ColorsIn;
using testing::PageCopy;
using testing::RunKelta;

// Graphics started and the main screen drawn under the default colours, then body.
void OnMainScreen(const std::function<void()>& body, const std::function<void()>& before = {}) {
  testing::OnGraphicsScreen([&] {
    if (before) before();
    DrawMainScreen();
    LoadDefaultColors();
    body();
  });
}

TEST(MainScreen, FrameInsetsAreDarkGreyOutsideAndInsideLightGreyBetween) {
  OnMainScreen([] {
    const int expected[6] = {8, 8, 7, 7, 8, 8};
    for (int inset = 0; inset < 6; ++inset) {
      EXPECT_EQ(PagePixel(0, inset, 240), expected[inset]) << inset;
      EXPECT_EQ(PagePixel(0, 639 - inset, 240), expected[inset]) << inset;
      EXPECT_EQ(PagePixel(0, 320, inset), expected[inset]) << inset;
      EXPECT_EQ(PagePixel(0, 320, 479 - inset), expected[inset]) << inset;
    }
  });
}

TEST(MainScreen, BackgroundIsLightBlueHatchOnBlack) {
  OnMainScreen([] {
    // Strips free of text: above, below and left of the canvas, right of the palette.
    for (auto [x1, y1, x2, y2] : std::vector<std::array<int, 4>>{
             {100, 6, 470, 14}, {6, 464, 478, 473}, {6, 300, 29, 463}, {622, 244, 633, 380}}) {
      EXPECT_EQ(ColorsIn(x1, y1, x2, y2), (std::set<int>{0, 9})) << x1 << "," << y1;
    }
    EXPECT_EQ(PagePixel(0, 8, 8), 9); // the hatch follows the screen's 8 x 8 grid
    EXPECT_EQ(PagePixel(0, 9, 8), 0);
  });
}

// The title is yellow with a light-red shadow below and to the right: every red pixel left
// showing has yellow one, two or three pixels up and to the left of it. The version runs
// down the left edge in light green on the hatch.
TEST(MainScreen, TitleHasItsShadowAndTheVersionIsLightGreen) {
  OnMainScreen([] {
    int red = 0, yellow = 0;
    for (int y = 0; y <= 38; ++y) {
      for (int x = 499; x <= 633; ++x) {
        const int c = PagePixel(0, x, y);
        yellow += c == 14;
        if (c != 12) continue;
        ++red;
        bool lit = false;
        for (int d = 1; d <= 3; ++d)
          lit = lit || PagePixel(0, x - d, y - d) == 14;
        EXPECT_TRUE(lit) << "shadow pixel without its letter at " << x << "," << y;
      }
    }
    EXPECT_GT(yellow, red);
    EXPECT_GT(red, 0);
    EXPECT_EQ(ColorsIn(6, 9, 29, 463), (std::set<int>{0, 9, 10}));
    EXPECT_TRUE(ColorsIn(6, 9, 29, 100).contains(10));
    // The title ends above the labels over the two boxes, which are white.
    EXPECT_FALSE(ColorsIn(499, 39, 633, 53).contains(14));
    EXPECT_TRUE(ColorsIn(499, 40, 600, 53).contains(15));
  });
}

// The pen-colour box and the real-size box, with colours and an icon of their own, are checked
// whole against the screen fixtures (tests/app/screens_test.cpp).

TEST(MainScreen, PaletteSwatchesCarryTheirKeyInWhiteOrBlack) {
  OnMainScreen([] {
    for (int n = 0; n < 16; ++n) {
      int x = 499 + 30 * (n % 4), y = 261 + 30 * (n / 4);
      int label = n <= 9 ? 15 : 0;
      EXPECT_EQ(PagePixel(0, x, y), n) << n;
      EXPECT_EQ(ColorsIn(x, y, x + 22, y + 22), (std::set<int>{n, label})) << n;
      // Raised: white top-left, dark grey bottom-right, black outline.
      EXPECT_EQ(PagePixel(0, x - 2, y - 2), 15) << n;
      EXPECT_EQ(PagePixel(0, x + 24, y + 24), 8) << n;
      EXPECT_EQ(PagePixel(0, x - 3, y + 10), 0) << n;
    }
  });
}

TEST(MainScreen, PaletteGridLinesAndTitleBar) {
  OnMainScreen([] {
    for (int k = 0; k <= 4; ++k) {
      for (int t = 257; t <= 377; t += 8) {
        EXPECT_EQ(PagePixel(0, 495 + 30 * k, t), 15) << k << "," << t;
        EXPECT_EQ(PagePixel(0, 495 + (t - 257), 257 + 30 * k), 15) << k << "," << t;
      }
    }
    EXPECT_EQ(PagePixel(0, 495, 250), 15);
    EXPECT_EQ(PagePixel(0, 615, 250), 15);
    EXPECT_EQ(PagePixel(0, 500, 250), 8);
    EXPECT_TRUE(ColorsIn(518, 245, 614, 256).contains(14)); // "Color palette"
  });
}

TEST(MainScreen, ButtonsAreRaisedPanelsWithBlackLabelsInsideTheBlockFrame) {
  OnMainScreen([] {
    for (int i = 0; i < 6; ++i) {
      for (int x1 : {495, 557}) {
        int y1 = 384 + 14 * i, x2 = x1 + 61, y2 = y1 + 14;
        EXPECT_EQ(PagePixel(0, x1 + 1, y1 + 1), 15) << x1 << "," << i;
        EXPECT_EQ(PagePixel(0, x2 - 1, y2 - 1), 8) << x1 << "," << i;
        EXPECT_TRUE(ColorsIn(x1 + 3, y1 + 3, x2 - 3, y2 - 3).contains(0)) << x1 << "," << i;
      }
    }
    EXPECT_EQ(PagePixel(0, 556, 391), 0); // the shared outline between the columns
    EXPECT_EQ(PagePixel(0, 493, 420), 15);
    EXPECT_EQ(PagePixel(0, 492, 420), 7);
    EXPECT_EQ(PagePixel(0, 494, 420), 7);
    EXPECT_EQ(PagePixel(0, 560, 470), 15);
  });
}

// Each label's black ink stays inside its button's face (three pixels in from the outline)
// and leaves the face's last column before the dark bevel clear, so no label reads as
// touching its edge.
TEST(MainScreen, EveryLabelSitsInsideItsButtonsFace) {
  OnMainScreen([] {
    for (int i = 0; i < 6; ++i) {
      for (int x1 : {495, 557}) {
        const int y1 = 384 + 14 * i, x2 = x1 + 61, y2 = y1 + 14;
        int left = kScreenWidth, right = -1;
        for (int y = y1 + 1; y < y2; ++y) {
          for (int x = x1 + 1; x < x2; ++x) {
            if (PagePixel(0, x, y) != 0) continue;
            left = std::min(left, x);
            right = std::max(right, x);
          }
        }
        EXPECT_GE(left, x1 + 3) << "button at " << x1 << "," << y1;
        EXPECT_LE(right, x2 - 4) << "button at " << x1 << "," << y1;
      }
    }
  });
}

TEST(MainScreen, HelpPanelShowsModeOne) {
  OnMainScreen([] {
    EXPECT_TRUE(ColorsIn(482, 94, 560, 104).contains(15)); // "Keyboard control:"
    EXPECT_TRUE(ColorsIn(482, 104, 633, 194).contains(11));
    EXPECT_TRUE(ColorsIn(482, 197, 560, 206).contains(15)); // "Mouse buttons:"
  });
}

TEST(MainScreen, PressedBevelIsFlatAndRaisedOneRestoresItExactly) {
  OnMainScreen([] {
    int hidden = MouseDriverHideCounter();
    std::vector<uint8_t> raised = PageCopy();
    DrawBevel(7, 7, 495, 384, 556, 398);
    for (int x = 496; x <= 555; ++x) {
      EXPECT_EQ(PagePixel(0, x, 385), 7) << x;
      EXPECT_EQ(PagePixel(0, x, 397), 7) << x;
      EXPECT_EQ(PagePixel(0, x, 384), 0) << x; // the outline stays
    }
    for (int y = 385; y <= 397; ++y) {
      EXPECT_EQ(PagePixel(0, 496, y), 7) << y;
      EXPECT_EQ(PagePixel(0, 555, y), 7) << y;
      EXPECT_EQ(PagePixel(0, 495, y), 0) << y;
    }
    DrawBevel(15, 8, 495, 384, 556, 398);
    EXPECT_TRUE(PageCopy() == raised);
    EXPECT_EQ(MouseDriverHideCounter(), hidden);
  });
}

// A label that reached into its bevel would lose pixels to the press and the raise.
TEST(MainScreen, EveryButtonAndPaletteCellRisesBackToTheSamePicture) {
  OnMainScreen([] {
    const std::vector<uint8_t> drawn = PageCopy();
    for (int i = 0; i < 6; ++i) {
      for (int x1 : {495, 557}) {
        int y1 = 384 + 14 * i;
        DrawBevel(7, 7, x1, y1, x1 + 61, y1 + 14);
        DrawBevel(15, 8, x1, y1, x1 + 61, y1 + 14);
        EXPECT_TRUE(PageCopy() == drawn) << "button " << x1 << "," << y1;
      }
    }
    for (int n = 0; n < 16; ++n) {
      PressPaletteCell(n); // no button is down: a flash
      EXPECT_TRUE(PageCopy() == drawn) << "palette cell " << n;
    }
  });
}

TEST(MainScreen, RedrawingRaisesEveryButtonAndShowsHelpModeOneAgain) {
  std::vector<uint8_t> first;
  OnMainScreen([&] {
    first = PageCopy();
    DrawBevel(7, 7, 557, 454, 618, 468);
    DrawBevel(7, 7, 496, 258, 524, 286);
    ShowHelp(MoveCopyToolHelp(MoveCopyMode::Move));
    DrawMainScreen();
    EXPECT_TRUE(PageCopy() == first);
  });
}

TEST(MainScreen, KeepsTheColoursAndTheCursor) {
  OnMainScreen([] {
    colors.PenColor = 3;
    colors.BackColor = 12;
    canvas.CanvasCursor = {5, 9};
    DrawMainScreen();
    EXPECT_EQ(colors.PenColor, 3);
    EXPECT_EQ(colors.BackColor, 12);
    EXPECT_EQ(canvas.CanvasCursor.column, 5);
    EXPECT_EQ(canvas.CanvasCursor.row, 9);
    EXPECT_EQ(PagePixel(0, 520, 70), 3);
  });
}

// Records whether any presented frame showed a pixel in a colour.
class FrameWatch : public ScriptBackend {
 public:
  int x = 0, y = 0;
  uint32_t rgb = 0;
  bool seen = false;
  void Present(const Frame& frame, std::span<const ScreenRect> changed) override {
    if (frame.At(x, y) == rgb) seen = true;
    ScriptBackend::Present(frame, changed);
  }
};

constexpr uint32_t kLightGrey = 0xAAAAAA;

TEST(MainScreen, NewIconButtonShowsFlatWhileItsCommandRuns) {
  FrameWatch script;
  script.x = 496; // the top-left bevel, white when raised
  script.y = 385;
  script.rgb = kLightGrey;
  script.At(0.5).Check([&] { script.seen = false; });
  script.At(0.6).Key(scan::N, 0.05);
  script.EndAt(1.0);
  RunKelta(script);
  EXPECT_TRUE(script.seen);
  EXPECT_EQ(PagePixel(0, 496, 385), 15);
}

TEST(MainScreen, QuickDosButtonShowsFlatWhileTheInterpreterRuns) {
  ScriptBackend script;
  int during = -1;
  script.on_run_program = [&](const std::string&) { during = PagePixel(0, 496, 455); };
  script.At(0.5).Key(scan::Q, 0.1);
  script.EndAt(1.0);
  RunKelta(script);
  EXPECT_EQ(during, 7);
  EXPECT_EQ(PagePixel(0, 496, 455), 15);
}

TEST(MainScreen, PressedPaletteCellIsFloodedWithItsColourUntilRelease) {
  ScriptBackend script;
  // Colour 0's cell: its bevel goes black while the button is held.
  script.At(0.5).Move(510, 270).Buttons(1);
  script.At(0.7).Check([] {
    EXPECT_EQ(PagePixel(0, 497, 259), 0);
    EXPECT_EQ(PagePixel(0, 523, 285), 0);
    EXPECT_EQ(PagePixel(0, 496, 270), 0); // outline intact
  });
  script.At(0.8).Buttons(0);
  script.EndAt(1.1);
  RunKelta(script);
  EXPECT_EQ(PagePixel(0, 497, 259), 15);
  EXPECT_EQ(PagePixel(0, 523, 285), 8);
  EXPECT_EQ(MouseDriverHideCounter(), 0);
}

} // namespace
} // namespace kelta
