// The PC's input devices and clock as the program's logic sees them: the resident mouse
// driver, the keyboard controller's data port with the BIOS shift flags and type-ahead
// buffer, the console key reads and pauses, and the DOS time of day.
#pragma once

#include <cstdint>

#include "platform/host.h"

namespace kelta {

// ---- Mouse driver ----
// Reset answers non-zero when a pointing device is present; it hides the pointer with a
// fresh hide counter (-1) and returns the travel limits and ratio to the driver's defaults.
int MouseDriverReset();
void MouseDriverShow(); // counter + 1 unless it is already 0; the pointer shows at 0
void MouseDriverHide(); // counter - 1
void MouseDriverRead(uint16_t& buttons, uint16_t& x, uint16_t& y);
void MouseDriverSetPos(int x, int y); // also moves the host pointer
void MouseDriverSetYRange(int min, int max);
void MouseDriverSetRatio(int horizontal, int vertical); // kept; no effect on an absolute pointer
int MouseDriverHideCounter();
bool MousePointerVisible();
int MousePointerX();
int MousePointerY();

// ---- Keyboard ----
uint8_t KeyboardPortRead();            // the raw keyboard byte: make code held, make + 128 released
void KeyboardPortWrite(uint8_t value); // 128 or 0: the raw read shows >= 128 until a new key
uint8_t BiosShiftFlags();              // bit 0 right Shift, 1 left Shift, 2 Ctrl, 3 Alt
bool BiosKeyAvailable();
uint16_t BiosReadKey(); // waits for an entry: character in the low byte, scan code high
void BiosFlushKeyboard();
constexpr int kTypeAheadSize = 15;

// ---- Requests to close ----
// A request to close the program (the window's close button, SIGTERM, a closed terminal)
// reaches it as a press of Esc, its own way out, and then stays pending until the program
// has answered it: the tool or dialog that Esc ends ends, and the main loop then asks to
// quit. A request that comes while one is pending, or while the quit question is shown,
// changes nothing: one request to close is one request to quit.
bool CloseRequested();
void HoldCloseRequests();  // the quit question is being asked
void AnswerCloseRequest(); // it was answered with Cancel: the next request counts again

// ---- Console ----
bool KeyPressed();
uint8_t ReadKey(); // an extended key gives 0, then its scan code on the next call
void Delay(uint32_t ms);
void ClrScr(); // clears the text screen (a blank line on a terminal host)

// ---- Clock ----
struct DosTime {
  uint8_t hour = 0;
  uint8_t minute = 0;
  uint8_t second = 0;
  uint8_t hundredths = 0;
};
DosTime DosGetTime(); // changes at the PC timer's tick, about 18.2 times a second
// DosGetTime for a loop that only notes the time on each pass, for use when input comes (the
// paced keyboard step): this reading gives an idle loop no reason to wake at every tick.
DosTime DosGetTimeStamp();
// For a loop whose every pass waits for the clock's pace (a step once the clock reads more
// than the last step's reading + pace, in hundredths) and has nothing to do until input
// comes, called before the pace's wait: once the loop has long found nothing new, with no
// key or button held, it sleeps until the next host event instead of waking at every step,
// and the step, read at the last clock reading, moves on to the pace's last step before now,
// the one the loop would have reached had it woken at every step. Answers whether it slept.
bool SleepThroughPacedSteps(uint32_t& step_hundredths, uint32_t pace_hundredths);

} // namespace kelta
