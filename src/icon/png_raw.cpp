// PNG image data, already inflated, to pixels: the row filters undone, the seven passes of
// an interlaced picture put in place, and each sample turned into 8-bit RGBA the way libpng's
// expand, scale-16, grey-to-RGB and filler transformations turn it.
#include "icon/png_raw.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <vector>

namespace kelta {

namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Reads four bytes most significant first. The caller makes sure at + 3 is inside the span, since
// indexing it is not checked.
uint32_t Be32(std::span<const uint8_t> b, size_t at) {
  return uint32_t{b[at]} << 24 | uint32_t{b[at + 1]} << 16 | uint32_t{b[at + 2]} << 8 |
         uint32_t{b[at + 3]};
}

struct Header {
  int width = 0;
  int height = 0;
  int depth = 0;
  int type = 0;
  bool interlaced = false;
  int channels = 0;
};

std::optional<Header> ReadHeader(std::span<const uint8_t> png) {
  // 8 signature bytes, then IHDR's length, type, 13 data bytes and CRC make 33, so the fixed
  // offsets below are in range.
  if (png.size() < 33) return std::nullopt;
  for (size_t i = 0; i < sizeof kSignature; ++i)
    if (png[i] != kSignature[i]) return std::nullopt;
  if (Be32(png, 8) != 13 || Be32(png, 12) != 0x49484452) return std::nullopt; // "IHDR"
  const uint32_t width = Be32(png, 16);
  const uint32_t height = Be32(png, 20);
  // Compared while still unsigned, so a width such as 0x80000000 is refused here instead of
  // turning negative in the cast to int.
  if (width == 0 || height == 0 || width > uint32_t(kMaxDecodedSide) ||
      height > uint32_t(kMaxDecodedSide))
    return std::nullopt;
  Header h;
  h.width = int(width);
  h.height = int(height);
  h.depth = png[24];
  h.type = png[25];
  if (png[26] != 0 || png[27] != 0 || png[28] > 1) return std::nullopt;
  h.interlaced = png[28] == 1;
  const bool low = h.depth == 1 || h.depth == 2 || h.depth == 4;
  switch (h.type) {
  case 0:
    h.channels = 1;
    if (!low && h.depth != 8 && h.depth != 16) return std::nullopt;
    break;
  case 3:
    h.channels = 1;
    if (!low && h.depth != 8) return std::nullopt;
    break;
  case 2:
  case 4:
  case 6:
    h.channels = h.type == 2 ? 3 : h.type == 4 ? 2 : 4;
    if (h.depth != 8 && h.depth != 16) return std::nullopt;
    break;
  default:
    return std::nullopt;
  }
  return h;
}

struct Pass {
  int x0, y0, dx, dy;
};
// Pass order is data order, so the entries must not be rearranged. Together the seven passes fill
// each pixel once.
constexpr std::array<Pass, 7> kAdam7 = {{{0, 0, 8, 8},
                                         {4, 0, 8, 8},
                                         {0, 4, 4, 8},
                                         {2, 0, 4, 4},
                                         {0, 2, 2, 4},
                                         {1, 0, 2, 2},
                                         {0, 1, 1, 2}}};
constexpr Pass kWhole = {0, 0, 1, 1};

// Counts the positions start, start + step and so on below size. For size 20, start 4, step 8 it
// gives (16 + 7) / 8 = 2: columns 4 and 12.
int PassSize(int size, int start, int step) {
  return size > start ? (size - start + step - 1) / step : 0;
}

size_t RowBytes(const Header& h, int width) {
  return (size_t(width) * size_t(h.channels * h.depth) + 7) / 8;
}

// Both the size calculation and the decoder walk the passes through here, which keeps their byte
// counts in agreement.
template <typename Each> void ForEachPass(const Header& h, Each each) {
  if (!h.interlaced) {
    each(kWhole, h.width, h.height);
    return;
  }
  for (const Pass& pass : kAdam7) {
    const int w = PassSize(h.width, pass.x0, pass.dx);
    const int rows = PassSize(h.height, pass.y0, pass.dy);
    // A pass without pixels has no bytes in the data, not even filter bytes. A 1 x 1 interlaced
    // picture has only the first pass.
    if (w > 0 && rows > 0) each(pass, w, rows);
  }
}

// Works in int because p can leave 0..255. The order of the comparisons settles ties, a before b
// before c, and must match the encoder's.
uint8_t Paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a);
  const int pb = std::abs(p - b);
  const int pc = std::abs(p - c);
  return uint8_t(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// One row's filter undone in place, against the row above (zeros for a pass's first row).
bool Unfilter(uint8_t filter, std::span<uint8_t> row, std::span<const uint8_t> above,
              size_t pixel_bytes) {
  // Must run left to right: a is read from bytes of this row already restored. The row above must
  // be restored too, and as long as this one.
  for (size_t i = 0; i < row.size(); ++i) {
    const int a = i >= pixel_bytes ? row[i - pixel_bytes] : 0;
    const int b = above[i];
    const int c = i >= pixel_bytes ? above[i - pixel_bytes] : 0;
    switch (filter) {
    case 0:
      break;
    case 1:
      row[i] = uint8_t(row[i] + a);
      break;
    case 2:
      row[i] = uint8_t(row[i] + b);
      break;
    case 3:
      // The sum is halved before it is cut to a byte: 200 and 101 give 150. Only the final
      // addition wraps modulo 256.
      row[i] = uint8_t(row[i] + (a + b) / 2);
      break;
    case 4:
      row[i] = uint8_t(row[i] + Paeth(a, b, c));
      break;
    default:
      return false;
    }
  }
  return true;
}

// The chunks that say what a sample means.
struct Meaning {
  std::vector<Rgba> palette;
  std::optional<std::array<uint16_t, 3>> key; // tRNS of grey or RGB pictures
};

Meaning ReadMeaning(std::span<const uint8_t> png, const Header& h) {
  Meaning m;
  std::span<const uint8_t> palette, alpha;
  for (size_t at = 8; at + 12 <= png.size();) {
    const uint32_t length = Be32(png, at);
    const uint32_t type = Be32(png, at + 4);
    // Subtracting from the size avoids an overflow that adding length to at could cause. A chunk
    // running past the end stops the walk, keeping what was found before it.
    if (length > png.size() - at - 12) break;
    const auto data = png.subspan(at + 8, length);
    if (type == 0x504C5445) palette = data;              // "PLTE"
    if (type == 0x74524E53) alpha = data;                // "tRNS"
    if (type == 0x49444154 || type == 0x49454E44) break; // "IDAT", "IEND"
    at += 12 + length;
  }
  if (h.type == 3) {
    // An incomplete last entry is dropped, and colours beyond the end of tRNS are opaque: with 5
    // colours and 2 alphas, entries 2 to 4 get 255.
    for (size_t i = 0; i + 3 <= palette.size() && m.palette.size() < 256; i += 3) {
      const size_t n = m.palette.size();
      m.palette.push_back(
          {palette[i], palette[i + 1], palette[i + 2], n < alpha.size() ? alpha[n] : uint8_t{255}});
    }
  } else if (h.type == 0 && alpha.size() >= 2) {
    const uint16_t grey = uint16_t(alpha[0] << 8 | alpha[1]);
    m.key = std::array<uint16_t, 3>{grey, grey, grey};
  } else if (h.type == 2 && alpha.size() >= 6) {
    m.key = std::array<uint16_t, 3>{uint16_t(alpha[0] << 8 | alpha[1]),
                                    uint16_t(alpha[2] << 8 | alpha[3]),
                                    uint16_t(alpha[4] << 8 | alpha[5])};
  }
  return m;
}

// A sample of 16 bits as 8, rounded as png_set_scale_16 rounds.
uint8_t Scale16(uint32_t v) {
  // Rounds to nearest where a plain shift would cut off: 255 gives 97920 >> 16 = 1, not 0, and
  // 65535 gives 255.
  return uint8_t((v * 255 + 32895) >> 16);
}

// A sample of the given depth as 8 bits.
uint8_t To8(uint32_t v, int depth) {
  switch (depth) {
  case 1:
    return v != 0 ? 255 : 0;
  case 2:
    // Multiplying repeats the bits, so the largest sample becomes 255: 2 of 3 turns into 0xAA, and
    // below, 9 of 15 into 0x99.
    return uint8_t(v * 0x55);
  case 4:
    return uint8_t(v * 0x11);
  case 16:
    return Scale16(v);
  default:
    return uint8_t(v);
  }
}

Rgba PixelAt(const Header& h, const Meaning& m, std::span<const uint8_t> row, int x) {
  uint32_t s[4] = {};
  for (int c = 0; c < h.channels; ++c) {
    const size_t index = size_t(x) * size_t(h.channels) + size_t(c);
    if (h.depth == 16) {
      s[c] = uint32_t(row[2 * index]) << 8 | row[2 * index + 1];
    } else if (h.depth == 8) {
      s[c] = row[index];
    } else {
      // Samples are packed from the high bit down. At depth 2 with one channel, x = 5 starts at
      // bit 10: byte 1, shifted right by 4.
      const size_t bit = index * size_t(h.depth);
      s[c] = (row[bit / 8] >> (8 - h.depth - int(bit % 8))) & ((1u << h.depth) - 1);
    }
  }
  if (h.type == 3) return s[0] < m.palette.size() ? m.palette[s[0]] : Rgba{0, 0, 0, 255};
  // The key takes 16 bits at every depth, but only the low depth bits count: at depth 4 a key of
  // 0x13 matches sample 3.
  const uint32_t mask = h.depth == 16 ? 0xFFFF : (1u << h.depth) - 1;
  // Compares samples before scaling, so two 16-bit values that round to the same byte are not both
  // made transparent.
  const auto keyed = [&](int count) {
    if (!m.key) return false;
    for (int c = 0; c < count; ++c)
      if (s[c] != ((*m.key)[size_t(c)] & mask)) return false;
    return true;
  };
  switch (h.type) {
  case 0: {
    const uint8_t g = To8(s[0], h.depth);
    return {g, g, g, keyed(1) ? uint8_t{0} : uint8_t{255}};
  }
  case 2:
    return {To8(s[0], h.depth), To8(s[1], h.depth), To8(s[2], h.depth),
            keyed(3) ? uint8_t{0} : uint8_t{255}};
  case 4: {
    const uint8_t g = To8(s[0], h.depth);
    return {g, g, g, To8(s[1], h.depth)};
  }
  default:
    return {To8(s[0], h.depth), To8(s[1], h.depth), To8(s[2], h.depth), To8(s[3], h.depth)};
  }
}

} // namespace

size_t InflatedPngSize(std::span<const uint8_t> png) {
  const auto h = ReadHeader(png);
  if (!h) return 0;
  size_t size = 0;
  ForEachPass(*h, [&](const Pass&, int width, int rows) {
    size += size_t(rows) * (1 + RowBytes(*h, width));
  });
  return size;
}

bool DecodeInflatedPng(std::span<const uint8_t> png, std::span<const uint8_t> inflated,
                       DecodedImage& image, std::string& error) {
  image = {};
  const auto h = ReadHeader(png);
  if (!h) {
    error = "not a readable PNG: a header this decoder does not take";
    return false;
  }
  // The exact match keeps every later read of inflated in range, as the loop below checks no
  // bounds itself.
  if (inflated.size() != InflatedPngSize(png)) {
    error = "not a readable PNG: the image data is not the size its header gives";
    return false;
  }
  const Meaning meaning = ReadMeaning(png, *h);
  if (h->type == 3 && meaning.palette.empty()) {
    error = "not a readable PNG: a palette picture without its palette";
    return false;
  }
  image.width = h->width;
  image.height = h->height;
  image.pixels.assign(size_t(h->width) * size_t(h->height), Rgba{});
  // Filters work on bytes, not pixels: 16-bit RGB looks back 6 bytes, and pixels smaller than a
  // byte look back 1.
  const size_t pixel_bytes = std::max<size_t>(1, size_t(h->channels * h->depth) / 8);
  size_t at = 0;
  bool ok = true;
  ForEachPass(*h, [&](const Pass& pass, int width, int rows) {
    const size_t row_bytes = RowBytes(*h, width);
    // Made anew for each pass, since a pass has its own row length and its first row is filtered
    // against zeros.
    std::vector<uint8_t> above(row_bytes, 0);
    std::vector<uint8_t> row(row_bytes);
    // ForEachPass cannot be stopped early, so after a bad filter ok turns the remaining passes
    // into no-ops.
    for (int y = 0; y < rows && ok; ++y) {
      const uint8_t filter = inflated[at];
      std::copy_n(inflated.begin() + std::ptrdiff_t(at + 1), row_bytes, row.begin());
      at += 1 + row_bytes;
      ok = Unfilter(filter, row, above, pixel_bytes);
      for (int x = 0; x < width && ok; ++x) {
        // Spreads pass coordinates over the full picture: in the fourth pass, x = 2 and y = 1 land
        // at column 10, row 4.
        const size_t out =
            size_t(pass.y0 + y * pass.dy) * size_t(h->width) + size_t(pass.x0 + x * pass.dx);
        image.pixels[out] = PixelAt(*h, meaning, row, x);
      }
      // The restored row becomes the next one's reference. The old bytes left in row are
      // overwritten by the next copy.
      above.swap(row);
    }
  });
  if (!ok) {
    image = {};
    error = "not a readable PNG: bad adaptive filter value";
    return false;
  }
  // Empty unless the colour type is 3, as ReadMeaning fills the palette for that type alone.
  image.palette = meaning.palette;
  return true;
}

} // namespace kelta
