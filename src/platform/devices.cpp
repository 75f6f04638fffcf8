// The mouse driver, keyboard and clock of Kelta's PC, fed from host events. Reads are polled
// by the program; host events are applied one step per read where a later event would hide
// an earlier change, so that even a tap of microseconds is seen once.
#include "platform/devices.h"

#include <algorithm>
#include <deque>

#include "platform/graphics.h"
#include "platform/private/devices.h"
#include "platform/scancodes.h"

namespace kelta {

namespace {

// A change not yet seen by a read holds back later events of its kind, but only for so many
// polls: a loop that never reads that device must not stall the others. A change also lasts
// at least as long as a quick press of a real key or button, since a loop may read a device
// more than once a pass and act on only one of its reads.
constexpr uint32_t kHoldPolls = 16;         // reads of other devices (the clock not counted)
constexpr uint64_t kHoldUnreadUs = 250'000; // and never longer than this
constexpr uint64_t kShortestPressUs = 25'000;

struct DirtyFlag {
  bool set = false;
  uint32_t since = 0;
  uint64_t applied_us = 0;
  bool timed = false;
};

static struct MouseDriver {
  bool present = true;
  int hide_counter = -1;
  int x = 320;
  int y = 240;
  int host_x = 320;
  int host_y = 240;
  uint16_t buttons = 0;
  int x_min = 0, x_max = kScreenWidth - 1;
  int y_min = 0, y_max = kScreenHeight - 1;
  int ratio_h = 8, ratio_v = 16;
  DirtyFlag buttons_dirty;
  void reset() { *this = {}; }
} mouse = {};

static struct Keyboard {
  uint8_t port = scan::Released;
  uint8_t shift_flags = 0;
  std::deque<uint16_t> type_ahead;
  int pending_extended = -1; // ReadKey's second byte of an extended key
  DirtyFlag port_dirty;
  DirtyFlag shift_dirty;
  uint32_t polls = 0;
  bool close_pending = false; // a request to close not yet answered
  void reset() { *this = {}; }
} keyboard = {};

uint64_t NowUs() {
  return HostAttached() ? InputHost().MonotonicMicros() : 0;
}

bool Unread(const DirtyFlag& flag) {
  return flag.set && keyboard.polls - flag.since < kHoldPolls &&
         NowUs() - flag.applied_us < kHoldUnreadUs;
}

bool Holding(const DirtyFlag& flag) {
  return Unread(flag) || (flag.timed && NowUs() - flag.applied_us < kShortestPressUs);
}

void Mark(DirtyFlag& flag) {
  flag.set = true;
  flag.since = keyboard.polls;
  flag.applied_us = NowUs();
  flag.timed = true;
}

// Seen by a read: only the shortest-press time still holds later changes back.
void Seen(DirtyFlag& flag) {
  flag.set = false;
}

uint8_t ShiftBit(uint8_t scan_code) {
  switch (scan_code) {
  case scan::RightShift:
    return 1;
  case scan::LeftShift:
    return 2;
  case scan::Ctrl:
    return 4;
  case scan::Alt:
    return 8;
  default:
    return 0;
  }
}

int Clamp(int v, int lo, int hi) {
  return v < lo ? lo : (v > hi ? hi : v);
}

void PlacePointer(int x, int y) {
  int nx = Clamp(x, mouse.x_min, mouse.x_max);
  int ny = Clamp(y, mouse.y_min, mouse.y_max);
  if (nx != mouse.x || ny != mouse.y) {
    mouse.x = nx;
    mouse.y = ny;
    if (mouse.hide_counter == 0) MarkDisplayChanged();
  }
}

bool ApplyKey(const HostEvent& event, bool down) {
  uint8_t bit = ShiftBit(event.scan);
  if (Holding(keyboard.port_dirty) || (bit != 0 && Holding(keyboard.shift_dirty))) return false;
  uint8_t value = down ? event.scan : static_cast<uint8_t>(event.scan | scan::Released);
  if (value != keyboard.port) {
    keyboard.port = value;
    Mark(keyboard.port_dirty);
  }
  if (bit != 0) {
    uint8_t flags = down ? (keyboard.shift_flags | bit) : (keyboard.shift_flags & ~bit);
    if (flags != keyboard.shift_flags) {
      keyboard.shift_flags = flags;
      Mark(keyboard.shift_dirty);
    }
  }
  return true;
}

} // namespace

// ---- Mouse driver ----

int MouseDriverReset() {
  bool was_visible = mouse.hide_counter == 0;
  int x = mouse.x, y = mouse.y;
  int hx = mouse.host_x, hy = mouse.host_y;
  uint16_t buttons = mouse.buttons;
  DirtyFlag dirty = mouse.buttons_dirty;
  mouse.reset();
  mouse.present = !HostAttached() || InputHost().PointerPresent();
  // The hardware keeps its state: the pointer stays where it is and buttons stay down.
  mouse.x = x;
  mouse.y = y;
  mouse.host_x = hx;
  mouse.host_y = hy;
  mouse.buttons = buttons;
  mouse.buttons_dirty = dirty;
  if (was_visible) MarkDisplayChanged();
  return mouse.present ? 0xFFFF : 0;
}

void MouseDriverShow() {
  if (mouse.hide_counter < 0 && ++mouse.hide_counter == 0) MarkDisplayChanged();
}

void MouseDriverHide() {
  if (mouse.hide_counter-- == 0) MarkDisplayChanged();
}

void MouseDriverRead(uint16_t& buttons, uint16_t& x, uint16_t& y) {
  PollHost(PollKind::Mouse);
  buttons = mouse.present ? mouse.buttons : 0;
  x = static_cast<uint16_t>(mouse.x);
  y = static_cast<uint16_t>(mouse.y);
}

void MouseDriverSetPos(int x, int y) {
  PlacePointer(x, y);
  mouse.host_x = mouse.x;
  mouse.host_y = mouse.y;
  if (HostAttached()) InputHost().WarpPointer(mouse.x, mouse.y);
}

void MouseDriverSetYRange(int min, int max) {
  mouse.y_min = Clamp(min < max ? min : max, 0, kScreenHeight - 1);
  mouse.y_max = Clamp(min < max ? max : min, 0, kScreenHeight - 1);
  PlacePointer(mouse.x, mouse.y);
}

void MouseDriverSetRatio(int horizontal, int vertical) {
  mouse.ratio_h = horizontal;
  mouse.ratio_v = vertical;
}

int MouseDriverHideCounter() {
  return mouse.hide_counter;
}
bool MousePointerVisible() {
  return mouse.hide_counter == 0 && mouse.present;
}
int MousePointerX() {
  return mouse.x;
}
int MousePointerY() {
  return mouse.y;
}

// ---- Keyboard ----

uint8_t KeyboardPortRead() {
  PollHost(PollKind::Keyboard);
  return keyboard.port;
}

void KeyboardPortWrite(uint8_t /*value*/) {
  // Whatever the byte, the controller then reports no key held until the next key event.
  keyboard.port |= scan::Released;
  keyboard.port_dirty = {};
}

uint8_t BiosShiftFlags() {
  PollHost(PollKind::Shift);
  return keyboard.shift_flags;
}

bool BiosKeyAvailable() {
  PollHost(PollKind::TypeAhead);
  return !keyboard.type_ahead.empty();
}

uint16_t BiosReadKey() {
  while (!BiosKeyAvailable()) {
  }
  uint16_t entry = keyboard.type_ahead.front();
  keyboard.type_ahead.pop_front();
  return entry;
}

void BiosFlushKeyboard() {
  PumpHostEvents();
  keyboard.type_ahead.clear();
}

// ---- Console ----

bool KeyPressed() {
  return keyboard.pending_extended >= 0 || BiosKeyAvailable();
}

uint8_t ReadKey() {
  if (keyboard.pending_extended >= 0) {
    auto code = static_cast<uint8_t>(keyboard.pending_extended);
    keyboard.pending_extended = -1;
    return code;
  }
  uint16_t entry = BiosReadKey();
  auto ch = static_cast<uint8_t>(entry & 0xFF);
  if (ch == 0) keyboard.pending_extended = entry >> 8;
  return ch;
}

void Delay(uint32_t ms) {
  WaitMicros(uint64_t{ms} * 1000);
}

void ClrScr() {
  // The terminal Kelta was started from keeps its scrollback; there is nothing to clear.
}

// ---- Clock ----

namespace {

constexpr uint64_t kDayUs = 86'400'000'000ULL;

// The time of day advances with the PC timer: 1,193,182 / 65,536 ticks a second.
uint64_t TicksAt(uint64_t us) {
  return us * 1'193'182 / 65'536'000'000ULL; // fits: a day is 1.03e17 here
}
uint64_t TickStartUs(uint64_t ticks) {
  return (ticks * 65'536'000'000ULL + 1'193'181) / 1'193'182; // the first microsecond in it
}

uint64_t TimeOfDayUs() {
  return HostAttached() ? InputHost().TimeOfDayMicros() % kDayUs : 0;
}

} // namespace

// The tick the program last read: a wait for the clock's next change must not sleep past a
// tick it has not seen yet.
static uint64_t last_tick_read = UINT64_MAX;

namespace {

DosTime ReadClock(PollKind kind) {
  PollHost(kind);
  uint64_t us = TimeOfDayUs();
  uint64_t ticks = TicksAt(us);
  last_tick_read = ticks;
  uint64_t tick_us = ticks * 65'536'000'000ULL / 1'193'182;
  uint64_t hundredths = tick_us / 10'000;
  DosTime t;
  t.hour = static_cast<uint8_t>(hundredths / 360'000);
  t.minute = static_cast<uint8_t>(hundredths / 6'000 % 60);
  t.second = static_cast<uint8_t>(hundredths / 100 % 60);
  t.hundredths = static_cast<uint8_t>(hundredths % 100);
  return t;
}

} // namespace

DosTime DosGetTime() {
  return ReadClock(PollKind::Clock);
}

DosTime DosGetTimeStamp() {
  return ReadClock(PollKind::ClockStamp);
}

namespace {

uint32_t HundredthsOfTick(uint64_t tick) {
  return static_cast<uint32_t>(tick * 65'536'000'000ULL / 1'193'182 / 10'000);
}

} // namespace

bool SleepThroughPacedSteps(uint32_t& step_hundredths, uint32_t pace_hundredths) {
  // Only from a step just noted: the clock's last reading is the step's.
  const uint64_t step_tick = last_tick_read;
  if (step_tick == UINT64_MAX || HundredthsOfTick(step_tick) != step_hundredths) return false;
  if (!SleepUntilHostEvent()) return false;
  const uint64_t now_tick = TicksAt(TimeOfDayUs());
  if (now_tick < step_tick) return true; // past midnight: the pace starts afresh
  // Each step is the first tick that reads more than pace past the step before.
  uint64_t tick = step_tick;
  uint32_t step = step_hundredths;
  for (uint64_t next = tick + 1; next <= now_tick; ++next) {
    const uint32_t reading = HundredthsOfTick(next);
    if (reading - step <= pace_hundredths) continue;
    tick = next;
    step = reading;
  }
  step_hundredths = step;
  return true;
}

bool InputHeld() {
  return keyboard.port < scan::Released || keyboard.shift_flags != 0 || mouse.buttons != 0;
}

uint64_t MicrosUntilClockTick() {
  const uint64_t us = TimeOfDayUs();
  if (TicksAt(us) != last_tick_read) return 0;
  const uint64_t next = std::min(TickStartUs(TicksAt(us) + 1), kDayUs); // midnight starts at 0
  return next > us ? next - us : 1;
}

// ---- Requests to close ----

bool CloseRequested() {
  return keyboard.close_pending;
}
void HoldCloseRequests() {
  keyboard.close_pending = true;
}
void AnswerCloseRequest() {
  keyboard.close_pending = false;
}
bool TakeCloseRequest() {
  if (keyboard.close_pending) return false;
  keyboard.close_pending = true;
  return true;
}

// ---- Host events ----

void ResetDevices() {
  mouse.reset();
  keyboard.reset();
  last_tick_read = UINT64_MAX;
  mouse.present = !HostAttached() || InputHost().PointerPresent();
}

bool ApplyHostEvent(const HostEvent& event) {
  switch (event.kind) {
  case HostEventKind::KeyDown:
    return ApplyKey(event, true);
  case HostEventKind::KeyUp:
    return ApplyKey(event, false);
  case HostEventKind::TypedChar:
    if (keyboard.type_ahead.size() < kTypeAheadSize) {
      keyboard.type_ahead.push_back(static_cast<uint16_t>(event.ch | (event.scan << 8)));
    }
    return true;
  case HostEventKind::MouseMove:
    // Only until a read has seen where a button changed; moves need no shortest time.
    if (Unread(mouse.buttons_dirty)) return false;
    mouse.host_x = event.x;
    mouse.host_y = event.y;
    PlacePointer(event.x, event.y);
    return true;
  case HostEventKind::MouseButtons:
    if (Holding(mouse.buttons_dirty)) return false;
    if (event.buttons != mouse.buttons) {
      mouse.buttons = event.buttons;
      Mark(mouse.buttons_dirty);
    }
    return true;
  case HostEventKind::ShiftFlags:
    if (Holding(keyboard.shift_dirty)) return false;
    if (event.flags != keyboard.shift_flags) {
      keyboard.shift_flags = event.flags;
      Mark(keyboard.shift_dirty);
    }
    return true;
  case HostEventKind::Close:
    return true; // expanded into Esc by the host pump
  }
  return true;
}

uint64_t HoldLeftUs(const HostEvent& event, bool& read_releases) {
  read_releases = false;
  uint64_t left = 0;
  const uint64_t now = NowUs();
  auto hold = [&](const DirtyFlag& flag, bool timed) {
    const uint64_t since = now - flag.applied_us;
    if (Unread(flag)) {
      read_releases = true;
      left = std::max(left, kHoldUnreadUs - std::min(since, kHoldUnreadUs));
    } else if (timed && flag.timed && since < kShortestPressUs) {
      left = std::max(left, kShortestPressUs - since);
    }
  };
  switch (event.kind) {
  case HostEventKind::KeyDown:
  case HostEventKind::KeyUp:
    hold(keyboard.port_dirty, true);
    if (ShiftBit(event.scan) != 0) hold(keyboard.shift_dirty, true);
    break;
  case HostEventKind::MouseMove:
    hold(mouse.buttons_dirty, false);
    break;
  case HostEventKind::MouseButtons:
    hold(mouse.buttons_dirty, true);
    break;
  case HostEventKind::ShiftFlags:
    hold(keyboard.shift_dirty, true);
    break;
  case HostEventKind::TypedChar:
  case HostEventKind::Close:
    break;
  }
  return left;
}

void NoteRead(PollKind kind) {
  // A loop that only watches the clock (a paced wait) reads no device, so its polls do not
  // wear out a change that the loop after the wait has yet to see.
  if (kind != PollKind::Clock && kind != PollKind::ClockStamp) ++keyboard.polls;
  switch (kind) {
  case PollKind::Keyboard:
    Seen(keyboard.port_dirty);
    break;
  case PollKind::Mouse:
    Seen(mouse.buttons_dirty);
    break;
  case PollKind::Shift:
    Seen(keyboard.shift_dirty);
    break;
  case PollKind::TypeAhead:
  case PollKind::Clock:
  case PollKind::ClockStamp:
    break;
  }
}

} // namespace kelta
