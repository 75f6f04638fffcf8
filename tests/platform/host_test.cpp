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

} // namespace
} // namespace kelta
