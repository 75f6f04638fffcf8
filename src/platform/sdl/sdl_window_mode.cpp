// The SDL backend's window modes: Alt+Enter between a window and full screen, and the
// picture drawn at a scale that is not whole (--fit) by sharp bilinear scaling in software.
#include <SDL.h>

#include <algorithm>
#include <optional>
#include <utility>

#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/sharp_scale.h"

namespace kelta {

// Key-down and key-up events both come through here, and window_keys_ remembers between them
// whether the Enter being held belongs to a toggle. The main and keypad Enter share that one
// state. True means the window has used up the event, whether it toggled or was merely swallowed.
bool SdlBackend::TakeWindowKey(const SDL_Event& event) {
  const SDL_Keysym& sym = event.key.keysym;
  const bool enter = sym.scancode == SDL_SCANCODE_RETURN || sym.scancode == SDL_SCANCODE_KP_ENTER;
  const WindowKey key = WindowKeyFor(window_keys_, enter, event.type == SDL_KEYDOWN,
                                     event.key.repeat != 0, (sym.mod & KMOD_ALT) != 0);
  if (key == WindowKey::Toggle) ToggleFullscreen();
  return key != WindowKey::Pass;
}

void SdlBackend::ToggleFullscreen() {
  if (window_ == nullptr) return;
  const bool full = !fullscreen_;
  // Read before the switch, so that pointer events the switch sets off cannot replace the point to
  // return to.
  const std::optional<std::pair<int, int>> pointer = input_.Pointer();
  // SDL returns nonzero on failure; leaving here keeps fullscreen_ at the mode the window is still
  // in.
  if (SDL_SetWindowFullscreen(window_, full ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) return;
  fullscreen_ = full;
  x11_touched_ = true;
  // The last seen point can lie on the black border, outside the picture; only a point inside it
  // is kept, with a deadline counted from now.
  if (pointer && pointer->first >= 0 && pointer->first < kScreenWidth && pointer->second >= 0 &&
      pointer->second < kScreenHeight) {
    toggle_pointer_ = {};
    toggle_pointer_.active = true;
    toggle_pointer_.x = pointer->first;
    toggle_pointer_.y = pointer->second;
    toggle_pointer_.until_us = MonotonicMicros() + kTogglePointerUs;
  }
  LearnWindowSize(); // where the desktop grants nothing, the size it had
  WarpToKeptPointer();
  Redraw(); // the surface is new; a size change redraws again once the size settles
}

void SdlBackend::DrawSharp(SDL_Surface* surface, const Letterbox& box,
                           std::span<const ScreenRect> changed, bool update) {
  if (box.width <= 0 || box.height <= 0) return;
  const size_t pixels = static_cast<size_t>(box.width) * static_cast<size_t>(box.height);
  // The pixel count alone would not notice a change of shape: 640 x 480 and 480 x 640 both hold
  // 307200 pixels.
  if (sharp_pixels_.size() != pixels || sharp_surface_ == nullptr ||
      sharp_surface_->w != box.width || sharp_surface_->h != box.height) {
    // The surface borrows the memory of sharp_pixels_, which assign may move, so it is freed first
    // and made again over the new buffer.
    if (sharp_surface_ != nullptr) SDL_FreeSurface(sharp_surface_);
    sharp_pixels_.assign(pixels, 0);
    sharp_surface_ = SDL_CreateRGBSurfaceWithFormatFrom(sharp_pixels_.data(), box.width, box.height,
                                                        32, box.width * 4, SDL_PIXELFORMAT_RGB888);
    if (sharp_surface_ == nullptr) return;
    SDL_SetSurfaceBlendMode(sharp_surface_, SDL_BLENDMODE_NONE);
  }
  const IndexedPicture picture = {shown_frame_.indexes, kScreenWidth, kScreenHeight,
                                  shown_frame_.colors};
  present_rects_.clear();
  for (const ScreenRect& rect : changed) {
    // Target coordinates are relative to the box, so the box's offset is added only for the
    // window's surface.
    const TargetRect target = SharpTargetOf(kScreenWidth, kScreenHeight, box.width, box.height,
                                            {rect.x, rect.y, rect.width, rect.height});
    SharpScale(picture, box.width, box.height, target, sharp_pixels_.data(), box.width);
    SDL_Rect from = {target.x, target.y, target.width, target.height};
    SDL_Rect to = {box.x + target.x, box.y + target.y, target.width, target.height};
    // SDL writes the clipped rectangle back into its destination argument, so the list below is
    // built from target instead of to.
    SDL_BlitSurface(sharp_surface_, &from, surface, &to);
    present_rects_.push_back({box.x + target.x, box.y + target.y, target.width, target.height});
  }
  if (update && !present_rects_.empty()) {
    SDL_UpdateWindowSurfaceRects(window_, present_rects_.data(),
                                 static_cast<int>(present_rects_.size()));
  }
}

} // namespace kelta
