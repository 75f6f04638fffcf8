// The text tool's font: 3 x 5 glyphs and the keys that type them.
#include "tools/text_glyphs.h"

#include "platform/scancodes.h"

namespace kelta {

// Turns a typed key into a glyph number, and that number into a picture of 15 cells. GlyphForKey
// looks the key up in kFontKeys, and the text tool then reads kGlyphPatterns[glyph - kFirstGlyph],
// so glyph 97 is entry 1 and the last one, 162, is entry 66. The two tables are tied by these
// numbers alone: inserting or moving a pattern changes what the keys for the later glyphs draw,
// unless their numbers in kFontKeys move too.
const uint16_t kGlyphPatterns[kGlyphCount] = {
    0x0000, 0x5F6F, 0x7BEF, 0x7A6F, 0x3B6B, 0x72CF, 0x12CF, 0x7B4F, // 96..103: space, A..G
    0x5BED, 0x7497, 0x2B27, 0x5EFD, 0x7249, 0x5B7D, 0x5FFD, 0x7B6F, // 104..111: H..O
    0x13EF, 0x7F6F, 0x576F, 0x79CF, 0x2497, 0x7B6D, 0x2F6D, 0x5F6D, // 112..119: P..W
    0x5AAD, 0x25ED, 0x72A7, 0x749A, 0x73E7, 0x79A7, 0x49ED, 0x79CF, // 120..127: X, Y, Z, 1..5
    0x7BCF, 0x17A7, 0x7BEF, 0x79EF, 0x2092, 0x63EE, 0x5F7D, 0x2EBA, // 128..135: 6..9 ! @ # $
    0x52A5, 0x002A, 0x756A, 0x0AA8, 0x4494, 0x1491, 0x7000, 0x05D0, // 136..143: % ^ & * ( ) _ +
    0x2412, 0x01C0, 0x0E38, 0x4889, 0x48A4, 0x1289, 0x6496, 0x3493, // 144..151: | - = \ { } [ ]
    0x2410, 0x0012, 0x0410, 0x002D, 0x4454, 0x1511, 0x10D3, 0x2400, // 152..159: ; ' : " < > ? ,
    0x2000, 0x12A4, 0x017D,                                         // 160..162: . / ~
};

namespace {

struct KeyGlyph {
  // Sixteen bits wide because a shifted key is its scan code plus 256, which would not fit in a
  // byte.
  uint16_t key;
  // Runs from 96 to 162. Keys may share a glyph, as O and Digit0 share 111, but for a key listed
  // twice the first entry would win.
  uint8_t glyph;
};

// US layout: letters without Shift only; the number row gives digits, and symbols with Shift.
constexpr KeyGlyph kFontKeys[] = {
    {scan::Space, 96},
    {scan::A, 97},
    {scan::B, 98},
    {scan::C, 99},
    {scan::D, 100},
    {scan::E, 101},
    {scan::F, 102},
    {scan::G, 103},
    {scan::H, 104},
    {scan::I, 105},
    {scan::J, 106},
    {scan::K, 107},
    {scan::L, 108},
    {scan::M, 109},
    {scan::N, 110},
    {scan::O, 111},
    {scan::Digit0, 111}, // the zero is the letter O
    {scan::P, 112},
    {scan::Q, 113},
    {scan::R, 114},
    {scan::S, 115},
    {scan::T, 116},
    {scan::U, 117},
    {scan::V, 118},
    {scan::W, 119},
    {scan::X, 120},
    {scan::Y, 121},
    {scan::Z, 122},
    {scan::Digit1, 123},
    {scan::Digit1 + 1, 124},
    {scan::Digit1 + 2, 125},
    {scan::Digit1 + 3, 126},
    {scan::Digit1 + 4, 127},
    {scan::Digit1 + 5, 128},
    {scan::Digit1 + 6, 129},
    {scan::Digit1 + 7, 130},
    {scan::Digit1 + 8, 131},
    {kShiftedKey + scan::Digit1, 132},
    {kShiftedKey + scan::Digit1 + 1, 133},
    {kShiftedKey + scan::Digit1 + 2, 134},
    {kShiftedKey + scan::Digit1 + 3, 135},
    {kShiftedKey + scan::Digit1 + 4, 136},
    {kShiftedKey + scan::Digit1 + 5, 137},
    {kShiftedKey + scan::Digit1 + 6, 138},
    {kShiftedKey + scan::Digit1 + 7, 139},
    {kShiftedKey + scan::Digit1 + 8, 140},
    {kShiftedKey + scan::Digit0, 141},
    {kShiftedKey + scan::Minus, 142},
    {kShiftedKey + scan::Equals, 143},
    {kShiftedKey + scan::Backslash, 144},
    {scan::Minus, 145},
    {scan::Equals, 146},
    {scan::Backslash, 147},
    {kShiftedKey + scan::LeftBracket, 148},
    {kShiftedKey + scan::RightBracket, 149},
    {scan::LeftBracket, 150},
    {scan::RightBracket, 151},
    {scan::Semicolon, 152},
    {scan::Apostrophe, 153},
    {kShiftedKey + scan::Semicolon, 154},
    {kShiftedKey + scan::Apostrophe, 155},
    {kShiftedKey + scan::Comma, 156},
    {kShiftedKey + scan::Period, 157},
    {kShiftedKey + scan::Slash, 158},
    {scan::Comma, 159},
    {scan::Period, 160},
    {scan::Slash, 161},
    {kShiftedKey + scan::Backquote, 162},
};

} // namespace

// A linear search for an exact match, so Shift matters: scan::A gives 97, while kShiftedKey +
// scan::A has no entry and types nothing. Release codes and keys such as Tab fall through the same
// way.
uint8_t GlyphForKey(uint16_t key) {
  for (const KeyGlyph& entry : kFontKeys) {
    if (entry.key == key) return entry.glyph;
  }
  // Zero cannot be mistaken for a glyph, as they start at 96. The caller must test for it before
  // subtracting kFirstGlyph, or the pattern index would be negative.
  return 0;
}

} // namespace kelta
