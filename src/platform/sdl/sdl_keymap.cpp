// Host key positions to PC scan code set 1.
#include <SDL.h>

#include <array>

#include "platform/scancodes.h"
#include "platform/sdl/sdl_input.h"

namespace kelta {

namespace {

// Turns a host key position into a PC set-1 scan code by table lookup. The rows pair the two codes
// and are spread at compile time into an array indexed by SDL scan code, so a lookup at run time
// is a range check and one read, with no search and no state to set up first. A position without a
// row comes out as scan 0, on which SdlInput::Key sends no KeyDown or KeyUp. The lookup takes no
// account of shift state or keyboard layout; TypingForKeyDown works out separately what the key
// types.
struct KeyEntry {
  // Becomes the index into the lookup table, so the order of the rows is free but a position
  // should have one row: with two, the later one silently wins.
  SDL_Scancode sdl;
  // Must not be 0, which stands for no PC key. The 224 prefix is not part of this number; the flag
  // below carries it.
  uint8_t scan;
  // Tells apart keys that share a code: Home and keypad 7 both have scan::Home, and only Home is
  // extended. TypingForKeyDown relies on this, as Home types character 0 whatever Num Lock says,
  // while keypad 7 does so only with Num Lock off.
  bool extended;
};

// Keys that have no PC counterpart (media keys, F13 and up, Pause with its odd prefix) are
// left out on purpose: several would otherwise share codes with letter keys and run commands.
constexpr KeyEntry kKeys[] = {
    {SDL_SCANCODE_ESCAPE, scan::Esc, false},
    {SDL_SCANCODE_1, 2, false},
    {SDL_SCANCODE_2, 3, false},
    {SDL_SCANCODE_3, 4, false},
    {SDL_SCANCODE_4, 5, false},
    {SDL_SCANCODE_5, 6, false},
    {SDL_SCANCODE_6, 7, false},
    {SDL_SCANCODE_7, 8, false},
    {SDL_SCANCODE_8, 9, false},
    {SDL_SCANCODE_9, 10, false},
    {SDL_SCANCODE_0, scan::Digit0, false},
    {SDL_SCANCODE_MINUS, scan::Minus, false},
    {SDL_SCANCODE_EQUALS, scan::Equals, false},
    {SDL_SCANCODE_BACKSPACE, scan::Backspace, false},
    {SDL_SCANCODE_TAB, scan::Tab, false},
    {SDL_SCANCODE_Q, scan::Q, false},
    {SDL_SCANCODE_W, scan::W, false},
    {SDL_SCANCODE_E, scan::E, false},
    {SDL_SCANCODE_R, scan::R, false},
    {SDL_SCANCODE_T, scan::T, false},
    {SDL_SCANCODE_Y, scan::Y, false},
    {SDL_SCANCODE_U, scan::U, false},
    {SDL_SCANCODE_I, scan::I, false},
    {SDL_SCANCODE_O, scan::O, false},
    {SDL_SCANCODE_P, scan::P, false},
    {SDL_SCANCODE_LEFTBRACKET, scan::LeftBracket, false},
    {SDL_SCANCODE_RIGHTBRACKET, scan::RightBracket, false},
    {SDL_SCANCODE_RETURN, scan::Enter, false},
    {SDL_SCANCODE_LCTRL, scan::Ctrl, false},
    {SDL_SCANCODE_A, scan::A, false},
    {SDL_SCANCODE_S, scan::S, false},
    {SDL_SCANCODE_D, scan::D, false},
    {SDL_SCANCODE_F, scan::F, false},
    {SDL_SCANCODE_G, scan::G, false},
    {SDL_SCANCODE_H, scan::H, false},
    {SDL_SCANCODE_J, scan::J, false},
    {SDL_SCANCODE_K, scan::K, false},
    {SDL_SCANCODE_L, scan::L, false},
    {SDL_SCANCODE_SEMICOLON, scan::Semicolon, false},
    {SDL_SCANCODE_APOSTROPHE, scan::Apostrophe, false},
    {SDL_SCANCODE_GRAVE, scan::Backquote, false},
    {SDL_SCANCODE_LSHIFT, scan::LeftShift, false},
    {SDL_SCANCODE_BACKSLASH, scan::Backslash, false},
    {SDL_SCANCODE_NONUSHASH, scan::Backslash, false}, // the same key position on ISO boards
    {SDL_SCANCODE_Z, scan::Z, false},
    {SDL_SCANCODE_X, scan::X, false},
    {SDL_SCANCODE_C, scan::C, false},
    {SDL_SCANCODE_V, scan::V, false},
    {SDL_SCANCODE_B, scan::B, false},
    {SDL_SCANCODE_N, scan::N, false},
    {SDL_SCANCODE_M, scan::M, false},
    {SDL_SCANCODE_COMMA, scan::Comma, false},
    {SDL_SCANCODE_PERIOD, scan::Period, false},
    {SDL_SCANCODE_SLASH, scan::Slash, false},
    {SDL_SCANCODE_RSHIFT, scan::RightShift, false},
    {SDL_SCANCODE_KP_MULTIPLY, scan::KeypadStar, false},
    {SDL_SCANCODE_LALT, scan::Alt, false},
    {SDL_SCANCODE_SPACE, scan::Space, false},
    {SDL_SCANCODE_CAPSLOCK, scan::CapsLock, false},
    {SDL_SCANCODE_F1, 59, false},
    {SDL_SCANCODE_F2, 60, false},
    {SDL_SCANCODE_F3, 61, false},
    {SDL_SCANCODE_F4, 62, false},
    {SDL_SCANCODE_F5, 63, false},
    {SDL_SCANCODE_F6, 64, false},
    {SDL_SCANCODE_F7, 65, false},
    {SDL_SCANCODE_F8, 66, false},
    {SDL_SCANCODE_F9, 67, false},
    {SDL_SCANCODE_F10, scan::F10, false},
    {SDL_SCANCODE_NUMLOCKCLEAR, scan::NumLock, false},
    {SDL_SCANCODE_SCROLLLOCK, scan::ScrollLock, false},
    {SDL_SCANCODE_KP_7, scan::Home, false},
    {SDL_SCANCODE_KP_8, scan::Up, false},
    {SDL_SCANCODE_KP_9, scan::PageUp, false},
    {SDL_SCANCODE_KP_MINUS, scan::KeypadMinus, false},
    {SDL_SCANCODE_KP_4, scan::Left, false},
    {SDL_SCANCODE_KP_5, scan::Keypad5, false},
    {SDL_SCANCODE_KP_6, scan::Right, false},
    {SDL_SCANCODE_KP_PLUS, scan::KeypadPlus, false},
    {SDL_SCANCODE_KP_1, scan::End, false},
    {SDL_SCANCODE_KP_2, scan::Down, false},
    {SDL_SCANCODE_KP_3, scan::PageDown, false},
    {SDL_SCANCODE_KP_0, scan::Insert, false},
    {SDL_SCANCODE_KP_PERIOD, scan::Delete, false},
    {SDL_SCANCODE_KP_COMMA, 126, false}, // the extra keypad key of Brazilian boards
    {SDL_SCANCODE_NONUSBACKSLASH, 86, false},
    {SDL_SCANCODE_F11, scan::F11, false},
    {SDL_SCANCODE_F12, scan::F12, false},
    {SDL_SCANCODE_INTERNATIONAL2, 112, false}, // Katakana/Hiragana
    {SDL_SCANCODE_INTERNATIONAL1, 115, false}, // Ro
    {SDL_SCANCODE_INTERNATIONAL4, 121, false}, // Henkan
    {SDL_SCANCODE_INTERNATIONAL5, 123, false}, // Muhenkan
    {SDL_SCANCODE_INTERNATIONAL3, 125, false}, // Yen
    // The extended cluster.
    {SDL_SCANCODE_KP_ENTER, scan::Enter, true},
    {SDL_SCANCODE_RCTRL, scan::Ctrl, true},
    {SDL_SCANCODE_KP_DIVIDE, scan::Slash, true},
    {SDL_SCANCODE_PRINTSCREEN, scan::KeypadStar, true},
    {SDL_SCANCODE_RALT, scan::Alt, true},
    {SDL_SCANCODE_HOME, scan::Home, true},
    {SDL_SCANCODE_UP, scan::Up, true},
    {SDL_SCANCODE_PAGEUP, scan::PageUp, true},
    {SDL_SCANCODE_LEFT, scan::Left, true},
    {SDL_SCANCODE_RIGHT, scan::Right, true},
    {SDL_SCANCODE_END, scan::End, true},
    {SDL_SCANCODE_DOWN, scan::Down, true},
    {SDL_SCANCODE_PAGEDOWN, scan::PageDown, true},
    {SDL_SCANCODE_INSERT, scan::Insert, true},
    {SDL_SCANCODE_DELETE, scan::Delete, true},
    {SDL_SCANCODE_LGUI, 91, true},
    {SDL_SCANCODE_RGUI, 92, true},
    {SDL_SCANCODE_APPLICATION, 93, true},
};

// Several positions may give one code, as BACKSLASH and NONUSHASH do, so the table cannot be
// turned round to find the host key.
constexpr std::array<PcKey, SDL_NUM_SCANCODES> BuildKeyTable() {
  // The braces give each element PcKey's defaults, scan 0 and not extended, so positions that no
  // row fills already read as no PC key.
  std::array<PcKey, SDL_NUM_SCANCODES> table{};
  for (const KeyEntry& entry : kKeys)
    table[entry.sdl] = PcKey{entry.scan, entry.extended};
  return table;
}

// Being constexpr, it is built by the compiler, and a row whose index lay outside the array would
// stop the build instead of writing past its end.
constexpr std::array<PcKey, SDL_NUM_SCANCODES> kKeyTable = BuildKeyTable();

} // namespace

// F1, for example, is SDL position 58 and gives scan 59, not extended. Both the press and the
// release of a key are looked up here, so they carry the same code.
PcKey PcKeyForSdlScancode(int sdl_scancode) {
  // The parameter is a signed int, so both ends are checked before the cast below, which would
  // turn a negative number into a huge index. SDL_SCANCODE_UNKNOWN is 0 and passes, but has no row
  // and gives scan 0 as well.
  if (sdl_scancode < 0 || sdl_scancode >= SDL_NUM_SCANCODES) return {};
  return kKeyTable[static_cast<size_t>(sdl_scancode)];
}

} // namespace kelta
