/*
 * Walks the dialog over a folder of 40 icons and two subfolders and leaves two screen captures
 * under /tmp/sel; it asserts nothing about what they show.
 */
#include <gtest/gtest.h>
#include "iconfile/selector_script.h"
#include "support/kelta_run.h"
namespace kelta { namespace {
using namespace testing;
TEST(Scratch, Shot) {
  ScriptOptions o; o.current_dir = "/ICONS";
  ScriptBackend script(o);
  fs::path d = fs::path(script.Root()) / "ICONS";
  fs::create_directories(d / "SUB1"); fs::create_directories(d / "OLDER");
  // F0.ICO to F39.ICO, each all white (15) with no odd cell.
  for (int i = 0; i < 40; ++i) WriteHost(d / ("F" + std::to_string(i) + ".ICO"), IconOf(15));
  script.At(0.5).Move(150, 150).At(0.6).Key(scan::L);
  script.At(1.0).Click(FileRowX(), RowY(2));
  script.At(1.3).Move(150,300);
  script.At(1.4).Check([]{ WritePng("/tmp/sel/a.png", CaptureScreen(true)); });
  script.At(1.5).Key(scan::Tab);
  script.At(1.7).Key(scan::Down);
  script.At(1.9).Check([]{ WritePng("/tmp/sel/b.png", CaptureScreen(true)); });
  script.EndAt(2.0);
  RunKelta(script);
}
}}
