// Decoding, scaling and colour matching in the order an import takes them.
#include "icon/image_import.h"

#include <algorithm>

#include "icon/color_match.h"
#include "icon/icon_file.h"

namespace kelta {

namespace {

// Other programs write icons of Kelta's layout with colours of a known convention in an order
// of their own (often only the colours they use). Read as Load Icon reads them, by Kelta's
// order, their colours come out scrambled, so such a file is converted by its palette instead.
// A palette that holds other colours, or is cut short, is left to Load Icon's reading.
bool PaletteInAnotherOrder(std::span<const uint8_t> bytes) {
  constexpr size_t kPaletteAt = 62, kPixelsAt = kPaletteAt + 16 * 4, kPixelBytes = 512;
  if (bytes.size() < kPixelsAt + kPixelBytes) return false;
  bool used[16] = {};
  for (size_t at = kPixelsAt; at < kPixelsAt + kPixelBytes; ++at) {
    used[bytes[at] >> 4] = true;
    used[bytes[at] & 15] = true;
  }
  // In Kelta's order in some convention: Load Icon's reading is right. Failing that, every
  // colour of one convention: the palette says which is which.
  bool in_order_somewhere = false, known_somewhere = false;
  for (const ColorConvention convention :
       {ColorConvention::Display, ColorConvention::Windows, ColorConvention::KeltaFile}) {
    const auto& colors = ConventionColors(convention);
    bool in_order = true, known = true;
    for (uint8_t j = 0; j < 16; ++j) {
      if (!used[j]) continue;
      const uint8_t* entry = &bytes[kPaletteAt + 4 * j]; // blue, green, red, unused
      const uint32_t color = uint32_t(entry[2]) << 16 | uint32_t(entry[1]) << 8 | entry[0];
      in_order = in_order && color == colors[MapColorOrder(j)];
      known = known && std::find(colors.begin(), colors.end(), color) != colors.end();
    }
    in_order_somewhere = in_order_somewhere || in_order;
    known_somewhere = known_somewhere || known;
  }
  return !in_order_somewhere && known_somewhere;
}

} // namespace

ImportResult ImportDecoded(const DecodedImage& image, bool dither) {
  ImportResult result;
  result.source_width = image.width;
  result.source_height = image.height;
  const DecodedImage scaled = ScaleTo32(image);
  const bool was_scaled = image.width != scaled.width || image.height != scaled.height;
  const ColorMatch match = MatchColors(scaled.pixels, scaled.palette, dither, was_scaled);
  result.pixels = match.pixels;
  result.convention = match.convention;
  return result;
}

bool ImportImage(std::span<const uint8_t> bytes, bool dither, ImportResult& result,
                 std::string& error, const PngDecoder& png) {
  DecodedImage image;
  if (!DecodeImage(bytes, image, error, png)) return false;
  result = ImportDecoded(image, dither);
  return true;
}

bool OpenIconBytes(std::span<const uint8_t> bytes, IconPixels& pixels, bool& converted,
                   std::string& error, const PngDecoder& png) {
  if (IsKeltaLayout(bytes) && !PaletteInAnotherOrder(bytes)) {
    pixels = DecodeKeltaLayout(bytes);
    converted = false;
    return true;
  }
  ImportResult result;
  if (!ImportImage(bytes, false, result, error, png)) return false;
  pixels = result.pixels;
  converted = true;
  return true;
}

} // namespace kelta
