// Build-time font generator: turns Debian's font data into the tables of src/platform/fonts.h.
//   fontgen OUT.cpp BITMAP.psf.gz SMALL.jhf TRIPLEX.jhf
// The bitmap font is a PSF1 console font with a Unicode table; its glyphs are picked by code
// point, so the table's order does not matter. The stroked fonts are Hershey fonts in the
// .jhf text format, holding the glyphs of ASCII 32..126 in order.
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/code_page_437.h"

namespace {

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "fontgen: %s\n", message.c_str());
  std::exit(1);
}

std::vector<uint8_t> ReadGzip(const char* path) {
  gzFile file = gzopen(path, "rb");
  if (file == nullptr) Fail(std::string("cannot open ") + path);
  std::vector<uint8_t> data;
  std::array<uint8_t, 4096> chunk{};
  for (;;) {
    int n = gzread(file, chunk.data(), static_cast<unsigned>(chunk.size()));
    if (n < 0) Fail(std::string("cannot read ") + path);
    if (n == 0) break;
    data.insert(data.end(), chunk.begin(), chunk.begin() + n);
  }
  gzclose(file);
  return data;
}

// PSF1: magic 36 04, mode, bytes per glyph; 256 or 512 glyphs; with mode bit 1 a Unicode
// table follows: per glyph 16-bit code points, FFFE starting a sequence, FFFF ending it.
std::array<std::array<uint8_t, 8>, 256> ReadBitmapFont(const char* path) {
  std::vector<uint8_t> data = ReadGzip(path);
  if (data.size() < 4 || data[0] != 0x36 || data[1] != 0x04) Fail("not a PSF1 font");
  const int mode = data[2];
  const int height = data[3];
  const size_t glyphs = (mode & 1) ? 512 : 256;
  if (height != 8) Fail("the bitmap font must be 8 pixels high");
  if ((mode & 2) == 0) Fail("the bitmap font has no Unicode table");
  const size_t table = 4 + glyphs * 8;
  if (data.size() < table) Fail("the bitmap font is truncated");

  std::map<uint32_t, size_t> by_code_point;
  size_t glyph = 0;
  bool in_sequence = false;
  for (size_t at = table; at + 1 < data.size() && glyph < glyphs; at += 2) {
    uint32_t value = data[at] | (data[at + 1] << 8);
    if (value == 0xFFFF) {
      ++glyph;
      in_sequence = false;
    } else if (value == 0xFFFE) {
      in_sequence = true;
    } else if (!in_sequence) {
      by_code_point.emplace(value, glyph);
    }
  }

  std::array<std::array<uint8_t, 8>, 256> font{};
  for (int code = 32; code < 256; ++code) {
    if (code == 127) continue;
    uint32_t point = code < 128 ? static_cast<uint32_t>(code) : kelta::kCp437High[code - 128];
    auto found = by_code_point.find(point);
    if (found == by_code_point.end()) {
      if (code < 127) Fail("the bitmap font lacks ASCII " + std::to_string(code));
      continue;
    }
    for (int row = 0; row < 8; ++row)
      font[code][row] = data[4 + found->second * 8 + row];
  }
  return font;
}

struct Glyph {
  int left = 0;
  int right = 0;
  std::vector<std::pair<int, int>> points; // x == kPenUp lifts the pen
};

constexpr int kPenUp = -128;

// Hershey .jhf: columns 0-4 the glyph number, 5-7 the number of coordinate pairs (the
// left/right pair included), then the pairs as characters offset from 'R'; " R" lifts the
// pen. A long glyph may continue on the following lines.
std::vector<Glyph> ReadHershey(const char* path) {
  std::ifstream in(path);
  if (!in) Fail(std::string("cannot open ") + path);
  std::vector<Glyph> glyphs;
  std::string line;
  while (glyphs.size() < 95 && std::getline(in, line)) {
    if (line.find_first_not_of(" \r") == std::string::npos) continue;
    if (line.size() < 10) Fail(std::string("bad glyph line in ") + path);
    int pairs = std::stoi(line.substr(5, 3));
    std::string body = line.substr(8);
    std::string more;
    while (body.size() < static_cast<size_t>(pairs) * 2 && std::getline(in, more))
      body += more;
    while (!body.empty() && (body.back() == '\r' || body.back() == '\n'))
      body.pop_back();
    if (pairs < 1 || body.size() < static_cast<size_t>(pairs) * 2) {
      Fail(std::string("truncated glyph in ") + path);
    }
    Glyph glyph;
    glyph.left = body[0] - 'R';
    glyph.right = body[1] - 'R';
    for (int i = 1; i < pairs; ++i) {
      char cx = body[2 * i];
      char cy = body[2 * i + 1];
      if (cx == ' ' && cy == 'R') {
        glyph.points.emplace_back(kPenUp, 0);
      } else {
        glyph.points.emplace_back(cx - 'R', cy - 'R');
      }
    }
    // Keep every point strictly inside the advance, so a text's box holds all it draws:
    // the data's '\\' and '_' touch their edges and triplex 'J' has no advance at all.
    int min_x = 127;
    int max_x = -127;
    for (auto [x, y] : glyph.points) {
      if (x == kPenUp) continue;
      min_x = std::min(min_x, x);
      max_x = std::max(max_x, x);
    }
    if (glyph.right <= glyph.left && min_x <= max_x) {
      glyph.left = min_x - 2;
      glyph.right = max_x + 2;
    }
    if (min_x <= max_x) {
      glyph.left = std::min(glyph.left, min_x - 1);
      glyph.right = std::max(glyph.right, max_x + 1);
    }
    glyphs.push_back(std::move(glyph));
  }
  if (glyphs.size() != 95) Fail(std::string("expected 95 glyphs in ") + path);
  return glyphs;
}

void WriteStrokeFont(std::ostream& out, const std::string& name, const std::vector<Glyph>& font) {
  int top = 0;
  int bottom = 0;
  out << "namespace {\nconst StrokePoint k" << name << "Points[] = {\n";
  size_t total = 0;
  for (const Glyph& glyph : font) {
    for (auto [x, y] : glyph.points) {
      out << "{" << x << "," << y << "},";
      if (++total % 12 == 0) out << "\n";
      if (x != kPenUp) {
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
  }
  if (total == 0) out << "{}";
  out << "};\nconst StrokeGlyph k" << name << "Glyphs[] = {\n";
  size_t first = 0;
  for (const Glyph& glyph : font) {
    out << "{" << glyph.left << "," << glyph.right << "," << first << "," << glyph.points.size()
        << "},\n";
    first += glyph.points.size();
  }
  if (first > 65535) Fail("too many stroke points");
  out << "};\n} // namespace\n";
  out << "const StrokeFont k" << name << "StrokeFont = {k" << name << "Glyphs, k" << name
      << "Points, 32, " << font.size() << ", " << top << ", " << bottom << "};\n\n";
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 5) Fail("usage: fontgen OUT.cpp BITMAP.psf.gz SMALL.jhf TRIPLEX.jhf");
  auto bitmap = ReadBitmapFont(argv[2]);
  auto small = ReadHershey(argv[3]);
  auto triplex = ReadHershey(argv[4]);

  std::ostringstream out;
  out << "// Generated by tools/fontgen.cpp from " << argv[2] << ", " << argv[3] << " and "
      << argv[4] << ". Do not edit.\n";
  out << "// The Hershey fonts' acknowledgements are in the NOTICE file.\n";
  out << "#include \"platform/fonts.h\"\n\nnamespace kelta {\n\n";
  out << "const uint8_t kBitmapFont8x8[256][8] = {\n";
  for (const auto& glyph : bitmap) {
    out << "{";
    for (uint8_t row : glyph)
      out << static_cast<int>(row) << ",";
    out << "},\n";
  }
  out << "};\n\n";
  WriteStrokeFont(out, "Small", small);
  WriteStrokeFont(out, "Triplex", triplex);
  out << "} // namespace kelta\n";

  std::ofstream file(argv[1]);
  file << out.str();
  if (!file) Fail(std::string("cannot write ") + argv[1]);
  return 0;
}
