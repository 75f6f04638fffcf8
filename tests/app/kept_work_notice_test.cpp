// The unsaved icon kept when the host goes away, through the real start-up and main loop: it
// is there to keep only once changed, and an icon kept by an earlier run is reported at the
// next start on the terminal and in a box that a key closes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "icon/icon_file.h"
#include "platform/kept_work.h"
#include "platform/scancodes.h"
#include "support/kelta_run.h"

namespace kelta {
namespace {

namespace fs = std::filesystem;
using testing::CellPixel;
using testing::CellX;
using testing::CellY;
using testing::RunKelta;

class KeptIcon : public ::testing::Test {
 protected:
  void SetUp() override {
    state_ = fs::temp_directory_path() / ("kelta-kept-icon-" + std::to_string(getpid()));
    fs::remove_all(state_);
    options_.env["XDG_STATE_HOME"] = state_.string();
  }
  void TearDown() override { fs::remove_all(state_); }
  fs::path state_;
  ScriptOptions options_;
};

TEST_F(KeptIcon, OnlyAChangedIconIsKeptAndItIsTheIconShown) {
  ScriptBackend script(options_);
  const std::string dir = (state_ / "kelta").string();
  std::string before, after, error;
  std::array<uint8_t, kIconFileSize> shown = {};
  script.At(0.3).Check([&] { before = KeepUnsavedWork(dir, std::time(nullptr), error); });
  script.At(0.5).Click(CellX(5), CellY(5));
  script.At(1.0).Check([&] {
    shown = IconFileBytes();
    after = KeepUnsavedWork(dir, std::time(nullptr), error);
  });
  script.EndAt(1.2);
  RunKelta(script);
  EXPECT_EQ(before, "");
  ASSERT_NE(after, "") << error;
  std::ifstream in(after, std::ios::binary);
  const std::vector<uint8_t> kept{std::istreambuf_iterator<char>(in),
                                  std::istreambuf_iterator<char>()};
  EXPECT_EQ(kept, std::vector<uint8_t>(shown.begin(), shown.end()));
  // Row 5 from the top is the 28th stored; cell 5 is the high half of its third byte: grey.
  EXPECT_EQ(kept[kIconFileHeaderSize + 27 * 16 + 2] >> 4, MapColorOrder(7));
}

TEST_F(KeptIcon, AnIconKeptBeforeIsReportedAtTheNextStartOnce) {
  const std::string kept = (state_ / "kelta" / "recovered-20261224-120509.ICO").string();
  fs::create_directories(state_ / "kelta");
  std::ofstream(state_ / "kelta" / "recovered.list") << kept << "\n";
  for (const bool first : {true, false}) {
    ScriptBackend script(options_);
    bool box_shown = false;
    script.At(0.5).Check([&] {
      // The box over the canvas rows 14 to 18: white inside, where grid lines were.
      box_shown = PagePixel(0, 44, 230) == 15 && PagePixel(0, 100, 250) == 15;
    });
    script.At(0.6).Key(scan::Space, 0.1, ' ');
    script.At(1.0).Check([&] {
      EXPECT_EQ(PagePixel(0, 44, 230), 0) << "the grid line under the box is back";
      EXPECT_EQ(CellPixel(5, 16), 15);
    });
    script.At(1.1).Click(CellX(5), CellY(16)); // and the editor goes on
    script.EndAt(1.5);
    RunKelta(script);
    EXPECT_EQ(box_shown, first);
    EXPECT_EQ(CellPixel(5, 16), 7);
    const std::vector<std::string> want =
        first ? std::vector<std::string>{"An unsaved icon was kept in " + kept}
              : std::vector<std::string>{};
    EXPECT_EQ(script.TextLines(), want);
  }
}

} // namespace
} // namespace kelta
