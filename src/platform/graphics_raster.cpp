// The figures and fills of Kelta's software VGA: lines, rectangles, circles and arcs, bars,
// the seed fill and single pixels. Every figure is first built as a set of page pixels and
// then applied, so that clipping is exact and an XOR figure toggles each of its pixels once,
// however its parts overlap (thick corners, the octants of a circle).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

#include "platform/graphics.h"
#include "platform/private/graphics.h"

namespace kelta {

namespace {

constexpr int64_t kWidth = kScreenWidth;
constexpr int64_t kHeight = kScreenHeight;
constexpr size_t kPagePixels = size_t{kScreenWidth} * kScreenHeight;

// Pattern 6: a thin backslash every four pixels, row by row, leftmost pixel in bit 7.
constexpr std::array<uint8_t, 8> kLtBkSlashPattern = {0x88, 0x44, 0x22, 0x11,
                                                      0x88, 0x44, 0x22, 0x11};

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
  const graphics_internal::DrawingStyle style = graphics_internal::Style();
  uint8_t* page = graphics_internal::DrawingPage();
  for (uint32_t offset : set.at) {
    page[offset] = style.xor_mode ? page[offset] ^ style.color : style.color;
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
  const graphics_internal::DrawingStyle style = graphics_internal::Style();
  uint8_t* page = graphics_internal::DrawingPage();
  for (int64_t y = top; y <= bottom; ++y) {
    for (int64_t x = left; x <= right; ++x) {
      uint8_t& pixel = page[y * kWidth + x];
      pixel = style.xor_mode ? pixel ^ style.color : style.color;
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

uint8_t FillColorAt(const graphics_internal::DrawingStyle& style, int64_t x, int64_t y) {
  switch (style.fill_pattern) {
  case EmptyFill:
    return 0;
  case LtBkSlashFill:
    return (kLtBkSlashPattern[y & 7] >> (7 - (x & 7))) & 1 ? style.fill_color : 0;
  default:
    return style.fill_color;
  }
}

// Fills columns x1..x2 of row y of the drawing page.
void FillRun(int64_t y, int64_t x1, int64_t x2) {
  const graphics_internal::DrawingStyle style = graphics_internal::Style();
  uint8_t* row = graphics_internal::DrawingPage() + y * kWidth;
  for (int64_t x = x1; x <= x2; ++x)
    row[x] = FillColorAt(style, x, y);
  graphics_internal::Touch(y, x1, x2);
}

} // namespace

namespace graphics_internal {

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

// ---- Figures ----

void Line(int x1, int y1, int x2, int y2) {
  const bool thick = graphics_internal::Style().thick;
  if (!thick && (x1 == x2 || y1 == y2)) {
    AxisLine(x1, y1, x2, y2);
    return;
  }
  PixelSet set;
  AddLine(set, x1, y1, x2, y2, thick);
  ApplyFigure(set);
}

void Rectangle(int x1, int y1, int x2, int y2) {
  const bool thick = graphics_internal::Style().thick;
  PixelSet set;
  AddLine(set, x1, y1, x2, y1, thick);
  AddLine(set, x2, y1, x2, y2, thick);
  AddLine(set, x2, y2, x1, y2, thick);
  AddLine(set, x1, y2, x1, y1, thick);
  ApplyFigure(set);
}

void Circle(int x, int y, int radius) {
  PixelSet set;
  AddCircle(set, x, y, radius, ArcRange{}, graphics_internal::Style().thick);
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
  AddCircle(set, x, y, radius, arc, graphics_internal::Style().thick);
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

} // namespace kelta
