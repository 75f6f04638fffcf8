// Recording runs on the scripted device and replaying them: a replay of an unchanged
// recording matches frame for frame and file for file; a recording with one event changed,
// cut short, damaged or of another format is told apart with the time and the reason.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/replay_command.h"
#include "icon/icon_pixels.h"
#include "icon/png_export.h"
#include "platform/replay/recording.h"
#include "platform/scancodes.h"
#include "support/case_names.h"
#include "support/kelta_run.h"
#include "tools/tool_scenarios.h"

namespace kelta {
namespace {

using namespace testing;
namespace fs = std::filesystem;

std::string TempPath(const std::string& name) {
  return (fs::temp_directory_path() /
          ("kelta-replay-test-" + std::to_string(getpid()) + "-" + name))
      .string();
}

std::vector<uint8_t> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
}

// What a replay wrote on stderr, and its exit code.
struct Replayed {
  int code = -1;
  std::string said;
};
Replayed Replay(const ReplayRequest& request) {
  std::FILE* err = std::tmpfile();
  Replayed out;
  out.code = RunReplay(request, nullptr, err);
  std::rewind(err);
  char buffer[4096];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, err)) > 0)
    out.said.append(buffer, n);
  std::fclose(err);
  return out;
}
Replayed Check(const std::string& path) {
  ReplayRequest request;
  request.recording = path;
  request.check = true;
  return Replay(request);
}

// Records the scripted run into path; answers the program's exit code.
int Record(ScriptBackend& script, const std::string& path) {
  KeltaHost host(script, true);
  ResetProgramState();
  std::FILE* err = std::tmpfile();
  int code = -1;
  try {
    code = RunRecorded({}, path, {}, host, err);
  } catch (const ScriptFinished&) {
  }
  std::fclose(err);
  return code;
}

// A run through every tool, a fill, an undo, a Save, Quick DOS, a Load, a Quit cancelled,
// an undo that makes the picture the saved one again, and a Quit; the icon is saved as
// RUN.ICO in the drive's root.
void ScriptEveryThing(ScriptBackend& script) {
  script.At(0.4).Key(scan::F1 + 4, 0.05); // red
  ClickCell(script, 0.6, 3, 3);
  script.At(0.9).Key(scan::D, 0.05);
  ClickCell(script, 1.1, 2, 10);
  ClickCell(script, 1.5, 10, 10);
  script.At(2.0).Key(scan::R, 0.05);
  ClickCell(script, 2.2, 12, 2);
  ClickCell(script, 2.6, 18, 8);
  script.At(3.1).Key(scan::C, 0.05);
  ClickCell(script, 3.3, 24, 24);
  script.At(3.6).Move(45, 0); // a radius of 3 cells
  script.At(3.7).Buttons(1).At(3.85).Buttons(0);
  script.At(4.2).Key(scan::T, 0.05);
  ClickCell(script, 4.4, 2, 20);
  script.At(4.8).Key(scan::A, 0.1);
  script.At(5.1).KeyDown(scan::LeftShift);
  script.At(5.15).Key(scan::Enter, 0.05);
  script.At(5.3).KeyUp(scan::LeftShift);
  script.At(5.6).Key(scan::M, 0.05);
  ClickCell(script, 5.8, 12, 2);
  ClickCell(script, 6.1, 14, 4);
  ClickCell(script, 6.4, 20, 12);
  script.At(6.9).Key(scan::I, 0.05);
  ClickCell(script, 7.1, 2, 10);
  ClickCell(script, 7.4, 4, 10);
  ClickCell(script, 7.7, 2, 14);
  script.At(8.1).Move(kOffCanvasX, kOffCanvasY);
  script.At(8.3).Key(scan::F1 + 1, 0.05); // blue
  script.At(8.5).Key(scan::F, 0.05);      // fills at the cursor, (1, 1)
  ClickCell(script, 8.8, 30, 30);
  script.At(9.2).Move(kOffCanvasX, kOffCanvasY);
  script.At(9.4).KeyDown(scan::Ctrl); // undo the click on (30, 30)
  script.At(9.45).Key(scan::Z, 0.05, 26);
  script.At(9.6).KeyUp(scan::Ctrl);
  script.At(10.0).Key(scan::S, 0.05);
  script.At(10.5).Key(scan::F, 0.05);
  script.At(10.7).Type("run");
  script.After(0.1).Key(scan::Enter, 0.05, 13);
  script.At(12.0).Key(scan::Q, 0.1);
  script.At(13.0).Key(scan::N, 0.05); // a new icon: the saved one is unchanged, no question
  script.At(13.5).Key(scan::L, 0.05);
  script.At(14.0).Key(scan::F, 0.05);
  script.At(14.2).Type("run");
  script.After(0.1).Key(scan::Enter, 0.05, 13);
  ClickCell(script, 15.5, 5, 30);
  script.At(15.9).Move(kOffCanvasX, kOffCanvasY);
  script.At(16.2).Key(scan::Esc, 0.1);
  script.At(16.8).Key(scan::Esc, 0.05); // Cancel in the save question
  script.At(17.3).KeyDown(scan::Ctrl);  // undo the click: the picture is the one saved
  script.At(17.35).Key(scan::Z, 0.05, 26);
  script.At(17.5).KeyUp(scan::Ctrl);
  script.At(18.0).Key(scan::Esc, 0.1); // quits without a question
  script.EndAt(22);
}

class RecordedRun : public ::testing::Test {
 protected:
  void SetUp() override {
    ScriptEveryThing(script_);
    path_ = TempPath("run.kelta-rec");
    code_ = Record(script_, path_);
  }
  void TearDown() override { fs::remove(path_); }

  ScriptBackend script_;
  std::string path_;
  int code_ = -1;
};

TEST_F(RecordedRun, ReplaysWithEveryFrameAndFileAsRecordedAndTouchesNoHostFile) {
  ASSERT_EQ(code_, 0);
  const fs::path saved = fs::path(script_.Root()) / "RUN.ICO";
  ASSERT_TRUE(fs::exists(saved));
  EXPECT_EQ(script_.ProgramsRun().size(), 1u); // Quick DOS ran the shell
  const std::vector<uint8_t> picture = IconCells();
  // The replay reads the icon it loads from the recording, and writes nothing.
  fs::remove(saved);
  const Replayed replayed = Check(path_);
  EXPECT_EQ(replayed.code, 0) << replayed.said;
  EXPECT_EQ(replayed.said, "");
  EXPECT_EQ(IconCells(), picture);
  EXPECT_FALSE(fs::exists(saved));
}

// The records of a recording, each with its tag and where it lies.
struct RecordAt {
  RecordTag tag;
  size_t at;
  size_t size;
};
std::vector<RecordAt> Records(const std::vector<uint8_t>& bytes) {
  std::vector<RecordAt> out;
  RecordParser parser(bytes);
  while (!parser.AtEnd()) {
    const size_t at = parser.Offset();
    const RecordTag tag = *parser.Tag();
    EXPECT_TRUE(SkipRecordBody(parser, tag)) << parser.Error();
    if (!parser.Ok()) break;
    out.push_back({tag, at, parser.Offset() - at});
  }
  return out;
}

TEST_F(RecordedRun, WithOneEventChangedFailsWithTheTimeOfTheDifference) {
  ASSERT_EQ(code_, 0);
  RecordingHeader header;
  std::vector<uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(ReadWholeRecording(path_, header, bytes, error)) << error;
  // The move to the line's first end on (2, 10) goes to (2, 12) instead.
  bool changed = false;
  for (const RecordAt& record : Records(bytes)) {
    if (record.tag != RecordTag::Event) continue;
    RecordParser parser(std::span<const uint8_t>(bytes).subspan(record.at + 1));
    HostEvent event = parser.Event();
    if (event.kind != HostEventKind::MouseMove || event.x != CellX(2) || event.y != CellY(10))
      continue;
    event.y = CellY(12);
    RecordBuilder builder;
    builder.Tag(RecordTag::Event);
    builder.Event(event);
    bytes.erase(bytes.begin() + static_cast<long>(record.at),
                bytes.begin() + static_cast<long>(record.at + record.size));
    bytes.insert(bytes.begin() + static_cast<long>(record.at), builder.Output().begin(),
                 builder.Output().end());
    changed = true;
    break;
  }
  ASSERT_TRUE(changed);
  ASSERT_TRUE(WriteWholeRecording(path_, header, bytes, error)) << error;
  const Replayed replayed = Check(path_);
  EXPECT_EQ(replayed.code, 1);
  // The move comes at 1.1 s of the script, 6.1 s of the run's clock (the intro takes 5 s).
  EXPECT_TRUE(replayed.said.starts_with("kelta: the replay differs at 6.1")) << replayed.said;
}

TEST_F(RecordedRun, WithTheSavedFileChangedFailsNamingTheFile) {
  ASSERT_EQ(code_, 0);
  RecordingHeader header;
  std::vector<uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(ReadWholeRecording(path_, header, bytes, error)) << error;
  bool changed = false;
  for (const RecordAt& record : Records(bytes)) {
    if (record.tag != RecordTag::Commit) continue;
    bytes[record.at + record.size - 2] ^= 1; // the icon's last pixel byte, before the answer
    changed = true;
  }
  ASSERT_TRUE(changed);
  ASSERT_TRUE(WriteWholeRecording(path_, header, bytes, error)) << error;
  const Replayed replayed = Check(path_);
  EXPECT_EQ(replayed.code, 1);
  EXPECT_NE(replayed.said.find("RUN.ICO' is written with other bytes (from byte 765 of 766"),
            std::string::npos)
      << replayed.said;
}

TEST_F(RecordedRun, ThroughTheCommandLineChecksAndExitsZero) {
  ASSERT_EQ(code_, 0);
  const std::string command =
      std::string(KELTA_BINARY) + " replay '" + path_ + "' --check 2>/dev/null";
  EXPECT_EQ(std::system(command.c_str()), 0);
}

// Pillow reads every frame of an animation and its last frame equals the PNG given.
std::string PillowReadsLastFrameAs(const std::string& animation, const std::string& png) {
  const std::string script = "import sys\n"
                             "from PIL import Image, ImageSequence\n"
                             "a = Image.open(sys.argv[1])\n"
                             "frames = [f.convert('RGBA') for f in ImageSequence.Iterator(a)]\n"
                             "last = frames[-1]\n"
                             "want = Image.open(sys.argv[2]).convert('RGBA')\n"
                             "assert last.size == want.size, (last.size, want.size)\n"
                             "assert last.tobytes() == want.tobytes(), 'last frame differs'\n"
                             "print(len(frames))\n";
  const std::string py = TempPath("check.py");
  std::ofstream(py) << script;
  const std::string out = TempPath("pillow.txt");
  const std::string command =
      "/usr/bin/python3 " + py + " '" + animation + "' '" + png + "' > " + out + " 2>&1";
  const int status = std::system(command.c_str());
  std::ifstream in(out);
  std::string said((std::istreambuf_iterator<char>(in)), {});
  fs::remove(py);
  fs::remove(out);
  return status == 0 ? said : "failed: " + said;
}

TEST_F(RecordedRun, MakesATimelapseWhoseLastFrameIsTheSavedIcon) {
  ASSERT_EQ(code_, 0);
  const std::string exported = TempPath("export.png");
  const std::string command = std::string(KELTA_BINARY) + " export '" + script_.Root() +
                              "/RUN.ICO' '" + exported + "' --scale 3";
  ASSERT_EQ(std::system(command.c_str()), 0);
  for (const char* name : {"lapse.png", "lapse.gif"}) {
    SCOPED_TRACE(name);
    ReplayRequest request;
    request.recording = path_;
    request.timelapse = TempPath(name);
    request.scale = 3;
    const Replayed replayed = Replay(request);
    EXPECT_EQ(replayed.code, 0) << replayed.said;
    const std::string frames = PillowReadsLastFrameAs(request.timelapse, exported);
    // A frame a change: the clicks, each tool's cells, the fill, undo, new, load.
    EXPECT_GE(std::atoi(frames.c_str()), 10) << frames;
    if (std::getenv("KELTA_KEEP_TIMELAPSE") == nullptr) fs::remove(request.timelapse);
  }
  fs::remove(exported);
}

// What the desktop gave (a picture pasted from the clipboard, a file dropped on the window,
// a copy to the clipboard) replays from the recording: the dropped file may be gone.
TEST(Replay, TakesTheClipboardAndTheDropsFromTheRecording) {
  ScriptBackend script;
  IconPixels stripes{};
  for (int r = 0; r < kIconSide; ++r) {
    for (int c = 0; c < kIconSide; ++c)
      PixelAt(stripes, c, r) = static_cast<uint8_t>(c % 4);
  }
  script.clipboard = {ClipboardKind::Png, EncodeIconPng(stripes, 1), {}};
  const fs::path dropped = fs::path(script.Root()) / "DROP.ICO";
  IconPixels dots{};
  dots.fill(15);
  PixelAt(dots, 3, 3) = 4;
  const auto bytes = EncodeIconFile(dots);
  WriteFile(dropped.string(), std::vector<uint8_t>(bytes.begin(), bytes.end()));
  const auto ctrl = [&script](double at, uint8_t key, uint8_t ch) {
    script.At(at).KeyDown(scan::Ctrl);
    script.At(at + 0.05).Key(key, 0.05, ch);
    script.At(at + 0.15).KeyUp(scan::Ctrl);
  };
  script.At(0.5).Check([&script, dropped] { script.drops.push_back({dropped.string()}); });
  script.At(1.2).Check([] { EXPECT_EQ(GridCell(4, 4), 4); }); // the dropped icon opened
  ctrl(1.5, scan::V, 22);                                     // paste the stripes
  script.At(2.2).Check([] { EXPECT_EQ(GridCell(2, 1), 1); });
  ctrl(2.4, scan::C, 3); // copy them back
  script.At(3.0).Key(scan::Esc, 0.1);
  script.At(3.5).Key(scan::N, 0.05); // no to saving the pasted picture
  script.EndAt(5);
  const std::string path = TempPath("desktop.kelta-rec");
  ASSERT_EQ(Record(script, path), 0);
  fs::remove(dropped);
  const Replayed replayed = Check(path);
  EXPECT_EQ(replayed.code, 0) << replayed.said;
  EXPECT_EQ(GridCell(2, 1), 1); // the pasted picture, replayed
  fs::remove(path);
}

// The inks show as nothing in a timelapse, as export leaves them.
TEST(Timelapse, ShowsTheInksTransparent) {
  ScriptBackend script;
  script.At(0.4).Key(scan::Digit1 + 6, 0.05); // 7: Screen
  ClickCell(script, 0.6, 4, 4);
  script.At(1.0).Key(scan::Digit1 + 7, 0.05); // 8: Inverse
  ClickCell(script, 1.2, 5, 5);
  script.At(1.6).Move(kOffCanvasX, kOffCanvasY);
  script.At(1.8).Key(scan::S, 0.05);
  script.At(2.3).Key(scan::F, 0.05);
  script.At(2.5).Type("ink");
  script.After(0.1).Key(scan::Enter, 0.05, 13);
  script.At(4.0).Key(scan::Esc, 0.1);
  script.EndAt(6);
  const std::string path = TempPath("ink.kelta-rec");
  ASSERT_EQ(Record(script, path), 0);
  const std::string exported = TempPath("ink-export.png");
  const std::string command = std::string(KELTA_BINARY) + " export '" + script.Root() +
                              "/INK.ICO' '" + exported + "' --scale 2";
  ASSERT_EQ(std::system(command.c_str()), 0);
  ReplayRequest request;
  request.recording = path;
  request.scale = 2;
  request.timelapse = TempPath("ink.png");
  ASSERT_EQ(Replay(request).code, 0);
  const std::string frames = PillowReadsLastFrameAs(request.timelapse, exported);
  EXPECT_GE(std::atoi(frames.c_str()), 2) << frames; // to the pixel as export shows them
  fs::remove(request.timelapse);
  // A GIF has one transparent colour, which both inks take.
  request.timelapse = TempPath("ink.gif");
  ASSERT_EQ(Replay(request).code, 0);
  const std::string out = TempPath("alpha.txt");
  const std::string alpha = "/usr/bin/python3 -c \"import sys\nfrom PIL import Image\n"
                            "a = Image.open(sys.argv[1])\na.seek(a.n_frames - 1)\n"
                            "f = a.convert('RGBA')\nprint(f.getpixel((6, 6))[3], "
                            "f.getpixel((8, 8))[3], f.getpixel((2, 2))[3])\" '" +
                            request.timelapse + "' > " + out;
  ASSERT_EQ(std::system(alpha.c_str()), 0);
  std::ifstream in(out);
  std::string said((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(said, "0 0 255\n"); // Screen at (4, 4), Inverse at (5, 5), white at (2, 2)
  fs::remove(out);
  fs::remove(request.timelapse);
  fs::remove(exported);
  fs::remove(path);
}

// The figures of an animation as Pillow reads them: "frames width height total-duration-ms".
std::string PillowFigures(const std::string& animation) {
  const std::string out = TempPath("figures.txt");
  const std::string command =
      "/usr/bin/python3 -c \"import sys\nfrom PIL import Image, ImageSequence\n"
      "a = Image.open(sys.argv[1])\nd = [f.info.get('duration', 0) for f in "
      "ImageSequence.Iterator(a)]\nprint(len(d), a.size[0], a.size[1], int(sum(d)))\" '" +
      animation + "' > " + out + " 2>&1";
  std::system(command.c_str());
  std::ifstream in(out);
  std::string said((std::istreambuf_iterator<char>(in)), {});
  fs::remove(out);
  return said;
}

TEST_F(RecordedRun, MakesATimelapseOfTheScreenOrAtASteadyRate) {
  ASSERT_EQ(code_, 0);
  ReplayRequest request;
  request.recording = path_;
  request.timelapse = TempPath("screen.png");
  request.screen = true;
  ASSERT_EQ(Replay(request).code, 0);
  int frames = 0, width = 0, height = 0, ms = 0;
  std::istringstream(PillowFigures(request.timelapse)) >> frames >> width >> height >> ms;
  EXPECT_EQ(width, 640);
  EXPECT_EQ(height, 480);
  EXPECT_GT(frames, 100); // the intro, the tools' bands, the dialogs, the closing animation
  fs::remove(request.timelapse);

  // Two frames a second of the run: as long as the run from its first picture, the last
  // frame held a second.
  request.timelapse = TempPath("steady.gif");
  request.screen = false;
  request.fps = 2;
  ASSERT_EQ(Replay(request).code, 0);
  std::istringstream(PillowFigures(request.timelapse)) >> frames >> width >> height >> ms;
  EXPECT_EQ(width, 32);
  EXPECT_GE(ms, 18'000);
  EXPECT_LE(ms, 25'000);
  EXPECT_LT(frames, 20); // the same picture over several ticks is one frame
  fs::remove(request.timelapse);
}

size_t HeaderSize(const std::vector<uint8_t>& bytes) {
  RecordParser parser(bytes);
  RecordingHeader header;
  std::string error;
  EXPECT_TRUE(ParseHeader(parser, header, error)) << error;
  return parser.Offset();
}

// A run cut short anywhere after its header (a kill) replays up to there and says so.
TEST_F(RecordedRun, CutShortReplaysItsPrefixAndSaysWhereItStops) {
  ASSERT_EQ(code_, 0);
  const std::vector<uint8_t> whole = FileBytes(path_);
  const size_t header = HeaderSize(FileBytes(path_));
  for (const size_t size : {header, header + 2, header + 700, whole.size() / 2, whole.size() - 9}) {
    SCOPED_TRACE(size);
    WriteFile(path_, std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<long>(size)));
    const Replayed replayed = Check(path_);
    EXPECT_EQ(replayed.code, 0) << replayed.said;
    EXPECT_NE(replayed.said.find("before the run's end (it was cut short)"), std::string::npos)
        << replayed.said;
  }
}

struct BadRecording {
  const char* name;
  std::vector<uint8_t> (*make)(const std::vector<uint8_t>& whole, size_t header);
  const char* said;
};
void PrintTo(const BadRecording& bad, std::ostream* os) {
  *os << bad.name;
}

const BadRecording kBadRecordings[] = {
    {"Empty", [](const std::vector<uint8_t>&, size_t) { return std::vector<uint8_t>{}; },
     "not a Kelta recording"},
    {"AnIcon",
     [](const std::vector<uint8_t>&, size_t) { return std::vector<uint8_t>{0, 0, 1, 0, 1, 0}; },
     "not a Kelta recording"},
    {"CutInItsHeader",
     [](const std::vector<uint8_t>& whole, size_t header) {
       return std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<long>(header) - 3);
     },
     "its header is damaged"},
    {"OfAFormatToCome",
     [](const std::vector<uint8_t>& whole, size_t) {
       std::vector<uint8_t> bytes = whole;
       bytes[kRecordingMagic.size()] = 2;
       return bytes;
     },
     "a recording of format 2, which this Kelta (format 1) cannot replay"},
    {"WithItsRecordsDamaged",
     [](const std::vector<uint8_t>& whole, size_t header) {
       std::vector<uint8_t> bytes = whole;
       for (size_t i = header + 40; i < header + 60; ++i)
         bytes[i] ^= 0x5A;
       return bytes;
     },
     "kelta: "},
    {"WithBytesAfterItsEnd",
     [](const std::vector<uint8_t>& whole, size_t) {
       std::vector<uint8_t> bytes = whole;
       bytes.push_back(0);
       return bytes;
     },
     "bytes follow the end of its records"},
};

class RecordingRefused : public RecordedRun, public ::testing::WithParamInterface<BadRecording> {};

TEST_P(RecordingRefused, WithAClearMessageAndExitOne) {
  ASSERT_EQ(code_, 0);
  const size_t header = HeaderSize(FileBytes(path_));
  WriteFile(path_, GetParam().make(FileBytes(path_), header));
  const Replayed replayed = Check(path_);
  EXPECT_EQ(replayed.code, 1);
  EXPECT_NE(replayed.said.find(GetParam().said), std::string::npos) << replayed.said;
}

INSTANTIATE_TEST_SUITE_P(Bad, RecordingRefused, ::testing::ValuesIn(kBadRecordings),
                         testing::CaseName());

TEST(Recording, LeavesAFileThatIsNoRecordingAlone) {
  const std::string path = TempPath("FISH.ICO");
  WriteFile(path, {0, 0, 1, 0, 1, 0, 32, 32});
  ScriptBackend script;
  script.At(0.5).Key(scan::Esc, 0.1);
  KeltaHost host(script, true);
  std::FILE* err = std::tmpfile();
  EXPECT_EQ(RunRecorded({}, path, {}, host, err), 1);
  std::fclose(err);
  EXPECT_EQ(FileBytes(path), (std::vector<uint8_t>{0, 0, 1, 0, 1, 0, 32, 32}));
  fs::remove(path);
}

} // namespace
} // namespace kelta
