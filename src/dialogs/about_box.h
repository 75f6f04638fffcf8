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

// A white square with a brown outline three pixels thick.
void DrawAboutSquare(int x, int y, int s);
// Opens the box, waits for Enter, Esc or a mouse button, and repaints the canvas under it.
void ShowAbout();

} // namespace kelta
