// Pictures from other programs' files: fixtures that Pillow, ImageMagick and icotool write in
// each layout and colour convention decode to the picture drawn; which image of an icon file
// is taken; nearest colours and dithering; files that must be refused; and export read back.
#include <gtest/gtest.h>

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "icon/color_match.h"
#include "icon/image_decode.h"
#include "icon/image_import.h"
#include "icon/png_export.h"
#include "support/case_names.h"

namespace kelta {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Every colour in every row and column, no two neighbours alike (the fixture script draws
// the same).
IconPixels FullPicture() {
  IconPixels p;
  for (int r = 0; r < kIconSide; ++r)
    for (int c = 0; c < kIconSide; ++c)
      PixelAt(p, c, r) = static_cast<uint8_t>((c + 2 * r + r / 16) % 16);
  return p;
}
// The top-left 4 x 4 transparent: Screen, or white over a white page (--opaque).
IconPixels ClearPicture(bool opaque = false) {
  IconPixels p = FullPicture();
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      PixelAt(p, c, r) = opaque ? 15 : kScreenInk;
  return p;
}
IconPixels MonoPicture() {
  IconPixels p;
  for (int r = 0; r < kIconSide; ++r)
    for (int c = 0; c < kIconSide; ++c)
      PixelAt(p, c, r) = (c / 3 + r / 5) % 2 ? 15 : 0;
  return p;
}

Bytes ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Where the two pictures differ, for a readable failure.
std::string Differences(const IconPixels& got, const IconPixels& want) {
  std::string out;
  int shown = 0;
  for (int r = 0; r < kIconSide; ++r) {
    for (int c = 0; c < kIconSide; ++c) {
      if (PixelAt(got, c, r) != PixelAt(want, c, r) && shown++ < 8) {
        out += "(" + std::to_string(c) + "," + std::to_string(r) + ") " +
               std::to_string(PixelAt(got, c, r)) + " not " + std::to_string(PixelAt(want, c, r)) +
               "; ";
      }
    }
  }
  return out;
}

struct TempDir {
  fs::path path;
  TempDir() {
    std::string templ = (fs::temp_directory_path() / "kelta-import-XXXXXX").string();
    if (mkdtemp(templ.data()) != nullptr) path = templ;
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

// A PNG as the browser build's page hands it over: decoded by someone else to RGBA bytes.
bool DecodedElsewhere(std::span<const uint8_t> png, DecodedImage& image, std::string& error) {
  DecodedImage decoded;
  if (!DecodePng(png, decoded, error)) return false;
  const auto* rgba = reinterpret_cast<const uint8_t*>(decoded.pixels.data());
  const auto* palette = reinterpret_cast<const uint8_t*>(decoded.palette.data());
  return ImageFromRgba({rgba, decoded.pixels.size() * 4}, decoded.width, decoded.height,
                       {palette, decoded.palette.size() * 4}, image, error);
}

TEST(ImportFixtures, EveryLayoutAndConventionOfOtherProgramsGivesThePictureDrawn) {
  TempDir dir;
  ASSERT_FALSE(dir.path.empty());
  const std::string command =
      "bash '" KELTA_SOURCE_DIR "/tests/icon/make_import_fixtures.sh' '" + dir.path.string() + "'";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string manifest;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    manifest.append(buffer, n);
  ASSERT_EQ(pclose(pipe), 0);
  if (manifest.empty()) GTEST_SKIP() << "Pillow is not installed (tools/setup.sh test installs it)";

  const std::map<std::string, ColorConvention> conventions = {
      {"display", ColorConvention::Display},
      {"windows", ColorConvention::Windows},
      {"kelta", ColorConvention::KeltaFile}};
  const std::map<std::string, IconPixels> pictures = {
      {"full", FullPicture()}, {"clear", ClearPicture()}, {"mono", MonoPicture()}};
  const std::map<std::string, IconPixels> opaque_pictures = {
      {"full", FullPicture()}, {"clear", ClearPicture(true)}, {"mono", MonoPicture()}};
  std::istringstream lines(manifest);
  std::string file, picture, convention;
  std::set<std::string> makers;
  while (lines >> file >> picture >> convention) {
    SCOPED_TRACE(file);
    makers.insert(file.substr(0, file.find('-')));
    const Bytes bytes = ReadBytes(dir.path / file);
    for (const bool dither : {false, true}) { // an exact match is never dithered
      for (const bool opaque : {false, true}) {
        const IconPixels& want = (opaque ? opaque_pictures : pictures).at(picture);
        ImportResult result;
        std::string error;
        ASSERT_TRUE(ImportImage(bytes, {.dither = dither, .opaque = opaque}, result, error))
            << error;
        EXPECT_EQ(result.pixels, want) << Differences(result.pixels, want);
        EXPECT_EQ(result.convention, conventions.at(convention));
      }
    }
    // Opened by name (kelta FILE, export) the picture is the same, whether read as Load Icon
    // reads it or converted: no other program's order of the colours scrambles them.
    IconPixels opened;
    bool converted = false;
    std::string error;
    ASSERT_TRUE(OpenIconBytes(bytes, opened, converted, error)) << error;
    EXPECT_EQ(opened, pictures.at(picture)) << Differences(opened, pictures.at(picture));
    // The browser's way: each PNG (the file, or one inside an icon file) decoded elsewhere
    // and handed over as RGBA pixels gives the same picture by the same path.
    IconPixels handed;
    bool handed_converted = false;
    ASSERT_TRUE(OpenIconBytes(bytes, handed, handed_converted, error, DecodedElsewhere)) << error;
    EXPECT_EQ(handed, opened) << Differences(handed, opened);
    EXPECT_EQ(handed_converted, converted);
  }
  // Pillow's sources and its own files at least; ImageMagick's and icotool's where installed.
  EXPECT_TRUE(makers.count("src") && makers.count("pil"));
  if (access("/usr/bin/convert", X_OK) == 0) {
    EXPECT_TRUE(makers.count("im"));
  }
  if (access("/usr/bin/icotool", X_OK) == 0) {
    EXPECT_TRUE(makers.count("ico"));
  }
}

// ---- Icon files built here, for what the programs above do not write ----

void Put16(Bytes& b, uint16_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
void Put32(Bytes& b, uint32_t v) {
  Put16(b, uint16_t(v));
  Put16(b, uint16_t(v >> 16));
}

// A bitmap of an icon: 4 bits (display palette, colour(x, y) a screen colour) or 32 bits
// (colour(x, y)'s display colour, with alpha), bottom row first, then the mask.
template <typename ColorFn, typename MaskFn>
Bytes Bitmap(int width, int height, int bits, ColorFn color, MaskFn masked, uint8_t alpha = 255) {
  Bytes b;
  Put32(b, 40);
  Put32(b, uint32_t(width));
  Put32(b, uint32_t(height * 2));
  Put16(b, 1);
  Put16(b, uint16_t(bits));
  for (int i = 0; i < 6; ++i)
    Put32(b, 0);
  if (bits == 4) {
    for (uint32_t c : DisplayColors()) {
      b.push_back(uint8_t(c));
      b.push_back(uint8_t(c >> 8));
      b.push_back(uint8_t(c >> 16));
      b.push_back(0);
    }
  }
  for (int y = height - 1; y >= 0; --y) {
    Bytes row;
    for (int x = 0; x < width; ++x) {
      const uint8_t index = color(x, y);
      if (bits == 4) {
        if (x % 2 == 0)
          row.push_back(uint8_t(index << 4));
        else
          row.back() |= index;
      } else {
        const uint32_t c = DisplayColors()[index];
        row.insert(row.end(), {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), alpha});
      }
    }
    row.resize((row.size() + 3) / 4 * 4, 0);
    b.insert(b.end(), row.begin(), row.end());
  }
  for (int y = height - 1; y >= 0; --y) {
    Bytes row((size_t(width) + 31) / 32 * 4, 0);
    for (int x = 0; x < width; ++x)
      if (masked(x, y)) row[size_t(x) / 8] |= uint8_t(0x80 >> (x % 8));
    b.insert(b.end(), row.begin(), row.end());
  }
  return b;
}

Bytes IconOf(const std::vector<Bytes>& images) {
  Bytes b;
  Put16(b, 0);
  Put16(b, 1);
  Put16(b, uint16_t(images.size()));
  uint32_t offset = 6 + 16 * uint32_t(images.size());
  for (const Bytes& image : images) {
    b.insert(b.end(), {0, 0, 16, 0}); // the sizes here say nothing: the bitmaps do
    Put16(b, 1);
    Put16(b, 4);
    Put32(b, uint32_t(image.size()));
    Put32(b, offset);
    offset += uint32_t(image.size());
  }
  for (const Bytes& image : images)
    b.insert(b.end(), image.begin(), image.end());
  return b;
}

auto Flat(uint8_t color) {
  return [color](int, int) { return color; };
}
auto None() {
  return [](int, int) { return false; };
}

IconPixels Import(const Bytes& bytes, ImportRules rules = {}) {
  ImportResult result;
  std::string error;
  EXPECT_TRUE(ImportImage(bytes, rules, result, error)) << error;
  return result.pixels;
}

IconPixels Filled(uint8_t color) {
  IconPixels p;
  p.fill(color);
  return p;
}

TEST(ImportChoice, TheImageTakenFromSeveral) {
  const auto full = [](int x, int y) { return uint8_t((x + 2 * y + y / 16) % 16); };
  // A 4-bit 32 x 32 image before a deeper one of the same size, wherever it stands.
  EXPECT_EQ(Import(IconOf({Bitmap(32, 32, 32, Flat(4), None()), Bitmap(32, 32, 4, full, None()),
                           Bitmap(48, 48, 32, Flat(2), None())})),
            FullPicture());
  // Without a 4-bit one, the deepest of 32 x 32.
  EXPECT_EQ(Import(IconOf({Bitmap(16, 16, 4, Flat(1), None()), Bitmap(32, 32, 32, Flat(9), None()),
                           Bitmap(64, 64, 4, Flat(2), None())})),
            Filled(9));
  // No 32 x 32: the smallest larger one, each 2 x 2 block one pixel.
  const auto halved = [&](int x, int y) { return full(x / 2, y / 2); };
  EXPECT_EQ(Import(IconOf({Bitmap(16, 16, 4, Flat(1), None()), Bitmap(128, 128, 4, Flat(2), None()),
                           Bitmap(64, 64, 4, halved, None())})),
            FullPicture());
  // Only smaller ones: the largest, each pixel a 2 x 2 block.
  EXPECT_EQ(Import(IconOf({Bitmap(8, 8, 4, Flat(1), None()), Bitmap(16, 16, 4, Flat(12), None())})),
            Filled(12));
}

TEST(ImportChoice, TransparencyFromTheMaskOrTheAlpha) {
  const auto left_half = [](int x, int) { return x < 16; };
  // Transparent pixels are Screen; with --opaque white, as over a white page.
  for (const bool opaque : {false, true}) {
    SCOPED_TRACE(opaque ? "opaque" : "Screen");
    const ImportRules rules = {.opaque = opaque};
    IconPixels half = Filled(4);
    for (int r = 0; r < kIconSide; ++r)
      for (int c = 0; c < 16; ++c)
        PixelAt(half, c, r) = opaque ? 15 : kScreenInk;
    EXPECT_EQ(Import(IconOf({Bitmap(32, 32, 4, Flat(4), left_half)}), rules), half);
    // 32 bits with every alpha 0 are from before alpha: the mask tells.
    EXPECT_EQ(Import(IconOf({Bitmap(32, 32, 32, Flat(4), left_half, 0)}), rules), half);
    // With alpha, the mask is not looked at.
    EXPECT_EQ(Import(IconOf({Bitmap(32, 32, 32, Flat(4), left_half, 255)}), rules), Filled(4));
    // A file that ends after the colours has no mask: everything shows.
    Bytes cut = IconOf({Bitmap(32, 32, 4, Flat(4), left_half)});
    cut.erase(cut.end() - 128, cut.end());
    EXPECT_EQ(Import(cut, rules), Filled(4));
  }
}

TEST(ImportColors, NearestDisplayColourOnlyWhenNoConventionExplainsThePicture) {
  // A Windows picture but for one pixel: nearest colours, close ones go to their colour.
  DecodedImage image;
  image.width = image.height = 32;
  for (int i = 0; i < 1024; ++i) {
    const uint32_t c = ConventionColors(ColorConvention::Display)[size_t(i % 16)];
    image.pixels.push_back({uint8_t(std::min(255, int(c >> 16 & 255) + 3)),
                            uint8_t(std::max(0, int(c >> 8 & 255) - 2)), uint8_t(c & 255), 255});
  }
  const ColorMatch near = MatchColors(image.pixels, {}, false);
  EXPECT_EQ(near.convention, ColorConvention::Nearest);
  for (int i = 0; i < 1024; ++i)
    EXPECT_EQ(near.pixels[size_t(i)], i % 16) << i;

  // A grey between two of the 16: one colour plain; with dither a mix whose light, averaged
  // over the picture as the eye averages it, is the grey's.
  const auto light = [](uint32_t rgb) { // linear light of one channel of a grey or colour
    double sum = 0;
    for (int shift : {16, 8, 0}) {
      const double c = double(rgb >> shift & 255) / 255;
      sum += c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    }
    return sum / 3;
  };
  std::vector<Rgba> grey(1024, Rgba{0x90, 0x90, 0x90, 255}); // in no convention
  const double want = light(0x909090);
  const auto mean_light = [&](const IconPixels& p) {
    double sum = 0;
    for (uint8_t c : p)
      sum += light(DisplayColors()[c]);
    return sum / double(p.size());
  };
  const ColorMatch plain = MatchColors(grey, {}, false);
  EXPECT_EQ(std::set<uint8_t>(plain.pixels.begin(), plain.pixels.end()).size(), 1u);
  EXPECT_GT(std::abs(mean_light(plain.pixels) - want), 0.05);
  const ColorMatch mixed = MatchColors(grey, {}, true);
  EXPECT_GE(std::set<uint8_t>(mixed.pixels.begin(), mixed.pixels.end()).size(), 2u);
  EXPECT_LT(std::abs(mean_light(mixed.pixels) - want), 0.01);
}

TEST(ImportColors, KeltaFilePaletteIsTheOneInItsFiles) {
  // Palette route for a Kelta file, and the table is the one the header holds.
  const IconPixels picture = FullPicture();
  ImportResult result;
  std::string error;
  const auto file = EncodeIconFile(picture);
  ASSERT_TRUE(ImportImage(file, {}, result, error)) << error;
  EXPECT_EQ(result.pixels, picture);
  EXPECT_EQ(result.convention, ColorConvention::KeltaFile);
}

// The display's greys, darkest first, and whether a colour number is one of them.
constexpr uint8_t kGreyOrder[] = {0, 8, 7, 15};
bool IsGrey(uint8_t c) {
  return std::find(std::begin(kGreyOrder), std::end(kGreyOrder), c) != std::end(kGreyOrder);
}
int GreyRank(uint8_t c) {
  return int(std::find(std::begin(kGreyOrder), std::end(kGreyOrder), c) - std::begin(kGreyOrder));
}
std::vector<Rgba> Greys(const std::vector<int>& levels, int tint = 0) {
  std::vector<Rgba> out(1024);
  for (size_t i = 0; i < out.size(); ++i) {
    const int v = levels[i % levels.size()];
    const int step = int(i / levels.size() % 3) - 1; // a few steps off grey, both ways
    out[i] = {uint8_t(std::clamp(v + tint * step, 0, 255)), uint8_t(v),
              uint8_t(std::clamp(v - tint * step, 0, 255)), 255};
  }
  return out;
}

TEST(ImportGreys, AGreyBecomesOneOfTheFourGreysInTheOrderOfItsLightness) {
  std::vector<int> ramp(1024);
  for (int i = 0; i < 1024; ++i)
    ramp[size_t(i)] = i / 4;
  const ColorMatch plain = MatchColors(Greys(ramp), {}, false);
  for (size_t i = 0; i < 1024; ++i) {
    ASSERT_TRUE(IsGrey(plain.pixels[i])) << "grey " << i / 4 << " became " << int(plain.pixels[i]);
    if (i > 0) {
      EXPECT_GE(GreyRank(plain.pixels[i]), GreyRank(plain.pixels[i - 1])) << i / 4;
    }
  }
  EXPECT_EQ(std::set<uint8_t>(plain.pixels.begin(), plain.pixels.end()).size(), 4u);
}

TEST(ImportGreys, APictureOfGreysGainsNoColourWithOrWithoutDither) {
  // 125 to 130 (80 80 80 among them, in a picture no convention explains) sat nearest a cyan.
  const std::vector<std::vector<int>> pictures = {
      {125, 126, 127, 128, 129, 130}, {0x80, 0x30, 0x60, 0xD0}, {0x90}, {20, 240, 128, 100}};
  for (const auto& levels : pictures) {
    for (const int tint : {0, 3}) {
      for (const bool dither : {false, true}) {
        const ColorMatch match = MatchColors(Greys(levels, tint), {}, dither);
        for (size_t i = 0; i < 1024; ++i)
          ASSERT_TRUE(IsGrey(match.pixels[i]))
              << "level " << levels[i % levels.size()] << " tint " << tint << " dither " << dither
              << " became " << int(match.pixels[i]);
      }
    }
  }
}

TEST(ImportGreys, ADarkOutlineShrunkByTwoStaysDark) {
  DecodedImage image;
  image.width = image.height = 64;
  image.pixels.assign(64 * 64, Rgba{255, 255, 255, 255});
  for (int i = 4; i < 60; ++i) { // a square of 1-pixel black lines
    for (const int at : {4 * 64 + i, 59 * 64 + i, i * 64 + 4, i * 64 + 59})
      image.pixels[size_t(at)] = {0, 0, 0, 255};
  }
  for (const bool dither : {false, true}) {
    const ImportResult result = ImportDecoded(image, {.dither = dither});
    for (int i = 2; i < 30; ++i) {
      EXPECT_TRUE(IsGrey(PixelAt(result.pixels, i, 2)));
      if (!dither) {
        EXPECT_EQ(PixelAt(result.pixels, i, 2), 8) << i;
        EXPECT_EQ(PixelAt(result.pixels, 2, i), 8) << i;
      }
    }
  }
}

TEST(ImportGreys, KeltaFileConventionFromTheColoursUsedWithoutOrWithAPaddedPalette) {
  // 40 40 40 is in no other convention, so its 80 80 80 is light grey, not a dark one or cyan.
  std::vector<Rgba> pixels(1024);
  const Rgba used[] = {
      {0x40, 0x40, 0x40, 255}, {0x80, 0x80, 0x80, 255}, {0xFF, 0xFF, 0xFF, 255}, {0xFF, 0, 0, 255}};
  for (size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = used[i % 4];
  const uint8_t want[] = {8, 7, 15, 12};
  std::vector<Rgba> padded;
  for (uint32_t c : ConventionColors(ColorConvention::KeltaFile))
    padded.push_back({uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), 255});
  padded.resize(256, Rgba{1, 2, 3, 255});
  for (const auto& palette : {std::vector<Rgba>{}, padded}) {
    const ColorMatch match = MatchColors(pixels, palette, false);
    EXPECT_EQ(match.convention, ColorConvention::KeltaFile) << palette.size();
    for (size_t i = 0; i < 8; ++i)
      EXPECT_EQ(match.pixels[i], want[i % 4]) << palette.size();
  }
  // Without 40 40 40, 80 80 80 stays the Windows dark grey, as it always was.
  std::vector<Rgba> windows(1024, Rgba{0x80, 0x80, 0x80, 255});
  EXPECT_EQ(MatchColors(windows, {}, false).convention, ColorConvention::Windows);
  EXPECT_EQ(MatchColors(windows, {}, false).pixels[0], 8);
}

struct BadFile {
  const char* name;
  Bytes bytes;
};

Bytes PngWithSize(uint32_t width, uint32_t height) {
  Bytes png = EncodeIconPng(FullPicture(), 1);
  for (int i = 0; i < 4; ++i) {
    png[16 + size_t(i)] = uint8_t(width >> (24 - 8 * i));
    png[20 + size_t(i)] = uint8_t(height >> (24 - 8 * i));
  }
  return png;
}

std::vector<BadFile> BadFiles() {
  Bytes good = IconOf({Bitmap(32, 32, 4, Flat(1), None())});
  Bytes truncated = good;
  truncated.resize(6 + 16 + 40 + 64 + 100);
  Bytes cursor = good;
  cursor[2] = 2;
  Bytes no_images = good;
  no_images[4] = 0;
  Bytes many = good;
  many[4] = 0xFF; // 255 entries claimed, the directory runs past the end
  Bytes far = good;
  far[6 + 12 + 2] = 0x7F; // image offset past the end
  Bytes bits16 = good;
  bits16[6 + 16 + 14] = 16;
  Bytes compressed = good;
  compressed[6 + 16 + 16] = 1;
  Bytes wide = good;
  wide[6 + 16 + 7] = 0x7F; // a width of two thousand million
  Bytes cut_png = EncodeIconPng(FullPicture(), 1);
  cut_png.resize(cut_png.size() / 2);
  return {
      {"empty", {}},
      {"text", Bytes{'h', 'e', 'l', 'l', 'o'}},
      {"cursor", cursor},
      {"no_images", no_images},
      {"directory_past_end", many},
      {"image_past_end", far},
      {"pixels_cut", truncated},
      {"sixteen_bits", bits16},
      {"compressed", compressed},
      {"too_wide", wide},
      {"png_cut", cut_png},
      {"png_too_large", PngWithSize(100000, 100000)},
      {"png_zero_size", PngWithSize(0, 32)},
  };
}

class ImportRefuses : public ::testing::TestWithParam<BadFile> {};

TEST_P(ImportRefuses, WithAReason) {
  ImportResult result;
  std::string error;
  EXPECT_FALSE(ImportImage(GetParam().bytes, {}, result, error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(error.find('\n'), std::string::npos);
}

// Pixels handed over that do not agree with their size are refused, never read past.
TEST(ImportHandedOver, PixelsThatDisagreeWithTheSizeAreRefused) {
  const Bytes four_pixels(16, 0x80), palette(8, 0x40);
  struct Case {
    const char* what;
    size_t rgba_bytes;
    int width, height;
    size_t palette_bytes;
  };
  const Case cases[] = {
      {"one byte short", 15, 2, 2, 0},
      {"one pixel more", 16, 1, 3, 0},
      {"no width", 0, 0, 2, 0},
      {"wider than decoded", 16, 4097, 1, 0},
      {"a palette of 1.5 colours", 16, 2, 2, 6},
  };
  for (const Case& c : cases) {
    DecodedImage image;
    std::string error;
    EXPECT_FALSE(ImageFromRgba({four_pixels.data(), c.rgba_bytes}, c.width, c.height,
                               {palette.data(), c.palette_bytes}, image, error))
        << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
  DecodedImage image;
  std::string error;
  ASSERT_TRUE(ImageFromRgba(four_pixels, 2, 2, palette, image, error)) << error;
  EXPECT_EQ(image.pixels, std::vector<Rgba>(4, Rgba{0x80, 0x80, 0x80, 0x80}));
  EXPECT_EQ(image.palette, std::vector<Rgba>(2, Rgba{0x40, 0x40, 0x40, 0x40}));
}

INSTANTIATE_TEST_SUITE_P(Files, ImportRefuses, ::testing::ValuesIn(BadFiles()),
                         testing::CaseName());

// ---- Hostile files: the work is bounded before it is spent ----

// A 1-bit PNG of side x side pixels, all black, without its closing chunk: libpng decodes
// every pixel before it finds the end missing.
Bytes UnfinishedPng(uint32_t side) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, size_t n) {
        auto* bytes = static_cast<Bytes*>(png_get_io_ptr(p));
        bytes->insert(bytes->end(), data, data + n);
      },
      nullptr);
  png_set_IHDR(png, info, side, side, 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  Bytes row((side + 7) / 8, 0);
  for (uint32_t y = 0; y < side; ++y)
    png_write_row(png, row.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  out.erase(out.end() - 12, out.end()); // the IEND chunk
  return out;
}

// An icon directory of one entry for each (image, size) pair, the images after it; pairs that
// name the same image point at the same bytes.
Bytes IconPointingAt(const std::vector<Bytes>& images,
                     const std::vector<std::pair<size_t, uint32_t>>& entries) {
  Bytes b;
  Put16(b, 0);
  Put16(b, 1);
  Put16(b, uint16_t(entries.size()));
  std::vector<uint32_t> offsets;
  uint32_t offset = 6 + 16 * uint32_t(entries.size());
  for (const Bytes& image : images) {
    offsets.push_back(offset);
    offset += uint32_t(image.size());
  }
  for (const auto& [image, size] : entries) {
    b.insert(b.end(), {0, 0, 0, 0});
    Put16(b, 1);
    Put16(b, 32);
    Put32(b, size);
    Put32(b, offsets[image]);
  }
  for (const Bytes& image : images)
    b.insert(b.end(), image.begin(), image.end());
  return b;
}

// libpng's decoder, counting the PNGs it is handed.
struct CountingDecoder {
  int calls = 0;
  PngDecoder Decoder() {
    return [this](std::span<const uint8_t> png, DecodedImage& image, std::string& error) {
      ++calls;
      return DecodePng(png, image, error);
    };
  }
};

// The file a file manager hung on: every entry of the directory points at one large PNG that
// decodes in full and then fails. The entries' sizes differ, which makes no image of its own.
TEST(ImportBounded, EachImageIsDecodedOnceHoweverManyEntriesPointAtIt) {
  const Bytes png = UnfinishedPng(4096);
  std::vector<std::pair<size_t, uint32_t>> entries;
  for (uint32_t i = 0; i < 300; ++i)
    entries.push_back({0, i % 3 == 0 ? 0 : uint32_t(png.size()) + i});
  CountingDecoder counting;
  ImportResult result;
  std::string error;
  EXPECT_FALSE(ImportImage(IconPointingAt({png}, entries), ImportRules{}, result, error,
                           counting.Decoder()));
  EXPECT_EQ(counting.calls, 1);
  EXPECT_NE(error.find("ends early"), std::string::npos) << error;
}

// Pictures are charged at the size they claim before they are decoded; one that does not fit
// what is left of the file's budget is passed over for a smaller one.
TEST(ImportBounded, TheFilesBudgetOfDecodedPixelsIsCheckedBeforeEachImage) {
  const Bytes small = Bitmap(16, 16, 4, Flat(4), None());
  const Bytes claim = PngWithSize(4000, 2048); // two fit the budget, a third does not
  const Bytes file = IconPointingAt({claim, claim, claim, small},
                                    {{0, 0}, {1, 0}, {2, 0}, {3, uint32_t(small.size())}});
  std::string error;
  const std::vector<ImageInFile> tried = ImagesToTry(file, error);
  ASSERT_EQ(tried.size(), 3u) << error;
  EXPECT_TRUE(tried[0].png && tried[1].png);
  EXPECT_FALSE(tried[2].png);
  EXPECT_EQ(tried[2].width, 16);
  CountingDecoder counting;
  ImportResult result;
  ASSERT_TRUE(ImportImage(file, ImportRules{}, result, error, counting.Decoder())) << error;
  EXPECT_EQ(counting.calls, 2);
  EXPECT_EQ(result.pixels, Import(IconOf({small})));
  // Nothing within the budget: refused before any decoding.
  const Bytes huge = PngWithSize(4096, 4097);
  EXPECT_TRUE(ImagesToTry(IconPointingAt({huge}, {{0, 0}}), error).empty());
  EXPECT_FALSE(error.empty());
}

// ---- Export ----

// A picture with inks: 8-bit paletted with tRNS, alpha 0 exactly at Screen and Inverse and
// the display colours elsewhere; import gives it back, inks included, from any scale, and from
// pixels decoded elsewhere (the browser's way).
TEST(Export, InksAreTransparentAndComeBack) {
  IconPixels picture = FullPicture();
  for (int i = 0; i < 32; ++i) {
    PixelAt(picture, i, (i * 7) % 32) = kScreenInk;
    PixelAt(picture, (i * 5) % 32, i) = kInverseInk;
  }
  for (const int scale : {1, 2}) {
    SCOPED_TRACE(scale);
    const Bytes png = EncodeIconPng(picture, scale);
    ASSERT_FALSE(png.empty());
    EXPECT_EQ(png[24], 8); // bit depth
    EXPECT_EQ(png[25], 3); // paletted
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_memory(&image, png.data(), png.size()));
    image.format = PNG_FORMAT_RGBA;
    Bytes rgba(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr));
    for (uint32_t y = 0; y < image.height; ++y) {
      for (uint32_t x = 0; x < image.width; ++x) {
        const uint8_t* p = &rgba[(y * image.width + x) * 4];
        const uint8_t cell = PixelAt(picture, int(x) / scale, int(y) / scale);
        ASSERT_EQ(p[3], IsInk(cell) ? 0 : 255) << x << "," << y;
        if (!IsInk(cell)) {
          ASSERT_EQ(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2], DisplayColors()[cell]);
        }
      }
    }
    for (const bool elsewhere : {false, true}) {
      ImportResult back;
      std::string error;
      ASSERT_TRUE(elsewhere ? ImportImage(png, {}, back, error, DecodedElsewhere)
                            : ImportImage(png, {}, back, error))
          << error;
      EXPECT_EQ(back.pixels, picture) << Differences(back.pixels, picture);
    }
  }
}

// Less than half opaque is Screen; half or more is a colour (seen over white).
TEST(ImportInks, AlphaBelowOneHalfIsScreen) {
  for (const uint8_t alpha : {uint8_t{0}, uint8_t{127}, uint8_t{128}, uint8_t{255}}) {
    SCOPED_TRACE(int{alpha});
    DecodedImage image;
    image.width = image.height = 32;
    image.pixels.assign(32 * 32, Rgba{0xAA, 0, 0, 255});
    image.pixels[5] = Rgba{0xAA, 0, 0, alpha};
    const ImportResult result = ImportDecoded(image, {});
    EXPECT_EQ(PixelAt(result.pixels, 5, 0) == kScreenInk, alpha < 128);
    if (alpha == 255) {
      EXPECT_EQ(PixelAt(result.pixels, 5, 0), 4);
    }
    EXPECT_EQ(PixelAt(result.pixels, 6, 0), 4);
  }
}

// A picture that is not square keeps its proportions, centred, Screen beside it (white with
// --opaque); a square one fills the icon as before.
TEST(ImportInks, APictureThatIsNotSquareIsFittedAndCentred) {
  struct Case {
    const char* name;
    int width, height;
    int x1, y1, x2, y2; // where the picture lands
  };
  for (const Case& c :
       {Case{"wide", 64, 32, 0, 8, 31, 23}, Case{"tall", 10, 40, 12, 0, 19, 31},
        Case{"line", 100, 1, 0, 15, 31, 15}, Case{"square", 48, 48, 0, 0, 31, 31}}) {
    SCOPED_TRACE(c.name);
    DecodedImage image;
    image.width = c.width;
    image.height = c.height;
    image.pixels.assign(size_t(c.width) * size_t(c.height), Rgba{0, 0, 0xAA, 255});
    for (const bool opaque : {false, true}) {
      const ImportResult result = ImportDecoded(image, {.opaque = opaque});
      for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
          const bool in = x >= c.x1 && x <= c.x2 && y >= c.y1 && y <= c.y2;
          ASSERT_EQ(PixelAt(result.pixels, x, y), in       ? 1
                                                  : opaque ? 15
                                                           : kScreenInk)
              << x << "," << y << (opaque ? " opaque" : "");
        }
      }
    }
  }
}

TEST(Export, APngReaderSeesTheDisplayColoursAndImportGivesThePictureBack) {
  const IconPixels picture = FullPicture();
  for (const int scale : {1, 3}) {
    SCOPED_TRACE(scale);
    const Bytes png = EncodeIconPng(picture, scale);
    ASSERT_FALSE(png.empty());
    EXPECT_EQ(png[24], 4); // bit depth
    EXPECT_EQ(png[25], 3); // paletted
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_memory(&image, png.data(), png.size()));
    image.format = PNG_FORMAT_RGB;
    Bytes rgb(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
    ASSERT_EQ(image.width, uint32_t(32 * scale));
    ASSERT_EQ(image.height, uint32_t(32 * scale));
    for (uint32_t y = 0; y < image.height; ++y) {
      for (uint32_t x = 0; x < image.width; ++x) {
        const uint8_t* p = &rgb[(y * image.width + x) * 3];
        const uint32_t want = DisplayColors()[PixelAt(picture, int(x) / scale, int(y) / scale)];
        ASSERT_EQ(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2], want) << x << "," << y;
      }
    }
    ImportResult back;
    std::string error;
    ASSERT_TRUE(ImportImage(png, {}, back, error)) << error;
    EXPECT_EQ(back.pixels, picture);
    EXPECT_EQ(back.convention, ColorConvention::Display);
  }
  // And Pillow, which shares no code with libpng, sees the same colours.
  if (access("/usr/bin/python3", X_OK) == 0 &&
      std::system("/usr/bin/python3 -c 'import PIL' 2>/dev/null") == 0) {
    TempDir dir;
    const Bytes png = EncodeIconPng(picture, 2);
    std::ofstream(dir.path / "out.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<long>(png.size()));
    const std::string command =
        "/usr/bin/python3 -c 'import sys; from PIL import Image; im = Image.open(sys.argv[1]); "
        "print(im.mode, im.size, \"\".join(\"%02x%02x%02x\" % p for p in "
        "im.convert(\"RGB\").getdata()))' '" +
        (dir.path / "out.png").string() + "'";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string seen;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
      seen.append(buffer, n);
    ASSERT_EQ(pclose(pipe), 0);
    std::string want = "P (64, 64) ";
    for (int y = 0; y < 64; ++y) {
      for (int x = 0; x < 64; ++x) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "%06x", DisplayColors()[PixelAt(picture, x / 2, y / 2)]);
        want += hex;
      }
    }
    EXPECT_EQ(seen, want + "\n");
  }
  EXPECT_TRUE(EncodeIconPng(picture, 0).empty());
  EXPECT_TRUE(EncodeIconPng(picture, kMaxPngScale + 1).empty());
}

} // namespace
} // namespace kelta
