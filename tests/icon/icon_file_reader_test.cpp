// A file written by Kelta, decoded by readers that share no code with it: icoutils' icotool
// (to PNG, read here with libpng) and Python's Pillow. Each must see the 32 x 32 picture in
// the colours of the file's palette.
#include <gtest/gtest.h>

#include <png.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "canvas/canvas.h"
#include "icon/icon_file.h"
#include "platform/dos.h"
#include "platform/script/script_backend.h"

namespace kelta {
namespace {

namespace fs = std::filesystem;

using Rgb = std::array<uint8_t, 3>;

// Screen colour -> the red, green and blue the file's palette gives it.
constexpr Rgb kColorRgb[16] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0x80}, {0x00, 0x80, 0x00}, {0x00, 0x80, 0x80},
    {0x80, 0x00, 0x00}, {0x80, 0x00, 0x80}, {0x80, 0x80, 0x00}, {0x80, 0x80, 0x80},
    {0x40, 0x40, 0x40}, {0x00, 0x00, 0xFF}, {0x00, 0xFF, 0x00}, {0x00, 0xFF, 0xFF},
    {0xFF, 0x00, 0x00}, {0xFF, 0x00, 0xFF}, {0xFF, 0xFF, 0x00}, {0xFF, 0xFF, 0xFF},
};

// Fixed paths: a reader installed anywhere else counts as absent and its part of the test is left
// out.
constexpr const char* kIcotool = "/usr/bin/icotool";
constexpr const char* kPython = "/usr/bin/python3";

// The import runs in a child process, so a missing module shows as a nonzero status.
bool HavePillow() {
  if (access(kPython, X_OK) != 0) return false;
  return std::system((std::string(kPython) + " -c 'import PIL.Image' 2>/dev/null").c_str()) == 0;
}

std::string Quoted(const fs::path& path) {
  return "'" + path.string() + "'";
}

// Answers what the command wrote to standard output. status is the raw value from pclose, not an
// exit code: 0 means a normal exit with code 0, and -1 is also set when the pipe cannot be opened.
std::string RunCapture(const std::string& command, int& status) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    status = -1;
    return out;
  }
  char buffer[4096];
  // Reading to the end before pclose keeps a command with much output from blocking on a full
  // pipe.
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    out.append(buffer, n);
  status = pclose(pipe);
  return out;
}

// Row-major RGB of the picture, top row first; empty when the PNG cannot be read.
std::vector<Rgb> ReadPng(const fs::path& path, int& width, int& height) {
  png_image image = {};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  // Set between the two reads: it makes libpng convert whatever the PNG holds to 8-bit RGB, and
  // PNG_IMAGE_SIZE depends on it, 32 * 32 * 3 = 3072 bytes for this picture.
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> bytes(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) return {};
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  std::vector<Rgb> pixels;
  for (size_t i = 0; i + 2 < bytes.size(); i += 3)
    pixels.push_back({bytes[i], bytes[i + 1], bytes[i + 2]});
  return pixels;
}

// Taken from the grid itself, so the grid must be filled before the call. Rows are the outer loop
// to match the readers' order, and 1..32 leaves out the frame at 0 and 33.
std::vector<Rgb> Expected() {
  std::vector<Rgb> pixels;
  for (int r = 1; r <= 32; ++r)
    for (int c = 1; c <= 32; ++c)
      pixels.push_back(kColorRgb[GridCell(c, r)]);
  return pixels;
}

TEST(IconFileReaders, DecodeAKeltaFileToTheSameColours) {
  const bool have_icotool = access(kIcotool, X_OK) == 0;
  const bool have_pillow = HavePillow();
  if (!have_icotool && !have_pillow) GTEST_SKIP() << "neither icotool nor Pillow is installed";

  // Every colour in every row and column, no two neighbours alike.
  icon.reset();
  // The colour steps by 1 to the right and by 2 downward, or 3 where r / 16 grows: in column 1,
  // row 15 gives 15 and row 16 gives 34 % 16 = 2. Without r / 16, rows 16 apart would be equal.
  for (int c = 1; c <= 32; ++c)
    for (int r = 1; r <= 32; ++r)
      GridCell(c, r) = static_cast<uint8_t>((c + 2 * r + (r / 16)) % 16);
  ScriptBackend script;
  RunScripted(script, [] {
    DosResetResult();
    const DosHandle file = DosCreate("C:\\READERS.ICO");
    WriteIconFile(file);
    DosClose(file);
    ASSERT_EQ(DosResult(), 0);
  });
  const fs::path ico = fs::path(script.Root()) / "READERS.ICO";
  const std::vector<Rgb> expected = Expected();

  if (have_icotool) {
    SCOPED_TRACE("icotool");
    const fs::path out = fs::path(script.Root()) / "icotool-out";
    fs::create_directory(out);
    int status = 0;
    RunCapture(std::string(kIcotool) + " -x -o " + Quoted(out) + " " + Quoted(ico) + " 2>&1",
               status);
    ASSERT_EQ(status, 0);
    std::vector<fs::path> pngs;
    // The PNG's name is left to icotool, so the directory is listed; it was created empty, and one
    // entry means one image was found.
    for (const auto& entry : fs::directory_iterator(out))
      pngs.push_back(entry.path());
    ASSERT_EQ(pngs.size(), 1u);
    int width = 0, height = 0;
    const std::vector<Rgb> pixels = ReadPng(pngs[0], width, height);
    EXPECT_EQ(width, 32);
    EXPECT_EQ(height, 32);
    EXPECT_EQ(pixels, expected);
  }
  if (have_pillow) {
    SCOPED_TRACE("Pillow");
    // The shell gets this program inside double quotes, so its own strings use single quotes. It
    // prints a line with format and size, then the pixels in hex.
    const std::string program = "import sys\n"
                                "from PIL import Image\n"
                                "im = Image.open(sys.argv[1])\n"
                                "print(im.format, im.size[0], im.size[1])\n"
                                "print(im.convert('RGB').tobytes().hex())\n";
    int status = 0;
    const std::string out =
        RunCapture(std::string(kPython) + " -c \"" + program + "\" " + Quoted(ico), status);
    ASSERT_EQ(status, 0) << out;
    const size_t line_end = out.find('\n');
    ASSERT_NE(line_end, std::string::npos) << out;
    EXPECT_EQ(out.substr(0, line_end), "ICO 32 32");
    // Six hex digits a pixel, 6144 in all. substr drops the final newline and gives a shorter
    // string when output is cut, which the size check catches.
    const std::string hex = out.substr(line_end + 1, 32 * 32 * 6);
    ASSERT_EQ(hex.size(), 32u * 32 * 6) << out;
    std::vector<Rgb> pixels;
    for (size_t i = 0; i < hex.size(); i += 6) {
      Rgb px;
      for (size_t k = 0; k < 3; ++k)
        px[k] = static_cast<uint8_t>(std::stoi(hex.substr(i + 2 * k, 2), nullptr, 16));
      pixels.push_back(px);
    }
    EXPECT_EQ(pixels, expected);
  }
}

} // namespace
} // namespace kelta
