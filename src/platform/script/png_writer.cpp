// PNG capture of a shown frame, for tests and the README's screenshots.
#include <png.h>

#include <cstdio>

#include "platform/script/script_backend.h"

namespace kelta {

// Writes 0x00RRGGBB pixels through libpng as 8-bit RGB, one row buffer reused for each line. The
// size is checked before the file is opened, so a refused picture leaves an existing file alone;
// the shorter overload passes the screen's size.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint32_t>& pixels) {
  if (width <= 0 || height <= 0 || pixels.size() != size_t(width) * size_t(height)) return false;
  FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  bool ok = false;
  // libpng reports an error by jumping back here with a nonzero value; the body is then skipped,
  // ok stays false and the cleanup below still runs.
  if (info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, out);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(size_t(width) * 3);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const uint32_t rgb = pixels[size_t(y) * size_t(width) + size_t(x)];
        // 0x00112233 becomes the bytes 0x11, 0x22, 0x33.
        row[size_t(x) * 3] = static_cast<png_byte>(rgb >> 16);
        row[size_t(x) * 3 + 1] = static_cast<png_byte>(rgb >> 8);
        row[size_t(x) * 3 + 2] = static_cast<png_byte>(rgb);
      }
      png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    ok = true;
  }
  png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
  // fclose stands first so that it runs even after a failure.
  return std::fclose(out) == 0 && ok;
}

bool WritePng(const std::string& path, const std::vector<uint32_t>& frame) {
  return WritePng(path, kScreenWidth, kScreenHeight, frame);
}

} // namespace kelta
