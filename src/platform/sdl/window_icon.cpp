// The window's icon: SDL hands a window system one picture, which a task bar shrinks to its
// own size; on X11 the property takes every size, so each is shown as it was drawn.
#include "platform/sdl/window_icon.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>

#include <vector>

namespace kelta {

void SetWindowIcon(SDL_Window* window) {
  const std::span<const WindowIconPicture> pictures = WindowIconPictures();
  if (pictures.empty()) return;
  const WindowIconPicture& largest = pictures.back();
  // SDL only reads the pixels.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<uint32_t*>(largest.argb), largest.side, largest.side, 32, largest.side * 4,
      SDL_PIXELFORMAT_ARGB8888);
  if (surface != nullptr) {
    SDL_SetWindowIcon(window, surface);
    SDL_FreeSurface(surface);
  }
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
  // Width, height, then the pixels, for each size; Xlib takes 32-bit items as longs.
  std::vector<unsigned long> items;
  for (const WindowIconPicture& picture : pictures) {
    items.push_back(static_cast<unsigned long>(picture.side));
    items.push_back(static_cast<unsigned long>(picture.side));
    items.insert(items.end(), picture.argb, picture.argb + picture.side * picture.side);
  }
  Display* display = info.info.x11.display;
  XChangeProperty(display, info.info.x11.window, XInternAtom(display, "_NET_WM_ICON", False),
                  XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(items.data()),
                  static_cast<int>(items.size()));
  XFlush(display);
}

} // namespace kelta
