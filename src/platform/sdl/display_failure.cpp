// The reason told when there is no window: a plain decision over what was found, and the
// finding itself (the environment and one connection to the X server).
#include "platform/sdl/display_failure.h"

#include <X11/Xlib.h>

#include <cstdlib>

namespace kelta {

namespace {

// Turns a failed display start into one line of advice. DiagnoseDisplayFailure gathers the facts
// from the environment and a trial X connection, and DisplayFailureText picks the sentence from
// those facts alone, so it can be given any combination without a display. A variable set to
// nothing counts as unset.
std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

std::string SdlSays(const DisplayFailure& failure) {
  // Brings its own leading space, so the sentences read properly with or without it.
  return failure.sdl_error.empty() ? "" : " (SDL: " + failure.sdl_error + ")";
}

} // namespace

std::string DisplayFailureText(const DisplayFailure& failure) {
  const std::string sdl = SdlSays(failure);
  // The order of the cases matters: a failed window means a driver did start, so the environment
  // is not blamed, and a driver forced by SDL_VIDEODRIVER is named before any display variable.
  if (failure.step == DisplayStep::Window) {
    return "The display started but would not give Kelta its window" + sdl +
           ". Try another display (one of 16 or 24 bits a pixel), or again without --fullscreen "
           "or --scale.";
  }
  if (!failure.video_driver.empty()) {
    return "SDL_VIDEODRIVER=" + failure.video_driver + " names no video driver that starts here" +
           sdl + ". Unset SDL_VIDEODRIVER to use the desktop's display.";
  }
  // An optional equals false only when it holds false, not when it is empty.
  if (!failure.display.empty() && failure.x_server_answers == false) {
    return "The X server of DISPLAY=" + failure.display +
           " is not running or refused the connection" + sdl +
           ". Start Kelta in your desktop session, or set DISPLAY (and XAUTHORITY) to that "
           "session's.";
  }
  if (!failure.display.empty()) {
    return "The X server of DISPLAY=" + failure.display + " answers, but SDL could not use it" +
           sdl + ". Check that it is a full X server, or try another one.";
  }
  if (!failure.wayland_display.empty()) {
    return "The Wayland compositor of WAYLAND_DISPLAY=" + failure.wayland_display +
           " did not let Kelta in" + sdl +
           ". Start Kelta in your desktop session, or set DISPLAY to an X server.";
  }
  return "DISPLAY and WAYLAND_DISPLAY are not set, so there is no desktop to open a window on" +
         sdl + ". Start Kelta from a desktop session, or set DISPLAY (for example DISPLAY=:0).";
}

DisplayFailure DiagnoseDisplayFailure(DisplayStep step, const char* sdl_error) {
  DisplayFailure failure;
  failure.step = step;
  failure.video_driver = Env("SDL_VIDEODRIVER");
  failure.display = Env("DISPLAY");
  failure.wayland_display = Env("WAYLAND_DISPLAY");
  failure.sdl_error = sdl_error != nullptr ? sdl_error : "";
  if (!failure.display.empty()) {
    // A null name makes Xlib use DISPLAY itself; the connection is only a test and is closed at
    // once.
    Display* display = XOpenDisplay(nullptr);
    failure.x_server_answers = display != nullptr;
    if (display != nullptr) XCloseDisplay(display);
  }
  return failure;
}

} // namespace kelta
