// The input layer over the mouse driver, the keyboard controller and the DOS clock.
#include "ui/input.h"

#include "platform/devices.h"
#include "platform/scancodes.h"

namespace kelta {

// Passes device reads on to the program's polling loops and builds a midnight-safe wait on the
// clock. The loops share this one object: ReadMouse() refreshes MouseState, and StampKeyPace
// records the time that WaitKeyPace later measures from. A paced step needs both calls, since
// waiting does not renew the stamp.
Input input = {};

namespace {
constexpr uint32_t kHundredthsPerDay = 8'640'000;
} // namespace

void ReadMouse(uint16_t& buttons, uint16_t& x, uint16_t& y) {
  buttons = 0; // a missing driver leaves the mask at 0
  MouseDriverRead(buttons, x, y);
}

void ReadMouse() {
  ReadMouse(input.MouseState.buttons, input.MouseState.x, input.MouseState.y);
}

void ShowMouse() {
  MouseDriverShow();
}
void HideMouse() {
  MouseDriverHide();
}
void SetMousePos(int x, int y) {
  MouseDriverSetPos(x, y);
}
void SetMouseYRange(int min, int max) {
  MouseDriverSetYRange(min, max);
}
void SetMouseRatio(int horizontal, int vertical) {
  MouseDriverSetRatio(horizontal, vertical);
}

// The driver's reset recentres and hides the pointer, so the position is read beforehand, then put
// back and the pointer shown again. MouseState is not touched.
void ResetMouse() {
  uint16_t buttons = 0, x = 0, y = 0;
  ReadMouse(buttons, x, y);
  input.MousePresent = MouseDriverReset() != 0;
  SetMouseRatio(4, 8);
  SetMousePos(x, y);
  ShowMouse();
}

// Reads into locals, so the mask in MouseState survives for a caller that still has to test it.
void WaitMouseRelease() {
  uint16_t buttons = 0, x = 0, y = 0;
  do {
    ReadMouse(buttons, x, y);
  } while (buttons != 0);
}

uint8_t ReadRawKey() {
  return KeyboardPortRead();
}
void DiscardKeyByte(uint8_t value) {
  KeyboardPortWrite(value);
}
uint8_t ReadShiftState() {
  return BiosShiftFlags();
}
void SetScanCode(uint16_t code) {
  input.ScanCode = code;
}
uint8_t ReadModifiers() {
  input.Modifiers = ReadShiftState();
  return input.Modifiers;
}
bool AltHeld() {
  return (input.Modifiers & kAltKey) != 0;
}
void FlushKeyboard() {
  BiosFlushKeyboard();
}

bool IsArrowKey(uint16_t code) {
  return code == scan::Up || code == scan::Left || code == scan::Right || code == scan::Down;
}

// With nothing held, the loop sleeps until input comes rather than stepping idly at the
// pace: the steps it sleeps through would have found nothing, and the pace goes on from the
// last of them.
void WaitKeyPace() {
  SleepThroughPacedSteps(input.ArrowStamp, kKeyPaceHundredths);
  WaitClockPast(input.ArrowStamp, kKeyPaceHundredths);
}
// Only a note of the time, which matters once a key comes: an idle loop need not wake for it.
void StampKeyPace() {
  const DosTime t = DosGetTimeStamp();
  input.ArrowStamp = HundredthsOf(t.hour, t.minute, t.second, t.hundredths);
}

uint32_t HundredthsOf(uint8_t hours, uint8_t minutes, uint8_t seconds, uint8_t hundredths) {
  return uint32_t{hours} * 360'000 + uint32_t{minutes} * 6'000 + uint32_t{seconds} * 100 +
         uint32_t{hundredths};
}

uint32_t ClockHundredths() {
  DosTime t = DosGetTime();
  return HundredthsOf(t.hour, t.minute, t.second, t.hundredths);
}

// Stamp 8,639,995 and now 3 give 3 + 8,640,000 - 8,639,995 = 8. Gaps of a day or more cannot be
// told from shorter ones.
uint32_t HundredthsSince(uint32_t stamp, uint32_t now) {
  return now >= stamp ? now - stamp : now + kHundredthsPerDay - stamp;
}

void WaitClockPast(uint32_t stamp, uint32_t n) {
  // Equality keeps waiting, so n = 7 ends at 8 elapsed. n must stay below 8,639,999, the largest
  // gap possible, or the loop never ends.
  while (HundredthsSince(stamp, ClockHundredths()) <= n) {
  }
}

} // namespace kelta
