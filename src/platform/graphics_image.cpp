// Images of the graphics library in the VGA planar layout: width - 1 and height - 1 as 16-bit
// little-endian, then per row the slices of planes 3, 2, 1 and 0, each ceil(width / 8) bytes
// with the leftmost pixel in bit 7. Pixels outside the page read as 0 and are not written.
#include <algorithm>
#include <cstdint>

#include "platform/graphics.h"

namespace kelta {

namespace {

constexpr int64_t kMaxSide = 65536; // what the 16-bit header can hold

struct Extent {
  int64_t left = 0;
  int64_t top = 0;
  int64_t width = 0;
  int64_t height = 0;
  bool valid = false;
};

Extent ExtentOf(int x1, int y1, int x2, int y2) {
  Extent e;
  e.left = std::min(x1, x2);
  e.top = std::min(y1, y2);
  e.width = int64_t{std::max(x1, x2)} - e.left + 1;
  e.height = int64_t{std::max(y1, y2)} - e.top + 1;
  e.valid = e.width <= kMaxSide && e.height <= kMaxSide;
  return e;
}

bool OnPage(int64_t x, int64_t y) {
  return x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight;
}

} // namespace

uint32_t ImageSize(int x1, int y1, int x2, int y2) {
  Extent e = ExtentOf(x1, y1, x2, y2);
  if (!e.valid) return 0;
  return static_cast<uint32_t>(6 + 4 * ((e.width + 7) / 8) * e.height);
}

void GetImage(int x1, int y1, int x2, int y2, uint8_t* buffer) {
  Extent e = ExtentOf(x1, y1, x2, y2);
  if (!e.valid || buffer == nullptr) return;
  const int64_t slice = (e.width + 7) / 8;
  buffer[0] = static_cast<uint8_t>((e.width - 1) & 0xFF);
  buffer[1] = static_cast<uint8_t>((e.width - 1) >> 8);
  buffer[2] = static_cast<uint8_t>((e.height - 1) & 0xFF);
  buffer[3] = static_cast<uint8_t>((e.height - 1) >> 8);
  const uint8_t* page = graphics_internal::DrawingPage();
  uint8_t* out = buffer + 4;
  for (int64_t row = 0; row < e.height; ++row, out += 4 * slice) {
    std::fill(out, out + 4 * slice, uint8_t{0});
    const int64_t y = e.top + row;
    for (int64_t col = 0; col < e.width; ++col) {
      const int64_t x = e.left + col;
      if (!OnPage(x, y)) continue;
      const uint8_t color = page[y * kScreenWidth + x];
      const auto bit = static_cast<uint8_t>(0x80 >> (col & 7));
      for (int plane = 0; plane < 4; ++plane) {
        if ((color >> plane) & 1) out[(3 - plane) * slice + col / 8] |= bit;
      }
    }
  }
  graphics_internal::Drew(static_cast<uint32_t>(std::min<int64_t>(e.width * e.height, 1 << 30)),
                          true);
}

// Only the rows that land on the page are read, so a picture partly off the page never
// needs the bytes of its hidden rows.
void PutImage(int x, int y, const uint8_t* buffer, int mode) {
  if (buffer == nullptr) return;
  const int64_t width = int64_t{buffer[0] | (buffer[1] << 8)} + 1;
  const int64_t height = int64_t{buffer[2] | (buffer[3] << 8)} + 1;
  const int64_t slice = (width + 7) / 8;
  const int64_t col_from = std::max<int64_t>(0, -int64_t{x});
  const int64_t col_to = std::min<int64_t>(width, kScreenWidth - int64_t{x});
  const int64_t row_from = std::max<int64_t>(0, -int64_t{y});
  const int64_t row_to = std::min<int64_t>(height, kScreenHeight - int64_t{y});
  if (col_from >= col_to || row_from >= row_to) return;
  uint8_t* page = graphics_internal::DrawingPage();
  for (int64_t row = row_from; row < row_to; ++row) {
    const uint8_t* in = buffer + 4 + row * 4 * slice;
    uint8_t* target = page + (y + row) * kScreenWidth; // indexed by x + col, on the page
    for (int64_t col = col_from; col < col_to; ++col) {
      const int shift = 7 - static_cast<int>(col & 7);
      uint8_t color = 0;
      for (int plane = 0; plane < 4; ++plane) {
        color |= static_cast<uint8_t>(((in[(3 - plane) * slice + col / 8] >> shift) & 1) << plane);
      }
      uint8_t& pixel = target[x + col];
      pixel = mode == XORPut ? pixel ^ color : color;
    }
  }
  graphics_internal::Drew(static_cast<uint32_t>((col_to - col_from) * (row_to - row_from)), true);
}

} // namespace kelta
