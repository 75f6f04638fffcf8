// The line tool: choosing the ends with their band, and painting the sampled cells.
#include "tools/line_tool.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "canvas/colors.h"
#include "platform/graphics.h"
#include "tools/point_picking.h"
#include "ui/help_panel.h"
#include "ui/input.h"
#include "ui/widgets.h"

namespace kelta {

namespace {

// The help panel's page while the tool runs.
constexpr HelpLine kLineHelp[] = {
    {104, 482, 11, "   Arrows - Move cursor"},
    {114, 484, 11, "1st Shift - Begin of line"},
    {124, 483, 11, "2nd Shift - End of line"},
    {134, 482, 11, "      Esc - Cancel"},
    {147, 482, 15, "Mouse buttons:"},
    {157, 482, 11, "Left-Set corners of line"},
    {167, 482, 11, "Right-Cancel"},
};

constexpr int kSteps = 45; // 46 samples: consecutive cells always touch on 32 cells

void DrawLineBand(ScreenPoint anchor, ScreenPoint end) {
  Line(anchor.x, anchor.y, end.x, end.y);
}

// The band follows the pointer (mouse mode) or the cursor at the paced rate until a press or
// Shift. Answers false when Esc cancelled; prev is the end of the band still shown.
bool FollowSecondEnd(ScreenPoint anchor, bool mouse_mode, ScreenPoint& prev) {
  MouseStateData& m = input.MouseState;
  for (;;) {
    DrawLineBand(anchor, PointerPoint());
    prev = PointerPoint();
    do {
      ReadMouse();
      if (CheckEscape()) {
        SetWriteMode(XORPut);
        DrawLineBand(anchor, prev);
        return false;
      }
    } while (PointerPoint() == prev && m.buttons == 0);
    if (!mouse_mode) {
      KeyboardStep(false);
      SetPointerPoint(CursorPoint(kAnchorPoint));
    }
    MoveCursorByKeys(true);
    ClampPointerToCanvas();
    if (m.buttons != 0 || canvas.ShiftHeld) return true;
    DrawLineBand(anchor, prev);
  }
}

void PaintLine(ScreenPoint anchor, ScreenPoint end) {
  SetIconModified(true);
  CellPos a = {CellColumnAt(anchor.x), CellRowAt(anchor.y)};
  CellPos b = {CellColumnAt(end.x), CellRowAt(end.y)};
  SetLineStyle(SolidLn, 0, NormWidth);
  SetWriteMode(CopyPut);
  for (CellPos cell : LineCells(a, b)) {
    SetCell(static_cast<uint8_t>(cell.column), static_cast<uint8_t>(cell.row), colors.PenColor);
  }
  ShowMouse();
}

} // namespace

HelpPage LineToolHelp() {
  return {kLineHelp};
}

std::vector<CellPos> LineCells(CellPos a, CellPos b) {
  std::vector<CellPos> cells;
  const int dx = std::abs(a.column - b.column);
  const int dy = b.column > a.column ? b.row - a.row : a.row - b.row;
  if (dx == 0) {
    for (int row = std::min(a.row, b.row); row <= std::max(a.row, b.row); ++row) {
      if (InIcon(a.column, row)) cells.push_back({a.column, row});
    }
    return cells;
  }
  // Through the centres of both end cells, whichever end was set first.
  const double m = static_cast<double>(dy) / dx;
  const double intercept = a.row - a.column * m;
  const int left = std::min(a.column, b.column);
  const int right = std::max(a.column, b.column);
  const double step = static_cast<double>(right - left) / kSteps;
  CellPos sample = {-1, -1};
  for (double x = left; x <= right;) {
    CellPos previous = sample;
    sample = {static_cast<int>(std::lround(x)), static_cast<int>(std::lround(m * x + intercept))};
    bool fresh = sample.column != previous.column || sample.row != previous.row;
    if (fresh && InIcon(sample.column, sample.row)) cells.push_back(sample);
    // The last sample falls on the right end exactly, however the steps add up.
    x = (x < right && x + step > right) ? right : x + step;
  }
  return cells;
}

void RunLineTool() {
  MouseStateData& m = input.MouseState;
  const bool picked = PickPoint(m.x, m.y);
  if (m.buttons > 1) {
    WaitMouseRelease();
    return;
  }
  if (!picked) return;
  const ScreenPoint anchor = BeginRubberBand();
  HideMouse();

  // The main loop reads the mode right after the tool, to redraw the cursor mark.
  const bool mouse_mode = OnToolCanvas(m.x, m.y);
  canvas.PointerOnCanvas = mouse_mode;
  if (!mouse_mode) SetPointerPoint(CursorPoint(kFirstCornerPoint));

  ScreenPoint prev;
  if (!FollowSecondEnd(anchor, mouse_mode, prev)) return;
  const uint16_t mask = m.buttons;
  const ScreenPoint end = PointerPoint();
  WaitMouseRelease();
  DrawLineBand(anchor, prev);
  if (mask > 1) return; // right or middle: cancelled
  PaintLine(anchor, end);
}

} // namespace kelta
