// The input layer on the scripted device: the keyboard byte, the hide counter, the clock.
#include <gtest/gtest.h>

#include <vector>

#include "platform/devices.h"
#include "platform/scancodes.h"
#include "platform/script/script_backend.h"
#include "ui/input.h"

namespace kelta {
namespace {

// Reads the raw byte until it has seen `count` changes, recording each distinct value.
std::vector<int> RawChanges(ScriptBackend& script, size_t count) {
  std::vector<int> seen;
  RunScripted(script, [&] {
    // The first read only sets the baseline, so a script's first event must come after it to be
    // counted. A value that returns after another one is recorded again, and the loop has no exit
    // of its own before `count` changes.
    int last = ReadRawKey();
    while (seen.size() < count) {
      int now = ReadRawKey();
      if (now != last) seen.push_back(now);
      last = now;
    }
  });
  return seen;
}

TEST(Keyboard, HeldKeyShowsMakeCodeThenBreakCode) {
  ScriptBackend script;
  script.At(0.1).KeyDown(scan::A).At(0.3).KeyUp(scan::A);
  // A break code is the make code plus 128: 30 + 128 = 158.
  EXPECT_EQ(RawChanges(script, 2), (std::vector<int>{30, 158}));
}

TEST(Keyboard, TapOfNoDurationIsStillSeenOnce) {
  ScriptBackend script;
  // All four events fall at 0.1 s, yet each must reach a read of its own; if only the latest state
  // were kept, just 176 would show.
  script.At(0.1).KeyDown(scan::A).KeyUp(scan::A).KeyDown(scan::B).KeyUp(scan::B);
  EXPECT_EQ(RawChanges(script, 4), (std::vector<int>{30, 158, 48, 176}));
}

TEST(Keyboard, ReleasingTheSecondKeyShowsItsBreakCodeWhileTheFirstIsHeld) {
  ScriptBackend script;
  script.At(0.1).KeyDown(scan::A).At(0.2).KeyDown(scan::B).At(0.3).KeyUp(scan::B);
  // A is never released, so the byte follows the latest event and not the set of keys held.
  EXPECT_EQ(RawChanges(script, 3), (std::vector<int>{30, 48, 176}));
}

TEST(Keyboard, ArrowsGiveTheSameCodesFromEitherCluster) {
  ScriptBackend script;
  script.At(0.1).KeyDown(scan::Up, true).At(0.2).KeyUp(scan::Up, true);
  // The flag differs from the first press but the code must not: 72 again, recorded because the
  // release left 200 in between.
  script.At(0.3).KeyDown(scan::Up, false);
  EXPECT_EQ(RawChanges(script, 3), (std::vector<int>{72, 200, 72}));
}

// Esc stays held after the discard: it is not read again, and the next key's make code is
// the first one that shows.
TEST(Keyboard, DiscardShowsNoKeyUntilTheNextKeyEvent) {
  ScriptBackend script;
  script.At(0.1).KeyDown(scan::Esc).At(0.5).KeyDown(scan::N);
  int released_reads = 0;
  int first_make = -1;
  RunScripted(script, [&] {
    while (ReadRawKey() != scan::Esc) {
    }
    DiscardKeyByte();
    for (;;) {
      const int now = ReadRawKey();
      // Make codes lie below scan::Released. Had the discard left Esc readable, the first pass
      // would stop here with Esc in first_make.
      if (now < scan::Released) {
        first_make = now;
        break;
      }
      ++released_reads;
    }
  });
  EXPECT_EQ(first_make, scan::N);
  EXPECT_GT(released_reads, 0); // the 0.4 s between the two keys read as no key held
}

TEST(Keyboard, ShiftFlagsFollowTheModifierKeys) {
  ScriptBackend script;
  script.At(0.1).KeyDown(scan::LeftShift).KeyDown(scan::Alt).At(0.2).KeyUp(scan::LeftShift);
  std::vector<int> flags;
  RunScripted(script, [&] {
    int last = ReadShiftState();
    while (flags.size() < 3) {
      int now = ReadShiftState();
      if (now != last) flags.push_back(now);
      last = now;
    }
  });
  // Left Shift is bit 2 and Alt bit 8: Shift alone, both as 2 + 8 = 10, then Alt alone. The two
  // presses share one moment but are still seen one after the other.
  EXPECT_EQ(flags, (std::vector<int>{2, 10, 8}));
}

TEST(Keyboard, TypeAheadKeepsFifteenKeysAndFlushEmptiesIt) {
  ScriptBackend script;
  script.At(0.1);
  // The cursor stays at 0.1 s, so all twenty characters arrive together, five more than the buffer
  // keeps.
  for (int i = 0; i < 20; ++i)
    script.Char('a', scan::A);
  script.At(0.2).Char(0, scan::F1);
  int kept = 0;
  std::vector<int> extended;
  RunScripted(script, [&] {
    // Reading starts at about 0.15 s, after the burst and before F1 at 0.2 s, so `kept` counts
    // only the letters.
    Delay(150);
    while (KeyPressed()) {
      ReadKey();
      ++kept;
    }
    Delay(100);
    // A key without a character takes two reads: first 0, then its scan code, 59 for F1.
    extended.push_back(ReadKey());
    extended.push_back(ReadKey());
    FlushKeyboard();
    EXPECT_FALSE(KeyPressed());
  });
  EXPECT_EQ(kept, kTypeAheadSize);
  EXPECT_EQ(extended, (std::vector<int>{0, 59}));
}

TEST(Mouse, HideCounterNestsAndExtraShowIsHarmless) {
  ScriptBackend script;
  RunScripted(script, [&] {
    EXPECT_EQ(MouseDriverHideCounter(), -1); // hidden at power-on
    ShowMouse();
    ShowMouse(); // extra, harmless
    EXPECT_TRUE(MousePointerVisible());
    // The extra show must not be banked: two hides then need two shows, and the first of them
    // leaves the pointer hidden.
    HideMouse();
    HideMouse();
    ShowMouse();
    EXPECT_FALSE(MousePointerVisible());
    ShowMouse();
    EXPECT_TRUE(MousePointerVisible());
    HideMouse();
    HideMouse();
    ResetMouse(); // a fresh counter, then shown
    EXPECT_TRUE(MousePointerVisible());
    EXPECT_TRUE(input.MousePresent);
  });
}

TEST(Mouse, ResetKeepsThePositionAndReportsAMissingDriver) {
  ScriptOptions options;
  options.has_mouse = false;
  ScriptBackend script(options);
  script.At(0.1).Move(100, 200).Buttons(1);
  RunScripted(script, [&] {
    // Waits past the scripted move and press, so the reads below would see the button if a driver
    // were present. The position still follows the script.
    Delay(200);
    ResetMouse();
    EXPECT_FALSE(input.MousePresent);
    ReadMouse();
    EXPECT_EQ(input.MouseState.buttons, 0);
    EXPECT_EQ(input.MouseState.x, 100);
    EXPECT_EQ(input.MouseState.y, 200);
  });
}

TEST(Mouse, ClickOfNoDurationIsSeenByOneRead) {
  ScriptBackend script;
  script.At(0.1).Move(50, 60).Buttons(1).Buttons(0).Move(300, 300);
  uint16_t seen_x = 0;
  RunScripted(script, [&] {
    for (;;) {
      ReadMouse();
      if (input.MouseState.buttons == 1) {
        // Taken in the same read as the press: x must be 50, where the click happened, and not
        // 300, where the pointer ends up at the same moment.
        seen_x = input.MouseState.x;
        break;
      }
    }
    WaitMouseRelease();
  });
  EXPECT_EQ(seen_x, 50);
}

TEST(Mouse, ClickDuringAPacedClockWaitIsSeenAfterIt) {
  ScriptBackend script;
  script.At(0.2).Move(70, 80).Buttons(1).Buttons(0);
  uint16_t seen = 0;
  RunScripted(script, [&] {
    Delay(150);
    // The wait runs from about 0.15 s to beyond 0.2 s, so both press and release have passed
    // before the mouse is read. The first read must still deliver the press.
    WaitClockPast(ClockHundredths(), 10); // a tool's paced step reads only the clock
    ReadMouse();
    seen = input.MouseState.buttons;
  });
  EXPECT_EQ(seen, 1);
}

// The scripted device, counting the times the program waits for the host.
class CountingWaits : public ScriptBackend {
 public:
  void WaitForEvent(uint32_t timeout_us) override {
    ++waits;
    ScriptBackend::WaitForEvent(timeout_us);
  }
  int waits = 0;
};

uint64_t TickAt(uint64_t time_of_day_us) {
  return time_of_day_us * 1'193'182 / 65'536'000'000ULL;
}

// A loop paced by the clock with nothing to do (a tool waiting for its point, the pointer off
// the canvas) sleeps until its key comes rather than stepping idly, and takes the key at the
// very step it would have reached waking at every one: with a pace of 7 hundredths and ticks
// of 5 or 6, a step every second tick, the first after the key's.
TEST(Clock, APacedLoopSleepsUntilItsKeyAndTakesItAtItsStep) {
  for (const double key_at : {5.0, 5.06, 7.21}) {
    SCOPED_TRACE(key_at);
    CountingWaits script;
    int idle_waits = -1;
    script.At(3).Check([&] { script.waits = 0; }); // long idle by then
    script.At(key_at - 0.01).Check([&] { idle_waits = script.waits; });
    script.At(key_at).KeyDown(scan::Up);
    script.EndAt(9);
    RunScripted(script, [&] {
      StampKeyPace();
      const uint64_t first_step = TickAt(script.TimeOfDayMicros());
      do {
        WaitKeyPace();
        StampKeyPace();
        ReadMouse();
      } while (ReadRawKey() != scan::Up);
      // The check at 3 s wakes the loop itself, which then sleeps again after a step or two;
      // stepping idly would wake it some 36 times a second.
      EXPECT_LE(idle_waits, 8) << "woken at the steps of an idle pace";
      const uint64_t step = TickAt(script.TimeOfDayMicros());
      const uint64_t key_tick =
          TickAt(ScriptOptions{}.start_time_of_day_us + static_cast<uint64_t>(key_at * 1e6));
      EXPECT_EQ((step - first_step) % 2, 0u) << "not a step of the pace";
      EXPECT_GT(step, key_tick);
      EXPECT_LE(step, key_tick + 2);
    });
  }
}

TEST(Clock, SumsItsTermsAndWrapsAtMidnight) {
  // The last hundredth of the day, one short of 24 * 360,000 = 8,640,000.
  EXPECT_EQ(HundredthsOf(23, 59, 59, 99), 8'639'999u);
  EXPECT_EQ(HundredthsOf(0, 0, 0, 0), 0u);
  // Ten hundredths remain to midnight and five follow it, so the difference is 15, not a negative
  // number.
  EXPECT_EQ(HundredthsSince(8'639'990, 5), 15u);
  EXPECT_EQ(HundredthsSince(100, 108), 8u);
}

TEST(Clock, WaitBegunBeforeMidnightEndsOnTime) {
  ScriptOptions options;
  // 23:59:59.9, so a wait of 0.2 s crosses midnight about halfway through.
  options.start_time_of_day_us = (23ull * 3600 + 59 * 60 + 59) * 1'000'000 + 900'000;
  ScriptBackend script(options);
  script.EndAt(5);
  uint64_t waited_us = 0;
  uint32_t after = 0;
  RunScripted(script, [&] {
    uint32_t stamp = ClockHundredths();
    uint64_t start = script.NowMicros();
    // The elapsed time is measured with NowMicros, which is independent of the time of day that
    // wraps during the wait.
    WaitClockPast(stamp, 20);
    waited_us = script.NowMicros() - start;
    after = ClockHundredths();
  });
  EXPECT_LT(after, 100u); // past midnight
  EXPECT_GE(waited_us, 200'000u);
  // The wait is 200,000 microseconds; the slack above it allows for a clock that moves in ticks of
  // about 55 ms.
  EXPECT_LT(waited_us, 320'000u);
}

TEST(Clock, AdvancesInTimerTicks) {
  ScriptBackend script;
  script.EndAt(2);
  std::vector<uint32_t> readings;
  RunScripted(script, [&] {
    uint32_t last = ClockHundredths();
    while (readings.size() < 6) {
      uint32_t now = ClockHundredths();
      // Only changes are kept, and as differences. At about 18.2 ticks a second one tick is
      // roughly 5.5 hundredths, which whole numbers show as 5 or 6.
      if (now != last) readings.push_back(now - last);
      last = now;
    }
  });
  for (uint32_t step : readings) {
    EXPECT_GE(step, 5u);
    EXPECT_LE(step, 6u);
  }
}

} // namespace
} // namespace kelta
