// Sharp bilinear scaling by per-axis tap tables.
#include "platform/sdl/sharp_scale.h"

#include <algorithm>
#include <cmath>

namespace kelta {

namespace {

// Channels of 0x00RRGGBB weighed apart so that products stay within 32 bits.
uint32_t Blend(uint32_t a, uint32_t b, uint32_t weight) {
  // The two weights add up to 256, so weight 0 gives a and 256 gives b exactly. Channels 0 and 255
  // at weight 128 give (255 * 128 + 128) >> 8 = 128.
  const uint32_t keep = 256 - weight;
  // Red and blue share one word: a channel reaches at most 255 * 256 + 128 = 65408, below 65536,
  // so blue never carries into red. The added 0x80 in each channel rounds to nearest.
  const uint32_t red_blue = ((a & 0xFF00FF) * keep + (b & 0xFF00FF) * weight + 0x800080) >> 8;
  const uint32_t green = ((a & 0x00FF00) * keep + (b & 0x00FF00) * weight + 0x008000) >> 8;
  return (red_blue & 0xFF00FF) | (green & 0x00FF00);
}

} // namespace

// For 2 source pixels on 3 target pixels, whole is 2 and enlarged is 4. The centres fall at 0.17,
// 1.5 and 2.83, so the taps are source 0 alone, 0 and 1 at weight 128, and 1 alone.
std::vector<SharpTap> SharpTaps(int source_size, int target_size) {
  std::vector<SharpTap> taps(static_cast<size_t>(std::max(target_size, 0)));
  if (source_size <= 0 || target_size <= 0) return taps;
  // The next whole scale at or above the target's.
  const int whole = std::max(1, (target_size + source_size - 1) / source_size);
  const int enlarged = source_size * whole;
  for (int i = 0; i < target_size; ++i) {
    // The target pixel's centre in the enlarged picture, between two of its pixel centres.
    const double at = (i + 0.5) * enlarged / target_size - 0.5;
    // As enlarged is never less than target_size, at lies within 0..enlarged - 1 already; the
    // clamp guards against rounding at the ends.
    const int left = std::clamp(static_cast<int>(std::floor(at)), 0, enlarged - 1);
    const int right = std::min(left + 1, enlarged - 1);
    SharpTap& tap = taps[static_cast<size_t>(i)];
    tap.first = left / whole;
    tap.second = right / whole;
    const double fraction = std::clamp(at - left, 0.0, 1.0);
    // Two enlarged pixels cut from the same source pixel have one colour, so no blend is needed.
    tap.weight = tap.first == tap.second ? 0 : static_cast<uint32_t>(std::lround(fraction * 256));
    if (tap.weight == 0) tap.second = tap.first;
  }
  return taps;
}

void SharpScale(const IndexedPicture& picture, int target_width, int target_height,
                const TargetRect& rect, uint32_t* out, int pitch) {
  // The tables span the whole target, not just rect, so x and y index them directly.
  const std::vector<SharpTap> columns = SharpTaps(picture.width, target_width);
  const std::vector<SharpTap> rows = SharpTaps(picture.height, target_height);
  const int x_end = std::min(rect.x + rect.width, target_width);
  const int y_end = std::min(rect.y + rect.height, target_height);
  auto color = [&](int row, int column) {
    const uint8_t index = picture.indexes[static_cast<size_t>(row) * picture.width + column];
    // An index past the end of the palette shows black.
    return index < picture.colors.size() ? picture.colors[index] : 0u;
  };
  for (int y = std::max(rect.y, 0); y < y_end; ++y) {
    const SharpTap& row = rows[static_cast<size_t>(y)];
    uint32_t* line = out + static_cast<size_t>(y) * static_cast<size_t>(pitch);
    for (int x = std::max(rect.x, 0); x < x_end; ++x) {
      const SharpTap& column = columns[static_cast<size_t>(x)];
      // Up to four source pixels meet here: each row is blended across first, then the two results
      // are blended down. A zero weight skips the reads it would not use.
      uint32_t top = color(row.first, column.first);
      if (column.weight != 0) top = Blend(top, color(row.first, column.second), column.weight);
      if (row.weight != 0) {
        uint32_t bottom = color(row.second, column.first);
        if (column.weight != 0) {
          bottom = Blend(bottom, color(row.second, column.second), column.weight);
        }
        top = Blend(top, bottom, row.weight);
      }
      line[x] = top;
    }
  }
}

TargetRect SharpTargetOf(int source_width, int source_height, int target_width, int target_height,
                         const TargetRect& source_rect) {
  // One target pixel more on each side covers the blends with the neighbours.
  auto span = [](int start, int size, int source, int target, int& out_start, int& out_size) {
    // With 640 pixels shown on 1000, start 10 and size 5 give first 15 and last 24; widened by one
    // on each side, the span starts at 14 and is 11 long.
    const int first = static_cast<int>(std::floor(static_cast<double>(start) * target / source));
    const int last =
        static_cast<int>(std::ceil(static_cast<double>(start + size) * target / source));
    out_start = std::max(0, first - 1);
    out_size = std::min(target, last + 1) - out_start;
  };
  TargetRect rect;
  span(source_rect.x, source_rect.width, source_width, target_width, rect.x, rect.width);
  span(source_rect.y, source_rect.height, source_height, target_height, rect.y, rect.height);
  return rect;
}

} // namespace kelta
