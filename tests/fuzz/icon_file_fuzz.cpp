// ReadIconFile on arbitrary bytes, from empty to megabytes. A file is taken exactly when it
// starts with 00 00 01 00; a taken file's pixels are decoded from offset 126 (white where the
// file ends) with the mask from 638 (0 where it ends) inside a white frame, a refused one
// leaves IconGrid as it was, and no handle stays open either way.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "canvas/canvas.h"
#include "fuzz/fuzz_support.h"
#include "icon/icon_file.h"
#include "platform/dos.h"

namespace kelta {
namespace {

void WriteHostFile(const fuzz::fs::path& path, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr || (size > 0 && std::fwrite(data, 1, size, f) != size)) std::abort();
  std::fclose(f);
}

// A masked pixel is an ink when the file's palette (or, where the file ends before it, the
// index) says black or white.
uint8_t ExpectedCell(const uint8_t* data, size_t size, int column, int row) {
  const size_t at = kIconFileHeaderSize + size_t(32 - row) * 16 + size_t(column - 1) / 2;
  const uint8_t byte = at < size ? data[at] : 0xFF;
  const uint8_t index = column % 2 == 1 ? byte >> 4 : byte & 0x0F;
  const size_t mask_at =
      kIconFileHeaderSize + kIconPixelBytes + size_t(32 - row) * 4 + size_t(column - 1) / 8;
  const bool masked = mask_at < size && (data[mask_at] >> (7 - (column - 1) % 8) & 1) != 0;
  if (!masked) return MapColorOrder(index);
  const size_t entry = 62 + 4 * size_t(index);
  uint32_t rgb = index == 0 ? 0 : index == 15 ? 0xFFFFFF : 1;
  if (entry + 4 <= size)
    rgb = uint32_t{data[entry + 2]} << 16 | uint32_t{data[entry + 1]} << 8 | data[entry];
  if (rgb == 0) return kScreenInk;
  if (rgb == 0xFFFFFF) return kInverseInk;
  return MapColorOrder(index);
}

void CheckDecoded(const uint8_t* data, size_t size) {
  for (int column = 0; column < kGridSide; ++column) {
    for (int row = 0; row < kGridSide; ++row) {
      const bool frame = column == 0 || row == 0 || column == kGridSide - 1 || row == kGridSide - 1;
      const uint8_t want = frame ? kBlankColor : ExpectedCell(data, size, column, row);
      fuzz::Expect(GridCell(column, row) == want, "cell decoded wrongly",
                   std::to_string(column) + "," + std::to_string(row));
    }
  }
}

} // namespace
} // namespace kelta

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kelta;
  static bool attached = false;
  if (!attached) {
    fuzz::Drive().Attach();
    attached = true;
  }
  WriteHostFile(fuzz::Drive().root / "FUZZ.ICO", data, size);
  for (int i = 0; i < kGridBytes; ++i)
    icon.IconGrid[i] = static_cast<uint8_t>(i % 13);
  uint8_t before[kGridBytes];
  std::memcpy(before, icon.IconGrid, kGridBytes);

  const bool taken = ReadIconFile("C:\\FUZZ.ICO");
  const bool is_icon = size >= 4 && std::memcmp(data, IconFileHeader, 4) == 0;
  fuzz::Expect(taken == is_icon, "file taken or refused wrongly");
  if (taken) {
    CheckDecoded(data, size);
  } else {
    fuzz::Expect(std::memcmp(before, icon.IconGrid, kGridBytes) == 0,
                 "a refused file changed IconGrid");
  }
  // Nothing left open: the next open gets the first handle.
  DosResetResult();
  const DosHandle next = DosOpen("C:\\FUZZ.ICO", 1);
  fuzz::Expect(next == 0, "ReadIconFile left a handle open");
  DosClose(next);
  return 0;
}
