// PNG image data inflated elsewhere (the browser's part of an upload) decodes to the very
// pixels libpng gives `kelta import`: every colour type and depth, interlaced or not, with and
// without a transparent colour, the row filters random. Data of the wrong size is refused.
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "icon/image_decode.h"
#include "icon/png_raw.h"

namespace kelta {
namespace {

using Bytes = std::vector<uint8_t>;

void Put32(Bytes& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(uint8_t(v >> shift));
}

void Chunk(Bytes& out, const char* type, const Bytes& data) {
  Put32(out, uint32_t(data.size()));
  Bytes body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  out.insert(out.end(), body.begin(), body.end());
  Put32(out, uint32_t(crc32(0, body.data(), uInt(body.size()))));
}

struct Case {
  int type;
  int depth;
  bool interlaced;
  bool keyed; // a tRNS colour, the first pixel's
};

int Channels(int type) {
  return type == 2 ? 3 : type == 4 ? 2 : type == 6 ? 4 : 1;
}

// A PNG of random filtered rows, and those rows inflated.
std::pair<Bytes, Bytes> RandomPng(const Case& c, int width, int height, unsigned seed) {
  Bytes header;
  Put32(header, uint32_t(width));
  Put32(header, uint32_t(height));
  header.insert(header.end(), {uint8_t(c.depth), uint8_t(c.type), 0, 0, uint8_t(c.interlaced)});
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Chunk(png, "IHDR", header);
  std::mt19937 random(seed);
  Bytes raw(InflatedPngSize(png));
  for (uint8_t& b : raw)
    b = uint8_t(random());
  // Each row's filter byte: whole rows, wherever the passes put them.
  const size_t bits = size_t(Channels(c.type) * c.depth);
  const auto mark_rows = [&](size_t at, int w, int rows) {
    const size_t row = 1 + (size_t(w) * bits + 7) / 8;
    for (int y = 0; y < rows; ++y)
      raw[at + size_t(y) * row] = uint8_t(random() % 5);
    return at + size_t(rows) * row;
  };
  if (!c.interlaced) {
    mark_rows(0, width, height);
  } else {
    const int start[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                             {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    size_t at = 0;
    for (const auto& p : start) {
      const int w = width > p[0] ? (width - p[0] + p[2] - 1) / p[2] : 0;
      const int rows = height > p[1] ? (height - p[1] + p[3] - 1) / p[3] : 0;
      if (w > 0 && rows > 0) at = mark_rows(at, w, rows);
    }
  }
  raw[0] = 0; // the first row unfiltered: its first pixel's samples are as stored
  if (c.type == 3) {
    Bytes palette;
    for (int i = 0; i < (1 << c.depth); ++i)
      palette.insert(palette.end(), {uint8_t(random()), uint8_t(random()), uint8_t(random())});
    Chunk(png, "PLTE", palette);
    if (c.keyed) Chunk(png, "tRNS", {0, 128, 255});
  } else if (c.keyed) {
    // The first pixel's samples, two bytes each however deep the picture.
    Bytes key;
    for (int s = 0; s < Channels(c.type); ++s) {
      uint32_t v = 0;
      if (c.depth == 16) {
        v = uint32_t(raw[1 + 2 * s]) << 8 | raw[2 + 2 * s];
      } else if (c.depth == 8) {
        v = raw[1 + s];
      } else {
        v = raw[1] >> (8 - c.depth);
      }
      key.push_back(uint8_t(v >> 8));
      key.push_back(uint8_t(v));
    }
    Chunk(png, "tRNS", key);
  }
  uLongf size = compressBound(uLong(raw.size()));
  Bytes deflated(size);
  EXPECT_EQ(compress(deflated.data(), &size, raw.data(), uLong(raw.size())), Z_OK);
  deflated.resize(size);
  Chunk(png, "IDAT", deflated);
  Chunk(png, "IEND", {});
  return {png, raw};
}

TEST(PngRaw, EveryLayoutDecodesAsLibpngDecodesIt) {
  const Case cases[] = {
      {0, 1, false, false},  {0, 2, true, true},  {0, 4, false, true},   {0, 8, true, true},
      {0, 16, false, false}, {0, 16, true, true}, {0, 16, false, true},  {2, 8, false, true},
      {2, 16, false, false}, {2, 16, true, true}, {2, 16, false, true},  {3, 1, true, false},
      {3, 4, false, true},   {3, 8, true, true},  {4, 8, false, false},  {4, 16, false, false},
      {4, 16, true, false},  {6, 8, true, false}, {6, 16, false, false}, {6, 16, true, false},
  };
  unsigned seed = 1;
  for (const Case& c : cases) {
    for (const auto& [width, height] : {std::pair{32, 32}, {13, 7}, {1, 1}, {40, 3}}) {
      const std::string what = "type " + std::to_string(c.type) + ", " + std::to_string(c.depth) +
                               " bits" + (c.interlaced ? ", interlaced" : "") +
                               (c.keyed ? ", tRNS" : "") + ", " + std::to_string(width) + " x " +
                               std::to_string(height);
      const auto [png, raw] = RandomPng(c, width, height, seed++);
      DecodedImage expected, got;
      std::string error;
      ASSERT_TRUE(DecodePng(png, expected, error)) << what << ": " << error;
      ASSERT_TRUE(DecodeInflatedPng(png, raw, got, error)) << what << ": " << error;
      EXPECT_EQ(got.width, expected.width) << what;
      EXPECT_EQ(got.height, expected.height) << what;
      EXPECT_EQ(got.pixels, expected.pixels) << what;
      EXPECT_EQ(got.palette, expected.palette) << what;
      if (c.keyed && c.type != 3) {
        EXPECT_EQ(got.pixels[0].a, 0) << what;
      }
    }
  }
}

TEST(PngRaw, ImageDataOfAnotherSizeOrFilterIsRefused) {
  auto [png, raw] = RandomPng({2, 16, false, false}, 8, 8, 7);
  DecodedImage image;
  std::string error;
  Bytes shorter(raw.begin(), raw.end() - 1);
  EXPECT_FALSE(DecodeInflatedPng(png, shorter, image, error));
  Bytes longer = raw;
  longer.push_back(0);
  EXPECT_FALSE(DecodeInflatedPng(png, longer, image, error));
  raw[0] = 5; // no such filter
  EXPECT_FALSE(DecodeInflatedPng(png, raw, image, error));
  EXPECT_EQ(error, "not a readable PNG: bad adaptive filter value");
  // A header claiming more than is ever decoded has no size to fill.
  Bytes huge = png;
  huge[18] = 0x10; // width 4096 + 8
  huge[19] = 0x08;
  EXPECT_EQ(InflatedPngSize(huge), 0u);
}

} // namespace
} // namespace kelta
