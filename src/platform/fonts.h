// The font tables compiled into Kelta, generated at build time from Debian's font data
// (tools/fontgen.cpp): the 8 x 8 bitmap font behind DefaultFont and the two stroked fonts
// behind SmallFont and TriplexFont. The program reads no font file at run time.
#pragma once

#include <cstdint>

namespace kelta {

// 8 x 8 bitmap glyphs by character code (ASCII, and 128..255 as the PC's code page 437),
// one byte a row from the top, the leftmost pixel in bit 7. Codes the font lacks are blank.
extern const uint8_t kBitmapFont8x8[256][8];

// A stroked glyph is a run of points in font units (y grows downwards, the baseline at 9,
// capitals reach up to -12, descenders down to 16). A point whose x is kPenUp lifts the pen:
// the next point starts a new stroke. The glyph advances by right - left units; its points
// lie strictly between left and right.
constexpr int8_t kPenUp = -128;

struct StrokePoint {
  int8_t x = 0;
  int8_t y = 0;
};

struct StrokeGlyph {
  int8_t left = 0;
  int8_t right = 0;
  uint16_t first = 0; // index of the glyph's first point in the font's points
  uint16_t count = 0;
};

struct StrokeFont {
  const StrokeGlyph* glyphs = nullptr; // for the codes first_code .. first_code + count - 1
  const StrokePoint* points = nullptr;
  uint8_t first_code = 0;
  uint8_t count = 0;
  int8_t top = 0;    // lowest y of any point
  int8_t bottom = 0; // highest y of any point
};

extern const StrokeFont kSmallStrokeFont;   // Hershey Roman simplex (SmallFont)
extern const StrokeFont kTriplexStrokeFont; // Hershey Roman triplex (TriplexFont)

} // namespace kelta
