// Kelta's additions for the desktop through the real main loop: pick a colour, the flips and
// the quarter turn, copy and paste through the clipboard, and files dropped on the window.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/desktop_commands.h"
#include "canvas/colors.h"
#include "dialogs/directory_model.h"
#include "dialogs/load_save.h"
#include "dialogs/selector_script.h"
#include "icon/icon_transform.h"
#include "icon/image_import.h"
#include "icon/png_export.h"
#include "support/case_names.h"
#include "support/kelta_run.h"
#include "tools/tool_scenarios.h"

namespace kelta {
namespace {

using namespace testing;

// Ctrl with a key, and the control character a PC types for it.
void CtrlKey(ScriptBackend& script, double at, uint8_t key, double hold = 0.05) {
  script.At(at).KeyDown(scan::Ctrl);
  script.At(at + 0.05).Key(key, hold, key == scan::V ? 22 : 3);
  script.At(at + 0.1).KeyUp(scan::Ctrl);
}

// A picture with no symmetry: a red cell near the top-left corner, a blue bar along the top.
void Corner(ScriptBackend& script) {
  Paint(script, {{{2, 1}, 4}, {{1, 1}, 1}, {{2, 3}, 1}, {{3, 3}, 1}});
}

IconPixels Picture(uint8_t (*color)(int, int)) {
  IconPixels pixels{};
  for (int r = 0; r < 32; ++r) {
    for (int c = 0; c < 32; ++c)
      PixelAt(pixels, c, r) = color(c + 1, r + 1);
  }
  return pixels;
}

TEST(Turned, MovesEachCellWhereTheTurnTakesItWhateverItsValue) {
  IconPixels pixels{};
  for (size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = static_cast<uint8_t>(i * 7); // values past 15: the inks of other layouts
  struct Case {
    IconTurn turn;
    int from_column, from_row, to_column, to_row;
  };
  const Case cases[] = {
      {IconTurn::FlipLeftRight, 1, 0, 30, 0},    {IconTurn::FlipLeftRight, 31, 5, 0, 5},
      {IconTurn::FlipTopBottom, 1, 0, 1, 31},    {IconTurn::FlipTopBottom, 4, 30, 4, 1},
      {IconTurn::QuarterClockwise, 0, 0, 31, 0}, {IconTurn::QuarterClockwise, 31, 0, 31, 31},
      {IconTurn::QuarterClockwise, 0, 31, 0, 0}, {IconTurn::QuarterClockwise, 2, 1, 30, 2},
  };
  for (const Case& c : cases) {
    const IconPixels out = Turned(pixels, c.turn);
    EXPECT_EQ(PixelAt(out, c.to_column, c.to_row), PixelAt(pixels, c.from_column, c.from_row))
        << static_cast<int>(c.turn) << " from " << c.from_column << "," << c.from_row;
  }
  IconPixels round = pixels;
  for (int i = 0; i < 4; ++i)
    round = Turned(round, IconTurn::QuarterClockwise);
  EXPECT_EQ(round, pixels);
  EXPECT_EQ(Turned(Turned(pixels, IconTurn::FlipTopBottom), IconTurn::FlipTopBottom), pixels);
}

struct TurnCase {
  const char* name;
  uint8_t key;
  Cells red, blue;
};
void PrintTo(const TurnCase& c, std::ostream* os) {
  *os << c.name;
}

class TurnKeys : public ::testing::TestWithParam<TurnCase> {};

// Held for many passes, each acts once; both views show the result and the icon is changed.
TEST_P(TurnKeys, TurnThePictureOnceInBothViews) {
  const TurnCase& turn = GetParam();
  ScriptBackend script;
  Corner(script);
  script.At(0.5).Key(turn.key, 0.4);
  script.EndAt(1.2);
  RunKelta(script);
  EXPECT_EQ(CellsOf(4), turn.red);
  EXPECT_EQ(Sorted(CellsOf(1)), Sorted(turn.blue));
  EXPECT_TRUE(icon.IconModified);
  EXPECT_TRUE(ViewsMatchGrid());
  EXPECT_TRUE(MousePointerVisible());
}

const TurnCase kTurns[] = {
    {"H_FlipLeftRight", scan::H, {{31, 1}}, {{32, 1}, {31, 3}, {30, 3}}},
    {"V_FlipTopBottom", scan::V, {{2, 32}}, {{1, 32}, {2, 30}, {3, 30}}},
    {"O_QuarterClockwise", scan::O, {{32, 2}}, {{32, 1}, {30, 2}, {30, 3}}},
};
INSTANTIATE_TEST_SUITE_P(Keys, TurnKeys, ::testing::ValuesIn(kTurns), testing::CaseName());

// H held while a screen button is clicked (the About box opened and closed by a click): the
// press flipped once, and it does not flip again once the box is gone.
TEST(TurnKeysHeld, ThroughAButtonClickActOnce) {
  ScriptBackend script;
  Corner(script);
  script.At(0.5).KeyDown(scan::H);
  script.At(0.8).Click(587, 390); // About Kelta
  script.At(1.3).Click(kOffCanvasX, kOffCanvasY);
  script.At(1.8).KeyUp(scan::H);
  script.EndAt(2.2);
  RunKelta(script);
  EXPECT_EQ(CellsOf(4), kTurns[0].red);
  EXPECT_TRUE(ViewsMatchGrid());
}

TEST(PickColor, TakesThePenFromUnderThePointerOrTheCursorAndWithAltTheBackground) {
  ScriptBackend script;
  Paint(script, {{{5, 6}, 4}, {{1, 1}, 2}});
  script.At(0.5).Move(CellX(5), CellY(6)).At(0.6).Key(scan::P, 0.3);
  script.At(1.0).Check([] {
    EXPECT_EQ(colors.PenColor, 4);
    EXPECT_EQ(colors.BackColor, 7);
    EXPECT_EQ(PagePixel(0, 524, 71), 4); // the pen-colour box's inner square
    EXPECT_EQ(PagePixel(0, 510, 57), 7);
  });
  // Off the canvas: the cell under the keyboard cursor (1, 1), with Alt as the background.
  script.At(1.1).Move(kOffCanvasX, kOffCanvasY).At(1.2).KeyDown(scan::Alt);
  script.At(1.3).Key(scan::P, 0.1).At(1.5).KeyUp(scan::Alt);
  script.EndAt(1.8);
  RunKelta(script);
  EXPECT_EQ(colors.PenColor, 4);
  EXPECT_EQ(colors.BackColor, 2);
  EXPECT_EQ(PagePixel(0, 510, 57), 2);
  EXPECT_EQ(PagePixel(0, 524, 71), 4);
  EXPECT_FALSE(icon.IconModified);
}

// Inks are picked like colours; the box's steps come back to the colour picked before.
TEST(PickColor, TakesAnInkAsItIs) {
  ScriptBackend script;
  Paint(script, {{{5, 6}, kInverseInk}, {{7, 6}, 2}});
  script.At(0.5).Move(CellX(7), CellY(6)).At(0.6).Key(scan::P, 0.1);
  script.At(0.9).Move(CellX(5), CellY(6)).At(1.0).Key(scan::P, 0.1);
  script.EndAt(1.4);
  RunKelta(script);
  EXPECT_EQ(colors.PenColor, kInverseInk);
  EXPECT_EQ(colors.PenBeforeInks, 2);
  EXPECT_EQ(GridCell(5, 6), kInverseInk);
}

TEST(Clipboard, CtrlCPutsThePictureAsAPngThatImportsBackToIt) {
  ScriptBackend script;
  Corner(script);
  // C held on after Ctrl is let go opens no Circle: the click then paints a cell.
  CtrlKey(script, 0.5, scan::C, 0.4);
  ClickCell(script, 1.2, 20, 20);
  script.EndAt(1.8);
  RunKelta(script);
  ASSERT_EQ(script.clipboard.kind, ClipboardKind::Png);
  ImportResult result;
  std::string error;
  ASSERT_TRUE(ImportImage(script.clipboard.bytes, ImportRules{}, result, error)) << error;
  IconPixels expected = GridPixels();
  PixelAt(expected, 19, 19) = 15; // painted after the copy
  EXPECT_EQ(result.pixels, expected);
  EXPECT_EQ(GridCell(20, 20), 7);
  // The same picture's pixels beside the PNG, for a host that makes its own.
  ASSERT_EQ(script.clipboard_rgba.size(), 32u * 32u * 4u);
  const auto rgba_at = [&](int column, int row) {
    const size_t at = (static_cast<size_t>(row) * 32 + static_cast<size_t>(column)) * 4;
    return std::vector<uint8_t>(script.clipboard_rgba.begin() + static_cast<std::ptrdiff_t>(at),
                                script.clipboard_rgba.begin() +
                                    static_cast<std::ptrdiff_t>(at + 4));
  };
  EXPECT_EQ(rgba_at(1, 0), (std::vector<uint8_t>{170, 0, 0, 255}));
  EXPECT_EQ(rgba_at(5, 5), (std::vector<uint8_t>{255, 255, 255, 255}));
}

// The browser decodes the clipboard's PNG itself and hands over its pixels.
TEST(Clipboard, CtrlVTakesAPictureTheHostDecoded) {
  ScriptBackend script;
  script.clipboard.kind = ClipboardKind::Rgba;
  script.clipboard.width = 64;
  script.clipboard.height = 64;
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      const std::vector<uint8_t> blue = {0, 0, 170, 255}, clear = {0, 0, 0, 0};
      const std::vector<uint8_t>& pixel = x < 32 ? blue : clear;
      script.clipboard.bytes.insert(script.clipboard.bytes.end(), pixel.begin(), pixel.end());
    }
  }
  CtrlKey(script, 0.5, scan::V);
  script.EndAt(1.2);
  RunKelta(script);
  EXPECT_EQ(CellsOf(1).size(), 16u * 32u);
  EXPECT_EQ(GridCell(16, 9), 1);
  EXPECT_EQ(GridCell(17, 9), kScreenInk); // see-through becomes Screen, as import makes it
  EXPECT_TRUE(ViewsMatchGrid());
}

TEST(Clipboard, CtrlVTakesAPngOrANamedFileAsOneChange) {
  ScriptBackend script;
  const IconPixels stripes = Picture(Stripes);
  script.clipboard = {ClipboardKind::Png, EncodeIconPng(stripes, 8), {}};
  CtrlKey(script, 0.5, scan::V, 0.4); // V held on after Ctrl: no flip
  script.At(1.5).Check([&] {
    EXPECT_EQ(GridPixels(), stripes);
    EXPECT_TRUE(icon.IconModified);
    EXPECT_TRUE(ViewsMatchGrid());
    const std::string file = script.Root() + "/corner.ico";
    WriteHost(file, IconFile([](int c, int r) -> uint8_t { return c == 1 && r == 1 ? 4 : 15; }));
    script.clipboard = {ClipboardKind::File, {}, file};
  });
  CtrlKey(script, 1.6, scan::V);
  script.EndAt(2.4);
  RunKelta(script);
  EXPECT_EQ(CellsOf(4), (Cells{{1, 1}}));
  EXPECT_EQ(CellsOf(15).size(), 1023u);
  EXPECT_TRUE(ViewsMatchGrid());
}

struct RefusedPaste {
  const char* name;
  ClipboardData data;
};
void PrintTo(const RefusedPaste& c, std::ostream* os) {
  *os << c.name;
}
class PasteRefused : public ::testing::TestWithParam<RefusedPaste> {};

// A short message over the canvas until a key; the picture untouched.
TEST_P(PasteRefused, ShowsAMessageAndLeavesThePicture) {
  ScriptBackend script;
  Corner(script);
  script.clipboard = GetParam().data;
  CtrlKey(script, 0.5, scan::V);
  script.At(1.0).Check([] { EXPECT_TRUE(ErrorBoxShown()); });
  script.At(1.2).Key(scan::Space, 0.05, ' ');
  script.EndAt(1.8);
  RunKelta(script);
  EXPECT_FALSE(ErrorBoxShown());
  EXPECT_EQ(CellsOf(4), (Cells{{2, 1}}));
  EXPECT_FALSE(icon.IconModified);
  EXPECT_TRUE(ViewsMatchGrid());
}

const RefusedPaste kRefusals[] = {
    {"Nothing", {ClipboardKind::Nothing, {}, {}}},
    {"NoPng", {ClipboardKind::Png, {'G', 'I', 'F', '8'}, {}}},
    {"MissingFile", {ClipboardKind::File, {}, "/no/such/file.png"}},
    {"RelativeName", {ClipboardKind::File, {}, "-"}},
    {"NoClipboard", {ClipboardKind::Unavailable, {}, "The desktop has no clipboard."}},
};
INSTANTIATE_TEST_SUITE_P(Kinds, PasteRefused, ::testing::ValuesIn(kRefusals), testing::CaseName());

class Drops : public DriveScenario {
 protected:
  void SetUp() override { WriteHost(Dir() / "STRIPES.ICO", IconFile(Stripes)); }
  // A left click on cell (9, 9): the icon is changed.
  void PaintCell(double at) {
    script_.At(at).Click(CellX(9), CellY(9)).At(at + 0.15).Move(kOffCanvasX, kOffCanvasY);
  }
  void DropAt(double at, std::vector<std::string> names) {
    script_.At(at).Check([this, names] {
      std::vector<std::string> paths;
      for (const std::string& name : names)
        paths.push_back((Dir() / name).string());
      script_.drops.push_back(paths);
    });
  }
};

// The selector then starts in its directory, and the first Save offers it: Enter writes it.
TEST_F(Drops, OpenAsTheCommandLineOpensAndTheFirstSaveWritesThem) {
  fs::create_directories(Dir() / "SUB");
  WriteHost(Dir() / "SUB" / "STRIPES.ICO", IconFile(Stripes));
  WriteHost(Dir() / "SUB" / "AAA.ICO", IconFile(Stripes)); // listed first
  DropAt(0.5, {"SUB/STRIPES.ICO"});
  script_.At(1.2).Check([this] {
    EXPECT_EQ(offered_file.dos_name, "STRIPES.ICO");
    EXPECT_EQ(fs::path(offered_file.host_path),
              fs::weakly_canonical(Dir() / "SUB" / "STRIPES.ICO"));
    EXPECT_EQ(GridPixels(), Picture(Stripes));
    EXPECT_FALSE(icon.IconModified);
    EXPECT_EQ(directory.CurrentDir, "C:\\ICONS\\SUB");
    EXPECT_TRUE(ViewsMatchGrid());
  });
  PaintCell(1.3);
  script_.At(1.7).Key(scan::S);
  script_.At(1.7 + kOpen + 0.2);
  Enter(script_);
  script_.EndAt(3.0);
  RunKelta(script_);
  EXPECT_FALSE(icon.IconModified);
  IconPixels saved = Picture(Stripes);
  PixelAt(saved, 8, 8) = 7;
  const auto file = EncodeIconFile(saved);
  EXPECT_EQ(ReadHost(Dir() / "SUB" / "STRIPES.ICO"), Bytes(file.begin(), file.end()));
  EXPECT_EQ(ReadHost(Dir() / "SUB" / "AAA.ICO"), IconFile(Stripes));
}

TEST_F(Drops, OfAChangedIconAskFirstAndCancelKeepsEverything) {
  PaintCell(0.4);
  DropAt(0.8, {"STRIPES.ICO"});
  script_.At(1.3).Check([] { EXPECT_TRUE(PromptShown()); });
  Esc(script_.At(1.4));
  // The next drop, answered No, opens.
  DropAt(2.0, {"STRIPES.ICO"});
  script_.At(2.5).Key(scan::N, 0.05, 'n');
  script_.At(1.9).Check([] {
    EXPECT_EQ(CellsOf(7), (Cells{{9, 9}}));
    EXPECT_TRUE(icon.IconModified);
    EXPECT_EQ(directory.CurrentDir, "C:\\ICONS");
  });
  script_.EndAt(3.2);
  RunKelta(script_);
  EXPECT_EQ(GridPixels(), Picture(Stripes));
  EXPECT_FALSE(icon.IconModified);
}

TEST_F(Drops, OfSeveralFilesOpenTheFirstAndSaySo) {
  DropAt(0.5, {"STRIPES.ICO", "OTHER.ICO"});
  script_.At(1.3).Check([] {
    EXPECT_TRUE(ErrorBoxShown());
    EXPECT_EQ(GridPixels(), Picture(Stripes));
  });
  script_.At(1.4).Key(scan::Space, 0.05, ' ');
  script_.EndAt(2.0);
  RunKelta(script_);
  EXPECT_FALSE(ErrorBoxShown());
  EXPECT_TRUE(ViewsMatchGrid());
}

TEST_F(Drops, ThatCannotBeReadAreReportedAndKeepThePicture) {
  WriteHost(Dir() / "NOTES.TXT", Bytes{'h', 'e', 'l', 'l', 'o'});
  PaintCell(0.4);
  DropAt(0.8, {"NOTES.TXT"});
  script_.At(1.3).Check([] {
    EXPECT_TRUE(ErrorBoxShown());
    EXPECT_FALSE(PromptShown());
  });
  script_.At(1.4).Key(scan::Space, 0.05, ' ');
  script_.EndAt(2.0);
  RunKelta(script_);
  EXPECT_EQ(CellsOf(7), (Cells{{9, 9}}));
  EXPECT_TRUE(icon.IconModified);
  EXPECT_TRUE(ViewsMatchGrid());
}

// While the file selector runs the drop waits; it opens once the selector is left.
TEST_F(Drops, WaitWhileADialogRuns) {
  script_.At(0.5).Key(scan::L, 0.05);
  DropAt(1.0, {"STRIPES.ICO"});
  script_.At(1.5).Check([] {
    EXPECT_TRUE(SelectorShown());
    EXPECT_EQ(CellsOf(15).size(), 1024u);
  });
  Esc(script_.At(1.6));
  script_.EndAt(2.5);
  RunKelta(script_);
  EXPECT_FALSE(SelectorShown());
  EXPECT_EQ(GridPixels(), Picture(Stripes));
  EXPECT_TRUE(ViewsMatchGrid());
}

} // namespace
} // namespace kelta
