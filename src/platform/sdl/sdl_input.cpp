// Host input of the SDL window turned into the PC's: key positions into set-1 scan codes and
// what each key puts into the BIOS type-ahead buffer, text into code page 437, the pointer
// into screen pixels through the letterbox.
#include "platform/sdl/sdl_input.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/code_page_437.h"
#include "platform/scancodes.h"

namespace kelta {

namespace {

HostEvent MakeEvent(HostEventKind kind) {
  HostEvent event;
  event.kind = kind;
  return event;
}

// What a key press puts into the BIOS type-ahead buffer by itself. Printable keys leave it
// to SDL_TEXTINPUT, which follows the user's keyboard layout and dead keys.
enum class KeyTyping : uint8_t { FromText, Nothing, Typed };

struct Typing {
  KeyTyping kind = KeyTyping::FromText;
  uint8_t ch = 0;
  uint8_t scan = 0;
};

Typing Typed(uint8_t ch, uint8_t scan_code) {
  return {KeyTyping::Typed, ch, scan_code};
}

bool IsModifierOrLock(SDL_Scancode code) {
  switch (code) {
  case SDL_SCANCODE_LCTRL:
  case SDL_SCANCODE_RCTRL:
  case SDL_SCANCODE_LSHIFT:
  case SDL_SCANCODE_RSHIFT:
  case SDL_SCANCODE_LALT:
  case SDL_SCANCODE_RALT:
  case SDL_SCANCODE_LGUI:
  case SDL_SCANCODE_RGUI:
  case SDL_SCANCODE_APPLICATION:
  case SDL_SCANCODE_CAPSLOCK:
  case SDL_SCANCODE_NUMLOCKCLEAR:
  case SDL_SCANCODE_SCROLLLOCK:
  case SDL_SCANCODE_PRINTSCREEN:
    return true;
  default:
    return false;
  }
}

bool IsKeypadNavigation(SDL_Scancode code) {
  return code >= SDL_SCANCODE_KP_1 && code <= SDL_SCANCODE_KP_PERIOD;
}

// What the BIOS reports for Alt with a key of the main block (character 0 and this code);
// 0 when it reports nothing.
uint8_t AltScanCode(SDL_Scancode code, uint8_t make_code) {
  if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z) return make_code;
  // The digit row, minus and equals have codes of their own from 120 on.
  if (make_code >= scan::Digit1 && make_code <= scan::Equals) return make_code + 118;
  return 0;
}

Typing TypingForKeyDown(const SDL_Keysym& sym, PcKey key) {
  const bool ctrl = (sym.mod & KMOD_CTRL) != 0;
  const bool shift = (sym.mod & KMOD_SHIFT) != 0;
  // Only the left Alt: the right one is AltGr on many layouts and types characters.
  const bool alt = (sym.mod & KMOD_LALT) != 0;
  switch (sym.scancode) {
  case SDL_SCANCODE_ESCAPE:
    return Typed(27, key.scan);
  case SDL_SCANCODE_RETURN:
  case SDL_SCANCODE_KP_ENTER:
    return Typed(ctrl ? 10 : 13, key.scan);
  case SDL_SCANCODE_BACKSPACE:
    return Typed(ctrl ? 127 : 8, key.scan);
  case SDL_SCANCODE_TAB:
    return Typed(shift ? 0 : 9, key.scan);
  case SDL_SCANCODE_SPACE:
    return Typed(' ', key.scan);
  default:
    break;
  }
  if (key.scan == 0) return {};
  if (IsModifierOrLock(sym.scancode)) return {KeyTyping::Nothing};
  if (sym.scancode >= SDL_SCANCODE_F1 && sym.scancode <= SDL_SCANCODE_F12) {
    return Typed(0, key.scan);
  }
  if (key.extended && key.scan >= scan::Home && key.scan <= scan::Delete) {
    return Typed(0, key.scan);
  }
  if (IsKeypadNavigation(sym.scancode) && (sym.mod & KMOD_NUM) == 0) return Typed(0, key.scan);
  if (ctrl && !alt) {
    if (sym.sym >= 'a' && sym.sym <= 'z')
      return Typed(static_cast<uint8_t>(sym.sym & 31), key.scan);
    return {KeyTyping::Nothing};
  }
  if (alt && !ctrl) {
    const uint8_t code = AltScanCode(sym.scancode, key.scan);
    if (code != 0) return Typed(0, code);
    return {KeyTyping::Nothing};
  }
  return {};
}

// Next code point of a UTF-8 string; false at its end. Malformed bytes are stepped over
// and reported as code point 0xFFFD, which code page 437 does not have.
bool NextCodePoint(const unsigned char*& p, uint32_t& code_point) {
  if (*p == 0) return false;
  const unsigned char lead = *p++;
  int extra = 0;
  if (lead < 0x80) {
    code_point = lead;
    return true;
  } else if ((lead & 0xE0) == 0xC0) {
    code_point = lead & 0x1Fu;
    extra = 1;
  } else if ((lead & 0xF0) == 0xE0) {
    code_point = lead & 0x0Fu;
    extra = 2;
  } else if ((lead & 0xF8) == 0xF0) {
    code_point = lead & 0x07u;
    extra = 3;
  } else {
    code_point = 0xFFFD;
    return true;
  }
  for (int i = 0; i < extra; ++i) {
    if ((*p & 0xC0) != 0x80) {
      code_point = 0xFFFD;
      return true;
    }
    code_point = (code_point << 6) | (*p++ & 0x3Fu);
  }
  return true;
}

uint16_t PcButtonBit(int sdl_button) {
  switch (sdl_button) {
  case SDL_BUTTON_LEFT:
    return 1;
  case SDL_BUTTON_RIGHT:
    return 2;
  case SDL_BUTTON_MIDDLE:
    return 4;
  default:
    return 0;
  }
}

uint16_t PcButtonsFromSdlMask(uint32_t mask) {
  uint16_t buttons = 0;
  if ((mask & SDL_BUTTON_LMASK) != 0) buttons |= 1;
  if ((mask & SDL_BUTTON_RMASK) != 0) buttons |= 2;
  if ((mask & SDL_BUTTON_MMASK) != 0) buttons |= 4;
  return buttons;
}

} // namespace

int ScreenFromWindow(int window, int origin, int extent, int screen_extent) {
  return static_cast<int>(
      std::floor(static_cast<double>(window - origin) * screen_extent / extent));
}

int WindowFromScreen(int screen, int origin, int extent, int screen_extent) {
  return origin + static_cast<int>(std::floor((screen + 0.5) * extent / screen_extent));
}

std::vector<uint8_t> Cp437FromUtf8(std::string_view utf8) {
  // NextCodePoint reads up to a terminating zero: a copy has one, whatever the view has.
  const std::string text(utf8.substr(0, utf8.find('\0')));
  const auto* p = reinterpret_cast<const unsigned char*>(text.c_str());
  std::vector<uint8_t> bytes;
  uint32_t code_point = 0;
  while (NextCodePoint(p, code_point)) {
    uint8_t byte = 0;
    if (Cp437FromCodePoint(code_point, byte)) bytes.push_back(byte);
  }
  return bytes;
}

void SdlInput::Key(const SDL_KeyboardEvent& sdl_event, uint64_t now_us) {
  const SDL_Keysym& sym = sdl_event.keysym;
  const PcKey key = PcKeyForSdlScancode(sym.scancode);
  const bool down = sdl_event.type == SDL_KEYDOWN;
  if (key.scan != 0) {
    HostEvent event = MakeEvent(down ? HostEventKind::KeyDown : HostEventKind::KeyUp);
    event.scan = key.scan;
    event.extended = key.extended;
    event.repeat = down && sdl_event.repeat != 0;
    Push(event);
  }
  if (!down) {
    // Text that comes without a key of its own (an input method, a remapped key) must not
    // borrow the scan code of a key already released.
    if (key.scan == text_scan_) {
      text_scan_ = 0;
      text_allowed_ = true;
    }
    return;
  }
  if (key.scan != 0 && !(sdl_event.repeat != 0)) last_press_us_ = now_us;
  const Typing typing = TypingForKeyDown(sym, key);
  text_scan_ = key.scan;
  text_allowed_ = typing.kind == KeyTyping::FromText;
  if (typing.kind == KeyTyping::Typed) {
    HostEvent event = MakeEvent(HostEventKind::TypedChar);
    event.ch = typing.ch;
    event.scan = typing.scan;
    Push(event);
  }
}

void SdlInput::Text(const char* utf8) {
  if (!text_allowed_) return;
  for (const uint8_t byte : Cp437FromUtf8(utf8)) {
    HostEvent event = MakeEvent(HostEventKind::TypedChar);
    event.ch = byte;
    event.scan = text_scan_;
    Push(event);
  }
}

void SdlInput::Mouse(const Letterbox& box, int window_x, int window_y, int button, bool down,
                     uint64_t now_us) {
  const int x = ScreenFromWindow(window_x, box.x, box.width, kScreenWidth);
  const int y = ScreenFromWindow(window_y, box.y, box.height, kScreenHeight);
  if (x != mouse_x_ || y != mouse_y_) {
    mouse_x_ = x;
    mouse_y_ = y;
    HostEvent event = MakeEvent(HostEventKind::MouseMove);
    event.x = x;
    event.y = y;
    Push(event);
  }
  const uint16_t bit = PcButtonBit(button);
  if (bit == 0) return;
  const uint16_t buttons = down ? (buttons_ | bit) : (buttons_ & ~bit);
  if (buttons == buttons_) return;
  buttons_ = buttons;
  if (down) last_press_us_ = now_us;
  HostEvent event = MakeEvent(HostEventKind::MouseButtons);
  event.buttons = buttons_;
  Push(event);
}

void SdlInput::SetButtons(uint32_t sdl_button_mask) {
  const uint16_t buttons = PcButtonsFromSdlMask(sdl_button_mask);
  if (buttons == buttons_) return;
  buttons_ = buttons;
  HostEvent event = MakeEvent(HostEventKind::MouseButtons);
  event.buttons = buttons_;
  Push(event);
}

void SdlInput::Close() {
  Push(MakeEvent(HostEventKind::Close));
}

bool SdlInput::Take(HostEvent& event) {
  if (pending_.empty()) return false;
  event = pending_.front();
  pending_.pop_front();
  return true;
}

} // namespace kelta
