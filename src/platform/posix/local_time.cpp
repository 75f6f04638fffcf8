#include "platform/local_time.h"

#include <sys/time.h>

#include <algorithm>
#include <ctime>

namespace kelta {

uint64_t LocalTimeOfDayMicros() {
  timeval now = {};
  gettimeofday(&now, nullptr);
  // The clock is read thousands of times a second and the time zone rules take most of
  // that: the local second is worked out once for each second.
  static time_t cached_seconds = -1;
  static uint64_t cached_second_of_day = 0;
  const time_t seconds = now.tv_sec;
  if (seconds != cached_seconds) {
    tm local = {};
    localtime_r(&seconds, &local);
    cached_second_of_day = static_cast<uint64_t>(local.tm_hour) * 3600 +
                           static_cast<uint64_t>(local.tm_min) * 60 +
                           static_cast<uint64_t>(std::min(local.tm_sec, 59));
    cached_seconds = seconds;
  }
  return cached_second_of_day * 1000000 + static_cast<uint64_t>(now.tv_usec);
}

} // namespace kelta
