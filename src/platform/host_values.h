// Values the program takes from its host outside the backend and the file services (the
// notes of work kept by an earlier run): each is taken here by name, so that a recording of
// the run can keep it and a replay can give it back without asking the host.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace kelta {

using HostValueSource = std::function<std::vector<uint8_t>()>;

class HostValueTap {
 public:
  virtual ~HostValueTap() = default;
  // Answers the value: what `real` gives (recording it), or the recorded one.
  virtual std::vector<uint8_t> Take(std::string_view name, const HostValueSource& real) = 0;
};

void UseHostValueTap(HostValueTap* tap); // nullptr: values come from the host itself
std::vector<uint8_t> TakeHostValue(std::string_view name, const HostValueSource& real);

} // namespace kelta
