// The text tool's built-in font: 67 glyphs of 3 x 5 cells (space, letters, digits and
// symbols), numbered from 96, and the keys of the US layout that type them.
#pragma once

#include <cstdint>

namespace kelta {

constexpr int kFirstGlyph = 96;
constexpr int kGlyphCount = 67;
// Bit i is the cell in glyph column i mod 3 and row i div 3 (bits 0..2 the top row).
extern const uint16_t kGlyphPatterns[kGlyphCount];

// Added to a scan code when Shift is held.
constexpr uint16_t kShiftedKey = 256;

// The glyph a key types: the scan code, plus kShiftedKey with Shift, the backquote already
// read as the apostrophe key; 0 when it types none.
uint8_t GlyphForKey(uint16_t key);

} // namespace kelta
