// The picture as a PNG any program can show: 4-bit paletted, the palette the 16 display
// colours in the screen's order, each icon pixel a square of scale x scale pixels. A picture
// with inks is 8-bit paletted, the inks entries 16 (Screen, black) and 17 (Inverse, white)
// after the colours, both fully transparent (tRNS): PNG has no inverse.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "icon/icon_pixels.h"

namespace kelta {

constexpr int kMaxPngScale = 32; // 1024 x 1024

// Empty when scale is out of 1..kMaxPngScale or libpng fails.
std::vector<uint8_t> EncodeIconPng(const IconPixels& pixels, int scale);

// A picture of any size in the same form: values 0..15 and the inks, row by row, width x
// height of them; empty when the sizes disagree, a value is neither, or libpng fails.
std::vector<uint8_t> EncodeInkPicturePng(int width, int height, std::span<const uint8_t> values);

// The palette of a PNG with inks: the 16 display colours, then Screen and Inverse. Import
// knows a picture of this palette and takes its transparent white back as Inverse.
std::array<uint32_t, 18> InkPngPalette();

// Any picture of colour indexes 0..15 (row by row, width x height of them) as a 4-bit
// paletted PNG with the given colours (0xRRGGBB); empty when the sizes disagree or libpng
// fails.
std::vector<uint8_t> EncodeIndexedPng(int width, int height, std::span<const uint8_t> indexes,
                                      const std::array<uint32_t, 16>& colors);

} // namespace kelta
