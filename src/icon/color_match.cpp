// Exact matching through a convention's table, and nearest colours by CIEDE2000, the
// difference the eye sees.
#include "icon/color_match.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/graphics.h"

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

// CIELAB (D65) of a colour in linear light.
Lab CieLab(LinearRgb c) {
  const auto f = [](double t) {
    return t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116;
  };
  const double x = (0.4124564 * c.r + 0.3575761 * c.g + 0.1804375 * c.b) / 0.95047;
  const double y = 0.2126729 * c.r + 0.7151522 * c.g + 0.0721750 * c.b;
  const double z = (0.0193339 * c.r + 0.1191920 * c.g + 0.9503041 * c.b) / 1.08883;
  const double fx = f(x), fy = f(y), fz = f(z);
  return {float(116 * fy - 16), float(500 * (fx - fy)), float(200 * (fy - fz))};
}

// CIEDE2000: unlike a plain distance in any Lab, it weighs a difference of hue and chroma
// against one of lightness as the eye does, so a mid grey is not taken for a dull cyan.
double Ciede2000(Lab p, Lab q) {
  constexpr double kPi = 3.14159265358979323846;
  const auto rad = [](double degrees) { return degrees * kPi / 180; };
  const auto pow7 = [](double v) { return v * v * v * v * v * v * v; };
  const double c1 = std::hypot(p.a, p.b), c2 = std::hypot(q.a, q.b);
  const double c_mean = (c1 + c2) / 2;
  const double g = 0.5 * (1 - std::sqrt(pow7(c_mean) / (pow7(c_mean) + pow7(25))));
  const double a1 = p.a * (1 + g), a2 = q.a * (1 + g);
  const double c1p = std::hypot(a1, double(p.b)), c2p = std::hypot(a2, double(q.b));
  const auto hue = [&](double b, double a) {
    const double h = std::atan2(b, a) * 180 / kPi;
    return h < 0 ? h + 360 : h;
  };
  const double h1 = hue(p.b, a1), h2 = hue(q.b, a2);
  const bool grey = c1p * c2p == 0;
  double dh = grey ? 0 : h2 - h1;
  if (dh > 180) dh -= 360;
  if (dh < -180) dh += 360;
  const double dl = double(q.l) - p.l, dc = c2p - c1p;
  const double dhh = 2 * std::sqrt(c1p * c2p) * std::sin(rad(dh / 2));
  const double l_mean = (double(p.l) + q.l) / 2, cp_mean = (c1p + c2p) / 2;
  double h_mean = h1 + h2;
  if (!grey) {
    if (std::abs(h1 - h2) <= 180)
      h_mean = (h1 + h2) / 2;
    else
      h_mean = h1 + h2 < 360 ? (h1 + h2 + 360) / 2 : (h1 + h2 - 360) / 2;
  }
  const double t = 1 - 0.17 * std::cos(rad(h_mean - 30)) + 0.24 * std::cos(rad(2 * h_mean)) +
                   0.32 * std::cos(rad(3 * h_mean + 6)) - 0.20 * std::cos(rad(4 * h_mean - 63));
  const double theta = 30 * std::exp(-((h_mean - 275) / 25) * ((h_mean - 275) / 25));
  const double rc = 2 * std::sqrt(pow7(cp_mean) / (pow7(cp_mean) + pow7(25)));
  const double sl =
      1 + 0.015 * (l_mean - 50) * (l_mean - 50) / std::sqrt(20 + (l_mean - 50) * (l_mean - 50));
  const double sc = 1 + 0.045 * cp_mean, sh = 1 + 0.015 * cp_mean * t;
  const double rt = -std::sin(rad(2 * theta)) * rc;
  const double l = dl / sl, c = dc / sc, h = dhh / sh;
  return std::sqrt(l * l + c * c + h * h + rt * c * h);
}

// The display's greys, darkest first: all a neutral pixel may become.
constexpr std::array<int, 4> kGreys = {kBlack, kDarkGrey, kLightGrey, kWhite};

// Within a few steps of grey: such a pixel stays grey, whatever its nearest colour, so that a
// picture of greys gains no colour (the display has no grey between its four).
bool Neutral(Rgba c) {
  constexpr int kSpread = 6;
  const Rgba w = OverWhite(c);
  return std::max({w.r, w.g, w.b}) - std::min({w.r, w.g, w.b}) <= kSpread;
}

int Nearest(const std::array<Lab, 16>& targets, Lab c) {
  int best = 0;
  double best_distance = INFINITY;
  for (int i = 0; i < 16; ++i) {
    const double d = Ciede2000(c, targets[static_cast<size_t>(i)]);
    if (d < best_distance) {
      best_distance = d;
      best = i;
    }
  }
  return best;
}

// A grey is matched by the light it gives, the measure the dither keeps: plain and dithered
// greys then agree, and a thin dark line shrunk to half its cover stays dark.
int NearestGrey(const std::array<LinearRgb, 16>& linear, float light) {
  int best = kGreys[0];
  for (int i : kGreys)
    if (std::abs(linear[size_t(i)].g - light) < std::abs(linear[size_t(best)].g - light)) best = i;
  return best;
}

// Colours are chosen by CIEDE2000; the error is spread in linear light, where mixing pixels
// adds up as the eye adds them.
void MatchNearest(std::span<const Rgba> pixels, bool dither, IconPixels& out) {
  std::array<LinearRgb, 16> linear;
  std::array<Lab, 16> targets;
  for (size_t i = 0; i < 16; ++i) {
    linear[i] = LinearOf(kDisplay[i]);
    targets[i] = CieLab(linear[i]);
  }
  std::array<LinearRgb, kIconSide * kIconSide> wanted;
  for (size_t i = 0; i < wanted.size(); ++i)
    wanted[i] = LinearOf(Packed(OverWhite(pixels[i])));
  const auto clamp = [](float v) { return std::clamp(v, 0.0f, 1.0f); };
  for (int y = 0; y < kIconSide; ++y) {
    for (int x = 0; x < kIconSide; ++x) {
      const size_t at = size_t(y) * kIconSide + size_t(x);
      const LinearRgb w = {clamp(wanted[at].r), clamp(wanted[at].g), clamp(wanted[at].b)};
      const bool neutral = Neutral(pixels[at]);
      // A neutral pixel takes only the neutral part of the error spread onto it: the colour
      // of its neighbours' error would otherwise pile up where no colour may go.
      const float grey = (w.r + w.g + w.b) / 3;
      const LinearRgb seen = neutral ? LinearRgb{grey, grey, grey} : w;
      const int chosen = neutral ? NearestGrey(linear, grey) : Nearest(targets, CieLab(seen));
      out[at] = static_cast<uint8_t>(chosen);
      if (!dither) continue;
      const LinearRgb& t = linear[static_cast<size_t>(chosen)];
      // Nine tenths of the error is passed on: the whole of it tips flat areas into a speckle
      // of far colours that costs more than it gives.
      constexpr float kPassedOn = 0.9f;
      const LinearRgb error = {(seen.r - t.r) * kPassedOn, (seen.g - t.g) * kPassedOn,
                               (seen.b - t.b) * kPassedOn};
      const auto spread = [&](int dx, int dy, float weight) {
        const int nx = x + dx, ny = y + dy;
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

ColorMatch MatchColors(std::span<const Rgba> pixels, std::span<const Rgba> palette, bool dither,
                       bool scaled) {
  ColorMatch match;
  if (pixels.size() != match.pixels.size()) return match; // callers scale to 32 x 32 first
  std::optional<ColorConvention> found;
  // A palette padded out to 256 entries keeps its colours in the first 16.
  const std::span<const Rgba> first16 = palette.first(std::min<size_t>(palette.size(), 16));
  for (const std::span<const Rgba> entries : {palette, first16}) {
    if (entries.empty() || found) continue;
    for (ColorConvention c :
         {ColorConvention::Display, ColorConvention::Windows, ColorConvention::KeltaFile}) {
      if (Explains(ConventionColors(c), entries) && Explains(ConventionColors(c), pixels)) {
        found = c;
        break;
      }
    }
  }
  // Then the colours used alone. Kelta's file convention comes last: it explains a picture
  // the others do not only when its dark grey 40 40 40 is there, which no other one has; and
  // not in a scaled picture, whose blends of black and white fall on its greys by chance.
  for (ColorConvention c :
       {ColorConvention::Display, ColorConvention::Windows, ColorConvention::KeltaFile}) {
    if (found || (scaled && c == ColorConvention::KeltaFile)) break;
    if (Explains(ConventionColors(c), pixels)) found = c;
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
