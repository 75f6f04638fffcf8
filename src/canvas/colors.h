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

} // namespace kelta
