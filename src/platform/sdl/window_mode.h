// How the window shows the 640 x 480 picture: the window options of the command line, the
// window's size at start, where the picture sits in a window of any size, and the key that
// toggles full screen. Plain decisions without SDL, so that each can be tested alone.
#pragma once

#include <cstdint>

#include "platform/backend.h"

namespace kelta {

struct WindowOptions {
  bool fullscreen = false; // start full screen
  int scale = 0;           // a whole scale fixed by the user; 0: the largest that fits
  bool fit = false;        // fill the window, keeping the shape, with a sharp smooth scale
};

// Where the 640 x 480 picture sits in a window of the given size, black around it.
struct Letterbox {
  int x = 0;
  int y = 0;
  int width = kScreenWidth;
  int height = kScreenHeight;
};

// A whole scale keeps every VGA pixel the same size: the fixed one while it fits, else the
// largest that fits; only a window too small for 1 : 1 shrinks the picture. With fit, the
// largest box of the picture's shape, whatever its scale.
Letterbox LetterboxFor(int window_width, int window_height, const WindowOptions& options = {});

// Whether the picture is shown at a whole scale (each pixel a square of whole pixels).
bool IsWholeScale(const Letterbox& box);

// The window's size when it opens (before any full screen): the fixed scale where the usable
// part of the desktop holds it, else the largest whole scale it holds (at least 1); with fit, the
// largest box of the picture's shape in it. A usable size of 0 means unknown.
struct WindowSize {
  int width = kScreenWidth;
  int height = kScreenHeight;
};
WindowSize StartWindowSize(const WindowOptions& options, int usable_width, int usable_height);

// Alt+Enter toggles full screen. That press, its repeats and its release are the window's:
// none reaches the program as Enter. Enter without Alt passes, as does everything else.
enum class WindowKey : uint8_t { Pass, Toggle, Swallow };
struct WindowKeyState {
  bool enter_taken = false; // the Enter of an Alt+Enter is still down
};
WindowKey WindowKeyFor(WindowKeyState& state, bool is_enter, bool down, bool repeat, bool alt);

} // namespace kelta
