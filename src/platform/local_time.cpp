/*
 * Splits a single reading of the system clock into local hours, minutes and seconds, then adds
 * that same reading's microseconds.
 */
#include "platform/local_time.h"

#include <sys/time.h>

#include <algorithm>
#include <ctime>

namespace kelta {

uint64_t LocalTimeOfDayMicros() {
  timeval now = {};
  gettimeofday(&now, nullptr);
  const time_t seconds = now.tv_sec;
  tm local = {};
  localtime_r(&seconds, &local);
  // A tm_sec of 60 counts as 59: 23:59:60 gives 86399, keeping the result below 86400000000.
  const uint64_t second_of_day = static_cast<uint64_t>(local.tm_hour) * 3600 +
                                 static_cast<uint64_t>(local.tm_min) * 60 +
                                 static_cast<uint64_t>(std::min(local.tm_sec, 59));
  return second_of_day * 1000000 + static_cast<uint64_t>(now.tv_usec);
}

} // namespace kelta
