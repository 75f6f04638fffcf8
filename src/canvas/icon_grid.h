// The icon being edited and its two views: the enlarged canvas of 14-pixel cells and the
// real-size preview. Every change of a cell goes through SetCell, or rewrites IconGrid and
// then calls RedrawCells.
#pragma once

#include <cstdint>

namespace kelta {

constexpr int kGridSide = 34; // 32 icon cells and a frame of one cell on each side
constexpr int kGridBytes = kGridSide * kGridSide;
constexpr uint8_t kBlankColor = 15;

struct CellPos {
  int column = 1;
  int row = 1;
};

struct Canvas {
  uint8_t IconGrid[kGridBytes] = {}; // by column: index = column * 34 + row
  bool IconModified = false;
  CellPos CanvasCursor;
  bool AltHeld = false;
  bool ShiftHeld = false;
  void reset();
};
extern Canvas canvas;

inline uint8_t& GridCell(int column, int row) {
  return canvas.IconGrid[column * kGridSide + row];
}
void ClearIconGrid(); // every byte, frame included, to 15

// Geometry.
constexpr int kCanvasLeft = 30;
constexpr int kCanvasTop = 15;
constexpr int kCanvasRight = 477; // last pixel of the hit area
constexpr int kCanvasBottom = 462;
bool PointOnCanvas(int x, int y);
int CellColumnAt(int x); // (x - 16) div 14
int CellRowAt(int y);    // (y - 1) div 14

void SetCell(uint8_t column, uint8_t row, uint8_t color);
void RedrawCells(int first_column, int first_row, int last_column, int last_row);
void DrawCursorMark(int column, int row, bool erase);
void MoveCursorByKeys(bool quiet);

} // namespace kelta
