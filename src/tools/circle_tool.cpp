// The circle tool: the centre pick, the radius phase with its XOR circle, and the raster.
#include "tools/circle_tool.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "canvas/canvas.h"
#include "canvas/colors.h"
#include "canvas/flood_fill.h"
#include "platform/graphics.h"
#include "platform/scancodes.h"
#include "tools/point_picking.h"
#include "ui/help_panel.h"
#include "ui/input.h"

namespace kelta {

namespace {

// The help panel's page while the tool runs.
constexpr HelpLine kCircleHelp[] = {
    {104, 481, 11, "   Arrows - Move cursor"},
    {114, 484, 11, "    Shift - Set center"},
    {124, 482, 11, "      Esc - Cancel"},
    {134, 482, 10, "When you set circle:"},
    {144, 482, 11, "    Enter - Outline"},
    {154, 482, 11, "    Space - Filled"},
    {167, 482, 15, "Mouse buttons:"},
    {177, 482, 11, "Any-Set center"},
    {187, 482, 10, "When you set center:"},
    {197, 482, 11, "Left- Set radius (Outline)"},
    {207, 482, 11, "Right-Set radius (Filled)"},
};

constexpr int kRadiusStartX = 3; // the pointer is parked at (3, 0) for the radius
constexpr int kArrowStep = 10;   // pixels of radius per pass with an arrow held
constexpr int kRadiusMaxX = 638;

bool IsEndKey(uint8_t key) {
  return key == scan::Esc || key == scan::Enter || key == scan::Space;
}

// Answers false when Esc cancelled; the centre is (cx, cy).
bool PickCentre(uint16_t& cx, uint16_t& cy) {
  const uint16_t& mask = input.MouseState.buttons;
  bool picked = false;
  do {
    picked = PickPoint(cx, cy);
    // A right or middle press off the canvas does not set a centre.
  } while (mask != 0 && !OnToolCanvas(cx, cy));
  if (mask == 0) {
    ScreenPoint p = CursorPoint(kAnchorPoint);
    cx = static_cast<uint16_t>(p.x);
    cy = static_cast<uint16_t>(p.y);
  }
  return picked;
}

// One pass of the radius phase: reads the key and moves the pointer for arrows.
uint8_t ReadRadiusKey() {
  MouseStateData& m = input.MouseState;
  uint8_t key = ReadRawKey();
  int x = m.x;
  if (key == scan::Right || key == scan::Up) x += kArrowStep;
  if (key == scan::Left || key == scan::Down) x -= kArrowStep;
  m.x = static_cast<uint16_t>(std::clamp(x, 0, kRadiusMaxX));
  if (key < scan::Released) {
    FlushKeyboard();
    SetMousePos(m.x, m.y);
  }
  if (key == scan::Esc) DiscardKeyByte(); // not to be read again as Quit
  ReadMouse();
  return key;
}

// The circle follows the radius until a button or an end key; answers the key last read and
// the radius shown (old_r) and last read (r).
uint8_t FollowRadius(int cx, int cy, int& r, int& old_r) {
  const MouseStateData& m = input.MouseState;
  uint8_t key = 0;
  r = kRadiusStartX;
  do {
    Circle(cx, cy, r);
    old_r = r;
    do {
      key = ReadRadiusKey();
      r = m.x;
    } while (m.buttons == 0 && r == old_r && !IsEndKey(key));
    if (m.buttons == 0 && !IsEndKey(key)) Circle(cx, cy, old_r);
  } while (m.buttons == 0 && !IsEndKey(key));
  return key;
}

} // namespace

HelpPage CircleToolHelp() {
  return {kCircleHelp};
}

void RasterCircle(ShapeKind kind, int column, int row, int radius) {
  const uint8_t pen = colors.PenColor;
  const uint8_t back = colors.BackColor;
  auto cell = [pen](int c, int r) {
    if (InIcon(c, r)) {
      SetCell(static_cast<uint8_t>(c), static_cast<uint8_t>(r), pen);
    }
  };
  int16_t d = 0;
  int16_t x = static_cast<int16_t>(radius);
  int16_t y = 0;
  do {
    // Errors after a step in y alone (a) and in y and x together (b); never equal.
    auto a = static_cast<int16_t>(d + 2 * y + 1);
    auto b = static_cast<int16_t>(a - 2 * x + 1);
    if (kind == ShapeKind::Outline) {
      cell(column + x, row + y);
      cell(column - x, row + y);
      cell(column + x, row - y);
      cell(column - x, row - y);
      cell(column + y, row + x);
      cell(column - y, row + x);
      cell(column + y, row - x);
      cell(column - y, row - x);
    } else {
      FillSpan(column - x, column + x, row + y, back);
      FillSpan(column - x, column + x, row - y, back);
      FillSpan(column - y, column + y, row + x, back);
      FillSpan(column - y, column + y, row - x, back);
    }
    d = a;
    ++y;
    if (std::abs(b) <= std::abs(a)) {
      d = b;
      --x;
    }
  } while (x >= y);
}

void RunCircleTool() {
  MouseStateData& m = input.MouseState;
  // The pointer of the main-loop pass that gave the command; it goes back there at the end.
  const ScreenPoint saved = PointerPoint();
  uint16_t cx = 0, cy = 0;
  if (!PickCentre(cx, cy)) return;

  WaitMouseRelease();
  SetColor(kWhite);
  HideMouse();
  SetWriteMode(XORPut);
  SetLineStyle(SolidLn, 0, ThickWidth);
  SetMousePos(kRadiusStartX, 0);
  m.x = kRadiusStartX;
  int r = 0, old_r = 0;
  const uint8_t key = FollowRadius(cx, cy, r, old_r);
  // Without a button, Enter or Space ended the radius (or Esc, which paints nothing).
  const ShapeKind kind = m.buttons != 0       ? KindOfButtons(m.buttons)
                         : key == scan::Enter ? ShapeKind::Outline
                                              : ShapeKind::Filled;

  SetMousePos(saved.x, saved.y);
  WaitMouseRelease();
  Circle(cx, cy, old_r);
  SetWriteMode(CopyPut);
  SetLineStyle(SolidLn, 0, NormWidth);
  if (key == scan::Esc) {
    ShowMouse(); // else the pointer would stay hidden in the main loop
    return;
  }

  SetIconModified(true);
  const int column = CellColumnAt(cx);
  const int row = CellRowAt(cy);
  const int radius = r / kCellSize;
  if (kind == ShapeKind::Filled) RasterCircle(ShapeKind::Filled, column, row, radius);
  if (kind == ShapeKind::Outline || colors.PenColor != colors.BackColor) {
    RasterCircle(ShapeKind::Outline, column, row, radius);
  }
  ShowMouse();
}

} // namespace kelta
