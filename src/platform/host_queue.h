// The host events taken from the backend and not yet applied to the devices. The devices
// take a change only once a read has seen the one before it, so a host that sends input
// faster than any loop reads it (a storm of clicks) would make this queue grow without end
// and everything behind it wait. So it is bounded and coalesced as it fills: per key and for
// the mouse buttons it keeps at most two presses and their releases that no read has seen
// (a double click or a double tap while a loop is busy; a further change cancels the last
// one kept, so the state it leaves is always the host's), moves merge into the latest
// position, and typed characters stop at what the BIOS buffer holds. A person cannot press
// faster than the devices take changes, so every one of their presses is kept.
// Close goes ahead of everything as a press and release of Esc: the program's own way out
// (the host pump lets only one through until the program has answered it).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

#include "platform/backend.h"

namespace kelta {

class HostQueue {
 public:
  static constexpr size_t kChangesKept = 4; // a key's or the buttons' changes waiting
  static constexpr size_t kTypedLimit = 16; // the BIOS buffer's 15 and one more

  void Push(const HostEvent& event);
  bool Empty() const { return entries_.empty(); }
  size_t Size() const { return entries_.size(); }
  const HostEvent& Front() const { return entries_.front().event; }
  void Pop();
  void Clear() { *this = {}; }

 private:
  struct Entry {
    HostEvent event;
    bool from_close = false;
  };
  void PushKey(const HostEvent& event);
  void PushButtons(const HostEvent& event);
  void PushClose();
  void Erase(size_t at); // and merges the moves it leaves side by side
  static bool SameKey(const HostEvent& a, const HostEvent& b) {
    return a.scan == b.scan && a.extended == b.extended;
  }

  std::deque<Entry> entries_;
  uint16_t applied_buttons_ = 0; // the mask of the last button change taken from the queue
};

} // namespace kelta
