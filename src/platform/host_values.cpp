// The tap that host values pass through, when a recording or a replay has set one.
#include "platform/host_values.h"

namespace kelta {

namespace {
HostValueTap* tap = nullptr;
} // namespace

void UseHostValueTap(HostValueTap* new_tap) {
  tap = new_tap;
}

std::vector<uint8_t> TakeHostValue(std::string_view name, const HostValueSource& real) {
  return tap != nullptr ? tap->Take(name, real) : real();
}

} // namespace kelta
