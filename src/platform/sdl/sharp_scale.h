// Sharp bilinear scaling, as emulators keep pixels sharp at a scale that is not whole: the
// picture is enlarged by the next whole scale with every pixel a square, then shrunk to the
// target smoothly. Only the one row or column of target pixels that straddles two source
// pixels is a blend of them; every other one shows a source colour exactly.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace kelta {

// Where one target pixel along an axis takes its colour from: source pixels first and
// second, the second weighing weight / 256.
struct SharpTap {
  int first = 0;
  int second = 0;
  uint32_t weight = 0; // 0..256
};
std::vector<SharpTap> SharpTaps(int source_size, int target_size);

// A picture of colour indexes and the colour (0x00RRGGBB) each shows.
struct IndexedPicture {
  const uint8_t* indexes = nullptr; // width x height, row by row
  int width = 0;
  int height = 0;
  std::span<const uint32_t> colors;
};

// A rectangle of the picture scaled to target_width x target_height, written as 0x00RRGGBB
// into out (the whole target's rows, pitch pixels apart; only the rectangle is written).
struct TargetRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};
void SharpScale(const IndexedPicture& picture, int target_width, int target_height,
                const TargetRect& rect, uint32_t* out, int pitch);

// The target rectangle that shows a source rectangle, with the blended pixels at its edges.
TargetRect SharpTargetOf(int source_size_x, int source_size_y, int target_width, int target_height,
                         const TargetRect& source_rect);

} // namespace kelta
