// The Rectangle command: a two-corner selection painted as an outline in PenColor, or filled
// with BackColor and bordered in PenColor.
#pragma once

#include <cstdint>

namespace kelta {

// SetCell for each column of the span on one row; nothing when first > last. Cells outside
// 1..32 are skipped.
void FillSpan(int first_column, int last_column, int row, uint8_t color);

void RunRectangleTool();

} // namespace kelta
