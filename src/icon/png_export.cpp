// PNG writing through libpng into memory, so that the caller decides where the bytes go and
// a failure leaves no half-written file.
#include "icon/png_export.h"

#include <algorithm>
#include <csetjmp>

// The browser build has no libpng: there, export makes no PNG.
#ifndef __EMSCRIPTEN__
#define KELTA_HAVE_LIBPNG 1
#include <png.h>
#endif

#include "icon/color_match.h"

namespace kelta {

namespace {

// A paletted PNG: 4 bits a pixel for up to 16 colours, else 8; alpha, when given, for the
// first entries of the palette (tRNS).
struct PalettePicture {
  int width = 0;
  int height = 0;
  // One byte a pixel, row by row from the top, whatever depth is written. The spans only borrow,
  // so the caller's arrays must last through the encoding.
  std::span<const uint8_t> indexes;
  std::span<const uint32_t> colors; // 0xRRGGBB
  // Entries past its end are opaque; when it is empty no tRNS chunk is written.
  std::span<const uint8_t> alpha;
};

} // namespace

#ifdef KELTA_HAVE_LIBPNG
namespace {

// The io pointer is the out vector of EncodePalettePng, which grows with each piece libpng hands
// over.
void PngAppend(png_structp png, png_bytep data, size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}
// Nothing to do, as the bytes are already in memory.
void PngFlush(png_structp) {}
// Must not return to libpng. The message is dropped, because callers learn of a failure only by an
// empty result.
void PngFail(png_structp png, png_const_charp) {
  png_longjmp(png, 1);
}
void PngWarn(png_structp, png_const_charp) {}

// Everything that lives across the jump stays in memory the caller owns.
bool WritePng(png_structp png, png_infop info, const PalettePicture* picture,
              std::vector<uint8_t>* row) {
  if (setjmp(png_jmpbuf(png))) return false;
  const int width = picture->width, height = picture->height;
  // The 16 display colours fit in 4 bits; the 18 entries of a picture with inks need 8.
  const int depth = picture->colors.size() <= 16 ? 4 : 8;
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), depth,
               PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> palette;
  for (const uint32_t c : picture->colors)
    palette.push_back({uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)});
  png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  if (!picture->alpha.empty()) {
    png_set_tRNS(png, info, picture->alpha.data(), static_cast<int>(picture->alpha.size()),
                 nullptr);
  }
  png_write_info(png, info);
  const size_t per_byte = depth == 4 ? 2 : 1;
  // Rounded up, so an odd width keeps its last pixel: 33 pixels at 4 bits take 17 bytes.
  row->assign((static_cast<size_t>(width) + per_byte - 1) / per_byte, 0);
  for (int y = 0; y < height; ++y) {
    const uint8_t* line = &picture->indexes[static_cast<size_t>(y) * static_cast<size_t>(width)];
    for (int x = 0; x < width; ++x) {
      if (depth == 8) {
        (*row)[static_cast<size_t>(x)] = line[x];
        continue;
      }
      // Keeps a larger value from spilling into the neighbouring pixel's half of the byte.
      const uint8_t color = line[x] & 0x0F;
      uint8_t& byte = (*row)[static_cast<size_t>(x) / 2];
      // The even pixel goes in the high half and overwrites the whole byte, clearing what the
      // previous row left; the odd one is then added. Indexes 5 and 9 give 0x59.
      byte = x % 2 == 0 ? uint8_t(color << 4) : uint8_t(byte | color);
    }
    png_write_row(png, row->data());
  }
  png_write_end(png, info);
  return true;
}

std::vector<uint8_t> EncodePalettePng(const PalettePicture& picture) {
  std::vector<uint8_t> out;
  // WritePng takes each line's address from the indexes without a check, so their count must match
  // the size exactly.
  if (picture.width < 1 || picture.height < 1 ||
      picture.indexes.size() !=
          static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height))
    return out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngFail, PngWarn);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return out;
  }
  png_set_write_fn(png, &out, PngAppend, PngFlush);
  std::vector<uint8_t> row;
  const bool ok = WritePng(png, info, &picture, &row);
  png_destroy_write_struct(&png, &info);
  // libpng may have appended part of the file before failing, and a partial PNG must not be
  // returned.
  if (!ok) out.clear();
  return out;
}

} // namespace

std::vector<uint8_t> EncodeIndexedPng(int width, int height, std::span<const uint8_t> indexes,
                                      const std::array<uint32_t, 16>& colors) {
  // 16 colours and no alpha, so this writes 4 bits a pixel, all opaque.
  return EncodePalettePng({width, height, indexes, colors, {}});
}
#else
std::vector<uint8_t> EncodeIndexedPng(int, int, std::span<const uint8_t>,
                                      const std::array<uint32_t, 16>&) {
  return {};
}
namespace {
// Lets EncodeInkPicturePng stay the same in both builds; here its result is empty.
std::vector<uint8_t> EncodePalettePng(const PalettePicture&) {
  return {};
}
} // namespace
#endif

std::vector<uint8_t> EncodeIconPng(const IconPixels& pixels, int scale) {
  // Checked before the side is multiplied out and memory is taken for it.
  if (scale < 1 || scale > kMaxPngScale) return {};
  const int side = kIconSide * scale;
  std::vector<uint8_t> indexes(static_cast<size_t>(side) * static_cast<size_t>(side));
  // Each cell becomes a square of scale x scale pixels: at scale 2, x = 0 and x = 1 both read
  // column 0, and the side is 64.
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x)
      indexes[static_cast<size_t>(y) * static_cast<size_t>(side) + static_cast<size_t>(x)] =
          PixelAt(pixels, x / scale, y / scale);
  }
  return EncodeInkPicturePng(side, side, indexes);
}

// Values are palette indexes: 0 to 15 or an ink. A single other value refuses the whole picture
// with an empty result.
std::vector<uint8_t> EncodeInkPicturePng(int width, int height, std::span<const uint8_t> values) {
  bool inks = false;
  for (const uint8_t value : values) {
    if (IsInk(value)) {
      inks = true;
    } else if (value > 15) {
      return {};
    }
  }
  // Without inks the smaller 4-bit form does, and no transparency is written.
  if (!inks) return EncodeIndexedPng(width, height, values, DisplayColors());
  // The inks after the 16 colours, both fully transparent: no PNG reader has an inverse.
  const std::array<uint32_t, 18> colors = InkPngPalette();
  std::array<uint8_t, 18> alpha;
  alpha.fill(255);
  alpha[kScreenInk] = alpha[kInverseInk] = 0;
  return EncodePalettePng({width, height, values, colors, alpha});
}

// Ink values serve directly as indexes here. Import recognises a picture exported with inks by
// comparing its palette with this one, so changing a colour or the order also changes which pixels
// come back as Inverse.
std::array<uint32_t, 18> InkPngPalette() {
  std::array<uint32_t, 18> colors = {};
  std::copy(DisplayColors().begin(), DisplayColors().end(), colors.begin());
  colors[kScreenInk] = 0x000000;
  colors[kInverseInk] = 0xFFFFFF;
  return colors;
}

} // namespace kelta
