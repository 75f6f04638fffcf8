// Exact matching through a convention's table, and nearest colours in Oklab, where equal
// distances look about equally different.
#include "icon/color_match.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace kelta {

namespace {

// Turns a 32 x 32 picture into colour numbers 0 to 15. The three tables share one order, so a
// place in a table is the colour number itself. MatchColors first asks Explains whether one table
// holds all the colours and then reads the numbers off with IndexIn; when no table does,
// MatchNearest measures distances to the display colours. Pixels are laid over white on both
// paths, since the tables hold no alpha.
constexpr std::array<uint32_t, 16> kDisplay = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};
constexpr std::array<uint32_t, 16> kWindows = {
    0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0xC0C0C0,
    0x808080, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF,
};
// The Windows colours with both greys a step darker, as Kelta's files have always had them.
constexpr std::array<uint32_t, 16> kKeltaFile = {
    0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0x808080,
    0x404040, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF,
};

uint32_t Packed(Rgba c) {
  return uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b;
}

int IndexIn(const std::array<uint32_t, 16>& table, Rgba color) {
  const uint32_t packed = Packed(OverWhite(color));
  for (int i = 0; i < 16; ++i)
    if (table[static_cast<size_t>(i)] == packed) return i;
  return -1;
}

// An empty span is explained by any table, so MatchColors has to check for an empty palette
// itself.
bool Explains(const std::array<uint32_t, 16>& table, std::span<const Rgba> colors) {
  for (const Rgba& c : colors)
    if (IndexIn(table, c) < 0) return false;
  return true;
}

struct Lab {
  float l = 0, a = 0, b = 0;
};
struct LinearRgb {
  float r = 0, g = 0, b = 0;
};

// Undoes the sRGB curve: 255 gives 1, but 128 gives about 0.22, so averaging the bytes would not
// average the light.
float Linear(uint8_t channel) {
  const float c = static_cast<float>(channel) / 255.0f;
  return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

LinearRgb LinearOf(uint32_t rgb) {
  return {Linear(uint8_t(rgb >> 16)), Linear(uint8_t(rgb >> 8)), Linear(uint8_t(rgb))};
}

Lab Oklab(LinearRgb c) {
  const float l = std::cbrt(0.4122214708f * c.r + 0.5363325363f * c.g + 0.0514459929f * c.b);
  const float m = std::cbrt(0.2119034982f * c.r + 0.6806995451f * c.g + 0.1073969566f * c.b);
  const float s = std::cbrt(0.0883024619f * c.r + 0.2817188376f * c.g + 0.6299787005f * c.b);
  return {0.2104542553f * l + 0.7936177850f * m - 0.0040720468f * s,
          1.9779984951f * l - 2.4285922050f * m + 0.4505937099f * s,
          0.0259040371f * l + 0.7827717662f * m - 0.8086757660f * s};
}

// Squared distances sort the same way as true ones, so no root is needed; on a tie the lower
// number wins.
int Nearest(const std::array<Lab, 16>& targets, Lab c) {
  int best = 0;
  float best_distance = INFINITY;
  for (int i = 0; i < 16; ++i) {
    const Lab& t = targets[static_cast<size_t>(i)];
    const float d =
        (t.l - c.l) * (t.l - c.l) + (t.a - c.a) * (t.a - c.a) + (t.b - c.b) * (t.b - c.b);
    if (d < best_distance) {
      best_distance = d;
      best = i;
    }
  }
  return best;
}

// Colours are chosen in Oklab; the error is spread in linear light, where mixing pixels
// adds up as the eye adds them.
void MatchNearest(std::span<const Rgba> pixels, bool dither, IconPixels& out) {
  std::array<LinearRgb, 16> linear;
  std::array<Lab, 16> targets;
  for (size_t i = 0; i < 16; ++i) {
    linear[i] = LinearOf(kDisplay[i]);
    targets[i] = Oklab(linear[i]);
  }
  std::array<LinearRgb, kIconSide * kIconSide> wanted;
  for (size_t i = 0; i < wanted.size(); ++i)
    wanted[i] = LinearOf(Packed(OverWhite(pixels[i])));
  const auto clamp = [](float v) { return std::clamp(v, 0.0f, 1.0f); };
  for (int y = 0; y < kIconSide; ++y) {
    for (int x = 0; x < kIconSide; ++x) {
      const size_t at = size_t(y) * kIconSide + size_t(x);
      // Received error can push a channel outside 0 to 1. Clamping before the new error is taken
      // drops the excess instead of passing it on.
      const LinearRgb w = {clamp(wanted[at].r), clamp(wanted[at].g), clamp(wanted[at].b)};
      const int chosen = Nearest(targets, Oklab(w));
      out[at] = static_cast<uint8_t>(chosen);
      if (!dither) continue;
      const LinearRgb& t = linear[static_cast<size_t>(chosen)];
      const LinearRgb error = {w.r - t.r, w.g - t.g, w.b - t.b};
      const auto spread = [&](int dx, int dy, float weight) {
        const int nx = x + dx, ny = y + dy;
        // Error goes only to pixels not yet visited, so a chosen one is never revised; what falls
        // beyond the left, right or bottom edge is lost. An error of 0.16 is shared out as 0.07,
        // 0.03, 0.05 and 0.01.
        if (nx < 0 || nx >= kIconSide || ny >= kIconSide) return;
        LinearRgb& n = wanted[size_t(ny) * kIconSide + size_t(nx)];
        n.r += error.r * weight;
        n.g += error.g * weight;
        n.b += error.b * weight;
      };
      spread(1, 0, 7.0f / 16);
      spread(-1, 1, 3.0f / 16);
      spread(0, 1, 5.0f / 16);
      spread(1, 1, 1.0f / 16);
    }
  }
}

} // namespace

// Nearest falls to the display table, the one MatchNearest takes its numbers from.
const std::array<uint32_t, 16>& ConventionColors(ColorConvention convention) {
  switch (convention) {
  case ColorConvention::Windows:
    return kWindows;
  case ColorConvention::KeltaFile:
    return kKeltaFile;
  default:
    return kDisplay;
  }
}

// Adding 127 rounds the division: black at alpha 128 gives (0 + 32385 + 127) / 255 = 127, alpha 0
// gives 255, and alpha 255 keeps the colour.
Rgba OverWhite(Rgba color) {
  const auto over = [&](uint8_t c) {
    return static_cast<uint8_t>((c * color.a + 255 * (255 - color.a) + 127) / 255);
  };
  return {over(color.r), over(color.g), over(color.b), 255};
}

ColorMatch MatchColors(std::span<const Rgba> pixels, std::span<const Rgba> palette, bool dither) {
  ColorMatch match;
  if (pixels.size() != match.pixels.size()) return match; // callers scale to 32 x 32 first
  std::optional<ColorConvention> found;
  if (!palette.empty()) {
    for (ColorConvention c :
         {ColorConvention::Display, ColorConvention::Windows, ColorConvention::KeltaFile}) {
      // The palette settles what pixels alone cannot: 80 80 80 is number 8 in the Windows table
      // but 7 in KeltaFile. The pixels are tested too, so that IndexIn later finds each of them.
      if (Explains(ConventionColors(c), palette) && Explains(ConventionColors(c), pixels)) {
        found = c;
        break;
      }
    }
  }
  if (!found) {
    // KeltaFile is left out here, because without a fitting palette its 80 80 80 cannot be told
    // from the Windows dark grey.
    for (ColorConvention c : {ColorConvention::Display, ColorConvention::Windows}) {
      if (Explains(ConventionColors(c), pixels)) {
        found = c;
        break;
      }
    }
  }
  if (found) {
    match.convention = *found;
    for (size_t i = 0; i < match.pixels.size(); ++i)
      match.pixels[i] = static_cast<uint8_t>(IndexIn(ConventionColors(*found), pixels[i]));
    return match;
  }
  MatchNearest(pixels, dither, match.pixels);
  return match;
}

} // namespace kelta
