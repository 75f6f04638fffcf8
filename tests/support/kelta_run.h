// Running Kelta on the scripted device, and reading what it shows.
#pragma once

#include <cstdint>
#include <vector>

#include "canvas/icon_grid.h"
#include "platform/graphics.h"
#include "platform/script/script_backend.h"
#include "shell/main_loop.h"

namespace kelta::testing {

// The whole program from power-on, as `kelta` runs it; answers the exit code or -1 when the
// script ended first.
inline int RunKelta(ScriptBackend& script) {
  return RunScripted(script, [] {
    ResetProgramState();
    KeltaMain();
  });
}

// Screen point in the middle of canvas cell (column, row).
inline int CellX(int column) { return 14 * column + 23; }
inline int CellY(int row) { return 14 * row + 8; }

// Colour index shown on page 0 at a point of a cell's interior.
inline int CellPixel(int column, int row) { return PagePixel(0, CellX(column), CellY(row)); }

inline std::vector<uint8_t> PageCopy(int page = 0) {
  const uint8_t* data = PageData(page);
  return std::vector<uint8_t>(data, data + kScreenWidth * kScreenHeight);
}

// Every icon cell as a 32 x 32 list, row by row.
inline std::vector<uint8_t> IconCells() {
  std::vector<uint8_t> cells;
  for (int r = 1; r <= 32; ++r) {
    for (int c = 1; c <= 32; ++c) cells.push_back(GridCell(c, r));
  }
  return cells;
}

} // namespace kelta::testing
