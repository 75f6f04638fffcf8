// The shown picture: the visual page through the palette, with the mouse pointer over it,
// composed whole or brought up to date row by row. A present at every display refresh would
// otherwise compose and upload the whole screen while an animation changes a few rows.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/graphics.h"
#include "platform/private/graphics.h"

namespace kelta {

namespace {

constexpr int kWidth = kScreenWidth;
constexpr int kHeight = kScreenHeight;
constexpr size_t kPagePixels = size_t{kScreenWidth} * kScreenHeight;

// The mouse pointer: a white arrow with a black outline, its hot spot at the tip (0, 0).
// 'X' black, 'o' white, anything else leaves the picture.
constexpr std::array<const char*, 20> kPointer = {
    "X",           "XX",           "XoX",         "XooX",        "XoooX",
    "XooooX",      "XoooooX",      "XooooooX",    "XoooooooX",   "XooooooooX",
    "XoooooooooX", "XooooooXXXXX", "XoooXooX",    "XooX XooX",   "XoX  XooX",
    "XX    XooX",  "X     XooX",   "       XooX", "       XooX", "        XX",
};

// Columns [from, to) of screen row y that the pointer at (px, py) covers; empty if none.
void PointerSpan(int y, int px, int py, int& from, int& to) {
  from = to = 0;
  const int64_t row = int64_t{y} - py;
  if (row < 0 || row >= static_cast<int64_t>(kPointer.size())) return;
  const int64_t left = std::max<int64_t>(0, px);
  const int64_t right =
      std::min<int64_t>(kWidth, int64_t{px} + static_cast<int64_t>(std::strlen(kPointer[row])));
  if (left >= right) return;
  from = static_cast<int>(left);
  to = static_cast<int>(right);
}

// Draws the pointer's part of screen row y into that row of the frame's indexes, within
// columns [from, to).
void DrawPointerRow(uint8_t* row_indexes, int y, int px, int py, int from, int to) {
  int left = 0, right = 0;
  PointerSpan(y, px, py, left, right);
  left = std::max(left, from);
  right = std::min(right, to);
  const char* shape = left < right ? kPointer[static_cast<size_t>(y - py)] : "";
  for (int x = left; x < right; ++x) {
    const char cell = shape[x - px];
    if (cell == 'X') row_indexes[x] = kPointerBlack;
    if (cell == 'o') row_indexes[x] = kPointerWhite;
  }
}

// Narrows columns [from, to) of a row to those from the first to the last byte that differs
// between the two versions of it, compared eight bytes at a time; from == to if none does.
void DifferingColumns(const uint8_t* now, const uint8_t* was, int& from, int& to) {
  auto same_word = [&](int at) {
    uint64_t a = 0, b = 0;
    std::memcpy(&a, now + at, 8);
    std::memcpy(&b, was + at, 8);
    return a == b;
  };
  while (to - from >= 8 && same_word(from))
    from += 8;
  while (from < to && now[from] == was[from])
    ++from;
  while (to - from >= 8 && same_word(to - 8))
    to -= 8;
  while (to > from && now[to - 1] == was[to - 1])
    --to;
}

// Columns [from, to) of a page row into the frame's two copies of it: as last seen, and as
// shown (colour indexes, kept to 0..15 whatever the page holds), eight at a time.
void CopyRow(const uint8_t* now, uint8_t* was, uint8_t* shown, int from, int to) {
  constexpr uint64_t kLowNibbles = 0x0F0F0F0F0F0F0F0Full;
  int x = from;
  for (; x + 8 <= to; x += 8) {
    uint64_t word = 0;
    std::memcpy(&word, now + x, 8);
    std::memcpy(was + x, &word, 8);
    word &= kLowNibbles;
    std::memcpy(shown + x, &word, 8);
  }
  for (; x < to; ++x) {
    was[x] = now[x];
    shown[x] = now[x] & 15;
  }
}

// Which page is shown: 0 or 1, or -1 for none (text mode, or a page that is never shown);
// and the colours its indexes show (black for none).
int ShownPage(std::array<uint32_t, 16>& colors) {
  const int page = GetVisualPage();
  const bool shown = GraphicsActive() && page >= 0 && page < kPageCount;
  for (int i = 0; i < 16; ++i)
    colors[i] = shown ? ShownColor(static_cast<uint8_t>(i)) : 0u;
  return shown ? page : -1;
}

} // namespace

Frame PresentedFrame::View() const {
  Frame frame;
  frame.indexes = shown.data();
  std::copy(colors.begin(), colors.end(), frame.colors.begin());
  frame.colors[kPointerBlack] = 0x000000;
  frame.colors[kPointerWhite] = 0xFFFFFF;
  return frame;
}

void ComposeFrame(uint32_t* frame, bool with_pointer, int pointer_x, int pointer_y) {
  PresentedFrame whole;
  std::vector<ScreenRect> changed;
  UpdateFrame(whole, with_pointer, pointer_x, pointer_y, changed, false);
  const Frame view = whole.View();
  for (size_t i = 0; i < kPagePixels; ++i)
    frame[i] = view.colors[view.indexes[i]];
}

void UpdateFrame(PresentedFrame& frame, bool with_pointer, int pointer_x, int pointer_y,
                 std::vector<ScreenRect>& changed, bool take_touched) {
  changed.clear();
  std::array<uint32_t, 16> colors{};
  const int page = ShownPage(colors);
  const uint8_t* indexes = PageData(page);
  const bool all = !frame.valid || frame.opening != graphics_internal::DisplayOpenings() ||
                   colors != frame.colors;
  // The same page as last time: only the columns drawing touched since need a look.
  graphics_internal::TouchedRows* touched =
      take_touched && page >= 0 && page == frame.page ? &graphics_internal::Touched(page) : nullptr;
  const bool pointer_moved =
      frame.pointer != with_pointer || frame.pointer_x != pointer_x || frame.pointer_y != pointer_y;
  frame.shown.resize(kPagePixels);
  frame.indexes.resize(kPagePixels);

  for (int y = 0; y < kHeight; ++y) {
    const size_t at = size_t{static_cast<unsigned>(y)} * kWidth;
    const uint8_t* now = indexes + at;
    uint8_t* was = frame.indexes.data() + at;
    int from = kWidth, to = 0; // the columns [from, to) to compose again
    if (all) {
      from = 0;
      to = kWidth;
    } else if (touched != nullptr) {
      const graphics_internal::TouchedRow row = (*touched)[static_cast<size_t>(y)];
      if (row.from < row.to) {
        from = row.from;
        to = row.to;
        DifferingColumns(now, was, from, to);
        if (from >= to) from = kWidth, to = 0;
      }
    } else if (std::memcmp(now, was, kWidth) != 0) {
      from = 0;
      to = kWidth;
      DifferingColumns(now, was, from, to);
    }
    if (pointer_moved) {
      int left = 0, right = 0;
      if (frame.pointer) PointerSpan(y, frame.pointer_x, frame.pointer_y, left, right);
      if (left < right) from = std::min(from, left), to = std::max(to, right);
      left = right = 0;
      if (with_pointer) PointerSpan(y, pointer_x, pointer_y, left, right);
      if (left < right) from = std::min(from, left), to = std::max(to, right);
    }
    if (from >= to) continue;

    uint8_t* out = frame.shown.data() + at;
    CopyRow(now, was, out, from, to);
    if (with_pointer) DrawPointerRow(out, y, pointer_x, pointer_y, from, to);

    // Rows that follow each other make one rectangle, as wide as all of them together.
    ScreenRect* last = changed.empty() ? nullptr : &changed.back();
    if (last != nullptr && last->y + last->height == y) {
      const int left = std::min(last->x, from);
      const int right = std::max(last->x + last->width, to);
      last->x = left;
      last->width = right - left;
      ++last->height;
    } else {
      changed.push_back({from, y, to - from, 1});
    }
  }

  if (take_touched && page >= 0) graphics_internal::Touched(page).fill({});
  frame.page = page;
  frame.colors = colors;
  frame.pointer = with_pointer;
  frame.pointer_x = pointer_x;
  frame.pointer_y = pointer_y;
  frame.opening = graphics_internal::DisplayOpenings();
  frame.valid = true;
}

} // namespace kelta
