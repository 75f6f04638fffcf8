// Kelta's icon as an editable pixel table (assets/icon/kelta-N.txt): '#' comments, "size N",
// "color CHAR INDEX" lines (a display colour 0..15 for each character, or "screen" for the
// Screen ink, transparent where the icon is shown; a '#' after it starts a comment), then
// "pixels" and N rows of N characters. Read by the icon generator and by the program that
// draws the 32 x 32 size in Kelta.
#pragma once

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "icon/icon_grid.h"

namespace kelta_tools {

struct IconTable {
  int side = 0;
  std::vector<uint8_t> colors; // row by row, side x side colour indexes 0..15 or kScreenInk
  uint8_t At(int x, int y) const { return colors[static_cast<size_t>(y * side + x)]; }
};

inline bool TableFail(const std::string& path, int line, const std::string& what) {
  std::fprintf(stderr, "%s:%d: %s\n", path.c_str(), line, what.c_str());
  return false;
}

inline bool ReadIconTable(const std::string& path, IconTable& table) {
  std::ifstream in(path);
  if (!in) return TableFail(path, 0, "cannot be read");
  std::map<char, int> legend;
  std::string line;
  int number = 0;
  table = {};
  for (;;) {
    ++number;
    if (!std::getline(in, line)) return TableFail(path, number, "no pixels line");
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string word;
    words >> word;
    if (word == "pixels") break;
    if (word == "size") {
      words >> table.side;
      if (table.side < 1 || table.side > 256) return TableFail(path, number, "a size of 1..256");
    } else if (word == "color") {
      std::string ch, value;
      words >> ch >> value;
      int color = -1;
      if (value == "screen") {
        color = kelta::kScreenInk;
      } else if (!value.empty() && value.size() <= 2 &&
                 value.find_first_not_of("0123456789") == std::string::npos) {
        color = std::stoi(value);
      }
      if (ch.size() != 1 || color < 0 || (color > 15 && color != kelta::kScreenInk))
        return TableFail(path, number,
                         "a colour line is one character and an index 0..15 or \"screen\"");
      legend[ch[0]] = color;
    } else {
      return TableFail(path, number, "unknown line");
    }
  }
  if (table.side == 0) return TableFail(path, number, "no size line");
  for (int y = 0; y < table.side; ++y) {
    ++number;
    if (!std::getline(in, line)) return TableFail(path, number, "too few pixel rows");
    if (line.size() != static_cast<size_t>(table.side))
      return TableFail(path, number, "a row holds " + std::to_string(table.side) + " characters");
    for (char ch : line) {
      const auto color = legend.find(ch);
      if (color == legend.end())
        return TableFail(path, number, std::string("no colour line for '") + ch + "'");
      table.colors.push_back(static_cast<uint8_t>(color->second));
    }
  }
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty()) return TableFail(path, number, "more rows than the size");
  }
  return true;
}

} // namespace kelta_tools
