// Save Icon, Load Icon and the save-changes prompt through the real main loop, each run on
// a drive C: of its own.
#include <gtest/gtest.h>

#include "canvas/icon_grid.h"
#include "iconfile/directory_model.h"
#include "iconfile/file_selector.h"
#include "iconfile/selector_script.h"
#include "platform/graphics.h"
#include "support/kelta_run.h"

namespace kelta {
namespace {

using namespace testing;

class LoadSave : public ::testing::Test {
protected:
  LoadSave() : script_(Options()) { fs::create_directories(Dir()); }
  static ScriptOptions Options() {
    ScriptOptions options;
    options.current_dir = "/ICONS";
    return options;
  }
  fs::path Dir() const { return fs::path(script_.Root()) / "ICONS"; }
  ScriptBackend script_;
};

TEST_F(LoadSave, TypedNameIsSavedWithIcoAdded) {
  script_.At(0.5).Click(CellX(1), CellY(1)).At(0.7).Move(12, 440);
  script_.At(0.8).Key(scan::S);
  script_.At(1.2).Key(scan::F);
  script_.At(1.4).Type("fish");
  script_.At(2.0);
  Enter(script_);
  script_.EndAt(3.0);
  RunKelta(script_);
  EXPECT_EQ(ReadHost(Dir() / "FISH.ICO"), IconOf(15, 1, 1, 7));
  EXPECT_FALSE(canvas.IconModified);
  EXPECT_EQ(directory.CurrentDir, "C:\\ICONS");
}

} // namespace
} // namespace kelta
