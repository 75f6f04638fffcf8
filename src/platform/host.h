// The PC's link to its host: which backend is attached, the pumping of host events into the
// devices, the pacing of polling reads, the drawing-cost model of the era's VGA card and the
// presenting of the shown page.
#pragma once

#include <cstdint>

#include "platform/backend.h"

namespace kelta {

// Thrown when the program ends (DosExit); the runner catches it and returns the code.
struct ProgramExit {
  int code = 0;
};

void AttachBackend(Backend* backend); // nullptr detaches
Backend& Host();
bool HostAttached();
// The attached backend by job: what the graphics show, what the devices read, what the DOS
// services ask.
HostDisplay& DisplayHost();
HostInput& InputHost();
HostServices& ServicesHost();

// Power-on state of every device: pages, palette, mouse driver, keyboard, clock pacing.
void ResetMachine();

// Called by every polling read: applies waiting host events to the devices (in their
// order, so that each press and release is seen by at least one read), presents the shown
// page when it changed, and, after a run of reads that found nothing new, waits: until the
// next host event, the clock's next tick when the loop reads the clock, the present that
// falls due or the end of a change held back, whichever comes first. A loop then wakes only
// when something it reads can have changed, so that it costs almost no CPU.
// ClockStamp: the clock read only to note the time (see DosGetTimeStamp).
enum class PollKind : uint8_t { Keyboard, Mouse, Shift, TypeAhead, Clock, ClockStamp };
void PollHost(PollKind kind);

// Applies waiting host events without counting as a read (used while waiting out time).
void PumpHostEvents();

// For a loop that has long found nothing new, with no key or button held and nothing to
// draw or show: sleeps until the host has an event (which the reads that follow take in).
// Answers whether it slept (platform internal).
bool SleepUntilHostEvent();

// Drawing cost: pixel-by-pixel work costs about 1 us a pixel, span work about 1 us per 8
// pixels. Once more than a display refresh (16.7 ms) is owed the picture is presented and
// the time waited out.
void ChargePixels(uint32_t pixels);
void ChargeSpan(uint32_t pixels);

// The shown picture changed (drawing on the visual page, palette, pointer).
void MarkDisplayChanged();
// Presents now if anything shown changed and a display refresh has passed since the last,
// or at once when the program has drawn in answer to a key or button press it was given:
// a press is shown without waiting for the refresh after the pointer moved. Only the
// rectangles that changed are composed and handed to the backend.
void PresentIfDue();
// Waits for the given time, applying host events meanwhile (Delay and cost waits).
void WaitMicros(uint64_t us);

} // namespace kelta
