// Undo and redo through the real main loop: each kind of step taken back and done again to the
// cell and to the pixel, where one step begins and ends, the keys held and combined, and the
// save-changes question after an undo.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

#include "dialogs/file_selector.h"
#include "dialogs/load_save.h"
#include "dialogs/selector_script.h"
#include "icon/png_export.h"
#include "icon/undo_history.h"
#include "support/case_names.h"
#include "support/kelta_run.h"
#include "tools/tool_scenarios.h"

namespace kelta {
namespace {

using namespace testing;

// Ctrl with a key: the character a PC types for it goes into the keyboard buffer too.
void CtrlKey(ScriptBackend& script, double at, uint8_t key, bool shift = false) {
  script.At(at).KeyDown(scan::Ctrl);
  if (shift) script.At(at + 0.02).KeyDown(scan::LeftShift);
  const uint8_t typed = key == scan::Z ? 26 : key == scan::Y ? 25 : key == scan::V ? 22 : 3;
  script.At(at + 0.05).Key(key, 0.05, typed);
  if (shift) script.At(at + 0.13).KeyUp(scan::LeftShift);
  script.At(at + 0.15).KeyUp(scan::Ctrl);
}
void Undo(ScriptBackend& script, double at) {
  CtrlKey(script, at, scan::Z);
}
void Redo(ScriptBackend& script, double at) {
  CtrlKey(script, at, scan::Y);
}

// A left click on a cell, then the pointer off the canvas again.
void PaintCell(ScriptBackend& script, double at, int column, int row) {
  script.At(at).Click(CellX(column), CellY(row)).At(at + 0.15).Move(kOffCanvasX, kOffCanvasY);
}

// The picture every scenario starts from, counted as unchanged and as no step: a bar of blue
// down column 20 (so a fill stops there) and a few red cells.
void StartPicture(ScriptBackend& script) {
  script.At(0.25).Check([] {
    for (int r = 1; r <= 32; ++r)
      GridCell(20, r) = 1;
    for (auto [c, r] : Cells{{6, 5}, {7, 6}, {24, 20}, {3, 28}, {11, 11}})
      GridCell(c, r) = 4;
    RedrawIcon();
    DrawCursorMark(canvas.CanvasCursor.column, canvas.CanvasCursor.row, false);
    CloseUndoStep();
    undo_history.reset();
    NoteUnchangedPicture();
  });
}

// What the user sees of the picture: the enlarged canvas with its grid and cursor mark, and
// the real-size preview.
std::vector<uint8_t> Views() {
  std::vector<uint8_t> pixels;
  for (int y = 15; y <= 463; ++y) {
    for (int x = 30; x <= 478; ++x)
      pixels.push_back(static_cast<uint8_t>(PagePixel(0, x, y)));
  }
  for (int y = 56; y <= 87; ++y) {
    for (int x = 573; x <= 604; ++x)
      pixels.push_back(static_cast<uint8_t>(PagePixel(0, x, y)));
  }
  return pixels;
}

struct Seen {
  std::vector<uint8_t> cells;
  std::vector<uint8_t> views;
  bool modified = false;
};
Seen Look() {
  return {IconCells(), Views(), icon.IconModified};
}

// One kind of step: scripted from 0.5 s on, over with the pointer off the canvas by done_at.
struct StepCase {
  const char* name;
  double done_at;
  void (*script)(ScriptBackend&);
  bool modified_after_undo; // the picture before differs from the one last created or loaded
  bool modified_after_redo;
};

void PrintTo(const StepCase& c, std::ostream* os) {
  *os << c.name;
}

void Stroke(ScriptBackend& s) {
  s.At(0.5).Move(CellX(3), CellY(3)).At(0.55).Buttons(1);
  s.At(0.65).Move(CellX(4), CellY(3)).At(0.75).Move(CellX(5), CellY(3));
  s.At(0.85).Move(CellX(5), CellY(4)).At(0.95).Buttons(0);
  s.At(1.05).Move(kOffCanvasX, kOffCanvasY);
}
void RightButtonDrag(ScriptBackend& s) { // fills on both sides of the bar, one stroke
  s.At(0.5).Move(CellX(3), CellY(3)).At(0.55).Buttons(2);
  s.At(0.7).Move(CellX(22), CellY(3)).At(0.85).Buttons(0);
  s.At(0.95).Move(kOffCanvasX, kOffCanvasY);
}
void FillKey(ScriptBackend& s) {
  s.At(0.5).Move(CellX(5), CellY(5)).At(0.6).Key(scan::F, 0.05);
  s.At(0.8).Move(kOffCanvasX, kOffCanvasY);
}
void ShiftTrail(ScriptBackend& s) { // round a square and back to the cursor's first cell
  s.At(0.5).KeyDown(scan::LeftShift);
  MoveCursor(s, 0.6, 1, 1);
  s.At(1.0).Key(scan::Left, 0.04).At(1.2).Key(scan::Up, 0.04);
  s.At(1.4).KeyUp(scan::LeftShift);
}
void Line(ScriptBackend& s) {
  s.At(0.5).Key(scan::D, 0.05);
  ClickCell(s, 0.7, 2, 25);
  ClickCell(s, 1.0, 12, 30);
  s.At(1.4).Move(kOffCanvasX, kOffCanvasY);
}
void RectangleFilled(ScriptBackend& s) {
  s.At(0.5).Key(scan::R, 0.05);
  ClickCell(s, 0.7, 3, 3);
  ClickCell(s, 1.0, 8, 9, 2);
  s.At(1.4).Move(kOffCanvasX, kOffCanvasY);
}
void Circle(ScriptBackend& s) {
  s.At(0.5).Key(scan::C, 0.05);
  ClickCell(s, 0.7, 10, 10);
  s.At(1.0).Move(CellX(14), CellY(10)).At(1.1).Buttons(1).At(1.25).Buttons(0);
  s.At(1.4).Move(kOffCanvasX, kOffCanvasY);
}
void Text(ScriptBackend& s) { // two letters typed, then Shift + Enter
  s.At(0.5).Key(scan::T, 0.05);
  ClickCell(s, 0.7, 2, 2);
  s.At(1.0).Key(scan::A, 0.1).At(1.3).Key(scan::B, 0.1);
  s.At(1.6).KeyDown(scan::LeftShift).At(1.65).Key(scan::Enter, 0.05);
  s.At(1.8).KeyUp(scan::LeftShift).At(2.0).Move(kOffCanvasX, kOffCanvasY);
}
void MoveOrCopy(ScriptBackend& s, uint8_t key) {
  s.At(0.5).Key(key, 0.05);
  ClickCell(s, 0.7, 5, 4);
  ClickCell(s, 1.0, 8, 7);
  ClickCell(s, 1.3, 14, 14);
  s.At(1.7).Move(kOffCanvasX, kOffCanvasY);
}
void MovePicture(ScriptBackend& s) {
  MoveOrCopy(s, scan::M);
}
void CopyPicture(ScriptBackend& s) {
  MoveOrCopy(s, scan::I);
}
void NewIcon(ScriptBackend& s) { // the picture is unchanged: no question
  s.At(0.5).Key(scan::N, 0.05);
}
void LoadIcon(ScriptBackend& s) { // STRIPES.ICO, the one file, chosen with two clicks
  s.At(0.5).Key(scan::L, 0.05);
  s.At(0.9).Click(FileRowX(), RowY(0)).At(1.2).Click(FileRowX(), RowY(0), 1, 0.15);
  s.At(1.6).Move(kOffCanvasX, kOffCanvasY);
}

// Kelta's own: each key held long enough for many passes, which must act once.
void FlipLeftRight(ScriptBackend& s) {
  s.At(0.5).Key(scan::H, 0.3);
}
void FlipTopBottom(ScriptBackend& s) {
  s.At(0.5).Key(scan::V, 0.3);
}
void TurnClockwise(ScriptBackend& s) {
  s.At(0.5).Key(scan::O, 0.3);
}
void Paste(ScriptBackend& s) { // a striped picture from the desktop's clipboard
  s.At(0.47).Check([&s] {
    IconPixels pixels{};
    for (int r = 0; r < 32; ++r) {
      for (int c = 0; c < 32; ++c)
        PixelAt(pixels, c, r) = Stripes(c + 1, r + 1);
    }
    s.clipboard = {ClipboardKind::Png, EncodeIconPng(pixels, 1), {}};
  });
  CtrlKey(s, 0.5, scan::V);
}
void Drop(ScriptBackend& s) { // STRIPES.ICO dropped on the window
  s.At(0.5).Check([&s] { s.drops.push_back({s.HostCurrentDir() + "/STRIPES.ICO"}); });
}

const StepCase kSteps[] = {
    {"MouseStroke", 1.3, Stroke, false, true},
    {"RightButtonDrag", 1.3, RightButtonDrag, false, true},
    {"Fill", 1.2, FillKey, false, true},
    {"ShiftTrail", 1.7, ShiftTrail, false, true},
    {"Line", 1.7, Line, false, true},
    {"Rectangle", 1.7, RectangleFilled, false, true},
    {"Circle", 1.7, Circle, false, true},
    {"Text", 2.3, Text, false, true},
    {"Move", 2.0, MovePicture, false, true},
    {"Copy", 2.0, CopyPicture, false, true},
    {"NewIcon", 1.0, NewIcon, true, false},
    {"LoadIcon", 2.0, LoadIcon, true, false},
    {"FlipLeftRight", 1.0, FlipLeftRight, false, true},
    {"FlipTopBottom", 1.0, FlipTopBottom, false, true},
    {"TurnClockwise", 1.0, TurnClockwise, false, true},
    {"Paste", 1.0, Paste, false, true},
    {"Drop", 1.0, Drop, true, false},
};

class EachStep : public DriveScenario, public ::testing::WithParamInterface<StepCase> {};

TEST_P(EachStep, IsUndoneAndRedoneExactlyInCellsAndOnScreen) {
  const StepCase& step = GetParam();
  WriteHost(Dir() / "STRIPES.ICO", IconFile(Stripes));
  StartPicture(script_);
  auto before = std::make_shared<Seen>();
  auto after = std::make_shared<Seen>();
  auto undone = std::make_shared<Seen>();
  auto redone = std::make_shared<Seen>();
  script_.At(0.45).Check([before] { *before = Look(); });
  step.script(script_);
  const double t = step.done_at;
  script_.At(t).Check([after] { *after = Look(); });
  Undo(script_, t + 0.05);
  script_.At(t + 0.4).Check([undone] { *undone = Look(); });
  Redo(script_, t + 0.5);
  script_.At(t + 0.9).Check([redone] { *redone = Look(); });
  script_.EndAt(t + 1.0);
  EXPECT_EQ(RunKelta(script_), -1);

  ASSERT_NE(after->cells, before->cells) << "the step changed nothing";
  EXPECT_EQ(undone->cells, before->cells);
  EXPECT_TRUE(undone->views == before->views) << "canvas or preview differs after the undo";
  EXPECT_EQ(undone->modified, step.modified_after_undo);
  EXPECT_EQ(redone->cells, after->cells);
  EXPECT_TRUE(redone->views == after->views) << "canvas or preview differs after the redo";
  EXPECT_EQ(redone->modified, step.modified_after_redo);
  EXPECT_TRUE(MousePointerVisible());
}

INSTANTIATE_TEST_SUITE_P(Kinds, EachStep, ::testing::ValuesIn(kSteps), testing::CaseName());

TEST(UndoSteps, TakeBackOneStrokeAtATimeAndNothingPastTheFirst) {
  ScriptBackend script;
  // Two strokes: the first over three cells, the second a single click.
  script.At(0.5).Move(CellX(3), CellY(3)).At(0.55).Buttons(1);
  script.At(0.65).Move(CellX(4), CellY(3)).At(0.75).Move(CellX(4), CellY(4));
  script.At(0.85).Buttons(0).At(0.9).Move(kOffCanvasX, kOffCanvasY);
  PaintCell(script, 1.0, 9, 9);
  Undo(script, 1.4);
  script.At(1.8).Check([] { EXPECT_EQ(CellsOf(7), (Cells{{3, 3}, {4, 3}, {4, 4}})); });
  auto blank = std::make_shared<std::vector<uint8_t>>();
  Undo(script, 1.9);
  script.At(2.3).Check([blank] {
    EXPECT_TRUE(CellsOf(7).empty());
    EXPECT_FALSE(icon.IconModified);
    *blank = Views();
  });
  Undo(script, 2.4); // past the first step: nothing
  Undo(script, 2.7);
  script.At(3.1).Check([blank] {
    EXPECT_TRUE(CellsOf(7).empty());
    EXPECT_TRUE(Views() == *blank);
  });
  Redo(script, 3.2); // the first stroke comes back whole
  script.EndAt(3.6);
  RunKelta(script);
  EXPECT_EQ(CellsOf(7), (Cells{{3, 3}, {4, 3}, {4, 4}}));
  EXPECT_TRUE(icon.IconModified);
  EXPECT_TRUE(ViewsMatchGrid());
}

TEST(UndoSteps, ANewChangeAfterAnUndoDropsTheRedoSteps) {
  ScriptBackend script;
  PaintCell(script, 0.5, 2, 2);
  PaintCell(script, 0.8, 3, 3);
  Undo(script, 1.1);
  PaintCell(script, 1.5, 4, 4);
  Redo(script, 1.8); // nothing left to redo: (3, 3) stays white
  script.At(2.1).Check([] { EXPECT_EQ(CellsOf(7), (Cells{{2, 2}, {4, 4}})); });
  // The dropped step is gone from the history too: two undos take back both strokes left.
  Undo(script, 2.3);
  Undo(script, 2.6);
  script.At(2.9).Check([] { EXPECT_TRUE(CellsOf(7).empty()); });
  Redo(script, 3.1);
  Redo(script, 3.4);
  Redo(script, 3.7);
  script.EndAt(4.1);
  RunKelta(script);
  EXPECT_EQ(CellsOf(7), (Cells{{2, 2}, {4, 4}}));
  EXPECT_TRUE(ViewsMatchGrid());
}

TEST(UndoSteps, AFillThatChangesNothingIsNoStep) {
  ScriptBackend script;
  PaintCell(script, 0.5, 2, 2);
  script.At(0.8).Key(scan::F, 0.05); // at the cursor (1, 1): white to grey
  script.At(1.1).Key(scan::F, 0.05); // grey again: no change, no step
  Undo(script, 1.4);                 // takes back the first fill, not the second
  script.EndAt(1.8);
  RunKelta(script);
  EXPECT_EQ(CellsOf(7), (Cells{{2, 2}}));
  EXPECT_TRUE(ViewsMatchGrid());
}

// The keyboard repeats a held key's make code; a held Ctrl+Z still takes back one step.
TEST(UndoKeys, HeldOrRepeatedDoOneStepAPress) {
  ScriptBackend script;
  PaintCell(script, 0.5, 2, 2);
  PaintCell(script, 0.8, 3, 3);
  script.At(1.1).KeyDown(scan::Ctrl).At(1.15).KeyDown(scan::Z);
  for (double at = 1.6; at < 2.2; at += 0.05)
    script.At(at).KeyDown(scan::Z); // typematic repeats
  script.At(2.3).KeyUp(scan::Z).At(2.4).KeyUp(scan::Ctrl);
  script.EndAt(2.7);
  RunKelta(script);
  EXPECT_EQ(CellsOf(7), (Cells{{2, 2}}));
}

// Ctrl+Z held while a screen button is clicked (the About box opened and closed by a click):
// one step back for the press, none when the box is gone.
TEST(UndoKeys, HeldThroughAButtonClickDoOneStep) {
  ScriptBackend script;
  PaintCell(script, 0.5, 2, 2);
  PaintCell(script, 0.8, 3, 3);
  script.At(1.1).KeyDown(scan::Ctrl).At(1.15).KeyDown(scan::Z);
  script.At(1.4).Click(587, 390); // About Kelta
  script.At(1.9).Click(kOffCanvasX, kOffCanvasY);
  script.At(2.4).KeyUp(scan::Z).At(2.5).KeyUp(scan::Ctrl);
  script.EndAt(2.8);
  RunKelta(script);
  EXPECT_EQ(CellsOf(7), (Cells{{2, 2}}));
}

// Shift at the cursor (1, 1) would paint it grey: neither while Ctrl is held nor when Ctrl is
// let go a moment before Shift.
TEST(UndoKeys, CtrlShiftZRedoesAndShiftWithCtrlPaintsNoCell) {
  for (const bool ctrl_first : {false, true}) {
    SCOPED_TRACE(ctrl_first ? "Ctrl let go first" : "Shift let go first");
    ScriptBackend script;
    PaintCell(script, 0.5, 2, 2);
    Undo(script, 0.8);
    if (ctrl_first) {
      script.At(1.2).KeyDown(scan::Ctrl).At(1.22).KeyDown(scan::LeftShift);
      script.At(1.25).Key(scan::Z, 0.1, 26);
      script.At(1.4).KeyUp(scan::Ctrl).At(1.55).KeyUp(scan::LeftShift);
    } else {
      CtrlKey(script, 1.2, scan::Z, true);
    }
    script.EndAt(1.8);
    RunKelta(script);
    EXPECT_EQ(CellsOf(7), (Cells{{2, 2}}));
    EXPECT_TRUE(ViewsMatchGrid());
    EXPECT_EQ(PagePixel(0, 30 + 7, 15 + 7), 0); // the mark on the white (1, 1) is black
  }
}

TEST(UndoKeys, WorkWithThePointerOnTheCanvasAndLeaveTheMarkHidden) {
  ScriptBackend script;
  PaintCell(script, 0.5, 1, 1); // the cursor's own cell
  script.At(0.8).Move(CellX(16), CellY(16));
  Undo(script, 1.0);
  script.At(1.4).Check([] {
    EXPECT_EQ(GridCell(1, 1), 15);
    EXPECT_EQ(CellPixel(1, 1), 15);
    EXPECT_EQ(PagePixel(0, 30 + 7, 15 + 7), 15); // no X drawn while the pointer is on it
    EXPECT_EQ(PagePixel(0, 30, 15 + 7), 0);      // the grid line is black
  });
  script.At(1.5).Move(kOffCanvasX, kOffCanvasY);
  script.EndAt(1.8);
  RunKelta(script);
  EXPECT_EQ(PagePixel(0, 30 + 7, 15 + 7), 0); // off the canvas: the black X on white again
  EXPECT_TRUE(ViewsMatchGrid());
}

// Inside a tool Ctrl+Z is no key of the tool's and undoes nothing.
TEST(UndoKeys, DoNothingInsideATool) {
  ScriptBackend script;
  PaintCell(script, 0.5, 2, 2);
  script.At(0.8).Key(scan::R, 0.05);
  Undo(script, 1.0);
  ClickCell(script, 1.4, 5, 5);
  ClickCell(script, 1.7, 6, 6);
  script.At(2.1).Move(kOffCanvasX, kOffCanvasY);
  script.EndAt(2.4);
  RunKelta(script);
  EXPECT_EQ(CellsOf(7), (Cells{{2, 2}, {5, 5}, {5, 6}, {6, 5}, {6, 6}}));
}

// In a text Ctrl+Z and Ctrl+Y type nothing, nor do Ctrl+C and Ctrl+V: the picture is the one
// typed without them.
TEST(UndoKeys, TypeNothingInTheTextTool) {
  auto typed = [](bool with_ctrl_keys) {
    ScriptBackend script;
    PaintCell(script, 0.5, 20, 20);
    script.At(0.8).Key(scan::T, 0.05);
    ClickCell(script, 1.0, 2, 2);
    script.At(1.3).Key(scan::A, 0.1);
    if (with_ctrl_keys) {
      Undo(script, 1.6);
      Redo(script, 1.9);
      CtrlKey(script, 2.2, scan::Z, true);
      CtrlKey(script, 2.5, scan::C);
      CtrlKey(script, 2.8, scan::V);
    }
    script.At(3.2).KeyDown(scan::LeftShift).At(3.25).Key(scan::Enter, 0.05);
    script.At(3.4).KeyUp(scan::LeftShift).At(3.6).Move(kOffCanvasX, kOffCanvasY);
    script.EndAt(3.9);
    RunKelta(script);
    return IconCells();
  };
  const std::vector<uint8_t> plain = typed(false);
  EXPECT_EQ(typed(true), plain);
  EXPECT_EQ(GridCell(20, 20), 7); // the stroke before the tool is still there
}

// The file selector's name field takes no Ctrl+letter as text.
class UndoKeysInTheSelector : public DriveScenario {};

TEST_F(UndoKeysInTheSelector, AddNothingToATypedName) {
  PaintCell(script_, 0.5, 2, 2);
  script_.At(0.8).Key(scan::S);
  script_.At(1.2).Key(scan::F);
  script_.At(1.4).Type("ab");
  Undo(script_, 1.8);
  Redo(script_, 2.1);
  script_.At(2.4).Type("c");
  script_.After(0.1);
  Enter(script_);
  script_.EndAt(3.5);
  RunKelta(script_);
  EXPECT_EQ(ChosenName(), "ABC.ICO");
  EXPECT_EQ(ReadHost(Dir() / "ABC.ICO").size(), kIconFileSize);
  EXPECT_EQ(GridCell(2, 2), 7);
}

TEST(UndoKeys, DoNothingInThePrompt) {
  ScriptBackend script;
  PaintCell(script, 0.5, 2, 2);
  script.At(0.8).Key(scan::N, 0.05); // changed: the question comes
  Undo(script, 1.2);
  Redo(script, 1.5); // Y with Ctrl is no Yes
  script.At(1.9).Check([] {
    EXPECT_EQ(GridCell(2, 2), 7);
    EXPECT_EQ(PagePixel(0, 155, 240), 4); // the question is still asked
  });
  script.At(2.0).Key(scan::Esc, 0.05, 27); // Cancel
  script.EndAt(2.5);
  RunKelta(script);
  EXPECT_EQ(CellsOf(7), (Cells{{2, 2}}));
  EXPECT_TRUE(icon.IconModified);
  EXPECT_FALSE(SelectorShown());
}

TEST(UndoAfterNewIcon, AnsweredNoGivesThePictureBack) {
  ScriptBackend script;
  PaintCell(script, 0.5, 2, 2);
  PaintCell(script, 0.8, 30, 31);
  script.At(1.1).Key(scan::N, 0.05);
  script.At(1.5).Key(scan::N, 0.05, 'n'); // No: the picture is given up
  script.At(1.9).Check([] { EXPECT_TRUE(CellsOf(7).empty()); });
  Undo(script, 2.0);
  script.EndAt(2.4);
  RunKelta(script);
  EXPECT_EQ(CellsOf(7), (Cells{{2, 2}, {30, 31}}));
  EXPECT_TRUE(icon.IconModified); // not saved anywhere: Quit would ask
  EXPECT_TRUE(ViewsMatchGrid());
}

// Undone back to the picture saved, it is unchanged: Esc quits without a question. One step
// further it differs from the file again, and the question comes.
class UndoToSaved : public DriveScenario {};

TEST_F(UndoToSaved, ClearsIconModifiedOnlyWhileThePictureIsTheFilesOne) {
  PaintCell(script_, 0.5, 2, 2);
  script_.At(0.8).Key(scan::S);
  script_.At(1.2).Key(scan::F);
  script_.At(1.4).Type("saved");
  script_.After(0.1);
  Enter(script_);
  PaintCell(script_, 2.5, 3, 3);
  Undo(script_, 2.8);
  script_.At(3.2).Check([] { EXPECT_FALSE(icon.IconModified); });
  Undo(script_, 3.3);
  script_.At(3.7).Check([] { EXPECT_TRUE(icon.IconModified); });
  Redo(script_, 3.8);
  script_.At(4.2).Check([] { EXPECT_FALSE(icon.IconModified); });
  script_.At(4.3).Key(scan::Esc, 0.05, 27);
  script_.EndAt(5.5);
  EXPECT_EQ(RunKelta(script_), 0); // quit at once: no question
  EXPECT_EQ(ReadHost(Dir() / "SAVED.ICO").size(), kIconFileSize);
}

} // namespace
} // namespace kelta
