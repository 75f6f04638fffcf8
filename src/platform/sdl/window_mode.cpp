// The window's size, the picture's place in it and the full-screen key.
#include "platform/sdl/window_mode.h"

#include <algorithm>
#include <cmath>

namespace kelta {

namespace {

// An odd remainder leaves the extra pixel on the right or bottom: 1280 in a window of 1921 gets
// 320 on the left and 321 on the right.
Letterbox Centred(int window_width, int window_height, int width, int height) {
  Letterbox box;
  box.width = std::max(1, width);
  box.height = std::max(1, height);
  box.x = (window_width - box.width) / 2;
  box.y = (window_height - box.height) / 2;
  return box;
}

// The largest box of the picture's shape inside the window, in whole pixels.
Letterbox Fitted(int window_width, int window_height) {
  // The tighter axis decides: 1000 x 600 gives min(1.5625, 1.25), so an 800 x 600 box at x = 100.
  // The caps below keep rounding from passing the window's edge.
  const double scale = std::min(static_cast<double>(window_width) / kScreenWidth,
                                static_cast<double>(window_height) / kScreenHeight);
  return Centred(window_width, window_height,
                 std::min(window_width, static_cast<int>(std::lround(kScreenWidth * scale))),
                 std::min(window_height, static_cast<int>(std::lround(kScreenHeight * scale))));
}

// Division rounds down, so 1920 x 1080 gives min(3, 2) = 2, and 0 means that not even 1 : 1 fits.
int LargestWholeScale(int width, int height) {
  return std::min(width / kScreenWidth, height / kScreenHeight);
}

} // namespace

Letterbox LetterboxFor(int window_width, int window_height, const WindowOptions& options) {
  if (window_width <= 0 || window_height <= 0) return {};
  if (options.fit) return Fitted(window_width, window_height);
  int scale = LargestWholeScale(window_width, window_height);
  // A fixed scale that does not fit is ignored: 3 in a 1920 x 1080 window leaves 2, a 1280 x 960
  // box at 320, 60.
  if (options.scale > 0 && options.scale <= scale) scale = options.scale;
  if (scale < 1) return Fitted(window_width, window_height);
  return Centred(window_width, window_height, kScreenWidth * scale, kScreenHeight * scale);
}

bool IsWholeScale(const Letterbox& box) {
  // Zero width also has remainder 0, hence the check for at least 1.
  return box.width % kScreenWidth == 0 && box.width / kScreenWidth >= 1 &&
         box.height == box.width / kScreenWidth * kScreenHeight;
}

WindowSize StartWindowSize(const WindowOptions& options, int usable_width, int usable_height) {
  const bool known = usable_width > 0 && usable_height > 0;
  if (options.scale > 0) { // the fixed scale, as far as the desktop holds it
    // With the desktop's size unknown, 16 still bounds the requested scale.
    const int fits = known ? std::max(1, LargestWholeScale(usable_width, usable_height)) : 16;
    const int scale = std::min(options.scale, fits);
    return {kScreenWidth * scale, kScreenHeight * scale};
  }
  if (!known) return {};
  // On a desktop smaller than the picture, fit falls through to scale 1 instead of opening a
  // shrunken window.
  if (options.fit && usable_width >= kScreenWidth && usable_height >= kScreenHeight) {
    const Letterbox box = Fitted(usable_width, usable_height);
    return {box.width, box.height};
  }
  const int scale = std::max(1, LargestWholeScale(usable_width, usable_height));
  return {kScreenWidth * scale, kScreenHeight * scale};
}

WindowKey WindowKeyFor(WindowKeyState& state, bool is_enter, bool down, bool repeat, bool alt) {
  if (!is_enter) return WindowKey::Pass;
  // Tested before Alt is looked at, so letting go of Alt first still swallows Enter's repeats and
  // its release, which ends the state.
  if (state.enter_taken) {
    if (!down) state.enter_taken = false;
    return WindowKey::Swallow;
  }
  // Repeats are excluded so that pressing Alt while Enter is already held does not toggle.
  if (down && alt && !repeat) {
    state.enter_taken = true;
    return WindowKey::Toggle;
  }
  return WindowKey::Pass;
}

} // namespace kelta
