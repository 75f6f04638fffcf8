// The SDL2 window backend: Kelta's PC shown in a desktop window. The 640 x 480 picture is
// scaled by the largest integer that fits, or the one the user fixed (letterboxed when the
// window is resized), or fills the window with --fit; Alt+Enter toggles full screen; host
// input reaches the PC through sdl_input's translation; the window close button, SIGINT,
// SIGTERM and SIGHUP arrive as Close.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend.h"
#include "platform/sdl/display_failure.h"
#include "platform/sdl/sdl_desktop.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/window_mode.h"

struct SDL_Window;
struct SDL_Surface;
struct SDL_Rect;
union SDL_Event;

namespace kelta {

class SdlBackend : public Backend {
 public:
  explicit SdlBackend(const WindowOptions& options = {});
  ~SdlBackend() override;
  SdlBackend(const SdlBackend&) = delete;
  SdlBackend& operator=(const SdlBackend&) = delete;

  bool OpenDisplay() override;
  std::string NoDisplayReason() override { return no_display_reason_; }
  void CloseDisplay() override;
  void Present(const Frame& frame, std::span<const ScreenRect> changed) override;

  bool PollEvent(HostEvent& event) override;
  void WaitForEvent(uint32_t timeout_us) override;
  uint64_t MonotonicMicros() override;
  uint64_t TimeOfDayMicros() override;
  void WarpPointer(int x, int y) override;
  bool PointerPresent() override { return true; }

  DosHostFiles& Files() override;
  std::string HostRoot() override;
  std::string HostCurrentDir() override;
  std::string OwnExecutable() override;
  std::optional<std::string> GetEnv(std::string_view name) override;
  void WriteText(std::string_view line) override;
  void RunProgram(const std::string& host_path) override;
  bool HasTerminal() override;
  ClipboardData ReadClipboard() override;
  std::string WriteClipboardPicture(std::span<const uint8_t> png,
                                    std::span<const uint8_t> rgba) override;
  std::vector<std::string> TakeDroppedFiles() override;

  // When the window system last handed over a key or button press (MonotonicMicros), for
  // measuring the time from input to the picture that shows it.
  uint64_t LastPressMicros() const { return input_.LastPressMicros(); }

 private:
  bool CreateWindow();
  bool DisplayFailed(DisplayStep step); // keeps the reason; answers false
  void Redraw();
  static bool DrawsDirectly(const SDL_Surface* surface, const Letterbox& box);
  void DrawDirectly(SDL_Surface* surface, const Letterbox& box, const ScreenRect& rect);
  Letterbox CurrentLetterbox();
  // The size the window really has: a desktop that does not grant full screen leaves the
  // window as it was while SDL reports the size it asked for. From the X server where there
  // is one (asked, and told by its configure events), else from SDL.
  void LearnWindowSize();
  void WindowSizeIs(int width, int height);
  void WarpToKeptPointer();
  bool MotionOfToggle(const SDL_Event& event);
  void Pump();            // window system -> SDL's queue
  bool TakeQueuedEvent(); // from SDL's queue, translated into pending_
  void Translate(const SDL_Event& event);
  // Window modes (sdl_window_mode.cpp): Alt+Enter, and the picture at a scale not whole.
  bool TakeWindowKey(const SDL_Event& event);
  void ToggleFullscreen();
  // Draws the changed rectangles scaled to the box; update: hands them to the window system.
  void DrawSharp(SDL_Surface* surface, const Letterbox& box, std::span<const ScreenRect> changed,
                 bool update);

  WindowOptions options_;
  WindowKeyState window_keys_;
  bool fullscreen_ = false;
  int window_width_ = 0; // the window's real size; 0: not known yet
  int window_height_ = 0;
  // Alt+Enter keeps the pointer on the program's point it was on: the host pointer stays
  // where it is on the desktop while the picture moves under it, so once the new size is
  // known it is warped back. While the switch settles the motions it causes are not the
  // user's and are dropped.
  struct {
    bool active = false;
    bool warped = false;
    int x = 0; // the screen point to keep
    int y = 0;
    int window_x = 0; // where the warp put the host pointer
    int window_y = 0;
    uint64_t until_us = 0;
  } toggle_pointer_;
  void* x11_display_ = nullptr; // Display*, for the window's real size
  unsigned long x11_window_ = 0;
  std::vector<uint32_t> sharp_pixels_; // the picture at the letterbox's size, sharp bilinear
  SDL_Surface* sharp_surface_ = nullptr;

  bool video_ready_ = false;
  std::string no_display_reason_;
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

  SdlDesktop desktop_; // drops and the clipboard

  // Host events translated but not yet taken; one SDL event may give several.
  SdlInput input_;
  uint64_t last_pump_us_ = 0;
  static constexpr uint64_t kPumpIntervalUs = 1000;
  // How long after Alt+Enter the desktop has to give the window its new size.
  static constexpr uint64_t kTogglePointerUs = 500000;
};

} // namespace kelta
