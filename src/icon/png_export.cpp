// PNG writing through libpng into memory, so that the caller decides where the bytes go and
// a failure leaves no half-written file.
#include "icon/png_export.h"

#include <csetjmp>

// The browser build has no libpng: there, export makes no PNG.
#ifndef __EMSCRIPTEN__
#define KELTA_HAVE_LIBPNG 1
#include <png.h>
#endif

#include "icon/color_match.h"

namespace kelta {

#ifdef KELTA_HAVE_LIBPNG
namespace {

// Writes a picture of colour numbers 0..15 as a PNG of 4 bits a pixel with a 16-colour palette.
// EncodeIconPng enlarges the icon and hands it to EncodeIndexedPng, which owns the output, the row
// buffer and libpng's structures. WritePng drives libpng, which passes its bytes to PngAppend; an
// error jumps from PngFail back into WritePng. Failure is answered with an empty vector.
void PngAppend(png_structp png, png_bytep data, size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}
// A vector has nothing to flush, but leaving the handler out would make libpng flush the output
// pointer as a C FILE.
void PngFlush(png_structp) {}
void PngFail(png_structp png, png_const_charp) {
  png_longjmp(png, 1);
}
void PngWarn(png_structp, png_const_charp) {}

// Everything that lives across the jump stays in memory the caller owns.
bool WritePng(png_structp png, png_infop info, int width, int height,
              std::span<const uint8_t> indexes, const std::array<uint32_t, 16>* colors,
              std::vector<uint8_t>* row) {
  // Set before the calls below so that PngFail has a valid place to jump to; it then answers 1.
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 4,
               PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_color palette[16];
  for (size_t i = 0; i < 16; ++i) {
    const uint32_t c = (*colors)[i];
    // Each colour is 0xRRGGBB, so 0x0080FF becomes 0, 128, 255.
    palette[i] = {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)};
  }
  png_set_PLTE(png, info, palette, 16);
  png_write_info(png, info);
  // Two pixels to a byte, rounded up: a width of 5 takes 3 bytes.
  row->assign((static_cast<size_t>(width) + 1) / 2, 0);
  for (int y = 0; y < height; ++y) {
    const uint8_t* line = &indexes[static_cast<size_t>(y) * static_cast<size_t>(width)];
    for (int x = 0; x < width; ++x) {
      const uint8_t color = line[x] & 0x0F;
      uint8_t& byte = (*row)[static_cast<size_t>(x) / 2];
      // An even column assigns the whole byte, which also clears the row before; the odd one adds
      // the low half. Colours 9 and 3 give 0x93.
      byte = x % 2 == 0 ? uint8_t(color << 4) : uint8_t(byte | color);
    }
    png_write_row(png, row->data());
  }
  png_write_end(png, info);
  return true;
}

} // namespace

std::vector<uint8_t> EncodeIndexedPng(int width, int height, std::span<const uint8_t> indexes,
                                      const std::array<uint32_t, 16>& colors) {
  std::vector<uint8_t> out;
  // WritePng indexes the span without a test and relies on this exact size.
  if (width < 1 || height < 1 ||
      indexes.size() != static_cast<size_t>(width) * static_cast<size_t>(height))
    return out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngFail, PngWarn);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return out;
  }
  png_set_write_fn(png, &out, PngAppend, PngFlush);
  std::vector<uint8_t> row;
  const bool ok = WritePng(png, info, width, height, indexes, &colors, &row);
  png_destroy_write_struct(&png, &info);
  // Drops the bytes written before the error.
  if (!ok) out.clear();
  return out;
}
#else
std::vector<uint8_t> EncodeIndexedPng(int, int, std::span<const uint8_t>,
                                      const std::array<uint32_t, 16>&) {
  return {};
}
#endif

std::vector<uint8_t> EncodeIconPng(const IconPixels& pixels, int scale) {
  if (scale < 1 || scale > kMaxPngScale) return {};
  const int side = kIconSide * scale;
  // Each icon pixel becomes a square of scale x scale: at scale 3, output columns 0 to 2 all take
  // icon column 0.
  std::vector<uint8_t> indexes(static_cast<size_t>(side) * static_cast<size_t>(side));
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x)
      indexes[static_cast<size_t>(y) * static_cast<size_t>(side) + static_cast<size_t>(x)] =
          PixelAt(pixels, x / scale, y / scale);
  }
  return EncodeIndexedPng(side, side, indexes, DisplayColors());
}

} // namespace kelta
