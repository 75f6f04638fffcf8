// A 32 x 32 picture of colour numbers 0..15 in the screen's order, or the inks Screen and
// Inverse, row by row from the top: what the conversions hand over, independent of where the
// editor keeps its picture. And the 766 bytes of an icon file for such a picture, and back.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "icon/icon_grid.h"

namespace kelta {

using IconPixels = std::array<uint8_t, kIconSide * kIconSide>; // index = row * 32 + column

inline uint8_t& PixelAt(IconPixels& pixels, int column, int row) {
  return pixels[static_cast<size_t>(row) * kIconSide + static_cast<size_t>(column)];
}
inline uint8_t PixelAt(const IconPixels& pixels, int column, int row) {
  return pixels[static_cast<size_t>(row) * kIconSide + static_cast<size_t>(column)];
}

constexpr size_t kIconFileBytes = 766;

// The file Save writes for this picture, byte for byte. The mask is 0 but at the inks: a
// picture without them is written as it always was.
std::array<uint8_t, kIconFileBytes> EncodeIconFile(const IconPixels& pixels);

// Whether the picture holds an ink anywhere.
bool HasInks(const IconPixels& pixels);

// The picture of a file's 512 pixel bytes (from offset 126) and 128 mask bytes (from 638).
// A masked pixel whose colour in the file's own palette (64 bytes from offset 62) is black is
// Screen, white Inverse, as Windows draws them; of another colour (which Windows puts onto the
// screen through XOR) it keeps its colour. Without the palette, index 0 is black and 15 white.
IconPixels DecodeIconImage(std::span<const uint8_t, 512> pixel_bytes,
                           std::span<const uint8_t, 128> mask_bytes,
                           std::span<const uint8_t> palette = {});

// Whether a file's header says it is in Kelta's own layout: the icon mark 00 00 01 00, one
// image of 32 x 32, a bitmap header of 40 bytes for 32 x 64 pixels of 4 bits at offset 22.
// The pixel bytes need not all be there.
bool IsKeltaLayout(std::span<const uint8_t> bytes);

// The picture as Load Icon reads a file that starts with the icon mark: 512 pixel bytes from
// offset 126 through the fixed colour order, the file's palette ignored, and the mask from
// offset 638; pixels that a short file does not reach are white, mask bits it does not reach 0.
IconPixels DecodeKeltaLayout(std::span<const uint8_t> bytes);

} // namespace kelta
