// The About box: the program's name and version, who made it and where to find the project,
// drawn over the middle of the canvas as a quickly growing square. It keeps no state: on
// closing, the canvas cells it covered are drawn again from the icon.
#pragma once

#include <string_view>

namespace kelta {

// The box's final square and the canvas cells it covers.
constexpr int kAboutLeft = 129;
constexpr int kAboutTop = 100;
constexpr int kAboutSide = 250;
constexpr int kAboutFirstColumn = 8;
constexpr int kAboutLastColumn = 25;
constexpr int kAboutFirstRow = 7;
constexpr int kAboutLastRow = 24;

// The ownership line; its capital C (the one after the prefix) is ringed to make a
// copyright sign.
constexpr std::string_view kOwnershipPrefix = "This Kelta is ";
constexpr std::string_view kOwnershipLine = "This Kelta is C 2026 Varnock";
constexpr int kRingX = 203;
constexpr int kRingY = 190;
constexpr int kRingRadius = 5;

struct AboutText {
  int x;
  int y;
  std::string_view text;
};
// Everything written in SmallFont under the title, top to bottom.
extern const AboutText kAboutLines[];
extern const int kAboutLineCount;

// A white square with a brown outline three pixels thick.
void DrawAboutSquare(int x, int y, int s);
// Opens the box, waits for Enter, Esc or a mouse button, and repaints the canvas under it.
void ShowAbout();

} // namespace kelta
