// The icon file: one 32 x 32, 16-colour image in the single-image layout of Windows 3.x icon
// files, 766 bytes: a fixed 126-byte header (directory, directory entry, bitmap header and
// palette), 512 bytes of pixels, two to a byte, bottom row first, and a 128-byte mask that is
// 0 but at the inks.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/dos.h"

namespace kelta {

constexpr uint32_t kIconFileHeaderSize = 126;
constexpr uint32_t kIconPixelBytes = 512; // 32 rows of 16 bytes
constexpr uint32_t kIconMaskBytes = 128;  // 32 rows of 4 bytes
constexpr uint32_t kIconFileSize = kIconFileHeaderSize + kIconPixelBytes + kIconMaskBytes;

// The same in every file Kelta writes; its first four bytes (00 00 01 00) are what a file
// must start with to be read.
extern const uint8_t IconFileHeader[kIconFileHeaderSize];

// The file's palette puts red where the screen puts blue: bits 0 and 2 exchanged. Its own
// inverse, so it turns screen colours into file indices and file indices back into colours.
constexpr uint8_t MapColorOrder(uint8_t n) {
  return static_cast<uint8_t>((n & 0b1010) | ((n & 1) << 2) | ((n >> 2) & 1));
}

// The 766 bytes of IconGrid's picture as a file holds them.
std::array<uint8_t, kIconFileSize> IconFileBytes();

// Writes the 766 bytes of IconGrid's picture to a file already open for writing. Write
// errors are left in the DOS result code for the caller.
void WriteIconFile(DosHandle file);

// Reads the icon file at a DOS path into IconGrid (frame set to white). A file that cannot be
// opened or positioned, or that does not start with 00 00 01 00, is rejected and IconGrid is
// left as it was. A file that passes the test is always read as 512 pixel bytes from offset
// 126 and 128 mask bytes after them; cells no byte of a short file reaches stay white, mask
// bits it does not reach read as 0. The file is closed in both cases.
bool ReadIconFile(std::string_view path);

} // namespace kelta
