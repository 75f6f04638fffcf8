// Drops and the clipboard for the SDL window.
#include "platform/sdl/sdl_desktop.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace kelta {

namespace {

constexpr const char* kNoClipboard = "Kelta reaches the clipboard on X11 desktops only.";

// The clipboard window's requests are answered as SDL reads them from the connection, and no
// window-system event is queued: each would be a second copy of an event SDL queues anyway.
// Configure events are the exception: they tell the backend the size the window really has,
// which SDL's own events do not when the desktop refuses a full screen.
int TakeWindowSystemEvent(void* clipboard, SDL_Event* event) {
  if (event->type != SDL_SYSWMEVENT) return 1;
  if (event->syswm.msg != nullptr && event->syswm.msg->subsystem == SDL_SYSWM_X11) {
    const XEvent& x = event->syswm.msg->msg.x11.event;
    static_cast<X11Clipboard*>(clipboard)->Handle(x);
    if (x.type == ConfigureNotify) return 1;
  }
  return 0;
}

} // namespace

void SdlDesktop::Attach(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
  clipboard_.Attach(info.info.x11.display);
  SDL_SetEventFilter(TakeWindowSystemEvent, &clipboard_);
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

void SdlDesktop::HandOver() {
  clipboard_.HandOver();
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
    SDL_EventState(SDL_SYSWMEVENT, SDL_DISABLE);
    SDL_SetEventFilter(nullptr, nullptr);
  }
}

bool SdlDesktop::Take(const SDL_Event& event) {
  switch (event.type) {
  case SDL_DROPBEGIN:
    dropping_.clear();
    return true;
  case SDL_DROPFILE:
    if (event.drop.file != nullptr) {
      if (dropping_.size() < kDropKept) dropping_.emplace_back(event.drop.file);
      SDL_free(event.drop.file);
    }
    return true;
  case SDL_DROPTEXT:
    SDL_free(event.drop.file);
    return true;
  case SDL_DROPCOMPLETE:
    // A later drop replaces one that still waits: the last thing the user asked for.
    if (!dropping_.empty()) dropped_ = std::move(dropping_);
    dropping_.clear();
    return true;
  default:
    return false;
  }
}

ClipboardData SdlDesktop::ReadClipboard() {
  if (!clipboard_.Attached()) return {ClipboardKind::Unavailable, {}, kNoClipboard};
  return clipboard_.Read();
}

std::string SdlDesktop::WriteClipboardPng(std::span<const uint8_t> png) {
  if (!clipboard_.Attached()) return kNoClipboard;
  return clipboard_.Offer(png);
}

std::vector<std::string> SdlDesktop::TakeDroppedFiles() {
  std::vector<std::string> files;
  files.swap(dropped_);
  return files;
}

} // namespace kelta
