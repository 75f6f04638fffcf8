// Draws Kelta's own icon in Kelta: the editor runs on the scripted device, a space ends the
// intro, the picture is made with the editor's own keys, fill, rectangle tool and Save Icon,
// and the file Save wrote is copied out. The picture: the sixteen colours as a 4 x 4 palette
// of framed squares on a light grey panel, on dark blue. The program's own file (for the
// intro's pictures) is the built kelta.
// Usage: kelta_draw_icon KELTA_EXECUTABLE OUTPUT.ICO
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "app/main_loop.h"
#include "icon/icon_file.h"
#include "icon/icon_grid.h"
#include "platform/scancodes.h"
#include "platform/script/script_backend.h"

namespace {

using kelta::ScriptBackend;
using kelta::ScriptOptions;
namespace scan = kelta::scan;

constexpr double kIntroKey = 0.2; // virtual seconds
constexpr double kStart = 6.0;    // the editor is up long before this
constexpr uint8_t kAltFlag = 8;   // in the BIOS shift-flags byte

constexpr int kBackground = 1; // dark blue
constexpr int kPanel = 7;      // light grey
constexpr int kFrame = 0;      // black
// The palette squares, five cells a side, two apart, one cell inside the panel's frame.
constexpr int kPanelFirst = 2, kPanelLast = 31;
constexpr int kSquareFirst = 4, kSquareSide = 5, kSquareStep = 7;

int CellX(int column) {
  return 14 * column + 23;
}
int CellY(int row) {
  return 14 * row + 8;
}

uint8_t ColorKey(int color) {
  return color < 10 ? static_cast<uint8_t>(scan::F1 + color)
                    : static_cast<uint8_t>(scan::Digit1 + color - 10);
}

class Drawing {
 public:
  explicit Drawing(ScriptBackend& script) : script_(script) {}

  // A colour key: pen and background colour both.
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

// The picture the script draws, cell by cell, to check the run against.
int Intended(int column, int row) {
  if (column < kPanelFirst || column > kPanelLast || row < kPanelFirst || row > kPanelLast)
    return kBackground;
  if (column == kPanelFirst || column == kPanelLast || row == kPanelFirst || row == kPanelLast)
    return kFrame;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      int c1 = kSquareFirst + kSquareStep * i, r1 = kSquareFirst + kSquareStep * j;
      int c2 = c1 + kSquareSide - 1, r2 = r1 + kSquareSide - 1;
      if (column < c1 || column > c2 || row < r1 || row > r2) continue;
      if (column == c1 || column == c2 || row == r1 || row == r2) return kFrame;
      return 4 * j + i;
    }
  }
  return kPanel;
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s KELTA_EXECUTABLE OUTPUT.ICO\n", argv[0]);
    return 2;
  }
  ScriptOptions options;
  options.own_executable = argv[1];
  ScriptBackend script(options);
  script.At(kIntroKey).Key(scan::Space, 0.04, ' ');

  Drawing drawing(script);
  drawing.Colors(kBackground);
  drawing.Fill(1, 1);
  drawing.Colors(kFrame);
  drawing.Background(kPanel);
  drawing.Rectangle(kPanelFirst, kPanelFirst, kPanelLast, kPanelLast);
  for (int color = 0; color < 16; ++color) {
    int c1 = kSquareFirst + kSquareStep * (color % 4),
        r1 = kSquareFirst + kSquareStep * (color / 4);
    drawing.Colors(kFrame);
    drawing.Background(color);
    drawing.Rectangle(c1, r1, c1 + kSquareSide - 1, r1 + kSquareSide - 1);
  }
  drawing.Save("kelta");

  kelta::RunScripted(script, [] {
    kelta::ResetProgramState();
    kelta::KeltaMain();
  });

  int wrong = 0;
  for (int column = 1; column <= 32; ++column) {
    for (int row = 1; row <= 32; ++row) {
      if (kelta::GridCell(column, row) != Intended(column, row)) ++wrong;
    }
  }
  if (wrong != 0) {
    std::fprintf(stderr, "%s: %d cells differ from the intended picture\n", argv[0], wrong);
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
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) {
    std::fprintf(stderr, "%s: %s could not be written\n", argv[0], argv[2]);
    return 1;
  }
  return 0;
}
