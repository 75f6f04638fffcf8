// Why the window could not be opened, told so that a person can act on it: which display the
// environment names, whether its X server answers, and SDL's own words (which alone say
// little more than "x11 not available").
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kelta {

enum class DisplayStep : uint8_t {
  VideoDriver, // SDL found no video driver that starts
  Window,      // the driver started, but the window or its surface could not be made
};

struct DisplayFailure {
  DisplayStep step = DisplayStep::VideoDriver;
  std::string video_driver;             // SDL_VIDEODRIVER; empty when unset
  std::string display;                  // DISPLAY; empty when unset
  std::string wayland_display;          // WAYLAND_DISPLAY; empty when unset
  std::optional<bool> x_server_answers; // asked only when DISPLAY is set
  std::string sdl_error;
};

// One line: why, and what to do.
std::string DisplayFailureText(const DisplayFailure& failure);

// The failure as this process sees it: its environment, and the X server of DISPLAY asked
// directly whether it lets us in.
DisplayFailure DiagnoseDisplayFailure(DisplayStep step, const char* sdl_error);

} // namespace kelta
