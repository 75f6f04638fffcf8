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

namespace {

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "fontgen: %s\n", message.c_str());
  std::exit(1);
}

// Unicode code points of the PC's code page 437, codes 128..255.
constexpr std::array<uint16_t, 128> kCp437High = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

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
    uint32_t point = code < 128 ? static_cast<uint32_t>(code) : kCp437High[code - 128];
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
