// The two drawing colours and the display palette: the 16 colours' RGB values, the block
// through which they are loaded into the VGA colour registers, and grey blanking.
#pragma once

#include <cstdint>

#include "platform/graphics.h"

namespace kelta {

constexpr int kDacEntries = 64;
constexpr uint8_t kScreenHatchColor = kLightBlue; // the hatch around the canvas, on black

struct Colors {
  uint8_t PenColor = kLightGrey; // a colour 0..15 or an ink (icon_grid.h)
  uint8_t BackColor = kLightGrey;
  // The colours pen and background had before they became inks, by a key or a click on the
  // pen-colour box: the box's step after Inverse goes back to them.
  uint8_t PenBeforeInks = kLightGrey;
  uint8_t BackBeforeInks = kLightGrey;
  uint8_t DacBlock[kDacEntries * 3] = {}; // red, green, blue, 6-bit, register 0 first
  void reset() { *this = {}; }
};
extern Colors colors;

extern const uint8_t DefaultColors[48];

void SetDisplayPalette();
void SetColorRGB(int index, int red, int green, int blue);
void LoadDefaultColors(); // DefaultColors into DacBlock, then SetDisplayPalette
void BlankDisplay();      // all 16 colours one grey while a screen is redrawn unseen

// How the display, which has only the 16 colours, shows a value of a cell: a colour as
// itself; Screen as the screen's own hatch (light blue on black, aligned with the hatch
// around the canvas); Inverse as white above the rising diagonal and black below it. Leaves
// a solid fill style set.
void BarInColor(int x1, int y1, int x2, int y2, uint8_t color);
// One pixel of the real-size icon: a colour as itself, Screen as the hatched backdrop's pixel
// there, Inverse as that pixel's inverse.
void PutIconPixel(int x, int y, uint8_t color);
// The colour of the keyboard cursor's mark over an ink's cell: one that shows on both of its
// colours.
uint8_t InkMarkColor(uint8_t ink);

// The colour a key chooses: F1..F10 give 0..9, 1..6 give 10..15, 7 and 8 the inks Screen and
// Inverse; -1 for any other code.
int ColorOfKey(uint16_t code);
// The colour under a point of the palette's click area (x 496..614, y 257..375); -1 outside.
int PaletteColorAt(int x, int y);

// A colour choice: BackColor always, PenColor too when pen_too; then the pen-colour box is
// redrawn and the colour's palette cell shown pressed until every mouse button is up.
void ChooseColor(int color, bool pen_too);
// By key: with Alt only the background colour. Answers whether the code chose a colour.
bool ChooseColorByKey(uint16_t code, bool alt);
// By a press on the palette: the left button alone sets both colours, any other mask only
// the background. Answers whether the point chose a colour.
bool ChooseColorOnPalette(int x, int y, uint16_t buttons);

// The pen-colour box as a click area, frames included.
bool OnPenColorBox(int x, int y);
// A press on the pen-colour box steps through the inks: a colour becomes Screen, Screen
// Inverse, and Inverse the colour it had before. The left button alone steps the pen and sets
// the background to the same, any other mask steps the background only; the box shows it at
// once and the step waits until every mouse button is up, so one click steps once.
bool StepInkOnPenColorBox(int x, int y, uint16_t buttons);

} // namespace kelta
