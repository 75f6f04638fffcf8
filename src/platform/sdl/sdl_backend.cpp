// The SDL2 window backend. It draws into the window's own surface and hands the window system
// only the rectangles that changed: without a GPU the OpenGL path runs on dozens of rasteriser
// threads and keeps a core busy even when idle, and a whole-window upload at every refresh of
// an animation costs more than the animation.
#include "platform/sdl/sdl_backend.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <poll.h>
#include <pthread.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/kept_work.h"
#include "platform/local_time.h"
#include "platform/posix/dos_shell.h"
#include "platform/posix/posix_files.h"
#include "platform/sdl/window_icon.h"

namespace kelta {

namespace {

// Set by SIGINT, SIGTERM and SIGHUP, taken by PollEvent as one Close. A closed terminal
// (SIGHUP) leaves the window there to answer the save-changes question.
volatile std::sig_atomic_t g_close_requested = 0;
constexpr std::array kCloseSignals = {SIGINT, SIGTERM, SIGHUP};
std::array<struct sigaction, kCloseSignals.size()> g_old_actions = {};

void OnCloseSignal(int) {
  g_close_requested = 1;
}

void InstallSignalHandlers() {
  struct sigaction action = {};
  action.sa_handler = OnCloseSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (size_t i = 0; i < kCloseSignals.size(); ++i)
    sigaction(kCloseSignals[i], &action, &g_old_actions[i]);
}

void RestoreSignalHandlers() {
  for (size_t i = 0; i < kCloseSignals.size(); ++i)
    sigaction(kCloseSignals[i], &g_old_actions[i], nullptr);
}

// The X server gone or the connection killed (xdotool windowkill): no question can be asked
// any more, so the unsaved work is kept before the program ends. Xlib ends the program
// after this handler in any case.
int OnX11ConnectionLost(Display*) {
  KeepUnsavedWorkOnHostLoss();
  std::_Exit(1);
}

// A protocol error: Xlib's own handler, which SDL's passes on to, ends the program.
XErrorHandler g_previous_x11_error_handler = nullptr;
int OnX11Error(Display* display, XErrorEvent* error) {
  KeepUnsavedWorkOnHostLoss();
  return g_previous_x11_error_handler != nullptr ? g_previous_x11_error_handler(display, error) : 0;
}

// The desktop sessions the environment points to (an empty value names none), then the
// console's display.
std::string VideoDrivers() {
  const auto named = [](const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
  };
  std::string drivers;
  if (named("DISPLAY")) drivers += "x11,";
  if (named("WAYLAND_DISPLAY")) drivers += "wayland,";
  return drivers + "KMSDRM";
}

} // namespace

SdlBackend::SdlBackend(const WindowOptions& options) : options_(options) {
  InstallSignalHandlers();
}

SdlBackend::~SdlBackend() {
  desktop_.HandOver(); // a copied picture outlives the program
  if (source_ != nullptr) SDL_FreeSurface(source_);
  if (sharp_surface_ != nullptr) SDL_FreeSurface(sharp_surface_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  if (video_ready_) SDL_Quit();
  RestoreSignalHandlers();
}

// ---- Display ----

bool SdlBackend::OpenDisplay() {
  if (!video_ready_) {
    // Only drivers that show a picture to someone; SDL's fallbacks (an off-screen window)
    // would make a machine without a display look like one with. An explicit
    // SDL_VIDEODRIVER in the environment still takes precedence.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, VideoDrivers().c_str());
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");       // ours turn signals into Close
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0"); // a plain surface, not a renderer's
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // SDL's capture takes the pointer with two round trips to the X server at every press
    // and release, so a storm of clicks keeps the program waiting for the server; X11 holds
    // the pointer for the window a button went down in until its release anyway.
    SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
    // The window's own close event is the one Close; no second one through SDL_QUIT.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return DisplayFailed(DisplayStep::VideoDriver);
    video_ready_ = true;
  }
  if (window_ == nullptr && !CreateWindow()) return DisplayFailed(DisplayStep::Window);
  have_frame_ = false; // black until the first frame
  x11_touched_ = true;
  SDL_ShowWindow(window_);
  SDL_RaiseWindow(window_);
  LearnWindowSize();
  SDL_ShowCursor(SDL_DISABLE);
  SDL_StartTextInput();
  shown_ = true;
  Redraw();
  // A release may have happened while the window was hidden.
  input_.SetButtons(SDL_GetGlobalMouseState(nullptr, nullptr));
  return true;
}

bool SdlBackend::DisplayFailed(DisplayStep step) {
  no_display_reason_ = DisplayFailureText(DiagnoseDisplayFailure(step, SDL_GetError()));
  return false;
}

bool SdlBackend::CreateWindow() {
  SDL_Rect usable = {0, 0, 0, 0};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = {0, 0, 0, 0};
  const WindowSize size = StartWindowSize(options_, usable.w, usable.h);
  fullscreen_ = options_.fullscreen;
  const uint32_t full = fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0;
  window_ = SDL_CreateWindow("Kelta", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width,
                             size.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN | full);
  if (window_ == nullptr) return false;
  SDL_SetWindowMinimumSize(window_, kScreenWidth / 4, kScreenHeight / 4);
  SetWindowIcon(window_);
  if (source_ == nullptr) {
    // Points at the frame being shown; it has none of its own.
    static uint32_t placeholder = 0;
    source_ = SDL_CreateRGBSurfaceWithFormatFrom(&placeholder, kScreenWidth, kScreenHeight, 32,
                                                 kScreenWidth * 4, SDL_PIXELFORMAT_RGB888);
  }
  if (source_ == nullptr || SDL_GetWindowSurface(window_) == nullptr) {
    SDL_DestroyWindow(window_);
    window_ = nullptr;
    return false;
  }
  SDL_SetSurfaceBlendMode(source_, SDL_BLENDMODE_NONE);
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window_, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
    x11_fd_ = ConnectionNumber(info.info.x11.display);
    x11_display_ = info.info.x11.display;
    x11_window_ = info.info.x11.window;
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE); // configure events: the size really given
    XSetIOErrorHandler(OnX11ConnectionLost);
    XErrorHandler previous = XSetErrorHandler(OnX11Error);
    if (previous != OnX11Error) g_previous_x11_error_handler = previous;
  }
  desktop_.Attach(window_);
  return true;
}

void SdlBackend::CloseDisplay() {
  if (window_ == nullptr) return;
  SDL_HideWindow(window_);
  shown_ = false;
  x11_touched_ = true;
}

void SdlBackend::Present(const Frame& frame, std::span<const ScreenRect> changed) {
  shown_frame_ = frame; // its indexes stay valid: the host keeps them for as long as it runs
  have_frame_ = true;
  if (!shown_) return;
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  x11_touched_ = true;
  if (surface == nullptr) return;
  const Letterbox box = CurrentLetterbox();
  if (options_.fit && !IsWholeScale(box) && surface == drawn_surface_ && box.x == drawn_box_.x &&
      box.y == drawn_box_.y && box.width == drawn_box_.width) {
    DrawSharp(surface, box, changed, true); // the hook for a fitted picture
    return;
  }
  const int scale = box.width / kScreenWidth;
  // A new surface (after a resize), a picture shrunk by a fraction or a surface of another
  // pixel size is drawn whole.
  if (surface != drawn_surface_ || box.x != drawn_box_.x || box.y != drawn_box_.y ||
      box.width != drawn_box_.width || !DrawsDirectly(surface, box)) {
    Redraw();
    return;
  }
  std::vector<SDL_Rect>& targets = present_rects_;
  targets.clear();
  for (const ScreenRect& rect : changed) {
    DrawDirectly(surface, box, rect);
    targets.push_back(
        {box.x + rect.x * scale, box.y + rect.y * scale, rect.width * scale, rect.height * scale});
  }
  if (!targets.empty()) {
    SDL_UpdateWindowSurfaceRects(window_, targets.data(), static_cast<int>(targets.size()));
  }
}

Letterbox SdlBackend::CurrentLetterbox() {
  int width = window_width_;
  int height = window_height_;
  if (width <= 0 || height <= 0) {
    width = kScreenWidth;
    height = kScreenHeight;
    if (window_ != nullptr) SDL_GetWindowSize(window_, &width, &height);
  }
  return LetterboxFor(width, height, options_);
}

void SdlBackend::LearnWindowSize() {
  if (window_ == nullptr) return;
  int width = 0, height = 0;
  XWindowAttributes attributes = {};
  if (x11_display_ != nullptr &&
      XGetWindowAttributes(static_cast<Display*>(x11_display_), x11_window_, &attributes) != 0) {
    x11_touched_ = true;
    width = attributes.width;
    height = attributes.height;
  } else {
    SDL_GetWindowSize(window_, &width, &height);
  }
  WindowSizeIs(width, height);
}

void SdlBackend::WindowSizeIs(int width, int height) {
  if (width <= 0 || height <= 0 || (width == window_width_ && height == window_height_)) return;
  const bool known = window_width_ > 0;
  window_width_ = width;
  window_height_ = height;
  if (known) Redraw();
}

// The host pointer onto the kept point, in the window as it now stands. Again at each of the
// window's configure events while the switch settles: a window manager may move the window
// after sizing it, which takes the pointer's place in it along.
void SdlBackend::WarpToKeptPointer() {
  if (!toggle_pointer_.active || !shown_ || window_ == nullptr) return;
  if (MonotonicMicros() > toggle_pointer_.until_us) {
    toggle_pointer_.active = false;
    return;
  }
  const Letterbox box = CurrentLetterbox();
  toggle_pointer_.window_x = WindowFromScreen(toggle_pointer_.x, box.x, box.width, kScreenWidth);
  toggle_pointer_.window_y = WindowFromScreen(toggle_pointer_.y, box.y, box.height, kScreenHeight);
  toggle_pointer_.warped = true;
  x11_touched_ = true;
  SDL_WarpMouseInWindow(window_, toggle_pointer_.window_x, toggle_pointer_.window_y);
}

// Whether a motion event is one the switch caused, to be dropped: any but a warp's own while
// the switch settles.
bool SdlBackend::MotionOfToggle(const SDL_Event& event) {
  if (!toggle_pointer_.active) return false;
  if (MonotonicMicros() > toggle_pointer_.until_us) {
    toggle_pointer_.active = false;
    return false;
  }
  return !(toggle_pointer_.warped && event.motion.x == toggle_pointer_.window_x &&
           event.motion.y == toggle_pointer_.window_y);
}

// The picture can be written straight into the window's pixels: four bytes a pixel, a whole
// scale, and the letterboxed picture inside the surface.
bool SdlBackend::DrawsDirectly(const SDL_Surface* surface, const Letterbox& box) {
  const int scale = box.width / kScreenWidth;
  return surface->format->BytesPerPixel == 4 && !SDL_MUSTLOCK(surface) && scale >= 1 &&
         box.width == kScreenWidth * scale && box.height == kScreenHeight * scale && box.x >= 0 &&
         box.y >= 0 && box.x + box.width <= surface->w && box.y + box.height <= surface->h;
}

// One rectangle of the shown frame into the window's pixels: each colour index looked up
// once a row, each pixel repeated scale x scale times.
void SdlBackend::DrawDirectly(SDL_Surface* surface, const Letterbox& box, const ScreenRect& rect) {
  const int scale = box.width / kScreenWidth;
  std::array<uint32_t, kFrameColors> native{};
  for (size_t i = 0; i < kFrameColors; ++i) {
    const uint32_t rgb = shown_frame_.colors[i];
    native[i] = SDL_MapRGB(surface->format, static_cast<uint8_t>(rgb >> 16),
                           static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb));
  }
  auto* pixels = static_cast<uint8_t*>(surface->pixels);
  const size_t row_bytes = static_cast<size_t>(rect.width) * static_cast<size_t>(scale) * 4;
  for (int y = rect.y; y < rect.y + rect.height; ++y) {
    const uint8_t* in = shown_frame_.indexes + static_cast<size_t>(y) * kScreenWidth + rect.x;
    const int top = box.y + y * scale;
    auto* first = reinterpret_cast<uint32_t*>(pixels + static_cast<size_t>(top) * surface->pitch) +
                  box.x + rect.x * scale;
    uint32_t* out = first;
    if (scale == 1) { // the usual case, kept to a loop the compiler can make tight
      for (int x = 0; x < rect.width; ++x)
        out[x] = native[in[x]];
      continue;
    }
    for (int x = 0; x < rect.width; ++x) {
      const uint32_t value = native[in[x]];
      for (int k = 0; k < scale; ++k)
        *out++ = value;
    }
    for (int k = 1; k < scale; ++k)
      std::memcpy(pixels + static_cast<size_t>(top + k) * surface->pitch +
                      static_cast<size_t>(box.x + rect.x * scale) * 4,
                  first, row_bytes);
  }
}

void SdlBackend::Redraw() {
  if (!shown_ || window_ == nullptr) return;
  x11_touched_ = true;
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr) return;
  const Letterbox box = CurrentLetterbox();
  SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  if (have_frame_ && DrawsDirectly(surface, box)) {
    DrawDirectly(surface, box, {0, 0, kScreenWidth, kScreenHeight});
  } else if (have_frame_ && options_.fit) {
    const ScreenRect whole = {0, 0, kScreenWidth, kScreenHeight};
    DrawSharp(surface, box, {&whole, 1}, false); // the hook for a fitted picture
  } else if (have_frame_) {
    // Any other surface: the frame in colours, scaled by SDL.
    converted_.resize(static_cast<size_t>(kScreenWidth) * kScreenHeight);
    for (size_t i = 0; i < converted_.size(); ++i)
      converted_[i] = shown_frame_.colors[shown_frame_.indexes[i]];
    source_->pixels = converted_.data();
    SDL_Rect target = {box.x, box.y, box.width, box.height};
    SDL_BlitScaled(source_, nullptr, surface, &target);
  }
  SDL_UpdateWindowSurface(window_);
  drawn_surface_ = surface;
  drawn_box_ = box;
}

// ---- Input ----

bool SdlBackend::PollEvent(HostEvent& event) {
  if (g_close_requested != 0) {
    g_close_requested = 0;
    event = HostEvent{};
    event.kind = HostEventKind::Close;
    return true;
  }
  while (input_.Empty()) {
    if (!video_ready_) return false;
    // Reading the window system's connection is most of what an idle loop costs; polling
    // reads come far more often than input can, so fetch from it at most every so often.
    if (MonotonicMicros() - last_pump_us_ >= kPumpIntervalUs) Pump();
    if (!TakeQueuedEvent()) return false;
  }
  return input_.Take(event);
}

void SdlBackend::WaitForEvent(uint32_t timeout_us) {
  if (g_close_requested != 0 || !input_.Empty()) return;
  // An idle loop waits for as long as nothing comes. A close signal ends the X11 wait below
  // however it falls; the other waits may miss one that comes just before they begin, so
  // they last no longer than this.
  constexpr uint32_t kSignalCheckUs = 250'000;
  if (x11_fd_ < 0 || !video_ready_) timeout_us = std::min(timeout_us, kSignalCheckUs);
  if (!video_ready_) {
    // Nothing to wait on but time (and signals, which end the sleep early).
    const timespec pause = {static_cast<time_t>(timeout_us / 1000000),
                            static_cast<long>(timeout_us % 1000000) * 1000};
    if (timeout_us > 0) nanosleep(&pause, nullptr);
    return;
  }
  if (timeout_us == 0) {
    Pump();
    TakeQueuedEvent();
    return;
  }
  if (x11_fd_ < 0) {
    // SDL waits in whole milliseconds: the nearest, so that a paced wait neither overshoots
    // by most of one nor spins (the caller waits again for what is left).
    const int timeout_ms = static_cast<int>(std::max<uint32_t>(1, (timeout_us + 500) / 1000));
    SDL_Event sdl_event;
    const bool woken = SDL_WaitEventTimeout(&sdl_event, timeout_ms) == 1;
    last_pump_us_ = MonotonicMicros(); // the wait fetched everything there was
    x11_touched_ = false;
    if (woken) Translate(sdl_event);
    return;
  }
  // On X11, wait on the connection ourselves: SDL's own wait reads the connection several
  // times over on every call, which is most of what an idle polling loop costs, and a
  // signal does not end it. Waiting on the socket is only sound once nothing already read
  // from it is left unprocessed: after a pump, with no X11 call since.
  if (x11_touched_ || MonotonicMicros() - last_pump_us_ >= kPumpIntervalUs) Pump();
  if (TakeQueuedEvent()) return;
  // To the microsecond: drawing pays its cost in waits of a few milliseconds, and rounding
  // each up to whole milliseconds would slow every animation down.
  pollfd connection = {x11_fd_, POLLIN, 0};
  const timespec timeout = {static_cast<time_t>(timeout_us / 1000000),
                            static_cast<long>(timeout_us % 1000000) * 1000};
  // The close signals stay blocked from the last look at the flag until ppoll lets them in,
  // so that one coming in between ends the wait rather than waiting for the next event.
  sigset_t close_signals, during;
  sigemptyset(&close_signals);
  for (const int signal : kCloseSignals)
    sigaddset(&close_signals, signal);
  pthread_sigmask(SIG_BLOCK, &close_signals, &during);
  const int ready = g_close_requested != 0 ? 0 : ppoll(&connection, 1, &timeout, &during);
  pthread_sigmask(SIG_SETMASK, &during, nullptr);
  if (ready > 0) {
    Pump();
    TakeQueuedEvent();
  } else if (ready == 0) {
    last_pump_us_ = MonotonicMicros(); // nothing came: as good as a fresh pump
  }
}

void SdlBackend::Pump() {
  SDL_PumpEvents();
  last_pump_us_ = MonotonicMicros();
  x11_touched_ = false;
}

bool SdlBackend::TakeQueuedEvent() {
  SDL_Event sdl_event;
  if (SDL_PeepEvents(&sdl_event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) <= 0) {
    return false;
  }
  Translate(sdl_event);
  return true;
}

void SdlBackend::Translate(const SDL_Event& event) {
  switch (event.type) {
  case SDL_QUIT:
    input_.Close();
    break;
  case SDL_WINDOWEVENT:
    switch (event.window.event) {
    case SDL_WINDOWEVENT_CLOSE:
      input_.Close();
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      if (x11_display_ == nullptr) LearnWindowSize();
      Redraw();
      break;
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_RESTORED:
      Redraw();
      break;
    default:
      break;
    }
    break;
  case SDL_KEYDOWN:
  case SDL_KEYUP:
    if (TakeWindowKey(event)) break; // the hook for Alt+Enter
    input_.Key(event.key, MonotonicMicros());
    break;
  case SDL_TEXTINPUT:
    input_.Text(event.text.text);
    break;
  case SDL_MOUSEMOTION: {
    if (!MotionOfToggle(event)) {
      input_.Mouse(CurrentLetterbox(), event.motion.x, event.motion.y, 0, false, MonotonicMicros());
    }
    break;
  }
  case SDL_SYSWMEVENT: {
    if (event.syswm.msg == nullptr || event.syswm.msg->subsystem != SDL_SYSWM_X11) break;
    const XEvent& x = event.syswm.msg->msg.x11.event;
    if (x.type == ConfigureNotify && x.xconfigure.window == x11_window_) {
      WindowSizeIs(x.xconfigure.width, x.xconfigure.height);
      WarpToKeptPointer();
    }
    break;
  }
  case SDL_MOUSEBUTTONDOWN:
  case SDL_MOUSEBUTTONUP:
    input_.Mouse(CurrentLetterbox(), event.button.x, event.button.y, event.button.button,
                 event.type == SDL_MOUSEBUTTONDOWN, MonotonicMicros());
    break;
  default:
    desktop_.Take(event);
    break;
  }
}

void SdlBackend::WarpPointer(int x, int y) {
  // Only while the window has the user's attention: never pull the pointer away from
  // another program.
  if (!shown_ || window_ == nullptr) return;
  if ((SDL_GetWindowFlags(window_) & (SDL_WINDOW_INPUT_FOCUS | SDL_WINDOW_MOUSE_FOCUS)) == 0) {
    return;
  }
  x11_touched_ = true;
  const Letterbox box = CurrentLetterbox();
  SDL_WarpMouseInWindow(window_, WindowFromScreen(x, box.x, box.width, kScreenWidth),
                        WindowFromScreen(y, box.y, box.height, kScreenHeight));
}

// ---- Time ----

uint64_t SdlBackend::MonotonicMicros() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(now).count());
}

uint64_t SdlBackend::TimeOfDayMicros() {
  return LocalTimeOfDayMicros();
}

// ---- Host services ----

std::string SdlBackend::HostRoot() {
  return "/";
}

std::string SdlBackend::HostCurrentDir() {
  std::string buffer(256, '\0');
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return {}; // the directory is gone
    buffer.resize(buffer.size() * 2);
  }
  buffer.resize(std::char_traits<char>::length(buffer.c_str()));
  return buffer;
}

std::string SdlBackend::OwnExecutable() {
  std::string buffer(4096, '\0');
  const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
  if (length <= 0 || static_cast<size_t>(length) >= buffer.size()) return {};
  buffer.resize(static_cast<size_t>(length));
  return buffer;
}

std::optional<std::string> SdlBackend::GetEnv(std::string_view name) {
  const char* value = std::getenv(std::string(name).c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

void SdlBackend::WriteText(std::string_view line) {
  std::fflush(stdout);
  WriteEvenInBackground(STDOUT_FILENO, std::string(line) + "\n");
}

void SdlBackend::RunProgram(const std::string& host_path) {
  RunInteractive(host_path, ProcessTerminal());
}

bool SdlBackend::HasTerminal() {
  return CanRunInteractive(ProcessTerminal());
}

// ---- The desktop: a reply read, or a picture offered, reads the X11 connection ----

ClipboardData SdlBackend::ReadClipboard() {
  x11_touched_ = true;
  return desktop_.ReadClipboard();
}

// X11 clients take the PNG.
std::string SdlBackend::WriteClipboardPicture(std::span<const uint8_t> png,
                                              std::span<const uint8_t> /*rgba*/) {
  x11_touched_ = true;
  return desktop_.WriteClipboardPng(png);
}

std::vector<std::string> SdlBackend::TakeDroppedFiles() {
  return desktop_.TakeDroppedFiles();
}

DosHostFiles& SdlBackend::Files() {
  return PosixHostFiles();
}

} // namespace kelta
