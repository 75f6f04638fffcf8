// The input layer: polled reads of the mouse, the raw keyboard byte, the shift keys and the
// time of day, and the few mouse settings the program makes. There are no input events: every
// loop reads the state it finds on each pass.
#pragma once

#include <cstdint>

namespace kelta {

struct MouseStateData {
  uint16_t buttons = 0; // bit 0 left, bit 1 right, bit 2 middle
  uint16_t x = 0;
  uint16_t y = 0;
};

// Shared by every polling loop. MouseState is written by ReadMouse and by the loops that move the
// pointer; ScanCode (through SetScanCode) is written by the main loop each pass (raw key or screen
// button) and set to "no command" by the tools and dialogs that use up the key; ArrowStamp is
// written by the paced key step (the main loop's cursor and the tools' keyboard steps share one
// pace).
struct Input {
  MouseStateData MouseState;
  uint16_t ScanCode = 0; // the command code of the current pass; 255 is no command
  bool MousePresent = false;
  uint32_t ArrowStamp = 0; // hundredths: the clock at the last paced key step
  uint8_t Modifiers = 0;   // the shift flags as ReadModifiers last read them; written there only
  void reset() { *this = {}; }
};
extern Input input;

constexpr uint16_t kNoCommand = 255;

// The one writer of input.ScanCode: the main loop's key or button of the pass, or a tool's or
// dialog's "no command" once it has used the key up.
void SetScanCode(uint16_t code);

// Mouse.
void ReadMouse(uint16_t& buttons, uint16_t& x, uint16_t& y);
void ReadMouse(); // into input.MouseState
void ShowMouse();
void HideMouse();
void SetMousePos(int x, int y);
void SetMouseYRange(int min, int max);
void SetMouseRatio(int horizontal, int vertical);
void ResetMouse();
void WaitMouseRelease();

// Keyboard.
uint8_t ReadRawKey(); // the raw keyboard byte: make code while held, + 128 after release
void DiscardKeyByte(uint8_t value = 128); // the raw read shows >= 128 until the next key
uint8_t ReadShiftState(); // bit 0 right Shift, bit 1 left Shift, bit 2 Ctrl, bit 3 Alt
// The shift flags read for a keyboard step and kept as its pass's (input.Modifiers): the keys
// acted on later in the same pass read them there rather than read the keyboard again.
uint8_t ReadModifiers();
bool AltHeld(); // in input.Modifiers

// The shift-flag bits: either Shift, Ctrl, Alt.
constexpr uint8_t kShiftKeys = 3;
constexpr uint8_t kCtrlKey = 4;
constexpr uint8_t kAltKey = 8;
void FlushKeyboard();

// Whether a command code is one of the four arrow keys.
bool IsArrowKey(uint16_t code);

// The paced key step: a held key moves something at most once per 8 hundredths of a second.
constexpr uint32_t kKeyPaceHundredths = 7; // a step once the clock reads more than stamp + 7
void WaitKeyPace();                        // until the pace since ArrowStamp has passed
void StampKeyPace();                       // ArrowStamp from the clock now

// Clock: hundredths of a second since midnight, 0..8,639,999.
uint32_t ClockHundredths();
uint32_t HundredthsOf(uint8_t hours, uint8_t minutes, uint8_t seconds, uint8_t hundredths);
// Hundredths from stamp to now; a reading below the stamp is time elapsed past midnight.
uint32_t HundredthsSince(uint32_t stamp, uint32_t now);
// Waits, polling the clock, until it reads more than stamp + n (midnight-safe).
void WaitClockPast(uint32_t stamp, uint32_t n);

} // namespace kelta
