// Icon files for a plain picture, with the header and colour order of the editor's own files.
#include "icon/icon_pixels.h"

#include <algorithm>

#include "icon/icon_file.h"

namespace kelta {

namespace {

// Converts between a 32 x 32 picture and the bytes of an icon file. EncodeIconFile and
// DecodeKeltaLayout walk the pixels in the same order, and both pass colours through
// MapColorOrder, which undoes itself, so a picture of colours 0..15 survives the round trip.
// DecodeKeltaLayout looks at no header field; IsKeltaLayout is the separate test for that.
uint32_t Le32(std::span<const uint8_t> bytes, size_t at) {
  return uint32_t{bytes[at]} | uint32_t{bytes[at + 1]} << 8 | uint32_t{bytes[at + 2]} << 16 |
         uint32_t{bytes[at + 3]} << 24;
}
uint16_t Le16(std::span<const uint8_t> bytes, size_t at) {
  return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

} // namespace

std::array<uint8_t, kIconFileBytes> EncodeIconFile(const IconPixels& pixels) {
  static_assert(kIconFileBytes == kIconFileSize);
  std::array<uint8_t, kIconFileBytes> bytes = {}; // the mask stays 0: every pixel opaque
  std::copy(IconFileHeader, IconFileHeader + kIconFileHeaderSize, bytes.begin());
  size_t at = kIconFileHeaderSize;
  for (int row = kIconSide - 1; row >= 0; --row) {
    for (int column = 0; column < kIconSide; column += 2) {
      // The left pixel takes the high half: colours 1 and 2 map to 4 and 2 and are stored as 0x42.
      bytes[at++] = static_cast<uint8_t>(MapColorOrder(PixelAt(pixels, column, row)) << 4 |
                                         MapColorOrder(PixelAt(pixels, column + 1, row)));
    }
  }
  return bytes;
}

bool IsKeltaLayout(std::span<const uint8_t> bytes) {
  // The size test comes first because Le16 and Le32 check no bounds; the last field read below
  // ends at byte 41.
  if (bytes.size() < 62 || !std::equal(IconFileHeader, IconFileHeader + 4, bytes.begin()))
    return false;
  return Le16(bytes, 4) == 1 && bytes[6] == 32 && bytes[7] == 32 && Le32(bytes, 18) == 22 &&
         Le32(bytes, 22) == 40 && Le32(bytes, 26) == 32 && Le32(bytes, 30) == 64 &&
         Le16(bytes, 34) == 1 && Le16(bytes, 36) == 4 && Le32(bytes, 38) == 0;
}

IconPixels DecodeKeltaLayout(std::span<const uint8_t> bytes) {
  IconPixels pixels;
  size_t at = kIconFileHeaderSize;
  for (int row = kIconSide - 1; row >= 0; --row) {
    for (int column = 0; column < kIconSide; column += 2, ++at) {
      // MapColorOrder leaves 15 at 15, so the filler gives kBlankColor.
      const uint8_t byte = at < bytes.size() ? bytes[at] : 0xFF; // FF: white twice
      PixelAt(pixels, column, row) = MapColorOrder(byte >> 4);
      PixelAt(pixels, column + 1, row) = MapColorOrder(byte & 0x0F);
    }
  }
  return pixels;
}

} // namespace kelta
