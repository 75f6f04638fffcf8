// Save Icon, Load Icon and the save-changes prompt through the real main loop, each run on
// a drive C: of its own: the files written, the icon read back, what the prompt lets go on,
// the error boxes, and the screen left behind.
#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "dialogs/directory_model.h"
#include "dialogs/file_selector.h"
#include "dialogs/load_save.h"
#include "dialogs/selector_script.h"
#include "platform/graphics.h"
#include "support/case_names.h"
#include "support/kelta_run.h"
#include "tools/tool_scenarios.h"

namespace kelta {
namespace {

using namespace testing;

// The helpers only queue input on script_; nothing happens until RunKelta plays the script. Times
// are seconds on the script's clock, so a test lays out its whole run first. Check bodies see the
// state in the middle of the run, and the assertions after RunKelta see what it left behind.
class SaveAndLoad : public DriveScenario {
 protected:
  using DriveScenario::DriveScenario;

  // A left click on a canvas cell, then the pointer off the canvas again.
  void Paint(double at, int column = 1, int row = 1) {
    // The pointer is taken away 0.15 s after the click, so later steps start with it off the
    // canvas and screen comparisons find it in the same place each time.
    script_.At(at).Click(CellX(column), CellY(row)).At(at + 0.15).Move(kOffCanvasX, kOffCanvasY);
  }
  // In an open selector: F, the name typed, Enter.
  void TypeName(double at, const std::string& name) {
    // F puts the selector into its name field. The typing waits 0.2 s so that the letters go to
    // the field and are not taken as commands.
    script_.At(at).Key(scan::F);
    script_.At(at + 0.2).Type(name);
    // Enter is timed from the end of the typing, not from a fixed moment, so a longer name ends
    // later. Callers must leave room for that before their next absolute time.
    script_.After(0.1);
    Enter(script_);
  }
  void Save(double at, const std::string& name) {
    script_.At(at).Key(scan::S);
    // The selector gets kOpen seconds to appear before the name field is asked for; F sent earlier
    // would not reach it.
    TypeName(at + kOpen, name);
  }
};

// Builds the whole expected file by hand and compares every byte, so a change in the header, pixel
// order, mask or length shows up here.
TEST_F(SaveAndLoad, TypedFishIsWrittenByteExactAsFishIco) {
  Paint(0.5); // cell (1, 1) in light grey
  Save(0.8, "fish");
  script_.EndAt(3.0);
  RunKelta(script_);
  Bytes expected(IconFileHeader, IconFileHeader + kIconFileHeaderSize);
  // Each byte holds two pixels of four bits, so 0xFF is a pair of white cells (15, 15). resize
  // fills just the bytes it adds, which leaves the header copied above untouched.
  expected.resize(kIconFileHeaderSize + kIconPixelBytes, 0xFF);
  // Rows take 16 bytes and run from the bottom up, so row 1 starts at 31 * 16 = 496 in the pixels.
  // Cell (1, 1) is the high half of that byte: 7 beside an untouched 15 gives 0x7F.
  expected[kIconFileHeaderSize + 31 * 16] = 0x7F; // row 1 is stored last, column 1 high
  // The rest of the file is the mask, all zero because no cell was painted with a masked ink.
  expected.resize(kIconFileSize, 0);
  EXPECT_EQ(ReadHost(Dir() / "FISH.ICO"), expected);
  EXPECT_FALSE(icon.IconModified);
  EXPECT_EQ(directory.CurrentDir, "C:\\ICONS");
}

// The name the selector chose, and the file DOS stores it as: each field cut to 8 and 3.
struct NameCase {
  const char* name;
  const char* typed;
  // At most 12 characters survive the name field: the 13 letters of abcdefghijklm come out as the
  // 12 of ABCDEFGHIJKL.
  const char* chosen;
  // Can differ from the chosen name: ABCDEFGHIJ.I is cut to 8 characters before the dot and stored
  // as ABCDEFGH.I.
  const char* stored;
};

// GoogleTest finds PrintTo by the argument's namespace, so it has to stay beside the type. Without
// it a failing case would be printed as raw bytes.
void PrintTo(const NameCase& c, std::ostream* os) {
  *os << c.name;
}

class SavedName : public SaveAndLoad, public ::testing::WithParamInterface<NameCase> {};

// Checks the two stages apart: ChosenName for what the selector made of the typing, then the host
// directory for what was stored.
TEST_P(SavedName, GetsIcoOnlyWhenDotlessAndShortAndIsStoredAsDosStoresIt) {
  Save(0.5, GetParam().typed);
  script_.EndAt(3.5);
  RunKelta(script_);
  EXPECT_EQ(ChosenName(), GetParam().chosen);
  // Directory iteration has no fixed order, so the names go into a set. Comparing with a set of
  // one also fails if the save left a second file behind.
  std::set<std::string> listing;
  for (const auto& entry : fs::directory_iterator(Dir()))
    listing.insert(entry.path().filename().string());
  EXPECT_EQ(listing, std::set<std::string>{GetParam().stored});
  EXPECT_EQ(ReadHost(Dir() / GetParam().stored).size(), kIconFileSize);
}

INSTANTIATE_TEST_SUITE_P(
    Names, SavedName,
    ::testing::Values(NameCase{"EightLetters", "abcdefgh", "ABCDEFGH.ICO", "ABCDEFGH.ICO"},
                      NameCase{"WithExtension", "a.b", "A.B", "A.B"},
                      NameCase{"EndingInADot", "fish.", "FISH.", "FISH"},
                      NameCase{"NineLetters", "abcdefghi", "ABCDEFGHI", "ABCDEFGH"},
                      NameCase{"ThirteenLetters", "abcdefghijklm", "ABCDEFGHIJKL", "ABCDEFGH"},
                      NameCase{"LongExtension", "a.icons", "A.ICONS", "A.ICO"},
                      NameCase{"LongBoth", "abcdefghij.icon", "ABCDEFGHIJ.I", "ABCDEFGH.I"}),
    testing::CaseName());

class SaveAndLoadInRoot : public SaveAndLoad {
 protected:
  // Starts the program in the root of drive C:, where the directory is shown as C: and the path
  // has to gain exactly one backslash before the file name.
  SaveAndLoadInRoot() : SaveAndLoad("/") {}
};

TEST_F(SaveAndLoadInRoot, SaveIntoTheRootUsesOneBackslash) {
  Save(0.5, "fish");
  script_.EndAt(3.0);
  RunKelta(script_);
  EXPECT_EQ(ChosenPath(), "C:\\FISH.ICO");
  // Reads from the host directory that stands for the drive's root, which shows that the path with
  // one backslash really led there.
  EXPECT_EQ(ReadHost(fs::path(script_.Root()) / "FISH.ICO").size(), kIconFileSize);
}

// The ways to accept a listed file, after a first click has highlighted it (row 1).
enum class LoadBy { SecondClick, Enter, OkButton, LoadIconButton };

const char* NameOf(LoadBy way) {
  switch (way) {
  case LoadBy::SecondClick:
    return "SecondClick";
  case LoadBy::Enter:
    return "Enter";
  case LoadBy::OkButton:
    return "OkButton";
  case LoadBy::LoadIconButton:
    return "LoadIconButton";
  }
  // Reached just for a value outside the enumerators. The switch has no default, so a compiler can
  // still warn when a new way is added without a name.
  return "";
}

void PrintTo(LoadBy way, std::ostream* os) {
  *os << NameOf(way);
}

class LoadThroughList : public SaveAndLoad, public ::testing::WithParamInterface<LoadBy> {};

// A.ICO is all white and fills row 0, B.ICO has the stripes in row 1. Accepting the wrong row
// would give a grid of 15s, and the comparison with Stripes would catch it.
TEST_P(LoadThroughList, ShowsExactlyTheFilesCells) {
  WriteHost(Dir() / "A.ICO", IconFile([](int, int) { return uint8_t{15}; }));
  WriteHost(Dir() / "B.ICO", IconFile(Stripes));
  script_.At(0.5).Key(scan::L);
  script_.At(0.9).Click(FileRowX(), RowY(1));
  // Sets the moment for whichever branch follows; the branches add their input at the script's
  // current time. The first click at 0.9 has highlighted the row by then.
  script_.At(1.2);
  switch (GetParam()) {
  case LoadBy::SecondClick:
    script_.Click(FileRowX(), RowY(1), 1, 0.15);
    break;
  case LoadBy::Enter:
    Enter(script_);
    break;
  case LoadBy::OkButton:
    script_.Click(kOkX, kOkY, 1, 0.15);
    break;
  case LoadBy::LoadIconButton:
    // The main window's own Load Icon button accepts the highlighted file while the selector is
    // open, as OK does.
    script_.Click(kLoadButtonX, kLoadButtonY, 1, 0.15);
    break;
  }
  script_.At(1.6).Move(kOffCanvasX, kOffCanvasY);
  script_.EndAt(2.0);
  RunKelta(script_);
  for (int c = 1; c <= 32; ++c) {
    for (int r = 1; r <= 32; ++r)
      ASSERT_EQ(GridCell(c, r), Stripes(c, r)) << c << "," << r;
  }
  EXPECT_TRUE(ViewsMatchGrid());
  EXPECT_FALSE(icon.IconModified);
  EXPECT_FALSE(SelectorShown());
}

INSTANTIATE_TEST_SUITE_P(Ways, LoadThroughList,
                         ::testing::Values(LoadBy::SecondClick, LoadBy::Enter, LoadBy::OkButton,
                                           LoadBy::LoadIconButton),
                         [](const auto& param_info) {
                           return std::string(NameOf(param_info.param));
                         });

// The two painted cells cover both halves of a pixel byte: column 3 is a high half and column 32 a
// low one. Row 32 is also the first row stored and row 4 is near the end.
TEST_F(SaveAndLoad, ASavedIconLoadsBackTheSame) {
  script_.At(0.5).Key(scan::F1 + 4); // pen colour 4
  Paint(0.7, 3, 4);
  Paint(1.0, 32, 32);
  Save(1.3, "round");
  // New Icon clears the canvas, so the 4s found at the end must have come from the file and not
  // from the painting before the save.
  script_.At(3.0).Key(scan::N); // unchanged since the save: no question
  script_.At(3.3).Key(scan::L);
  script_.At(3.7).Click(FileRowX(), RowY(0)).At(3.9).Click(FileRowX(), RowY(0));
  script_.At(4.2).Move(kOffCanvasX, kOffCanvasY);
  script_.EndAt(4.5);
  RunKelta(script_);
  EXPECT_EQ(GridCell(3, 4), 4);
  EXPECT_EQ(GridCell(32, 32), 4);
  EXPECT_EQ(GridCell(5, 5), 15);
  EXPECT_TRUE(ViewsMatchGrid());
}

// Another program's icon with its mask set: the stripes, a masked black column 1 (Screen)
// and a masked white column 2 (Inverse) in rows 1 to 8.
Bytes MaskedStripes() {
  Bytes bytes = IconFile(Stripes);
  for (int r = 1; r <= 8; ++r) {
    const size_t row = size_t(32 - r); // bottom row first
    // The first byte of a pixel row holds columns 1 and 2, column 1 in the high half. For r = 1
    // the row index is 31 and the byte lies 496 bytes after the header.
    uint8_t& pixels = bytes[kIconFileHeaderSize + row * 16];
    pixels = 0x0F;                                                 // black, then white
    // A mask row has one bit per column, 32 bits in 4 bytes, with column 1 as the top bit. 0xC0 is
    // 11000000 in binary, which sets columns 1 and 2.
    bytes[kIconFileHeaderSize + kIconPixelBytes + row * 4] = 0xC0; // columns 1 and 2 masked
  }
  return bytes;
}

// Loaded or opened by name and saved under another name, the file comes back byte for byte,
// its mask included; the canvas shows the inks.
class MaskedIcon : public SaveAndLoad, public ::testing::WithParamInterface<bool> {};

// Both ways share the checks and the save, and differ only in how the icon gets in. Loading
// through the selector pushes the later steps back by 1.2 s, from 0.5 to 1.7; a file named in the
// options is there from the start.
TEST_P(MaskedIcon, SavesBackWithItsMask) {
  const bool by_name = GetParam();
  const Bytes masked = MaskedStripes();
  WriteHost(Dir() / "MASKED.ICO", masked);
  double at = 0.5;
  if (!by_name) {
    script_.At(at).Key(scan::L);
    script_.At(at + kOpen).Click(FileRowX(), RowY(0)).At(at + 0.6).Click(FileRowX(), RowY(0));
    at += 1.2;
  }
  script_.At(at).Check([] {
    EXPECT_EQ(GridCell(1, 1), kScreenInk);
    // Row 8 is the last masked row and row 9 the first plain one, so these two checks pin the
    // lower edge of the masked block.
    EXPECT_EQ(GridCell(2, 8), kInverseInk);
    EXPECT_EQ(GridCell(1, 9), Stripes(1, 9));
  });
  Save(at + 0.1, "back");
  script_.EndAt(at + 2.0);
  EditorOptions options;
  if (by_name) options.file = "MASKED.ICO";
  RunKelta(script_, options);
  EXPECT_EQ(ReadHost(Dir() / "BACK.ICO"), masked);
  EXPECT_TRUE(ViewsMatchGrid());
}

INSTANTIATE_TEST_SUITE_P(Ways, MaskedIcon, ::testing::Values(false, true),
                         [](const auto& param_info) {
                           return param_info.param ? "OpenedByName" : "LoadIcon";
                         });

// A text file named like an icon, and a typed name that names no file.
class LoadFailure : public SaveAndLoad, public ::testing::WithParamInterface<bool> {};

// The icon is painted first so that there is something to lose: this makes the prompt appear, and
// it lets the test see when the old cells go.
TEST_P(LoadFailure, ShowsTheBoxThenAWhiteUnchangedIcon) {
  const bool typed = GetParam();
  WriteHost(Dir() / "NOTE.ICO", Bytes{'h', 'e', 'l', 'l', 'o', '\n'});
  script_.At(0.5).Click(CellX(6), CellY(6)).At(0.7).Move(kOffCanvasX, kOffCanvasY);
  script_.At(0.8).Key(scan::L);
  script_.At(1.1).Key(scan::N); // the prompt: do not save
  if (typed) {
    // Seven letters without a dot, so the selector adds .ICO, and no file of that name exists in
    // the directory.
    TypeName(1.6, "nothere");
  } else {
    script_.At(1.6).Click(FileRowX(), RowY(0)).At(1.8).Click(FileRowX(), RowY(0));
  }
  script_.At(3.0).Check([] {
    EXPECT_TRUE(ErrorBoxShown());
    EXPECT_EQ(GridCell(6, 6), 7); // the icon is given up only after the answer
  });
  // Space dismisses the box, and only after that is the canvas expected to be white.
  script_.At(3.1).Key(scan::Space);
  script_.EndAt(3.6);
  RunKelta(script_);
  EXPECT_FALSE(ErrorBoxShown());
  for (int c = 1; c <= 32; ++c) {
    for (int r = 1; r <= 32; ++r)
      ASSERT_EQ(GridCell(c, r), 15);
  }
  EXPECT_TRUE(ViewsMatchGrid());
  EXPECT_FALSE(icon.IconModified);
}

INSTANTIATE_TEST_SUITE_P(Files, LoadFailure, ::testing::Values(false, true),
                         [](const auto& param_info) {
                           return param_info.param ? "TypedName" : "TextFile";
                         });

// What dismisses an error box is used up: held for 0.3 s, it neither quits nor clears nor
// paints under the box.
struct DismissCase {
  const char* name;
  // The value doubles as the choice of device: zero makes the test press the mouse button,
  // anything else is sent as a key.
  uint8_t key; // 0: the left button over the canvas under the box
};

void PrintTo(const DismissCase& c, std::ostream* os) {
  *os << c.name;
}

class ErrorBoxDismissal : public SaveAndLoad, public ::testing::WithParamInterface<DismissCase> {};

TEST_P(ErrorBoxDismissal, DoesNothingElse) {
  WriteHost(Dir() / "NOTE.ICO", Bytes{'x'});
  script_.At(0.5).Key(scan::L);
  script_.At(0.9).Click(FileRowX(), RowY(0)).At(1.1).Click(FileRowX(), RowY(0));
  // Puts the pointer over a canvas cell that the box covers before the box is dismissed, so a
  // press that leaked through would paint column 10.
  script_.At(1.3).Move(CellX(10), 240);
  script_.At(1.6);
  if (GetParam().key != 0) {
    script_.Key(GetParam().key, 0.3);
  } else {
    script_.Click(CellX(10), 240, 1, 0.3);
  }
  script_.At(2.2).Move(kOffCanvasX, kOffCanvasY);
  script_.EndAt(2.6);
  // RunKelta gives -1 when the script ends with the program still running and 0 when the program
  // quit. For the Esc case this is the check that the held key did not also quit.
  EXPECT_EQ(RunKelta(script_), -1);
  EXPECT_FALSE(ErrorBoxShown());
  EXPECT_FALSE(PromptShown());
  EXPECT_EQ(GridCell(10, CellRowAt(240)), 15);
  EXPECT_FALSE(icon.IconModified);
}

INSTANTIATE_TEST_SUITE_P(Held, ErrorBoxDismissal,
                         ::testing::Values(DismissCase{"Esc", scan::Esc}, DismissCase{"N", scan::N},
                                           DismissCase{"LeftButton", 0}),
                         testing::CaseName());

// Load Icon's button also accepts a file inside the selector, so an opening click that was counted
// twice could act on the new dialog. The button is held for 0.15 s to give it the chance.
TEST_F(SaveAndLoad, TheClickThatOpensTheSelectorIsNoClickInIt) {
  WriteHost(Dir() / "A.ICO", IconFile(Stripes));
  script_.At(0.5).Click(kLoadButtonX, kLoadButtonY, 1, 0.15);
  script_.At(1.0).Check([] { EXPECT_TRUE(SelectorShown()); });
  Esc(script_);
  script_.At(1.5).Click(kSaveButtonX, kSaveButtonY, 1, 0.15);
  script_.At(2.0).Check([] { EXPECT_TRUE(SelectorShown()); });
  script_.EndAt(2.2);
  RunKelta(script_);
  // The script ends with the second selector still open, and its state can be read after the run.
  // The remaining checks show that neither opening loaded or wrote a file.
  EXPECT_TRUE(SelectorShown());
  EXPECT_EQ(GridCell(1, 1), 15);
  EXPECT_EQ(ReadHost(Dir() / "A.ICO"), IconFile(Stripes));
  EXPECT_EQ(std::distance(fs::directory_iterator(Dir()), fs::directory_iterator()), 1);
}

// Cancelled by Esc or by its button, a selector writes and reads nothing and leaves the screen
// as it found it, help panel included.
struct CancelCase {
  const char* name;
  uint8_t command;
  bool by_button;
};

void PrintTo(const CancelCase& c, std::ostream* os) {
  *os << c.name;
}

class SelectorCancelled : public SaveAndLoad, public ::testing::WithParamInterface<CancelCase> {};

// Compares copies of the whole page from before the command and after the cancel. Both are taken
// with the pointer parked at the same place off the canvas, so it cannot account for a difference.
TEST_P(SelectorCancelled, ChangesNothing) {
  WriteHost(Dir() / "A.ICO", IconFile(Stripes));
  std::vector<uint8_t> before;
  bool help_changed = false;
  Paint(0.5, 12, 12);
  script_.At(0.8).Check([&] {
    before = PageCopy();
    // Makes sure that the icon counts as changed whatever the painting did: Load Icon must ask
    // first, and the flag must still be set after the cancel.
    icon.IconModified = true;
  });
  script_.At(0.9).Key(GetParam().command);
  // Only Load Icon would discard the icon, so only it asks; Save Icon goes straight to its
  // selector.
  if (GetParam().command == scan::L) script_.At(1.3).Key(scan::N); // the prompt
  script_.At(1.8).Check([&] {
    // Proves that the selector was on screen in between. Without this, a command that did nothing
    // at all would pass the comparison of the two copies.
    help_changed = DifferingPixels(before, PageCopy()) > 0 && PagePixel(0, 102, 62) == 7;
  });
  if (GetParam().by_button) {
    script_.At(1.9).Click(kCancelX, kCancelY);
  } else {
    script_.At(1.9);
    Esc(script_, 0.3);
  }
  script_.At(2.4).Move(kOffCanvasX, kOffCanvasY);
  script_.EndAt(2.8);
  EXPECT_EQ(RunKelta(script_), -1);
  EXPECT_TRUE(help_changed);
  EXPECT_EQ(DifferingPixels(before, PageCopy()), 0);
  EXPECT_TRUE(icon.IconModified);
  EXPECT_EQ(GridCell(12, 12), 7);
  EXPECT_EQ(std::distance(fs::directory_iterator(Dir()), fs::directory_iterator()), 1);
}

INSTANTIATE_TEST_SUITE_P(Ways, SelectorCancelled,
                         ::testing::Values(CancelCase{"SaveByEsc", scan::S, false},
                                           CancelCase{"SaveByButton", scan::S, true},
                                           CancelCase{"LoadByEsc", scan::L, false},
                                           CancelCase{"LoadByButton", scan::L, true}),
                         testing::CaseName());

// A save that cannot be written shows its own box, keeps the file that was there and the
// icon's changed state.
struct FailedSaveCase {
  const char* name;
  const char* typed;
};

void PrintTo(const FailedSaveCase& c, std::ostream* os) {
  *os << c.name;
}

class FailedSave : public SaveAndLoad, public ::testing::WithParamInterface<FailedSaveCase> {};

// All three obstacles are set up in every run, though the typed name meets just one: a read-only
// KEEP.ICO, a directory called BOX.ICO and a missing NOSUCH. The closing checks therefore also
// show that the other targets were left alone.
TEST_P(FailedSave, ShowsItsBoxAndKeepsOldFileAndChangedIcon) {
  const Bytes old_file = IconFile(Stripes);
  WriteHost(Dir() / "KEEP.ICO", old_file);
  fs::permissions(Dir() / "KEEP.ICO", fs::perms::owner_read | fs::perms::group_read);
  fs::create_directories(Dir() / "BOX.ICO");
  Paint(0.5);
  Save(0.8, GetParam().typed);
  script_.At(3.3).Check([] { EXPECT_TRUE(ErrorBoxShown()); });
  // Esc is also the Quit command, so holding it for 0.3 s tests that the box uses up the whole
  // press.
  script_.At(3.4).Key(scan::Esc, 0.3);
  script_.EndAt(4.0);
  EXPECT_EQ(RunKelta(script_), -1); // the Esc that closed the box did not quit
  EXPECT_FALSE(ErrorBoxShown());
  EXPECT_TRUE(ViewsMatchGrid());
  EXPECT_TRUE(icon.IconModified);
  EXPECT_EQ(ReadHost(Dir() / "KEEP.ICO"), old_file);
  EXPECT_TRUE(fs::is_directory(Dir() / "BOX.ICO"));
  EXPECT_FALSE(fs::exists(Dir() / "NOSUCH"));
}

INSTANTIATE_TEST_SUITE_P(Targets, FailedSave,
                         ::testing::Values(FailedSaveCase{"ReadOnlyFile", "keep"},
                                           FailedSaveCase{"Directory", "box.ico"},
                                           FailedSaveCase{"MissingDirectory", "nosuch\\x"}),
                         testing::CaseName());

// ---- The save-changes prompt before New Icon, Load Icon and Quit ----

struct PromptCommand {
  const char* name;
  uint8_t key;
};

void PrintTo(const PromptCommand& c, std::ostream* os) {
  *os << c.name;
}

const PromptCommand kPromptCommands[] = {
    {"NewIcon", scan::N}, {"LoadIcon", scan::L}, {"Quit", scan::Esc}};

enum class Refusal { EscKey, CancelButton, YesThenSelectorCancelled };

struct RefusalCase {
  const char* name;
  Refusal how;
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
  *os << c.name;
}

// Every command is paired with every refusal, 3 * 3 = 9 runs, and the outcome must be the same:
// the program runs on with the icon still changed and no file written.
class PromptStops : public SaveAndLoad,
                    public ::testing::WithParamInterface<std::tuple<PromptCommand, RefusalCase>> {};

TEST_P(PromptStops, TheCommandAndKeepsTheIcon) {
  const PromptCommand command = std::get<0>(GetParam());
  const Refusal how = std::get<1>(GetParam()).how;
  Paint(0.5, 20, 16);                    // under the prompt
  // For Quit the opening key is the same Esc that cancels the prompt. It is held from 0.8 to 1.1,
  // and the check at 1.3 shows that the prompt did not take it as an answer.
  script_.At(0.8).Key(command.key, 0.3); // the Esc that opens it is still held
  script_.At(1.3).Check([] { EXPECT_TRUE(PromptShown()); });
  switch (how) {
  case Refusal::EscKey:
    script_.At(1.4).Key(scan::Esc, 0.3);
    break;
  case Refusal::CancelButton:
    script_.At(1.4).Click(kPromptCancelX, kPromptY, 1, 0.3);
    break;
  case Refusal::YesThenSelectorCancelled:
    // Yes leads to the save selector, and cancelling that must stop the original command as well;
    // going on would lose an icon that was never saved.
    script_.At(1.4).Key(scan::Y);
    script_.At(1.9);
    Esc(script_, 0.3);
    break;
  }
  script_.At(2.6).Move(kOffCanvasX, kOffCanvasY);
  script_.EndAt(3.0);
  EXPECT_EQ(RunKelta(script_), -1);
  EXPECT_FALSE(PromptShown());
  EXPECT_FALSE(SelectorShown());
  EXPECT_EQ(GridCell(20, 16), 7);
  EXPECT_TRUE(icon.IconModified);
  EXPECT_TRUE(ViewsMatchGrid());
  EXPECT_TRUE(fs::is_empty(Dir()));
  // The Quit button is raised again: the white top of its bevel.
  EXPECT_EQ(PagePixel(0, 580, 455), 15);
}

INSTANTIATE_TEST_SUITE_P(
    All, PromptStops,
    ::testing::Combine(::testing::ValuesIn(kPromptCommands),
                       ::testing::Values(RefusalCase{"Esc", Refusal::EscKey},
                                         RefusalCase{"CancelButton", Refusal::CancelButton},
                                         RefusalCase{"YesThenCancel",
                                                     Refusal::YesThenSelectorCancelled})),
    [](const auto& param_info) {
      // Joins the two names without a separator, as in QuitCancelButton, because test names may
      // hold just letters, digits and underscores.
      return std::string(std::get<0>(param_info.param).name) + std::get<1>(param_info.param).name;
    });

class PromptNo : public SaveAndLoad, public ::testing::WithParamInterface<bool> {};

TEST_P(PromptNo, LetsNewIconGoOn) {
  const bool by_button = GetParam();
  Paint(0.5, 20, 16);
  script_.At(0.8).Key(scan::N);
  if (by_button) {
    script_.At(1.3).Click(kNoX, kPromptY);
  } else {
    // The same key that opened the prompt now answers No. The first N was released well before
    // this, so it is a separate press.
    script_.At(1.3).Key(scan::N);
  }
  script_.EndAt(1.8);
  RunKelta(script_);
  EXPECT_EQ(GridCell(20, 16), 15);
  EXPECT_FALSE(icon.IconModified);
  EXPECT_FALSE(PromptShown());
  EXPECT_TRUE(fs::is_empty(Dir()));
}

INSTANTIATE_TEST_SUITE_P(Answers, PromptNo, ::testing::Values(false, true),
                         [](const auto& param_info) {
                           return param_info.param ? "Button" : "Key";
                         });

TEST_F(SaveAndLoad, PromptNoBeforeQuitEndsTheProgram) {
  Paint(0.5);
  script_.At(0.8).Key(scan::Esc);
  script_.At(1.3).Key(scan::N);
  script_.EndAt(2.0);
  // Zero means that the program ended by itself; the empty directory then shows that No wrote
  // nothing on the way out.
  EXPECT_EQ(RunKelta(script_), 0);
  EXPECT_TRUE(fs::is_empty(Dir()));
}

TEST_F(SaveAndLoad, PromptYesSavesThenQuits) {
  Paint(0.5);
  script_.At(0.8).Key(scan::Esc);
  script_.At(1.3).Click(kYesX, kPromptY);
  // Yes has opened the save selector, so the name goes in without a Save command. Quit then
  // follows by itself once the file is written.
  TypeName(1.8, "last");
  script_.EndAt(3.5);
  EXPECT_EQ(RunKelta(script_), 0);
  EXPECT_EQ(ReadHost(Dir() / "LAST.ICO").size(), kIconFileSize);
}

TEST_F(SaveAndLoad, PromptYesSavesThenLoads) {
  WriteHost(Dir() / "B.ICO", IconFile(Stripes));
  Paint(0.5);
  script_.At(0.8).Key(scan::L);
  script_.At(1.3).Key(scan::Y);
  // After this save Load Icon carries on without another L. Its selector lists the file just
  // written as well, so the directory must have been read again.
  TypeName(1.8, "mine");
  // Load Icon's own selector: B.ICO is row 0, MINE.ICO row 1.
  script_.At(3.5).Click(FileRowX(), RowY(0)).At(3.7).Click(FileRowX(), RowY(0));
  script_.At(4.0).Move(kOffCanvasX, kOffCanvasY);
  script_.EndAt(4.4);
  RunKelta(script_);
  EXPECT_EQ(ReadHost(Dir() / "MINE.ICO").size(), kIconFileSize);
  EXPECT_EQ(GridCell(1, 1), Stripes(1, 1));
  EXPECT_FALSE(icon.IconModified);
}

// The key presses and the five clicks must all leave the prompt open, and the last click, on
// canvas cell (2, 2), must not paint through it.
TEST_F(SaveAndLoad, PromptIgnoresOtherKeysAndClicksBesideItsButtons) {
  Paint(0.5);
  script_.At(0.8).Key(scan::N);
  script_.At(1.2).Key(scan::X).At(1.3).Key(scan::Enter, 0.05, 13).At(1.4).Key(scan::Space);
  for (auto [x, y] : std::vector<std::pair<int, int>>{
           {208, 252}, {180, 225}, {351, 252}, {180, 262}, {CellX(2), CellY(2)}}) {
    // Each click is placed 0.1 s after the one before, so adding points moves the last one closer
    // to the check at 2.3, which has to come after them all.
    script_.After(0.1).Click(x, y);
  }
  script_.At(2.3).Check([] { EXPECT_TRUE(PromptShown()); });
  // Esc still cancels after all the ignored input, so the prompt had not merely stopped
  // responding.
  script_.At(2.4).Key(scan::Esc);
  script_.At(2.9).Move(kOffCanvasX, kOffCanvasY);
  script_.EndAt(3.2);
  EXPECT_EQ(RunKelta(script_), -1);
  EXPECT_FALSE(PromptShown());
  EXPECT_EQ(GridCell(1, 1), 7);
  EXPECT_EQ(GridCell(2, 2), 15);
  EXPECT_TRUE(icon.IconModified);
}

} // namespace
} // namespace kelta
