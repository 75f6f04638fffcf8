// The icon being edited, as data: 32 x 32 colour indexes (or inks) in a grid with a frame of one
// cell on each side, and whether it changed since it was last loaded, saved or cleared. Nothing
// here draws; the canvas shows the grid. Every write of the grid goes through GridCell,
// ClearIconGrid or ReplaceIconGrid, which tell the undo history the value a cell had before.
#pragma once

#include <cstdint>

#include "platform/graphics.h"

namespace kelta {

constexpr int kIconSide = 32;
constexpr int kGridSide = kIconSide + 2; // the icon's cells and a frame of one on each side
constexpr int kGridBytes = kGridSide * kGridSide;
constexpr uint8_t kBlankColor = kWhite;

// The two inks a cell may hold besides the colours 0..15. Screen shows whatever lies under
// the icon (a transparent pixel), Inverse the inverse of it. A file keeps them in its mask: a
// masked pixel of black is Screen, a masked pixel of white Inverse, as Windows draws them.
constexpr uint8_t kScreenInk = 16;
constexpr uint8_t kInverseInk = 17;
constexpr bool IsInk(uint8_t value) {
  return value == kScreenInk || value == kInverseInk;
}

struct Icon {
  uint8_t IconGrid[kGridBytes] = {}; // by column: index = column * 34 + row
  bool IconModified = false;         // written by SetIconModified only
  void reset();
};
extern Icon icon;

// Whether the picture differs from the file it came from (or the blank one): every change and
// every Save, Load and New goes through here.
void SetIconModified(bool modified);

// Before a byte of IconGrid changes: its index and the value it had (undo_history.cpp).
void NoteGridWrite(int index, uint8_t before);

// A cell of IconGrid that reads as its colour and, assigned to, records the change for undo.
class CellRef {
 public:
  explicit CellRef(int index) : index_(index) {}
  operator uint8_t() const { return icon.IconGrid[index_]; }
  CellRef& operator=(uint8_t color) {
    uint8_t& cell = icon.IconGrid[index_];
    if (cell != color) {
      NoteGridWrite(index_, cell);
      cell = color;
    }
    return *this;
  }
  CellRef& operator=(const CellRef& other) { return *this = static_cast<uint8_t>(other); }
  CellRef(const CellRef&) = default;

 private:
  int index_;
};

inline CellRef GridCell(int column, int row) {
  return CellRef(column * kGridSide + row);
}
void ClearIconGrid();                                    // every byte, frame included, to 15
void ReplaceIconGrid(const uint8_t (&grid)[kGridBytes]); // every byte, frame included

// Whether a cell is one of the icon's 32 x 32, not the frame or beyond.
constexpr bool InIcon(int column, int row) {
  return column >= 1 && column <= kIconSide && row >= 1 && row <= kIconSide;
}

} // namespace kelta
