// The SDL window's input as the PC's: host key positions as set-1 scan codes with what each
// key types, typed text in code page 437, the pointer and buttons in screen pixels and the
// PC's button mask. The window and its presenting are sdl_backend's; this holds no window.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/backend.h"
#include "platform/sdl/window_mode.h"

struct SDL_KeyboardEvent;

namespace kelta {

// A host key as the PC keyboard sends it: the set-1 make code (0: no PC key) and whether
// it belongs to the extended cluster (sent after a 224 prefix).
struct PcKey {
  uint8_t scan = 0;
  bool extended = false;
};

// SDL scan codes are USB HID usage ids, that is key positions, as PC scan codes are.
PcKey PcKeyForSdlScancode(int sdl_scancode);

// A window pixel's screen pixel (may lie outside the screen), and the window pixel at the
// middle of a screen pixel.
int ScreenFromWindow(int window, int origin, int extent, int screen_extent);
int WindowFromScreen(int screen, int origin, int extent, int screen_extent);

// Typed UTF-8 text as the bytes of code page 437; characters it does not have, and
// malformed bytes, are left out.
std::vector<uint8_t> Cp437FromUtf8(std::string_view utf8);

// Host input events translated into the PC's, kept in order until taken.
class SdlInput {
 public:
  void Key(const SDL_KeyboardEvent& event, uint64_t now_us);
  void Text(const char* utf8);
  // The pointer at a window pixel, with a button (SDL's number, 0: none) gone down or up.
  void Mouse(const Letterbox& box, int window_x, int window_y, int button, bool down,
             uint64_t now_us);
  // The host's button mask learnt otherwise (after the window was hidden, say).
  void SetButtons(uint32_t sdl_button_mask);
  void Close();

  bool Take(HostEvent& event);
  bool Empty() const { return pending_.empty(); }
  // The screen point the pointer was last seen at; none before the first.
  std::optional<std::pair<int, int>> Pointer() const {
    if (mouse_x_ < 0 && mouse_y_ < 0) return std::nullopt;
    return std::pair(mouse_x_, mouse_y_);
  }
  // When the last key or button press arrived (now_us of its event).
  uint64_t LastPressMicros() const { return last_press_us_; }

 private:
  void Push(const HostEvent& event) { pending_.push_back(event); }

  std::deque<HostEvent> pending_;
  uint8_t text_scan_ = 0;    // key whose typed text SDL_TEXTINPUT may still bring
  bool text_allowed_ = true; // false when that key typed its character itself
  uint16_t buttons_ = 0;
  int mouse_x_ = -1;
  int mouse_y_ = -1;
  uint64_t last_press_us_ = 0;
};

} // namespace kelta
