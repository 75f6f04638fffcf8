// The SDL2 window backend: Kelta's PC shown in a desktop window. The 640 x 480 picture is
// scaled by the largest integer that fits (letterboxed when the window is resized), host
// keys arrive as PC scan codes and typed characters, the host pointer maps back to screen
// pixels, and the window close button, SIGINT, SIGTERM and SIGHUP arrive as Close.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend.h"
#include "platform/code_page_437.h"

struct SDL_Window;
struct SDL_Surface;
struct SDL_Rect;
union SDL_Event;

namespace kelta {

// A host key as the PC keyboard sends it: the set-1 make code (0: no PC key) and whether
// it belongs to the extended cluster (sent after a 224 prefix).
struct PcKey {
  uint8_t scan = 0;
  bool extended = false;
};

// SDL scan codes are USB HID usage ids, that is key positions, as PC scan codes are.
PcKey PcKeyForSdlScancode(int sdl_scancode);

// Where the 640 x 480 picture sits in a window of the given size.
struct Letterbox {
  int x = 0;
  int y = 0;
  int width = kScreenWidth;
  int height = kScreenHeight;
};
Letterbox LetterboxFor(int window_width, int window_height);

class SdlBackend : public Backend {
 public:
  SdlBackend();
  ~SdlBackend() override;
  SdlBackend(const SdlBackend&) = delete;
  SdlBackend& operator=(const SdlBackend&) = delete;

  bool OpenDisplay() override;
  void CloseDisplay() override;
  void Present(const Frame& frame, std::span<const ScreenRect> changed) override;

  bool PollEvent(HostEvent& event) override;
  void WaitForEvent(uint32_t timeout_us) override;
  uint64_t MonotonicMicros() override;
  uint64_t TimeOfDayMicros() override;
  void WarpPointer(int x, int y) override;

  std::string HostRoot() override;
  std::string HostCurrentDir() override;
  std::string OwnExecutable() override;
  std::optional<std::string> GetEnv(std::string_view name) override;
  void WriteText(std::string_view line) override;
  void RunProgram(const std::string& host_path) override;

  // When the window system last handed over a key or button press (MonotonicMicros), for
  // measuring the time from input to the picture that shows it.
  uint64_t LastPressMicros() const { return last_press_us_; }

 private:
  bool CreateWindow();
  void Redraw();
  static bool DrawsDirectly(const SDL_Surface* surface, const Letterbox& box);
  void DrawDirectly(SDL_Surface* surface, const Letterbox& box, const ScreenRect& rect);
  Letterbox CurrentLetterbox();
  void Pump();            // window system -> SDL's queue
  bool TakeQueuedEvent(); // from SDL's queue, translated into pending_
  void Translate(const SDL_Event& event);
  void TranslateKey(const SDL_Event& event);
  void TranslateText(const char* utf8);
  void TranslateMouse(int window_x, int window_y, int button, bool down);
  void Push(const HostEvent& event) { pending_.push_back(event); }

  bool video_ready_ = false;
  bool shown_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Surface* source_ = nullptr; // converted_ as a surface, for windows not drawn directly
  std::vector<uint32_t> converted_;
  SDL_Surface* drawn_surface_ = nullptr; // the window surface last drawn whole
  Letterbox drawn_box_;
  std::vector<SDL_Rect> present_rects_;
  int x11_fd_ = -1;          // the X11 connection, waited on directly
  bool x11_touched_ = false; // an X11 call since the last pump may have read events
  Frame shown_frame_;        // the last frame presented; its indexes are kept by the host
  bool have_frame_ = false;

  // Host events translated but not yet taken; one SDL event may give several.
  std::deque<HostEvent> pending_;
  uint8_t text_scan_ = 0;    // key whose typed text SDL_TEXTINPUT may still bring
  bool text_allowed_ = true; // false when that key typed its character itself
  uint16_t buttons_ = 0;
  int mouse_x_ = -1;
  int mouse_y_ = -1;
  uint64_t last_press_us_ = 0;
  uint64_t last_pump_us_ = 0;
  static constexpr uint64_t kPumpIntervalUs = 1000;
};

} // namespace kelta
