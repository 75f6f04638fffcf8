// The page's "Upload icon" through the same conversion as `kelta import`: a file in Kelta's
// own layout is kept as it is, any other PNG or icon file becomes a Kelta icon. The browser
// build has no libpng, so the page decodes the PNGs the conversion will try (the file itself,
// or those of an icon file within its budget of pixels) with the browser's own decoder first
// and hands over their pixels with the file.
#include <emscripten.h>

#include <array>
#include <cstdint>
#include <new>
#include <span>
#include <string>
#include <vector>

#include "icon/icon_pixels.h"
#include "icon/image_decode.h"
#include "icon/image_import.h"
#include "icon/png_raw.h"

namespace {

// One PNG the page decoded, as six 32-bit words: where it starts in the file, its size
// (0 x 0 when the browser could not decode it), its pixels and its palette (4 bytes each).
struct PagePng {
  int32_t offset;
  int32_t width;
  int32_t height;
  const uint8_t* rgba;
  const uint8_t* palette;
  int32_t palette_count;
};
static_assert(sizeof(PagePng) == 6 * 4, "the page writes six 32-bit words a picture");

// One PNG of an icon file that the conversion may try, as four 32-bit words for the page.
struct PngToTry {
  int32_t offset;
  int32_t size;
  int32_t width;
  int32_t height;
};
static_assert(sizeof(PngToTry) == 4 * 4, "the page reads four 32-bit words a picture");

struct {
  std::array<uint8_t, kelta::kIconFileBytes> file{};
  std::string error;
  std::vector<PngToTry> pngs;
  kelta::DecodedImage inflated_png; // a PNG decoded here, from the image data the page inflated
} converted_upload;

} // namespace

extern "C" {

// The PNGs of an icon file that the conversion tries, in its order, at
// kelta_web_upload_pngs(); their count, or -1 with the reason at kelta_web_upload_error()
// when no image of the file can be tried (none readable, or all too large).
EMSCRIPTEN_KEEPALIVE int kelta_web_pngs_to_try(const uint8_t* bytes, int size) {
  converted_upload.error.clear();
  converted_upload.pngs.clear();
  try {
    const auto images = kelta::ImagesToTry({bytes, size_t(size)}, converted_upload.error);
    if (images.empty()) return -1;
    for (const kelta::ImageInFile& image : images) {
      if (!image.png) continue;
      converted_upload.pngs.push_back({int32_t(image.offset), int32_t(image.size),
                                       int32_t(image.width), int32_t(image.height)});
    }
  } catch (const std::bad_alloc&) {
    converted_upload.error = "not enough memory to read it";
    return -1;
  }
  return static_cast<int>(converted_upload.pngs.size());
}

EMSCRIPTEN_KEEPALIVE const PngToTry* kelta_web_upload_pngs() {
  return converted_upload.pngs.data();
}

// 0: the file is in Kelta's layout, keep it as it is; 1: converted, the icon file is at
// kelta_web_upload_icon(); -1: not readable, the reason at kelta_web_upload_error().
EMSCRIPTEN_KEEPALIVE int kelta_web_convert_upload(const uint8_t* bytes, int size,
                                                  const PagePng* pngs, int png_count) {
  const std::span<const uint8_t> file(bytes, size_t(size));
  const std::span<const PagePng> decoded(pngs, size_t(png_count));
  const auto from_page = [&](std::span<const uint8_t> png, kelta::DecodedImage& image,
                             std::string& error) {
    for (const PagePng& picture : decoded) {
      if (bytes + picture.offset != png.data()) continue;
      if (picture.width <= 0 || picture.height <= 0) {
        error = "not a readable PNG";
        return false;
      }
      const size_t count = size_t(picture.width) * size_t(picture.height) * 4;
      return kelta::ImageFromRgba({picture.rgba, count}, picture.width, picture.height,
                                  {picture.palette, size_t(picture.palette_count) * 4}, image,
                                  error);
    }
    error = "PNG is not supported in this build";
    return false;
  };
  kelta::IconPixels pixels{};
  bool converted = false;
  converted_upload.error.clear();
  // Called from the page between two of the program's steps: nothing may be thrown out of
  // here into the page, which would leave the program's stack as the throw found it.
  try {
    if (!kelta::OpenIconBytes(file, pixels, converted, converted_upload.error, from_page))
      return -1;
  } catch (const std::bad_alloc&) {
    converted_upload.error = "not enough memory to convert it";
    return -1;
  }
  if (!converted) return 0;
  converted_upload.file = kelta::EncodeIconFile(pixels);
  return 1;
}

// PNGs of 16 bits a sample are decoded here, as `kelta import` rounds them, from the image data
// the page inflated: how many bytes that is (0 for a header this does not take).
EMSCRIPTEN_KEEPALIVE int kelta_web_inflated_png_size(const uint8_t* png, int size) {
  return static_cast<int>(kelta::InflatedPngSize({png, size_t(size)}));
}

// The picture's pixels (4 bytes each, its header's width x height), or null with the reason at
// kelta_web_upload_error(). They live until the next call.
EMSCRIPTEN_KEEPALIVE const uint8_t* kelta_web_decode_inflated_png(const uint8_t* png, int size,
                                                                  const uint8_t* inflated,
                                                                  int inflated_size) {
  converted_upload.error.clear();
  try {
    if (!kelta::DecodeInflatedPng({png, size_t(size)}, {inflated, size_t(inflated_size)},
                                  converted_upload.inflated_png, converted_upload.error))
      return nullptr;
  } catch (const std::bad_alloc&) {
    converted_upload.inflated_png = {};
    converted_upload.error = "not enough memory to read it";
    return nullptr;
  }
  return reinterpret_cast<const uint8_t*>(converted_upload.inflated_png.pixels.data());
}

EMSCRIPTEN_KEEPALIVE const uint8_t* kelta_web_upload_icon() {
  return converted_upload.file.data();
}

EMSCRIPTEN_KEEPALIVE const char* kelta_web_upload_error() {
  return converted_upload.error.c_str();
}

} // extern "C"
