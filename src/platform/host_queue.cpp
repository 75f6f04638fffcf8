// The bounded host queue. Coalescing happens as events arrive, so the queue never holds more
// than a few entries a key, two button changes, a move between changes and the typed
// characters the BIOS could keep.
#include "platform/host_queue.h"

#include "platform/scancodes.h"

namespace kelta {

void HostQueue::Push(const HostEvent& event) {
  switch (event.kind) {
  case HostEventKind::Close:
    PushClose();
    return;
  case HostEventKind::KeyDown:
  case HostEventKind::KeyUp:
    PushKey(event);
    return;
  case HostEventKind::MouseButtons:
    PushButtons(event);
    return;
  case HostEventKind::MouseMove:
    // Only the latest position matters until something else happens in between.
    if (!entries_.empty() && !entries_.back().from_close &&
        entries_.back().event.kind == HostEventKind::MouseMove) {
      entries_.back().event = event;
      return;
    }
    break;
  case HostEventKind::ShiftFlags: // the scripted device's, each a state to be seen
    break;
  case HostEventKind::TypedChar: {
    size_t typed = 0;
    for (const Entry& entry : entries_)
      typed += entry.event.kind == HostEventKind::TypedChar && !entry.from_close ? 1 : 0;
    if (typed >= kTypedLimit) return; // the BIOS would have no room for it either
    break;
  }
  }
  entries_.push_back({event, false});
}

void HostQueue::Pop() {
  if (entries_.front().event.kind == HostEventKind::MouseButtons) {
    applied_buttons_ = entries_.front().event.buttons;
  }
  entries_.pop_front();
}

void HostQueue::PushClose() {
  if (!entries_.empty() && entries_.front().from_close) return; // one is on its way
  HostEvent down;
  down.kind = HostEventKind::KeyDown;
  down.scan = scan::Esc;
  HostEvent typed = down;
  typed.kind = HostEventKind::TypedChar;
  typed.ch = 27;
  HostEvent up = down;
  up.kind = HostEventKind::KeyUp;
  entries_.push_front({up, true});
  entries_.push_front({typed, true});
  entries_.push_front({down, true});
}

void HostQueue::PushKey(const HostEvent& event) {
  size_t count = 0;
  size_t last = 0;
  for (size_t i = 0; i < entries_.size(); ++i) {
    const HostEvent& queued = entries_[i].event;
    if (entries_[i].from_close || !SameKey(queued, event)) continue;
    if (queued.kind != HostEventKind::KeyDown && queued.kind != HostEventKind::KeyUp) continue;
    ++count;
    last = i;
  }
  if (count > 0 && entries_[last].event.kind == event.kind) return; // a repeat: no change
  if (count >= HostQueue::kChangesKept) {
    // Two presses and releases are waiting already: this change undoes the last of them.
    Erase(last);
    return;
  }
  entries_.push_back({event, false});
}

void HostQueue::PushButtons(const HostEvent& event) {
  size_t count = 0;
  size_t last = 0;
  size_t before_last = 0;
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].event.kind != HostEventKind::MouseButtons) continue;
    ++count;
    before_last = last;
    last = i;
  }
  const uint16_t queued = count > 0 ? entries_[last].event.buttons : applied_buttons_;
  if (event.buttons == queued) return;
  if (count >= HostQueue::kChangesKept) {
    // The last change kept becomes this one, or goes when this one undoes it.
    entries_[last].event.buttons = event.buttons;
    if (entries_[before_last].event.buttons == event.buttons) Erase(last);
    return;
  }
  entries_.push_back({event, false});
}

void HostQueue::Erase(size_t at) {
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(at));
  if (at == 0 || at >= entries_.size()) return;
  Entry& before = entries_[at - 1];
  const Entry& after = entries_[at];
  if (before.event.kind == HostEventKind::MouseMove &&
      after.event.kind == HostEventKind::MouseMove && !before.from_close) {
    before.event = after.event;
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(at));
  }
}

} // namespace kelta
