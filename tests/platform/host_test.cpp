// When the picture reaches the host: at most once a display refresh, except the drawing that
// answers a press, which is shown at once.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/devices.h"
#include "platform/graphics.h"
#include "platform/host.h"
#include "platform/scancodes.h"
#include "platform/script/script_backend.h"

namespace kelta {
namespace {

constexpr uint64_t kRefreshUs = 16'667;

class PresentTimes : public ScriptBackend {
 public:
  std::vector<uint64_t> at;
  int waits = 0;
  void WaitForEvent(uint32_t timeout_us) override {
    ++waits;
    ScriptBackend::WaitForEvent(timeout_us);
  }
  void Present(const Frame& frame, std::span<const ScreenRect> changed) override {
    at.push_back(NowMicros());
    ScriptBackend::Present(frame, changed);
  }
};

uint64_t PollUntilPresent(PresentTimes& script) {
  const size_t seen = script.at.size();
  while (script.at.size() == seen)
    KeyboardPortRead();
  return script.at.back();
}

// A change just after a present (the pointer moved, say) waits for the next refresh; the
// drawing that answers a key press 1 ms later does not.
TEST(Presenting, DrawingWaitsForTheRefreshButTheAnswerToAPressDoesNot) {
  for (const bool press : {false, true}) {
    PresentTimes script;
    if (press) script.At(0.2).KeyDown(scan::F1);
    script.EndAt(2);
    RunScripted(script, [&] {
      int driver = Detect, mode = 0;
      InitGraph(driver, mode, "");
      while (script.NowMicros() < 199'000)
        KeyboardPortRead();
      PutPixel(1, 1, 4);
      const uint64_t shown = PollUntilPresent(script);
      uint64_t drawn = 0;
      while (drawn == 0) {
        const uint8_t key = KeyboardPortRead();
        if (press ? key == scan::F1 : script.NowMicros() >= 200'000) {
          PutPixel(2, 2, 4);
          drawn = script.NowMicros();
        }
      }
      const uint64_t next = PollUntilPresent(script);
      if (press) {
        EXPECT_LT(next - drawn, 1000u) << "the answer to the press waited for the refresh";
      } else {
        EXPECT_GE(next - shown, kRefreshUs);
        EXPECT_LT(next - shown, kRefreshUs + 1000);
      }
    });
  }
}

// Drawing without pause (an animation) takes the time its cost says (less what is still owed
// at its end, at most a refresh), however the waits fall against the presents, is shown once
// a refresh, and wakes up about once a refresh.
TEST(Presenting, ADrawingLoopRunsAtItsCostShownOnceARefresh) {
  PresentTimes script;
  script.EndAt(5);
  RunScripted(script, [&] {
    int driver = Detect, mode = 0;
    InitGraph(driver, mode, "");
    SetFillStyle(SolidFill, 4);
    PollUntilPresent(script);
    const uint64_t start = script.NowMicros();
    const size_t presents = script.at.size();
    script.waits = 0;
    for (int i = 0; i < 1000; ++i) {
      SetFillStyle(SolidFill, 1 + i % 15);
      Bar(0, 0, 639, 9); // 6,400 pixels in spans: 0.8 ms
    }
    const uint64_t took = script.NowMicros() - start;
    EXPECT_GE(took, 800'000u - kRefreshUs);
    EXPECT_LT(took, 820'000u);
    const size_t shown = script.at.size() - presents;
    EXPECT_GE(shown, 46u);
    EXPECT_LE(shown, 49u);
    EXPECT_LE(script.waits, static_cast<int>(shown + 2));
  });
}

// An idle loop that reads the clock sleeps from tick to tick: it sees each new reading as
// soon as the tick comes, as a loop that never slept would, and wakes about once a tick.
// One that does not read the clock sleeps until its input comes, and sees that at once.
TEST(IdleWaits, LastUntilTheClocksNextTickOrTheNextEvent) {
  PresentTimes script;
  script.At(1.5).KeyDown(scan::F1);
  script.EndAt(3);
  RunScripted(script, [&] {
    int driver = Detect, mode = 0;
    InitGraph(driver, mode, "");
    DosTime last = DosGetTime();
    int changes = 0;
    script.waits = 0;
    const uint64_t start = script.NowMicros();
    while (script.NowMicros() < start + 1'000'000) {
      KeyboardPortRead();
      const DosTime now = DosGetTime();
      if (now.hundredths == last.hundredths && now.second == last.second) continue;
      last = now;
      ++changes;
      // The tick began no more than a read or two ago.
      const uint64_t day_us = script.TimeOfDayMicros();
      const uint64_t tick = day_us * 1'193'182 / 65'536'000'000ULL;
      const uint64_t began = (tick * 65'536'000'000ULL + 1'193'181) / 1'193'182;
      EXPECT_LT(day_us - began, 50u) << "tick " << changes;
    }
    EXPECT_GE(changes, 18) << "from " << start;
    EXPECT_LE(script.waits, 3 * changes + 100) << "wake-ups in a second of 18.2 ticks";
    // Now only the keyboard: asleep until F1 comes at 1.5 s, then seen at once.
    script.waits = 0;
    while (KeyboardPortRead() != scan::F1) {
    }
    EXPECT_LT(script.NowMicros() - 1'500'000, 100u);
    EXPECT_LE(script.waits, 100 + 1) << "one long sleep, until the key";
  });
}

// A loop that notes the time on each pass (the paced keyboard step's stamp) and reads the
// keyboard sleeps through the ticks until its key comes; its next note is the time of the
// key, as if it had woken at every tick.
TEST(IdleWaits, ANoteOfTheTimeOnEachPassWakesForNoTick) {
  PresentTimes script;
  script.At(2.3).KeyDown(scan::F1);
  script.EndAt(3);
  RunScripted(script, [&] {
    int driver = Detect, mode = 0;
    InitGraph(driver, mode, "");
    DosTime noted;
    script.waits = 0;
    do {
      noted = DosGetTimeStamp();
    } while (KeyboardPortRead() != scan::F1 && BiosShiftFlags() == 0);
    EXPECT_LE(script.waits, 100 + 1) << "woken only by the key";
    const DosTime now = DosGetTime();
    EXPECT_EQ(noted.second, now.second);
    EXPECT_EQ(noted.hundredths, now.hundredths);
    EXPECT_LT(script.NowMicros() - 2'300'000, 200u);
  });
}

} // namespace
} // namespace kelta
