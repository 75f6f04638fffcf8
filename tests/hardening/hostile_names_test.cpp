// Names a hostile user or another program can throw at the file selector, through the real
// main loop: an alias must keep naming the host entry it was given to while other entries
// appear beside it, and a typed name DOS would have refused is refused with the save error
// box rather than made into a host name DOS could never show.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <set>
#include <string>

#include "dialogs/directory_model.h"
#include "dialogs/selector_script.h"
#include "icon/icon_grid.h"
#include "support/case_names.h"
#include "support/kelta_run.h"

namespace kelta {
namespace {

using namespace testing;

class HostileNames : public DriveScenario {
 protected:
  explicit HostileNames(const std::string& current_dir = "/art/Project Icons")
      : DriveScenario(current_dir) {}

  void Paint(double at, int column, int row) {
    script_.At(at).Click(CellX(column), CellY(row)).At(at + 0.15).Move(kOffCanvasX, kOffCanvasY);
  }
  // L or S, then F, the name typed, Enter.
  void Open(double at, uint8_t command, const std::string& name) {
    script_.At(at).Key(command);
    script_.At(at + kOpen).Key(scan::F);
    script_.At(at + kOpen + 0.2).Type(name);
    script_.After(0.1);
    Enter(script_);
  }
};

// Loaded from PROJEC~1, saved back under the same name after "Project Alpha" appeared beside
// it (which sorts first, and so would take PROJEC~1 if aliases were worked out afresh).
TEST_F(HostileNames, ASaveGoesBackToTheDirectoryItWasLoadedFromAfterANewNeighbourAppears) {
  const fs::path art = fs::path(script_.Root()) / "art";
  const Bytes white = IconFile([](int, int) { return uint8_t{15}; });
  WriteHost(Dir() / "FACE.ICO", white);
  Open(0.5, scan::L, "FACE.ICO");
  Paint(2.5, 5, 6);
  script_.At(2.9).Check([&] {
    EXPECT_EQ(directory.CurrentDir.substr(directory.CurrentDir.size() - 13), "\\ART\\PROJEC~1");
    WriteHost(art / "Project Alpha" / "FACE.ICO", white);
  });
  Open(3.0, scan::S, "FACE.ICO");
  script_.EndAt(5.5);
  RunKelta(script_);
  ASSERT_FALSE(ErrorBoxShown());
  EXPECT_TRUE(ReadHost(art / "Project Alpha" / "FACE.ICO") == white);
  EXPECT_FALSE(ReadHost(Dir() / "FACE.ICO") == white);
  EXPECT_EQ(ReadHost(Dir() / "FACE.ICO").size(), kIconFileSize);
  EXPECT_FALSE(icon.IconModified);
}

// Typed names DOS refused are refused with the save error box, and nothing is written; the
// names DOS took are written as DOS stored them, each field cut to 8 and 3.
struct TypedName {
  const char* name;
  const char* typed;
  const char* written; // nullptr: refused
};

void PrintTo(const TypedName& c, std::ostream* os) {
  *os << c.name;
}

class TypedSaveName : public HostileNames, public ::testing::WithParamInterface<TypedName> {
 protected:
  TypedSaveName() : HostileNames("/ICONS") {}
};

TEST_P(TypedSaveName, IsRefusedUnlessDosTookIt) {
  Paint(0.3, 2, 2);
  Open(0.5, scan::S, GetParam().typed);
  bool box = false;
  script_.At(3.5).Check([&] { box = ErrorBoxShown(); });
  script_.EndAt(3.6);
  RunKelta(script_);
  const bool refused = GetParam().written == nullptr;
  EXPECT_EQ(box, refused);
  EXPECT_EQ(icon.IconModified, refused);
  std::set<std::string> listing;
  for (const auto& entry : fs::directory_iterator(Dir()))
    listing.insert(entry.path().filename().string());
  EXPECT_EQ(listing, refused ? std::set<std::string>{} : std::set<std::string>{GetParam().written});
}

INSTANTIATE_TEST_SUITE_P(
    Names, TypedSaveName,
    ::testing::Values(TypedName{"EmptyBase", ".ico", nullptr}, TypedName{"Space", "x y", nullptr},
                      TypedName{"Plus", "a+b", nullptr}, TypedName{"Comma", "a,b.ico", nullptr},
                      TypedName{"Bracket", "a[1].ico", nullptr},
                      TypedName{"Semicolon", "a;b", nullptr}, TypedName{"Equals", "a=b", nullptr},
                      TypedName{"TwoDots", "a.b.c", nullptr},
                      TypedName{"DoubleDot", "a..ico", nullptr},
                      TypedName{"Specials", "!#$%&'()-@^_", "!#$%&'()"},
                      TypedName{"Tilde", "x~1.ico", "X~1.ICO"},
                      TypedName{"EndingInADot", "fish.", "FISH"},
                      TypedName{"LongBase", "abcdefghijk", "ABCDEFGH"}),
    testing::CaseName());

// 30 levels of ABCDEFGH make a DOS path of 272 characters; 28 of them fit in 255.
std::string DeepDir(int levels) {
  std::string dir;
  for (int i = 0; i < levels; ++i)
    dir += "/abcdefgh";
  return dir;
}

class TooLongStartingDir : public HostileNames {
 protected:
  TooLongStartingDir() : HostileNames(DeepDir(30)) {}
};

TEST_F(TooLongStartingDir, StartsInTheNearestAncestorThatFitsAndSaysSo) {
  Open(0.5, scan::S, "fish");
  script_.EndAt(3.0);
  ::testing::internal::CaptureStderr();
  RunKelta(script_);
  const std::string said = ::testing::internal::GetCapturedStderr();
  std::string expected = "C:";
  for (int i = 0; i < 28; ++i)
    expected += "\\ABCDEFGH";
  EXPECT_EQ(directory.CurrentDir, expected);
  EXPECT_NE(said.find("starting in " + expected), std::string::npos) << said;
  const fs::path ancestor = fs::path(script_.Root()).string() + DeepDir(28);
  EXPECT_EQ(ReadHost(ancestor / "FISH.ICO").size(), kIconFileSize);
  EXPECT_FALSE(fs::exists(fs::path(script_.Root()) / "FISH.ICO"));
}

} // namespace
} // namespace kelta
