// Shared by the file selector's and the load/save scenario tests: a scenario on a drive C: of
// its own, the dialog's click points, host files on drive C:, and icon files built byte by
// byte.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "icon/icon_file.h"
#include "platform/graphics.h"
#include "platform/scancodes.h"
#include "platform/script/script_backend.h"

namespace kelta::testing {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

constexpr double kOpen = 0.4; // a dialog opened at t is drawn and polling by t + kOpen

// Pixels that only these dialogs draw (SelectorShown looks for the selector's grey ring): the
// prompt's red frame and the error box's white face over its red frame.
inline bool PromptShown() {
  return PagePixel(0, 155, 240) == 4;
}
inline bool ErrorBoxShown() {
  return PagePixel(0, 40, 230) == 15 && PagePixel(0, 31, 240) == 4;
}

// Points inside the dialog's parts.
constexpr int kNameFieldX = 200, kNameFieldY = 82;
constexpr int kOkX = 376, kOkY = 224;
constexpr int kCancelX = 376, kCancelY = 269;
constexpr int kDirLineX = 250, kDirLineY = 430;
constexpr int kLoadButtonX = 525, kLoadButtonY = 447;
constexpr int kSaveButtonX = 587, kSaveButtonY = 447;
constexpr int kYesX = 180, kNoX = 233, kPromptCancelX = 300, kPromptY = 252;
inline int FileRowX() {
  return 150;
}
inline int DirRowX() {
  return 280;
}
inline int RowY(int row) {
  return 112 + 9 * row;
}

// The selector's grey ring, which only the selector draws.
inline bool SelectorShown() {
  return PagePixel(0, 102, 62) == 7;
}

// A scripted device whose drive C: is a fresh folder with the current directory made in it.
class DriveScenario : public ::testing::Test {
 protected:
  explicit DriveScenario(const std::string& current_dir = "/ICONS")
      : script_(Options(current_dir)) {
    fs::create_directories(Dir());
  }
  static ScriptOptions Options(const std::string& current_dir) {
    ScriptOptions options;
    options.current_dir = current_dir;
    return options;
  }
  fs::path Dir() { return fs::path(script_.HostCurrentDir()); }

  ScriptBackend script_;
};

// Keys that type a character carry it into the keyboard buffer, as a real keyboard does.
inline void Enter(ScriptBackend& script, double hold = 0.05) {
  script.Key(scan::Enter, hold, 13);
}
inline void Esc(ScriptBackend& script, double hold = 0.05) {
  script.Key(scan::Esc, hold, 27);
}

inline Bytes ReadHost(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

inline void WriteHost(const fs::path& path, const Bytes& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// The 766 bytes of an icon file whose cell (column, row) has the screen colour color(c, r).
template <typename ColorOf> Bytes IconFile(ColorOf color) {
  Bytes bytes(IconFileHeader, IconFileHeader + kIconFileHeaderSize);
  for (int r = 32; r >= 1; --r) {
    for (int c = 1; c <= 31; c += 2) {
      bytes.push_back(
          static_cast<uint8_t>(MapColorOrder(color(c, r)) << 4 | MapColorOrder(color(c + 1, r))));
    }
  }
  bytes.resize(kIconFileSize, 0);
  return bytes;
}

// A picture every cell of which tells where it is.
inline uint8_t Stripes(int column, int row) {
  return static_cast<uint8_t>((column + 2 * row) % 15);
}

} // namespace kelta::testing
