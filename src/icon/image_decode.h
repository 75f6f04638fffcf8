// Pictures from the files other programs write: PNG (through libpng) and icon files of any
// layout (several images; bitmaps of 1, 4, 8, 24 or 32 bits a pixel, or PNG inside). Every
// pixel is decoded to its colour through the file's own palette; nothing is matched to
// Kelta's colours here.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace kelta {

struct Rgba {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
  uint8_t a = 255;
  bool operator==(const Rgba&) const = default;
};
static_assert(sizeof(Rgba) == 4);

struct DecodedImage {
  int width = 0;
  int height = 0;
  std::vector<Rgba> pixels; // row by row, top row first
  // The colours the file stores its pixels as indexes into (a palette PNG, an icon bitmap of
  // 8 bits or fewer); empty when the file holds colours directly or the picture was scaled.
  std::vector<Rgba> palette;
  // The alpha came from an icon's mask, where a masked white pixel is drawn as the inverse of
  // the screen under it.
  bool mask_inverts_white = false;
};

// A larger picture is refused rather than decoded (a PNG may claim any size).
constexpr int kMaxDecodedSide = 4096;

// All the pictures decoded for one file, tried one after another, hold at most this many
// pixels in all, each counted at the size its header claims before it is decoded: one of the
// largest side, or many smaller ones. A try costs at least a 32 x 32 picture's worth, so
// that a file of many small failing images is bounded too.
constexpr int64_t kMaxDecodedPixelsPerFile = int64_t{kMaxDecodedSide} * kMaxDecodedSide;
constexpr int64_t kMinDecodeCost = 32 * 32;

// What decoding a picture of this size takes from a file's budget.
int64_t DecodeCost(int width, int height);

bool DecodePng(std::span<const uint8_t> bytes, DecodedImage& image, std::string& error);

// How a PNG, the whole file or one inside an icon file, becomes pixels: libpng's DecodePng
// where the build has it. The browser build has no libpng and passes the pictures its page
// decoded instead.
using PngDecoder =
    std::function<bool(std::span<const uint8_t> png, DecodedImage& image, std::string& error)>;

// A PNG or an icon file, told apart by their first bytes. For an icon file with several
// images: its 32 x 32 image (of those, one of 4 bits first, else the deepest), else the
// smallest one larger than 32 x 32 (the deepest of equals), else the largest. On failure
// answers false with a one-line reason in error.
bool DecodeImage(std::span<const uint8_t> bytes, DecodedImage& image, std::string& error,
                 const PngDecoder& png = DecodePng);
bool DecodeIco(std::span<const uint8_t> bytes, DecodedImage& image, std::string& error,
               const PngDecoder& png = DecodePng);

// One image inside an icon file: its bytes (cut to the file), the size it claims, and
// whether it is a PNG.
struct ImageInFile {
  size_t offset = 0;
  size_t size = 0;
  int width = 0;
  int height = 0;
  bool png = false;
};

// The images DecodeIco tries, in its order, until one decodes: each distinct image once
// (entries sharing an offset are one image), and only as many as the file's budget of
// decoded pixels allows. A PngDecoder of its own (the browser's) need decode only the PNGs
// listed here. Empty, with a one-line reason in error, when there is none to try.
std::vector<ImageInFile> ImagesToTry(std::span<const uint8_t> bytes, std::string& error);

// A picture someone else decoded: width x height pixels of 4 bytes (red, green, blue, alpha)
// row by row from the top, and the colours of its palette in the same form (none for a
// picture without one). Refused when the sizes do not agree or are out of range.
bool ImageFromRgba(std::span<const uint8_t> rgba, int width, int height,
                   std::span<const uint8_t> palette_rgba, DecodedImage& image, std::string& error);

// The picture at width x height: each pixel the average of the area it covers (colours
// weighted by their opacity), or the nearest pixel where the picture is smaller. A picture of
// that size comes back unchanged; any other loses its palette.
DecodedImage ScaleTo(const DecodedImage& image, int width, int height);
DecodedImage ScaleTo32(const DecodedImage& image); // stretched to 32 x 32

} // namespace kelta
