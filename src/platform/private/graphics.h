// What only the platform uses of the graphics library: composing the shown frame for the
// presenter, the power-on reset, and what the library's own source files share.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/graphics.h"

namespace kelta {

// The shown picture, palette applied; the mouse pointer drawn over it when asked.
void ComposeFrame(uint32_t* frame, bool with_pointer, int pointer_x, int pointer_y);

// A frame as last presented, kept so that the next present composes and uploads only what
// changed since: the colour indexes it was made from, the colours and where the pointer was.
struct PresentedFrame {
  std::vector<uint8_t> shown;   // the frame's indexes: the page's, and the pointer over them
  std::vector<uint8_t> indexes; // the page's alone
  std::array<uint32_t, 16> colors = {};
  bool pointer = false;
  int pointer_x = 0;
  int pointer_y = 0;
  uint32_t opening = 0; // which opening of the display it was shown in
  int page = -1;        // the page it was composed from, -1 for none
  bool valid = false;
  Frame View() const; // what a backend is handed
};
// Brings `frame` up to date with the shown picture and the pointer and sets `changed` to
// the rectangles that differ from before, top to bottom (the whole screen the first time).
// `take_touched` false leaves what drawing touched for the presenter (a picture made aside).
void UpdateFrame(PresentedFrame& frame, bool with_pointer, int pointer_x, int pointer_y,
                 std::vector<ScreenRect>& changed, bool take_touched = true);

// Power-on state: text mode, nothing registered, pages clear, default palette.
void ResetGraphics();

// ---- Shared by the graphics library's own source files (platform internal) ----
namespace graphics_internal {
// The page drawing goes to: the active page, or a scratch page for other page numbers.
uint8_t* DrawingPage();
// Drawing on DrawingPage is done: marks the display changed when that page is shown and
// charges the drawing cost (pixel by pixel, or as spans).
void Drew(uint32_t pixels, bool spans);
// A one-pixel line in colour, replacing, clipped; answers how many pixels it set. No cost.
uint32_t DrawThinLine(int64_t x1, int64_t y1, int64_t x2, int64_t y2, uint8_t color);
// The settings the figures and fills follow.
struct DrawingStyle {
  uint8_t color = kWhite;
  bool thick = false;
  bool xor_mode = false;
  int fill_pattern = SolidFill;
  uint8_t fill_color = kWhite;
};
DrawingStyle Style();
void ResetTextSettings();
void ResetImageCache();     // forgets the images kept decoded
uint32_t DisplayOpenings(); // grows by one whenever the display is opened
// Columns [from, to) of a row that drawing may have changed; from >= to: none.
struct TouchedRow {
  int16_t from = kScreenWidth;
  int16_t to = 0;
};
using TouchedRows = std::array<TouchedRow, kScreenHeight>;
// Every write to a page notes what it may change: columns x1..x2 (clipped) of row y of
// the drawing page, one pixel by its page offset, or a whole page.
void Touch(int64_t y, int64_t x1, int64_t x2);
void TouchRect(int64_t y1, int64_t y2, int64_t x1, int64_t x2); // rows y1..y2
void TouchOffset(size_t offset);
void TouchAll(int page);
TouchedRows& Touched(int page); // page 0 or 1; the presenter clears what it has taken
} // namespace graphics_internal

} // namespace kelta
