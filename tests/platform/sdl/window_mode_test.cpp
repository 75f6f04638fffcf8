// The window's size at start, where the picture sits in a window, and Alt+Enter.
#include <gtest/gtest.h>

#include <vector>

#include "platform/sdl/window_mode.h"

namespace kelta {
namespace {

// Asks for one whole scale; the other options keep their defaults, which the rows written {} test
// by themselves.
WindowOptions Fixed(int scale) {
  WindowOptions options;
  options.scale = scale;
  return options;
}
// Lets the scale be a fraction: 768 / 480 = 1.6 makes the picture 1024 wide.
WindowOptions Fit() {
  WindowOptions options;
  options.fit = true;
  return options;
}

// Without fit the scale is the largest whole one both sides allow: 1366 x 768 has room for 2
// across but 1 down, so 640 x 480 sits at ((1366 - 640) / 2, (768 - 480) / 2) = (363, 144). A
// fixed scale is an upper limit, and a window too small for 640 x 480 shrinks the picture in
// proportion.
TEST(WindowMode, PictureBoxInAWindow) {
  struct Case {
    const char* name;
    WindowOptions options;
    int window_width, window_height;
    int x, y, width, height;
  };
  const Case cases[] = {
      {"1366 x 768: scale 1, letterboxed", {}, 1366, 768, 363, 144, 640, 480},
      {"room for two", {}, 1400, 1100, 60, 70, 1280, 960},
      {"fixed scale 1 in room for two", Fixed(1), 1400, 1100, 380, 310, 640, 480},
      {"fixed scale 3 where it does not fit: the largest that does", Fixed(3), 1366, 768, 363, 144,
       640, 480},
      {"too small for 1 : 1 shrinks", {}, 320, 300, 0, 30, 320, 240},
      {"fit on 1366 x 768 fills the height", Fit(), 1366, 768, 171, 0, 1024, 768},
      {"fit on a tall window fills the width", Fit(), 800, 1000, 0, 200, 800, 600},
      {"fit at a whole scale", Fit(), 1280, 960, 0, 0, 1280, 960},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Letterbox box = LetterboxFor(c.window_width, c.window_height, c.options);
    EXPECT_EQ(std::vector<int>({box.x, box.y, box.width, box.height}),
              std::vector<int>({c.x, c.y, c.width, c.height}));
  }
  // 1024 / 640 is 1.6, while 1280 / 640 is 2; the call without options takes scale 1.
  EXPECT_FALSE(IsWholeScale(LetterboxFor(1366, 768, Fit())));
  EXPECT_TRUE(IsWholeScale(LetterboxFor(1280, 960, Fit())));
  EXPECT_TRUE(IsWholeScale(LetterboxFor(1366, 768)));
}

// The usable area limits the scale, and 0 x 0 stands for an unknown desktop, where a fixed scale
// is taken as it is: 3 gives 1920 x 1440. Fit rounds to the nearest pixel, 740 * 640 / 480 =
// 986.67 to 987, and does not start below 640 x 480.
TEST(WindowMode, StartWindowSize) {
  struct Case {
    const char* name;
    WindowOptions options;
    int usable_width, usable_height;
    int width, height;
  };
  const Case cases[] = {
      {"largest whole scale", {}, 1400, 1100, 1280, 960},
      {"1366 x 740 gives scale 1", {}, 1366, 740, 640, 480},
      {"fixed scale that fits", Fixed(2), 1400, 1100, 1280, 960},
      {"fixed scale larger than the desktop: the largest that fits", Fixed(2), 1024, 768, 640, 480},
      {"fixed scale 16 on a small desktop", Fixed(16), 1366, 740, 640, 480},
      {"fixed scale, desktop unknown", Fixed(3), 0, 0, 1920, 1440},
      {"desktop unknown", {}, 0, 0, 640, 480},
      {"fit: the largest box of the picture's shape", Fit(), 1366, 740, 987, 740},
      {"fit on a desktop smaller than the picture", Fit(), 600, 400, 640, 480},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const WindowSize size = StartWindowSize(c.options, c.usable_width, c.usable_height);
    EXPECT_EQ(size.width, c.width);
    EXPECT_EQ(size.height, c.height);
  }
}

// One Alt+Enter is one toggle: its repeats and its release are the window's, even when Alt
// is let go first; Enter alone, before and after, reaches the program.
TEST(WindowMode, AltEnterTogglesOnceAndNeverReachesTheProgramAsEnter) {
  // One key event: is_enter false is another key, here Alt, down false is a release, and alt tells
  // whether Alt is held at that moment.
  struct Step {
    bool is_enter, down, repeat, alt;
    WindowKey want;
  };
  // The same event gets different answers by what came before: the release of Enter passes after a
  // plain press and is swallowed after a toggle.
  const Step steps[] = {
      {true, true, false, false, WindowKey::Pass},     // Enter
      {true, false, false, false, WindowKey::Pass},    // its release
      {false, true, false, true, WindowKey::Pass},     // Alt
      {true, true, false, true, WindowKey::Toggle},    // Alt+Enter
      {true, true, true, true, WindowKey::Swallow},    // held: repeats
      {false, false, false, false, WindowKey::Pass},   // Alt let go
      {true, true, true, false, WindowKey::Swallow},   // still the same press
      {true, false, false, false, WindowKey::Swallow}, // its release
      {true, true, false, false, WindowKey::Pass},     // a new Enter
      {true, false, false, false, WindowKey::Pass},
      {true, true, true, true, WindowKey::Pass}, // a repeat is no new press
  };
  // One state runs through all the steps, since it has to remember that the held Enter belongs to
  // the window.
  WindowKeyState state;
  int n = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(n++);
    EXPECT_EQ(WindowKeyFor(state, step.is_enter, step.down, step.repeat, step.alt), step.want);
  }
}

} // namespace
} // namespace kelta
