// The window's own icon (_NET_WM_ICON on X11), so that task bars and window lists show Kelta's
// picture rather than a generic one: each size drawn for itself, the one nearest to what a
// task bar shows taken by the task bar.
#pragma once

#include <cstdint>
#include <span>

struct SDL_Window;

namespace kelta {

struct WindowIconPicture {
  int side = 0;
  const uint32_t* argb = nullptr; // side x side pixels, row by row, 0xAARRGGBB
};

// Every size, smallest first (generated at build time from the icon's drawings).
std::span<const WindowIconPicture> WindowIconPictures();

// Gives the window every size of the icon where the window system takes several (X11), and
// the largest through SDL elsewhere.
void SetWindowIcon(SDL_Window* window);

} // namespace kelta
