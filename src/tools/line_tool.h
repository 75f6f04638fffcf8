// The Draw Line command: two ends set with the mouse or the keyboard cursor, a white XOR band
// while the second end moves, then the line's cells painted in PenColor.
#pragma once

#include <vector>

#include "canvas/canvas.h"
#include "ui/help_panel.h"

namespace kelta {

// The cells of the line between the cells of its two ends, in painting order: from the end
// with the smaller column (a vertical line from the smaller row), sampled at 46 evenly spaced
// columns. Cells outside the icon (column or row 33) are left out.
std::vector<CellPos> LineCells(CellPos a, CellPos b);

void RunLineTool();
// The help panel's page while the tool runs.
HelpPage LineToolHelp();

} // namespace kelta
