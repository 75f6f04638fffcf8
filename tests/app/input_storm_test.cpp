// A storm of clicks through the real main loop: however many the host sends, the program
// keeps up, and a Close that comes after it is answered with the save-changes question at
// once, not after every click has been played back.
#include <gtest/gtest.h>

#include "platform/scancodes.h"
#include "support/kelta_run.h"

namespace kelta {
namespace {

using testing::CellX;
using testing::CellY;
using testing::RunKelta;

TEST(InputStorm, CloseAfterTenSecondsOfClicksAsksAtOnce) {
  ScriptBackend script;
  script.At(0.5).Move(CellX(5), CellY(5));
  // 50,000 clicks, each over in a microsecond, as xdotool sends them.
  for (int i = 0; i < 50'000; ++i) {
    script.At(0.5 + i * 0.0002).Buttons(1);
    script.At(0.5 + i * 0.0002 + 0.000001).Buttons(0);
  }
  const double end = 0.5 + 50'000 * 0.0002;
  script.At(end).Close();
  bool asked = false;
  script.At(end + 0.5).Check([&] { asked = PagePixel(0, 340, 220) == 7; });
  script.At(end + 0.6).Key(scan::N, 0.1, 'n');
  script.EndAt(end + 2);
  EXPECT_EQ(RunKelta(script), 0) << "the question was answered and the program ended";
  EXPECT_TRUE(asked) << "no save-changes question half a second after Close";
  EXPECT_EQ(GridCell(5, 5), 7);
}

} // namespace
} // namespace kelta
