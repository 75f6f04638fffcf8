// The Circle command: a centre on the canvas, a radius from the pointer's horizontal position
// (or the arrow keys) shown as a white XOR circle, then a circle of cells painted as an outline
// in PenColor or filled with BackColor.
#pragma once

#include "tools/point_picking.h"
#include "ui/help_panel.h"

namespace kelta {

// The cells of a circle of radius cells around (column, row) by the midpoint method: the
// outline in PenColor, or the disc's rows in BackColor. Cells outside 1..32 are skipped.
void RasterCircle(ShapeKind kind, int column, int row, int radius);

void RunCircleTool();
// The help panel's page while the tool runs.
HelpPage CircleToolHelp();

} // namespace kelta
