// From colours to Kelta's 16. Three 16-colour conventions are in use and they disagree on the
// greys: the display's (AA AA AA light grey, 55 55 55 dark grey), the common Windows one
// (C0 C0 C0 and 80 80 80) and the palette of Kelta's own files (80 80 80 and 40 40 40). A
// naive nearest colour would make Windows' dark grey light grey, so a picture is first read
// in the one convention that explains it exactly, and only failing that by nearest colour.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "icon/icon_pixels.h"
#include "icon/image_decode.h"

namespace kelta {

enum class ColorConvention : uint8_t { Display, Windows, KeltaFile, Nearest };

// The colour each screen colour number 0..15 has in a convention (not Nearest), 0xRRGGBB.
const std::array<uint32_t, 16>& ConventionColors(ColorConvention convention);
// The display's: what the editor shows and what export writes.
inline const std::array<uint32_t, 16>& DisplayColors() {
  return ConventionColors(ColorConvention::Display);
}

// A colour seen over white: transparent pixels become white.
Rgba OverWhite(Rgba color);

struct ColorMatch {
  IconPixels pixels{};
  ColorConvention convention = ColorConvention::Nearest;
};

// A 32 x 32 picture in Kelta's colours. With a palette: the first convention (display,
// Windows, Kelta's file) holding every colour of the whole palette, or of its first 16 entries
// (a palette padded to 256), and every pixel's. Otherwise, or when none does: the first of the
// three that holds every pixel's colour (Kelta's file convention only in a picture that was
// not scaled: scaled, the pixels are averages of a larger or smaller one). Only when none
// does, each pixel becomes the nearest display colour by CIEDE2000, and a pixel within a few
// steps of grey one of the four greys; dither then spreads each pixel's error over its
// neighbours (Floyd-Steinberg).
ColorMatch MatchColors(std::span<const Rgba> pixels, std::span<const Rgba> palette, bool dither,
                       bool scaled = false);

} // namespace kelta
