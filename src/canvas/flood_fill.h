// The fills of the icon, cell by cell: a flood fill of a 4-connected region of equal colour,
// and a span of one row, which the rectangle and circle tools fill with.
#pragma once

#include <cstdint>

namespace kelta {

void FloodFillCells(int column, int row, uint8_t color);

// SetCell for each column of the span on one row; nothing when first > last. Cells outside
// the icon are skipped.
void FillSpan(int first_column, int last_column, int row, uint8_t color);

} // namespace kelta
