// Point picking and rubber-band feedback shared by the drawing tools.
#include "tools/point_picking.h"

#include "platform/graphics.h"
#include "platform/scancodes.h"
#include "ui/input.h"

namespace kelta {

namespace {

void WaitForStep() {
  WaitKeyPace();
  StampKeyPace();
}

void DrawMarkAtCursor(bool erase) {
  DrawCursorMark(canvas.CanvasCursor.column, canvas.CanvasCursor.row, erase);
}

// The small square at the first corner; drawn again, it is gone.
void DrawFirstCornerMarker(ScreenPoint a) {
  Rectangle(a.x, a.y, a.x + 2, a.y + 2);
}

void DrawBand(ScreenPoint a, ScreenPoint b) {
  Rectangle(a.x, a.y, b.x, b.y);
}

// The first corner: from the release of a mouse press, or from the cursor after Shift.
// Answers false when Esc cancelled.
bool PickFirstCorner(ScreenPoint& a) {
  MouseStateData& m = input.MouseState;
  SetScanCode(kNoCommand);
  ShowMouse();
  if (!PickPoint(m.x, m.y)) return false;
  if (m.buttons != 0) {
    do {
      ReadMouse();
      if (CheckEscape()) return false;
    } while (m.buttons != 0 || !OnToolCanvas(m.x, m.y));
    a = PointerPoint();
  } else {
    a = CursorPoint(kFirstCornerPoint);
    SetPointerPoint(a);
  }
  return true;
}

// Keyboard mode of the moving corner: one paced step, then (unpaced) until a key is held or
// the pointer comes onto the canvas; the corner follows the cursor. The wait ends on the same
// reading of the key byte that moved the cursor, and the pace counts from that step: a key
// arriving between two readings would otherwise end the wait unseen, and the first step after
// an idle spell would be followed at once by a second, so that one tap of an arrow moved the
// corner by no cell or by two.
void KeyboardCornerStep(uint16_t& qx, uint16_t& qy) {
  WaitForStep();
  do {
    SetScanCode(ReadRawKey());
    FlushKeyboard();
    ReadMouse(input.MouseState.buttons, qx, qy);
    MoveCursorByKeys(true);
  } while (input.ScanCode >= scan::Released && !OnToolCanvas(qx, qy));
  StampKeyPace();
  SetPointerPoint(CursorPoint(kMovingCornerPoint));
}

} // namespace

ScreenPoint PointerPoint() {
  return {input.MouseState.x, input.MouseState.y};
}

void SetPointerPoint(ScreenPoint p) {
  input.MouseState.x = static_cast<uint16_t>(p.x);
  input.MouseState.y = static_cast<uint16_t>(p.y);
}

void MovePointer(ScreenPoint p) {
  SetPointerPoint(p);
  SetMousePos(p.x, p.y);
}

ScreenPoint CursorPoint(CellOffset offset) {
  const CellPos& cursor = canvas.CanvasCursor;
  return {CellLeft(cursor.column) + offset.dx, CellTop(cursor.row) + offset.dy};
}

void SetBandSettings() {
  SetColor(kWhite);
  SetWriteMode(XORPut);
  SetLineStyle(SolidLn, 0, ThickWidth);
}

void EndBandSettings() {
  SetLineStyle(SolidLn, 0, NormWidth);
  SetWriteMode(CopyPut);
}

void KeyboardStep(bool with_mark) {
  WaitForStep();
  SetScanCode(ReadRawKey());
  if (input.ScanCode >= scan::Released) return;
  if (with_mark) DrawMarkAtCursor(true);
  FlushKeyboard();
  MoveCursorByKeys(true);
  if (with_mark) DrawMarkAtCursor(false);
}

bool CheckEscape() {
  // A quick tap of Esc (or a request to close, which comes as one) may be over by now; the
  // read of this pass's keyboard step saw it, and that reading counts too.
  if (ReadRawKey() != scan::Esc && input.ScanCode != scan::Esc) return false;
  SetScanCode(kEscapedCode);
  FlushKeyboard();
  DiscardKeyByte();
  SetColor(kWhite);
  SetWriteMode(CopyPut);
  return true;
}

bool PickPoint(uint16_t& x, uint16_t& y) {
  uint16_t& mask = input.MouseState.buttons;
  mask = 0;
  bool on_canvas = false;
  bool first = true;
  do {
    ReadMouse(mask, x, y);
    if (mask > 1) return true; // right or middle, anywhere: the caller decides
    bool was_on_canvas = on_canvas;
    on_canvas = OnToolCanvas(x, y);
    if (!on_canvas) KeyboardStep(true);
    if (CheckEscape()) return false;
    if (first || on_canvas != was_on_canvas) DrawMarkAtCursor(on_canvas);
    first = false;
  } while (!(mask != 0 && on_canvas) && !canvas.ShiftHeld);
  DrawMarkAtCursor(true);
  return true;
}

ScreenPoint BeginRubberBand() {
  SetWriteMode(XORPut);
  SetLineStyle(SolidLn, 0, ThickWidth);
  const ScreenPoint anchor = canvas.ShiftHeld ? CursorPoint(kAnchorPoint) : PointerPoint();
  input.MouseState.buttons = 0;
  SetColor(kWhite);
  WaitMouseRelease();
  return anchor;
}

std::optional<TwoCorners> PickTwoCorners() {
  ScreenPoint a;
  if (!PickFirstCorner(a)) return std::nullopt;
  uint16_t end_buttons = 0;

  MouseStateData& m = input.MouseState;
  SetBandSettings();
  bool done = false;
  bool marker_shown = true;
  bool mouse_mode = false;
  // Nothing is on the screen until the corner first moves; erasing a band never drawn
  // would leave its pixels behind.
  bool band_shown = false;
  FlushKeyboard();
  HideMouse();
  DrawFirstCornerMarker(a);
  do {
    ScreenPoint prev = PointerPoint();
    uint16_t qx = 0, qy = 0;
    ReadMouse(m.buttons, qx, qy);
    bool left_a = mouse_mode ? ScreenPoint{qx, qy} != a : PointerPoint() != a;
    if (marker_shown && left_a) {
      DrawFirstCornerMarker(a);
      marker_shown = false;
    }
    if (OnToolCanvas(qx, qy) || mouse_mode) {
      ReadMouse();
      mouse_mode = true;
    } else {
      KeyboardCornerStep(qx, qy);
    }
    if (CheckEscape()) {
      SetWriteMode(XORPut);
      if (band_shown) DrawBand(a, prev);
      if (marker_shown) DrawFirstCornerMarker(a);
      EndBandSettings();
      return std::nullopt;
    }
    if (mouse_mode) {
      ClampPointerToCanvas();
      if (m.buttons != 0) {
        done = true;
        end_buttons = m.buttons;
      }
    }
    if (PointerPoint() != prev) {
      if (band_shown) DrawBand(a, prev);
      DrawBand(a, PointerPoint());
      band_shown = true;
    }
    if (canvas.ShiftHeld) done = true;
  } while (!(done && m.buttons == 0));

  const TwoCorners corners = {a, PointerPoint(), end_buttons};
  if (marker_shown) DrawFirstCornerMarker(a);
  if (!band_shown) DrawBand(a, corners.b); // the caller erases it
  return corners;
}

} // namespace kelta
