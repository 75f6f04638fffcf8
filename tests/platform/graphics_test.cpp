// The software VGA: inclusive figures, XOR figures that toggle each pixel once, clipping of
// any coordinates, fills, the planar image layout, the palette pipeline, text boxes and the
// main screen's text layout, and the shown frame with its pointer.
#include <array>
#include <climits>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/graphics.h"
#include "platform/host.h"
#include "platform/private/graphics.h"

namespace kelta {
namespace {

// The bounds are inclusive and start inverted, so the first pixel merged in sets all four of them.
// A box that never received a pixel still has x1 > x2, which is what empty() tests.
struct Box {
  int x1 = INT_MAX, y1 = INT_MAX, x2 = INT_MIN, y2 = INT_MIN;
  bool empty() const { return x1 > x2; }
};

// Colour 0 counts as no ink, so the box means something only if the page was black before the
// figure was drawn. The page is given by number and need not be the active one.
Box InkBox(int page = 0) {
  Box box;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      if (PagePixel(page, x, y) == 0) continue;
      box.x1 = std::min(box.x1, x);
      box.y1 = std::min(box.y1, y);
      box.x2 = std::max(box.x2, x);
      box.y2 = std::max(box.y2, y);
    }
  }
  return box;
}

// Counts over the whole page, not over a region, so anything left from an earlier drawing in the
// same colour is counted too. Callers clear the page first or choose a colour not yet used.
int CountColor(uint8_t color, int page = 0) {
  int n = 0;
  for (int i = 0; i < kScreenWidth * kScreenHeight; ++i)
    n += PageData(page)[i] == color;
  return n;
}

// The braces hold two pointers, which cannot be list elements of type uint8_t, so they select the
// iterator-range constructor. The result is an independent copy that later drawing cannot change.
std::vector<uint8_t> Snapshot(int page = 0) {
  return {PageData(page), PageData(page) + kScreenWidth * kScreenHeight};
}

class GraphicsTest : public ::testing::Test {
 protected:
  // Each test starts from a reset library with no backend attached. Driver and mode are named
  // outright because detection finds no adapter here. If the assertion fails, gtest does not run
  // the test body, so no test draws without a graphics mode.
  void SetUp() override {
    AttachBackend(nullptr);
    ResetGraphics();
    int driver = VGA, mode = VGAHi;
    InitGraph(driver, mode, "");
    ASSERT_EQ(GraphResult(), grOk);
  }
};

TEST_F(GraphicsTest, WithoutADisplayNoAdapterIsDetected) {
  // Undoes the initialisation done by SetUp, so that the inactive state checked at the end comes
  // from the failed InitGraph.
  ResetGraphics();
  int driver = 0, mode = 0;
  DetectGraph(driver, mode);
  EXPECT_EQ(driver, grNotDetected);
  driver = Detect;
  InitGraph(driver, mode, "");
  EXPECT_EQ(GraphResult(), grNotDetected);
  EXPECT_FALSE(GraphicsActive());
}

// One figure with three checks: the exact number of pixels it colours, points that must be
// coloured, and points just outside or inside it that must stay black. The count catches stray
// pixels that the chosen points miss.
struct CornerCase {
  const char* name;
  std::function<void()> draw;
  int count;
  std::vector<std::pair<int, int>> set;
  std::vector<std::pair<int, int>> clear;
};

// Both ends of a span are drawn, so 10..30 is 21 pixels and the bar has 21 * 21. The rectangle has
// four sides of 21 less the four corners they share, 84 - 4 = 80. The steep line has one pixel for
// each row 5..50, which is 46.
TEST_F(GraphicsTest, FiguresIncludeTheirCorners) {
  const std::vector<CornerCase> cases = {
      {"Bar",
       [] { Bar(10, 20, 30, 40); },
       21 * 21,
       {{10, 20}, {30, 40}, {10, 40}},
       {{9, 20}, {31, 40}, {10, 19}, {30, 41}}},
      {"Bar reversed",
       [] { Bar(30, 40, 10, 20); },
       21 * 21,
       {{10, 20}, {30, 40}},
       {{31, 40}, {10, 19}}},
      {"Rectangle",
       [] { Rectangle(10, 20, 30, 40); },
       80,
       {{10, 20}, {30, 20}, {30, 40}, {10, 40}},
       {{20, 30}, {9, 20}, {31, 40}}},
      {"Line",
       [] { Line(10, 20, 30, 40); },
       21,
       {{10, 20}, {20, 30}, {30, 40}},
       {{9, 19}, {31, 41}}},
      {"Line steep", [] { Line(5, 5, 8, 50); }, 46, {{5, 5}, {8, 50}}, {{8, 51}, {5, 4}}},
      {"Single point", [] { Line(7, 7, 7, 7); }, 1, {{7, 7}}, {}},
  };
  for (const CornerCase& c : cases) {
    ClearDevice();
    // Pen and fill get the same colour, so one count serves both the outlines, drawn with the pen,
    // and the bars, drawn with the fill.
    SetColor(12);
    SetFillStyle(SolidFill, 12);
    c.draw();
    EXPECT_EQ(CountColor(12), c.count) << c.name;
    for (auto [x, y] : c.set)
      EXPECT_EQ(GetPixel(x, y), 12) << c.name << " " << x << "," << y;
    for (auto [x, y] : c.clear)
      EXPECT_EQ(GetPixel(x, y), 0) << c.name << " " << x << "," << y;
  }
}

TEST_F(GraphicsTest, XorFiguresToggleEachPixelOnce) {
  struct Figure {
    const char* name;
    int thickness;
    std::function<void()> draw;
  };
  // The shapes are chosen for places where parts of one figure meet. In the flat rectangle the
  // three-pixel bands of the sides at y 50 and 51 overlap, and in the circle of radius 1 the
  // mirrored points fall on one another. Such shared pixels must still be toggled once.
  const std::vector<Figure> figures = {
      {"line", 1, [] { Line(3, 7, 200, 90); }},
      {"thick line", 3, [] { Line(3, 7, 200, 90); }},
      {"thick steep line", 3, [] { Line(100, 10, 120, 300); }},
      {"thick rectangle", 3, [] { Rectangle(40, 50, 300, 200); }},
      {"thick flat rectangle", 3, [] { Rectangle(40, 50, 300, 51); }},
      {"circle", 1, [] { Circle(320, 240, 100); }},
      {"thick circle", 3, [] { Circle(320, 240, 57); }},
      {"thick tiny circle", 3, [] { Circle(320, 240, 1); }},
  };
  for (const Figure& f : figures) {
    // Drawn once with XOR on black, the figure must equal the figure replaced: a pixel
    // toggled twice would be left black.
    SetLineStyle(SolidLn, 0, f.thickness);
    ClearDevice();
    // The round before leaves XOR mode on, so copy mode has to be set again before the reference
    // picture is drawn.
    SetWriteMode(CopyPut);
    SetColor(15);
    f.draw();
    const auto copied = Snapshot();
    ClearDevice();
    // On black, XOR with 15 gives 15, the same value copy mode writes. The two snapshots can
    // therefore be compared directly.
    SetWriteMode(XORPut);
    f.draw();
    EXPECT_TRUE(Snapshot() == copied) << f.name;

    // Drawn twice over a picture, it leaves the picture as it was.
    SetFillStyle(LtBkSlashFill, 9);
    // XOR mode is still on here, but Bar replaces pixels whatever the write mode, so the
    // background comes out as plain hatch with a solid block over it.
    Bar(0, 0, 639, 479);
    SetFillStyle(SolidFill, 4);
    Bar(250, 150, 400, 300);
    const auto before = Snapshot();
    f.draw();
    // Without this check a figure that drew nothing at all would pass the one that follows.
    EXPECT_FALSE(Snapshot() == before) << f.name;
    f.draw();
    EXPECT_TRUE(Snapshot() == before) << f.name;
  }
}

// A shallow line is thickened vertically. A count of 3 with last - first == 2 means that the three
// pixels of a column touch. The thick circle of radius 40 covers radii 39 to 41, so the points at
// 38 and 42 must be black.
TEST_F(GraphicsTest, ThickFiguresAreThreePixelBands) {
  SetLineStyle(SolidLn, 0, ThickWidth);
  SetColor(15);
  Line(10, 100, 200, 130); // each column holds a run of exactly three pixels
  for (int x = 10; x <= 200; ++x) {
    int count = 0, first = -1, last = -1;
    for (int y = 0; y < kScreenHeight; ++y) {
      if (GetPixel(x, y) == 0) continue;
      ++count;
      if (first < 0) first = y;
      last = y;
    }
    ASSERT_EQ(count, 3) << x;
    ASSERT_EQ(last - first, 2) << x;
  }
  ClearDevice();
  Circle(300, 200, 40);
  for (int d : {39, 40, 41}) {
    EXPECT_EQ(GetPixel(300 + d, 200), 15);
    EXPECT_EQ(GetPixel(300, 200 - d), 15);
  }
  EXPECT_EQ(GetPixel(342, 200), 0);
  EXPECT_EQ(GetPixel(338, 200), 0);
  SetLineStyle(SolidLn, 0, 0); // 0 is one pixel wide
  ClearDevice();
  Line(10, 100, 200, 100);
  EXPECT_EQ(CountColor(15), 191);
}

// The two comparisons, swapping dx with dy and negating dx, combine to give all eight mirror
// images of a point. Testing these two over the whole square therefore proves the full symmetry.
TEST_F(GraphicsTest, CirclesAreRoundAndSymmetric) {
  SetColor(15);
  Circle(100, 100, 30);
  for (auto [x, y] : {std::pair{130, 100}, {70, 100}, {100, 130}, {100, 70}}) {
    EXPECT_EQ(GetPixel(x, y), 15) << x << "," << y;
  }
  EXPECT_EQ(GetPixel(131, 100), 0);
  EXPECT_EQ(GetPixel(100, 131), 0);
  for (int dy = -30; dy <= 30; ++dy) {
    for (int dx = -30; dx <= 30; ++dx) {
      ASSERT_EQ(GetPixel(100 + dx, 100 + dy), GetPixel(100 + dy, 100 + dx));
      ASSERT_EQ(GetPixel(100 + dx, 100 + dy), GetPixel(100 - dx, 100 + dy));
    }
  }
}

// The intro's star: four quarter arcs on the corners of a square, filled from the middle.
TEST_F(GraphicsTest, QuarterArcsCloseAStarThatFloodFillFills) {
  SetColor(14);
  const int s = 16, r = 8;
  // Angles run counterclockwise from the right while y grows downwards, so 270 to 360 around the
  // top left corner is the quarter that faces the middle of the square. The other three arcs face
  // inwards in the same way.
  Arc(0, 0, 270, 360, r);
  Arc(s, 0, 180, 270, r);
  Arc(s, s, 90, 180, r);
  Arc(0, s, 0, 90, r);
  EXPECT_EQ(GetPixel(r, 0), 14); // the arcs meet at the middles of the sides
  EXPECT_EQ(GetPixel(0, r), 14);
  EXPECT_EQ(GetPixel(s, r), 14);
  EXPECT_EQ(GetPixel(r, s), 14);
  SetFillStyle(SolidFill, 14);
  // Border and fill have the same colour, so a gap of one pixel between the arcs would let the
  // fill run out over the page. The black points and the right and bottom ends of the ink box
  // below would show it.
  FloodFill(r, r, 14);
  EXPECT_EQ(GetPixel(r, r), 14);
  EXPECT_EQ(GetPixel(r, 3), 14);
  // Points on the corner side of the arcs, such as (2, 2), which is under 3 pixels from a centre
  // with radius 8, and points one step beyond the square.
  for (auto [x, y] : {std::pair{0, 0}, {2, 2}, {s, s}, {s - 2, 2}, {s + 1, r}, {r, s + 1}}) {
    EXPECT_EQ(GetPixel(x, y), 0) << x << "," << y;
  }
  EXPECT_EQ(InkBox().x2, s);
  EXPECT_EQ(InkBox().y2, s);
}

// Only the border colour stops the fill. The region inside the rectangle is 51..149 each way, 99 *
// 99 pixels, and the dot of colour 2 and the line of colour 14 in it are painted over. The border
// keeps its 4 * 101 - 4 = 400 pixels, and the dot outside is untouched.
TEST_F(GraphicsTest, FloodFillStopsAtItsBorderColour) {
  SetColor(4);
  Rectangle(50, 50, 150, 150);
  PutPixel(100, 100, 2); // other colours inside are filled over
  SetColor(14);
  Line(60, 140, 140, 140);
  PutPixel(200, 200, 2);
  const auto before = Snapshot();

  SetFillStyle(SolidFill, 9);
  FloodFill(50, 80, 4); // seed on the border: nothing
  EXPECT_TRUE(Snapshot() == before);
  FloodFill(60, 60, 4);
  EXPECT_EQ(CountColor(9), 99 * 99);
  EXPECT_EQ(CountColor(4), 400);
  EXPECT_EQ(GetPixel(200, 200), 2);

  ClearDevice();
  SetColor(4);
  Rectangle(50, 50, 150, 150);
  // Where the pattern bit is clear the fill writes 0, which looks just like a pixel not yet
  // visited. The fill cannot tell from the colour alone where it has been, yet it must end and
  // reach the whole region.
  SetFillStyle(LtBkSlashFill, 9); // the pattern's clear bits do not stop the fill
  FloodFill(60, 60, 4);
  EXPECT_EQ(GetPixel(64, 64), 9);
  EXPECT_EQ(GetPixel(65, 64), 0);
  EXPECT_EQ(GetPixel(65, 65), 9);
  EXPECT_EQ(GetPixel(145, 149), 9); // the far corner of the region, on the hatch
  // The 99 columns split by remainder modulo 4 into three groups of 25 and one of 24, and the rows
  // split alike. Pairs with equal remainders number 3 * 25 * 25 + 24 * 24 = 2451.
  EXPECT_EQ(CountColor(9), 2451);   // the pixels of 51..149 squared with x - y a multiple of 4
}

TEST_F(GraphicsTest, FloodFillFollowsAPathAcrossThePage) {
  // A serpentine of one-pixel walls: the fill has to wind through every corridor.
  SetFillStyle(SolidFill, 4);
  int walls = 0;
  // Walls stand at x = 2, 5, 8 and so on, each one pixel short of the page height. The gap is at
  // the top for x = 2, at the bottom for x = 5, and so on in turn, so the corridors form one path.
  // A single one missed would make the count below too small.
  for (int x = 2; x < kScreenWidth - 1; x += 3) {
    bool open_at_top = (x / 3) % 2 == 0;
    Bar(x, open_at_top ? 1 : 0, x, open_at_top ? kScreenHeight - 1 : kScreenHeight - 2);
    walls += kScreenHeight - 1;
  }
  SetFillStyle(SolidFill, 11);
  FloodFill(0, 0, 4);
  EXPECT_EQ(CountColor(11), kScreenWidth * kScreenHeight - walls);
}

// Had the write mode applied, the pixel would be 3 ^ 12 = 15 instead of 12, and the second bar
// would have turned the first back to black.
TEST_F(GraphicsTest, BarAndPutPixelReplaceEvenUnderXor) {
  PutPixel(5, 5, 3);
  SetWriteMode(XORPut);
  PutPixel(5, 5, 12);
  SetFillStyle(SolidFill, 6);
  Bar(10, 10, 12, 12);
  Bar(10, 10, 12, 12);
  EXPECT_EQ(GetPixel(5, 5), 12);
  EXPECT_EQ(GetPixel(11, 11), 6);
}

// Equal values of x - y lie on lines falling to the right, four pixels apart. The pattern is
// anchored to the page, so hatched areas drawn separately join without a seam.
TEST_F(GraphicsTest, HatchIsABackslashOnAnEightByEightCell) {
  SetFillStyle(LtBkSlashFill, 9);
  Bar(0, 0, 15, 15);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      EXPECT_EQ(GetPixel(x, y), (x - y) % 4 == 0 ? 9 : 0) << x << "," << y;
    }
  }
}

// The size is 6 bytes plus, for each row, four planes of the width rounded up to whole bytes. For
// 17 by 17 that is 6 + 17 * 4 * 3 = 210. Corners given in reverse order yield the same size.
TEST_F(GraphicsTest, ImageSizeTable) {
  struct Case {
    int x1, y1, x2, y2;
    uint32_t size;
  };
  for (const Case& c : std::vector<Case>{{0, 0, 0, 0, 10},
                                         {0, 0, 4, 4, 26},
                                         {0, 0, 8, 8, 78},
                                         {0, 0, 12, 12, 110},
                                         {0, 0, 16, 16, 210},
                                         {0, 0, 56, 71, 2310},
                                         {100, 100, 209, 374, 15406},
                                         {209, 374, 100, 100, 15406},
                                         {0, 0, 639, 479, 153606}}) {
    EXPECT_EQ(ImageSize(c.x1, c.y1, c.x2, c.y2), c.size) << c.x2 << "," << c.y2;
  }
  EXPECT_EQ(ImageSize(INT_MIN, 0, INT_MAX, 0), 0u); // the header cannot hold it
}

// Widths around the eight-pixel bytes of the layout, and places that cut an image at every
// side of the page, in both modes, against the source pixel by pixel.
TEST_F(GraphicsTest, ImagesComeBackPixelForPixelWhereverTheyArePut) {
  struct Case {
    int width, x, y;
  };
  // At x = -3 the cut falls inside a byte of the image, at x = -8 exactly between two bytes. At y
  // = -60 the nine rows end at -52, so nothing may be drawn. The full-width image at x = 5 loses
  // its last five columns on the right.
  for (const Case c : {Case{1, 10, 10},
                       {7, 3, 3},
                       {8, 8, 0},
                       {9, 1, 1},
                       {17, -3, 5},
                       {57, -13, 470},
                       {57, 600, -60},
                       {24, -8, 0},
                       {640, 0, 2},
                       {640, 5, 2}}) {
    ClearDevice();
    const int height = 9;
    for (int row = 0; row < height; ++row) {
      for (int col = 0; col < c.width; ++col)
        PutPixel(col, row, (col * 7 + row * 3) % 16);
    }
    std::vector<uint8_t> image(ImageSize(0, 0, c.width - 1, height - 1));
    GetImage(0, 0, c.width - 1, height - 1, image.data());
    // Both modes use the one image taken above. The hatch is laid afresh for each, so XOR meets
    // both zero and nonzero pixels and copy mode must also overwrite with colour 0.
    for (int mode : {CopyPut, XORPut}) {
      SetFillStyle(LtBkSlashFill, 5);
      Bar(0, 0, 639, 479);
      const auto before = Snapshot();
      PutImage(c.x, c.y, image.data(), mode);
      for (int py = 0; py < kScreenHeight; ++py) {
        for (int px = 0; px < kScreenWidth; ++px) {
          const int col = px - c.x, row = py - c.y;
          const uint8_t was = before[static_cast<size_t>(py) * kScreenWidth + px];
          // Pixels outside the image's rectangle must keep their old value, so the scan covers the
          // whole page and also catches columns written in the padding bits of the last byte.
          int want = was;
          if (col >= 0 && col < c.width && row >= 0 && row < height) {
            const int source = (col * 7 + row * 3) % 16;
            want = mode == XORPut ? (was ^ source) : source;
          }
          ASSERT_EQ(GetPixel(px, py), want) << "width " << c.width << " at " << c.x << "," << c.y
                                            << " mode " << mode << ", pixel " << px << "," << py;
        }
      }
    }
  }
}

// Taking an image reads the page pixel for pixel wherever the rectangle lies: at any column,
// and across the edges of the page, where pixels read as 0.
TEST_F(GraphicsTest, ImagesTakenAnywhereHoldThePagePixelForPixel) {
  // The term x / 7 breaks the period of 16 columns that x * 5 alone would have. Without it an
  // image read two whole bytes too far to the side would look right.
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x)
      PutPixel(x, y, (x * 5 + y * 3 + x / 7) % 16);
  }
  struct Case {
    int x, y, width, height;
  };
  // The cases take a row from the page's edge, start inside a byte, cross the top left and bottom
  // right corners, and reach past both sides at once: x from -9 to 650.
  for (const Case c : {Case{0, 0, 640, 2}, Case{3, 5, 10, 2}, Case{13, 1, 37, 3},
                       Case{-5, -1, 30, 3}, Case{620, 470, 33, 12}, Case{-9, 100, 660, 1}}) {
    std::vector<uint8_t> image(ImageSize(c.x, c.y, c.x + c.width - 1, c.y + c.height - 1));
    GetImage(c.x, c.y, c.x + c.width - 1, c.y + c.height - 1, image.data());
    const int slice = (c.width + 7) / 8;
    for (int row = 0; row < c.height; ++row) {
      for (int col = 0; col < c.width; ++col) {
        int got = 0;
        for (int plane = 0; plane < 4; ++plane) {
          // After the 4 header bytes each row holds its four plane slices, plane 3 first, with the
          // leftmost pixel in bit 7. For width 10 a slice is 2 bytes, so row 1, plane 0, column 9
          // lies in byte 4 + (4 + 3) * 2 + 1 = 19, bit 6.
          const uint8_t byte = image[4 + (row * 4 + 3 - plane) * slice + col / 8];
          got |= ((byte >> (7 - col % 8)) & 1) << plane;
        }
        const int x = c.x + col, y = c.y + row;
        const bool on = x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight;
        ASSERT_EQ(got, on ? GetPixel(x, y) : 0) << "at " << x << "," << y;
      }
    }
  }
}

// An animation puts one buffer again and again; whatever was put before, a put shows the
// buffer's bytes as they are now, after a change of one pixel or of the image's size.
TEST_F(GraphicsTest, ABufferChangedBetweenPutsIsPutAsItIsNow) {
  for (int col = 0; col < 20; ++col)
    PutPixel(col, 0, col % 16);
  std::vector<uint8_t> image(ImageSize(0, 0, 19, 1));
  GetImage(0, 0, 19, 1, image.data());
  PutImage(100, 100, image.data(), CopyPut);
  ASSERT_EQ(GetPixel(100 + 3, 100), 3);

  // Twenty pixels take 3 bytes per plane, and plane 0 is the fourth slice, so it begins at byte 4
  // + 9 = 13. Bit 4 there belongs to pixel 3, and clearing it turns colour 3 into 2.
  image[4 + 3 * 3] ^= 0x10; // plane 0 of pixel 3 in row 0
  PutImage(100, 100, image.data(), CopyPut);
  EXPECT_EQ(GetPixel(100 + 3, 100), 2);
  PutImage(100, 100, image.data(), XORPut);
  PutImage(100, 100, image.data(), XORPut);
  EXPECT_EQ(GetPixel(100 + 3, 100), 2) << "two XOR puts leave the page as it was";

  // The smaller image fits in the buffer and rewrites its header. If the old width of 20 were
  // still used, column 10 would show colour 10 in the check below.
  GetImage(0, 0, 9, 0, image.data()); // the same buffer, now ten pixels by one
  SetFillStyle(SolidFill, 0);
  Bar(100, 100, 130, 101);
  PutImage(100, 100, image.data(), CopyPut);
  EXPECT_EQ(GetPixel(100 + 9, 100), 9);
  EXPECT_EQ(GetPixel(100 + 10, 100), 0);
  EXPECT_EQ(GetPixel(100 + 3, 101), 0);
}

TEST_F(GraphicsTest, ImagesUseThePlanarLayout) {
  for (int i = 0; i < 10; ++i) {
    PutPixel(3 + i, 5, i);
    PutPixel(3 + i, 6, 15 - i);
  }
  // The filler 0xEE makes any layout byte that GetImage fails to write stand out. Two bytes per
  // plane, four planes and two rows plus 6 give 22. Only the first 20 are compared, since the last
  // two hold no pixels.
  std::vector<uint8_t> image(ImageSize(3, 5, 12, 6), 0xEE);
  ASSERT_EQ(image.size(), 22u);
  GetImage(3, 5, 12, 6, image.data());
  const std::vector<uint8_t> expected = {
      9,    0,    1,    0,                            // width - 1, height - 1
      0x00, 0xC0, 0x0F, 0x00, 0x33, 0x00, 0x55, 0x40, // row 0: planes 3, 2, 1, 0
      0xFF, 0x00, 0xF0, 0xC0, 0xCC, 0xC0, 0xAA, 0x80, // row 1
  };
  EXPECT_EQ(std::vector<uint8_t>(image.begin(), image.begin() + 20), expected);

  ClearDevice();
  PutImage(100, 200, image.data(), CopyPut);
  // The upper row has nine nonzero colours, 1 to 9, and the lower row ten, 15 down to 6. That
  // makes the 19 pixels subtracted below.
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(GetPixel(100 + i, 200), i);
    EXPECT_EQ(GetPixel(100 + i, 201), 15 - i);
  }
  EXPECT_EQ(CountColor(0), kScreenWidth * kScreenHeight - 19); // colour 0 written as well

  SetFillStyle(LtBkSlashFill, 5);
  Bar(0, 0, 639, 479);
  const auto before = Snapshot();
  PutImage(300, 301, image.data(), XORPut);
  EXPECT_FALSE(Snapshot() == before);
  PutImage(300, 301, image.data(), XORPut);
  EXPECT_TRUE(Snapshot() == before);

  ClearDevice();
  // Columns 5 to 9 of the image land on page columns 0 to 4. So colour 5 comes first in the upper
  // row, 15 - 9 = 6 last in the lower, and ten nonzero pixels remain.
  PutImage(-5, 478, image.data(), CopyPut); // only the part on the page is drawn
  EXPECT_EQ(GetPixel(0, 478), 5);
  EXPECT_EQ(GetPixel(4, 479), 6);
  EXPECT_EQ(CountColor(0), kScreenWidth * kScreenHeight - 10);

  std::vector<uint8_t> outside(ImageSize(-2, -2, 1, 1));
  GetImage(-2, -2, 1, 1, outside.data()); // pixels off the page read as 0
  PutPixel(0, 0, 15);
  GetImage(-2, -2, 1, 1, outside.data());
  // The image is 4 by 4 with one byte per plane, so row 2 starts at byte 4 + 2 * 4 = 12. Its pixel
  // 2 is bit 5, which is 0x20.
  EXPECT_EQ(outside[4 + 2 * 4], 0x20); // row 2, plane 3: only pixel 2 (page x 0)
  EXPECT_EQ(outside[4 + 2 * 4 + 3], 0x20);
  EXPECT_EQ(outside[4], 0);
}

TEST_F(GraphicsTest, PaletteGoesThroughAttributesAndRegisters) {
  const uint32_t standard[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                 0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  for (int i = 0; i < 16; ++i)
    EXPECT_EQ(ShownColor(i), standard[i]) << i;

  // A colour number selects an attribute, the attribute selects one of 64 registers, and the
  // register holds red, green and blue. This call points attribute 15 at another register, and the
  // next one changes that register's contents.
  SetPalette(15, 15);
  EXPECT_EQ(ShownColor(15), 0xAAAAFFu); // register 15 of the standard 64
  SetRGBPalette(15, 63, 63, 63);
  EXPECT_EQ(ShownColor(15), 0xFFFFFFu);

  // Blanking as the editor does it: the 16 working entries grey, mirrored to 20 and 54..63.
  uint8_t block[64 * 3] = {};
  // Three bytes make one register, so the first 48 bytes are registers 0 to 15. Attribute 6 reads
  // register 20 and the bright colours read registers from 56 up, which is why those need the grey
  // as well.
  for (int i = 0; i < 48; ++i)
    block[i] = 32;
  for (int i = 0; i < 3; ++i)
    block[20 * 3 + i] = 32;
  for (int i = 54 * 3; i < 64 * 3; ++i)
    block[i] = 32;
  SetRGBPaletteBlock(0, 64, block);
  // The register values are 6 bits wide and are stretched to 8: 32 becomes 0x82 rather than 0x80,
  // and 63 reaches 0xFF.
  for (int i = 0; i < 16; ++i)
    EXPECT_EQ(ShownColor(i), 0x828282u) << i;

  SetRGBPaletteBlock(62, 5, block); // runs past the last register: the rest is dropped
  // Register 64 and attribute 16 are each one past the end of their tables, so both calls have to
  // be harmless.
  SetRGBPalette(64, 1, 2, 3);
  SetPalette(16, 3);

  int driver = VGA, mode = VGAHi;
  // A new InitGraph must restore attributes and registers alike, since both were changed above.
  InitGraph(driver, mode, "");
  for (int i = 0; i < 16; ++i)
    EXPECT_EQ(ShownColor(i), standard[i]) << i;
}

// Every setting is moved off its default and both pages are marked before the mode is set again.
// The line drawn twice tests two defaults in one count: XOR would leave 0 pixels, and a thick line
// more than 10.
TEST_F(GraphicsTest, InitGraphResetsSettingsAndClearsThePages) {
  SetColor(3);
  SetWriteMode(XORPut);
  SetLineStyle(SolidLn, 0, ThickWidth);
  SetTextStyle(TriplexFont, VertDir, 5);
  SetActivePage(1);
  Bar(0, 0, 9, 9);
  SetActivePage(0);
  Bar(0, 0, 9, 9);
  SetGraphMode(VGAHi);
  EXPECT_EQ(CountColor(0, 0), kScreenWidth * kScreenHeight);
  EXPECT_EQ(CountColor(0, 1), kScreenWidth * kScreenHeight);
  EXPECT_EQ(GetColor(), 15);
  Line(0, 0, 9, 0);
  Line(0, 0, 9, 0); // copy mode, one pixel wide
  EXPECT_EQ(CountColor(15), 10);
  EXPECT_EQ(TextHeight("A"), 8);
}

// Drawing and GetPixel use the active page, while ComposeFrame shows the visual page. The dot on
// page 1 therefore stays out of the frame until SetVisualPage(1).
TEST_F(GraphicsTest, PagesAreDrawnAndShownApart) {
  std::vector<uint32_t> frame(kScreenWidth * kScreenHeight);
  SetActivePage(1);
  PutPixel(7, 7, 14);
  ComposeFrame(frame.data(), false, 0, 0);
  EXPECT_EQ(frame[7 * kScreenWidth + 7], 0u);
  SetVisualPage(1);
  ComposeFrame(frame.data(), false, 0, 0);
  EXPECT_EQ(frame[7 * kScreenWidth + 7], 0xFFFF55u);
  EXPECT_EQ(PagePixel(0, 7, 7), 0);

  SetActivePage(6); // another page number: drawn on a scratch page, shown as black
  SetFillStyle(SolidFill, 12);
  Bar(0, 0, 639, 479);
  EXPECT_EQ(GetPixel(5, 5), 12);
  EXPECT_EQ(CountColor(0, 0), kScreenWidth * kScreenHeight);
  EXPECT_EQ(CountColor(14, 1), 1);
  SetVisualPage(6);
  ComposeFrame(frame.data(), false, 0, 0);
  EXPECT_EQ(frame[5 * kScreenWidth + 5], 0u);
}

// The page keeps colour 1 under the pointer, so composing again without the pointer brings the
// background back with no saved copy.
TEST_F(GraphicsTest, PointerIsDrawnOverTheFrameOnly) {
  SetFillStyle(SolidFill, 1);
  Bar(0, 0, 639, 479);
  std::vector<uint32_t> frame(kScreenWidth * kScreenHeight);
  ComposeFrame(frame.data(), true, 100, 50);
  auto at = [&](int x, int y) { return frame[y * kScreenWidth + x]; };
  EXPECT_EQ(at(100, 50), 0x000000u); // the tip is the hot spot
  EXPECT_EQ(at(101, 53), 0xFFFFFFu);
  EXPECT_EQ(at(99, 50), 0x0000AAu);
  EXPECT_EQ(at(110, 50), 0x0000AAu);
  EXPECT_EQ(GetPixel(101, 53), 1);
  ComposeFrame(frame.data(), true, 636, 476); // partly off the screen
  EXPECT_EQ(at(636, 476), 0x000000u);
  ComposeFrame(frame.data(), false, 100, 50);
  EXPECT_EQ(at(101, 53), 0x0000AAu);
}

// A present composes only what changed: each step names the rectangles it must report, and
// the kept frame must always equal the picture composed whole.
TEST_F(GraphicsTest, FrameUpdatesReportJustWhatChanged) {
  PresentedFrame frame;
  std::vector<ScreenRect> changed;
  // Runs one present and checks the kept frame, looked up through its colour table, against a
  // picture composed from scratch. The kept frame lives on between calls, so each expectation
  // below depends on the steps before it and their order matters.
  auto update = [&](bool pointer, int px, int py) {
    UpdateFrame(frame, pointer, px, py, changed);
    std::vector<uint32_t> whole(size_t{kScreenWidth} * kScreenHeight);
    ComposeFrame(whole.data(), pointer, px, py);
    const Frame view = frame.View();
    std::vector<uint32_t> shown(whole.size());
    for (size_t i = 0; i < shown.size(); ++i)
      shown[i] = view.colors[view.indexes[i]];
    EXPECT_TRUE(shown == whole);
    std::vector<std::array<int, 4>> rects;
    for (const ScreenRect& r : changed)
      rects.push_back({r.x, r.y, r.width, r.height});
    return rects;
  };
  using Rects = std::vector<std::array<int, 4>>;
  EXPECT_EQ(update(false, 0, 0), (Rects{{0, 0, kScreenWidth, kScreenHeight}})); // the first
  EXPECT_EQ(update(false, 0, 0), Rects{});
  PutPixel(7, 9, 14);
  PutPixel(3, 10, 2);
  EXPECT_EQ(update(false, 0, 0), (Rects{{3, 9, 5, 2}})); // rows that follow make one
  PutPixel(7, 9, 14);                                    // the same colour again
  SetFillStyle(SolidFill, 0);
  Bar(100, 100, 200, 110); // black on black
  EXPECT_EQ(update(false, 0, 0), Rects{});
  // Only 10 columns and 10 rows are left between (630, 470) and the page's corner. One step to the
  // right leaves 9 columns, yet column 630 must be reported too, because the pointer has gone from
  // it.
  EXPECT_EQ(update(true, 630, 470), (Rects{{630, 470, 10, 10}})); // the pointer, clipped
  EXPECT_EQ(update(true, 631, 470), (Rects{{630, 470, 10, 10}})); // the old place and the new
  SetActivePage(1);
  PutPixel(50, 60, 4);                                        // not shown
  EXPECT_EQ(update(false, 0, 0), (Rects{{631, 470, 9, 10}})); // only the pointer went
  SetVisualPage(1);
  // The first rectangle is where the two dots of page 0 disappear, the second is the dot that page
  // 1 brings. Rows 10 and 60 are not adjacent, so they are not joined.
  EXPECT_EQ(update(false, 0, 0), (Rects{{3, 9, 5, 2}, {50, 60, 1, 1}}));
  // No pixel's colour number changes here, only what colour 0 looks like, so the whole frame must
  // be reported.
  SetRGBPalette(0, 63, 0, 0);
  EXPECT_EQ(update(false, 0, 0), (Rects{{0, 0, kScreenWidth, kScreenHeight}}));
}

TEST_F(GraphicsTest, WildCoordinatesAreClipped) {
  SetColor(15);
  // The distance between these ends does not fit in an int, so clipping must not compute it in
  // that type.
  Line(INT_MIN, 5, INT_MAX, 5);
  EXPECT_EQ(CountColor(15), kScreenWidth);
  ClearDevice();
  Line(-1000000, -1000000, 1000000, 1000000);
  EXPECT_EQ(CountColor(15), kScreenHeight);
  EXPECT_EQ(GetPixel(479, 479), 15);
  ClearDevice();
  // The top of the circle is at y = 240. At 320 columns from the centre it has dropped only 320 *
  // 320 / 2000000, about 0.05 of a pixel, so the entire visible arc stays in one row.
  Circle(320, 240 + 1000000, 1000000); // a huge circle: flat across the page's middle row
  EXPECT_EQ(CountColor(15), kScreenWidth);
  EXPECT_EQ(GetPixel(0, 240), 15);
  EXPECT_EQ(GetPixel(639, 240), 15);
  const auto page0 = Snapshot(0);

  SetActivePage(1);
  // These calls are not checked one by one. They must return, and drawing on page 1 must leave
  // page 0 exactly as it was.
  const std::vector<std::function<void()>> calls = {
      [] { Line(INT_MIN, INT_MIN, INT_MAX, INT_MAX); },
      [] { Line(INT_MAX, INT_MIN, INT_MIN, INT_MAX); },
      [] { Rectangle(INT_MIN, INT_MIN, INT_MAX, INT_MAX); },
      [] { Rectangle(-1, -1, 640, 480); },
      [] { Bar(INT_MIN, INT_MIN, INT_MAX, INT_MAX); },
      [] { Circle(0, 0, INT_MAX); },
      [] { Circle(INT_MIN, INT_MAX, INT_MAX); },
      [] { Circle(639, 479, -5); },
      [] { Arc(INT_MAX, 0, INT_MIN, INT_MAX, INT_MAX); },
      [] { FloodFill(INT_MIN, 0, 4); },
      [] { PutPixel(640, 0, 3); },
      [] { PutPixel(-1, 479, 3); },
      [] { OutTextXY(INT_MAX - 5, INT_MIN, "Kelta"); },
      [] { OutTextXY(-30, 470, "Kelta"); },
      [] {
        std::vector<uint8_t> image(ImageSize(0, 0, 99, 99));
        GetImage(0, 0, 99, 99, image.data());
        PutImage(INT_MAX, INT_MIN, image.data(), XORPut);
        // The first put lies wholly off the page, this one is cut at the right and bottom, and the
        // next leaves just the image's last pixel, at (0, 0).
        PutImage(600, 450, image.data(), CopyPut);
        PutImage(-99, -99, image.data(), CopyPut);
        // No image header can hold this span, for which ImageSize gives 0, so the null buffer must
        // never be written.
        GetImage(INT_MIN, INT_MIN, INT_MAX, INT_MAX, nullptr);
      },
  };
  for (int thickness : {1, 3}) {
    SetLineStyle(SolidLn, 0, thickness);
    for (int font : {DefaultFont, SmallFont, TriplexFont}) {
      // The direction goes with the thickness, so the two thicknesses and three fonts make six
      // rounds that cover both directions in each font.
      SetTextStyle(font, thickness == 1 ? HorizDir : VertDir, 5);
      for (const auto& call : calls)
        call();
    }
  }
  EXPECT_TRUE(Snapshot(0) == page0); // page 1 took it all, nothing spilled over
}

struct TextStyle {
  int font;
  int size;
};

const std::vector<TextStyle> kStyles = {{DefaultFont, 1}, {SmallFont, 1},  {SmallFont, 2},
                                        {SmallFont, 3},   {SmallFont, 4},  {SmallFont, 5},
                                        {SmallFont, 6},   {SmallFont, 7},  {TriplexFont, 2},
                                        {TriplexFont, 4}, {TriplexFont, 5}};

// Vertical text is turned, so its box is as wide as TextHeight and as high as TextWidth. The ink
// must stay inside the box and also span 80% of its width and 60% of its height, so a measure that
// is far too generous fails as well.
TEST_F(GraphicsTest, TextStaysInItsBox) {
  const std::string sample = "Ag|(_)\\jpqy W,.";
  for (const TextStyle& style : kStyles) {
    for (int direction : {HorizDir, VertDir}) {
      ClearDevice();
      SetTextStyle(style.font, direction, style.size);
      SetColor(15);
      const int w = TextWidth(sample), h = TextHeight(sample);
      OutTextXY(20, 10, sample);
      const Box ink = InkBox();
      const int box_w = direction == HorizDir ? w : h;
      const int box_h = direction == HorizDir ? h : w;
      std::string what = std::to_string(style.font) + "/" + std::to_string(style.size) + "/" +
                         std::to_string(direction);
      ASSERT_FALSE(ink.empty()) << what;
      EXPECT_GE(ink.x1, 20) << what;
      EXPECT_GE(ink.y1, 10) << what;
      EXPECT_LE(ink.x2, 20 + box_w - 1) << what;
      EXPECT_LE(ink.y2, 10 + box_h - 1) << what;
      EXPECT_GE(ink.x2 - ink.x1 + 1, box_w * 8 / 10) << what; // and fills it
      EXPECT_GE(ink.y2 - ink.y1 + 1, box_h * 6 / 10) << what;
      // The width of a string must equal the sum of its parts to within one pixel, which leaves
      // room only for rounding when a font is scaled.
      EXPECT_LE(std::abs(TextWidth("Ag") + TextWidth("|(") - TextWidth("Ag|(")), 1) << what;
    }
  }
}

TEST_F(GraphicsTest, VerticalTextReadsUpwards) {
  SetTextStyle(TriplexFont, VertDir, 2);
  SetColor(15);
  // The trailing spaces leave no ink but lengthen the text. As it runs upwards, the letter must
  // lie in the lowest TextWidth("l") rows of the box.
  OutTextXY(4, 9, "l          ");
  const Box ink = InkBox();
  EXPECT_GE(ink.y1,
            9 + TextWidth("l          ") - TextWidth("l")); // the first letter at the bottom
  ClearDevice();
  OutTextXY(4, 9, "Version 2.05"); // in the strip left of the canvas
  const Box version = InkBox();
  EXPECT_GE(version.x1, 6);
  EXPECT_LE(version.x2, 29);
  EXPECT_LE(version.y2, 463);
}

// Thirty characters of 8 pixels make 240, so centring on 254 puts the text in columns 134 to 373.
// Bottom alignment makes y = 239 the last of its eight rows, 232 to 239.
TEST_F(GraphicsTest, JustifiedTextIsCentredAndBottomAligned) {
  SetColor(1);
  SetTextJustify(CenterText, BottomText);
  OutTextXY(254, 239, "Press any key or mouse button.");
  const int w = TextWidth("Press any key or mouse button.");
  const Box ink = InkBox();
  EXPECT_EQ(w, 30 * 8);
  EXPECT_GE(ink.x1, 254 - w / 2);
  EXPECT_LE(ink.x2, 254 - w / 2 + w - 1);
  EXPECT_LE(ink.x1, 254 - w / 2 + 1);
  EXPECT_LE(ink.y2, 239);
  EXPECT_GE(ink.y1, 239 - 7);
  EXPECT_GE(ink.y2, 236);
}

// The main screen's text must land in its places: labels on the faces of their buttons (a
// press redraws the bevel), help lines inside the panel and their 10-pixel rows, the title
// above the labels.
TEST_F(GraphicsTest, MainScreenTextFitsItsLayout) {
  struct Placed {
    int x, y;
    const char* text;
    Box within;
  };
  std::vector<Placed> labels;
  const char* left[] = {"New Icon", "Draw Line", "Load Icon", "Quick DOS", "Circle", "Move Pict."};
  const int left_at[][2] = {{504, 385}, {500, 399}, {500, 441}, {500, 455}, {509, 413}, {499, 426}};
  // The left labels are not listed from top to bottom, so this gives the row of each: "Load Icon"
  // is in row 4, whose button starts at 384 + 14 * 4 = 440. The right labels are already in row
  // order.
  const int left_row[] = {0, 1, 4, 5, 2, 3};
  const char* right[] = {"About Kelta", "Rectangle", "Text",
                         "Copy Pict.",  "Save Icon", "Quit Kelta"};
  const int right_at[][2] = {{565, 385}, {562, 398}, {576, 413},
                             {560, 426}, {562, 441}, {560, 455}};
  for (int i = 0; i < 6; ++i) {
    int top = 384 + 14 * left_row[i];
    labels.push_back({left_at[i][0], left_at[i][1], left[i], {498, top + 3, 553, top + 11}});
    top = 384 + 14 * i;
    labels.push_back({right_at[i][0], right_at[i][1], right[i], {560, top + 3, 615, top + 11}});
  }
  const std::vector<std::pair<int, const char*>> help = {
      {482, "F1..F10,1..6 - Set color"},   {477, "   Alt+Color - Set bk color"},
      {474, "      Arrows - Move cursor"}, {477, "       Shift - Put pixel"},
      {474, "           F - Fill"},        {474, "     N,Q,D,R \\"},
      {474, "     C,T,M,I - Use button"},  {474, "       L,S,A /"},
      {474, "         Esc - Quit Kelta"},  {482, "Mouse buttons:"},
      {482, "Left-Put pixel,Set color"},   {482, "Right-Fill,Set bk color"},
      {482, "Any(on buttons)-Use button"}, {482, "Keyboard control:"}};
  // The entries pair with the help lines by index. The last, 94, belongs to the heading "Keyboard
  // control:", which is listed last but stands at the top.
  const int help_y[] = {104, 114, 124, 134, 144, 154, 164, 174, 184, 197, 207, 217, 227, 94};
  for (size_t i = 0; i < help.size(); ++i) {
    // Ink may use rows y + 2 to y + 11, ten in all. The line at 104 gets rows 106 to 115 and the
    // one at 114 starts at 116, so neighbouring lines cannot touch.
    labels.push_back(
        {help[i].first, help_y[i], help[i].second, {482, help_y[i] + 2, 633, help_y[i] + 11}});
  }
  labels.push_back({499, 40, "Pen Color  Real Icon", {482, 41, 633, 53}});
  labels.push_back({518, 244, "Color palette", {496, 245, 614, 256}});

  SetTextStyle(SmallFont, HorizDir, 4);
  for (const Placed& p : labels) {
    ClearDevice();
    SetColor(15);
    OutTextXY(p.x, p.y, p.text);
    const Box ink = InkBox();
    EXPECT_GE(ink.x1, p.within.x1) << p.text;
    EXPECT_LE(ink.x2, p.within.x2) << p.text;
    EXPECT_GE(ink.y1, p.within.y1) << p.text;
    EXPECT_LE(ink.y2, p.within.y2) << p.text;
  }

  ClearDevice();
  SetTextStyle(TriplexFont, HorizDir, 4);
  // The title is drawn twice, 3 pixels apart each way, so the box measured below has to hold both
  // copies.
  OutTextXY(505, 5, "Kelta");
  OutTextXY(502, 2, "Kelta");
  const Box title = InkBox();
  EXPECT_GE(title.y1, 6);
  EXPECT_LT(title.y2, 40);
  EXPECT_LE(title.x2, 633);
}

// The intro draws a line at SmallFont size n at y = 16 (n - 1) - e and copies rows
// 17 (n - 1) to 17 (n - 1) + 16: the letters must fall inside those rows.
TEST_F(GraphicsTest, CreditsLinesFitTheirBands) {
  const char* line = "Made by Ann Jolly and Bert Quigley"; // capitals and descenders
  for (int n = 1; n <= 7; ++n) {
    ClearDevice();
    SetTextStyle(SmallFont, HorizDir, n);
    // The text starts above its band by n - 1 rows, plus one for the two smallest sizes. At n = 7
    // it starts at y = 96 but the band begins at 102, so the top six rows of the text must be
    // blank.
    OutTextXY(10, 16 * (n - 1) - (n <= 2 ? 1 : 0), line);
    const Box ink = InkBox();
    EXPECT_GE(ink.y1, 17 * (n - 1)) << n;
    EXPECT_LE(ink.y2, 17 * (n - 1) + 16) << n;
  }
}

} // namespace
} // namespace kelta
