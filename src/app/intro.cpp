// The intro and its start-up resources. Everything the intro shows is prepared before it
// starts where it cannot be seen: the sparkles are cut from page 0 while a blank page is
// shown, the credits bands are drawn on page 1, and the pictures come from the end of the
// program's own file. The frames are paced by the clock, one tick each.
#include "app/intro.h"

#include <cstring>

#include "canvas/colors.h"
#include "dialogs/selector_views.h"
#include "platform/devices.h"
#include "platform/dos.h"
#include "platform/graphics.h"
#include "ui/input.h"

namespace kelta {

Intro intro = {};

namespace {

constexpr int kBlankPage = 6; // no such page: the display shows nothing while it is chosen
constexpr uint8_t kEsc = 27;

uint8_t* Allocate(uint32_t size) {
  uint8_t* block = DosGetMem(size);
  if (block == nullptr) DosExit(0);
  return block;
}

void Release(uint8_t*& block, uint32_t size) {
  if (block != nullptr) DosFreeMem(block, size);
}

// A yellow four-pointed star with concave sides: the square (0, 0)-(4i, 4i) less a quarter
// circle of radius 2i at each corner.
void CutSparkle(int i) {
  int s = 4 * i, r = 2 * i;
  intro.SparkleImage[i] = Allocate(kSparkleBytes[i]);
  ClearDevice();
  Arc(0, 0, 270, 360, r);
  Arc(s, 0, 180, 270, r);
  Arc(s, s, 90, 180, r);
  Arc(0, s, 0, 90, r);
  SetFillStyle(SolidFill, kYellow);
  FloodFill(r, r, kYellow);
  GetImage(0, 0, s, s, intro.SparkleImage[i]);
}

// Band n of page 1 holds the credits line at SmallFont size n, drawn twice a pixel apart so
// that it looks bold. The tops of the taller sizes reach above their band; the band above is
// put back afterwards, so that each band holds its own size only.
void DrawCreditsBand(int n) {
  int above = kBandRows * (n - 2);
  if (n > 1) GetImage(0, above, kScreenWidth - 1, above + kBandRows - 1, intro.BandCopy);
  SetTextStyle(SmallFont, HorizDir, n);
  int d = n == 2 ? 10 : 0;
  int e = n <= 2 ? 1 : 0;
  int width = TextWidth(kCreditsLine);
  for (int k = 0; k <= 1; ++k)
    OutTextXY(320 + k - width / 2 - d, 16 * (n - 1) - e, kCreditsLine);
  if (n > 1) PutImage(0, above, intro.BandCopy, CopyPut);
  intro.BandRow[n] = 375 - TextHeight(kCreditsLine);
}

// The pixels x 32..56 of the bottom row: their plane-0 bits are not in the file, so all
// four planes are set to one colour of ours.
void FixUnstoredPixels(uint8_t* picture) {
  constexpr int kSlice = (kPictureWidth + 7) / 8;
  uint8_t* row = picture + 4 + (kPictureHeight - 1) * 4 * kSlice;
  for (int x = 32; x < kPictureWidth; ++x) {
    auto bit = static_cast<uint8_t>(0x80 >> (x & 7));
    for (int plane = 0; plane < 4; ++plane) {
      uint8_t& slice_byte = row[(3 - plane) * kSlice + x / 8];
      if ((kUnstoredPictureColor >> plane) & 1) {
        slice_byte |= bit;
      } else {
        slice_byte &= static_cast<uint8_t>(~bit);
      }
    }
  }
}

// The last 4,608 bytes of the running program's file hold the two pictures. They are found
// by byte from the end, because the file's length need not be a whole number of 128-byte
// records. A file that is missing, too short or unreadable, or whose pictures are not
// 57 x 72 images (a program file built without them), is refused: drawing from such bytes
// would read past the buffers.
bool ReadPictures() {
  constexpr uint32_t kTrailer = 2 * kStoredPictureBytes;
  DosResetResult();
  DosHandle file = DosOpenOwnFile(1);
  uint32_t bytes = DosFileSize(file);
  bool long_enough = DosResult() == 0 && bytes >= kTrailer;
  if (long_enough) {
    DosSeek(file, bytes - kTrailer);
    DosRead(file, intro.TopPicture, kStoredPictureBytes);
    DosRead(file, intro.BottomPicture, kStoredPictureBytes);
  }
  if (file != kNoHandle) DosClose(file);
  if (!long_enough || DosResult() != 0) return false;
  if (!IsPictureHeader(intro.TopPicture) || !IsPictureHeader(intro.BottomPicture)) return false;
  for (uint8_t* picture : {intro.TopPicture, intro.BottomPicture}) {
    std::memset(picture + kStoredPictureBytes, 0, kPictureBytes - kStoredPictureBytes);
    FixUnstoredPixels(picture);
  }
  return true;
}

uint32_t Random(uint32_t n) {
  // A 32-bit linear congruential source; the high bits spread evenly over 0..n - 1.
  intro.RandomState = intro.RandomState * 1664525u + 1013904223u;
  return static_cast<uint32_t>((uint64_t{intro.RandomState} * n) >> 32);
}

void SetDac(int color, int red, int green, int blue) {
  colors.DacBlock[3 * color] = static_cast<uint8_t>(red);
  colors.DacBlock[3 * color + 1] = static_cast<uint8_t>(green);
  colors.DacBlock[3 * color + 2] = static_cast<uint8_t>(blue);
}

void SetAllDac(int value) {
  std::memset(colors.DacBlock, value, 48);
}

// Colours 0..6 at fade step s (0..31): the grey background and the three title ramps.
void SetFadeColors(int s) {
  int dark = 14 * s / 10;
  int bright = 2 * s + 1;
  SetDac(0, s + 1, s + 1, s + 1);
  SetDac(1, 0, 0, dark);
  SetDac(2, 0, 0, bright);
  SetDac(3, 0, dark, 0);
  SetDac(4, 0, bright, 0);
  SetDac(5, dark, 0, 0);
  SetDac(6, bright, 0, 0);
}

struct TitleLine {
  std::string_view text;
  int back_color;  // layers k = 1, 2
  int front_color; // layers k = 3, 4
};

// The three title lines, each drawn four times a pixel apart towards the lower right with
// its brightest layer in front. Answers the width of the first line.
int DrawTitle() {
  const TitleLine lines[3] = {{kMakerName, 1, 2}, {"presents", 3, 4}, {"Kelta", 5, 6}};
  SetTextStyle(TriplexFont, HorizDir, 5);
  int heights[3], widths[3];
  for (int i = 0; i < 3; ++i) {
    heights[i] = TextHeight(lines[i].text);
    widths[i] = TextWidth(lines[i].text);
  }
  int top = 227 - (heights[0] + heights[1] + heights[2]) / 2;
  const int line_y[3] = {top, top + heights[0], top + heights[0] + heights[1] + 8};
  for (int i = 0; i < 3; ++i) {
    for (int k = 1; k <= 4; ++k) {
      SetColor(k <= 2 ? lines[i].back_color : lines[i].front_color);
      OutTextXY(317 + k - widths[i] / 2, line_y[i] + k, lines[i].text);
    }
  }
  return widths[0];
}

void FadeIn() {
  for (int c = 7; c <= 14; ++c)
    SetDac(c, 4 * c, 4 * c, 0);
  SetDac(kWhite, 63, 63, 63);
  for (int s = 0; s <= 31; ++s) {
    SetFadeColors(s);
    Delay(10);
    SetDisplayPalette();
  }
}

// One frame of ShowSparkle: the pictures move on until the clock ticks, the star of size
// `from` (if any) is removed and the star of size `to` drawn. The mouse is read only while
// no button has been seen, so the first mask seen stays.
void SparkleFrame(int x, int y, int from, int to) {
  SlidePictures();
  if (from > 0) PutImage(x - 2 * from, y - 2 * from, intro.SparkleImage[from], XORPut);
  PutImage(x - 2 * to, y - 2 * to, intro.SparkleImage[to], XORPut);
  if (input.MouseState.buttons == 0) ReadMouse();
}

// Every buffer start-up took is given back on the way out.
[[noreturn]] void EndFromIntro(std::string_view message = {}) {
  FreeBuffers(IntroBuffers::Sparkles);
  FreeBuffers(IntroBuffers::Pictures);
  ReleaseScrollBuffer();
  CloseGraph();
  if (!message.empty()) DosWriteLine(message);
  DosExit(0);
}

} // namespace

void Intro::reset() {
  FreeBuffers(IntroBuffers::Sparkles);
  FreeBuffers(IntroBuffers::Pictures);
  *this = {};
}

bool IsPictureHeader(const uint8_t* picture) {
  return picture[0] == kPictureWidth - 1 && picture[1] == 0 && picture[2] == kPictureHeight - 1 &&
         picture[3] == 0;
}

void FreeBuffers(IntroBuffers kind) {
  switch (kind) {
  case IntroBuffers::Sparkles:
    for (int i = 1; i <= 4; ++i)
      Release(intro.SparkleImage[i], kSparkleBytes[i]);
    Release(intro.BandCopy, kBandBytes);
    break;
  case IntroBuffers::Pictures:
    Release(intro.TopPicture, kPictureBytes);
    Release(intro.BottomPicture, kPictureBytes);
    break;
  }
}

void PrepareIntro() {
  intro.TopPicture = Allocate(kPictureBytes);
  intro.BottomPicture = Allocate(kPictureBytes);
  if (!AllocateScrollBuffer()) DosExit(0);
  intro.BandCopy = Allocate(kBandBytes);

  SetActivePage(0);
  SetVisualPage(kBlankPage);
  SetColor(kYellow);
  for (int i = 1; i <= 4; ++i)
    CutSparkle(i);

  SetFillStyle(SolidFill, kBlack);
  Bar(0, 0, 16, 16);
  SetColor(kWhite);
  SetVisualPage(0);
  SetActivePage(1);
  for (int n = 1; n <= 7; ++n)
    DrawCreditsBand(n);
  SetActivePage(0);

  if (!ReadPictures()) EndFromIntro(kOwnFileMessage);
  intro.PictureStep = 1;
  intro.PictureX = 10;
  ClearDevice();
  SetVisualPage(0);
}

void RunIntro() {
  input.MouseState.buttons = 0;
  SetAllDac(0);
  SetDisplayPalette();

  int w1 = DrawTitle();
  intro.CreditsSize = 1;
  intro.CreditsStep = 1;
  FadeIn();

  intro.RandomState = ClockHundredths();
  SetColor(kBlack);
  do {
    int x = static_cast<int>(Random(static_cast<uint32_t>(w1 + 20))) + 307 - w1 / 2;
    int y = static_cast<int>(Random(120)) + 180;
    ShowSparkle(x, y);
  } while (!KeyPressed() && input.MouseState.buttons == 0);

  if (input.MouseState.buttons == 0) {
    uint8_t code = ReadKey();
    if (code == 0) code = ReadKey();
    if (code == kEsc) EndFromIntro();
    // The key may still be down when the editor starts: its raw byte must give no command.
    DiscardKeyByte();
  } else if (input.MouseState.buttons > 1) {
    EndFromIntro();
  }

  SetAllDac(32);
  SetDisplayPalette();
  FreeBuffers(IntroBuffers::Sparkles);
  FreeBuffers(IntroBuffers::Pictures);
}

void SkipIntro() {
  SetAllDac(32);
  SetDisplayPalette();
  FreeBuffers(IntroBuffers::Sparkles);
  FreeBuffers(IntroBuffers::Pictures);
}

void ShowSparkle(int x, int y) {
  PulseCredits();
  for (int i = 1; i <= 4; ++i)
    SparkleFrame(x, y, i - 1, i);
  PulseCredits();
  for (int i = 3; i >= 1; --i)
    SparkleFrame(x, y, i + 1, i);
  PutImage(x - 2, y - 2, intro.SparkleImage[1], XORPut);
}

void PulseCredits() {
  int n = intro.CreditsSize;
  int row = intro.BandRow[n];
  SetActivePage(1);
  GetImage(0, kBandRows * (n - 1), kScreenWidth - 1, kBandRows * n - 1, intro.BandCopy);
  SetActivePage(0);
  PutImage(0, row, intro.BandCopy, CopyPut);
  // The lower copy moves with the size, by up to four rows: every row of its area outside
  // this copy is cleared, so nothing of a larger or a smaller copy stays above or below it.
  SetFillStyle(SolidFill, kBlack);
  Bar(0, intro.BandRow[7] - 3, kScreenWidth - 1, row - 1);
  if (row < intro.BandRow[1]) Bar(0, row + kBandRows, kScreenWidth - 1, intro.BandRow[1] + 16);
  PutImage(0, 100, intro.BandCopy, CopyPut);

  intro.CreditsSize += intro.CreditsStep;
  if (intro.CreditsSize > 6) intro.CreditsStep = -1;
  if (intro.CreditsSize < 2) intro.CreditsStep = 1;
}

void SlidePictures() {
  uint32_t t = ClockHundredths();
  do {
    int& x = intro.PictureX;
    x += intro.PictureStep;
    PutImage(x, 0, intro.TopPicture, CopyPut);
    if (intro.PictureStep > 0) {
      Line(x - 1, 0, x - 1, 71);
    } else {
      Line(x + 57, 0, x + 57, 71);
    }
    PutImage(583 - x, 408, intro.BottomPicture, CopyPut);
    if (intro.PictureStep > 0) {
      Line(640 - x, 479, 640 - x, 408);
    } else {
      Line(582 - x, 479, 582 - x, 408);
    }
    if (x < 10 || x > 570) intro.PictureStep = -intro.PictureStep;
  } while (ClockHundredths() == t);
}

} // namespace kelta
