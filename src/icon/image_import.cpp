// Decoding, scaling and colour matching in the order an import takes them.
#include "icon/image_import.h"

namespace kelta {

bool ImportImage(std::span<const uint8_t> bytes, bool dither, ImportResult& result,
                 std::string& error) {
  DecodedImage image;
  if (!DecodeImage(bytes, image, error)) return false;
  result.source_width = image.width;
  result.source_height = image.height;
  const DecodedImage scaled = ScaleTo32(image);
  const ColorMatch match = MatchColors(scaled.pixels, scaled.palette, dither);
  result.pixels = match.pixels;
  result.convention = match.convention;
  return true;
}

bool OpenIconBytes(std::span<const uint8_t> bytes, IconPixels& pixels, bool& converted,
                   std::string& error) {
  if (IsKeltaLayout(bytes)) {
    pixels = DecodeKeltaLayout(bytes);
    converted = false;
    return true;
  }
  ImportResult result;
  if (!ImportImage(bytes, false, result, error)) return false;
  pixels = result.pixels;
  converted = true;
  return true;
}

} // namespace kelta
