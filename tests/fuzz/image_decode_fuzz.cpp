// ImportImage on arbitrary bytes: icon directories, bitmaps of every depth with their palettes
// and masks, and PNG (inside an icon file or alone). Whatever the bytes, the answer is a
// refusal with a one-line reason or a picture of a size within the limit, whose 32 x 32
// pixels are all among the 16 colours or the inks (the colours alone with --opaque); the
// 766-byte file written for it reads back to the same picture.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "icon/image_decode.h"
#include "icon/image_import.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kelta;
  const std::span<const uint8_t> bytes(data, size);
  DecodedImage image;
  std::string error;
  if (!DecodeImage(bytes, image, error)) {
    fuzz::Expect(!error.empty() && error.find('\n') == std::string::npos, "a bad reason", error);
    return 0;
  }
  fuzz::Expect(image.width >= 1 && image.width <= kMaxDecodedSide && image.height >= 1 &&
                   image.height <= kMaxDecodedSide,
               "a size out of range");
  fuzz::Expect(image.pixels.size() == size_t(image.width) * size_t(image.height),
               "pixels and size disagree");
  fuzz::Expect(image.palette.size() <= 256, "a palette of more than 256 colours");

  for (const bool dither : {false, true}) {
    for (const bool opaque : {false, true}) {
      ImportResult result;
      fuzz::Expect(ImportImage(bytes, {.dither = dither, .opaque = opaque}, result, error),
                   "decoded once, refused the next time");
      for (const uint8_t color : result.pixels)
        fuzz::Expect(color < 16 || (!opaque && IsInk(color)), "a colour outside the 16 and inks");
      // What import writes is read back as it was written.
      const auto file = EncodeIconFile(result.pixels);
      ImportResult back;
      fuzz::Expect(ImportImage(file, {}, back, error), "the written file is refused", error);
      fuzz::Expect(back.pixels == result.pixels, "the written file reads back otherwise");
    }
  }
  return 0;
}
