// What the user sees against the PNG fixtures in tests/fixtures: the main screen after
// start-up and with colours and an icon of its own, the help panel in every mode (the panel
// alone), and the About box over the canvas.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "app/main_screen.h"
#include "canvas/colors.h"
#include "dialogs/file_selector.h"
#include "platform/scancodes.h"
#include "support/case_names.h"
#include "support/kelta_run.h"
#include "support/screen_fixture.h"
#include "tools/circle_tool.h"
#include "tools/line_tool.h"
#include "tools/move_copy_tool.h"
#include "tools/rectangle_tool.h"
#include "tools/text_tool.h"
#include "ui/help_panel.h"

namespace kelta {
namespace {

using testing::ExpectPageMatchesFixture;
using testing::RunKelta;

// The main screen drawn afresh under the default colours, then body.
void OnMainScreen(const std::function<void()>& before, const std::function<void()>& body) {
  testing::OnGraphicsScreen([&] {
    before();
    DrawMainScreen();
    LoadDefaultColors();
    body();
  });
}

TEST(Screens, MainScreenAfterStartUp) {
  ScriptBackend script;
  script.At(0.5).Check([] { ExpectPageMatchesFixture("main_screen"); });
  script.EndAt(0.6);
  EXPECT_EQ(RunKelta(script), -1);
}

// The pen-colour box shows the background colour around the pen colour; the real-size box and
// the canvas show the icon's cells.
TEST(Screens, MainScreenShowsTheColoursAndTheIcon) {
  OnMainScreen(
      [] {
        colors.PenColor = 4;
        colors.BackColor = 1;
        GridCell(1, 1) = 4;
        GridCell(32, 32) = 1;
        GridCell(7, 20) = 0;
      },
      [] { ExpectPageMatchesFixture("main_screen_colors_icon"); });
}

struct HelpCase {
  const char* name;
  HelpPage (*page)();
};

void PrintTo(const HelpCase& c, std::ostream* os) {
  *os << c.name;
}

class HelpScreens : public ::testing::TestWithParam<HelpCase> {};

// The panel with a margin of the hatched column round it: only the panel's own pixels are in
// its fixture, so a change elsewhere on the screen leaves the nine alone.
constexpr testing::FixtureRegion kHelpPanel = {473, 88, 633, 243};

TEST_P(HelpScreens, PanelShowsTheMode) {
  const HelpCase& c = GetParam();
  OnMainScreen([] {},
               [&] {
                 ShowHelp(c.page());
                 testing::ExpectRegionMatchesFixture(std::string("help_") + c.name, kHelpPanel);
               });
}

INSTANTIATE_TEST_SUITE_P(
    Modes, HelpScreens,
    ::testing::Values(HelpCase{"editor", EditorHelp},
                      HelpCase{"load", [] { return FileSelectorHelp(SelectorModeKind::Load); }},
                      HelpCase{"save", [] { return FileSelectorHelp(SelectorModeKind::Save); }},
                      HelpCase{"move", [] { return MoveCopyToolHelp(MoveCopyMode::Move); }},
                      HelpCase{"copy", [] { return MoveCopyToolHelp(MoveCopyMode::Copy); }},
                      HelpCase{"line", LineToolHelp}, HelpCase{"rectangle", RectangleToolHelp},
                      HelpCase{"circle", CircleToolHelp}, HelpCase{"text", TextToolHelp}),
    testing::CaseName());

// Opened by its key over a blank icon: the box, its text and ring, and the About button shown
// pressed while the box is open.
TEST(Screens, AboutBoxOverTheCanvas) {
  ScriptBackend script;
  script.At(0.5).Key(scan::A, 0.05, 'a');
  script.At(1.0).Check([] { ExpectPageMatchesFixture("about_box"); });
  script.EndAt(1.1);
  EXPECT_EQ(RunKelta(script), -1);
}

} // namespace
} // namespace kelta
