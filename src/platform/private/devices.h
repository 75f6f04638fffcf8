// What only the platform uses of the devices: the state the host's events feed, the requests
// to close as the host pump takes them, and what the host's waits ask of the clock and keys.
#pragma once

#include <cstdint>

#include "platform/devices.h"

namespace kelta {

// Takes a request from the host: false when one is pending already.
bool TakeCloseRequest();
// Until DosGetTime next changes; 0 while a tick has come that no DosGetTime has read yet.
uint64_t MicrosUntilClockTick();
bool InputHeld(); // a key, a shift key or a button is down

// ---- Device state fed from host events ----
void ResetDevices();
// Applies one host event; answers false when it must wait because an earlier change has
// not been seen by a read yet (so the event stays queued).
bool ApplyHostEvent(const HostEvent& event);
// How long a held-back event must still wait by time alone; read_releases when a read of
// its device would let it go sooner.
uint64_t HoldLeftUs(const HostEvent& event, bool& read_releases);
void NoteRead(PollKind kind);

} // namespace kelta
