// Small fixtures for faults the long random runs and the fuzzers found, each reduced to the
// few events that show it.
#include <gtest/gtest.h>

#include "app/main_loop.h"
#include "canvas/canvas.h"
#include "platform/graphics.h"
#include "platform/scancodes.h"
#include "support/kelta_run.h"

namespace kelta {
namespace {

using testing::CellX;
using testing::CellY;
using testing::RunKelta;

// A pixel of the cursor mark's X in cell (1, 1): black over a white cell while the mark shows.
bool MarkShownAtCell11() {
  return PagePixel(0, 14 + 16 + 3, 14 + 1 + 3) != GridCell(1, 1);
}

// A pick shows the cursor mark while the pointer is off the canvas. A middle press that comes
// with the pointer's way back onto the canvas ends the pick before the mark is taken away;
// the circle tool then sets its centre there. Back in the main loop the pointer is over the
// canvas, where the mark is hidden, and it must not stay behind at the cursor's cell.
TEST(FaultFixtures, AToolLeftOverTheCanvasLeavesNoCursorMark) {
  ScriptBackend script;
  script.At(0.5).Move(CellX(10), CellY(10));
  script.At(0.7).Key(scan::C);
  script.At(1.0).Move(600, 300); // off the canvas: the pick shows the mark at (1, 1)
  script.At(1.3).Check([] { EXPECT_TRUE(MarkShownAtCell11()); });
  script.At(1.4).Move(CellX(20), CellY(20)).Buttons(4); // seen by one read
  script.At(1.5).Buttons(0);
  script.At(1.8).Key(scan::Enter, 0.05, 13); // an outline of radius 0: cell (20, 20)
  script.At(2.4).Check([] {
    EXPECT_TRUE(canvas.PointerOnCanvas);
    EXPECT_EQ(GridCell(20, 20), 7);
  });
  script.EndAt(2.6);
  RunKelta(script);
  EXPECT_FALSE(MarkShownAtCell11()) << "the cursor mark stayed on the canvas";
}

} // namespace
} // namespace kelta
