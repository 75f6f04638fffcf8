// Build-time generator of Kelta's icon in the sizes a desktop asks for, from each size's own
// drawing: the 32 x 32 icon drawn in Kelta (assets/kelta.ico), whole multiples of it, and the
// pixel tables of the sizes where a shrink of it would be noise (assets/icon/).
// Usage:
//   icongen png TABLE OUT.PNG                one table as a paletted PNG in the display colours
//   icongen window OUT.CPP ICON.ICO TABLE... the window's icon pictures (16 to 64), as C++
//   icongen sheet OUT.PNG ICON.ICO TABLE...  a contact sheet of every size from 16 to 256, at
//                                            1 : 1 on a checkerboard and on white, dark grey
//                                            and black grounds, which show through the Screen
//                                            ink round the picture
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "icon/color_match.h"
#include "icon/icon_pixels.h"
#include "icon/png_export.h"
#include "icon_table.h"

namespace {

using kelta_tools::IconTable;

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) std::fprintf(stderr, "icongen: %s could not be written\n", path.c_str());
  return static_cast<bool>(out);
}

// As kelta export writes a picture: the Screen ink fully transparent.
bool WritePng(const std::string& path, const IconTable& picture) {
  const auto png = kelta::EncodeInkPicturePng(picture.side, picture.side, picture.colors);
  if (png.empty()) {
    std::fprintf(stderr, "icongen: no PNG could be made for %s\n", path.c_str());
    return false;
  }
  return WriteFile(path, png);
}

bool ReadIcon(const std::string& path, IconTable& picture) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
  if (!kelta::IsKeltaLayout(bytes) || bytes.size() != kelta::kIconFileBytes) {
    std::fprintf(stderr, "icongen: %s is not a Kelta icon file\n", path.c_str());
    return false;
  }
  const kelta::IconPixels pixels = kelta::DecodeKeltaLayout(bytes);
  picture.side = kelta::kIconSide;
  picture.colors.assign(pixels.begin(), pixels.end());
  return true;
}

IconTable Enlarged(const IconTable& picture, int scale) {
  IconTable big;
  big.side = picture.side * scale;
  for (int y = 0; y < big.side; ++y) {
    for (int x = 0; x < big.side; ++x)
      big.colors.push_back(picture.At(x / scale, y / scale));
  }
  return big;
}

// The icon file's picture and its whole multiples up to max_side, and the tables, smallest
// first.
bool ReadAll(int argc, char** argv, int max_side, std::vector<IconTable>& pictures) {
  IconTable icon;
  if (!ReadIcon(argv[3], icon)) return false;
  for (int scale = 1; icon.side * scale <= max_side; scale *= 2)
    pictures.push_back(Enlarged(icon, scale));
  for (int i = 4; i < argc; ++i) {
    IconTable table;
    if (!kelta_tools::ReadIconTable(argv[i], table)) return false;
    pictures.push_back(table);
  }
  std::sort(pictures.begin(), pictures.end(),
            [](const IconTable& a, const IconTable& b) { return a.side < b.side; });
  return true;
}

// ARGB: the colours opaque, the inks fully transparent (0), as in the PNGs.
uint32_t WindowPixel(uint8_t value) {
  return kelta::IsInk(value) ? 0 : 0xFF000000u | kelta::DisplayColors()[value];
}

bool WriteWindowSource(const std::string& path, const std::vector<IconTable>& pictures) {
  std::string out =
      "// The window's icon in each size it is drawn for: written by tools/icongen.cpp from\n"
      "// assets/kelta.ico and assets/icon/; not to be edited.\n"
      "#include \"platform/sdl/window_icon.h\"\n\nnamespace kelta {\n\nnamespace {\n\n";
  char number[16];
  for (const IconTable& picture : pictures) {
    out += "const uint32_t kIcon" + std::to_string(picture.side) + "[] = {";
    for (size_t i = 0; i < picture.colors.size(); ++i) {
      std::snprintf(number, sizeof number, "0x%08X,", WindowPixel(picture.colors[i]));
      out += (i % 6 == 0 ? "\n    " : " ") + std::string(number);
    }
    out += "\n};\n";
  }
  out += "\nconst WindowIconPicture kPictures[] = {\n";
  for (const IconTable& picture : pictures) {
    const std::string side = std::to_string(picture.side);
    out += "    {" + side + ", kIcon" + side + "},\n";
  }
  out += "};\n\n} // namespace\n\nstd::span<const WindowIconPicture> WindowIconPictures() {\n"
         "  return kPictures;\n}\n\n} // namespace kelta\n";
  return WriteFile(path, std::vector<uint8_t>(out.begin(), out.end()));
}

// A ground's colour at a pixel of the sheet: one colour, or a checkerboard of two.
struct Ground {
  uint8_t color;
  uint8_t other;
  uint8_t At(int x, int y) const { return (x / 4 + y / 4) % 2 == 0 ? color : other; }
};

bool WriteSheet(const std::string& path, const std::vector<IconTable>& pictures) {
  constexpr int kGap = 16;
  // A checkerboard of light grey and white, as image viewers show transparency, then a light
  // and two dark panels.
  constexpr Ground kGrounds[] = {{7, 15}, {15, 15}, {8, 8}, {0, 0}};
  const int row_height = pictures.back().side + 2 * kGap;
  IconTable sheet;
  sheet.side = kGap;
  for (const IconTable& picture : pictures)
    sheet.side += picture.side + kGap;
  const int height = row_height * static_cast<int>(std::size(kGrounds));
  sheet.colors.resize(static_cast<size_t>(sheet.side * height));
  for (size_t row = 0; row < std::size(kGrounds); ++row) {
    const Ground& ground = kGrounds[row];
    const int top = row_height * static_cast<int>(row);
    for (int y = top; y < top + row_height; ++y) {
      for (int x = 0; x < sheet.side; ++x)
        sheet.colors[static_cast<size_t>(y * sheet.side + x)] = ground.At(x, y);
    }
    int left = kGap;
    for (const IconTable& picture : pictures) {
      const int y0 = top + row_height - kGap - picture.side; // on one base line
      for (int y = 0; y < picture.side; ++y) {
        for (int x = 0; x < picture.side; ++x) {
          uint8_t& pixel = sheet.colors[static_cast<size_t>((y0 + y) * sheet.side + left + x)];
          const uint8_t value = picture.At(x, y);
          // The screen shows through Screen; Inverse inverts it (15 - colour is the inverse
          // of each of the 16 display colours).
          if (value == kelta::kInverseInk) {
            pixel = static_cast<uint8_t>(15 - pixel);
          } else if (value != kelta::kScreenInk) {
            pixel = value;
          }
        }
      }
      left += picture.side + kGap;
    }
  }
  const auto png =
      kelta::EncodeIndexedPng(sheet.side, height, sheet.colors, kelta::DisplayColors());
  return !png.empty() && WriteFile(path, png);
}

int Usage() {
  std::fprintf(stderr, "usage: icongen png TABLE OUT.PNG\n"
                       "       icongen window OUT.CPP ICON.ICO TABLE...\n"
                       "       icongen sheet OUT.PNG ICON.ICO TABLE...\n");
  return 2;
}

} // namespace

int main(int argc, char** argv) {
  if (argc < 4) return Usage();
  const std::string mode = argv[1];
  if (mode == "png" && argc == 4) {
    IconTable table;
    return kelta_tools::ReadIconTable(argv[2], table) && WritePng(argv[3], table) ? 0 : 1;
  }
  std::vector<IconTable> pictures;
  if (mode == "window")
    return ReadAll(argc, argv, 64, pictures) && WriteWindowSource(argv[2], pictures) ? 0 : 1;
  if (mode == "sheet")
    return ReadAll(argc, argv, 256, pictures) && WriteSheet(argv[2], pictures) ? 0 : 1;
  return Usage();
}
