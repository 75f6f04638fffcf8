// The two drawing colours and the display palette: the 16 colours' RGB values, the block
// through which they are loaded into the VGA colour registers, and grey blanking.
#pragma once

#include <cstdint>

namespace kelta {

constexpr int kDacEntries = 64;

struct Colors {
  uint8_t PenColor = 7;
  uint8_t BackColor = 7;
  uint8_t DacBlock[kDacEntries * 3] = {}; // red, green, blue, 6-bit, register 0 first
  void reset() { *this = {}; }
};
extern Colors colors;

extern const uint8_t DefaultColors[48];

void SetDisplayPalette();
void SetColorRGB(int index, int red, int green, int blue);
void LoadDefaultColors(); // DefaultColors into DacBlock, then SetDisplayPalette
void BlankDisplay();      // all 16 colours one grey while a screen is redrawn unseen

// The colour a key chooses: F1..F10 give 0..9, 1..6 give 10..15; -1 for any other code.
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

} // namespace kelta
