// Pen and background colours chosen by keys and palette presses through the real main loop,
// the palette hit test, and the display palette: mirroring, start-up colours and blanking.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <vector>

#include "app/main_screen.h"
#include "canvas/colors.h"
#include "platform/scancodes.h"
#include "support/case_names.h"
#include "support/kelta_run.h"

namespace kelta {
namespace {

using testing::OnGraphicsScreen;
using testing::RunKelta;

// The pen-colour box: outer square BackColor, inner square PenColor.
int OuterSquare() {
  // This point lies in the band, five pixels wide, between the box's outer edge (x 509 to 540, y
  // 56 to 87) and the inner square (x 514 to 535, y 61 to 82), so it shows the background colour
  // alone.
  return PagePixel(0, 511, 58);
}
int InnerSquare() {
  return PagePixel(0, 524, 71);
}

// Both colours chosen, and the pen-colour box showing them.
void ExpectColors(int pen, int back) {
  EXPECT_EQ(colors.PenColor, pen);
  EXPECT_EQ(colors.BackColor, back);
  EXPECT_EQ(InnerSquare(), pen);
  EXPECT_EQ(OuterSquare(), back);
}

// One key press and the colours expected after it. Pen and background both start as 7, so a pen of
// 7 in an Alt case means that the pen was left alone.
struct KeyCase {
  const char* name;
  uint8_t code;
  bool alt;
  int pen;
  int back;
};

// GoogleTest finds this overload through the parameter's namespace and prints the case name in
// failure messages instead of the struct's raw bytes.
void PrintTo(const KeyCase& c, std::ostream* os) {
  *os << c.name;
}

class ColorKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(ColorKeys, ChooseTheColourAndShowItInTheBox) {
  const KeyCase c = GetParam();
  ScriptBackend script;
  // Alt goes down before the key and is let go at 0.8, after the key is up at 0.65, so the whole
  // key press happens with Alt held.
  if (c.alt) script.At(0.5).Shift(8);
  script.At(0.6).Key(c.code, 0.05);
  script.At(0.8).Shift(0);
  script.EndAt(1.0);
  RunKelta(script);
  ExpectColors(c.pen, c.back);
  // The key's palette cell only flashed: it is raised again.
  int x1 = 496 + 30 * (c.back % 4), y1 = 258 + 30 * (c.back / 4);
  // The cell is located from the background, not the pen, because with Alt the pen keeps 7 while
  // the background still takes the key's colour. For AltKey3, colour 12 is row 3, column 0, so x1
  // = 496 and y1 = 348. White at the top left and dark grey at the bottom right make the raised
  // bevel.
  EXPECT_EQ(PagePixel(0, x1 + 1, y1 + 1), 15);
  EXPECT_EQ(PagePixel(0, x1 + 27, y1 + 27), 8);
}

// F1 to F10 give colours 0 to 9 and the digits 1 to 6 give 10 to 15, so the cases take both ends
// of each run.
INSTANTIATE_TEST_SUITE_P(Keys, ColorKeys,
                         ::testing::Values(KeyCase{"F1", scan::F1, false, 0, 0},
                                           KeyCase{"F5", scan::F1 + 4, false, 4, 4},
                                           KeyCase{"AltF5", scan::F1 + 4, true, 7, 4},
                                           KeyCase{"F10", scan::F10, false, 9, 9},
                                           KeyCase{"Key1", scan::Digit1, false, 10, 10},
                                           KeyCase{"Key6", scan::Digit1 + 5, false, 15, 15},
                                           KeyCase{"AltKey3", scan::Digit1 + 2, true, 7, 12}),
                         testing::CaseName());

// The codes 58 and 69 sit on either side of F1 to F10 (59 to 68), and adding 128 makes a key's
// release code, which must not choose a colour. The instantiated cases above run as
// Keys/ColorKeys, apart from this plain test.
TEST(ColorKeys, OtherKeysChooseNothing) {
  for (uint16_t code : {0, 1, 10, 11, 58, 69, 87, 59 + 128, 8 + 128, 255}) {
    EXPECT_EQ(ColorOfKey(code), -1) << code;
  }
}

// In mask, 1 is the left button, 2 the right and 4 the middle; 3 holds left and right together. An
// expected 7 marks a colour that the press left as it was at start-up.
struct PressCase {
  const char* name;
  int x;
  int y;
  uint16_t mask;
  int pen;
  int back;
};

void PrintTo(const PressCase& c, std::ostream* os) {
  *os << c.name;
}

class PalettePress : public ::testing::TestWithParam<PressCase> {};

TEST_P(PalettePress, ChoosesTheCellUnderThePointer) {
  const PressCase c = GetParam();
  ScriptBackend script;
  script.At(0.5).Click(c.x, c.y, c.mask, 0.1);
  script.EndAt(1.0);
  RunKelta(script);
  ExpectColors(c.pen, c.back);
}

INSTANTIATE_TEST_SUITE_P(
    Palette, PalettePress,
    ::testing::Values(PressCase{"LeftAloneChoosesBoth", 510, 270, 1, 0, 0},
                      PressCase{"RightChoosesTheBackgroundOnly", 510, 270, 2, 7, 0},
                      PressCase{"MiddleChoosesTheBackgroundOnly", 510, 270, 4, 7, 0},
                      PressCase{"SeveralButtonsChooseTheBackgroundOnly", 510, 270, 3, 7, 0},
                      PressCase{"RightEdgeOfTheLastColumn", 614, 370, 1, 15, 15},
                      PressCase{"RightGridLineChoosesNothing", 615, 370, 1, 7, 7},
                      PressCase{"SecondRowBeginsAtY286", 510, 286, 1, 4, 4},
                      PressCase{"TopLeftCornerOfTheArea", 496, 257, 1, 0, 0},
                      PressCase{"LeftGridLineChoosesNothing", 495, 270, 1, 7, 7},
                      PressCase{"BelowTheAreaChoosesNothing", 560, 376, 1, 7, 7}),
    testing::CaseName());

TEST(PaletteHitTest, EveryPointOfTheAreaGivesOneOfTheSixteenCells) {
  struct Edge {
    int from, to, index;
  };
  // Both ends are inclusive and each range starts one past the previous one, so testing the ends
  // checks every border from both sides. The first column and the first row are 29 pixels wide,
  // the others 30.
  const Edge columns[] = {{496, 524, 0}, {525, 554, 1}, {555, 584, 2}, {585, 614, 3}};
  const Edge rows[] = {{257, 285, 0}, {286, 315, 1}, {316, 345, 2}, {346, 375, 3}};
  for (const Edge& row : rows) {
    for (const Edge& column : columns) {
      for (int x : {column.from, column.to}) {
        for (int y : {row.from, row.to}) {
          // Cells are numbered row by row, four to a row: (555, 346) is row 3, column 2, which
          // gives 3 * 4 + 2 = 14.
          EXPECT_EQ(PaletteColorAt(x, y), row.index * 4 + column.index) << x << "," << y;
        }
      }
    }
  }
  // The first four points lie one pixel outside the left, right, top and bottom edges; the last
  // two are corners of the screen.
  for (auto [x, y] : std::vector<std::pair<int, int>>{
           {495, 300}, {615, 300}, {550, 256}, {550, 376}, {0, 0}, {639, 479}}) {
    EXPECT_EQ(PaletteColorAt(x, y), -1) << x << "," << y;
  }
}

TEST(PalettePress, OneClickChoosesOnceAndTheCellRisesOnRelease) {
  ScriptBackend script;
  // Colour 14 (row 3, column 2) held for a while, then the pen changed by key while the
  // press is long over.
  script.At(0.5).Move(570, 365).Buttons(1);
  // Runs between the press at 0.5 and the release at 0.8, while the cell is still held down. The
  // same pixel must be white again after the run.
  script.At(0.7).Check([] {
    EXPECT_EQ(PagePixel(0, 557, 349), 14); // the bevel flooded with the cell's colour
  });
  script.At(0.8).Buttons(0);
  script.EndAt(1.1);
  RunKelta(script);
  EXPECT_EQ(colors.PenColor, 14);
  EXPECT_EQ(PagePixel(0, 557, 349), 15);
  EXPECT_EQ(PagePixel(0, 583, 375), 8);
}

TEST(PalettePress, RightClickChangesOnlyTheOuterSquare) {
  ScriptBackend script;
  std::vector<uint8_t> before;
  // Taken before the click so that everything outside the recoloured band, the inner square
  // included, can be compared with its earlier pixels.
  script.At(0.4).Check([&] { before = testing::PageCopy(); });
  script.At(0.5).Click(540, 300, 2, 0.05); // colour 5
  script.EndAt(0.9);
  RunKelta(script);
  std::vector<uint8_t> after = testing::PageCopy();
  for (int y = 54; y <= 89; ++y) {
    for (int x = 507; x <= 542; ++x) {
      // The area compared reaches two pixels past the box on each side, so painting that spills
      // over its edge fails too.
      bool outer = x >= 509 && x <= 540 && y >= 56 && y <= 87 &&
                   !(x >= 514 && x <= 535 && y >= 61 && y <= 82);
      int expected = outer ? 5 : before[y * kScreenWidth + x];
      ASSERT_EQ(after[y * kScreenWidth + x], expected) << x << "," << y;
    }
  }
}

// The sixteen colours as the screen shows them after start-up (6-bit values scaled to 8 bits).
TEST(DisplayPalette, StartUpShowsTheSixteenStandardColours) {
  // Six-bit levels 21, 42 and 63 become 0x55, 0xAA and 0xFF. Colour 6 is brown, with its green at
  // 21 rather than 42.
  const uint32_t expected[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                 0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  ScriptBackend script;
  script.EndAt(0.5);
  RunKelta(script);
  for (int n = 0; n < 16; ++n)
    EXPECT_EQ(ShownColor(static_cast<uint8_t>(n)), expected[n]) << n;
}

TEST(DisplayPalette, MirrorsColourSixAndTheBrightColoursThenLoadsAllRegisters) {
  OnGraphicsScreen([] {
    // Gives each component of the sixteen colours its own value: colour n holds 3n + 1, 3n + 2 and
    // 3n + 3, so a copy from the wrong entry shows up.
    for (int i = 0; i < 16 * 3; ++i)
      colors.DacBlock[i] = static_cast<uint8_t>(i + 1);
    colors.DacBlock[30 * 3] = 33; // an entry that is not mirrored keeps its value
    SetDisplayPalette();
    // Colours 6 to 15 are copied to entries 54 to 63, and colour 6 also to entry 20. The default
    // VGA palette shows colour 6 through register 20 and colours 8 to 15 through 56 to 63.
    for (int n = 6; n <= 15; ++n) {
      EXPECT_EQ(0, std::memcmp(&colors.DacBlock[(48 + n) * 3], &colors.DacBlock[n * 3], 3)) << n;
    }
    EXPECT_EQ(0, std::memcmp(&colors.DacBlock[20 * 3], &colors.DacBlock[6 * 3], 3));
    uint8_t r = 0, g = 0, b = 0;
    // From here the registers themselves are read, not DacBlock. Register 20 holds colour 6, whose
    // red is 3 * 6 + 1 = 19, and register 63 holds colour 15, whose red is 46.
    ColorRegister(20, r, g, b);
    EXPECT_EQ(r, 19);
    EXPECT_EQ(b, 21);
    ColorRegister(63, r, g, b);
    EXPECT_EQ(r, 46);
    ColorRegister(30, r, g, b);
    EXPECT_EQ(r, 33);
    ColorRegister(16, r, g, b);
    EXPECT_EQ(r + g + b, 0);
  });
}

TEST(DisplayPalette, SetColorRgbShowsTheColourThroughItsOwnRegister) {
  OnGraphicsScreen([] {
    SetColorRGB(9, 63, 0, 21);
    // Colour 9 must now point at register 9 instead of the default 57, or the new value would not
    // be the one shown.
    EXPECT_EQ(PaletteAttribute(9), 9);
    EXPECT_EQ(ShownColor(9), 0xFF0055u);
  });
}

TEST(DisplayPalette, WhileBlankedDrawingShowsNothingUntilTheColoursReturn) {
  OnGraphicsScreen([] {
    LoadDefaultColors();
    BlankDisplay();
    std::vector<uint32_t> grey = CaptureScreen();
    DrawMainScreen();
    SetFillStyle(SolidFill, 4);
    Bar(100, 100, 200, 200);
    std::vector<uint32_t> shown = CaptureScreen();
    EXPECT_TRUE(shown == grey);
    // Equality with the first capture only shows that nothing changed; this also requires the
    // blanked screen to be one single colour.
    for (uint32_t pixel : shown)
      ASSERT_EQ(pixel, shown[0]);
    LoadDefaultColors();
    // The bar drawn while blanked appears once the colours are back, so blanking hides the drawing
    // without discarding it.
    EXPECT_EQ(CaptureScreen()[150 * kScreenWidth + 150], 0xAA0000u);
    EXPECT_EQ(CaptureScreen()[0], 0x555555u); // the frame's dark grey
  });
}

} // namespace
} // namespace kelta
