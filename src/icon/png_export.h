// The picture as a PNG any program can show: 4-bit paletted, the palette the 16 display
// colours in the screen's order, each icon pixel a square of scale x scale pixels.
#pragma once

#include <cstdint>
#include <vector>

#include "icon/icon_pixels.h"

namespace kelta {

constexpr int kMaxPngScale = 32; // 1024 x 1024

// Empty when scale is out of 1..kMaxPngScale or libpng fails.
std::vector<uint8_t> EncodeIconPng(const IconPixels& pixels, int scale);

} // namespace kelta
