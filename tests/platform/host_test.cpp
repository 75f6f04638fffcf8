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

} // namespace
} // namespace kelta
