// Writes the README's pictures of the main screen: Kelta runs on the scripted device, a space
// ends the intro, a small face is painted with the mouse and the keys, and the shown screen
// is saved as a PNG. With "inks", the face's surroundings are then filled with Screen and its
// eyes with Inverse, the pen Inverse on a Screen background, the cursor on a Screen cell. The
// program's own file (for the intro's pictures) is the built kelta.
// Usage: kelta_screenshot KELTA_EXECUTABLE OUTPUT.png [inks]
#include <cmath>
#include <cstdio>
#include <string_view>
#include <vector>

#include "app/main_loop.h"
#include "platform/graphics.h"
#include "platform/scancodes.h"
#include "platform/script/script_backend.h"

namespace {

using kelta::ScriptBackend;
using kelta::ScriptOptions;

constexpr double kIntroKey = 0.2; // virtual seconds
constexpr double kStep = 0.03;    // between scripted events
constexpr double kLookEvery = 0.01;
constexpr double kLongestStartUp = 30;

int CellX(int column) {
  return 14 * column + 23;
}
int CellY(int row) {
  return 14 * row + 8;
}

struct Cell {
  int column, row;
};

// An 8-connected ring, so that a 4-connected fill inside it stays inside.
std::vector<Cell> Ring(int cx, int cy, int radius) {
  std::vector<Cell> cells;
  int x = radius, y = 0, err = 1 - radius;
  while (x >= y) {
    for (auto [dx, dy] :
         {std::pair{x, y}, {y, x}, {-y, x}, {-x, y}, {-x, -y}, {-y, -x}, {y, -x}, {x, -y}}) {
      cells.push_back({cx + dx, cy + dy});
    }
    ++y;
    if (err < 0) {
      err += 2 * y + 1;
    } else {
      --x;
      err += 2 * (y - x) + 1;
    }
  }
  return cells;
}

// Paints the cells with the left button held, one pointer move each.
double Paint(ScriptBackend& script, double t, const std::vector<Cell>& cells) {
  script.At(t).Move(CellX(cells[0].column), CellY(cells[0].row)).Buttons(1);
  for (const Cell& cell : cells) {
    t += kStep;
    script.At(t).Move(CellX(cell.column), CellY(cell.row));
  }
  t += kStep;
  script.At(t).Buttons(0);
  return t + kStep;
}

double PressKey(ScriptBackend& script, double t, uint8_t code) {
  script.At(t).Key(code, 0.04);
  return t + 0.1;
}

void Run(ScriptBackend& script) {
  kelta::RunScripted(script, [] {
    kelta::ResetProgramState();
    kelta::KeltaMain();
  });
}

// The main screen is up once its New Icon button is drawn raised under the working colours.
bool MainScreenShown() {
  return kelta::ShownColor(15) == 0xFFFFFF && kelta::ShownColor(7) == 0xAAAAAA &&
         kelta::PagePixel(0, 496, 385) == 15 && kelta::PagePixel(0, 555, 397) == 8;
}

// When, after the space that ends the intro, the editor is ready for input; < 0 if never.
double StartUpEnd(const ScriptOptions& options) {
  ScriptBackend script(options);
  double shown = -1;
  script.At(kIntroKey).Key(kelta::scan::Space, 0.04, ' ');
  for (double t = kIntroKey; t < kLongestStartUp; t += kLookEvery) {
    script.At(t).Check([&shown, t] {
      if (!MainScreenShown()) return;
      shown = t;
      throw kelta::ScriptFinished{}; // nothing more to learn from this run
    });
  }
  Run(script);
  return shown;
}

} // namespace

int main(int argc, char** argv) {
  const bool inks = argc == 4 && std::string_view(argv[3]) == "inks";
  if (argc != 3 && !inks) {
    std::fprintf(stderr, "usage: %s KELTA_EXECUTABLE OUTPUT.png [inks]\n", argv[0]);
    return 2;
  }
  ScriptOptions options;
  options.own_executable = argv[1];
  double ready = StartUpEnd(options);
  if (ready < 0) {
    std::fprintf(stderr, "%s: the main screen never appeared\n", argv[0]);
    return 1;
  }
  ScriptBackend script(options);
  script.At(kIntroKey).Key(kelta::scan::Space, 0.04, ' ');
  double t = ready + 0.3;
  t = PressKey(script, t, kelta::scan::F1); // black
  t = Paint(script, t, Ring(16, 16, 11));
  t = Paint(script, t, {{12, 12}, {13, 12}, {13, 13}, {12, 13}});
  t = Paint(script, t, {{19, 12}, {20, 12}, {20, 13}, {19, 13}});
  t = Paint(script, t,
            {{10, 18},
             {11, 19},
             {12, 20},
             {13, 21},
             {14, 21},
             {15, 21},
             {16, 21},
             {17, 21},
             {18, 21},
             {19, 20},
             {20, 19},
             {21, 18}});
  t = PressKey(script, t, kelta::scan::Digit1 + 4); // yellow
  script.At(t).Click(CellX(16), CellY(8), 2);       // the right button fills
  t += 0.3;
  if (inks) {
    t = PressKey(script, t, kelta::scan::Digit1 + 6); // Screen
    script.At(t).Click(CellX(2), CellY(2), 2);        // around the face
    t += 0.5;
    t = PressKey(script, t, kelta::scan::Digit1 + 7); // Inverse
    script.At(t).Click(CellX(12), CellY(12), 2);
    t += 0.2;
    script.At(t).Click(CellX(19), CellY(12), 2);
    t += 0.2;
    script.At(t).Move(8, 470);
    t += 0.1;
    for (int i = 0; i < 3; ++i) // the cursor from (1, 1) onto the Screen at (4, 1)
      t = PressKey(script, t, kelta::scan::Right) + 0.1;
    script.At(t).Shift(8); // Alt: Screen as the background only
    t = PressKey(script, t + kStep, kelta::scan::Digit1 + 6);
    script.At(t).Shift(0);
  } else {
    script.At(t).Shift(8); // Alt: the background colour only
    t = PressKey(script, t + kStep, kelta::scan::F1 + 9);
    script.At(t).Shift(0).Move(8, 470);
  }
  std::vector<uint32_t> frame;
  script.At(t + 0.3).Check([&] { frame = kelta::CaptureScreen(); });
  script.EndAt(t + 0.5);
  Run(script);
  if (frame.empty() || !kelta::WritePng(argv[2], frame)) {
    std::fprintf(stderr, "%s: no screen written\n", argv[0]);
    return 1;
  }
  return 0;
}
