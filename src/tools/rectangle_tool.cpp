// The rectangle tool: the kind from the buttons that ended the selection or from Enter, Space
// or Esc after a Shift-ended one, then the filled and border passes.
#include "tools/rectangle_tool.h"

#include <optional>
#include <utility>

#include "canvas/canvas.h"
#include "canvas/colors.h"
#include "canvas/flood_fill.h"
#include "platform/devices.h"
#include "platform/graphics.h"
#include "platform/scancodes.h"
#include "tools/point_picking.h"
#include "ui/help_panel.h"
#include "ui/input.h"

namespace kelta {

namespace {

// The help panel's page while the tool runs.
constexpr HelpLine kRectangleHelp[] = {
    {104, 481, 11, "   Arrows - Move cursor"},
    {114, 484, 11, "    Shift - Set corners"},
    {124, 482, 11, "      Esc - Cancel"},
    {134, 482, 10, "When you set rectangle:"},
    {144, 482, 11, "    Enter - Outline"},
    {154, 482, 11, "    Space - Filled"},
    {167, 482, 15, "Mouse buttons:"},
    {177, 482, 11, "Any-Set 1st corner"},
    {187, 482, 11, "Left-2nd corner (Outline)"},
    {197, 482, 11, "Right-2nd corner (Filled)"},
};

constexpr uint32_t kEscPauseMs = 200;

void DrawSelection(const TwoCorners& corners) {
  Rectangle(corners.a.x, corners.a.y, corners.b.x, corners.b.y);
}

// After a Shift-ended selection: the rectangle flashes until Esc, Enter or Space.
std::optional<ShapeKind> WaitForKind(const TwoCorners& corners) {
  for (;;) {
    uint8_t key = ReadRawKey();
    if (key == scan::Esc) {
      Delay(kEscPauseMs);
      DiscardKeyByte(); // the main loop must not read the held Esc as Quit
    }
    FlushKeyboard();
    DrawSelection(corners);
    DrawSelection(corners);
    if (key == scan::Esc) return std::nullopt;
    if (key == scan::Enter) return ShapeKind::Outline;
    if (key == scan::Space) return ShapeKind::Filled;
  }
}

void PaintRectangle(const TwoCorners& corners, ShapeKind kind) {
  int c1 = CellColumnAt(corners.a.x);
  int c2 = CellColumnAt(corners.b.x);
  int r1 = CellRowAt(corners.a.y);
  int r2 = CellRowAt(corners.b.y);
  if (c2 < c1) std::swap(c1, c2);
  if (r2 < r1) std::swap(r1, r2);
  const uint8_t pen = colors.PenColor;
  const uint8_t back = colors.BackColor;
  if (kind == ShapeKind::Filled) {
    for (int row = r1; row <= r2; ++row)
      FillSpan(c1, c2, row, back);
    SetIconModified(true);
  }
  if (kind == ShapeKind::Outline || back != pen) {
    FillSpan(c1, c2, r1, pen);
    FillSpan(c1, c2, r2, pen);
    for (int row = r1; row <= r2; ++row) {
      SetCell(static_cast<uint8_t>(c1), static_cast<uint8_t>(row), pen);
      SetCell(static_cast<uint8_t>(c2), static_cast<uint8_t>(row), pen);
    }
    SetIconModified(true);
  }
}

} // namespace

HelpPage RectangleToolHelp() {
  return {kRectangleHelp};
}

void RunRectangleTool() {
  const std::optional<TwoCorners> corners = PickTwoCorners();
  std::optional<ShapeKind> kind;
  if (corners) {
    DrawSelection(*corners); // erases the band
    kind = corners->end_buttons != 0 ? KindOfButtons(corners->end_buttons) : WaitForKind(*corners);
  }
  EndBandSettings();
  if (kind) PaintRectangle(*corners, *kind);
}

} // namespace kelta
