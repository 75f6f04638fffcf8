// Draws Kelta's own icon in Kelta: the editor runs on the scripted device, a space ends the
// intro, the picture is made with the editor's own keys and tools (fill, rectangle, line, a
// click for a pixel) and Save Icon, and the file Save wrote is copied out once the picture is
// cell for cell the 32 x 32 table of assets/icon. The picture: a pencil over a gridded sheet
// with a painted heart, on one background that a single fill in the Screen ink makes, so that
// the desktop shows through round it. The program's own file (for the intro's pictures) is the
// built kelta. With a fourth argument the run is recorded there too, for the README's
// timelapse of it (and quits at the end, so the recording is whole).
// Usage: kelta_draw_icon KELTA_EXECUTABLE TABLE OUTPUT.ICO [RUN.kelta-rec]
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "app/main_loop.h"
#include "app/replay_command.h"
#include "icon/icon_file.h"
#include "icon/icon_grid.h"
#include "icon_table.h"
#include "platform/scancodes.h"
#include "platform/script/script_backend.h"

namespace {

using kelta::ScriptBackend;
using kelta::ScriptOptions;
namespace scan = kelta::scan;

constexpr double kIntroKey = 0.2; // virtual seconds
constexpr double kStart = 6.0;    // the editor is up long before this
constexpr uint8_t kAltFlag = 8;   // in the BIOS shift-flags byte

// The sheet, in pixels from 0: its frame, a grid line every kPitch pixels inside, the heart's
// cells painted; the rest of the table (the pencil) is drawn as diagonal strokes over it.
constexpr int kFrame = 0, kSheet = 15, kGridLine = 7, kPaint = 12;
constexpr int kSheetLeft = 1, kSheetTop = 6, kPitch = 4, kCells = 6;
constexpr int kSheetRight = kSheetLeft + kPitch * kCells,
              kSheetBottom = kSheetTop + kPitch * kCells;
constexpr const char* kHeart[kCells] = {"......", ".X.X..", "XXXXX.", "XXXXX.", ".XXX..", "..X..."};

int CellX(int column) {
  return 14 * column + 23;
}
int CellY(int row) {
  return 14 * row + 8;
}

// F1..F10 for the colours 0..9, 1..6 for 10..15, 7 and 8 for the inks.
uint8_t ColorKey(int color) {
  if (color == kelta::kScreenInk) return static_cast<uint8_t>(scan::Digit1 + 6);
  if (color == kelta::kInverseInk) return static_cast<uint8_t>(scan::Digit1 + 7);
  return color < 10 ? static_cast<uint8_t>(scan::F1 + color)
                    : static_cast<uint8_t>(scan::Digit1 + color - 10);
}

class Drawing {
 public:
  explicit Drawing(ScriptBackend& script) : script_(script) {}

  // A colour (or ink) key: pen and background colour both.
  void Colors(int color) { Key(ColorKey(color)); }
  // Alt with a colour key: the background colour only.
  void Background(int color) {
    script_.At(t_).Shift(kAltFlag);
    t_ += 0.05;
    Key(ColorKey(color));
    script_.At(t_).Shift(0);
    t_ += 0.1;
  }
  // F with the pointer on a cell: the region under it in the pen colour.
  void Fill(int column, int row) {
    script_.At(t_).Move(CellX(column), CellY(row));
    t_ += 0.1;
    Key(scan::F);
    Park();
  }
  // The rectangle tool with a left click on one corner and a right click on the other: a
  // frame in the pen colour filled with the background colour.
  void Rectangle(int c1, int r1, int c2, int r2) {
    Key(scan::R);
    Click(c1, r1, 1);
    Click(c2, r2, 2);
    Park();
  }
  // The line tool: a left click on each end.
  void Line(int c1, int r1, int c2, int r2) {
    Key(scan::D);
    Click(c1, r1, 1);
    Click(c2, r2, 1);
    Park();
  }
  // A left click on the canvas: one pixel in the pen colour.
  void Pixel(int column, int row) {
    Click(column, row, 1);
    Park();
  }
  // Save Icon: S, F for the name field, the name, Enter.
  void Save(const char* name) {
    Key(scan::S);
    t_ += 0.4;
    Key(scan::F);
    script_.At(t_).Type(name);
    t_ = script_.Cursor() + 0.2;
    Key(scan::Enter, 13);
    t_ += 1.0;
    script_.EndAt(t_);
  }
  void Quit() {
    Key(scan::Esc);
    t_ += 2.0;
    script_.EndAt(t_);
  }

 private:
  void Key(uint8_t code, uint8_t ch = 0) {
    script_.At(t_).Key(code, 0.05, ch);
    t_ += 0.3;
  }
  void Click(int column, int row, uint16_t button) {
    script_.At(t_).Move(CellX(column), CellY(row));
    script_.At(t_ + 0.05).Buttons(button);
    script_.At(t_ + 0.2).Buttons(0);
    t_ += 0.5;
  }
  void Park() {
    script_.At(t_).Move(8, 470);
    t_ += 0.3;
  }

  ScriptBackend& script_;
  double t_ = kStart;
};

// What the sheet's steps leave at a pixel (from 0), before the strokes over it.
int SheetColor(int background, int x, int y) {
  if (x < kSheetLeft || x > kSheetRight || y < kSheetTop || y > kSheetBottom) return background;
  if (x == kSheetLeft || x == kSheetRight || y == kSheetTop || y == kSheetBottom) return kFrame;
  if ((x - kSheetLeft) % kPitch == 0 || (y - kSheetTop) % kPitch == 0) return kGridLine;
  return kHeart[(y - kSheetTop) / kPitch][(x - kSheetLeft) / kPitch] == 'X' ? kPaint : kSheet;
}

// The background, the sheet, its grid and the heart, with the real tools.
void DrawSheet(Drawing& drawing, int background) {
  drawing.Colors(background);
  drawing.Fill(1, 1);
  drawing.Colors(kFrame);
  drawing.Background(kSheet);
  drawing.Rectangle(kSheetLeft + 1, kSheetTop + 1, kSheetRight + 1, kSheetBottom + 1);
  drawing.Colors(kGridLine);
  for (int i = 1; i < kCells; ++i) {
    const int column = kSheetLeft + kPitch * i + 1, row = kSheetTop + kPitch * i + 1;
    drawing.Line(column, kSheetTop + 2, column, kSheetBottom);
    drawing.Line(kSheetLeft + 2, row, kSheetRight, row);
  }
  drawing.Colors(kPaint);
  for (int j = 0; j < kCells; ++j) {
    for (int i = 0; i < kCells; ++i) {
      if (kHeart[j][i] == 'X')
        drawing.Fill(kSheetLeft + kPitch * i + 2, kSheetTop + kPitch * j + 2);
    }
  }
}

// Whatever the table has over the sheet, as strokes along the rising diagonals (the pencil's
// direction): each run of one colour a line, a lone pixel a click.
void DrawStrokes(Drawing& drawing, const kelta_tools::IconTable& table, int background) {
  const int side = table.side;
  for (int sum = 0; sum <= 2 * (side - 1); ++sum) {
    for (int x = std::max(0, sum - side + 1); x <= std::min(sum, side - 1); ++x) {
      const int color = table.At(x, sum - x);
      if (color == SheetColor(background, x, sum - x)) continue;
      int end = x;
      while (end + 1 <= std::min(sum, side - 1) && table.At(end + 1, sum - end - 1) == color &&
             color != SheetColor(background, end + 1, sum - end - 1))
        ++end;
      drawing.Colors(color);
      if (end == x) {
        drawing.Pixel(x + 1, sum - x + 1);
      } else {
        drawing.Line(x + 1, sum - x + 1, end + 1, sum - end + 1);
      }
      x = end;
    }
  }
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 4 && argc != 5) {
    std::fprintf(stderr, "usage: %s KELTA_EXECUTABLE TABLE OUTPUT.ICO [RUN.kelta-rec]\n", argv[0]);
    return 2;
  }
  kelta_tools::IconTable table;
  if (!kelta_tools::ReadIconTable(argv[2], table)) return 1;
  if (table.side != kelta::kIconSide) {
    std::fprintf(stderr, "%s: %s is not a 32 x 32 table\n", argv[0], argv[2]);
    return 1;
  }
  ScriptOptions options;
  options.own_executable = argv[1];
  ScriptBackend script(options);
  script.At(kIntroKey).Key(scan::Space, 0.04, ' ');

  Drawing drawing(script);
  const int background = table.At(0, 0);
  DrawSheet(drawing, background);
  DrawStrokes(drawing, table, background);
  drawing.Save("kelta");

  if (argc == 5) {
    drawing.Quit();
    kelta::ResetProgramState();
    if (kelta::RunRecorded({}, argv[4], {}, script, stderr) != 0) return 1;
  } else {
    kelta::RunScripted(script, [] {
      kelta::ResetProgramState();
      kelta::KeltaMain();
    });
  }

  int wrong = 0;
  for (int column = 1; column <= 32; ++column) {
    for (int row = 1; row <= 32; ++row) {
      if (kelta::GridCell(column, row) != table.At(column - 1, row - 1)) ++wrong;
    }
  }
  if (wrong != 0) {
    std::fprintf(stderr, "%s: %d cells differ from %s\n", argv[0], wrong, argv[2]);
    return 1;
  }
  const std::filesystem::path saved = std::filesystem::path(script.Root()) / "KELTA.ICO";
  std::ifstream in(saved, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() != static_cast<size_t>(kelta::kIconFileSize)) {
    std::fprintf(stderr, "%s: Save wrote %zu bytes, not %d\n", argv[0], bytes.size(),
                 static_cast<int>(kelta::kIconFileSize));
    return 1;
  }
  std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) {
    std::fprintf(stderr, "%s: %s could not be written\n", argv[0], argv[3]);
    return 1;
  }
  return 0;
}
