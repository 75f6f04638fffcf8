// Pumping host events into the devices, the drawing-cost model and presenting. A polling
// loop that finds nothing new for a while starts to wait for host events, so it costs almost
// no CPU and still reacts as soon as an event arrives.
#include "platform/host.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/devices.h"
#include "platform/dos.h"
#include "platform/graphics.h"
#include "platform/host_queue.h"
#include "platform/private/devices.h"
#include "platform/private/dos.h"
#include "platform/private/graphics.h"

namespace kelta {

namespace {

constexpr uint32_t kBusyReads = 48;      // reads in a row before idle waits begin
constexpr uint32_t kShortIdleReads = 96; // then short waits, then long ones
constexpr uint32_t kShortWaitUs = 500;
// A long wait lasts until a host event, or until the clock next changes when the idle loop
// reads it: nothing else it reads can change without an event. A loop that only notes the
// time on each pass (DosGetTimeStamp) wakes with the event, and its next note is the time of
// that event, as it would have been had it woken at every tick.
constexpr uint32_t kUntilEventUs = UINT32_MAX;
// While a key or button is held a loop may act on every pass (a held arrow moves the cursor
// each pass over the canvas), so its passes keep their pace: waits of at most this.
constexpr uint32_t kHeldWaitUs = 4000;
constexpr uint64_t kRefreshUs = 16'667; // at most one present per display refresh
// Drawing cost owed before it is waited out: a refresh. The screen shows at most one picture
// a refresh, so waiting in smaller pieces shows nothing more, and each wake-up costs more CPU
// than the drawing that causes it. A wait that reaches the present ends there and leaves the
// rest owed, so that a drawing loop wakes once a refresh, just to present.
constexpr uint64_t kOwedLimitEighths = 8 * kRefreshUs;

// The frame as last presented. Apart from the link, so that a reset never frees it: a window
// may draw from it again at any time.
static PresentedFrame presented;

static struct HostLink {
  Backend* backend = nullptr;
  HostQueue pending;
  uint32_t idle_reads = 0;
  // Reads since the last of the clock: a loop whose pass reads the clock keeps it small.
  uint32_t reads_since_clock = UINT32_MAX;
  bool clock_only = false;   // the last clock read followed one with nothing else between
  uint64_t owed_eighths = 0; // drawing cost in eighths of a microsecond
  bool display_changed = true;
  bool presented_once = false;
  uint64_t last_present_us = 0;
  uint64_t presents = 0;
  std::vector<ScreenRect> changed;
  // A press the program has not yet answered with drawing, and whether it has drawn since:
  // the present that shows that answer need not wait for the next refresh.
  bool press_unanswered = false;
  bool press_answered = false;
  bool in_wait = false;
  bool drew_since_poll = false; // a loop that draws between reads is not idle
  void reset() {
    Backend* keep = backend;
    *this = {};
    backend = keep;
    presented.valid = false;
  }
} link = {};

// Takes what the host has and applies it in order; answers whether anything was applied and
// whether something is still held back.
bool Pump(bool& held_back) {
  held_back = false;
  if (link.backend == nullptr) return false;
  HostEvent event;
  while (link.backend->PollEvent(event)) {
    if (event.kind == HostEventKind::Close && !TakeCloseRequest()) continue; // one is pending
    link.pending.Push(event);
  }
  bool applied = false;
  while (!link.pending.Empty()) {
    const HostEvent& next = link.pending.Front();
    if (!ApplyHostEvent(next)) {
      held_back = true;
      break;
    }
    if (next.kind == HostEventKind::KeyDown ||
        (next.kind == HostEventKind::MouseButtons && next.buttons != 0)) {
      link.press_unanswered = true;
    }
    link.pending.Pop();
    applied = true;
  }
  return applied;
}

// How long a picture that changed must still wait for its present (0 when it may go now);
// an idle wait ends then, so the change is shown at the start of the next refresh.
uint32_t MicrosUntilPresentDue() {
  if (!link.display_changed || !link.presented_once || !GraphicsActive()) return UINT32_MAX;
  if (link.press_answered) return 0;
  uint64_t since = link.backend->MonotonicMicros() - link.last_present_us;
  return since >= kRefreshUs ? 0 : static_cast<uint32_t>(kRefreshUs - since);
}

void ResetIdle() {
  link.idle_reads = 0;
}

// The loop reads the clock when a pass of it has: no pass reads this many things.
bool LoopReadsClock() {
  return link.reads_since_clock < kBusyReads;
}

} // namespace

void AttachBackend(Backend* backend) {
  link.backend = backend;
  link.reset();
}

Backend& Host() {
  return *link.backend;
}
bool HostAttached() {
  return link.backend != nullptr;
}
HostDisplay& DisplayHost() {
  return *link.backend;
}
HostInput& InputHost() {
  return *link.backend;
}
HostServices& ServicesHost() {
  return *link.backend;
}

void ResetMachine() {
  link.reset();
  ResetGraphics();
  ResetDevices();
  ResetDos();
}

void PumpHostEvents() {
  bool held_back = false;
  // What arrives here (a flush of the keyboard, say) is news too: the reads that follow
  // must not go on waiting as if nothing had happened. A change still held back is not:
  // the reads wait for it.
  if (Pump(held_back)) ResetIdle();
}

void PollHost(PollKind kind) {
  if (link.backend == nullptr) {
    NoteRead(kind);
    return;
  }
  bool held_back = false;
  bool applied = Pump(held_back);
  NoteRead(kind);
  PresentIfDue();
  if (kind == PollKind::Clock) {
    link.reads_since_clock = 0;
  } else if (link.reads_since_clock != UINT32_MAX) {
    ++link.reads_since_clock;
  }
  if (applied || link.drew_since_poll) {
    link.drew_since_poll = false;
    ResetIdle();
    return;
  }
  ++link.idle_reads;
  uint32_t wait_us = 0;
  if (link.idle_reads > kShortIdleReads) {
    // By now the loop has read everything it reads in a pass, and found it unchanged.
    wait_us = InputHeld() ? kHeldWaitUs : kUntilEventUs;
    if (LoopReadsClock()) {
      wait_us = static_cast<uint32_t>(std::min<uint64_t>(wait_us, MicrosUntilClockTick()));
    }
  } else if (link.idle_reads > kBusyReads) {
    wait_us = kShortWaitUs;
  }
  if (held_back) {
    // A change held back until the one before it has lasted long enough is waited for, not
    // spun on: once the loop has had its reads to act on what it has, nothing can be taken
    // in before the hold ends. One that waits for a read only while the loop may still make it.
    bool read_releases = false;
    const uint64_t left = HoldLeftUs(link.pending.Front(), read_releases);
    const auto left_us = static_cast<uint32_t>(std::min<uint64_t>(left, UINT32_MAX));
    wait_us = !read_releases && link.idle_reads > kBusyReads ? left_us : std::min(wait_us, left_us);
  }
  wait_us = std::min(wait_us, MicrosUntilPresentDue());
  // Time spent idle pays what drawing still owes: the drawing is long done by then, and a
  // debt left over from earlier must not hold up the drawing that answers the next press.
  const uint64_t paid = uint64_t{wait_us} * 8;
  link.owed_eighths -= std::min(link.owed_eighths, paid);
  const uint64_t before = link.backend->MonotonicMicros();
  link.backend->WaitForEvent(wait_us);
  // Woken before its time, by the host: what came may be news to the loop though no device
  // changed (a dropped file, say), so its next reads do not sleep before it has had a pass.
  if (wait_us > kShortWaitUs && link.backend->MonotonicMicros() - before < wait_us) ResetIdle();
}

bool SleepUntilHostEvent() {
  if (link.backend == nullptr || link.idle_reads <= kShortIdleReads || InputHeld()) return false;
  bool held_back = false;
  if (Pump(held_back) || held_back || !link.pending.Empty() || link.drew_since_poll) {
    ResetIdle();
    return false;
  }
  PresentIfDue();
  if (MicrosUntilPresentDue() != UINT32_MAX) return false; // a picture still to show
  link.backend->WaitForEvent(kUntilEventUs);
  return true;
}

namespace {

// Waits `us` with input taken in and the picture presented when due; a wait for drawing cost
// may end at that present instead. Answers how long it waited.
uint64_t Wait(uint64_t us, bool end_at_present) {
  const bool outer = !link.in_wait;
  link.in_wait = true;
  const uint64_t start = link.backend->MonotonicMicros();
  const uint64_t presents = link.presents;
  uint64_t elapsed = 0;
  for (;;) {
    PumpHostEvents();
    PresentIfDue();
    elapsed = link.backend->MonotonicMicros() - start;
    if (elapsed >= us || (end_at_present && link.presents != presents)) break;
    // The host wait ends early for input, so the whole rest can be waited in one go.
    const auto left = static_cast<uint32_t>(std::min<uint64_t>(us - elapsed, UINT32_MAX));
    link.backend->WaitForEvent(std::min(left, MicrosUntilPresentDue()));
  }
  if (outer) link.in_wait = false;
  return elapsed;
}

// Adds drawing cost in eighths of a microsecond and waits it out once enough is owed.
void Charge(uint64_t eighths) {
  if (link.backend == nullptr) return;
  link.drew_since_poll = true;
  if (link.press_unanswered) link.press_answered = true;
  link.owed_eighths += eighths;
  if (link.owed_eighths <= kOwedLimitEighths || link.in_wait) return;
  PresentIfDue();
  const uint64_t waited = Wait((link.owed_eighths + 7) / 8, true);
  link.owed_eighths -= std::min(link.owed_eighths, waited * 8);
}

} // namespace

void ChargePixels(uint32_t pixels) {
  Charge(uint64_t{pixels} * 8);
}
void ChargeSpan(uint32_t pixels) {
  Charge(pixels);
}

void MarkDisplayChanged() {
  link.display_changed = true;
}

void PresentIfDue() {
  if (link.backend == nullptr || !link.display_changed || !GraphicsActive()) return;
  uint64_t now = link.backend->MonotonicMicros();
  if (link.presented_once && now - link.last_present_us < kRefreshUs && !link.press_answered) {
    return;
  }
  UpdateFrame(presented, MousePointerVisible(), MousePointerX(), MousePointerY(), link.changed);
  link.display_changed = false;
  if (link.changed.empty()) return; // drawn over with the same pixels: nothing to show
  link.backend->Present(presented.View(), link.changed);
  link.presented_once = true;
  link.last_present_us = now;
  ++link.presents;
  if (link.press_answered) link.press_unanswered = link.press_answered = false;
}

void WaitMicros(uint64_t us) {
  if (link.backend != nullptr) Wait(us, false);
}

} // namespace kelta
