// The window's input translation, without a window: key positions to PC scan codes, the
// picture's place in a window of any size and the pointer through it, typed text to code
// page 437, and what a key press types.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "platform/scancodes.h"
#include "platform/sdl/sdl_input.h"

namespace kelta {
namespace {

TEST(SdlInput, KeyPositionsGiveTheirPcScanCodes) {
  struct Case {
    SDL_Scancode sdl;
    uint8_t scan;
    bool extended;
  };
  const Case cases[] = {
      {SDL_SCANCODE_ESCAPE, scan::Esc, false},
      {SDL_SCANCODE_1, 2, false},
      {SDL_SCANCODE_0, 11, false},
      {SDL_SCANCODE_EQUALS, 13, false},
      {SDL_SCANCODE_BACKSPACE, 14, false},
      {SDL_SCANCODE_TAB, 15, false},
      {SDL_SCANCODE_Q, 16, false},
      {SDL_SCANCODE_A, scan::A, false},
      {SDL_SCANCODE_R, 19, false},
      {SDL_SCANCODE_RETURN, 28, false},
      {SDL_SCANCODE_LCTRL, 29, false},
      {SDL_SCANCODE_LSHIFT, scan::LeftShift, false},
      {SDL_SCANCODE_RSHIFT, scan::RightShift, false},
      {SDL_SCANCODE_LALT, scan::Alt, false},
      {SDL_SCANCODE_SPACE, scan::Space, false},
      {SDL_SCANCODE_F1, 59, false},
      {SDL_SCANCODE_F10, 68, false},
      {SDL_SCANCODE_F12, 88, false},
      {SDL_SCANCODE_KP_8, 72, false},
      {SDL_SCANCODE_KP_ENTER, 28, true},
      {SDL_SCANCODE_UP, scan::Up, true},
      {SDL_SCANCODE_LEFT, scan::Left, true},
      {SDL_SCANCODE_RIGHT, scan::Right, true},
      {SDL_SCANCODE_DOWN, scan::Down, true},
      {SDL_SCANCODE_HOME, 71, true},
      {SDL_SCANCODE_DELETE, 83, true},
      {SDL_SCANCODE_RCTRL, 29, true},
      {SDL_SCANCODE_RALT, scan::Alt, true},
      // No PC key: nothing, so that no media key runs a command.
      {SDL_SCANCODE_F13, 0, false},
      {SDL_SCANCODE_AUDIOPLAY, 0, false},
      {SDL_SCANCODE_UNKNOWN, 0, false},
  };
  for (const Case& c : cases) {
    const PcKey key = PcKeyForSdlScancode(c.sdl);
    EXPECT_EQ(key.scan, c.scan) << SDL_GetScancodeName(c.sdl);
    if (c.scan != 0) {
      EXPECT_EQ(key.extended, c.extended) << SDL_GetScancodeName(c.sdl);
    }
  }
  EXPECT_EQ(PcKeyForSdlScancode(-1).scan, 0);
  EXPECT_EQ(PcKeyForSdlScancode(SDL_NUM_SCANCODES).scan, 0);
}

TEST(SdlInput, ThePictureTakesTheLargestWholeScaleCentred) {
  struct Case {
    int window_width, window_height;
    Letterbox want;
  };
  const Case cases[] = {
      {640, 480, {0, 0, 640, 480}},
      {1280, 960, {0, 0, 1280, 960}},
      {1400, 1100, {60, 70, 1280, 960}},
      {900, 600, {130, 60, 640, 480}},
      {1279, 959, {319, 239, 640, 480}},
      {640, 1000, {0, 260, 640, 480}},
      // Smaller than 1 : 1: shrunk to fit, the other side in proportion.
      {320, 480, {0, 120, 320, 240}},
      {160, 120, {0, 0, 160, 120}},
      {0, 480, {0, 0, 640, 480}},
      {-5, -5, {0, 0, 640, 480}},
  };
  for (const Case& c : cases) {
    const Letterbox box = LetterboxFor(c.window_width, c.window_height);
    EXPECT_EQ((std::vector<int>{box.x, box.y, box.width, box.height}),
              (std::vector<int>{c.want.x, c.want.y, c.want.width, c.want.height}))
        << c.window_width << " x " << c.window_height;
  }
}

TEST(SdlInput, ThePointerMapsThroughTheLetterbox) {
  const Letterbox box = LetterboxFor(1400, 1100); // scale 2 at (60, 70)
  struct Case {
    int window, screen;
  };
  for (const Case& c : {Case{60, 0}, Case{61, 0}, Case{62, 1}, Case{59, -1}, Case{1339, 639}}) {
    EXPECT_EQ(ScreenFromWindow(c.window, box.x, box.width, kScreenWidth), c.screen) << c.window;
  }
  // And back to the middle of the screen pixel, which maps to it again.
  for (int screen : {0, 1, 320, 639}) {
    const int window = WindowFromScreen(screen, box.x, box.width, kScreenWidth);
    EXPECT_EQ(window, box.x + 2 * screen + 1);
    EXPECT_EQ(ScreenFromWindow(window, box.x, box.width, kScreenWidth), screen);
  }
}

TEST(SdlInput, TypedTextBecomesCodePage437) {
  struct Case {
    std::string utf8;
    std::vector<uint8_t> want;
  };
  const Case cases[] = {
      {"aZ 9~", {'a', 'Z', ' ', '9', '~'}},
      {"\xc3\xa9", {130}},                      // é
      {"\xc3\x87\xc3\xbc", {128, 129}},         // Çü
      {"\xe2\x96\x91\xe2\x96\x88", {176, 219}}, // ░█
      {"\xce\xb1\xc3\x9f", {224, 225}},         // αß
      {"\xc2\xa0", {255}},                      // no-break space
      {"\xe2\x82\xac", {}},                     // € is not in the code page
      {"\xf0\x9f\x98\x80x", {'x'}},             // nor is an emoji; what follows still is
      {"\t\x7f", {}},                           // control characters are no typed text
      {"\xc3", {}},                             // cut short
      {"\xff"
       "a",
       {'a'}}, // malformed lead byte stepped over
      {"\xc3"
       "a",
       {'a'}}, // a lead byte without its continuation
  };
  for (const Case& c : cases)
    EXPECT_EQ(Cp437FromUtf8(c.utf8), c.want) << c.utf8;
}

// What a key press puts into the BIOS buffer: the keys that type by themselves, and the text
// that follows a printable key under the key's own scan code.
TEST(SdlInput, KeysTypeWhatTheBiosWould) {
  struct Case {
    SDL_Scancode sdl;
    SDL_Keycode sym;
    uint16_t mod;
    const char* text;                               // SDL_TEXTINPUT that follows, if any
    std::vector<std::pair<uint8_t, uint8_t>> typed; // character, scan code
  };
  const Case cases[] = {
      {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 0, nullptr, {{27, 1}}},
      {SDL_SCANCODE_RETURN, SDLK_RETURN, 0, nullptr, {{13, 28}}},
      {SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LCTRL, nullptr, {{10, 28}}},
      {SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, 0, nullptr, {{8, 14}}},
      {SDL_SCANCODE_F1, SDLK_F1, 0, nullptr, {{0, 59}}},
      {SDL_SCANCODE_UP, SDLK_UP, 0, nullptr, {{0, 72}}},
      {SDL_SCANCODE_A, SDLK_a, 0, "a", {{'a', 30}}},
      {SDL_SCANCODE_A, SDLK_a, KMOD_LSHIFT, "A", {{'A', 30}}},
      {SDL_SCANCODE_C, SDLK_c, KMOD_LCTRL, "c", {{3, 46}}},    // Ctrl+C types 3, not "c"
      {SDL_SCANCODE_X, SDLK_x, KMOD_LALT, "x", {{0, 45}}},     // Alt+X: 0 and its code
      {SDL_SCANCODE_1, SDLK_1, KMOD_LALT, "1", {{0, 120}}},    // Alt+1: 120
      {SDL_SCANCODE_E, SDLK_e, KMOD_RALT, "\xe2\x82\xac", {}}, // AltGr+E: € has no byte
      {SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, 0, nullptr, {}},
  };
  for (const Case& c : cases) {
    SdlInput input;
    SDL_KeyboardEvent key = {};
    key.type = SDL_KEYDOWN;
    key.keysym.scancode = c.sdl;
    key.keysym.sym = c.sym;
    key.keysym.mod = c.mod;
    input.Key(key, 1000);
    if (c.text != nullptr) input.Text(c.text);
    std::vector<std::pair<uint8_t, uint8_t>> typed;
    bool pressed = false;
    HostEvent event;
    while (input.Take(event)) {
      if (event.kind == HostEventKind::TypedChar) typed.emplace_back(event.ch, event.scan);
      if (event.kind == HostEventKind::KeyDown)
        pressed = event.scan == PcKeyForSdlScancode(c.sdl).scan;
    }
    EXPECT_TRUE(pressed) << SDL_GetScancodeName(c.sdl);
    EXPECT_EQ(typed, c.typed) << SDL_GetScancodeName(c.sdl) << " with mod " << c.mod;
    EXPECT_EQ(input.LastPressMicros(), 1000u);
  }
}

} // namespace
} // namespace kelta
