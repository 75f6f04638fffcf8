// Icon files written from IconGrid and read back into it through the DOS file services.
#include "icon/icon_file.h"

#include <algorithm>
#include <array>
#include <vector>

#include "icon/icon_grid.h"
#include "icon/icon_pixels.h"

namespace kelta {

const uint8_t IconFileHeader[kIconFileHeaderSize] = {
    // Icon directory: reserved, type 1 (icon), one image.
    0, 0, 1, 0, 1, 0,
    // Directory entry: 32 x 32, 16 colours, reserved, planes 0, bits 0, 744 bytes at 22.
    32, 32, 16, 0, 0, 0, 0, 0, 0xE8, 0x02, 0, 0, 22, 0, 0, 0,
    // Bitmap header: 40 bytes, 32 x 64 (image and mask), 1 plane, 4 bits, no compression,
    // 640 bytes of image and mask, resolutions and colour counts 0.
    40, 0, 0, 0, 32, 0, 0, 0, 64, 0, 0, 0, 1, 0, 4, 0, 0, 0, 0, 0, 0x80, 0x02, 0, 0, //
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    // Palette, blue, green, red, 0. Grey and dark grey are one step darker than usual.
    0x00, 0x00, 0x00, 0, 0x00, 0x00, 0x80, 0, 0x00, 0x80, 0x00, 0, 0x00, 0x80, 0x80, 0, //
    0x80, 0x00, 0x00, 0, 0x80, 0x00, 0x80, 0, 0x80, 0x80, 0x00, 0, 0x80, 0x80, 0x80, 0, //
    0x40, 0x40, 0x40, 0, 0x00, 0x00, 0xFF, 0, 0x00, 0xFF, 0x00, 0, 0x00, 0xFF, 0xFF, 0, //
    0xFF, 0x00, 0x00, 0, 0xFF, 0x00, 0xFF, 0, 0xFF, 0xFF, 0x00, 0, 0xFF, 0xFF, 0xFF, 0, //
};

namespace {

constexpr uint32_t kSignatureBytes = 4;
constexpr uint32_t kPaletteAt = 62;
constexpr uint32_t kPaletteBytes = 64;

} // namespace

std::array<uint8_t, kIconFileSize> IconFileBytes() {
  IconPixels pixels;
  for (int row = 1; row <= kIconSide; ++row) {
    for (int column = 1; column <= kIconSide; ++column)
      PixelAt(pixels, column - 1, row - 1) = GridCell(column, row);
  }
  return EncodeIconFile(pixels);
}

void WriteIconFile(DosHandle file) {
  const std::array<uint8_t, kIconFileSize> bytes = IconFileBytes();
  DosWrite(file, bytes.data(), kIconFileSize);
}

bool ReadIconFile(std::string_view path) {
  DosResetResult(); // a load is judged by its own operations only
  const DosHandle file = DosOpen(path, 1);
  bool is_icon = true;
  // All four bytes are read even after a difference.
  for (uint32_t i = 0; i < kSignatureBytes; ++i) {
    uint8_t byte = 0xFF;
    DosRead(file, &byte, 1);
    is_icon = is_icon && byte == IconFileHeader[i];
  }
  DosSeek(file, kIconFileHeaderSize);
  if (DosResult() != 0 || !is_icon) {
    if (file != kNoHandle) DosClose(file);
    return false;
  }
  ClearIconGrid();
  // A short read keeps the bytes that were there; the rest stay FF, which is white twice,
  // and a mask the file does not reach reads as 0.
  std::array<uint8_t, kIconPixelBytes + kIconMaskBytes> image;
  std::fill_n(image.begin(), kIconPixelBytes, uint8_t{0xFF});
  std::fill(image.begin() + kIconPixelBytes, image.end(), uint8_t{0});
  DosRead(file, image.data(), kIconPixelBytes + kIconMaskBytes);
  // Only a mask that is set sends the reading back for the palette, which tells whether a
  // masked pixel is black or white; the files Kelta always wrote are read as they always were.
  std::vector<uint8_t> palette;
  const bool masked =
      std::any_of(image.begin() + kIconPixelBytes, image.end(), [](uint8_t b) { return b != 0; });
  if (masked) {
    palette.assign(kPaletteBytes, 0);
    DosResetResult(); // a file cut inside its mask still has its palette
    DosSeek(file, kPaletteAt);
    DosRead(file, palette.data(), kPaletteBytes);
    if (DosResult() != 0) palette.clear();
  }
  const IconPixels pixels = DecodeIconImage(std::span(image).first<kIconPixelBytes>(),
                                            std::span(image).last<kIconMaskBytes>(), palette);
  for (int row = 1; row <= kIconSide; ++row) {
    for (int column = 1; column <= kIconSide; ++column)
      GridCell(column, row) = PixelAt(pixels, column - 1, row - 1);
  }
  DosClose(file);
  return true;
}

} // namespace kelta
