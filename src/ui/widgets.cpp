// Bevels, panels and presses.
#include "ui/widgets.h"

#include "platform/graphics.h"
#include "ui/input.h"

namespace kelta {

// The bevel is two pixels wide and lies just inside the outline, which it leaves alone: with
// corners at 0 and 10 the light rows are 1 and 2 and the dark ones 8 and 9. The dark lines come
// second, so they take the corner pixels both colours cross.
void DrawBevel(int light, int dark, int x1, int y1, int x2, int y2) {
  HideMouse();
  SetColor(light);
  Line(x1 + 1, y1 + 1, x2 - 1, y1 + 1);
  Line(x1 + 1, y1 + 2, x2 - 2, y1 + 2);
  Line(x1 + 1, y1 + 1, x1 + 1, y2 - 1);
  Line(x1 + 2, y1 + 1, x1 + 2, y2 - 2);
  SetColor(dark);
  Line(x1 + 1, y2 - 1, x2 - 1, y2 - 1);
  Line(x1 + 2, y2 - 2, x2 - 1, y2 - 2);
  Line(x2 - 1, y1 + 1, x2 - 1, y2 - 1);
  Line(x2 - 2, y1 + 2, x2 - 2, y2 - 1);
  ShowMouse();
}

void DrawPanel(int x1, int y1, int x2, int y2) {
  SetLineStyle(SolidLn, 0, NormWidth);
  SetFillStyle(SolidFill, kLightGrey);
  Bar(x1, y1, x2, y2);
  SetColor(kBlack);
  Rectangle(x1, y1, x2, y2);
  DrawBevel(kWhite, kDarkGrey, x1, y1, x2, y2);
}

// Light grey on both sides matches the panel's face, so the edges vanish while the button is held.
// With no mouse button down the wait ends at once.
void PressButton(int x1, int y1, int x2, int y2) {
  DrawBevel(kLightGrey, kLightGrey, x1, y1, x2, y2);
  ShowMouse();
  WaitMouseRelease();
  HideMouse();
  DrawBevel(kWhite, kDarkGrey, x1, y1, x2, y2);
  ShowMouse();
}

void DrawPanel(const Rect& r) {
  DrawPanel(r.x1, r.y1, r.x2, r.y2);
}

void PressButton(const Rect& r) {
  PressButton(r.x1, r.y1, r.x2, r.y2);
}

void DrawPressed(const Rect& r) {
  DrawBevel(kLightGrey, kLightGrey, r.x1, r.y1, r.x2, r.y2);
}
void DrawRaised(const Rect& r) {
  DrawBevel(kWhite, kDarkGrey, r.x1, r.y1, r.x2, r.y2);
}

void RestoreDrawMode() {
  SetLineStyle(SolidLn, 0, NormWidth);
  SetWriteMode(CopyPut);
  ShowMouse();
}

} // namespace kelta
