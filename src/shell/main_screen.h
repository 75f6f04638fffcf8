// The main screen: the canvas on the left, title, pen-colour box, real-size box, help panel,
// palette and the twelve command buttons on the right, and the small routines that give the
// program its 3-D look.
#pragma once

#include <cstdint>

namespace kelta {

void DrawBevel(int light, int dark, int x1, int y1, int x2, int y2);
void DrawPanel(int x1, int y1, int x2, int y2);
void PressButton(int x1, int y1, int x2, int y2);
// The palette cell of colour n flooded with its own colour until every mouse button is up;
// with no button down it is only a flash.
void PressPaletteCell(int n);
// The pen-colour box: BackColor as the outer square, PenColor as the inner one.
void DrawPenColorBox();
// The whole screen, help mode 1 and the canvas included; keeps the cursor and the colours.
void DrawMainScreen();

} // namespace kelta
