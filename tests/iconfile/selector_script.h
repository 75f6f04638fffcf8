// Shared by the file selector's and the load/save scenario tests: the dialog's click points,
// host files on drive C:, and icon files built byte by byte.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "iconfile/icon_file.h"
#include "platform/scancodes.h"
#include "platform/script/script_backend.h"

namespace kelta::testing {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Points inside the dialog's parts.
constexpr int kNameFieldX = 200, kNameFieldY = 82;
constexpr int kOkX = 376, kOkY = 224;
constexpr int kCancelX = 376, kCancelY = 269;
constexpr int kDirLineX = 250, kDirLineY = 430;
constexpr int kLoadButtonX = 525, kLoadButtonY = 447;
constexpr int kSaveButtonX = 587, kSaveButtonY = 447;
constexpr int kYesX = 180, kNoX = 233, kPromptCancelX = 300, kPromptY = 252;
inline int FileRowX() { return 150; }
inline int DirRowX() { return 280; }
inline int RowY(int row) { return 112 + 9 * row; }

// Keys that type a character carry it into the keyboard buffer, as a real keyboard does.
inline void Enter(ScriptBackend& script, double hold = 0.05) { script.Key(scan::Enter, hold, 13); }
inline void Esc(ScriptBackend& script, double hold = 0.05) { script.Key(scan::Esc, hold, 27); }

inline Bytes ReadHost(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

inline void WriteHost(const fs::path& path, const Bytes& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The 766 bytes of an icon of one colour with one other cell, in file palette order
// (light grey 7 and white 15 keep their numbers, blue 1 is index 4, red 4 is index 1).
inline Bytes IconOf(uint8_t file_index, int column = 0, int row = 0, uint8_t cell_index = 0) {
  Bytes bytes(IconFileHeader, IconFileHeader + kIconFileHeaderSize);
  for (int r = 32; r >= 1; --r) {
    for (int c = 1; c <= 31; c += 2) {
      uint8_t left = (c == column && r == row) ? cell_index : file_index;
      uint8_t right = (c + 1 == column && r == row) ? cell_index : file_index;
      bytes.push_back(static_cast<uint8_t>(left << 4 | right));
    }
  }
  bytes.resize(kIconFileSize, 0);
  return bytes;
}

} // namespace kelta::testing
