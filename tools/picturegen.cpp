// Build-time generator of the intro's two pictures. Reads the editable sources in assets/
// (one character a pixel, a legend mapping characters to colours) and appends them to the
// linked program in the form the intro reads from its own file: 64 zero bytes, then each
// picture as the first 2,304 bytes of a 57 x 72 image in the graphics library's layout.
// Usage: picturegen EXECUTABLE TOP_PICTURE BOTTOM_PICTURE
// A program file that already ends with exactly these bytes is left as it is.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/intro.h"

namespace {

using kelta::kPictureHeight;
using kelta::kPictureWidth;

constexpr size_t kLeadingZeros = 64;
constexpr int kSlice = (kPictureWidth + 7) / 8;

struct Picture {
  std::vector<uint8_t> colors; // row by row
};

bool Fail(const std::string& path, int line, const std::string& what) {
  std::fprintf(stderr, "%s:%d: %s\n", path.c_str(), line, what.c_str());
  return false;
}

// The source: '#' comments, "size W H", "shade CHAR COLOUR" lines, then "pixels" and H rows
// of W characters.
bool ReadPicture(const std::string& path, Picture& picture) {
  std::ifstream in(path);
  if (!in) return Fail(path, 0, "cannot be read");
  std::map<char, int> shades;
  std::string line;
  int number = 0;
  bool size_seen = false;
  while (std::getline(in, line)) {
    ++number;
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string word;
    words >> word;
    if (word == "size") {
      int w = 0, h = 0;
      words >> w >> h;
      if (w != kPictureWidth || h != kPictureHeight) return Fail(path, number, "must be 57 x 72");
      size_seen = true;
    } else if (word == "shade") {
      std::string ch;
      int color = -1;
      words >> ch >> color;
      if (ch.size() != 1 || color < 7 || color > 14) {
        return Fail(path, number, "a shade is one character and a colour 7..14");
      }
      shades[ch[0]] = color;
    } else if (word == "pixels") {
      break;
    } else {
      return Fail(path, number, "unknown line");
    }
  }
  if (!size_seen) return Fail(path, number, "no size line");
  for (int y = 0; y < kPictureHeight; ++y) {
    ++number;
    if (!std::getline(in, line)) return Fail(path, number, "too few pixel rows");
    if (line.size() != static_cast<size_t>(kPictureWidth)) {
      return Fail(path, number, "a pixel row holds 57 characters");
    }
    for (char ch : line) {
      auto shade = shades.find(ch);
      if (shade == shades.end())
        return Fail(path, number, std::string("no shade for '") + ch + "'");
      picture.colors.push_back(static_cast<uint8_t>(shade->second));
    }
  }
  // The file lacks the plane-0 bits of the bottom row from x = 32 on; the intro shows those
  // pixels in one fixed colour, so the source must too.
  for (int x = 32; x < kPictureWidth; ++x) {
    if (picture.colors[(kPictureHeight - 1) * kPictureWidth + x] != kelta::kUnstoredPictureColor) {
      return Fail(path, number, "the bottom row from x = 32 on must be colour 7");
    }
  }
  return true;
}

// Width - 1 and height - 1, then per row the slices of planes 3, 2, 1 and 0.
std::vector<uint8_t> Encode(const Picture& picture) {
  std::vector<uint8_t> image = {kPictureWidth - 1, 0, kPictureHeight - 1, 0};
  for (int y = 0; y < kPictureHeight; ++y) {
    uint8_t row[4 * kSlice] = {};
    for (int x = 0; x < kPictureWidth; ++x) {
      uint8_t color = picture.colors[y * kPictureWidth + x];
      for (int plane = 0; plane < 4; ++plane) {
        if ((color >> plane) & 1) row[(3 - plane) * kSlice + x / 8] |= 0x80 >> (x & 7);
      }
    }
    image.insert(image.end(), row, row + sizeof row);
  }
  image.resize(kelta::kStoredPictureBytes);
  return image;
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s EXECUTABLE TOP_PICTURE BOTTOM_PICTURE\n", argv[0]);
    return 2;
  }
  std::vector<uint8_t> trailer(kLeadingZeros, 0);
  for (int i = 2; i <= 3; ++i) {
    Picture picture;
    if (!ReadPicture(argv[i], picture)) return 1;
    std::vector<uint8_t> image = Encode(picture);
    trailer.insert(trailer.end(), image.begin(), image.end());
  }

  std::ifstream existing(argv[1], std::ios::binary);
  if (!existing) {
    std::fprintf(stderr, "%s: cannot be read\n", argv[1]);
    return 1;
  }
  std::vector<uint8_t> program((std::istreambuf_iterator<char>(existing)),
                               std::istreambuf_iterator<char>());
  existing.close();
  if (program.size() >= trailer.size() &&
      std::equal(trailer.begin(), trailer.end(),
                 program.end() - static_cast<long>(trailer.size()))) {
    return 0;
  }
  std::ofstream out(argv[1], std::ios::binary | std::ios::app);
  out.write(reinterpret_cast<const char*>(trailer.data()),
            static_cast<std::streamsize>(trailer.size()));
  out.close();
  if (!out) {
    std::fprintf(stderr, "%s: the pictures could not be appended\n", argv[1]);
    return 1;
  }
  return 0;
}
