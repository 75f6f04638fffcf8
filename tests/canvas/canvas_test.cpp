// The canvas's areas on the scripted device: the pointer held on the tools' canvas.
#include <gtest/gtest.h>

#include "canvas/canvas.h"
#include "platform/devices.h"
#include "platform/script/script_backend.h"
#include "ui/input.h"

namespace kelta {
namespace {

TEST(Mouse, ClampPointerToCanvasMovesInItsOrder) {
  ScriptBackend script;
  script.At(0.1).Move(10, 470);
  RunScripted(script, [&] {
    Delay(200);
    ReadMouse();
    ClampPointerToCanvas();
    EXPECT_EQ(input.MouseState.x, 30);
    EXPECT_EQ(input.MouseState.y, 463);
    ReadMouse();
    EXPECT_EQ(input.MouseState.x, 30);
    EXPECT_EQ(input.MouseState.y, 463);
  });
  EXPECT_EQ(script.PointerX(), 30);
  EXPECT_EQ(script.PointerY(), 463);
}

} // namespace
} // namespace kelta
