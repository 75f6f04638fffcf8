// A file written by Kelta, decoded by readers that share no code with it: icoutils' icotool
// (to PNG, read here with libpng) and Python's Pillow. Each must see the 32 x 32 picture in
// the colours of the file's palette.
#include <gtest/gtest.h>

#include <png.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "canvas/canvas.h"
#include "icon/icon_file.h"
#include "icon/icon_pixels.h"
#include "icon/image_import.h"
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

// Both tools are looked for at these fixed paths and nowhere else. One installed in another folder
// counts as absent, so its part of a test is left out.
constexpr const char* kIcotool = "/usr/bin/icotool";
constexpr const char* kPython = "/usr/bin/python3";

// The interpreter alone is not enough, so a child process tries the import and its exit status
// gives the answer. Stderr is thrown away to keep a failed import's traceback out of the test log.
bool HavePillow() {
  if (access(kPython, X_OK) != 0) return false;
  return std::system((std::string(kPython) + " -c 'import PIL.Image' 2>/dev/null").c_str()) == 0;
}

// Wraps a path for the shell, so that spaces, $ and the like in it stay literal. The path itself
// must hold no single quote, which would end the quoting early.
std::string Quoted(const fs::path& path) {
  return "'" + path.string() + "'";
}

// Runs command through the shell and returns its stdout; stderr comes along only when the command
// itself says 2>&1. status is what pclose gives, a wait status and not the plain exit code: exit 0
// reads as 0, but exit 1 reads as 256 on Linux. Callers should therefore only compare it with 0.
// It is -1 when the pipe cannot be opened.
std::string RunCapture(const std::string& command, int& status) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    status = -1;
    return out;
  }
  char buffer[4096];
  // Read until the pipe is empty before closing it; a command still writing into a closed pipe
  // would be cut off. Appending by length keeps zero bytes in the output.
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    out.append(buffer, n);
  // pclose waits for the command to end, so files it writes are complete when the caller goes on
  // to read them.
  status = pclose(pipe);
  return out;
}

// The PNGs icotool -x extracts from ico into a fresh folder out; none when it fails.
std::vector<fs::path> IcotoolExtract(const fs::path& ico, const fs::path& out) {
  // The folder should be new or empty, because whatever lies in it afterwards is taken for an
  // extracted PNG.
  fs::create_directory(out);
  int status = 0;
  RunCapture(std::string(kIcotool) + " -x -o " + Quoted(out) + " " + Quoted(ico) + " 2>&1", status);
  std::vector<fs::path> pngs;
  if (status != 0) return pngs;
  // The order of the entries is unspecified. That does no harm here, as the callers insist on
  // exactly one.
  for (const auto& entry : fs::directory_iterator(out))
    pngs.push_back(entry.path());
  return pngs;
}

// Row-major RGB of the picture, top row first; empty when the PNG cannot be read.
std::vector<Rgb> ReadPng(const fs::path& path, int& width, int& height) {
  // libpng's simplified reader wants the struct zeroed and the version filled in before the first
  // call.
  png_image image = {};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  // The order matters: the begin call sets format to that of the file, this line then asks for
  // plain RGB, and PNG_IMAGE_SIZE counts by the format in force. For 32 x 32 it gives 32 * 32 * 3
  // = 3072 bytes.
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> bytes(PNG_IMAGE_SIZE(image));
  // Row stride 0 means rows packed without padding, top row first, so the loop below can step
  // through the whole buffer three bytes at a time.
  if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) return {};
  // Set only after a successful read. On failure the caller's own starting values stay, which are
  // 0 and so fail its size checks too.
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  std::vector<Rgb> pixels;
  for (size_t i = 0; i + 2 < bytes.size(); i += 3)
    pixels.push_back({bytes[i], bytes[i + 1], bytes[i + 2]});
  return pixels;
}

// The picture as IconGrid holds it, in the order ReadPng uses: top row first, left to right,
// without the frame cells 0 and 33. The grid must still hold what was saved, and only colours 0 to
// 15, since each cell indexes kColorRgb.
std::vector<Rgb> Expected() {
  std::vector<Rgb> pixels;
  for (int r = 1; r <= 32; ++r)
    for (int c = 1; c <= 32; ++c)
      pixels.push_back(kColorRgb[GridCell(c, r)]);
  return pixels;
}

// Draws a pattern into the grid, saves it with WriteIconFile and compares what each installed
// reader sees with Expected(). One reader is enough to run; the test is skipped only when both are
// absent.
TEST(IconFileReaders, DecodeAKeltaFileToTheSameColours) {
  const bool have_icotool = access(kIcotool, X_OK) == 0;
  const bool have_pillow = HavePillow();
  if (!have_icotool && !have_pillow) GTEST_SKIP() << "neither icotool nor Pillow is installed";

  // Every colour in every row and column, no two neighbours alike.
  icon.reset();
  // A step right adds 1 and a step down adds 2, or 3 where r / 16 goes up, so a shift by one cell
  // shows. Columns and rows weigh differently, so a transposed picture shows too: column 2 of row
  // 1 is 4, column 1 of row 2 is 5. The r / 16 term keeps row 17 from repeating row 1.
  for (int c = 1; c <= 32; ++c)
    for (int r = 1; r <= 32; ++r)
      GridCell(c, r) = static_cast<uint8_t>((c + 2 * r + (r / 16)) % 16);
  ScriptBackend script;
  RunScripted(script, [] {
    // Cleared first, so that the result checked at the end speaks for create, write and close
    // alone. A failed ASSERT in the lambda leaves only the lambda; the test body goes on after
    // RunScripted.
    DosResetResult();
    const DosHandle file = DosCreate("C:\\READERS.ICO");
    WriteIconFile(file);
    DosClose(file);
    ASSERT_EQ(DosResult(), 0);
  });
  // The drive C: of the scripted run is the folder script.Root() on the host, where the outside
  // programs can open the file.
  const fs::path ico = fs::path(script.Root()) / "READERS.ICO";
  const std::vector<Rgb> expected = Expected();

  if (have_icotool) {
    SCOPED_TRACE("icotool");
    const std::vector<fs::path> pngs = IcotoolExtract(ico, fs::path(script.Root()) / "icotool-out");
    // Must stop the test here, as pngs[0] below needs an entry and IcotoolExtract returns none
    // when icotool fails.
    ASSERT_EQ(pngs.size(), 1u) << "icotool -x gave no single PNG";
    int width = 0, height = 0;
    const std::vector<Rgb> pixels = ReadPng(pngs[0], width, height);
    EXPECT_EQ(width, 32);
    EXPECT_EQ(height, 32);
    EXPECT_EQ(pixels, expected);
  }
  if (have_pillow) {
    SCOPED_TRACE("Pillow");
    // The program is passed inside double quotes on a shell line, so its own strings use single
    // quotes and it must avoid $ and backquotes. It prints a line with format and size, then the
    // pixels as one long line of hex digits.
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
    // Six digits a pixel make 6144; taking just that many drops the final newline. The size check
    // after it catches short output before the loop cuts it into pairs.
    const std::string hex = out.substr(line_end + 1, 32 * 32 * 6);
    ASSERT_EQ(hex.size(), 32u * 32 * 6) << out;
    std::vector<Rgb> pixels;
    // Each pixel is three pairs of digits: "800000" becomes 0x80, 0, 0, which is colour 4 in
    // kColorRgb.
    for (size_t i = 0; i < hex.size(); i += 6) {
      Rgb px;
      for (size_t k = 0; k < 3; ++k)
        px[k] = static_cast<uint8_t>(std::stoi(hex.substr(i + 2 * k, 2), nullptr, 16));
      pixels.push_back(px);
    }
    EXPECT_EQ(pixels, expected);
  }
}

// What a reader makes of a file: one line per pixel, top row first, "RRGGBBAA".
std::vector<std::string> PillowRgba(const fs::path& ico, int& status) {
  // The doubled backslash leaves \n in the string, which the shell keeps as it is inside double
  // quotes, so Python reads it as its own newline escape.
  const std::string program = "import sys\n"
                              "from PIL import Image\n"
                              "im = Image.open(sys.argv[1]).convert('RGBA')\n"
                              "b = im.tobytes()\n"
                              "print('\\n'.join(b[i:i + 4].hex() for i in range(0, len(b), 4)))\n";
  const std::string out =
      RunCapture(std::string(kPython) + " -c \"" + program + "\" " + Quoted(ico), status);
  std::vector<std::string> pixels;
  // Eight digits and a newline put the pixels nine characters apart. The status belongs to the
  // caller, who must check it before relying on the list.
  for (size_t at = 0; at + 8 <= out.size(); at += 9)
    pixels.push_back(out.substr(at, 8));
  return pixels;
}

// Reads as ReadPng does but with four bytes a pixel, and keeps every fourth byte from index 3 on.
// A PNG without transparency gives 255 throughout; one that cannot be read gives an empty list,
// which matches no expected picture.
std::vector<uint8_t> PngAlpha(const fs::path& path) {
  png_image image = {};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> bytes(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) return {};
  std::vector<uint8_t> alpha;
  for (size_t i = 3; i < bytes.size(); i += 4)
    alpha.push_back(bytes[i]);
  return alpha;
}

// Screen and Inverse are transparent to every reader (Pillow, icotool, ImageMagick), exactly
// where they are; the colours around them stay what they were.
TEST(IconFileReaders, SeeTheInksTransparentAndNothingElse) {
  const bool have_icotool = access(kIcotool, X_OK) == 0;
  const bool have_pillow = HavePillow();
  if (!have_icotool && !have_pillow) GTEST_SKIP() << "neither icotool nor Pillow is installed";
  icon.reset();
  // Filled row by row from the top, the order in which the readers return pixels, so that one
  // index serves both.
  std::vector<uint8_t> want_alpha;
  for (int r = 1; r <= 32; ++r) {
    for (int c = 1; c <= 32; ++c) {
      // Two neighbouring cells in seven are inks, and the pair moves three columns left with each
      // row. In row 1, column 4 gives k = 0, Screen, column 5 gives k = 1, Inverse, and column 6
      // an ordinary colour. As 7 does not divide 8, the mask bits fall differently from byte to
      // byte.
      const int k = (c + 3 * r) % 7;
      GridCell(c, r) = k == 0 ? kScreenInk : k == 1 ? kInverseInk : uint8_t((c + r) % 16);
      want_alpha.push_back(k <= 1 ? 0 : 255);
    }
  }
  ScriptBackend script;
  RunScripted(script, [] {
    DosResetResult();
    const DosHandle file = DosCreate("C:\\INKS.ICO");
    WriteIconFile(file);
    DosClose(file);
    ASSERT_EQ(DosResult(), 0);
  });
  const fs::path ico = fs::path(script.Root()) / "INKS.ICO";
  if (have_pillow) {
    SCOPED_TRACE("Pillow");
    int status = 0;
    const std::vector<std::string> pixels = PillowRgba(ico, status);
    ASSERT_EQ(status, 0);
    // Makes sure that i stays within want_alpha, and that the mapping from i to a cell holds.
    ASSERT_EQ(pixels.size(), 32u * 32);
    for (size_t i = 0; i < pixels.size(); ++i) {
      const uint8_t alpha = static_cast<uint8_t>(std::stoi(pixels[i].substr(6), nullptr, 16));
      ASSERT_EQ(alpha, want_alpha[i]) << "pixel " << i;
      // Turns the index back into a cell, counted from 1: i = 33 is column 2, row 2. The grid
      // still holds the pattern that was saved.
      const uint8_t cell = GridCell(int(i % 32) + 1, int(i / 32) + 1);
      // The colour under a transparent pixel is not compared. Since alpha has just been matched
      // with want_alpha, 255 also means that the cell is a colour from 0 to 15 and may index
      // kColorRgb.
      if (alpha == 255) {
        const Rgb rgb = kColorRgb[cell];
        char hex[7];
        // Lower-case digits, as Python's hex() writes them.
        std::snprintf(hex, sizeof hex, "%02x%02x%02x", rgb[0], rgb[1], rgb[2]);
        ASSERT_EQ(pixels[i].substr(0, 6), hex) << "pixel " << i;
      }
    }
  }
  if (have_icotool) {
    SCOPED_TRACE("icotool");
    const std::vector<fs::path> pngs = IcotoolExtract(ico, fs::path(script.Root()) / "icotool-out");
    ASSERT_EQ(pngs.size(), 1u) << "icotool -x gave no single PNG";
    EXPECT_EQ(PngAlpha(pngs[0]), want_alpha);
  }
  // An extra reader when it is there; it alone does not keep the test from being skipped.
  if (access("/usr/bin/convert", X_OK) == 0) {
    SCOPED_TRACE("ImageMagick");
    // The rgba: output is bare pixel data without a header, four bytes each at depth 8, so alpha
    // is again every fourth byte.
    const fs::path raw = fs::path(script.Root()) / "magick.rgba";
    int status = 0;
    RunCapture("/usr/bin/convert " + Quoted(ico) + " -depth 8 rgba:" + Quoted(raw) + " 2>&1",
               status);
    ASSERT_EQ(status, 0);
    std::ifstream in(raw, std::ios::binary);
    const std::vector<uint8_t> rgba(std::istreambuf_iterator<char>(in), {});
    std::vector<uint8_t> alpha;
    for (size_t i = 3; i < rgba.size(); i += 4)
      alpha.push_back(rgba[i]);
    EXPECT_EQ(alpha, want_alpha);
  }
  icon.reset();
}

// A 4-bit icon with a transparent background made by icotool or ImageMagick: loaded, its
// transparent pixels are Screen, and saved they are masked again; opened by name it is the
// picture drawn, Screen around it.
TEST(IconFileReaders, OtherProgramsMaskedIconsLoadWithScreenAndSaveBack) {
  // Pillow has to be there to draw the source picture, and at least one of the two other programs
  // to turn it into an icon.
  const bool have_icotool = access(kIcotool, X_OK) == 0;
  const bool have_magick = access("/usr/bin/convert", X_OK) == 0;
  if (!HavePillow() || (!have_icotool && !have_magick))
    GTEST_SKIP() << "Pillow and icotool or ImageMagick are needed";
  ScriptBackend script;
  const fs::path dir = script.Root();
  // A red square with a white and a black stripe, on a transparent background.
  const std::string program = "import sys\n"
                              "from PIL import Image\n"
                              "im = Image.new('RGBA', (32, 32), (0, 0, 0, 0))\n"
                              "for y in range(8, 24):\n"
                              "  for x in range(4, 28):\n"
                              "    im.putpixel((x, y), (170, 0, 0, 255))\n"
                              "  im.putpixel((10, y), (255, 255, 255, 255))\n"
                              "  im.putpixel((11, y), (0, 0, 0, 255))\n"
                              "im.save(sys.argv[1])\n";
  int status = 0;
  RunCapture(std::string(kPython) + " -c \"" + program + "\" " + Quoted(dir / "src.png"), status);
  ASSERT_EQ(status, 0);
  // The same picture in Kelta's colours, counted from 0. The red of 170 is not in the palette and
  // is expected as colour 4, whose red is 128: 42 away, against 85 for colour 12 with 255.
  IconPixels drawn;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      const bool in = x >= 4 && x < 28 && y >= 8 && y < 24;
      PixelAt(drawn, x, y) = !in ? kScreenInk : x == 10 ? 15 : x == 11 ? 0 : 4;
    }
  }
  // File name and the command that makes it. The name serves both as the host file and, after C:\,
  // as the DOS path, so the two must agree.
  std::vector<std::pair<std::string, std::string>> makers;
  if (have_icotool)
    makers.push_back({"ICOTOOL.ICO", std::string(kIcotool) + " -c -b 4 -o " +
                                         Quoted(dir / "ICOTOOL.ICO") + " " +
                                         Quoted(dir / "src.png")});
  if (have_magick)
    makers.push_back({"MAGICK.ICO", "/usr/bin/convert " + Quoted(dir / "src.png") +
                                        " -type PaletteAlpha -colors 16 " +
                                        Quoted(dir / "MAGICK.ICO")});
  for (const auto& maker : makers) {
    const std::string& name = maker.first;
    const std::string& command = maker.second;
    SCOPED_TRACE(name);
    RunCapture(command + " 2>&1", status);
    ASSERT_EQ(status, 0);
    std::ifstream in(dir / name, std::ios::binary);
    const std::vector<uint8_t> made(std::istreambuf_iterator<char>(in), {});
    // Also a condition for what follows: another depth or a second image would change the size,
    // and offset 638 would no longer be the start of the mask.
    ASSERT_EQ(made.size(), kIconFileSize); // a 4-bit icon of 32 x 32
    IconPixels opened;
    bool converted = false;
    std::string error;
    ASSERT_TRUE(OpenIconBytes(made, opened, converted, error)) << error;
    EXPECT_EQ(opened, drawn);
    icon.reset();
    // Load and save share one run, with IconGrid carrying the picture from one to the other.
    RunScripted(script, [&] {
      ASSERT_TRUE(ReadIconFile("C:\\" + name));
      DosResetResult();
      const DosHandle file = DosCreate("C:\\BACK.ICO");
      WriteIconFile(file);
      DosClose(file);
    });
    // Only Screen or not Screen is compared. Load Icon takes colours from the pixel bytes without
    // looking at the palette, so a maker's own palette order may give other colours here.
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x)
        ASSERT_EQ(GridCell(x + 1, y + 1) == kScreenInk, PixelAt(drawn, x, y) == kScreenInk)
            << x << "," << y;
    std::ifstream back_in(dir / "BACK.ICO", std::ios::binary);
    const std::vector<uint8_t> back(std::istreambuf_iterator<char>(back_in), {});
    ASSERT_EQ(back.size(), kIconFileSize);
    // The mask is the last 128 bytes, from 126 + 512 = 638 on: 32 rows of 4 bytes. Equal bytes
    // mean that the same pixels are transparent after the round trip.
    EXPECT_TRUE(std::equal(back.begin() + 638, back.end(), made.begin() + 638));
  }
  icon.reset();
}

} // namespace
} // namespace kelta
