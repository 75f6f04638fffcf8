// The icon file of a plain picture is the file Save writes, and a file of Kelta's own layout
// reads as Load Icon reads it: both compared with the editor's own writer and reader.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "icon/icon_file.h"
#include "icon/icon_grid.h"
#include "icon/icon_pixels.h"
#include "icon/image_import.h"
#include "platform/dos.h"
#include "platform/script/script_backend.h"

namespace kelta {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

IconPixels Pattern() {
  IconPixels p;
  for (int r = 0; r < kIconSide; ++r)
    for (int c = 0; c < kIconSide; ++c)
      PixelAt(p, c, r) = static_cast<uint8_t>((3 * c + 5 * r + r / 7) % 16);
  return p;
}

TEST(IconPixels, TheFileIsTheOneSaveWrites) {
  const IconPixels picture = Pattern();
  icon.reset();
  for (int r = 0; r < kIconSide; ++r)
    for (int c = 0; c < kIconSide; ++c)
      GridCell(c + 1, r + 1) = PixelAt(picture, c, r);
  ScriptBackend script;
  RunScripted(script, [] {
    DosResetResult();
    const DosHandle file = DosCreate("C:\\SAVED.ICO");
    WriteIconFile(file);
    DosClose(file);
    ASSERT_EQ(DosResult(), 0);
  });
  std::ifstream in(fs::path(script.Root()) / "SAVED.ICO", std::ios::binary);
  const Bytes saved(std::istreambuf_iterator<char>(in), {});
  const auto encoded = EncodeIconFile(picture);
  EXPECT_EQ(Bytes(encoded.begin(), encoded.end()), saved);
  EXPECT_TRUE(IsKeltaLayout(encoded));
  icon.reset();
}

// Load Icon's reading of the same bytes, as a 32 x 32 picture.
IconPixels LoadedByLoadIcon(const Bytes& bytes) {
  ScriptBackend script;
  {
    std::ofstream out(fs::path(script.Root()) / "IN.ICO", std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
  }
  icon.reset();
  RunScripted(script, [] { EXPECT_TRUE(ReadIconFile("C:\\IN.ICO")); });
  IconPixels p;
  for (int r = 0; r < kIconSide; ++r)
    for (int c = 0; c < kIconSide; ++c)
      PixelAt(p, c, r) = GridCell(c + 1, r + 1);
  icon.reset();
  return p;
}

TEST(IconPixels, AFileOfKeltasLayoutOpensAsLoadIconReadsIt) {
  const auto full = EncodeIconFile(Pattern());
  Bytes other_palette(full.begin(), full.end());
  other_palette[62 + 7 * 4] = 0xC0; // another program's grey: the palette plays no part
  const struct {
    const char* name;
    Bytes bytes;
  } cases[] = {
      {"whole", Bytes(full.begin(), full.end())},
      {"other palette", other_palette},
      {"short", Bytes(full.begin(), full.begin() + 300)},
      {"header only", Bytes(full.begin(), full.begin() + 126)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(IsKeltaLayout(c.bytes));
    IconPixels opened;
    bool converted = true;
    std::string error;
    ASSERT_TRUE(OpenIconBytes(c.bytes, opened, converted, error)) << error;
    EXPECT_FALSE(converted);
    EXPECT_EQ(opened, LoadedByLoadIcon(c.bytes));
  }
}

// Another program's icon of Kelta's layout with the same 16 colours in an order of its own
// (as ImageMagick and icotool write them) opens as its palette says, converted.
TEST(IconPixels, KeltasLayoutWithItsColoursInAnotherOrderIsConverted) {
  const IconPixels picture = Pattern();
  const auto kelta = EncodeIconFile(picture);
  Bytes reordered(kelta.begin(), kelta.end());
  const auto order = [](uint8_t j) { return static_cast<uint8_t>(15 - j); }; // new index of j
  for (uint8_t j = 0; j < 16; ++j) {
    for (int b = 0; b < 4; ++b)
      reordered[62 + 4 * order(j) + b] = kelta[62 + 4 * j + b];
  }
  for (size_t at = 126; at < 126 + 512; ++at) {
    const uint8_t byte = kelta[at];
    reordered[at] = static_cast<uint8_t>(order(byte >> 4) << 4 | order(byte & 15));
  }
  IconPixels opened;
  bool converted = false;
  std::string error;
  ASSERT_TRUE(OpenIconBytes(reordered, opened, converted, error)) << error;
  EXPECT_TRUE(converted);
  EXPECT_EQ(opened, picture);
}

// Screen is written as black under the mask, Inverse as white under it; read back, a masked
// black or white is the ink again, any other masked colour keeps its colour. The mask's rows
// come bottom first, the leftmost pixel in a byte's high bit.
TEST(IconPixels, InksAreMaskedBlackAndWhite) {
  IconPixels picture = Pattern();
  PixelAt(picture, 0, 31) = kScreenInk;  // the first nibble and mask bit of the file
  PixelAt(picture, 9, 31) = kInverseInk; // byte 4's low nibble, mask byte 1, bit 6
  PixelAt(picture, 31, 0) = kScreenInk;  // the last nibble and mask bit
  const auto file = EncodeIconFile(picture);
  constexpr size_t kPixels = 126, kMask = 126 + 512;
  EXPECT_EQ(file[kPixels] >> 4, 0);
  EXPECT_EQ(file[kPixels + 4] & 15, 15);
  EXPECT_EQ(file[kPixels + 511] & 15, 0);
  EXPECT_EQ(file[kMask], 0x80);
  EXPECT_EQ(file[kMask + 1], 0x40);
  EXPECT_EQ(file[kMask + 127], 0x01);
  size_t set = 0;
  for (size_t at = kMask; at < file.size(); ++at)
    set += size_t(__builtin_popcount(file[at]));
  EXPECT_EQ(set, 3u);
  EXPECT_EQ(DecodeKeltaLayout(file), picture);
  EXPECT_EQ(LoadedByLoadIcon(Bytes(file.begin(), file.end())), picture);

  // Masked light red (file index 9): kept as light red, as Windows shows it over black.
  Bytes xor_color(file.begin(), file.end());
  xor_color[kPixels + 1] = static_cast<uint8_t>(0x90 | (file[kPixels + 1] & 15));
  xor_color[kMask] = 0x20; // column 3 of the bottom row
  IconPixels want = picture;
  PixelAt(want, 0, 31) = 0; // no longer masked: black
  PixelAt(want, 2, 31) = 12;
  EXPECT_EQ(DecodeKeltaLayout(xor_color), want);
  EXPECT_EQ(LoadedByLoadIcon(xor_color), want);
}

// A file cut inside the mask or before it reads the mask bits it has, and 0 for the rest,
// by Load Icon and by name alike.
TEST(IconPixels, AShortFileReadsTheMaskItHas) {
  IconPixels picture = Pattern();
  PixelAt(picture, 0, 31) = kScreenInk; // the mask's first byte
  PixelAt(picture, 0, 0) = kInverseInk; // its row 32 from the bottom: byte 124
  const auto file = EncodeIconFile(picture);
  for (const size_t size : {size_t(638), size_t(700), size_t(766)}) {
    SCOPED_TRACE(size);
    const Bytes cut(file.begin(), file.begin() + static_cast<long>(size));
    IconPixels want = picture;
    if (size <= 638) PixelAt(want, 0, 31) = 0;
    if (size <= 638 + 124) PixelAt(want, 0, 0) = 15;
    EXPECT_EQ(DecodeKeltaLayout(cut), want);
    EXPECT_EQ(LoadedByLoadIcon(cut), want);
  }
}

TEST(IconPixels, AnIconOfSixteenPixelsIsNotKeltasLayout) {
  const auto full = EncodeIconFile(Pattern());
  Bytes sixteen(full.begin(), full.end());
  sixteen[6] = sixteen[7] = 16;
  EXPECT_FALSE(IsKeltaLayout(sixteen));
}

} // namespace
} // namespace kelta
