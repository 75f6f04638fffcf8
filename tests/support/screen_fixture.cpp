// Reading and writing the 16-colour PNG fixtures, and the comparison.
#include "support/screen_fixture.h"

#include <gtest/gtest.h>
#include <png.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include "canvas/colors.h"
#include "icon/png_export.h"
#include "platform/graphics.h"
#include "platform/script/script_backend.h"

namespace kelta::testing {

namespace {

namespace fs = std::filesystem;

// The palette's length, the most colours a fixture may have and the number of values a 4-bit pixel
// can take.
constexpr int kColors = 16;

struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> indexes;               // width x height colour indexes, row by row
  std::array<uint32_t, kColors> palette = {}; // 0x00RRGGBB
};

fs::path FixturePath(const std::string& name) {
  return fs::path(KELTA_SOURCE_DIR) / "tests" / "fixtures" / (name + ".png");
}

fs::path DiffDir() {
  return fs::path(KELTA_BINARY_DIR) / "fixture-diffs";
}

// Exactly 1 turns updating on; when the variable is unset or holds anything else, true included,
// the tests compare.
bool Updating() {
  const char* flag = std::getenv("KELTA_UPDATE_FIXTURES");
  return flag != nullptr && std::string(flag) == "1";
}

// The default colours as the screen shows them: 6-bit DAC values widened to 8 bits.
std::array<uint32_t, kColors> DefaultPalette() {
  std::array<uint32_t, kColors> palette = {};
  for (int i = 0; i < kColors; ++i) {
    // Repeats the top two of the six bits at the bottom, so that the full range reaches the full
    // range: 63 gives 252 | 3 = 255 and 42 gives 168 | 2 = 170.
    auto widen = [](uint8_t v) { return uint32_t{static_cast<uint8_t>(v << 2 | v >> 4)}; };
    palette[i] = widen(DefaultColors[3 * i]) << 16 | widen(DefaultColors[3 * i + 1]) << 8 |
                 widen(DefaultColors[3 * i + 2]);
  }
  return palette;
}

// Both corners belong to the region, hence the + 1 here and at the end of each row: x from 10 to
// 19 is 10 wide. The region must lie within the page, as its rows are copied straight from the
// page's memory.
Picture PageNow(int page, const FixtureRegion& region, FixturePalette palette) {
  Picture picture;
  picture.width = region.x2 - region.x1 + 1;
  picture.height = region.y2 - region.y1 + 1;
  const uint8_t* data = PageData(page);
  for (int y = region.y1; y <= region.y2; ++y) {
    const uint8_t* row = data + size_t(y) * kScreenWidth;
    picture.indexes.insert(picture.indexes.end(), row + region.x1, row + region.x2 + 1);
  }
  if (palette == FixturePalette::Shown) {
    for (int i = 0; i < kColors; ++i)
      picture.palette[i] = ShownColor(static_cast<uint8_t>(i));
  } else {
    picture.palette = DefaultPalette();
  }
  return picture;
}

// A 4-bit paletted PNG: what the fixtures are, written as `kelta export` writes its PNGs.
bool WriteIndexed(const fs::path& path, const Picture& picture) {
  const std::vector<uint8_t> bytes =
      EncodeIndexedPng(picture.width, picture.height, picture.indexes, picture.palette);
  // Tested before the file is opened, since opening would empty a fixture that is already there.
  if (bytes.empty()) return false;
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // Flushing first makes a write error that shows only when the buffer empties count in the
  // answer.
  return static_cast<bool>(out.flush());
}

// Only a paletted PNG of the region's size and at most 16 colours is its fixture; anything else
// is refused with the reason.
std::optional<Picture> ReadIndexed(const fs::path& path, int width, int height, std::string& why) {
  FILE* in = std::fopen(path.c_str(), "rb");
  if (in == nullptr) {
    why = "cannot open " + path.string() + " (make it with the fixtures target)";
    return std::nullopt;
  }
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  std::optional<Picture> result;
  Picture picture;
  picture.width = width;
  picture.height = height;
  picture.indexes.resize(size_t(width) * size_t(height));
  // libpng reports an error by jumping back to this setjmp, which then answers non-zero and leads
  // to the else branch. So the buffers are made before it, and result is set only after the last
  // row is read.
  if (info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, in);
    png_read_info(png, info);
    png_colorp colors = nullptr;
    int count = 0;
    // Checked before any row is read: the index buffer has room for just the size asked for.
    if (png_get_image_width(png, info) != png_uint_32(width) ||
        png_get_image_height(png, info) != png_uint_32(height)) {
      why = "not " + std::to_string(width) + " x " + std::to_string(height);
    } else if (png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE ||
               png_get_bit_depth(png, info) > 8 || png_get_PLTE(png, info, &colors, &count) == 0 ||
               count > kColors) {
      why = "not a paletted PNG of at most 16 colours";
    } else if (png_get_interlace_type(png, info) != PNG_INTERLACE_NONE) {
      // Interlaced rows take several passes, and the loop below makes one.
      why = "interlaced";
    } else {
      // Gives each pixel a byte of its own; without it two 4-bit pixels would share a byte and the
      // indexes would be wrong. The update must come after this and before the first row.
      png_set_packing(png);
      png_read_update_info(png, info);
      for (int y = 0; y < height; ++y)
        png_read_row(png, &picture.indexes[size_t(y) * size_t(width)], nullptr);
      // A palette of fewer than 16 colours leaves the remaining entries at 0, black.
      for (int i = 0; i < count; ++i)
        picture.palette[i] =
            uint32_t{colors[i].red} << 16 | uint32_t{colors[i].green} << 8 | colors[i].blue;
      result = picture;
    }
  } else {
    why = "not a readable PNG";
  }
  // Reached after success, refusal and libpng error alike, so the structures and the file are
  // released in one place.
  png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
  std::fclose(in);
  if (!result) why = path.string() + ": " + why;
  return result;
}

// The expected picture dimmed, each differing pixel bright red.
std::vector<uint32_t> DiffImage(const Picture& expected, const Picture& actual) {
  // Both pictures have the same size here, because ReadIndexed refuses any other.
  std::vector<uint32_t> diff(expected.indexes.size());
  for (size_t i = 0; i < diff.size(); ++i) {
    uint32_t want = expected.palette[expected.indexes[i] & 15];
    uint32_t got = actual.palette[actual.indexes[i] & 15];
    // Two indexes of the same colour still count as different. The shift quarters each channel and
    // the mask removes the bits that slid in from the next one: 0xAA0000 becomes 0x2A8000, then
    // 0x2A0000.
    diff[i] =
        want != got || expected.indexes[i] != actual.indexes[i] ? 0xFF0000 : (want >> 2) & 0x3F3F3F;
  }
  return diff;
}

} // namespace

bool ExpectPageMatchesFixture(const std::string& name, int page, FixturePalette palette) {
  return ExpectRegionMatchesFixture(name, {0, 0, kScreenWidth - 1, kScreenHeight - 1}, page,
                                    palette);
}

// Answers true for a match or an update. A mismatch is recorded as one failure that names both the
// pixel and the colour difference, with two pictures written to look at.
bool ExpectRegionMatchesFixture(const std::string& name, const FixtureRegion& region, int page,
                                FixturePalette palette) {
  const Picture actual = PageNow(page, region, palette);
  const fs::path path = FixturePath(name);
  if (Updating()) {
    fs::create_directories(path.parent_path());
    EXPECT_TRUE(WriteIndexed(path, actual)) << "cannot write " << path;
    return true;
  }
  std::string why;
  const std::optional<Picture> expected = ReadIndexed(path, actual.width, actual.height, why);
  if (!expected) {
    ADD_FAILURE() << why;
    return false;
  }
  int differing = 0;
  int first_x = -1, first_y = -1;
  for (size_t i = 0; i < actual.indexes.size(); ++i) {
    if (expected->indexes[i] == actual.indexes[i]) continue;
    // The scan runs row by row, so the first hit is the topmost: at width 640, i = 1283 is x 3, y
    // 2.
    if (differing++ == 0) {
      first_x = static_cast<int>(i % size_t(actual.width));
      first_y = static_cast<int>(i / size_t(actual.width));
    }
  }
  int palette_differs = -1;
  // With the default palette the picture carries fixed colours, not those on the screen, so only
  // the indexes decide.
  if (palette == FixturePalette::Shown) {
    for (int i = 0; i < kColors && palette_differs < 0; ++i) {
      if (expected->palette[i] != actual.palette[i]) palette_differs = i;
    }
  }
  if (differing == 0 && palette_differs < 0) return true;

  fs::create_directories(DiffDir());
  const fs::path actual_path = DiffDir() / (name + ".actual.png");
  const fs::path diff_path = DiffDir() / (name + ".diff.png");
  WriteIndexed(actual_path, actual);
  WritePng(diff_path.string(), actual.width, actual.height, DiffImage(*expected, actual));
  std::string report = name + ": ";
  if (differing > 0) {
    // first_x and first_y count from the region's corner; the report adds x1 and y1 to give the
    // place on the page.
    const size_t at = size_t(first_y) * size_t(actual.width) + size_t(first_x);
    report += std::to_string(differing) + " pixels differ, the first at " +
              std::to_string(first_x + region.x1) + "," + std::to_string(first_y + region.y1) +
              " (expected colour " + std::to_string(expected->indexes[at]) + ", shown " +
              std::to_string(actual.indexes[at]) + ")";
  }
  if (palette_differs >= 0) {
    if (differing > 0) report += "; ";
    report += "colour " + std::to_string(palette_differs) + " is shown differently";
  }
  ADD_FAILURE() << report << "\n  see " << diff_path.string() << " and " << actual_path.string();
  return false;
}

} // namespace kelta::testing
