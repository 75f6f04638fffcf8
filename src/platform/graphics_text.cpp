// Text in the graphics library: the 8 x 8 bitmap font and the two stroked fonts, horizontal
// or reading upwards. A text occupies a box of TextWidth x TextHeight pixels (turned on its
// side for vertical text) whose top-left corner is the justified point; everything a text
// draws lies inside its box.
#include <algorithm>
#include <climits>
#include <cstdint>

#include "platform/fonts.h"
#include "platform/graphics.h"
#include "platform/private/graphics.h"

namespace kelta {

namespace {

static struct TextSettings {
  int font = DefaultFont;
  int direction = HorizDir;
  int size = 1;
  int horizontal = LeftText;
  int vertical = TopText;
  void reset() { *this = {}; }
} text = {};

int64_t FloorDiv(int64_t num, int64_t den) {
  return num / den - (num % den != 0 && (num < 0) != (den < 0));
}

int64_t CeilDiv(int64_t num, int64_t den) {
  return -FloorDiv(-num, den);
}

int64_t RoundDiv(int64_t num, int64_t den) {
  return FloorDiv(2 * num + den, 2 * den);
}

// A stroked font at one size. Across the text, font units times x_num / x_den give pixels.
// Down the text, four lines of the font are put on whole rows, with the units between them
// spread evenly: the letters' top (y -13, the dots of i and j; capitals reach -12), the
// x-height line (-5), the baseline (9) and the descenders' line (16). Setting these lines
// one by one keeps the small sizes legible: small letters get rows enough for the bar of an
// e, and an i's dot stays clear of its stem.
struct StrokeScale {
  const StrokeFont* font = nullptr;
  int64_t x_num = 1;
  int64_t x_den = 1;
  int64_t top_row = 0; // rows below the top of the text's box
  int64_t x_row = 0;
  int64_t base_row = 0;
  int64_t descent_row = 0;

  int64_t U(int64_t units) const { return FloorDiv(units * x_num, x_den); }
  int64_t V(int64_t y) const {
    if (y <= -5) return top_row + FloorDiv((y + 13) * (x_row - top_row), 8); // brackets above
    if (y <= 9) return x_row + RoundDiv((y + 5) * (base_row - x_row), 14);
    return base_row + RoundDiv((y - 9) * (descent_row - base_row), 7);
  }
  int64_t Height() const { return V(font->bottom) + 1; }
};

// SmallFont: size n is 3n / 40 of the font's height and 43n / 600 of its width, with short
// descenders. At size 4 a line's letters take the rows 3 to 11 below the point (capitals
// 3 to 10, small letters 5 to 10), so a label stays on the face of its 14-pixel button and
// help rows 10 pixels apart do not touch. The letters start n - 1 pixels below the point
// (n at sizes 1 and 2), where the intro's bands of credits lines expect them.
// TriplexFont: size n scales by (5n + 4) / 20 (2: 0.7, 4: 1.2, 5: 1.45) both ways, the
// letters five units below the point.
StrokeScale ScaleOf(int font, int size) {
  StrokeScale scale;
  if (font == SmallFont) {
    const int64_t top = size <= 2 ? size : size - 1;
    const int64_t base = top + RoundDiv(66 * size, 40);
    scale = {&kSmallStrokeFont,
             43 * size,
             600,
             top,
             top + RoundDiv(24 * size, 40),
             base,
             base + RoundDiv(7 * size, 20)};
  } else {
    const int64_t n = 5 * size + 4; // twentieths of a unit
    const int64_t top = FloorDiv(5 * n, 20);
    scale = {&kTriplexStrokeFont,
             n,
             20,
             top,
             top + RoundDiv(8 * n, 20),
             top + RoundDiv(22 * n, 20),
             top + RoundDiv(29 * n, 20)};
  }
  const int64_t above = std::max<int64_t>(0, -scale.V(scale.font->top)); // brackets stay inside
  scale.top_row += above;
  scale.x_row += above;
  scale.base_row += above;
  scale.descent_row += above;
  return scale;
}

bool Stroked() {
  return text.font == SmallFont || text.font == TriplexFont;
}

const StrokeGlyph* GlyphOf(const StrokeFont& font, unsigned char code) {
  int index = code - font.first_code;
  if (index < 0 || index >= font.count) index = ' ' - font.first_code; // missing: a space
  return &font.glyphs[index];
}

int64_t AdvanceUnits(const StrokeFont& font, std::string_view s) {
  int64_t units = 0;
  for (char c : s) {
    const StrokeGlyph* glyph = GlyphOf(font, static_cast<unsigned char>(c));
    units += glyph->right - glyph->left;
  }
  return units;
}

int64_t WidthOf(std::string_view s) {
  if (!Stroked()) return int64_t{8} * text.size * static_cast<int64_t>(s.size());
  StrokeScale scale = ScaleOf(text.font, text.size);
  return CeilDiv(AdvanceUnits(*scale.font, s) * scale.x_num, scale.x_den);
}

int64_t HeightOf() {
  if (!Stroked()) return int64_t{8} * text.size;
  return ScaleOf(text.font, text.size).Height();
}

// Places points of the text's own upright box (u along the text, v down) on the page.
struct Placement {
  int64_t x0 = 0;
  int64_t y0 = 0;
  int64_t length = 0; // the box's extent along the text
  bool vertical = false;

  int64_t X(int64_t u, int64_t v) const { return vertical ? x0 + v : x0 + u; }
  int64_t Y(int64_t u, int64_t v) const { return vertical ? y0 + length - 1 - u : y0 + v; }
};

Placement Place(int x, int y, int64_t width, int64_t height) {
  Placement place;
  place.vertical = text.direction == VertDir;
  place.length = width;
  int64_t box_w = place.vertical ? height : width;
  int64_t box_h = place.vertical ? width : height;
  place.x0 = text.horizontal == CenterText  ? x - box_w / 2
             : text.horizontal == RightText ? x - box_w + 1
                                            : x;
  place.y0 = text.vertical == CenterText   ? y - box_h / 2
             : text.vertical == BottomText ? y - box_h + 1
                                           : y;
  return place;
}

uint32_t DrawBitmapText(const Placement& place, std::string_view s, uint8_t color) {
  uint8_t* page = graphics_internal::DrawingPage();
  const int64_t size = text.size;
  for (size_t i = 0; i < s.size(); ++i) {
    const uint8_t* rows = kBitmapFont8x8[static_cast<unsigned char>(s[i])];
    for (int64_t r = 0; r < 8 * size; ++r) {
      for (int64_t c = 0; c < 8 * size; ++c) {
        if (((rows[r / size] >> (7 - c / size)) & 1) == 0) continue;
        int64_t u = static_cast<int64_t>(i) * 8 * size + c;
        int64_t x = place.X(u, r);
        int64_t y = place.Y(u, r);
        if (x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight) {
          page[y * kScreenWidth + x] = color;
          graphics_internal::Touch(y, x, x);
        }
      }
    }
  }
  return static_cast<uint32_t>(std::min<int64_t>(int64_t{64} * size * size * s.size(), INT_MAX));
}

uint32_t DrawStrokedText(const Placement& place, std::string_view s, uint8_t color) {
  const StrokeScale scale = ScaleOf(text.font, text.size);
  const StrokeFont& font = *scale.font;
  const int64_t height = HeightOf();
  uint32_t pixels = 0;
  int64_t pen = 0; // font units along the text
  for (char c : s) {
    const StrokeGlyph* glyph = GlyphOf(font, static_cast<unsigned char>(c));
    const int64_t u_from = scale.U(pen);
    const int64_t u_to = CeilDiv((pen + glyph->right - glyph->left) * scale.x_num, scale.x_den);
    // Glyphs wholly off the page are skipped, so a long text far away costs little.
    int64_t xa = place.X(u_from, 0), xb = place.X(u_to, height);
    int64_t ya = place.Y(u_from, 0), yb = place.Y(u_to, height);
    bool off = std::max(xa, xb) < 0 || std::min(xa, xb) >= kScreenWidth || std::max(ya, yb) < 0 ||
               std::min(ya, yb) >= kScreenHeight;
    bool pen_down = false;
    int64_t last_x = 0, last_y = 0;
    for (int i = 0; !off && i < glyph->count; ++i) {
      const StrokePoint& point = font.points[glyph->first + i];
      if (point.x == kPenUp) {
        pen_down = false;
        continue;
      }
      int64_t u = scale.U(pen + point.x - glyph->left);
      int64_t v = scale.V(point.y);
      int64_t x = place.X(u, v);
      int64_t y = place.Y(u, v);
      bool single =
          !pen_down && (i + 1 == glyph->count || font.points[glyph->first + i + 1].x == kPenUp);
      if (pen_down || single) {
        pixels += graphics_internal::DrawThinLine(pen_down ? last_x : x, pen_down ? last_y : y, x,
                                                  y, color);
      }
      pen_down = true;
      last_x = x;
      last_y = y;
    }
    pen += glyph->right - glyph->left;
  }
  return pixels;
}

} // namespace

namespace graphics_internal {
void ResetTextSettings() {
  text.reset();
}
} // namespace graphics_internal

void SetTextStyle(int font, int direction, int size) {
  text.font = font == SmallFont || font == TriplexFont ? font : DefaultFont;
  text.direction = direction == VertDir ? VertDir : HorizDir;
  text.size = std::clamp(size, 1, 10);
}

void SetTextJustify(int horizontal, int vertical) {
  text.horizontal = std::clamp(horizontal, LeftText, RightText);
  text.vertical = std::clamp(vertical, BottomText, TopText);
}

int TextWidth(std::string_view s) {
  return static_cast<int>(std::min<int64_t>(WidthOf(s), INT_MAX));
}

int TextHeight(std::string_view /*s*/) {
  return static_cast<int>(HeightOf());
}

void OutTextXY(int x, int y, std::string_view s) {
  if (s.empty()) return;
  const Placement place = Place(x, y, WidthOf(s), HeightOf());
  const auto color = static_cast<uint8_t>(GetColor());
  if (Stroked()) {
    graphics_internal::Drew(DrawStrokedText(place, s, color), false);
  } else {
    graphics_internal::Drew(DrawBitmapText(place, s, color), true);
  }
}

} // namespace kelta
