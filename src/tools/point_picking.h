// Choosing points on the enlarged canvas for the drawing tools: a single point from the mouse
// or from the keyboard cursor and Shift, the paced keyboard step, the Esc test, the start of a
// line-like rubber band and the two-corner selection. Bands are white XOR figures, erased by
// drawing them again.
#pragma once

#include <cstdint>
#include <optional>

#include "canvas/canvas.h"

namespace kelta {

struct ScreenPoint {
  int x = 0;
  int y = 0;
  friend bool operator==(const ScreenPoint&, const ScreenPoint&) = default;
};

// What PickTwoCorners found: the corners in the order picked, not sorted, and the buttons
// that ended the selection (0 when Shift did).
struct TwoCorners {
  ScreenPoint a;
  ScreenPoint b;
  uint16_t end_buttons = 0;
};

// How the rectangle and circle tools paint: an outline in PenColor, or filled with BackColor
// and bordered in PenColor.
enum class ShapeKind : uint8_t { Outline, Filled };
// The kind chosen by the buttons that set the last point: the left alone an outline, any
// other mask filled.
constexpr ShapeKind KindOfButtons(uint16_t buttons) {
  return buttons == 1 ? ShapeKind::Outline : ShapeKind::Filled;
}

// ScanCode after a tool was left with Esc (-1 as a 16-bit value): no command, not Quit.
constexpr uint16_t kEscapedCode = 0xFFFF;

// The fixed pixel inside the keyboard cursor's cell that each use takes as its point, from
// the top-left corner of the cell's grid rectangle.
struct CellOffset {
  int dx = 0;
  int dy = 0;
};
constexpr CellOffset kFirstCornerPoint = {5, 5};
constexpr CellOffset kMovingCornerPoint = {9, 9};
constexpr CellOffset kAnchorPoint = {7, 6}; // band anchor, circle centre, keyed line end
constexpr CellOffset kTextStartPoint = {6, 5};

// MouseState's position as a point; setting it leaves the driver's pointer where it is, moving
// it takes the pointer along.
ScreenPoint PointerPoint();
void SetPointerPoint(ScreenPoint p);
void MovePointer(ScreenPoint p);

// The point of CanvasCursor's cell at the given offset from the cell's grid corner.
ScreenPoint CursorPoint(CellOffset offset);

// White, XOR, solid lines three pixels thick; and back to CopyPut with thin lines.
void SetBandSettings();
void EndBandSettings();

// One step of the keyboard cursor, at most one per 8 hundredths of a second.
void KeyboardStep(bool with_mark);

// True when Esc is down now, or was when the pass's keyboard step read ScanCode; then
// ScanCode is kEscapedCode, CopyPut and colour 15 are set and
// the key byte is discarded, so the held Esc is not read again as Quit.
bool CheckEscape();

// One point: a left press on the canvas, Shift (ShiftHeld set, mask 0), a right or middle
// press anywhere (mask > 1) or Esc (answers false). The mask is left in MouseState.
[[nodiscard]] bool PickPoint(uint16_t& x, uint16_t& y);

// After PickPoint: band settings and the buttons released; answers the band's fixed end, from
// the cursor (Shift) or the pointer.
ScreenPoint BeginRubberBand();

// The two-corner selection; returns with the band Rectangle(a, b) on the screen, the band
// settings in force and the pointer hidden; nothing after Esc (band erased, CopyPut). The
// moving corner is MouseState's position, which is b at the end.
std::optional<TwoCorners> PickTwoCorners();

} // namespace kelta
