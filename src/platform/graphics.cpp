// Kelta's software VGA: modes, pages, settings, the palette and the shown picture. The
// figures and fills are graphics_raster's, text graphics_text's, images graphics_image's and
// the frame for the host graphics_frame's.
#include <algorithm>
#include <array>

#include "platform/graphics.h"
#include "platform/host.h"
#include "platform/private/graphics.h"

namespace kelta {

namespace {

// Holds the state of a paletted screen: pages of one byte per pixel, the drawing settings and the
// two palette tables. InitGraph or SetGraphMode opens the host's display, clears the pages and
// restores the defaults; the setters then change the shared graphics record, which drawing code
// reads through DrawingPage and Style. After writing pixels, drawing code reports the area through
// the Touch functions and the amount through Drew. A pixel becomes a colour only on read-back,
// when ShownColor takes it through an attribute to a register.
constexpr int64_t kWidth = kScreenWidth;
constexpr int64_t kHeight = kScreenHeight;
constexpr size_t kPagePixels = size_t{kScreenWidth} * kScreenHeight;
constexpr int kScratchPage = kPageCount; // where drawing on other page numbers goes

// The register each of the 16 colours starts with. Colour 6 takes 20 (bits 2 and 4: red 42, green
// 21), a brown; 8 to 15 take 56 to 63, where all three weak bits are set.
constexpr std::array<uint8_t, 16> kDefaultAttributes = {0,  1,  2,  3,  4,  5,  20, 7,
                                                        56, 57, 58, 59, 60, 61, 62, 63};

using Page = std::array<uint8_t, kPagePixels>;
static std::array<Page, kPageCount + 1> pages = {}; // pages 0, 1 and the scratch page
static const Page blank_page = {};
// Counts the times the display was opened, so that a presenter knows its last frame is gone.
static uint32_t display_openings = 0;
// The columns of each row of pages 0 and 1 that drawing may have changed since the presenter
// last looked; every write to those pages widens them.
static std::array<graphics_internal::TouchedRows, kPageCount> touched = {};

// The page numbers are stored as given and may name no real page, so code that indexes by them
// checks Shown first.
static struct Graphics {
  bool active = false; // in graphics mode
  int result = grOk;
  int active_page = 0;
  int visual_page = 0;
  uint8_t color = kWhite;
  int fill_pattern = SolidFill;
  uint8_t fill_color = kWhite;
  bool thick = false;
  bool xor_mode = false;
  int cp_x = 0;
  int cp_y = 0;
  std::array<uint8_t, 16> attributes = kDefaultAttributes;
  std::array<std::array<uint8_t, 3>, 64> registers = {};
  // Leaves the registers all zero, which is black, so ResetRegisters has to follow before anything
  // is shown.
  void reset() { *this = {}; }
} graphics = {};

bool Shown(int page) {
  return page >= 0 && page < kPageCount;
}

// The EGA's 64 colours: bits 0..2 blue, green, red at two thirds, bits 3..5 at one third.
void ResetRegisters() {
  for (int i = 0; i < 64; ++i) {
    auto level = [i](int strong, int weak) {
      return static_cast<uint8_t>(((i >> strong) & 1) * 42 + ((i >> weak) & 1) * 21);
    };
    // Bits 2 and 5 make red, 1 and 4 green, 0 and 3 blue. Both bits of a pair give 42 + 21 = 63,
    // the 6-bit maximum.
    graphics.registers[i] = {level(2, 5), level(1, 4), level(0, 3)};
  }
}

// Keeps only the active flag; a pending error code is cleared with the rest. The scratch page is
// emptied too, and both real pages are marked as touched across their full width because their
// pixels changed.
void ResetSettings() {
  bool active = graphics.active;
  graphics.reset();
  graphics.active = active;
  ResetRegisters();
  graphics_internal::ResetTextSettings();
  for (Page& page : pages)
    page.fill(0);
  for (int page = 0; page < kPageCount; ++page)
    graphics_internal::TouchAll(page);
}

// Repeats the top two bits at the bottom so that the full range is reached: 63 becomes 255, 42
// becomes 170 and 0 stays 0.
uint8_t Scale6To8(uint8_t value) {
  return static_cast<uint8_t>((value << 2) | (value >> 4));
}

} // namespace

// ---- Shared with the text and image files ----

namespace graphics_internal {

// Any page number gives writable memory, so drawing code needs no check of its own.
uint8_t* DrawingPage() {
  int page = graphics.active_page;
  return pages[Shown(page) ? page : kScratchPage].data();
}

DrawingStyle Style() {
  return {graphics.color, graphics.thick, graphics.xor_mode, graphics.fill_pattern,
          graphics.fill_color};
}

uint32_t DisplayOpenings() {
  return display_openings;
}

void Touch(int64_t y, int64_t x1, int64_t x2) {
  TouchRect(y, y, x1, x2);
}

// Both corners are inclusive and must already be clipped to the screen, since y indexes the rows
// unchecked. Nothing is recorded for the scratch page.
void TouchRect(int64_t y1, int64_t y2, int64_t x1, int64_t x2) {
  if (!Shown(graphics.active_page)) return;
  TouchedRows& rows = touched[static_cast<size_t>(graphics.active_page)];
  for (int64_t y = y1; y <= y2; ++y) {
    TouchedRow& row = rows[static_cast<size_t>(y)];
    row.from = std::min(row.from, static_cast<int16_t>(x1));
    // The stored end is exclusive: columns 10 to 19 widen the row to 10..20.
    row.to = std::max(row.to, static_cast<int16_t>(x2 + 1));
  }
}

void TouchOffset(size_t offset) {
  Touch(static_cast<int64_t>(offset / kWidth), static_cast<int64_t>(offset % kWidth),
        static_cast<int64_t>(offset % kWidth));
}

void TouchAll(int page) {
  if (Shown(page)) touched[static_cast<size_t>(page)].fill({0, static_cast<int16_t>(kWidth)});
}

// Unlike TouchAll this does not check the page, which must be 0 or 1.
TouchedRows& Touched(int page) {
  return touched[static_cast<size_t>(page)];
}

// The display is marked changed only when the page drawn on is the one being shown, but the pixels
// are charged for any page, the scratch page included.
void Drew(uint32_t pixels, bool spans) {
  if (pixels == 0) return;
  if (graphics.active_page == graphics.visual_page && Shown(graphics.active_page)) {
    MarkDisplayChanged();
  }
  if (spans) {
    ChargeSpan(pixels);
  } else {
    ChargePixels(pixels);
  }
}

} // namespace graphics_internal

// ---- Start-up and modes ----

int RegisterBGIdriver(int driver) {
  return driver == VGA || driver == EGA64 ? driver : -4; // invalid driver
}

int RegisterBGIfont(int font) {
  return font == DefaultFont || font == TriplexFont || font == SmallFont ? font : -13;
}

// Detection opens the display as a side effect, and without a host it reports that nothing was
// detected.
void DetectGraph(int& driver, int& mode) {
  if (HostAttached() && DisplayHost().OpenDisplay()) {
    driver = VGA;
    mode = VGAHi;
  } else {
    driver = grNotDetected;
    mode = 0;
  }
}

std::string NoDisplayReason() {
  return HostAttached() ? DisplayHost().NoDisplayReason() : std::string();
}

// A driver failure is written to driver as well as to the result code, while a bad mode sets only
// the result. An explicit driver works with no host attached, whereas Detect then fails. EGA64 is
// accepted but handed back as VGA.
void InitGraph(int& driver, int& mode, std::string_view /*path*/) {
  if (driver == Detect) DetectGraph(driver, mode);
  if (driver == grNotDetected) {
    graphics.result = grNotDetected;
    return;
  }
  if (driver != VGA && driver != EGA64) {
    graphics.result = driver = -4;
    return;
  }
  if (mode != VGAHi) {
    graphics.result = -10; // invalid mode
    return;
  }
  if (HostAttached() && !DisplayHost().OpenDisplay()) {
    graphics.result = driver = grNotDetected;
    return;
  }
  driver = VGA;
  graphics.active = true;
  ++display_openings;
  ResetSettings();
  graphics.result = grOk;
  MarkDisplayChanged();
}

// Reading the code clears it, so a second call in a row answers grOk; keep the value if it is
// needed twice.
int GraphResult() {
  int result = graphics.result;
  graphics.result = grOk;
  return result;
}

// Pages and settings stay as they were until the next mode set clears them.
void CloseGraph() {
  graphics.active = false;
  if (HostAttached()) DisplayHost().CloseDisplay();
}

void RestoreCrtMode() {
  graphics.active = false;
  if (HostAttached()) DisplayHost().CloseDisplay();
}

// A failure leaves the current mode, pages and settings alone; success wipes them and, through
// ResetSettings, any earlier error code.
void SetGraphMode(int mode) {
  if (mode != VGAHi) {
    graphics.result = -10;
    return;
  }
  if (HostAttached() && !DisplayHost().OpenDisplay()) {
    graphics.result = grNotDetected;
    return;
  }
  graphics.active = true;
  ++display_openings;
  ResetSettings();
  MarkDisplayChanged();
}

void ClearDevice() {
  uint8_t* page = graphics_internal::DrawingPage();
  std::fill(page, page + kPagePixels, uint8_t{0});
  graphics_internal::TouchAll(graphics.active_page);
  graphics.cp_x = 0;
  graphics.cp_y = 0;
  graphics_internal::Drew(static_cast<uint32_t>(kPagePixels), true);
}

void SetActivePage(int page) {
  graphics.active_page = page;
}

void SetVisualPage(int page) {
  graphics.visual_page = page;
  MarkDisplayChanged();
}

int GetVisualPage() {
  return graphics.visual_page;
}
bool GraphicsActive() {
  return graphics.active;
}

// ---- Settings ----

void SetColor(int color) {
  graphics.color = static_cast<uint8_t>(color & 15);
}
int GetColor() {
  return graphics.color;
}

// The background colour is what colour 0 shows: attribute 0 takes that colour's standard
// register.
void SetBkColor(int color) {
  // No pixel is rewritten. The register comes from the default table, so an earlier SetPalette
  // does not alter which one is chosen.
  graphics.attributes[0] = kDefaultAttributes[color & 15];
  MarkDisplayChanged();
}

// A refused pattern leaves the previous pattern and colour in force.
void SetFillStyle(int pattern, int color) {
  if (pattern != EmptyFill && pattern != SolidFill && pattern != LtBkSlashFill) {
    graphics.result = -11; // not a pattern this library has
    return;
  }
  graphics.fill_pattern = pattern;
  graphics.fill_color = static_cast<uint8_t>(color & 15);
}

void SetLineStyle(int /*style*/, unsigned /*pattern*/, int thickness) {
  graphics.thick = thickness == ThickWidth;
}

void SetWriteMode(int mode) {
  graphics.xor_mode = mode == XORPut;
}

// The current point, which LineTo draws from.
void MoveTo(int x, int y) {
  graphics.cp_x = x;
  graphics.cp_y = y;
}

void LineTo(int x, int y) {
  Line(graphics.cp_x, graphics.cp_y, x, y);
  MoveTo(x, y);
}

// ---- Palette ----

void SetPalette(int color, int reg) {
  // A colour out of range is ignored, but the register number wraps: 64 selects register 0.
  if (color < 0 || color > 15) return;
  graphics.attributes[color] = static_cast<uint8_t>(reg & 63);
  MarkDisplayChanged();
}

void SetRGBPalette(int reg, int red, int green, int blue) {
  if (reg < 0 || reg > 63) return;
  graphics.registers[reg] = {static_cast<uint8_t>(red & 63), static_cast<uint8_t>(green & 63),
                             static_cast<uint8_t>(blue & 63)};
  MarkDisplayChanged();
}

void SetRGBPaletteBlock(int first, int count, const uint8_t* rgb6) {
  if (rgb6 == nullptr) return;
  for (int i = 0; i < count; ++i) {
    // Widened so that first + i cannot overflow. A negative register is skipped along with its
    // triple: with first = -2, register 0 takes the third triple, rgb6[6] to rgb6[8].
    int64_t reg = int64_t{first} + i;
    if (reg < 0) continue;
    if (reg > 63) break;
    graphics.registers[reg] = {static_cast<uint8_t>(rgb6[3 * i] & 63),
                               static_cast<uint8_t>(rgb6[3 * i + 1] & 63),
                               static_cast<uint8_t>(rgb6[3 * i + 2] & 63)};
  }
  MarkDisplayChanged();
}

// ---- Read-back ----

uint8_t PagePixel(int page, int x, int y) {
  if (x < 0 || x >= kWidth || y < 0 || y >= kHeight) return 0;
  return PageData(page)[y * kWidth + x];
}

// Rows follow one another from the top, kWidth bytes each. A number that is no real page reads as
// all zeros, never as the scratch page.
const uint8_t* PageData(int page) {
  return Shown(page) ? pages[page].data() : blank_page.data();
}

// Answers 0xRRGGBB. With the default palette index 6 leads to attribute 20, then to register (42,
// 21, 0), and so to 0xAA5500.
uint32_t ShownColor(uint8_t index) {
  const auto& rgb = graphics.registers[graphics.attributes[index & 15]];
  return uint32_t{Scale6To8(rgb[0])} << 16 | uint32_t{Scale6To8(rgb[1])} << 8 | Scale6To8(rgb[2]);
}

int PaletteAttribute(int color) {
  return graphics.attributes[color & 15];
}

void ColorRegister(int reg, uint8_t& red, uint8_t& green, uint8_t& blue) {
  const auto& rgb = graphics.registers[reg & 63];
  red = rgb[0];
  green = rgb[1];
  blue = rgb[2];
}

// Resetting first drops the active flag, which ResetSettings alone would keep. The host's display
// is not closed here, and the count of openings runs on.
void ResetGraphics() {
  graphics.reset();
  ResetSettings();
  graphics_internal::ResetImageCache();
}

} // namespace kelta
