// What the window backend shares with the rest of the desktop: files dropped on the window
// (SDL's drop events, XDND on X11) and the clipboard's pictures (X11 only, see x11_clipboard).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/sdl/x11_clipboard.h"

struct SDL_Window;
union SDL_Event;

namespace kelta {

class SdlDesktop {
 public:
  // The clipboard on the window's X11 connection, when it has one: its window's events are
  // taken as SDL reads them.
  void Attach(SDL_Window* window);
  // A drop's events; answers whether the event was one of them.
  bool Take(const SDL_Event& event);

  ClipboardData ReadClipboard();
  std::string WriteClipboardPng(std::span<const uint8_t> png);
  std::vector<std::string> TakeDroppedFiles();
  // As the program leaves: the clipboard's picture to a clipboard manager.
  void HandOver();

 private:
  static constexpr size_t kDropKept = 2; // the first file, and whether there were more
  X11Clipboard clipboard_;
  std::vector<std::string> dropping_; // the files of the drop going on
  std::vector<std::string> dropped_;  // the latest complete drop not yet taken
};

} // namespace kelta
