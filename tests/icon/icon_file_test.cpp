// Icon files byte by byte: the header's fields, where each cell goes and in which colour
// order, reading back, the four-byte test, files of other layouts, short and unreadable files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "icon/icon_file.h"
#include "platform/dos.h"
#include "platform/script/script_backend.h"

namespace kelta {
namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<uint8_t>;

// Files pass between two sides through the root folder of script_: Put and Get work on the host,
// Save and Load through the DOS calls in a scripted run. The picture itself lives in the global
// icon, which is reset before and after each test so that no cells carry over.
class IconFileTest : public ::testing::Test {
 protected:
  void SetUp() override { icon.reset(); }
  void TearDown() override { icon.reset(); }

  fs::path HostFile(const std::string& name) const { return fs::path(script_.Root()) / name; }
  void Put(const std::string& name, const Bytes& bytes) const {
    // Opening truncates, so a test may put one name again and again with contents of different
    // length.
    std::ofstream out(HostFile(name), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
  }
  Bytes Get(const std::string& name) const {
    std::ifstream in(HostFile(name), std::ios::binary);
    // A file that does not exist reads as no bytes, which then fails the caller's size check.
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }
  void Run(const std::function<void()>& body) { RunScripted(script_, body); }
  // Writes IconGrid to C:\<name> as Save Icon does and answers the host file's bytes.
  Bytes Save(const std::string& name) {
    Run([&] {
      DosResetResult();
      const DosHandle file = DosCreate("C:\\" + name);
      WriteIconFile(file);
      DosClose(file);
      EXPECT_EQ(DosResult(), 0);
    });
    return Get(name);
  }
  // Returns ReadIconFile's own answer; the cells it read are left in IconGrid for the test to look
  // at.
  bool Load(const std::string& dos_path) {
    bool accepted = false;
    Run([&] { accepted = ReadIconFile(dos_path); });
    return accepted;
  }

  // Each test gets a fixture of its own and so a backend of its own, which serves all its saves
  // and loads.
  ScriptBackend script_;
};

// A Kelta file whose pixel bytes are all white except those given (offset, byte).
Bytes IconBytes(std::initializer_list<std::pair<size_t, uint8_t>> changes = {}) {
  // Starts from 766 zero bytes, so the 128 mask bytes stay 0 and nothing is transparent. The
  // changes come last and may hit the header as well: {2, 2} turns the icon's type 1 into 2.
  // Offsets are not checked and must be below kIconFileSize.
  Bytes bytes(kIconFileSize, 0);
  std::copy(IconFileHeader, IconFileHeader + kIconFileHeaderSize, bytes.begin());
  std::fill_n(bytes.begin() + kIconFileHeaderSize, kIconPixelBytes, uint8_t{0xFF});
  for (const auto& [offset, value] : changes)
    bytes[offset] = value;
  return bytes;
}

// Fills the frame too, unlike a file, which has no bytes for it. Used before a load, it leaves old
// colours that the load has to replace, or, for a rejected file, has to keep.
void FillPattern() {
  for (int c = 0; c < kGridSide; ++c)
    for (int r = 0; r < kGridSide; ++r)
      GridCell(c, r) = static_cast<uint8_t>((3 * c + 5 * r) % 16);
}

// A copy of all cells with the frame, so it stays as it was when the grid changes later.
std::vector<uint8_t> Grid() {
  return {icon.IconGrid, icon.IconGrid + kGridBytes};
}

// Goes from the last byte to the first, so the highest one ends up on top: E8 02 00 00 gives 0x2E8
// = 744. size may be 4 at most.
uint32_t LittleEndian(const Bytes& bytes, size_t offset, size_t size) {
  uint32_t value = 0;
  for (size_t i = size; i-- > 0;)
    value = value << 8 | bytes[offset + i];
  return value;
}

// Bits 0 and 2 change places and bits 1 and 3 stay: 3 (0011) becomes 6 (0110), 9 (1001) becomes 12
// (1100). As it undoes itself, one mapping serves for writing and for reading.
TEST(IconFileFormat, MapColorOrderExchangesRedAndBlueAndIsItsOwnInverse) {
  constexpr uint8_t kFileIndex[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (uint8_t n = 0; n < 16; ++n) {
    EXPECT_EQ(MapColorOrder(n), kFileIndex[n]) << int{n};
    EXPECT_EQ(MapColorOrder(MapColorOrder(n)), n) << int{n};
  }
}

TEST_F(IconFileTest, AllWhiteIconIsTheHeaderThen512BytesFFThen128Bytes00) {
  const Bytes bytes = Save("WHITE.ICO");
  ASSERT_EQ(bytes.size(), 766u);
  // This only shows that the header was copied; the field and palette tables below check what
  // IconFileHeader contains.
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 126), Bytes(IconFileHeader, IconFileHeader + 126));
  EXPECT_EQ(Bytes(bytes.begin() + 126, bytes.begin() + 638), Bytes(512, 0xFF));
  EXPECT_EQ(Bytes(bytes.begin() + 638, bytes.end()), Bytes(128, 0x00));

  struct Field {
    size_t offset, size;
    uint32_t value;
  };
  // The sizes hang together: 22 is the 6-byte directory and its 16-byte entry, 640 is 512 pixel
  // and 128 mask bytes, and 744 is 40 + 64 + 640. The height of 64 counts picture and mask, 32
  // rows each.
  const Field kFields[] = {
      {0, 2, 0},   {2, 2, 1},   {4, 2, 1},  {6, 1, 32},   {7, 1, 32},  {8, 1, 16},
      {9, 1, 0},   {10, 2, 0},  {12, 2, 0}, {14, 4, 744}, {18, 4, 22}, {22, 4, 40},
      {26, 4, 32}, {30, 4, 64}, {34, 2, 1}, {36, 2, 4},   {38, 4, 0},  {42, 4, 640},
      {46, 4, 0},  {50, 4, 0},  {54, 4, 0}, {58, 4, 0},
  };
  for (const Field& f : kFields)
    EXPECT_EQ(LittleEndian(bytes, f.offset, f.size), f.value) << "offset " << f.offset;
  // Blue, green, red, 0 for file indices 0..15.
  const uint32_t kPalette[16] = {0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080,
                                 0x808000, 0x808080, 0x404040, 0x0000FF, 0x00FF00, 0x00FFFF,
                                 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
  // The palette starts at 62 = 22 + 40. kPalette has red in its low byte, while the file's bytes
  // read as a number have it in the third, so the ends are exchanged: entry 1, 0x000080, is
  // expected as 0x800000, dark red.
  for (size_t i = 0; i < 16; ++i)
    EXPECT_EQ(LittleEndian(bytes, 62 + 4 * i, 4),
              kPalette[i] >> 16 | (kPalette[i] & 0xFF00) | (kPalette[i] & 0xFF) << 16)
        << "palette entry " << i;
}

TEST_F(IconFileTest, EachCellLandsInItsNibbleBottomRowFirstInFileColourOrder) {
  struct Case {
    int column, row;
    uint8_t color;
    size_t offset;
    uint8_t byte;
  };
  // The offset is 126 + (32 - row) * 16 + (column - 1) / 2. For column 31 of row 1 that is 126 +
  // 496 + 15 = 637; odd columns take the high nibble, even ones the low.
  const Case kCases[] = {
      {1, 32, 1, 126, 0x4F},  // blue is file index 4, the left pixel the high nibble
      {2, 32, 1, 126, 0xF4},  //
      {3, 32, 2, 127, 0x2F},  //
      {1, 31, 6, 142, 0x3F},  // the next row up starts 16 bytes on
      {31, 1, 4, 637, 0x1F},  // the top row is last
      {32, 1, 12, 637, 0xF9}, //
  };
  for (const Case& c : kCases) {
    ClearIconGrid();
    GridCell(c.column, c.row) = c.color;
    GridCell(0, c.row) = 0; // the frame is never written
    const Bytes bytes = Save("CELL.ICO");
    ASSERT_EQ(bytes.size(), 766u);
    EXPECT_EQ(bytes[c.offset], c.byte) << c.column << "," << c.row;
    // 511 of the 512 pixel bytes are still white, so the cell touched no byte but its own and the
    // black frame cell went nowhere.
    EXPECT_EQ(std::count(bytes.begin() + 126, bytes.begin() + 638, 0xFF), 511)
        << c.column << "," << c.row;
  }
}

TEST_F(IconFileTest, ReadingPlacesBytesBottomUpAndWhitensTheFrame) {
  // File indices turn back into colours: 0x41 is 1 and 4, 0x29 is 2 and 12.
  Put("TWO.ICO", IconBytes({{126, 0x41}, {637, 0x29}}));
  FillPattern();
  ASSERT_TRUE(Load("C:\\TWO.ICO"));
  EXPECT_EQ(GridCell(1, 32), 1);
  EXPECT_EQ(GridCell(2, 32), 4);
  EXPECT_EQ(GridCell(31, 1), 2);
  EXPECT_EQ(GridCell(32, 1), 12);
  ClearIconGrid();
  GridCell(1, 32) = 1;
  GridCell(2, 32) = 4;
  GridCell(31, 1) = 2;
  GridCell(32, 1) = 12;
  // The whole grid this time: white everywhere, frame included, except for the four cells.
  const std::vector<uint8_t> expected = Grid();
  ASSERT_TRUE(Load("C:\\TWO.ICO"));
  EXPECT_EQ(Grid(), expected);
}

TEST_F(IconFileTest, WriteThenReadGivesTheSameCellsAndAWhiteFrame) {
  FillPattern();
  std::vector<uint8_t> expected = Grid();
  // Covers cells 0 and 33 in both directions, so it holds whether the grid is stored by rows or by
  // columns. The corners are simply set twice.
  for (int i = 0; i < kGridSide; ++i) {
    expected[static_cast<size_t>(i * kGridSide)] = 15;
    expected[static_cast<size_t>(i * kGridSide + 33)] = 15;
    expected[static_cast<size_t>(i)] = 15;
    expected[static_cast<size_t>(33 * kGridSide + i)] = 15;
  }
  Save("PATTERN.ICO");
  // Wipes out the pattern, so that a match must come from the file and not from cells left over.
  std::fill(std::begin(icon.IconGrid), std::end(icon.IconGrid), uint8_t{9});
  ASSERT_TRUE(Load("C:\\PATTERN.ICO"));
  EXPECT_EQ(Grid(), expected);
}

TEST_F(IconFileTest, RejectedFilesLeaveIconGridUnchanged) {
  struct Case {
    const char* what;
    std::string name;
    Bytes bytes; // not written when the name is to be missing or a directory
  };
  const Bytes text = {'H', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '\n'};
  // Only the bytes 0, 0, 1, 0 at the start pass the test. The three-byte file agrees as far as it
  // goes and is still refused, because the fourth byte is not there.
  const std::vector<Case> kCases = {
      {"cursor file", "CURSOR.CUR", IconBytes({{2, 2}})},
      {"first byte differs", "FIRST.ICO", IconBytes({{0, 1}})},
      {"fourth byte differs", "FOURTH.ICO", IconBytes({{3, 1}})},
      {"text file", "README.TXT", text},
      {"empty file", "EMPTY.ICO", {}},
      {"three bytes", "THREE.ICO", {0, 0, 1}},
      {"missing file", "MISSING.ICO", {}},
      {"directory", "FOLDER.ICO", {}},
  };
  fs::create_directory(HostFile("FOLDER.ICO"));
  for (const Case& c : kCases)
    if (c.name != "MISSING.ICO" && c.name != "FOLDER.ICO") Put(c.name, c.bytes);
  FillPattern();
  // Taken once, before all the loads, so a change made by any refused file shows.
  const std::vector<uint8_t> before = Grid();
  for (const Case& c : kCases) {
    EXPECT_FALSE(Load("C:\\" + c.name)) << c.what;
    EXPECT_EQ(Grid(), before) << c.what;
  }
}

TEST_F(IconFileTest, EveryReadClosesItsFile) {
  // More loads in one run than files may be open at once.
  Put("GOOD.ICO", IconBytes());
  Put("CURSOR.CUR", IconBytes({{2, 2}}));
  Put("SHORT.ICO", {0, 0, 1, 0});
  // Three ways through the reader, 40 times each: a whole file, one refused by the four-byte test
  // and one that ends right after it. A handle kept open on any of them would use up the supply.
  Run([] {
    for (int i = 0; i < 40; ++i) {
      ASSERT_TRUE(ReadIconFile("C:\\GOOD.ICO")) << i;
      ASSERT_FALSE(ReadIconFile("C:\\CURSOR.CUR")) << i;
      ASSERT_TRUE(ReadIconFile("C:\\SHORT.ICO")) << i;
    }
  });
}

TEST_F(IconFileTest, OtherIconLayoutsAreAcceptedAndReadFromOffset126) {
  struct Case {
    const char* what;
    Bytes bytes;
  };
  // Each case changes header fields and keeps the first four bytes. Offsets 90 to 92 are palette
  // entry 7, since 62 + 7 * 4 = 90. The expected cells are the same every time, because the pixels
  // are taken as 4-bit and from 126 whatever the header says.
  const std::vector<Case> kCases = {
      {"16 x 16", IconBytes({{6, 16}, {7, 16}, {26, 16}, {30, 32}, {126, 0x41}})},
      {"2 colours", IconBytes({{8, 2}, {36, 1}, {126, 0x41}})},
      {"several images", IconBytes({{4, 3}, {126, 0x41}})},
      {"another palette", IconBytes({{90, 0xC0}, {91, 0xC0}, {92, 0xC0}, {126, 0x41}})},
  };
  for (const Case& c : kCases) {
    Put("OTHER.ICO", c.bytes);
    FillPattern();
    ASSERT_TRUE(Load("C:\\OTHER.ICO")) << c.what;
    EXPECT_EQ(GridCell(1, 32), 1) << c.what;
    EXPECT_EQ(GridCell(2, 32), 4) << c.what;
    EXPECT_EQ(GridCell(3, 32), 15) << c.what;
    EXPECT_EQ(GridCell(16, 16), 15) << c.what;
  }
}

TEST_F(IconFileTest, ShortFilesThatPassTheTestLoadWhiteWhereNoByteReaches) {
  Bytes header_only(IconFileHeader, IconFileHeader + 60);
  Bytes ten_pixel_bytes(IconFileHeader, IconFileHeader + kIconFileHeaderSize);
  ten_pixel_bytes.resize(kIconFileHeaderSize + 10, 0x00); // cells 1..20 of row 32 black
  struct Case {
    const char* what;
    Bytes bytes;
    int black_cells; // of row 32, from the left
  };
  // Ten zero bytes hold two cells each, hence 20 black cells from the left of the bottom row.
  // Passing the four-byte test is enough to be accepted; what the file lacks becomes white instead
  // of keeping the old pattern.
  const std::vector<Case> kCases = {
      {"the four bytes alone", {0, 0, 1, 0}, 0},
      {"ends in the header", header_only, 0},
      {"ends after ten pixel bytes", ten_pixel_bytes, 20},
  };
  for (const Case& c : kCases) {
    Put("SHORT.ICO", c.bytes);
    FillPattern();
    ASSERT_TRUE(Load("C:\\SHORT.ICO")) << c.what;
    // Runs over 0 to 33, so the frame is checked for white as well.
    for (int col = 0; col < kGridSide; ++col) {
      for (int row = 0; row < kGridSide; ++row) {
        const bool black = row == 32 && col >= 1 && col <= c.black_cells;
        ASSERT_EQ(GridCell(col, row), black ? 0 : 15) << c.what << " " << col << "," << row;
      }
    }
  }
}

TEST_F(IconFileTest, ALoadIsJudgedByItsOwnOperationsOnly) {
  Put("GOOD.ICO", IconBytes({{126, 0x41}}));
  bool accepted = false;
  Run([&] {
    // The failed open leaves an error behind on purpose. ReadIconFile must not take it for one of
    // its own and refuse a good file.
    DosResetResult();
    DosOpen("C:\\NOFILE.ICO", 1); // an earlier failure
    // The lower-case path has to find GOOD.ICO, as DOS names do not depend on case.
    accepted = ReadIconFile("c:\\good.ico");
  });
  EXPECT_TRUE(accepted);
  EXPECT_EQ(GridCell(1, 32), 1);
}

} // namespace
} // namespace kelta
