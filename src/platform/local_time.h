// The host's local time of day, as the PC's clock shows it.
#pragma once

#include <cstdint>

namespace kelta {

// Microseconds since local midnight; a leap second never pushes the day past its last second.
uint64_t LocalTimeOfDayMicros();

} // namespace kelta
