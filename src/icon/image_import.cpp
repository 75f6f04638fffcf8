// Decoding, scaling and colour matching in the order an import takes them.
#include "icon/image_import.h"

#include <algorithm>

#include "icon/color_match.h"
#include "icon/icon_file.h"
#include "icon/png_export.h"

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

// Where a picture lands inside the icon: its longer side 32, the other in proportion,
// centred.
struct Placement {
  int x = 0, y = 0, width = kIconSide, height = kIconSide;
};
Placement FitInside(int width, int height) {
  Placement place;
  if (width > height) {
    place.height = std::max(1, (kIconSide * height + width / 2) / width);
    place.y = (kIconSide - place.height) / 2;
  } else if (height > width) {
    place.width = std::max(1, (kIconSide * width + height / 2) / height);
    place.x = (kIconSide - place.width) / 2;
  }
  return place;
}

// The picture scaled into its place, the margin fully transparent.
DecodedImage Placed(const DecodedImage& image, const Placement& place) {
  DecodedImage scaled = ScaleTo(image, place.width, place.height);
  if (place.width == kIconSide && place.height == kIconSide) return scaled;
  DecodedImage out;
  out.width = out.height = kIconSide;
  out.palette = scaled.palette;
  out.pixels.assign(kIconSide * kIconSide, Rgba{255, 255, 255, 0});
  for (int y = 0; y < place.height; ++y) {
    for (int x = 0; x < place.width; ++x)
      out.pixels[size_t(place.y + y) * kIconSide + size_t(place.x + x)] =
          scaled.pixels[size_t(y) * size_t(place.width) + size_t(x)];
  }
  return out;
}

// The palette export writes for a picture with inks, Inverse its transparent white.
bool IsInkExportPalette(std::span<const Rgba> palette) {
  const std::array<uint32_t, 18> colors = InkPngPalette();
  if (palette.size() != colors.size()) return false;
  for (size_t i = 0; i < colors.size(); ++i) {
    const Rgba& p = palette[i];
    const uint8_t alpha = IsInk(static_cast<uint8_t>(i)) ? 0 : 255;
    if ((uint32_t{p.r} << 16 | uint32_t{p.g} << 8 | p.b) != colors[i] || p.a != alpha) return false;
  }
  return true;
}

// Screen where the scaled picture is less than half opaque; Inverse where the source pixel at
// the middle of that area is a white that inverts.
void MarkInks(const DecodedImage& image, const Placement& place, const DecodedImage& placed,
              IconPixels& pixels) {
  const bool white_inverts = image.mask_inverts_white || IsInkExportPalette(image.palette);
  for (int y = 0; y < kIconSide; ++y) {
    for (int x = 0; x < kIconSide; ++x) {
      if (placed.pixels[size_t(y) * kIconSide + size_t(x)].a >= 128) continue;
      uint8_t ink = kScreenInk;
      const int px = x - place.x, py = y - place.y;
      if (white_inverts && px >= 0 && px < place.width && py >= 0 && py < place.height) {
        const int sx = (2 * px + 1) * image.width / (2 * place.width);
        const int sy = (2 * py + 1) * image.height / (2 * place.height);
        const Rgba& source = image.pixels[size_t(sy) * size_t(image.width) + size_t(sx)];
        if (source.a < 128 && source.r == 255 && source.g == 255 && source.b == 255)
          ink = kInverseInk;
      }
      PixelAt(pixels, x, y) = ink;
    }
  }
}

} // namespace

ImportResult ImportDecoded(const DecodedImage& image, ImportRules rules) {
  ImportResult result;
  result.source_width = image.width;
  result.source_height = image.height;
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != size_t(image.width) * size_t(image.height))
    return result;
  const Placement place = FitInside(image.width, image.height);
  const DecodedImage placed = Placed(image, place);
  const bool was_scaled = image.width != place.width || image.height != place.height;
  const ColorMatch match = MatchColors(placed.pixels, placed.palette, rules.dither, was_scaled);
  result.pixels = match.pixels;
  result.convention = match.convention;
  if (!rules.opaque) MarkInks(image, place, placed, result.pixels);
  return result;
}

bool ImportImage(std::span<const uint8_t> bytes, ImportRules rules, ImportResult& result,
                 std::string& error, const PngDecoder& png) {
  DecodedImage image;
  if (!DecodeImage(bytes, image, error, png)) return false;
  result = ImportDecoded(image, rules);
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
  if (!ImportImage(bytes, {}, result, error, png)) return false;
  pixels = result.pixels;
  converted = true;
  return true;
}

} // namespace kelta
