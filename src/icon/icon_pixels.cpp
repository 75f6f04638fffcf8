// Icon files for a plain picture, with the header and colour order of the editor's own files.
#include "icon/icon_pixels.h"

#include <algorithm>

#include "icon/icon_file.h"

namespace kelta {

namespace {

// Converts a 32 x 32 picture to the bytes of an icon file and back. Encoding copies the fixed
// header, then writes FileIndexOf's nibbles and sets a mask bit for each ink; decoding passes each
// nibble with its mask bit through ValueOf, which turns them back into a colour or an ink.
// DecodeKeltaLayout cuts a whole file into the spans DecodeIconImage takes and pads what is short.
// Le16 and Le32 check no bounds, so a caller must establish the size first.
uint32_t Le32(std::span<const uint8_t> bytes, size_t at) {
  return uint32_t{bytes[at]} | uint32_t{bytes[at + 1]} << 8 | uint32_t{bytes[at + 2]} << 16 |
         uint32_t{bytes[at + 3]} << 24;
}
uint16_t Le16(std::span<const uint8_t> bytes, size_t at) {
  return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

// The file index a pixel is written with: Screen as black, Inverse as white, under the mask.
uint8_t FileIndexOf(uint8_t value) {
  if (value == kScreenInk) return 0;
  if (value == kInverseInk) return 15;
  // Exchanging bits 0 and 2 turns 4 into 1 but leaves 0 and 15 alone, so plain black and Screen
  // share nibble 0 and only the mask bit tells them apart.
  return MapColorOrder(value & 0x0F);
}

// A masked pixel's colour in the file's palette: black and white are the inks.
uint8_t ValueOf(uint8_t file_index, bool masked, std::span<const uint8_t> palette) {
  if (!masked) return MapColorOrder(file_index);
  // The 1 only has to differ from black and white: without a palette entry, indexes 1 to 14 keep
  // their colour.
  uint32_t color = file_index == 0 ? 0x000000 : file_index == 15 ? 0xFFFFFF : 1;
  // The entry must be there in full: a palette of 40 bytes serves indexes 0 to 9, and the others
  // use the default above.
  if (palette.size() >= 4 * (size_t(file_index) + 1)) {
    const uint8_t* entry = &palette[4 * size_t(file_index)]; // blue, green, red, unused
    color = uint32_t{entry[2]} << 16 | uint32_t{entry[1]} << 8 | entry[0];
  }
  if (color == 0x000000) return kScreenInk;
  if (color == 0xFFFFFF) return kInverseInk;
  return MapColorOrder(file_index);
}

constexpr size_t kMaskRowBytes = kIconSide / 8;

} // namespace

std::array<uint8_t, kIconFileBytes> EncodeIconFile(const IconPixels& pixels) {
  // The constants come from two headers; the array is sized by one and filled by offsets from the
  // other.
  static_assert(kIconFileBytes == kIconFileSize);
  std::array<uint8_t, kIconFileBytes> bytes = {};
  std::copy(IconFileHeader, IconFileHeader + kIconFileHeaderSize, bytes.begin());
  size_t at = kIconFileHeaderSize;
  const size_t mask_at = kIconFileHeaderSize + kIconPixelBytes;
  // Both bottom row first; a mask byte holds eight pixels, the leftmost in its high bit.
  for (int row = kIconSide - 1; row >= 0; --row) {
    for (int column = 0; column < kIconSide; column += 2) {
      bytes[at++] = static_cast<uint8_t>(FileIndexOf(PixelAt(pixels, column, row)) << 4 |
                                         FileIndexOf(PixelAt(pixels, column + 1, row)));
    }
    for (int column = 0; column < kIconSide; ++column) {
      if (!IsInk(PixelAt(pixels, column, row))) continue;
      // Column 10 of row 30 lands in byte 638 + 4 + 1 = 643, as bit 0x20.
      const size_t byte =
          mask_at + size_t(kIconSide - 1 - row) * kMaskRowBytes + size_t(column) / 8;
      // Eight columns share the byte, so bits are added to the zeros it began with.
      bytes[byte] = static_cast<uint8_t>(bytes[byte] | 0x80 >> (column % 8));
    }
  }
  return bytes;
}

bool HasInks(const IconPixels& pixels) {
  return std::any_of(pixels.begin(), pixels.end(), IsInk);
}

IconPixels DecodeIconImage(std::span<const uint8_t, 512> pixel_bytes,
                           std::span<const uint8_t, 128> mask_bytes,
                           std::span<const uint8_t> palette) {
  IconPixels pixels;
  size_t at = 0;
  for (int row = kIconSide - 1; row >= 0; --row) {
    const uint8_t* mask = &mask_bytes[size_t(kIconSide - 1 - row) * kMaskRowBytes];
    const auto masked = [&](int column) { return (mask[column / 8] >> (7 - column % 8) & 1) != 0; };
    for (int column = 0; column < kIconSide; column += 2, ++at) {
      const uint8_t byte = pixel_bytes[at];
      PixelAt(pixels, column, row) = ValueOf(byte >> 4, masked(column), palette);
      PixelAt(pixels, column + 1, row) = ValueOf(byte & 0x0F, masked(column + 1), palette);
    }
  }
  return pixels;
}

bool IsKeltaLayout(std::span<const uint8_t> bytes) {
  // The size test must come first: it covers the reads below, which reach offset 41.
  if (bytes.size() < 62 || !std::equal(IconFileHeader, IconFileHeader + 4, bytes.begin()))
    return false;
  // The palette is not compared, so other colours still pass.
  return Le16(bytes, 4) == 1 && bytes[6] == 32 && bytes[7] == 32 && Le32(bytes, 18) == 22 &&
         Le32(bytes, 22) == 40 && Le32(bytes, 26) == 32 && Le32(bytes, 30) == 64 &&
         Le16(bytes, 34) == 1 && Le16(bytes, 36) == 4 && Le32(bytes, 38) == 0;
}

IconPixels DecodeKeltaLayout(std::span<const uint8_t> bytes) {
  std::array<uint8_t, kIconPixelBytes> pixel_bytes;
  std::array<uint8_t, kIconMaskBytes> mask_bytes;
  pixel_bytes.fill(0xFF); // white twice
  mask_bytes.fill(0);
  const auto copy = [&](size_t from, std::span<uint8_t> to) {
    // Without this return the unsigned subtraction below would wrap. A file of 700 bytes gives 62
    // mask bytes, and the rest stay 0.
    if (bytes.size() <= from) return;
    const size_t n = std::min(to.size(), bytes.size() - from);
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(from), n, to.begin());
  };
  copy(kIconFileHeaderSize, pixel_bytes);
  copy(kIconFileHeaderSize + kIconPixelBytes, mask_bytes);
  constexpr size_t kPaletteAt = 62;
  const std::span<const uint8_t> palette =
      bytes.size() > kPaletteAt
          ? bytes.subspan(kPaletteAt, std::min<size_t>(64, bytes.size() - kPaletteAt))
          : std::span<const uint8_t>();
  return DecodeIconImage(pixel_bytes, mask_bytes, palette);
}

} // namespace kelta
