/*
 * Two scripted editor runs that print what they find on the screen and state no expectation of
 * their own. Events and probes are queued first and take effect when RunKelta plays the script, so
 * the locals the probes capture must outlive that call.
 */
#include <gtest/gtest.h>
#include <cstdio>
#include "canvas/colors.h"
#include "platform/scancodes.h"
#include "shell/input.h"
#include "tools/point_picking.h"
#include "tools/tool_scenarios.h"
namespace kelta {
TEST(ZZDebug, Diff) {
  ScriptBackend script;
  testing::Paint(script, {{{11, 11}, 4}});
  script.At(0.41).Check([] { printf("on canvas %d pix %d\n", main_loop.PointerOnCanvas, PagePixel(0, 37, 22)); });
  std::vector<uint8_t> before;
  script.At(0.45).Check([&] { before = testing::PageCopy(); });
  script.At(0.5).Key(scan::T, 0.05);
  testing::ClickCell(script, 0.7, 10, 10);
  script.At(1.0).Key(scan::A, 0.1);
  script.At(2.0).Key(scan::Esc, 0.3);
  script.At(2.6).Move(12, 440);
  script.At(2.8).Check([&] { auto after = testing::PageCopy();
    // The copy is indexed row by row, 640 pixels to a row: index 14117 is 22 * 640 + 37, printed
    // as (37,22).
    for (int i = 0; i < 640*480; ++i) if (before[i] != after[i]) printf("(%d,%d) %d->%d\n", i % 640, i / 640, before[i], after[i]); });
  script.EndAt(3.0);
  testing::RunKelta(script);
}
TEST(ZZDebug, Place) {
  ScriptBackend script;
  // Eight taps 0.2 s apart put t at 2.1, so the later events are timed from the end of the
  // movement.
  double t = testing::MoveCursor(script, 0.5, 4, 4); // (5, 5)
  script.At(t).Key(scan::T, 0.05);
  testing::TapShift(script, t + 0.2);
  script.At(t + 0.6).Check([] { printf("cursor %d,%d pointer %d,%d\n", canvas.CanvasCursor.column, canvas.CanvasCursor.row, MousePointerX(), MousePointerY());
    for (int x = 85; x < 130; ++x) { printf("%x", PagePixel(0, x, 100)); }
    printf("\n"); });
  script.EndAt(t + 1);
  testing::RunKelta(script);
}
}
