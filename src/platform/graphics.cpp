// Kelta's software VGA: modes, settings, the palette, the figures and fills, and the shown
// picture. Every figure is first built as a set of page pixels and then applied, so that
// clipping is exact and an XOR figure toggles each of its pixels once, however its parts
// overlap (thick corners, the octants of a circle).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

#include "platform/graphics.h"
#include "platform/host.h"

namespace kelta {

namespace {

constexpr int64_t kWidth = kScreenWidth;
constexpr int64_t kHeight = kScreenHeight;
constexpr size_t kPagePixels = size_t{kScreenWidth} * kScreenHeight;
constexpr int kScratchPage = kPageCount; // where drawing on other page numbers goes

constexpr std::array<uint8_t, 16> kDefaultAttributes = {0,  1,  2,  3,  4,  5,  20, 7,
                                                        56, 57, 58, 59, 60, 61, 62, 63};
// Pattern 6: a thin backslash every four pixels, row by row, leftmost pixel in bit 7.
constexpr std::array<uint8_t, 8> kLtBkSlashPattern = {0x88, 0x44, 0x22, 0x11,
                                                      0x88, 0x44, 0x22, 0x11};

using Page = std::array<uint8_t, kPagePixels>;
static std::array<Page, kPageCount + 1> pages = {}; // pages 0, 1 and the scratch page
static const Page blank_page = {};
// Counts the times the display was opened, so that a presenter knows its last frame is gone.
static uint32_t display_openings = 0;
// The columns of each row of pages 0 and 1 that drawing may have changed since the presenter
// last looked; every write to those pages widens them.
static std::array<graphics_internal::TouchedRows, kPageCount> touched = {};

static struct Graphics {
  bool active = false; // in graphics mode
  int result = grOk;
  int active_page = 0;
  int visual_page = 0;
  uint8_t color = 15;
  int fill_pattern = SolidFill;
  uint8_t fill_color = 15;
  bool thick = false;
  bool xor_mode = false;
  int cp_x = 0;
  int cp_y = 0;
  std::array<uint8_t, 16> attributes = kDefaultAttributes;
  std::array<std::array<uint8_t, 3>, 64> registers = {};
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
    graphics.registers[i] = {level(2, 5), level(1, 4), level(0, 3)};
  }
}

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

uint8_t Scale6To8(uint8_t value) {
  return static_cast<uint8_t>((value << 2) | (value >> 4));
}

// ---- Pixel sets ----

struct PixelSet {
  std::vector<uint32_t> at; // page offsets

  // Figures come one after another, many a second in an animation: each set takes over the
  // storage the last one left instead of allocating its own.
  PixelSet() : at(std::move(Spare())) { at.clear(); }
  ~PixelSet() { Spare() = std::move(at); }
  PixelSet(const PixelSet&) = delete;
  PixelSet& operator=(const PixelSet&) = delete;
  static std::vector<uint32_t>& Spare() {
    static std::vector<uint32_t> spare;
    return spare;
  }

  void Add(int64_t x, int64_t y) {
    if (x >= 0 && x < kWidth && y >= 0 && y < kHeight) {
      at.push_back(static_cast<uint32_t>(y * kWidth + x));
    }
  }
  void Finish() {
    if (!std::is_sorted(at.begin(), at.end())) std::sort(at.begin(), at.end());
    at.erase(std::unique(at.begin(), at.end()), at.end());
  }
};

// Lines, outlines and circles follow the write mode: replace, or toggle each pixel once.
void ApplyFigure(PixelSet& set) {
  set.Finish();
  uint8_t* page = graphics_internal::DrawingPage();
  for (uint32_t offset : set.at) {
    page[offset] = graphics.xor_mode ? page[offset] ^ graphics.color : graphics.color;
    graphics_internal::TouchOffset(offset);
  }
  // A horizontal run costs what a span costs; lone pixels go one by one.
  uint32_t lone = 0, in_runs = 0;
  for (size_t i = 0; i < set.at.size();) {
    size_t j = i + 1;
    while (j < set.at.size() && set.at[j] == set.at[j - 1] + 1 && set.at[j] % kWidth != 0)
      ++j;
    if (j - i == 1) {
      ++lone;
    } else {
      in_runs += static_cast<uint32_t>(j - i);
    }
    i = j;
  }
  graphics_internal::Drew(lone, false);
  graphics_internal::Drew(in_runs, true);
}

// A thin line along a row or a column, as ApplyFigure would draw and charge it, without
// building its pixel set: an animation erases a column this way at every step.
void AxisLine(int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
  const int64_t left = std::max<int64_t>(std::min(x1, x2), 0);
  const int64_t right = std::min<int64_t>(std::max(x1, x2), kWidth - 1);
  const int64_t top = std::max<int64_t>(std::min(y1, y2), 0);
  const int64_t bottom = std::min<int64_t>(std::max(y1, y2), kHeight - 1);
  if (left > right || top > bottom) return;
  uint8_t* page = graphics_internal::DrawingPage();
  for (int64_t y = top; y <= bottom; ++y) {
    for (int64_t x = left; x <= right; ++x) {
      uint8_t& pixel = page[y * kWidth + x];
      pixel = graphics.xor_mode ? pixel ^ graphics.color : graphics.color;
    }
  }
  graphics_internal::TouchRect(top, bottom, left, right);
  // A row of two or more pixels is a run; a column is pixels one by one.
  const auto count = static_cast<uint32_t>((right - left + 1) * (bottom - top + 1));
  graphics_internal::Drew(count, top == bottom && count > 1);
}

__extension__ typedef __int128 Wide;

// num / den rounded to the nearest integer (halves upwards), den > 0.
int64_t RoundedQuotient(Wide num, Wide den) {
  Wide twice = 2 * num + den;
  Wide q = twice / (2 * den);
  if (twice % (2 * den) != 0 && twice < 0) --q;
  return static_cast<int64_t>(q);
}

// The pixels of a line: one per step along its major axis, the other coordinate rounded.
// Only the steps inside the page are visited, so any endpoints are cheap, and the pixels
// depend on the endpoints alone (not on their order). A thick line adds the neighbours
// across the major axis, giving a band three pixels wide without holes.
void AddLine(PixelSet& set, int64_t x1, int64_t y1, int64_t x2, int64_t y2, bool thick) {
  const bool x_major = std::llabs(x2 - x1) >= std::llabs(y2 - y1);
  int64_t major1 = x_major ? x1 : y1;
  int64_t major2 = x_major ? x2 : y2;
  int64_t minor1 = x_major ? y1 : x1;
  int64_t minor2 = x_major ? y2 : x2;
  if (major2 < major1) {
    std::swap(major1, major2);
    std::swap(minor1, minor2);
  }
  const int64_t limit = (x_major ? kWidth : kHeight) - 1;
  const int64_t from = std::max<int64_t>(major1, 0);
  const int64_t to = std::min<int64_t>(major2, limit);
  const int64_t span = major2 - major1;
  for (int64_t t = from; t <= to; ++t) {
    int64_t minor = span == 0 || minor1 == minor2
                        ? minor1
                        : minor1 + RoundedQuotient(Wide{t - major1} * (minor2 - minor1), span);
    for (int64_t d = thick ? -1 : 0; d <= (thick ? 1 : 0); ++d) {
      if (x_major) {
        set.Add(t, minor + d);
      } else {
        set.Add(minor + d, t);
      }
    }
  }
}

int64_t FloorSqrt(int64_t n) {
  auto s = static_cast<int64_t>(std::sqrt(static_cast<long double>(n)));
  while (s > 0 && s * s > n)
    --s;
  while ((s + 1) * (s + 1) <= n)
    ++s;
  return s;
}

// The midpoint circle in closed form: in the octant from the top towards the right, the row
// at column offset x is the largest y with y (y - 1) < r^2 - x^2, which is what the
// incremental decision variable selects. The octant ends at the last x with x <= y.
int64_t OctantY(int64_t r, int64_t x) {
  int64_t n = r * r - x * x;
  if (n <= 0) return 0;
  int64_t s = FloorSqrt(n);
  return (s + 1) * s < n ? s + 1 : s;
}

int64_t OctantEnd(int64_t r) {
  int64_t lo = 0;
  int64_t hi = r;
  while (lo < hi) {
    int64_t mid = lo + (hi - lo + 1) / 2;
    if (mid <= OctantY(r, mid)) {
      lo = mid;
    } else {
      hi = mid - 1;
    }
  }
  return lo;
}

// Angle of a circle point in degrees, counter-clockwise from 3 o'clock (screen y is down).
double PointAngle(int64_t dx, int64_t dy) {
  double degrees =
      std::atan2(static_cast<double>(-dy), static_cast<double>(dx)) * 180.0 / std::numbers::pi;
  return degrees < 0 ? degrees + 360.0 : degrees;
}

struct ArcRange {
  bool full = true;
  double start = 0;
  double end = 360;

  bool Holds(double angle) const {
    constexpr double kSlack = 1e-9;
    if (full) return true;
    return (angle >= start - kSlack && angle <= end + kSlack) ||
           (angle + 360 >= start - kSlack && angle + 360 <= end + kSlack);
  }
};

// Circle points: only the column offsets that can land on the page are visited, so a huge
// radius costs no more than a small one. A thick circle adds the neighbours across the
// curve's direction in each octant, like a thick line.
void AddCircle(PixelSet& set, int64_t cx, int64_t cy, int64_t r, const ArcRange& arc, bool thick) {
  if (r < 0) return;
  auto add = [&](int64_t dx, int64_t dy, bool across_y) {
    if (!arc.full && !arc.Holds(PointAngle(dx, dy))) return;
    set.Add(cx + dx, cy + dy);
    if (!thick) return;
    if (across_y) {
      set.Add(cx + dx, cy + dy - 1);
      set.Add(cx + dx, cy + dy + 1);
    } else {
      set.Add(cx + dx - 1, cy + dy);
      set.Add(cx + dx + 1, cy + dy);
    }
  };
  // The offsets x at which cx +- x or cy +- x lies on the page, merged.
  const int64_t end = OctantEnd(r);
  std::array<std::pair<int64_t, int64_t>, 4> windows = {{
      {-cx, kWidth - 1 - cx},
      {cx - (kWidth - 1), cx},
      {-cy, kHeight - 1 - cy},
      {cy - (kHeight - 1), cy},
  }};
  std::sort(windows.begin(), windows.end());
  int64_t next = 0; // offsets below this are done
  for (auto [lo, hi] : windows) {
    for (int64_t x = std::max(lo, next); x <= std::min(hi, end); ++x) {
      int64_t y = r == 0 ? 0 : OctantY(r, x);
      for (int64_t sx : {-1, 1}) {
        for (int64_t sy : {-1, 1}) {
          add(sx * x, sy * y, true);
          add(sx * y, sy * x, false);
        }
      }
    }
    next = std::max(next, hi + 1);
  }
}

// ---- Fills ----

uint8_t FillColorAt(int64_t x, int64_t y) {
  switch (graphics.fill_pattern) {
  case EmptyFill:
    return 0;
  case LtBkSlashFill:
    return (kLtBkSlashPattern[y & 7] >> (7 - (x & 7))) & 1 ? graphics.fill_color : 0;
  default:
    return graphics.fill_color;
  }
}

// Fills columns x1..x2 of row y of the drawing page.
void FillRun(int64_t y, int64_t x1, int64_t x2) {
  uint8_t* row = graphics_internal::DrawingPage() + y * kWidth;
  for (int64_t x = x1; x <= x2; ++x)
    row[x] = FillColorAt(x, y);
  graphics_internal::Touch(y, x1, x2);
}

} // namespace

// ---- Shared with the text and image files ----

namespace graphics_internal {

uint8_t* DrawingPage() {
  int page = graphics.active_page;
  return pages[Shown(page) ? page : kScratchPage].data();
}

uint32_t DisplayOpenings() {
  return display_openings;
}

void Touch(int64_t y, int64_t x1, int64_t x2) {
  TouchRect(y, y, x1, x2);
}

void TouchRect(int64_t y1, int64_t y2, int64_t x1, int64_t x2) {
  if (!Shown(graphics.active_page)) return;
  TouchedRows& rows = touched[static_cast<size_t>(graphics.active_page)];
  for (int64_t y = y1; y <= y2; ++y) {
    TouchedRow& row = rows[static_cast<size_t>(y)];
    row.from = std::min(row.from, static_cast<int16_t>(x1));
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

TouchedRows& Touched(int page) {
  return touched[static_cast<size_t>(page)];
}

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

uint32_t DrawThinLine(int64_t x1, int64_t y1, int64_t x2, int64_t y2, uint8_t color) {
  PixelSet set;
  AddLine(set, x1, y1, x2, y2, false);
  uint8_t* page = DrawingPage();
  for (uint32_t offset : set.at) {
    page[offset] = color;
    TouchOffset(offset);
  }
  return static_cast<uint32_t>(set.at.size());
}

} // namespace graphics_internal

// ---- Start-up and modes ----

int RegisterBGIdriver(int driver) {
  return driver == VGA || driver == EGA64 ? driver : -4; // invalid driver
}

int RegisterBGIfont(int font) {
  return font == DefaultFont || font == TriplexFont || font == SmallFont ? font : -13;
}

void DetectGraph(int& driver, int& mode) {
  if (HostAttached() && Host().OpenDisplay()) {
    driver = VGA;
    mode = VGAHi;
  } else {
    driver = grNotDetected;
    mode = 0;
  }
}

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
  if (HostAttached() && !Host().OpenDisplay()) {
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

int GraphResult() {
  int result = graphics.result;
  graphics.result = grOk;
  return result;
}

void CloseGraph() {
  graphics.active = false;
  if (HostAttached()) Host().CloseDisplay();
}

void RestoreCrtMode() {
  graphics.active = false;
  if (HostAttached()) Host().CloseDisplay();
}

void SetGraphMode(int mode) {
  if (mode != VGAHi) {
    graphics.result = -10;
    return;
  }
  if (HostAttached() && !Host().OpenDisplay()) {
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

int GetActivePage() {
  return graphics.active_page;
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
  graphics.attributes[0] = kDefaultAttributes[color & 15];
  MarkDisplayChanged();
}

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

// ---- Figures ----

void MoveTo(int x, int y) {
  graphics.cp_x = x;
  graphics.cp_y = y;
}

void LineTo(int x, int y) {
  Line(graphics.cp_x, graphics.cp_y, x, y);
  MoveTo(x, y);
}

void Line(int x1, int y1, int x2, int y2) {
  if (!graphics.thick && (x1 == x2 || y1 == y2)) {
    AxisLine(x1, y1, x2, y2);
    return;
  }
  PixelSet set;
  AddLine(set, x1, y1, x2, y2, graphics.thick);
  ApplyFigure(set);
}

void Rectangle(int x1, int y1, int x2, int y2) {
  PixelSet set;
  AddLine(set, x1, y1, x2, y1, graphics.thick);
  AddLine(set, x2, y1, x2, y2, graphics.thick);
  AddLine(set, x2, y2, x1, y2, graphics.thick);
  AddLine(set, x1, y2, x1, y1, graphics.thick);
  ApplyFigure(set);
}

void Circle(int x, int y, int radius) {
  PixelSet set;
  AddCircle(set, x, y, radius, ArcRange{}, graphics.thick);
  ApplyFigure(set);
}

void Arc(int x, int y, int start_angle, int end_angle, int radius) {
  ArcRange arc;
  if (int64_t{end_angle} - start_angle < 360) {
    int start = ((start_angle % 360) + 360) % 360;
    int end = ((end_angle % 360) + 360) % 360;
    if (end <= start && end_angle != start_angle) end += 360;
    arc = ArcRange{false, static_cast<double>(start), static_cast<double>(end)};
  }
  PixelSet set;
  AddCircle(set, x, y, radius, arc, graphics.thick);
  ApplyFigure(set);
}

void Bar(int x1, int y1, int x2, int y2) {
  int64_t left = std::max<int64_t>(std::min(x1, x2), 0);
  int64_t right = std::min<int64_t>(std::max(x1, x2), kWidth - 1);
  int64_t top = std::max<int64_t>(std::min(y1, y2), 0);
  int64_t bottom = std::min<int64_t>(std::max(y1, y2), kHeight - 1);
  if (left > right || top > bottom) return;
  for (int64_t y = top; y <= bottom; ++y)
    FillRun(y, left, right);
  graphics_internal::Drew(static_cast<uint32_t>((right - left + 1) * (bottom - top + 1)), true);
}

// Seed fill over everything that is not the border colour, 4-connected, run by run with an
// explicit stack (a fill may cover the whole page). Visited pixels are marked apart from
// their colour, since a pattern can leave filled pixels looking unfilled.
void FloodFill(int x, int y, int border) {
  if (x < 0 || x >= kWidth || y < 0 || y >= kHeight) return;
  const auto border_color = static_cast<uint8_t>(border & 15);
  uint8_t* page = graphics_internal::DrawingPage();
  std::vector<uint8_t> done(kPagePixels, 0);
  auto open = [&](int64_t px, int64_t py) {
    size_t at = static_cast<size_t>(py * kWidth + px);
    return done[at] == 0 && page[at] != border_color;
  };
  std::vector<std::pair<int32_t, int32_t>> stack = {{x, y}};
  while (!stack.empty()) {
    auto [sx, sy] = stack.back();
    stack.pop_back();
    if (!open(sx, sy)) continue;
    int64_t left = sx;
    int64_t right = sx;
    while (left > 0 && open(left - 1, sy))
      --left;
    while (right < kWidth - 1 && open(right + 1, sy))
      ++right;
    std::fill(done.begin() + sy * kWidth + left, done.begin() + sy * kWidth + right + 1, 1);
    FillRun(sy, left, right);
    graphics_internal::Drew(static_cast<uint32_t>(right - left + 1), true);
    for (int64_t ny : {int64_t{sy} - 1, int64_t{sy} + 1}) {
      if (ny < 0 || ny >= kHeight) continue;
      bool in_run = false;
      for (int64_t nx = left; nx <= right; ++nx) {
        bool here = open(nx, ny);
        if (here && !in_run) stack.emplace_back(static_cast<int32_t>(nx), static_cast<int32_t>(ny));
        in_run = here;
      }
    }
  }
}

void PutPixel(int x, int y, int color) {
  if (x < 0 || x >= kWidth || y < 0 || y >= kHeight) return;
  graphics_internal::DrawingPage()[y * kWidth + x] = static_cast<uint8_t>(color & 15);
  graphics_internal::Touch(y, x, x);
  graphics_internal::Drew(1, false);
}

int GetPixel(int x, int y) {
  if (x < 0 || x >= kWidth || y < 0 || y >= kHeight) return 0;
  return graphics_internal::DrawingPage()[y * kWidth + x];
}

// ---- Palette ----

void SetPalette(int color, int reg) {
  if (color < 0 || color > 15) return;
  graphics.attributes[color] = static_cast<uint8_t>(reg & 63);
  MarkDisplayChanged();
}

void SetAllPalette(const uint8_t attributes[16]) {
  if (attributes == nullptr) return;
  for (int i = 0; i < 16; ++i)
    graphics.attributes[i] = attributes[i] & 63;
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

const uint8_t* PageData(int page) {
  return Shown(page) ? pages[page].data() : blank_page.data();
}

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

void ResetGraphics() {
  graphics.reset();
  ResetSettings();
  graphics_internal::ResetImageCache();
}

} // namespace kelta
