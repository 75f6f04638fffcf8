// The canvas's areas on the scripted device: the pointer held on the tools' canvas.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "canvas/canvas.h"
#include "platform/devices.h"
#include "platform/script/script_backend.h"
#include "ui/input.h"

namespace kelta {
namespace {

// Each side past the canvas moves the pointer at once, left, top, right, bottom in turn: the
// pointer passes through the places in between.
TEST(Mouse, ClampPointerToCanvasMovesInItsOrder) {
  struct Case {
    int x, y;
    std::vector<std::pair<int, int>> warps;
  };
  const Case cases[] = {
      {10, 470, {{30, 470}, {30, 463}}},
      {10, 5, {{30, 5}, {30, 15}}},
      {600, 5, {{600, 15}, {478, 15}}},
      {600, 470, {{478, 470}, {478, 463}}},
      {200, 200, {}},
      {478, 463, {}},
  };
  for (const Case& c : cases) {
    ScriptBackend script;
    script.At(0.1).Move(c.x, c.y);
    size_t before = 0;
    RunScripted(script, [&] {
      Delay(200);
      ReadMouse();
      before = script.Warps().size();
      ClampPointerToCanvas();
      EXPECT_EQ(input.MouseState.x, std::clamp(c.x, 30, 478));
      EXPECT_EQ(input.MouseState.y, std::clamp(c.y, 15, 463));
      ReadMouse();
      EXPECT_EQ(input.MouseState.x, std::clamp(c.x, 30, 478));
      EXPECT_EQ(input.MouseState.y, std::clamp(c.y, 15, 463));
    });
    const std::vector<std::pair<int, int>> warps(script.Warps().begin() + long(before),
                                                 script.Warps().end());
    EXPECT_EQ(warps, c.warps) << c.x << "," << c.y;
  }
}

} // namespace
} // namespace kelta
