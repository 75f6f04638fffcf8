// Host key positions to PC scan code set 1, and Unicode to code page 437 for typed text.
#include <SDL.h>

#include <array>

#include "platform/scancodes.h"
#include "platform/sdl/sdl_backend.h"

namespace kelta {

namespace {

struct KeyEntry {
  SDL_Scancode sdl;
  uint8_t scan;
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

constexpr std::array<PcKey, SDL_NUM_SCANCODES> BuildKeyTable() {
  std::array<PcKey, SDL_NUM_SCANCODES> table{};
  for (const KeyEntry &entry : kKeys)
    table[entry.sdl] = PcKey{entry.scan, entry.extended};
  return table;
}

constexpr std::array<PcKey, SDL_NUM_SCANCODES> kKeyTable = BuildKeyTable();

// Code page 437, bytes 128..255, as Unicode code points.
constexpr uint16_t kCp437High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

} // namespace

PcKey PcKeyForSdlScancode(int sdl_scancode) {
  if (sdl_scancode < 0 || sdl_scancode >= SDL_NUM_SCANCODES) return {};
  return kKeyTable[static_cast<size_t>(sdl_scancode)];
}

bool Cp437FromCodePoint(uint32_t code_point, uint8_t &byte) {
  if (code_point >= 32 && code_point < 127) {
    byte = static_cast<uint8_t>(code_point);
    return true;
  }
  for (int i = 0; i < 128; ++i) {
    if (kCp437High[i] == code_point) {
      byte = static_cast<uint8_t>(128 + i);
      return true;
    }
  }
  return false;
}

} // namespace kelta
