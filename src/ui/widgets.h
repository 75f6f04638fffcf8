// The widgets that give the program its 3-D look: bevels, raised panels, buttons pressed
// while the mouse is held, and the drawing state every tool leaves behind.
#pragma once

#include <cstdint>

namespace kelta {

// A screen rectangle, corners included.
struct Rect {
  int x1, y1, x2, y2;
};

inline bool Inside(const Rect& r, int x, int y) {
  return x >= r.x1 && x <= r.x2 && y >= r.y1 && y <= r.y2;
}

void DrawBevel(int light, int dark, int x1, int y1, int x2, int y2);
// A light grey face in a black outline, raised.
void DrawPanel(int x1, int y1, int x2, int y2);
void DrawPanel(const Rect& r);
// Shown pressed until every mouse button is up, then raised again.
void PressButton(int x1, int y1, int x2, int y2);
void PressButton(const Rect& r);
// A button shown flat (pressed) or with its light and dark edges (raised).
void DrawPressed(const Rect& r);
void DrawRaised(const Rect& r);

// SolidLn, normal width, CopyPut, pointer shown: the state every tool leaves behind.
void RestoreDrawMode();

} // namespace kelta
