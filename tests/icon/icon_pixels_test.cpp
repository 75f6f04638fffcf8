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

TEST(IconPixels, AnIconOfSixteenPixelsIsNotKeltasLayout) {
  const auto full = EncodeIconFile(Pattern());
  Bytes sixteen(full.begin(), full.end());
  sixteen[6] = sixteen[7] = 16;
  EXPECT_FALSE(IsKeltaLayout(sixteen));
}

} // namespace
} // namespace kelta
