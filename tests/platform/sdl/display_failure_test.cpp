// The line that says why there is no window names what was found (the variable and its
// value, the X server's answer, SDL's words) and what to do about it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sdl/display_failure.h"

namespace kelta {
namespace {

// The rows fill DisplayFailure by position: the step, the values of SDL_VIDEODRIVER, DISPLAY and
// WAYLAND_DISPLAY, whether the X server answered, and SDL's words. An empty string is a variable
// that is not set, and nullopt goes with the rows that have no DISPLAY to ask about.
TEST(DisplayFailure, SaysWhyAndWhatToDo) {
  struct Case {
    const char* name;
    DisplayFailure failure;
    // Pieces that must each occur somewhere in the text; their order and the words between them
    // are left open.
    std::vector<std::string> says;
  };
  // Neighbouring rows differ in few fields, so a wrong branch shows: false for :97 gives the
  // refusal, true for :0 gives the server that answers but fails, and :1 beside wayland-0 must
  // still name DISPLAY.
  const Case cases[] = {
      {"nothing set",
       {DisplayStep::VideoDriver, "", "", "", std::nullopt, "KMSDRM not available"},
       {"DISPLAY and WAYLAND_DISPLAY are not set", "(SDL: KMSDRM not available)",
        "Start Kelta from a desktop session", "DISPLAY=:0"}},
      {"X server refused",
       {DisplayStep::VideoDriver, "", ":97", "", false, "x11,KMSDRM not available"},
       {"X server of DISPLAY=:97 is not running or refused", "(SDL: x11,KMSDRM",
        "set DISPLAY (and XAUTHORITY)"}},
      {"X server answers, SDL fails",
       {DisplayStep::VideoDriver, "", ":0", "", true, "odd"},
       {"DISPLAY=:0 answers, but SDL could not use it", "(SDL: odd)"}},
      {"X wins over Wayland",
       {DisplayStep::VideoDriver, "", ":1", "wayland-0", false, ""},
       {"DISPLAY=:1"}},
      {"Wayland only",
       {DisplayStep::VideoDriver, "", "", "wayland-0", std::nullopt, "w"},
       {"WAYLAND_DISPLAY=wayland-0 did not let Kelta in", "(SDL: w)"}},
      {"driver named",
       {DisplayStep::VideoDriver, "foo", ":0", "", true, "foo not available"},
       {"SDL_VIDEODRIVER=foo names no video driver", "Unset SDL_VIDEODRIVER"}},
      {"no window",
       {DisplayStep::Window, "", ":0", "", true, "BadAlloc"},
       {"would not give Kelta its window", "(SDL: BadAlloc)", "Try another display"}},
  };
  for (const Case& c : cases) {
    const std::string text = DisplayFailureText(c.failure);
    for (const std::string& part : c.says)
      EXPECT_NE(text.find(part), std::string::npos) << c.name << ": " << text;
    EXPECT_EQ(text.find('\n'), std::string::npos) << c.name << ": one line";
  }
  // Without SDL's words, no empty brackets.
  EXPECT_EQ(DisplayFailureText({}).find("(SDL"), std::string::npos);
}

} // namespace
} // namespace kelta
