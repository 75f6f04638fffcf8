// The file selector through the real main loop on a drive C: of its own: walking the file
// list and the directories by keyboard and mouse, the scroll bars, patterns, the line editor,
// and what one click may accept; and the views' geometry on their own.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "dialogs/directory_model.h"
#include "dialogs/file_selector.h"
#include "dialogs/load_save.h"
#include "dialogs/selector_script.h"
#include "dialogs/selector_views.h"
#include "platform/graphics.h"
#include "support/case_names.h"
#include "support/kelta_run.h"
#include "tools/tool_scenarios.h"
#include "ui/help_panel.h"

namespace kelta {
namespace {

using namespace testing;

// A list row shows the cyan bar (at x 200 and 330 no name reaches).
bool FileRowLit(int row) {
  return PagePixel(0, 200, RowBarTop(row) + 1) == 3;
}
bool DirRowLit(int row) {
  return PagePixel(0, 330, RowBarTop(row) + 1) == 3;
}
int CurrentFile() {
  return dialog.FileTop + dialog.FileRow;
}
// A thumb is a raised panel 12 pixels high: black edges, white bevel inside the top one.
bool ThumbAt(int x, int top) {
  return PagePixel(0, x, top) == 0 && PagePixel(0, x, top + 1) == 15 &&
         PagePixel(0, x, top + 11) == 0;
}

std::vector<uint8_t> Region(int x1, int y1, int x2, int y2) {
  std::vector<uint8_t> pixels;
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x)
      pixels.push_back(PagePixel(0, x, y));
  }
  return pixels;
}

class SelectorScenario : public DriveScenario {
 protected:
  using DriveScenario::DriveScenario;
  // Files F000.ICO, F001.ICO, ... (listing never reads their content).
  void MakeFiles(int n) {
    for (int i = 0; i < n; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "F%03d.ICO", i);
      WriteHost(Dir() / name, Bytes{0});
    }
  }
  void MakeDirs(int n) {
    for (int i = 0; i < n; ++i)
      fs::create_directories(Dir() / ("D" + std::to_string(10 + i)));
  }
  // A key, then a check once the dialog has acted on it.
  void KeyThen(double at, uint8_t key, std::function<void()> check) {
    script_.At(at).Key(key);
    script_.At(at + 0.2).Check(std::move(check));
  }
};

struct WalkStep {
  uint8_t key;
  int file;      // the current file afterwards
  int top;       // FileTop
  int thumb_top; // 124 + (file - 1) * 234 / 99, rounded
};

TEST_F(SelectorScenario, KeysWalkAHundredFilesWithTheBarAndPositionFollowing) {
  MakeFiles(100);
  const std::vector<WalkStep> steps = {
      {scan::Down, 2, 1, 126},    {scan::PageDown, 33, 32, 200}, {scan::End, 100, 70, 358},
      {scan::Down, 100, 70, 358}, {scan::Up, 99, 70, 356},       {scan::PageUp, 68, 39, 282},
      {scan::Home, 1, 1, 124},    {scan::Up, 1, 1, 124},         {scan::PageDown, 32, 32, 197},
      {scan::Up, 31, 31, 195}, // off the top: the window scrolls by one line
  };
  script_.At(0.5).Key(scan::L);
  double t = 1.0;
  for (const WalkStep& step : steps) {
    KeyThen(t, step.key, [step] {
      SCOPED_TRACE(::testing::Message() << "key " << int(step.key) << " to " << step.file);
      EXPECT_TRUE(dialog.KeyboardNav);
      EXPECT_EQ(CurrentFile(), step.file);
      EXPECT_EQ(dialog.FileTop, step.top);
      EXPECT_EQ(dialog.FileMark, step.file);
      EXPECT_TRUE(FileRowLit(step.file - step.top));
      EXPECT_EQ(dialog.FileBar.Position, step.file);
      EXPECT_TRUE(ThumbAt(217, step.thumb_top));
    });
    t += 0.3;
  }
  // The scrolled window looks exactly as if it had been drawn afresh.
  script_.At(t).Check([] {
    std::vector<uint8_t> scrolled = Region(108, 104, 207, 389);
    DrawFileList();
    DrawFileRow(0, true);
    EXPECT_EQ(scrolled, Region(108, 104, 207, 389));
  });
  // Moving the mouse ends keyboard navigation; the file bar follows the pointer again.
  script_.At(t + 0.1).Move(FileRowX(), RowY(5));
  script_.At(t + 0.3).Check([] {
    EXPECT_FALSE(dialog.KeyboardNav);
    EXPECT_EQ(dialog.FileBar.Position, 31 + 5);
  });
  script_.At(t + 0.4).Move(FileRowX(), 440);
  script_.At(t + 0.6).Check([] { EXPECT_EQ(dialog.FileBar.Position, 31); });
  script_.EndAt(t + 0.7);
  RunKelta(script_);
}

TEST_F(SelectorScenario, ArrowButtonsScrollOneLineAndTheTrackJumps) {
  MakeFiles(100);
  script_.At(0.5).Key(scan::L);
  script_.At(1.0).Click(216, 380, 1, 0.1); // file down arrow
  script_.At(1.05).Check([] {
    EXPECT_EQ(dialog.FileTop, 2);
    EXPECT_EQ(PagePixel(0, 213, 371), 7); // shown flat while held
  });
  script_.At(1.3).Check([] { EXPECT_EQ(PagePixel(0, 213, 371), 15); });
  script_.At(1.4).Click(216, 380).At(1.6).Click(216, 110); // down, then up
  script_.At(1.8).Click(216, 245);                         // the track: 122 * 100 / 245
  script_.At(2.0).Check([] {
    EXPECT_EQ(dialog.FileTop, 49);
    EXPECT_EQ(dialog.FileMark, kNoFileMark);
  });
  script_.At(2.1).Click(216, 360); // near the track's end: the last window
  script_.At(2.3).Check([] { EXPECT_EQ(dialog.FileTop, 70); });
  script_.EndAt(2.4);
  RunKelta(script_);
}

TEST_F(SelectorScenario, TabEnterWalksDirectoriesAndKeepsTheirWindowActive) {
  fs::create_directories(Dir() / "A1");
  fs::create_directories(Dir() / "B2");
  WriteHost(Dir() / "TOP.ICO", IconFile([](int, int) { return uint8_t{15}; }));
  WriteHost(Dir() / "A1" / "IN.ICO", IconFile(Stripes));
  script_.At(0.5).Key(scan::L);
  KeyThen(1.0, scan::Tab, [] {
    EXPECT_TRUE(dialog.DirWindowActive);
    EXPECT_TRUE(DirRowLit(0)); // ".."
    EXPECT_FALSE(FileRowLit(0));
  });
  KeyThen(1.3, scan::Down, [] { EXPECT_TRUE(DirRowLit(1)); });
  KeyThen(1.6, scan::Enter, [] {
    EXPECT_EQ(directory.CurrentDir, "C:\\ICONS\\A1");
    EXPECT_TRUE(dialog.DirWindowActive);
    EXPECT_TRUE(DirRowLit(0));
    EXPECT_EQ(directory.FileCount, 1);
  });
  KeyThen(2.0, scan::Enter, [] { // row 0 goes to the parent
    EXPECT_EQ(directory.CurrentDir, "C:\\ICONS");
    EXPECT_TRUE(dialog.DirWindowActive);
  });
  script_.At(2.4).Key(scan::Down).At(2.7).Key(scan::Enter);
  KeyThen(3.1, scan::Tab, [] {
    EXPECT_FALSE(dialog.DirWindowActive);
    EXPECT_TRUE(FileRowLit(0));
    EXPECT_FALSE(DirRowLit(0));
  });
  script_.At(3.4).Key(scan::Enter);
  script_.EndAt(3.8);
  RunKelta(script_);
  EXPECT_EQ(directory.CurrentDir, "C:\\ICONS\\A1");
  EXPECT_EQ(GridCell(7, 9), Stripes(7, 9));
  EXPECT_FALSE(SelectorShown());
}

class SelectorInRoot : public SelectorScenario {
 protected:
  SelectorInRoot() : SelectorScenario("/") {}
};

TEST_F(SelectorInRoot, FirstDirectoryRowEntersInTheRootAndGoesUpElsewhere) {
  fs::create_directories(Dir() / "A1");
  fs::create_directories(Dir() / "B2");
  script_.At(0.5).Key(scan::S);
  script_.At(1.0).Click(DirRowX(), RowY(0));
  script_.At(1.2).Check([] {
    EXPECT_EQ(directory.CurrentDir, "C:\\A1");
    EXPECT_EQ(directory.DirNames[1], "..");
  });
  script_.At(1.3).Click(DirRowX(), RowY(0));
  script_.At(1.5).Check([] { EXPECT_EQ(directory.CurrentDir, "C:"); });
  script_.At(1.6).Click(DirRowX(), RowY(1));
  script_.At(1.8).Check([] { EXPECT_EQ(directory.CurrentDir, "C:\\B2"); });
  script_.At(1.9).Click(kCancelX, kCancelY);
  script_.EndAt(2.2);
  RunKelta(script_);
  EXPECT_EQ(directory.CurrentDir, "C:"); // Cancel gives the start directory back
}

struct DirStep {
  uint8_t key;
  int sel;
  int top;
};

TEST_F(SelectorScenario, DirectoryKeysStayWithinTheListAndScrollByLine) {
  MakeDirs(40); // with "..": 41 names
  const std::vector<DirStep> steps = {
      {scan::End, 41, 11},      {scan::PageUp, 10, 1}, {scan::PageUp, 1, 1},
      {scan::PageDown, 32, 11}, {scan::Home, 1, 1},    {scan::Up, 1, 1},
      {scan::End, 41, 11},      {scan::Down, 41, 11},  {scan::Home, 1, 1},
  };
  script_.At(0.5).Key(scan::L).At(0.9).Key(scan::Tab);
  double t = 1.2;
  for (const DirStep& step : steps) {
    KeyThen(t, step.key, [step] {
      SCOPED_TRACE(::testing::Message() << "key " << int(step.key));
      EXPECT_EQ(dialog.DirSel, step.sel);
      EXPECT_EQ(dialog.DirTop, step.top);
      EXPECT_TRUE(DirRowLit(step.sel - step.top));
    });
    t += 0.3;
  }
  // A click on the track's right edge moves the window and selects its first row; Up then
  // scrolls by one line.
  script_.At(t).Click(350, 250);
  script_.At(t + 0.2).Check([] {
    EXPECT_EQ(dialog.DirTop, 11);
    EXPECT_EQ(dialog.DirSel, 11);
    EXPECT_TRUE(dialog.DirWindowActive);
  });
  KeyThen(t + 0.3, scan::Up, [] {
    EXPECT_EQ(dialog.DirTop, 10);
    EXPECT_EQ(dialog.DirSel, 10);
    std::vector<uint8_t> scrolled = Region(228, 108, 335, 387);
    DrawDirList();
    EXPECT_EQ(scrolled, Region(228, 108, 335, 387));
  });
  script_.EndAt(t + 0.6);
  RunKelta(script_);
}

// The pattern in force after an edit of the name field, and what Cancel gives back.
struct PatternCase {
  const char* name;
  bool open_by_click;
  const char* typed; // then Enter, or Esc when it ends in \x1b
  const char* listed_by;
  int listed;
};

void PrintTo(const PatternCase& c, std::ostream* os) {
  *os << c.name;
}

class Patterns : public SelectorScenario, public ::testing::WithParamInterface<PatternCase> {};

TEST_P(Patterns, ListByTheTypedPatternUntilCancel) {
  const PatternCase& c = GetParam();
  WriteHost(Dir() / "A.BMP", Bytes{0});
  WriteHost(Dir() / "B.BMP", Bytes{0});
  WriteHost(Dir() / "C.ICO", Bytes{0});
  script_.At(0.5).Key(scan::S);
  if (c.open_by_click) {
    script_.At(1.0).Click(kNameFieldX, kNameFieldY);
  } else {
    script_.At(1.0).Key(scan::F);
  }
  script_.At(1.3).Type(c.typed, 0.6); // each key held 0.3 s
  script_.After(0.6).Check([&c] {
    EXPECT_TRUE(SelectorShown());
    EXPECT_EQ(selector.Pattern, c.listed_by);
    EXPECT_EQ(dialog.NameField, c.listed_by);
    EXPECT_EQ(directory.FileCount, c.listed);
    EXPECT_EQ(PagePixel(0, 357, 204), 15); // OK raised again
  });
  script_.After(0.1);
  Esc(script_);
  script_.EndAt(script_.Cursor() + 0.5);
  RunKelta(script_);
  EXPECT_FALSE(SelectorShown());
  EXPECT_EQ(directory.FileFilter, "*.ICO");
}

INSTANTIATE_TEST_SUITE_P(
    Edits, Patterns,
    ::testing::Values(PatternCase{"Bmp", false, "*.bmp\r", "*.BMP", 2},
                      PatternCase{"BmpByClick", true, "*.bmp\r", "*.BMP", 2},
                      PatternCase{"Empty", false, "\r", "", 0},
                      PatternCase{"EscGivesBackByKey", false, "xy\x1b", "*.ICO", 1},
                      PatternCase{"EscGivesBackByClick", true, "xy\x1b", "*.ICO", 1},
                      PatternCase{"QuestionMark", false, "?.*\r", "?.*", 3}),
    testing::CaseName());

TEST_F(SelectorScenario, APatternIsKeptAfterAnAcceptedName) {
  WriteHost(Dir() / "A.BMP", Bytes{0});
  script_.At(0.5).Key(scan::S);
  script_.At(1.0).Key(scan::F).At(1.2).Type("*.bmp\r");
  script_.At(2.2).Key(scan::F).At(2.4).Type("\bne\bw\r"); // Backspace on empty does nothing
  script_.EndAt(3.5);
  RunKelta(script_);
  EXPECT_EQ(directory.FileFilter, "*.BMP");
  EXPECT_EQ(ChosenName(), "NW.ICO");
  EXPECT_TRUE(fs::exists(Dir() / "NW.ICO"));
}

TEST_F(SelectorScenario, TheDirectoryLineSetsCurrentDirAndEscKeepsIt) {
  fs::create_directories(Dir() / "A1");
  script_.At(0.5).Key(scan::L);
  script_.At(1.0).Key(scan::D).At(1.2).Char(127, scan::Backspace); // Ctrl+Backspace
  script_.At(1.4).Type("c:\\\r");
  script_.At(2.0).Check([] {
    EXPECT_EQ(directory.CurrentDir, "C:");
    EXPECT_EQ(directory.DirNames[1], "ICONS");
    // A root is shown as C: with the backslash drawn at x 262.
    EXPECT_EQ(PagePixel(0, 257, 437), 7);
    bool backslash = false;
    for (int x = 262; x < 268; ++x)
      backslash = backslash || PagePixel(0, x, 436) == 0;
    EXPECT_TRUE(backslash);
  });
  // Opened by a click, ended with Esc held 0.3 s: the line is given back and the dialog
  // goes on.
  script_.At(2.1).Click(kDirLineX, kDirLineY).At(2.3).Type("zz\x1b", 0.6);
  script_.At(4.2).Check([] {
    EXPECT_EQ(directory.CurrentDir, "C:");
    EXPECT_TRUE(SelectorShown());
  });
  script_.At(4.3).Key(scan::D).At(4.5).Type("\\icons\\a1\r");
  script_.At(5.7).Check([] {
    EXPECT_EQ(directory.CurrentDir, "C:\\ICONS\\A1");
    EXPECT_EQ(directory.DirNames[1], "..");
  });
  script_.EndAt(5.8);
  RunKelta(script_);
}

// Only a file whose bar is shown is accepted by one more click. After Tab back to the file
// window the current file has its bar again; after Tab to the directory window no file has.
TEST_F(SelectorScenario, OneClickAcceptsOnlyTheFileShownHighlighted) {
  MakeFiles(3);
  script_.At(0.5).Key(scan::S);
  script_.At(0.9).Click(FileRowX(), RowY(2));
  script_.At(1.1).Key(scan::Tab);
  script_.At(1.3).Click(FileRowX(), RowY(2)); // not highlighted: only selects
  script_.At(1.5).Check([] {
    EXPECT_TRUE(SelectorShown());
    EXPECT_FALSE(dialog.DirWindowActive);
    EXPECT_TRUE(FileRowLit(2));
  });
  script_.At(1.6).Key(scan::Tab).At(1.8).Key(scan::Tab);
  script_.At(2.0).Check([] { EXPECT_TRUE(FileRowLit(2)); });
  script_.At(2.1).Click(FileRowX(), RowY(2));
  script_.EndAt(2.5);
  RunKelta(script_);
  EXPECT_FALSE(SelectorShown());
  EXPECT_EQ(ChosenName(), "F002.ICO");
}

TEST_F(SelectorScenario, WithoutAMouseTheFirstFileIsHighlightedAndEnterTakesIt) {
  ScriptOptions options = Options("/ICONS");
  options.has_mouse = false;
  ScriptBackend script(options);
  fs::create_directories(script.HostCurrentDir());
  WriteHost(fs::path(script.HostCurrentDir()) / "A.ICO", IconFile(Stripes));
  WriteHost(fs::path(script.HostCurrentDir()) / "B.ICO", Bytes{0});
  script.At(0.5).Key(scan::L);
  script.At(1.0).Check([] {
    EXPECT_TRUE(dialog.KeyboardNav);
    EXPECT_EQ(dialog.FileMark, 1);
    EXPECT_TRUE(FileRowLit(0));
  });
  script.At(1.1).Key(scan::Enter);
  script.EndAt(1.6);
  RunKelta(script);
  EXPECT_EQ(GridCell(2, 3), Stripes(2, 3));
}

TEST_F(SelectorScenario, HelpShowsModeTwoWhileOpenAndModeOneAfter) {
  std::vector<uint8_t> mode_one;
  script_.At(0.5).Check([&] { mode_one = Region(482, 94, 633, 238); });
  script_.At(0.6).Key(scan::L);
  script_.At(1.0).Check([] {
    std::vector<uint8_t> shown = Region(482, 94, 633, 238);
    ShowHelp(FileSelectorHelp(SelectorModeKind::Load));
    EXPECT_EQ(shown, Region(482, 94, 633, 238));
  });
  script_.At(1.1);
  Esc(script_);
  script_.EndAt(1.5);
  RunKelta(script_);
  EXPECT_EQ(mode_one, Region(482, 94, 633, 238));
}

// ---- The views on their own ----

void OnScreen(const std::function<void()>& body) {
  OnGraphicsScreen([&] {
    DrawSelectorFrame();
    body();
  });
  ResetProgramState();
}

struct ThumbCase {
  int count;
  int position;
  int top;
};

void PrintTo(const ThumbCase& c, std::ostream* os) {
  *os << "count " << c.count << ", position " << c.position << ", top " << c.top;
}

class Thumb : public ::testing::TestWithParam<ThumbCase> {};

TEST_P(Thumb, SitsAtTheTopOfItsShare) {
  OnScreen([] {
    directory.FileCount = GetParam().count;
    directory.DirCount = GetParam().count;
    DrawFileScrollBar(GetParam().position);
    DrawDirScrollBar(GetParam().position);
    EXPECT_EQ(dialog.FileBar.ThumbTop, GetParam().top);
    EXPECT_TRUE(ThumbAt(217, GetParam().top));
    EXPECT_TRUE(ThumbAt(345, GetParam().top));
    // The old thumb at the top of the track is gone.
    if (GetParam().top > 136) {
      EXPECT_EQ(PagePixel(0, 217, 124), 7);
    }
  });
}

INSTANTIATE_TEST_SUITE_P(Geometry, Thumb,
                         ::testing::Values(ThumbCase{1, 1, 124}, ThumbCase{101, 51, 241},
                                           ThumbCase{101, 101, 358}, ThumbCase{2, 2, 358},
                                           ThumbCase{0, 1, 124}),
                         [](const auto& param_info) {
                           return "Count" + std::to_string(param_info.param.count) + "Position" +
                                  std::to_string(param_info.param.position);
                         });

TEST(SelectorViews, YourPositionReadsZeroWithoutFiles) {
  std::vector<uint8_t> zero, one;
  OnScreen([&] {
    directory.FileCount = 0;
    DrawFileScrollBar(1);
    zero = Region(377, 83, 399, 93);
    SetTextStyle(SmallFont, HorizDir, 4);
    SetColor(1);
    SetFillStyle(SolidFill, 15);
    Bar(377, 83, 399, 93);
    OutTextXY(379, 82, "  0");
    one = Region(377, 83, 399, 93);
  });
  EXPECT_EQ(zero, one);
}

struct DirLineCase {
  size_t length;
  size_t shown; // characters of CurrentDir shown before any "..."
};

void PrintTo(const DirLineCase& c, std::ostream* os) {
  *os << "length " << c.length << ", shown " << c.shown;
}

class DirLine : public ::testing::TestWithParam<DirLineCase> {};

TEST_P(DirLine, LongDirectoriesEndInDots) {
  std::string dir = "C:";
  while (dir.size() < GetParam().length)
    dir += dir.size() % 9 == 2 ? '\\' : 'A';
  std::vector<uint8_t> drawn, expected;
  OnScreen([&] {
    directory.CurrentDir = dir;
    DrawDirLine();
    drawn = Region(63, 428, 445, 446);
    std::string text = dir.substr(0, GetParam().shown);
    if (GetParam().shown < dir.size()) text += "...";
    SetFillStyle(SolidFill, 7);
    Bar(63, 432, 445, 443);
    SetColor(0);
    SetTextStyle(SmallFont, HorizDir, 4);
    OutTextXY(255 - TextWidth(text) / 2, 431, text);
    expected = Region(63, 428, 445, 446);
  });
  EXPECT_EQ(drawn, expected);
}

INSTANTIATE_TEST_SUITE_P(Lengths, DirLine,
                         ::testing::Values(DirLineCase{63, 63}, DirLineCase{64, 60},
                                           DirLineCase{200, 60}, DirLineCase{9, 9}),
                         [](const auto& param_info) {
                           return "Length" + std::to_string(param_info.param.length);
                         });

} // namespace
} // namespace kelta
