// Undo and redo of the picture. The grid reports every change of a byte (NoteGridWrite); the
// first old value of each cell joins the open step, and whoever knows where one thing the user
// did ends (the main loop) closes it. So anything that writes the grid is undone alike, a tool
// added later included. Nothing here draws: the caller shows the cells a step restored.
#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>
#include <vector>

#include "icon/icon_grid.h"

namespace kelta {

// One byte of IconGrid as a step changed it.
struct CellChange {
  uint16_t index; // column * 34 + row
  uint8_t before;
  uint8_t after;
};

constexpr size_t kUndoSteps = 1000; // the oldest step goes when one more is closed

struct UndoHistory {
  std::deque<std::vector<CellChange>> steps; // oldest first
  size_t done = 0; // steps[0, done) are in the picture; the ones after can be redone
  // The step being recorded: the first old value of each byte written since the last close.
  std::vector<CellChange> open;
  std::bitset<kGridBytes> in_open;
  // The picture when IconModified was last clear: the one created, loaded or saved.
  uint8_t unchanged[kGridBytes] = {};
  void reset();
};
extern UndoHistory undo_history;

// Ends the open step. One that leaves every byte as it was is not kept; one that changed
// something drops the steps that could have been redone.
void CloseUndoStep();

// Closes the open step, then takes the last step back (or does the next one again). Answers the
// bytes it set, for the caller to show (empty when there was nothing to undo or redo), and sets
// IconModified by whether the picture now differs from the one created, loaded or saved.
std::span<const CellChange> UndoStep();
std::span<const CellChange> RedoStep();

// While IconModified is clear the picture is the one last created, loaded or saved: kept as
// the picture an undo compares with. Called after each thing that may clear the flag.
void NoteUnchangedPicture();
// No picture is the file any more (one converted from another layout is not what its file
// holds): after this, every undo or redo leaves the icon marked changed until a save or load.
void ForgetUnchangedPicture();

constexpr int ColumnOf(const CellChange& change) {
  return change.index / kGridSide;
}
constexpr int RowOf(const CellChange& change) {
  return change.index % kGridSide;
}

} // namespace kelta
