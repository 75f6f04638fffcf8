// The intro and its start-up resources: how it ends (keys, buttons), the credits pulse, the
// sliding pictures, the sparkles, the pictures read from the program's own file and the
// message when they cannot be read, and the buffers' life cycle.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/intro.h"
#include "canvas/colors.h"
#include "dialogs/selector_views.h"
#include "platform/devices.h"
#include "platform/scancodes.h"
#include "support/case_names.h"
#include "support/kelta_run.h"
#include "support/screen_fixture.h"
#include "ui/input.h"

namespace kelta {
namespace {

using testing::CellPixel;
using testing::IconCells;
using testing::PageCopy;
using testing::RunInGraphics;
using testing::RunKelta;
using testing::RunKeltaWithIntro;

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kGrey = 0x828282; // (32, 32, 32) in 6-bit components
constexpr double kAfterFade = 1.0;   // the fade-in is over well before this

ScriptOptions WithPictures() {
  ScriptOptions options;
  options.own_executable = KELTA_BINARY;
  return options;
}

// A pixel of an image in the graphics library's layout.
int ImagePixel(const uint8_t* image, int x, int y) {
  int width = image[0] + 256 * image[1] + 1;
  int slice = (width + 7) / 8;
  const uint8_t* row = image + 4 + y * 4 * slice;
  int color = 0;
  for (int plane = 0; plane < 4; ++plane) {
    if (row[(3 - plane) * slice + x / 8] & (0x80 >> (x & 7))) color |= 1 << plane;
  }
  return color;
}

bool IntroBuffersReleased() {
  for (int i = 1; i <= 4; ++i) {
    if (intro.SparkleImage[i] != nullptr) return false;
  }
  return intro.TopPicture == nullptr && intro.BottomPicture == nullptr;
}

// ---- Ending the intro ----

struct KeyCase {
  const char* name;
  uint8_t scan;
  uint8_t ch; // 0: an extended key (0, then its scan code)
  int exit_code;
};

void PrintTo(const KeyCase& c, std::ostream* os) {
  *os << c.name;
}

class IntroKey : public ::testing::TestWithParam<KeyCase> {};

TEST_P(IntroKey, EscEndsTheProgramAndOtherKeysStartTheEditor) {
  ScriptBackend script;
  // Held until the editor has started: its raw byte must not give a command there.
  script.At(kAfterFade).Key(GetParam().scan, 0.8, GetParam().ch);
  script.EndAt(2.2);
  EXPECT_EQ(RunKeltaWithIntro(script), GetParam().exit_code);
  EXPECT_TRUE(IntroBuffersReleased());
  if (GetParam().exit_code == 0) {
    EXPECT_FALSE(GraphicsActive());
    EXPECT_EQ(scroll_buffer.Bytes, nullptr);
    EXPECT_TRUE(script.TextLines().empty());
    return;
  }
  // The editor, with its colours; the held key gave no command (F1 would choose black).
  EXPECT_EQ(ShownColor(15), kWhite);
  EXPECT_EQ(CellPixel(1, 2), 15);
  EXPECT_EQ(colors.PenColor, 7);
  EXPECT_EQ(colors.BackColor, 7);
  EXPECT_NE(scroll_buffer.Bytes, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Keys, IntroKey,
                         ::testing::Values(KeyCase{"Esc", scan::Esc, 27, 0},
                                           KeyCase{"Enter", scan::Enter, 13, -1},
                                           KeyCase{"Space", scan::Space, ' ', -1},
                                           KeyCase{"Letter", scan::K, 'k', -1},
                                           KeyCase{"F1", scan::F1, 0, -1}),
                         testing::CaseName());

struct ButtonCase {
  const char* name;
  uint16_t mask;
  int exit_code;
};

void PrintTo(const ButtonCase& c, std::ostream* os) {
  *os << c.name;
}

class IntroButton : public ::testing::TestWithParam<ButtonCase> {};

TEST_P(IntroButton, RightOrMiddleEndsTheProgramAndLeftStartsTheEditor) {
  ScriptBackend script;
  script.At(kAfterFade).Click(300, 250, GetParam().mask, 0.3);
  script.EndAt(2.0);
  EXPECT_EQ(RunKeltaWithIntro(script), GetParam().exit_code);
  EXPECT_TRUE(IntroBuffersReleased());
  if (GetParam().exit_code == 0) {
    EXPECT_FALSE(GraphicsActive());
    return;
  }
  // The button still held as the editor starts paints nothing.
  EXPECT_EQ(ShownColor(15), kWhite);
  EXPECT_EQ(IconCells(), std::vector<uint8_t>(32 * 32, 15));
  EXPECT_FALSE(icon.IconModified);
}

INSTANTIATE_TEST_SUITE_P(Buttons, IntroButton,
                         ::testing::Values(ButtonCase{"Left", 1, -1}, ButtonCase{"Right", 2, 0},
                                           ButtonCase{"Middle", 4, 0},
                                           ButtonCase{"LeftAndRight", 3, 0}),
                         testing::CaseName());

TEST(Intro, ALeftClickLeavesItsButtonInMouseStateAndAKeyWithItInTheQueue) {
  ScriptBackend script(WithPictures());
  script.At(kAfterFade).Buttons(1).Char('x', scan::X);
  script.At(kAfterFade + 0.5).Buttons(0);
  bool returned = false;
  uint16_t buttons = 0;
  uint8_t key = 0;
  RunInGraphics(script, [&] {
    PrepareIntro();
    RunIntro();
    returned = true;
    buttons = input.MouseState.buttons;
    key = KeyPressed() ? ReadKey() : 0;
  });
  ASSERT_TRUE(returned);
  EXPECT_EQ(buttons, 1);
  EXPECT_EQ(key, 'x');
}

TEST(Intro, AKeyTypedBeforeItEndsItAfterTheFadeInAndOneSparkle) {
  ScriptBackend script(WithPictures());
  script.At(0).Key(scan::Space, 0.05, ' ');
  // While the intro shows (white is white), the last blue seen is the fade's end.
  uint32_t last_blue = 0;
  for (int k = 0; k < 300; ++k) {
    script.At(0.005 * k).Check([&] {
      if (GraphicsActive() && ShownColor(15) == kWhite) last_blue = ShownColor(2);
    });
  }
  bool returned = false;
  RunInGraphics(script, [&] {
    PrepareIntro();
    RunIntro();
    returned = true;
  });
  ASSERT_TRUE(returned);
  EXPECT_EQ(last_blue, 0x0000FFu);
  EXPECT_EQ(intro.CreditsSize, 3); // one sparkle pulses the credits twice
  EXPECT_EQ(input.MouseState.buttons, 0);
  EXPECT_FALSE(KeyPressed());
  for (int c = 0; c < 16; ++c)
    EXPECT_EQ(ShownColor(static_cast<uint8_t>(c)), kGrey) << c;
  EXPECT_TRUE(IntroBuffersReleased());
  EXPECT_NE(scroll_buffer.Bytes, nullptr);
}

// ---- What the intro draws ----

TEST(Intro, CreditsSizesBounceBetweenOneAndSevenCopiedFromPageOne) {
  ScriptBackend script(WithPictures());
  script.EndAt(30);
  std::vector<int> sizes;
  RunInGraphics(script, [&] {
    PrepareIntro();
    for (int k = 0; k < 14; ++k) {
      int n = intro.CreditsSize;
      sizes.push_back(n);
      PulseCredits();
      int band = kBandRows * (n - 1);
      int lit = 0;
      for (int y = 0; y < kBandRows; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
          int from = PagePixel(1, x, band + y);
          ASSERT_EQ(PagePixel(0, x, 100 + y), from) << n;
          ASSERT_EQ(PagePixel(0, x, intro.BandRow[n] + y), from) << n;
          lit += from != 0;
        }
      }
      EXPECT_GT(lit, 0) << "band " << n << " is empty";
      // Nothing of the copies of other sizes is left around the lower copy.
      for (int y = intro.BandRow[7] - 3; y <= intro.BandRow[1] + 16; ++y) {
        if (y >= intro.BandRow[n] && y < intro.BandRow[n] + kBandRows) continue;
        for (int x = 0; x < kScreenWidth; ++x)
          ASSERT_EQ(PagePixel(0, x, y), 0) << n << " " << y;
      }
    }
  });
  EXPECT_EQ(sizes, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 6, 5, 4, 3, 2, 1, 2}));
}

// Page 1 as the intro prepared it: band n holds the credits line at size n and nothing of
// the sizes above or below it, each drawn bold and centred as the fixture shows.
TEST(IntroScreens, EachCreditsBandHoldsItsOwnSizeOnly) {
  ScriptBackend script(WithPictures());
  script.EndAt(30);
  RunInGraphics(script, [&] {
    PrepareIntro();
    testing::ExpectPageMatchesFixture("intro_credits_bands", 1, testing::FixturePalette::Default);
  });
}

TEST(Intro, PicturesReverseAt571AndNineAndNeverLeaveTheScreen) {
  // Every clock read takes longer than a tick, so each SlidePictures makes one step.
  ScriptOptions options = WithPictures();
  options.poll_cost_us = 60'000;
  ScriptBackend script(options);
  script.EndAt(1000);
  std::vector<int> turns;
  bool by_one = true, matches = true;
  RunInGraphics(script, [&] {
    PrepareIntro();
    SetColor(0);
    // Near each end, going towards it.
    for (auto [start, step] : {std::pair{560, 1}, std::pair{20, -1}}) {
      ClearDevice();
      intro.PictureX = start;
      intro.PictureStep = step;
      int last = start, direction = step, turned = 0;
      for (int k = 0; k < 30; ++k) {
        SlidePictures();
        int x = intro.PictureX;
        by_one = by_one && (x - last == 1 || last - x == 1);
        if (x - last != direction) {
          turns.push_back(last);
          direction = -direction;
          ++turned;
        }
        last = x;
        // The pictures where they are, and black where they were.
        for (int y : {0, 35, 71}) {
          for (int dx : {0, 28, 56}) {
            matches = matches && PagePixel(0, x + dx, y) == ImagePixel(intro.TopPicture, dx, y) &&
                      PagePixel(0, 583 - x + dx, 408 + y) == ImagePixel(intro.BottomPicture, dx, y);
          }
          matches = matches && PagePixel(0, x - 1, y) == 0 && PagePixel(0, x + 57, y) == 0 &&
                    PagePixel(0, 582 - x, 408 + y) == 0 && PagePixel(0, 640 - x, 408 + y) == 0;
        }
      }
    }
  });
  EXPECT_EQ(turns, (std::vector<int>{571, 9}));
  EXPECT_TRUE(by_one);
  EXPECT_TRUE(matches);
}

TEST(Intro, ASparkleLeavesTheScreenAsItWasAlsoOverTitleLetters) {
  ScriptBackend script(WithPictures());
  script.EndAt(30);
  bool star_seen = false;
  int cx = 0, cy = 0;
  uint8_t under = 0;
  RunInGraphics(script, [&] {
    PrepareIntro();
    // A letter in the title's font and colours, and a sparkle over its edge.
    SetTextStyle(TriplexFont, HorizDir, 5);
    SetColor(6);
    OutTextXY(280, 200, "K");
    SetColor(0);
    cx = 0;
    for (int x = 280; x < 330 && cx == 0; ++x) {
      if (PagePixel(0, x, 230) == 6) cx = x;
    }
    cy = 230;
    under = PagePixel(0, cx, cy);
    // Star of size 4: yellow at its centre and at the middles of its sides, not at corners.
    const uint8_t* star = intro.SparkleImage[4];
    EXPECT_EQ(ImagePixel(star, 8, 8), 14);
    EXPECT_EQ(ImagePixel(star, 8, 0), 14);
    EXPECT_EQ(ImagePixel(star, 0, 8), 14);
    EXPECT_EQ(ImagePixel(star, 0, 0), 0);
    EXPECT_EQ(ImagePixel(star, 16, 16), 0);
    double now = static_cast<double>(script.NowMicros()) / 1e6;
    for (int k = 0; k < 100; ++k) {
      script.At(now + 0.005 * k).Check([&] {
        if (PagePixel(0, cx, cy) != under) star_seen = true;
      });
    }
    std::vector<uint8_t> before = PageCopy();
    ShowSparkle(cx, cy);
    std::vector<uint8_t> after = PageCopy();
    // The rows between the credits copies hold the title and the sparkles.
    for (int y = 117; y < intro.BandRow[7] - 3; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) {
        ASSERT_EQ(after[y * kScreenWidth + x], before[y * kScreenWidth + x]) << x << "," << y;
      }
    }
  });
  EXPECT_NE(cx, 0);
  EXPECT_EQ(under, 6);
  EXPECT_TRUE(star_seen);
}

// ---- The pictures in the program's own file ----

std::vector<uint8_t> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(Intro, ThePicturesAreTheLast4608BytesOfTheProgramFile) {
  std::vector<uint8_t> program = FileBytes(KELTA_BINARY);
  ASSERT_GT(program.size(), 4672u);
  const uint8_t* trailer = program.data() + program.size() - 4672;
  EXPECT_EQ(std::vector<uint8_t>(trailer, trailer + 64), std::vector<uint8_t>(64, 0));
  ScriptBackend script(WithPictures());
  script.EndAt(30);
  std::vector<uint8_t> top, bottom;
  RunInGraphics(script, [&] {
    PrepareIntro();
    top.assign(intro.TopPicture, intro.TopPicture + kPictureBytes);
    bottom.assign(intro.BottomPicture, intro.BottomPicture + kPictureBytes);
  });
  ASSERT_EQ(top.size(), kPictureBytes);
  // The stored bytes as they are, except the unstored pixels' colour in the bottom row.
  const uint8_t* stored[2] = {trailer + 64, trailer + 64 + kStoredPictureBytes};
  std::vector<uint8_t>* read[2] = {&top, &bottom};
  for (int p = 0; p < 2; ++p) {
    const std::vector<uint8_t>& image = *read[p];
    EXPECT_TRUE(std::equal(image.begin(), image.begin() + 4 + 71 * 32, stored[p]));
    for (int y = 0; y < kPictureHeight; ++y) {
      for (int x = 0; x < kPictureWidth; ++x) {
        int color = ImagePixel(image.data(), x, y);
        ASSERT_TRUE(color >= 7 && color <= 14) << p << ": " << x << "," << y;
        if (y == kPictureHeight - 1 && x >= 32) {
          ASSERT_EQ(color, kUnstoredPictureColor);
        }
      }
    }
  }
}

enum class OwnFileKind { Missing, Prefix, WithoutPictures };

struct OwnFileCase {
  const char* name;
  OwnFileKind kind;
  size_t bytes = 0; // for Prefix: how many of the built program's first bytes
};

void PrintTo(const OwnFileCase& c, std::ostream* os) {
  *os << c.name;
}

class OwnFile : public ::testing::TestWithParam<OwnFileCase> {};

TEST_P(OwnFile, WithoutItsPicturesKeltaSaysSoAndEndsBeforeTheIntro) {
  const OwnFileCase& c = GetParam();
  std::string path = (std::filesystem::temp_directory_path() /
                      ("kelta-own-file-" + std::to_string(getpid()) + "-" + c.name))
                         .string();
  std::filesystem::remove(path);
  std::vector<uint8_t> program = FileBytes(KELTA_BINARY);
  if (c.kind == OwnFileKind::WithoutPictures) program.resize(program.size() - 4672);
  if (c.kind == OwnFileKind::Prefix) program.resize(c.bytes);
  if (c.kind != OwnFileKind::Missing) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(program.data()),
               static_cast<std::streamsize>(program.size()));
  }
  ScriptOptions options;
  options.own_executable = path;
  ScriptBackend script(options);
  EXPECT_EQ(RunKeltaWithIntro(script), 0);
  EXPECT_EQ(script.TextLines(), (std::vector<std::string>{std::string(kOwnFileMessage)}));
  EXPECT_FALSE(GraphicsActive());
  EXPECT_EQ(colors.DacBlock[3 * 15], 0); // the intro never set its colours
  EXPECT_EQ(scroll_buffer.Bytes, nullptr);
  EXPECT_TRUE(IntroBuffersReleased());
  std::filesystem::remove(path);
}

INSTANTIATE_TEST_SUITE_P(Files, OwnFile,
                         ::testing::Values(OwnFileCase{"Missing", OwnFileKind::Missing},
                                           OwnFileCase{"Empty", OwnFileKind::Prefix, 0},
                                           OwnFileCase{"OneByteShort", OwnFileKind::Prefix, 4607},
                                           OwnFileCase{"WithoutPictures",
                                                       OwnFileKind::WithoutPictures}),
                         testing::CaseName());

// ---- Buffers ----

TEST(Intro, TheEditorKeepsScrollBufferUntilQuit) {
  ScriptBackend script;
  bool held = false;
  script.At(0.5).Check([&] { held = scroll_buffer.Bytes != nullptr && IntroBuffersReleased(); });
  script.At(0.6).Key(scan::Esc, 0.05, 27);
  EXPECT_EQ(RunKelta(script), 0);
  EXPECT_TRUE(held);
  EXPECT_EQ(scroll_buffer.Bytes, nullptr);
}

} // namespace
} // namespace kelta
