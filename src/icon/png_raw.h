// A PNG's pixels from its image data once someone else has inflated it (the browser, whose own
// decoder rounds 16-bit samples its own way), read as libpng reads them for `kelta import`:
// every colour type and depth, interlaced or not, a tRNS colour made see-through, 16-bit
// samples rounded to 8 bits as png_set_scale_16 does. Gamma and colour profiles are not
// applied, as they are not there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "icon/image_decode.h"

namespace kelta {

// The bytes of inflated image data the PNG's header calls for (every row with its filter
// byte, every pass of an interlaced picture); 0 when the header is not one this reads, or
// the picture is larger than any decoded.
size_t InflatedPngSize(std::span<const uint8_t> png);

// The picture from the PNG's chunks (header, palette, transparency) and its inflated image
// data, which must be exactly InflatedPngSize bytes. On failure answers false with a
// one-line reason in error.
bool DecodeInflatedPng(std::span<const uint8_t> png, std::span<const uint8_t> inflated,
                       DecodedImage& image, std::string& error);

} // namespace kelta
