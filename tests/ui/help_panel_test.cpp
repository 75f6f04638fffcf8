// The help panel: each mode repaints the whole panel, headings and entries in their colours,
// the Load/Save and Move/Copy variants, and the graphics state it leaves.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "platform/devices.h"
#include "platform/graphics.h"
#include "platform/script/script_backend.h"
#include "support/kelta_run.h"
#include "ui/help_panel.h"

namespace kelta {
namespace {

using testing::ColorsIn;
using testing::PageCopy;

// The seven tables numbered in the order the cases below use: editor, file selector,
// move/copy, line, rectangle, circle, text.
HelpMode M(int n) {
  constexpr HelpMode kTables[] = {HelpMode::Editor, HelpMode::Load,      HelpMode::Move,
                                  HelpMode::Line,   HelpMode::Rectangle, HelpMode::Circle,
                                  HelpMode::Text};
  return kTables[n - 1];
}

// The hatched right-hand column the panel sits in, then body.
void OnHatchedColumn(const std::function<void()>& body) {
  testing::OnGraphicsScreen([&] {
    SetFillStyle(LtBkSlashFill, 9);
    Bar(473, 6, 633, 473);
    body();
  });
}

// The page after showing one mode alone on a fresh column.
std::vector<uint8_t> PageOfMode(int mode) {
  std::vector<uint8_t> page;
  OnHatchedColumn([&] {
    ShowHelp(M(mode));
    page = PageCopy();
  });
  return page;
}

TEST(HelpPanel, EachModeWipesWhateverModeCameBefore) {
  std::vector<std::vector<uint8_t>> alone;
  for (int mode = 1; mode <= 7; ++mode)
    alone.push_back(PageOfMode(mode));
  for (int before = 1; before <= 7; ++before) {
    for (int mode = 1; mode <= 7; ++mode) {
      OnHatchedColumn([&] {
        ShowHelp(M(before));
        ShowHelp(M(mode));
        // The panel, the column left of it and the rows down to the palette's title bar.
        for (int y = 94; y <= 243; ++y) {
          for (int x = 473; x <= 633; ++x) {
            ASSERT_EQ(PagePixel(0, x, y), alone[mode - 1][y * kScreenWidth + x])
                << "mode " << mode << " after " << before << " at " << x << "," << y;
          }
        }
      });
    }
  }
}

TEST(HelpPanel, ShowingAModeTwiceGivesTheSamePicture) {
  for (int mode = 1; mode <= 7; ++mode) {
    OnHatchedColumn([&] {
      ShowHelp(M(mode));
      std::vector<uint8_t> once = PageCopy();
      ShowHelp(M(mode));
      EXPECT_TRUE(PageCopy() == once) << mode;
    });
  }
}

struct LineColorCase {
  int mode;
  int y;
  int color;
};

void PrintTo(const LineColorCase& c, std::ostream* os) {
  *os << "mode " << c.mode << ", y " << c.y << ", colour " << c.color;
}

class HelpLineColors : public ::testing::TestWithParam<LineColorCase> {};

// Section headings white, sub-headings light green, entries light cyan.
TEST_P(HelpLineColors, LineIsInItsColour) {
  const LineColorCase c = GetParam();
  OnHatchedColumn([&] {
    ShowHelp(M(c.mode));
    std::set<int> ink = ColorsIn(474, c.y + 3, 633, c.y + 9); // capital height of the line
    ink.erase(0);
    ink.erase(9);
    EXPECT_EQ(ink, (std::set<int>{c.color}));
  });
}

INSTANTIATE_TEST_SUITE_P(Modes, HelpLineColors,
                         ::testing::Values(LineColorCase{1, 94, 15}, LineColorCase{1, 104, 11},
                                           LineColorCase{1, 184, 11}, LineColorCase{1, 197, 15},
                                           LineColorCase{1, 227, 11}, LineColorCase{2, 164, 11},
                                           LineColorCase{2, 177, 15}, LineColorCase{2, 227, 11},
                                           LineColorCase{3, 167, 15}, LineColorCase{3, 177, 10},
                                           LineColorCase{3, 187, 11}, LineColorCase{3, 197, 10},
                                           LineColorCase{4, 147, 15}, LineColorCase{4, 167, 11},
                                           LineColorCase{5, 134, 10}, LineColorCase{5, 167, 15},
                                           LineColorCase{5, 197, 11}, LineColorCase{6, 134, 10},
                                           LineColorCase{6, 167, 15}, LineColorCase{6, 187, 10},
                                           LineColorCase{6, 207, 11}, LineColorCase{7, 144, 11},
                                           LineColorCase{7, 157, 15}, LineColorCase{7, 187, 11}),
                         [](const auto& param_info) {
                           return "Mode" + std::to_string(param_info.param.mode) + "Y" +
                                  std::to_string(param_info.param.y);
                         });

// Where a mode's last line stands: nothing of the panel is drawn below it.
TEST(HelpPanel, NothingBelowAModesLastLine) {
  const int last[] = {227, 227, 217, 167, 197, 207, 187};
  for (int mode = 1; mode <= 7; ++mode) {
    OnHatchedColumn([&] {
      ShowHelp(M(mode));
      EXPECT_TRUE(ColorsIn(474, last[mode - 1] + 3, 633, last[mode - 1] + 9).contains(11));
      if (last[mode - 1] + 13 <= 238) {
        EXPECT_EQ(ColorsIn(473, last[mode - 1] + 13, 633, 238), (std::set<int>{0, 9})) << mode;
      }
    });
  }
}

// The lines of each mode, with its Load / Save or Move / Copy wording, are checked whole
// against the screen fixtures (tests/app/screens_test.cpp).

TEST(HelpPanel, UnknownModeLeavesOnlyTheHeading) {
  for (int mode : {9, 100, 255}) {
    OnHatchedColumn([&] {
      ShowHelp(static_cast<HelpMode>(mode));
      EXPECT_TRUE(ColorsIn(482, 94, 633, 103).contains(15)) << mode;
      // Below the heading and its descenders.
      EXPECT_EQ(ColorsIn(473, 107, 633, 238), (std::set<int>{0, 9})) << mode;
    });
  }
}

TEST(HelpPanel, LeavesHatchFillSmallFontAndLightCyan) {
  for (int mode = 1; mode <= 7; ++mode) {
    OnHatchedColumn([&] {
      SetTextStyle(SmallFont, HorizDir, 4);
      int small_width = TextWidth("Keyboard control:");
      SetTextStyle(DefaultFont, VertDir, 1);
      SetFillStyle(SolidFill, 3);
      ShowHelp(M(mode));
      EXPECT_EQ(GetColor(), 11);
      EXPECT_EQ(TextWidth("Keyboard control:"), small_width);
      // A bar with the fill left behind matches the column's hatch below the panel.
      Bar(10, 10, 40, 40);
      for (int y = 10; y <= 40; ++y) {
        for (int x = 10; x <= 40; ++x) {
          ASSERT_EQ(PagePixel(0, x, y), PagePixel(0, x + 480, y + 296)) << x << "," << y;
        }
      }
    });
  }
}

TEST(HelpPanel, LeavesTheMousePointerAlone) {
  OnHatchedColumn([] {
    int before = MouseDriverHideCounter();
    ShowHelp(HelpMode::Editor);
    EXPECT_EQ(MouseDriverHideCounter(), before);
  });
}

} // namespace
} // namespace kelta
