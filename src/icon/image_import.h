// A picture from another program's file, ready for the editor: decoded, scaled to 32 x 32 and
// matched to Kelta's colours. And the rule by which a file given by name becomes the picture.
#pragma once

#include <span>
#include <string>

#include "icon/color_match.h"
#include "icon/icon_pixels.h"
#include "icon/image_decode.h"

namespace kelta {

struct ImportResult {
  IconPixels pixels{};
  ColorConvention convention = ColorConvention::Nearest;
  int source_width = 0; // of the image taken, before scaling
  int source_height = 0;
};

struct ImportRules {
  bool dither = false; // spread the error of colours that are not among the 16
  bool opaque = false; // transparent pixels white, as over a white page, rather than Screen
};

// A decoded picture of any size as the editor takes it: scaled to fit inside 32 x 32 keeping
// its proportions, centred, and matched to Kelta's colours. Pixels of alpha below one half,
// and the margin beside a picture that is not square, become Screen (white when opaque). A
// masked white pixel of an icon file, or a transparent white one in the palette export
// writes for inks, becomes Inverse. Every import ends here, whoever decoded the picture.
ImportResult ImportDecoded(const DecodedImage& image, ImportRules rules);

// A PNG or an icon file of any layout; on failure false with a one-line reason in error.
bool ImportImage(std::span<const uint8_t> bytes, ImportRules rules, ImportResult& result,
                 std::string& error, const PngDecoder& png = DecodePng);

// A file in Kelta's own layout is read as Load Icon reads it (converted = false); any other
// PNG or icon file is converted as ImportImage converts it (converted = true), and so is one
// of Kelta's layout whose palette holds a known convention's colours in another order.
bool OpenIconBytes(std::span<const uint8_t> bytes, IconPixels& pixels, bool& converted,
                   std::string& error, const PngDecoder& png = DecodePng);

} // namespace kelta
