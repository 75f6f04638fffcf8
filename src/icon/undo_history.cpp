// The undo history: closed steps of cell changes, the open step, and the unchanged picture.
#include "icon/undo_history.h"

#include <cstring>

namespace kelta {

UndoHistory undo_history = {};

void UndoHistory::reset() {
  steps.clear();
  done = 0;
  open.clear();
  in_open.reset();
  std::memset(unchanged, kBlankColor, sizeof unchanged);
}

void NoteGridWrite(int index, uint8_t before) {
  UndoHistory& h = undo_history;
  if (h.in_open.test(static_cast<size_t>(index))) return;
  h.in_open.set(static_cast<size_t>(index));
  h.open.push_back({static_cast<uint16_t>(index), before, before});
}

void CloseUndoStep() {
  UndoHistory& h = undo_history;
  if (h.open.empty()) return;
  std::vector<CellChange> step;
  for (CellChange change : h.open) {
    h.in_open.reset(change.index);
    change.after = icon.IconGrid[change.index];
    if (change.after != change.before) step.push_back(change);
  }
  h.open.clear();
  if (step.empty()) return;
  h.steps.erase(h.steps.begin() + static_cast<std::ptrdiff_t>(h.done), h.steps.end());
  h.steps.push_back(std::move(step));
  if (h.steps.size() > kUndoSteps) h.steps.pop_front();
  h.done = h.steps.size();
}

namespace {

// The bytes are set directly: taking a step back is no new change to record.
std::span<const CellChange> Apply(const std::vector<CellChange>& step, bool undo) {
  for (const CellChange& change : step)
    icon.IconGrid[change.index] = undo ? change.before : change.after;
  SetIconModified(std::memcmp(icon.IconGrid, undo_history.unchanged, sizeof icon.IconGrid) != 0);
  return step;
}

} // namespace

std::span<const CellChange> UndoStep() {
  CloseUndoStep();
  UndoHistory& h = undo_history;
  if (h.done == 0) return {};
  return Apply(h.steps[--h.done], true);
}

std::span<const CellChange> RedoStep() {
  CloseUndoStep();
  UndoHistory& h = undo_history;
  if (h.done == h.steps.size()) return {};
  return Apply(h.steps[h.done++], false);
}

void NoteUnchangedPicture() {
  if (!icon.IconModified) std::memcpy(undo_history.unchanged, icon.IconGrid, sizeof icon.IconGrid);
}

void ForgetUnchangedPicture() {
  // No colour index is 255, so no picture equals this one.
  std::memset(undo_history.unchanged, 0xFF, sizeof undo_history.unchanged);
}

} // namespace kelta
