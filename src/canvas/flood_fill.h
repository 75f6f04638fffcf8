// Flood fill of a 4-connected region of equal colour on the icon, cell by cell.
#pragma once

#include <cstdint>

namespace kelta {

void FloodFillCells(int column, int row, uint8_t color);

} // namespace kelta
