// A timelapse of a replayed run: the picture (or the whole screen) at every change, or at a
// steady rate, written as an animated PNG or a GIF that plays once and holds its last frame.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/backend.h"

namespace kelta {

constexpr int kMaxTimelapseScale = 32;      // of the picture
constexpr int kMaxTimelapseScreenScale = 4; // of the whole screen
constexpr int kMaxTimelapseFps = 100;
constexpr uint32_t kChangeFrameMs = 100; // a frame a change is shown this long

enum class TimelapseFormat : uint8_t { Apng, Gif };

struct TimelapseOptions {
  TimelapseFormat format = TimelapseFormat::Apng;
  int scale = 1;       // each pixel as scale x scale
  bool screen = false; // the whole 640 x 480 screen, not the 32 x 32 picture
  int fps = 0;         // 0: a frame a change; else this many a second of the run
};

// Answers the format a name asks for by its ending (.png, .gif, any case); false for any other.
inline bool TimelapseFormatOf(const std::string& path, TimelapseFormat& format) {
  std::string end = path.size() >= 4 ? path.substr(path.size() - 4) : std::string();
  for (char& c : end)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (end == ".png") format = TimelapseFormat::Apng;
  if (end == ".gif") format = TimelapseFormat::Gif;
  return end == ".png" || end == ".gif";
}

class Timelapse {
 public:
  explicit Timelapse(TimelapseOptions options) : options_(options) {}
  // A frame the replay shows at a time of the run (the picture is read from the icon then).
  void Add(const Frame& frame, uint64_t at_us);
  void End(uint64_t at_us) { end_us_ = at_us; }
  size_t Changes() const { return changes_.size(); }
  // The animation's bytes; empty with a reason when it cannot be made (too large).
  std::vector<uint8_t> Encode(std::string& error) const;

 private:
  struct Change {
    uint64_t at_us = 0;
    std::vector<uint8_t> packed; // the picture's colour numbers, deflated
  };
  struct Still { // one frame of the animation
    const Change* change = nullptr;
    uint32_t delay_ms = 0;
  };
  std::vector<Still> Stills() const;
  int Width() const;
  int Height() const;

  TimelapseOptions options_;
  std::vector<Change> changes_;
  std::vector<uint8_t> last_; // the picture of the last change, as colour numbers
  uint64_t packed_bytes_ = 0;
  uint64_t end_us_ = 0;
  bool too_large_ = false;
  // Screen: the colours (0xRRGGBB) met so far, a colour number each.
  std::vector<uint32_t> palette_;
};

// The encoders, open to tests: frames of colour numbers (width x height each, row by row,
// made one at a time by frame(i)) in palette colours; the colour numbers from transparent on
// are shown as nothing (-1: none).
using FrameSource = std::function<std::vector<uint8_t>(size_t index)>;
std::vector<uint8_t> EncodeApng(int width, int height, std::span<const uint32_t> palette,
                                int transparent, const FrameSource& frame,
                                const std::vector<uint32_t>& delays_ms);
std::vector<uint8_t> EncodeGif(int width, int height, std::span<const uint32_t> palette,
                               int transparent, const FrameSource& frame,
                               const std::vector<uint32_t>& delays_ms);

} // namespace kelta
