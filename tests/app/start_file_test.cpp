// kelta FILE through the real start-up and main loop: a file in Kelta's own layout opens as
// Load Icon reads it, any other layout or a PNG is converted and counts as changed, a new
// name is offered by the first Save, an unreadable file shows the load error box; and
// --no-intro goes straight to the editor.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "dialogs/directory_model.h"
#include "dialogs/selector_script.h"
#include "dialogs/selector_views.h"
#include "icon/image_import.h"
#include "icon/png_export.h"
#include "support/kelta_run.h"

namespace kelta {
namespace {

using namespace testing;

std::vector<uint8_t> Cells(uint8_t (*color)(int, int)) {
  std::vector<uint8_t> cells;
  for (int r = 1; r <= 32; ++r) {
    for (int c = 1; c <= 32; ++c)
      cells.push_back(color(c, r));
  }
  return cells;
}

uint8_t White(int, int) {
  return 15;
}

// The canvas shows the grid: every cell's interior in its colour (but the cursor's, which
// holds the cursor mark) and the preview pixel for pixel.
bool CanvasShowsGrid() {
  for (int r = 1; r <= 32; ++r) {
    for (int c = 1; c <= 32; ++c) {
      if (PagePixel(0, 572 + c, 55 + r) != GridCell(c, r)) return false;
      if ((c != 1 || r != 1) && CellPixel(c, r) != GridCell(c, r)) return false;
    }
  }
  return true;
}

Bytes Seed(const char* name) {
  return ReadHost(fs::path(KELTA_SOURCE_DIR) / "tests/fuzz/seeds/image_decode_fuzz" / name);
}

// A drive C: of its own with /ICONS as the current directory, and what the editor showed.
struct Drive {
  ScriptBackend script{Options()};
  static ScriptOptions Options() {
    ScriptOptions options;
    options.current_dir = "/ICONS";
    return options;
  }
  Drive() { fs::create_directories(Dir()); }
  fs::path Dir() { return fs::path(script.HostCurrentDir()); }

  struct Seen {
    std::vector<uint8_t> cells;
    bool modified = true;
    bool canvas_shows_grid = false;
    bool error_box = false;
    std::string current_dir;
  };
  Seen seen;

  // Looks at the editor at t (the intro is over at 0).
  void LookAt(double t) {
    script.At(t).Check([this] {
      seen.cells = IconCells();
      seen.modified = icon.IconModified;
      seen.canvas_shows_grid = CanvasShowsGrid();
      seen.error_box = ErrorBoxShown();
      seen.current_dir = directory.CurrentDir;
    });
  }
  int Start(const std::string& file, double end_at) {
    EditorOptions options;
    options.file = file;
    script.EndAt(end_at);
    return RunKelta(script, options);
  }
};

// Kelta's own layout, whole or cut short, loads exactly as Load Icon loads it, unchanged:
// Esc quits at once and the file stays as it was.
TEST(StartFile, KeltaLayoutOpensAsLoadIconReadsItUnchanged) {
  const Bytes whole = IconFile(Stripes);
  const Bytes cut(whole.begin(), whole.begin() + kIconFileHeaderSize + 16 * 20);
  std::vector<uint8_t> cut_cells = Cells(Stripes);
  std::fill(cut_cells.begin(), cut_cells.begin() + 32 * 12, 15); // the bottom rows come first
  struct Case {
    const char* name;
    Bytes bytes;
    std::vector<uint8_t> cells;
  };
  for (const Case& c : {Case{"whole", whole, Cells(Stripes)}, Case{"short", cut, cut_cells}}) {
    SCOPED_TRACE(c.name);
    Drive run;
    const fs::path file = run.Dir() / "art" / "Fish.ico";
    WriteHost(file, c.bytes);
    run.LookAt(0.5);
    run.script.At(0.6);
    Esc(run.script);
    EXPECT_EQ(run.Start("art/Fish.ico", 3.0), 0); // no prompt held it
    EXPECT_EQ(run.seen.cells, c.cells);
    EXPECT_TRUE(run.seen.canvas_shows_grid);
    EXPECT_FALSE(run.seen.modified);
    EXPECT_EQ(run.seen.current_dir, "C:\\ICONS\\ART");
    EXPECT_EQ(ReadHost(file), c.bytes);
  }
}

// Any other layout, or a PNG, is converted as `kelta import` converts it and counts as
// changed: Quit asks, and No leaves the original as it was.
TEST(StartFile, OtherLayoutsAndPngAreConvertedAndCountAsChanged) {
  IconPixels stripes{};
  for (int r = 0; r < 32; ++r) {
    for (int c = 0; c < 32; ++c)
      PixelAt(stripes, c, r) = Stripes(c + 1, r + 1);
  }
  const std::vector<uint8_t> png = EncodeIconPng(stripes, 1);
  struct Case {
    const char* name;
    Bytes bytes;
  };
  for (const Case& c :
       {Case{"bits32.ico", Seed("bits32.ico")}, Case{"png-inside.ico", Seed("png-inside.ico")},
        Case{"sizes.ico", Seed("sizes.ico")}, Case{"stripes.png", png}}) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.bytes.empty());
    ImportResult expected;
    std::string error;
    ASSERT_TRUE(ImportImage(c.bytes, {}, expected, error)) << error;
    Drive run;
    const fs::path file = run.Dir() / c.name;
    WriteHost(file, c.bytes);
    run.LookAt(0.5);
    bool asked = false;
    run.script.At(0.6);
    Esc(run.script);
    run.script.At(1.2).Check([&] { asked = PromptShown(); });
    run.script.At(1.3).Key(scan::N);
    EXPECT_EQ(run.Start(file.string(), 3.0), 0);
    std::vector<uint8_t> cells(expected.pixels.begin(), expected.pixels.end());
    EXPECT_EQ(run.seen.cells, cells);
    EXPECT_TRUE(run.seen.canvas_shows_grid);
    EXPECT_TRUE(run.seen.modified);
    EXPECT_TRUE(asked);
    EXPECT_EQ(ReadHost(file), c.bytes);
    if (std::string(c.name) == "stripes.png") {
      EXPECT_EQ(cells, Cells(Stripes));
    }
  }
}

// A converted picture is not what its file holds: painting and undoing back to it still
// leaves the icon changed, so Quit asks.
TEST(StartFile, UndoingBackToAConvertedPictureStillAsks) {
  Drive run;
  const fs::path file = run.Dir() / "bits32.ico";
  WriteHost(file, Seed("bits32.ico"));
  run.script.At(0.5).Click(CellX(5), CellY(5)).At(0.65).Move(kOffCanvasX, kOffCanvasY);
  run.script.At(1.0).KeyDown(scan::Ctrl).At(1.05).Key(scan::Z, 0.05, 26).At(1.15).KeyUp(scan::Ctrl);
  run.LookAt(1.5);
  bool asked = false;
  run.script.At(1.6);
  Esc(run.script);
  run.script.At(2.2).Check([&] { asked = PromptShown(); });
  run.script.At(2.3).Key(scan::N);
  EXPECT_EQ(run.Start(file.string(), 4.0), 0);
  EXPECT_TRUE(run.seen.modified);
  EXPECT_TRUE(asked);
}

// A name that does not exist starts a white icon; the first Save offers its DOS name in its
// directory (Enter takes it although another file is listed) and writes the file by the name
// it was given. Choosing a listed file instead saves there.
TEST(StartFile, NewNameIsOfferedByTheFirstSave) {
  struct Case {
    const char* name;
    const char* given;
    const char* offered;
    bool pick_listed; // click the listed file, then OK
    const char* written;
  };
  for (const Case& c :
       {Case{"short name", "new.ico", "NEW.ICO", false, "new.ico"},
        Case{"long name", "Brand new icon.ico", "BRANDN~1.ICO", false, "Brand new icon.ico"},
        Case{"listed file chosen", "new.ico", "NEW.ICO", true, "other.ico"}}) {
    SCOPED_TRACE(c.name);
    Drive run;
    const Bytes other = IconFile(Stripes);
    WriteHost(run.Dir() / "other.ico", other);
    run.LookAt(0.3);
    run.script.At(0.5).Key(scan::S);
    std::string field;
    bool field_shown = false;
    run.script.At(0.85).Check([&] {
      field = dialog.NameField;
      // The text in the field is as long as the offered name: not the listed file's.
      const int end = 160 + 8 * static_cast<int>(field.size());
      field_shown = ColorsIn(160, 78, end - 1, 86).size() > 1 &&
                    ColorsIn(end, 78, 263, 86) == std::set<int>{15};
    });
    if (c.pick_listed) {
      run.script.At(0.5 + kOpen).Click(FileRowX(), RowY(0));
      run.script.At(1.5).Click(kOkX, kOkY);
    } else {
      run.script.At(0.5 + kOpen);
      Enter(run.script);
    }
    run.script.At(2.5);
    Esc(run.script);
    EXPECT_EQ(run.Start(c.given, 4.0), 0);
    EXPECT_EQ(field, c.offered);
    EXPECT_TRUE(field_shown);
    EXPECT_EQ(run.seen.cells, Cells(White));
    EXPECT_FALSE(run.seen.modified);
    EXPECT_EQ(run.seen.current_dir, "C:\\ICONS");
    Bytes white = IconFile(White);
    EXPECT_EQ(ReadHost(run.Dir() / c.written), white);
    EXPECT_EQ(fs::exists(run.Dir() / c.given), !c.pick_listed);
    if (!c.pick_listed) {
      EXPECT_EQ(ReadHost(run.Dir() / "other.ico"), other);
    }
    EXPECT_FALSE(fs::exists(run.Dir() / "NEW.ICO"));
  }
}

// After kelta FILE, painting, S and Enter write FILE itself, whatever sorts first beside it:
// FILE as the kernel opens it (a link's ".." is the link target's parent), a PNG as an .ico
// beside it, a file whose folder is too deep for a DOS path back where it is (stderr says
// so). Nothing else in either folder changes.
TEST(StartFile, FirstSaveWritesTheFileThatOpened) {
  std::string deep = "deep";
  for (int i = 0; i < 30; ++i)
    deep += "/abcdefgh";
  struct Case {
    const char* name;
    std::string given;   // relative to C:\ICONS
    std::string file;    // the file that opens, relative to the root
    std::string written; // what Save writes, relative to the root
    const char* dir;     // CurrentDir as the selector starts
    bool png;
  };
  for (const Case& c : {
           Case{"beside others", "MID.ICO", "ICONS/MID.ICO", "ICONS/MID.ICO", "C:\\ICONS", false},
           Case{"through a link", "link/../x.ico", "other/x.ico", "other/x.ico", "C:\\OTHER",
                false},
           Case{"a png", "pic.png", "ICONS/pic.png", "ICONS/pic.ico", "C:\\ICONS", true},
           Case{"too deep", "../" + deep + "/fish.ico", deep + "/fish.ico", deep + "/fish.ico",
                "C:\\ICONS", false},
       }) {
    SCOPED_TRACE(c.name);
    Drive run;
    const fs::path root = run.script.Root();
    fs::create_directories(root / "other" / "inner");
    fs::create_directory_symlink(root / "other" / "inner", run.Dir() / "link");
    const Bytes other = IconFile(White);
    for (const char* name : {"AAA.ICO", "ZZZ.ICO", "x.ico"})
      WriteHost(run.Dir() / name, other);
    WriteHost(root / "other" / "AAA.ICO", other);
    IconPixels stripes{};
    for (int r = 0; r < 32; ++r) {
      for (int col = 0; col < 32; ++col)
        PixelAt(stripes, col, r) = Stripes(col + 1, r + 1);
    }
    const Bytes original = c.png ? EncodeIconPng(stripes, 1) : IconFile(Stripes);
    WriteHost(root / c.file, original);
    std::map<fs::path, Bytes> before;
    for (const auto& entry : fs::recursive_directory_iterator(root))
      if (entry.is_regular_file()) before[entry.path()] = ReadHost(entry.path());

    run.script.At(0.5).Click(CellX(5), CellY(5)).At(0.65).Move(kOffCanvasX, kOffCanvasY);
    run.LookAt(0.8);
    run.script.At(1.0).Key(scan::S);
    std::string field;
    run.script.At(1.0 + kOpen).Check([&] { field = dialog.NameField; });
    run.script.At(1.0 + kOpen + 0.05);
    Enter(run.script);
    run.script.At(2.5);
    Esc(run.script);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(run.Start(c.given, 4.0), 0) << "no question: the save cleared the change";
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(run.seen.current_dir, c.dir);
    EXPECT_EQ(field, DosNameInHostDir((root / c.written).parent_path().string(),
                                      (root / c.written).filename().string()));
    EXPECT_EQ(ReadHost(root / c.written), IconFile([](int col, int r) {
                return col == 5 && r == 5 ? uint8_t{7} : Stripes(col, r);
              }));
    for (const auto& [path, bytes] : before) {
      if (path != root / c.written) {
        EXPECT_EQ(ReadHost(path), bytes) << path;
      }
    }
    EXPECT_EQ(said.find("has no DOS path") != std::string::npos, std::string(c.name) == "too deep")
        << said;
  }
}

// A file neither way can read shows the load error box; a key then leaves a white icon that
// counts as unchanged.
TEST(StartFile, UnreadableFileShowsTheLoadErrorBox) {
  struct Case {
    const char* name;
    const char* given;
  };
  for (const Case& c : {Case{"text", "notes.ico"}, Case{"directory", "art"},
                        Case{"in a missing directory", "gone/new.ico"}}) {
    SCOPED_TRACE(c.name);
    Drive run;
    WriteHost(run.Dir() / "notes.ico", Bytes{'h', 'e', 'l', 'l', 'o', '\n'});
    fs::create_directories(run.Dir() / "art");
    bool box = false;
    run.script.At(0.5).Check([&] { box = ErrorBoxShown(); });
    run.script.At(0.6).Key(scan::Space, 0.05, ' ');
    run.LookAt(1.0);
    run.script.At(1.1);
    Esc(run.script);
    EXPECT_EQ(run.Start(c.given, 2.0), 0);
    EXPECT_TRUE(box);
    EXPECT_FALSE(run.seen.error_box);
    EXPECT_EQ(run.seen.cells, Cells(White));
    EXPECT_TRUE(run.seen.canvas_shows_grid);
    EXPECT_FALSE(run.seen.modified);
  }
}

// --no-intro: the editor is there without a key; without it the intro waits for one.
TEST(StartFile, NoIntroGoesStraightToTheEditor) {
  for (const bool no_intro : {true, false}) {
    SCOPED_TRACE(no_intro ? "--no-intro" : "intro");
    ScriptBackend script;
    bool editor = false;
    script.At(1.0).Check([&] { editor = CanvasShowsGrid() && IconCells() == Cells(White); });
    script.EndAt(1.5);
    KeltaHost host(script, false);
    ResetProgramState();
    main_loop.Options.no_intro = no_intro;
    RunScripted(host, [] { KeltaMain(); });
    EXPECT_EQ(editor, no_intro);
  }
}

} // namespace
} // namespace kelta
