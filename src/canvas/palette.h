// The palette and the pen-colour box on the main screen: sixteen raised cells, each with its
// colour's swatch and the key that chooses it, the white grid over them, and the box that
// shows the two drawing colours.
#pragma once

#include <cstdint>

namespace kelta {

// The white grid's top-left corner and the cells' pitch: colour n sits in row n div 4 and
// column n mod 4.
constexpr int kPaletteLeft = 495;
constexpr int kPaletteTop = 257;
constexpr int kPaletteStep = 30;

// The raised cell of colour n, its swatch and its key label.
void DrawPaletteCell(int n);
// The white lines between and around the cells.
void DrawPaletteGrid();
// The palette cell of colour n flooded with its own colour until every mouse button is up;
// with no button down it is only a flash.
void PressPaletteCell(int n);
// The pen-colour box: BackColor as the outer square, PenColor as the inner one.
void DrawPenColorBox();

} // namespace kelta
