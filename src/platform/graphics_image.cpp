// Images of the graphics library in the VGA planar layout: width - 1 and height - 1 as 16-bit
// little-endian, then per row the slices of planes 3, 2, 1 and 0, each ceil(width / 8) bytes
// with the leftmost pixel in bit 7. Pixels outside the page read as 0 and are not written.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/graphics.h"
#include "platform/private/graphics.h"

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

// For a plane byte, its eight bits as the low bits of eight bytes, the leftmost pixel (bit 7)
// in the lowest byte.
constexpr std::array<uint64_t, 256> kSpread = [] {
  std::array<uint64_t, 256> table{};
  for (int b = 0; b < 256; ++b) {
    for (int i = 0; i < 8; ++i)
      table[static_cast<size_t>(b)] |= uint64_t{(b >> (7 - i)) & 1u} << (8 * i);
  }
  return table;
}();

// The reverse: bit `plane` of eight colour bytes (the leftmost pixel in the lowest byte) as
// one plane byte, the leftmost pixel in bit 7. The multiplication moves the bit of byte i to
// bit 63 - i, with nothing carried into the top byte.
uint8_t PlaneByte(uint64_t pixels, int plane) {
  const uint64_t bits = (pixels >> plane) & 0x0101010101010101ull;
  return static_cast<uint8_t>((bits * 0x8040201008040201ull) >> 56);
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
    int64_t col = 0;
    if (y >= 0 && y < kScreenHeight) {
      // Eight pixels wholly on the page make one byte of each plane at once.
      for (; col + 8 <= e.width && e.left + col >= 0 && e.left + col + 8 <= kScreenWidth;
           col += 8) {
        uint64_t pixels = 0;
        std::memcpy(&pixels, page + y * kScreenWidth + e.left + col, 8);
        for (int plane = 0; plane < 4; ++plane)
          out[(3 - plane) * slice + col / 8] = PlaneByte(pixels, plane);
      }
    }
    for (; col < e.width; ++col) {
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
namespace {

// Colours of the eight pixels of byte `group` of an image row, the leftmost in the lowest byte:
// each plane byte spreads to one bit of the eight colour bytes.
[[gnu::always_inline]] inline uint64_t GroupColors(const uint8_t* row, int64_t slice,
                                                   int64_t group) {
  return kSpread[row[3 * slice + group]] | kSpread[row[2 * slice + group]] << 1 |
         kSpread[row[slice + group]] << 2 | kSpread[row[group]] << 3;
}

// Puts image columns [col_from, col_to) of rows [row_from, row_to) with the page pixel of
// column c at target row + c: whole bytes of eight pixels at once, the ends pixel by pixel.
template <bool kXor>
void PutRows(uint8_t* page, int64_t x, int64_t y, const uint8_t* buffer, int64_t slice,
             int64_t col_from, int64_t col_to, int64_t row_from, int64_t row_to) {
  const int64_t whole_from = (col_from + 7) / 8; // the bytes that lie wholly inside
  const int64_t whole_to = col_to / 8;
  auto put_part = [](uint8_t* target, uint64_t colors, int64_t from, int64_t to) {
    for (int64_t col = from; col < to; ++col) {
      const auto color = static_cast<uint8_t>(colors >> (8 * (col & 7)));
      target[col] = kXor ? target[col] ^ color : color;
    }
  };
  for (int64_t row = row_from; row < row_to; ++row) {
    const uint8_t* in = buffer + 4 + row * 4 * slice;
    uint8_t* target = page + (y + row) * kScreenWidth + x; // indexed by image column
    if (whole_from > whole_to) {                           // within one byte
      put_part(target, GroupColors(in, slice, col_from / 8), col_from, col_to);
      continue;
    }
    if (col_from < whole_from * 8) {
      put_part(target, GroupColors(in, slice, col_from / 8), col_from, whole_from * 8);
    }
    for (int64_t group = whole_from; group < whole_to; ++group) {
      uint64_t pixels = GroupColors(in, slice, group);
      uint8_t* at = target + group * 8;
      if (kXor) {
        uint64_t was = 0;
        std::memcpy(&was, at, 8);
        pixels ^= was;
      }
      std::memcpy(at, &pixels, 8);
    }
    if (whole_to * 8 < col_to) {
      put_part(target, GroupColors(in, slice, whole_to), whole_to * 8, col_to);
    }
  }
}

// An animation puts the same few images again and again. Each image that lies wholly on the
// page is kept decoded, one colour byte a pixel, together with the planar bytes it came from:
// while those bytes are unchanged, its rows are copied instead of decoded again.
struct DecodedImage {
  const uint8_t* source = nullptr;
  std::vector<uint8_t> planar; // the image's bytes when it was decoded
  std::vector<uint8_t> colors; // width x height
  uint64_t used = 0;
};
constexpr size_t kMostDecodedBytes = 1 << 16; // larger images are decoded at every put
static struct ImageCache {
  std::array<DecodedImage, 8> images;
  uint64_t uses = 0;
  void reset() { *this = {}; }
} image_cache = {};

const DecodedImage& Decoded(const uint8_t* buffer, size_t bytes, int64_t width, int64_t height,
                            int64_t slice) {
  DecodedImage* entry = &image_cache.images[0];
  for (DecodedImage& image : image_cache.images) {
    if (image.source == buffer) {
      entry = &image;
      break;
    }
    if (image.used < entry->used) entry = &image;
  }
  entry->used = ++image_cache.uses;
  if (entry->source == buffer && entry->planar.size() == bytes &&
      std::memcmp(entry->planar.data(), buffer, bytes) == 0) {
    return *entry;
  }
  entry->source = buffer;
  entry->planar.assign(buffer, buffer + bytes);
  entry->colors.assign(static_cast<size_t>(width * height + 8), 0); // room for a last group
  for (int64_t row = 0; row < height; ++row) {
    const uint8_t* in = buffer + 4 + row * 4 * slice;
    uint8_t* out = entry->colors.data() + row * width;
    for (int64_t group = 0; group < slice; ++group) {
      const uint64_t pixels = GroupColors(in, slice, group);
      std::memcpy(out + group * 8, &pixels, 8); // the next row's start is written again
    }
  }
  return *entry;
}

template <bool kXor>
void PutDecoded(uint8_t* page, int64_t x, int64_t y, const DecodedImage& image, int64_t width,
                int64_t height) {
  for (int64_t row = 0; row < height; ++row) {
    const uint8_t* in = image.colors.data() + row * width;
    uint8_t* target = page + (y + row) * kScreenWidth + x;
    if (!kXor) {
      std::memcpy(target, in, static_cast<size_t>(width));
      continue;
    }
    int64_t col = 0;
    for (; col + 8 <= width; col += 8) {
      uint64_t a = 0, b = 0;
      std::memcpy(&a, target + col, 8);
      std::memcpy(&b, in + col, 8);
      a ^= b;
      std::memcpy(target + col, &a, 8);
    }
    for (; col < width; ++col)
      target[col] ^= in[col];
  }
}

} // namespace

void graphics_internal::ResetImageCache() {
  image_cache.reset();
}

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
  graphics_internal::TouchRect(y + row_from, y + row_to - 1, x + col_from, x + col_to - 1);
  const auto bytes = static_cast<size_t>(4 + 4 * slice * height);
  const bool whole = col_from == 0 && col_to == width && row_from == 0 && row_to == height;
  if (whole && bytes <= kMostDecodedBytes) {
    const DecodedImage& image = Decoded(buffer, bytes, width, height, slice);
    if (mode == XORPut) {
      PutDecoded<true>(page, x, y, image, width, height);
    } else {
      PutDecoded<false>(page, x, y, image, width, height);
    }
  } else if (mode == XORPut) {
    PutRows<true>(page, x, y, buffer, slice, col_from, col_to, row_from, row_to);
  } else {
    PutRows<false>(page, x, y, buffer, slice, col_from, col_to, row_from, row_to);
  }
  graphics_internal::Drew(static_cast<uint32_t>((col_to - col_from) * (row_to - row_from)), true);
}

} // namespace kelta
