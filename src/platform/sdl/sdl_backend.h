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
};

} // namespace kelta
