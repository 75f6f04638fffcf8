// The Text command: characters of a built-in 3 x 5 font typed onto the canvas at the (hidden)
// pointer, with a white XOR box where the next one goes. The icon is saved when the tool
// starts, so that Backspace and cancelling can restore it.
#pragma once

#include <cstdint>

#include "tools/point_picking.h"

namespace kelta {

struct TextTool {
  // Where the main loop puts the pointer after the tool: the pointer just after the pick, or
  // at the tool's start when it was cancelled while placing.
  ScreenPoint ReturnPoint;
  void reset() { *this = {}; }
};
extern TextTool text_tool;

constexpr int kFirstGlyph = 96;
constexpr int kGlyphCount = 67;
// Bit i is the cell in glyph column i mod 3 and row i div 3 (bits 0..2 the top row).
extern const uint16_t kGlyphPatterns[kGlyphCount];

// The glyph a key types: the scan code, plus 256 with Shift, the backquote already read as
// the apostrophe key; 0 when it types none.
uint8_t GlyphForKey(uint16_t key);

void RunTextTool();

} // namespace kelta
