// The help panel: each mode repaints the whole panel and the graphics state it leaves; what
// each mode shows is in the panel's fixtures.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/main_screen.h"
#include "dialogs/file_selector.h"
#include "platform/devices.h"
#include "platform/graphics.h"
#include "platform/script/script_backend.h"
#include "support/kelta_run.h"
#include "tools/circle_tool.h"
#include "tools/line_tool.h"
#include "tools/move_copy_tool.h"
#include "tools/rectangle_tool.h"
#include "tools/text_tool.h"
#include "ui/help_panel.h"

namespace kelta {
namespace {

using testing::ColorsIn;
using testing::PageCopy;

// The seven pages numbered in the order the cases below use: editor, file selector,
// move/copy, line, rectangle, circle, text.
HelpPage M(int n) {
  switch (n) {
  case 1:
    return EditorHelp();
  case 2:
    return FileSelectorHelp(SelectorModeKind::Load);
  case 3:
    return MoveCopyToolHelp(MoveCopyMode::Move);
  case 4:
    return LineToolHelp();
  case 5:
    return RectangleToolHelp();
  case 6:
    return CircleToolHelp();
  default:
    return TextToolHelp();
  }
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

// The lines of each mode, with its Load / Save or Move / Copy wording, their colours and where
// they stand, are checked pixel by pixel against the panel's fixtures (tests/app/screens_test.cpp).

TEST(HelpPanel, AnEmptyPageLeavesOnlyTheHeading) {
  for (int mode = 1; mode <= 7; ++mode) {
    OnHatchedColumn([&] {
      ShowHelp(M(mode));
      ShowHelp({});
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
    ShowHelp(EditorHelp());
    EXPECT_EQ(MouseDriverHideCounter(), before);
  });
}

} // namespace
} // namespace kelta
