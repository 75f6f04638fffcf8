// A request to close (the window's close button, SIGTERM, a closed terminal) through the real
// main loop: whatever tool or dialog is open ends as its Esc ends it, the save-changes question
// of Quit follows, and further requests while it is shown change nothing. After Cancel, the
// next request asks again.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "dialogs/selector_script.h"
#include "platform/scancodes.h"
#include "support/case_names.h"
#include "support/kelta_run.h"

namespace kelta {
namespace {

using namespace testing;

struct OpenCase {
  const char* name;
  std::function<void(ScriptBackend&)> open; // at 0.6, with cell (5, 5) painted
};

void PrintTo(const OpenCase& c, std::ostream* os) {
  *os << c.name;
}

class CloseRequest : public ::testing::TestWithParam<OpenCase> {};

std::vector<uint8_t> PaintedCells() {
  std::vector<uint8_t> cells(32 * 32, 15);
  cells[4 * 32 + 4] = 7;
  return cells;
}

// Two requests 0.3 s apart, as two SIGHUPs or two clicks on the close button come.
TEST_P(CloseRequest, EndsWhatIsOpenThenAsksOnceWhateverFollows) {
  ScriptBackend script;
  script.At(0.3).Click(CellX(5), CellY(5)).At(0.45).Move(kOffCanvasX, kOffCanvasY);
  script.At(0.6);
  GetParam().open(script);
  script.At(1.5).Close();
  bool asked_at_once = false;
  script.At(1.75).Check([&] { asked_at_once = PromptShown(); });
  script.At(1.8).Close();
  bool asked = false;
  std::vector<uint8_t> cells;
  script.At(2.4).Check([&] {
    asked = PromptShown();
    cells = IconCells();
  });
  script.At(2.5).Key(scan::N, 0.1, 'n');
  script.EndAt(4.0);
  EXPECT_EQ(RunKelta(script), 0) << "No to the question ends the program";
  EXPECT_TRUE(asked_at_once) << "the first request did not ask";
  EXPECT_TRUE(asked) << "the second request took the question away";
  EXPECT_EQ(cells, PaintedCells()) << "what was open painted nothing";
}

INSTANTIATE_TEST_SUITE_P(
    Open, CloseRequest,
    ::testing::Values(
        OpenCase{"MainScreen", [](ScriptBackend&) {}},
        OpenCase{"RectangleTool",
                 [](ScriptBackend& s) {
                   s.Key(scan::R);
                   s.At(0.9).Click(CellX(8), CellY(8)).At(1.1).Move(CellX(14), CellY(14));
                 }},
        OpenCase{"TextTool",
                 [](ScriptBackend& s) {
                   s.Key(scan::T);
                   s.At(0.9).Click(CellX(10), CellY(10)).At(1.1).Type("ab");
                 }},
        OpenCase{"TextToolPlacing", [](ScriptBackend& s) { s.Key(scan::T); }},
        OpenCase{"FileSelector", [](ScriptBackend& s) { s.Key(scan::S); }},
        OpenCase{"AboutBox", [](ScriptBackend& s) { s.Key(scan::A); }},
        OpenCase{"QuestionOfNewIcon", [](ScriptBackend& s) { s.Key(scan::N, 0.1, 'n'); }},
        OpenCase{"QuestionOfQuit", [](ScriptBackend& s) { Esc(s); }}),
    CaseName());

// Cancel answers the request: the editor goes on, and the next request asks again.
TEST(CloseRequestAnswered, CancelKeepsTheEditorAndTheNextRequestAsksAgain) {
  ScriptBackend script;
  script.At(0.3).Click(CellX(5), CellY(5)).At(0.45).Move(kOffCanvasX, kOffCanvasY);
  script.At(0.6).Close();
  bool first = false;
  bool gone = false;
  bool again = false;
  script.At(1.0).Check([&] { first = PromptShown(); });
  script.At(1.1);
  Esc(script);
  script.At(1.8).Check([&] { gone = !PromptShown(); });
  script.At(2.0).Close();
  script.At(2.5).Check([&] { again = PromptShown(); });
  script.At(2.6).Key(scan::N, 0.1, 'n');
  script.EndAt(4.0);
  EXPECT_EQ(RunKelta(script), 0);
  EXPECT_TRUE(first);
  EXPECT_TRUE(gone) << "Cancel did not take the question away";
  EXPECT_TRUE(again) << "the request after Cancel did not ask";
}

} // namespace
} // namespace kelta
