// The command line: what each argument list asks for, and the kelta program itself running
// export and import: exit codes, messages, the files written and every file left alone.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "icon/icon_pixels.h"
#include "icon/png_export.h"
#include "support/case_names.h"

namespace kelta {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// ---- Parsing ----

struct ParseCase {
  const char* name;
  // These view string literals, so they stay valid after ParseCases has returned its vector.
  std::vector<std::string_view> args;
  // Left empty in the refused cases, where the test returns before comparing it.
  CommandLine want;
  const char* error = nullptr; // a part of the message when the line is refused
};

// The kind stays at CommandLine's default, so the editor cases also check that a line without a
// command word leaves it there.
CommandLine Edit(EditorOptions editor) {
  CommandLine line;
  line.editor = std::move(editor);
  return line;
}
// The default scale and dither stand for a line that gives neither option, so these cases also pin
// down what the parser fills in by itself.
CommandLine Convert(CommandKind kind, std::string in, std::string out, int scale = 1,
                    bool dither = false) {
  CommandLine line;
  line.kind = kind;
  line.input = std::move(in);
  line.output = std::move(out);
  line.png_scale = scale;
  line.dither = dither;
  return line;
}
// Recording is an addition to an editor run, not a command of its own, so the kind stays as Edit
// leaves it.
CommandLine Recorded(std::string record, EditorOptions editor = {}) {
  CommandLine line = Edit(std::move(editor));
  line.record = std::move(record);
  return line;
}
CommandLine Replay(ReplayRequest replay) {
  CommandLine line;
  line.kind = CommandKind::Replay;
  line.replay = std::move(replay);
  return line;
}
// The fields beside the kind stay at their defaults and are compared too: in help_wins the word
// export and the unknown option must leave no trace in the result.
CommandLine Kind(CommandKind kind) {
  CommandLine line;
  line.kind = kind;
  return line;
}

std::vector<ParseCase> ParseCases() {
  using K = CommandKind;
  // An accepted line gives the expected result and no error; a refused one gives an empty result
  // and a fragment of its message. Names keep to letters, digits and underscores and do not
  // repeat, as GoogleTest requires of parameterized test names.
  return {
      {"nothing", {}, Edit({})},
      {"file", {"fish.ico"}, Edit({.file = "fish.ico"})},
      {"editor_flags",
       {"--no-intro", "a.ico", "--fullscreen", "--scale", "3"},
       Edit({.file = "a.ico", .no_intro = true, .fullscreen = true, .scale = 3})},
      {"scale_equals", {"--scale=2"}, Edit({.scale = 2})},
      {"fit", {"--fit"}, Edit({.fit = true})},
      {"dash_dash_file", {"--", "--fit"}, Edit({.file = "--fit"})},
      {"file_named_export", {"./export"}, Edit({.file = "./export"})},
      {"help", {"--help"}, Kind(K::Help)},
      {"help_short", {"-h"}, Kind(K::Help)},
      {"help_wins", {"export", "--bogus", "--help"}, Kind(K::Help)},
      {"version", {"--version"}, Kind(K::Version)},
      {"export", {"export", "a.ico", "a.png"}, Convert(K::Export, "a.ico", "a.png")},
      {"export_scale",
       {"export", "--scale", "4", "a.ico", "-"},
       Convert(K::Export, "a.ico", "-", 4)},
      {"import", {"import", "a.png", "a.ico"}, Convert(K::Import, "a.png", "a.ico")},
      {"import_dither",
       {"import", "a.png", "--dither", "b.ico"},
       Convert(K::Import, "a.png", "b.ico", 1, true)},
      {"import_stdin", {"import", "-", "b.ico"}, Convert(K::Import, "-", "b.ico")},
      {"import_opaque",
       {"import", "--opaque", "a.png", "b.ico"},
       [] {
         // Convert has no parameter for opaque, so this row builds its result in a lambda that is
         // called on the spot.
         CommandLine line = Convert(K::Import, "a.png", "b.ico");
         line.opaque = true;
         return line;
       }()},
      {"export_opaque", {"export", "a", "b", "--opaque"}, {}, "--opaque is an option of import"},
      {"unknown", {"--bogus"}, {}, "unknown option '--bogus'"},
      {"unknown_short", {"-x"}, {}, "unknown option '-x'"},
      {"two_files", {"a.ico", "b.ico"}, {}, "one FILE at most"},
      {"scale_missing", {"--scale"}, {}, "--scale wants a number"},
      {"scale_zero", {"--scale", "0"}, {}, "from 1 to 16"},
      {"scale_text", {"--scale=big"}, {}, "not 'big'"},
      {"scale_and_fit", {"--scale", "2", "--fit"}, {}, "cannot be used together"},
      {"value_for_flag", {"--fit=yes"}, {}, "takes no value"},
      {"export_one_name", {"export", "a.ico"}, {}, "export wants ICON.ICO and OUT.PNG"},
      {"export_three", {"export", "a", "b", "c"}, {}, "and nothing more"},
      {"export_scale_big", {"export", "a", "b", "--scale", "33"}, {}, "from 1 to 32"},
      {"export_dither", {"export", "a", "b", "--dither"}, {}, "--dither is an option of import"},
      {"import_scale", {"import", "a", "b", "--scale", "2"}, {}, "not an option of import"},
      {"import_to_stdout", {"import", "a.png", "-"}, {}, "not standard output"},
      {"editor_flag_in_export", {"export", "a", "b", "--no-intro"}, {}, "for the editor"},
      {"record", {"--record", "r.kelta-rec", "a.ico"}, Recorded("r.kelta-rec", {.file = "a.ico"})},
      {"record_equals", {"--no-intro", "--record=r"}, Recorded("r", {.no_intro = true})},
      {"record_missing", {"--record"}, {}, "--record wants a file name"},
      {"record_in_export", {"export", "a", "b", "--record", "r"}, {}, "for the editor"},
      {"replay", {"replay", "r"}, Replay({.recording = "r"})},
      {"replay_speed", {"replay", "--speed", "2.5", "r"}, Replay({.recording = "r", .speed = 2.5})},
      {"replay_check", {"replay", "r", "--check"}, Replay({.recording = "r", .check = true})},
      {"replay_timelapse",
       {"replay", "r", "--timelapse", "o.GIF", "--scale", "8", "--fps=10"},
       Replay({.recording = "r", .timelapse = "o.GIF", .scale = 8, .fps = 10})},
      {"replay_screen",
       {"replay", "r", "--timelapse", "o.png", "--screen", "--scale", "4"},
       Replay({.recording = "r", .timelapse = "o.png", .scale = 4, .screen = true})},
      {"replay_nothing", {"replay"}, {}, "replay wants RUN.kelta-rec"},
      {"replay_two", {"replay", "a", "b"}, {}, "not 'b' too"},
      {"replay_speed_zero", {"replay", "r", "--speed", "0"}, {}, "--speed wants a number above 0"},
      {"replay_speed_text", {"replay", "r", "--speed", "fast"}, {}, "not 'fast'"},
      {"replay_check_and_timelapse",
       {"replay", "r", "--check", "--timelapse", "o.gif"},
       {},
       "cannot be used together"},
      {"replay_timelapse_jpeg", {"replay", "r", "--timelapse", "o.jpg"}, {}, "OUT.png or OUT.gif"},
      {"replay_scale_alone", {"replay", "r", "--scale", "2"}, {}, "go with --timelapse"},
      {"replay_screen_big",
       {"replay", "r", "--timelapse", "o.png", "--screen", "--scale", "5"},
       {},
       "up to 4 with --screen"},
      {"replay_fps_zero", {"replay", "r", "--timelapse", "o.png", "--fps", "0"}, {}, "from 1 to"},
      {"replay_editor_flag", {"replay", "r", "--no-intro"}, {}, "for the editor"},
  };
}

// Compared by hand, field by field: a field added to EditorOptions goes unchecked until it is
// added here as well.
bool operator==(const EditorOptions& a, const EditorOptions& b) {
  return a.file == b.file && a.no_intro == b.no_intro && a.fullscreen == b.fullscreen &&
         a.fit == b.fit && a.scale == b.scale;
}

class CommandLineParse : public ::testing::TestWithParam<ParseCase> {};

// Each row is parsed once. A refused row checks the message and stops; an accepted one compares
// the result field by field, so a new field of CommandLine needs its own line below.
TEST_P(CommandLineParse, GivesWhatTheArgumentsAsk) {
  const ParseCase& c = GetParam();
  CommandLine line;
  std::string error;
  const bool ok = ParseCommandLine(c.args, line, error);
  if (c.error != nullptr) {
    EXPECT_FALSE(ok);
    // Matching a fragment leaves the rest of the wording free to change.
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    // The message has to be a single line: the program test further down takes what follows the
    // first newline of the error output to be the usage text.
    EXPECT_EQ(error.find('\n'), std::string::npos);
    return;
  }
  ASSERT_TRUE(ok) << error;
  EXPECT_EQ(line.kind, c.want.kind);
  // GoogleTest's own templates would not find the operator== above, since argument-dependent
  // lookup does not reach into the unnamed namespace. The comparison is therefore made here and
  // its result handed over.
  EXPECT_TRUE(line.editor == c.want.editor);
  EXPECT_EQ(line.input, c.want.input);
  EXPECT_EQ(line.output, c.want.output);
  EXPECT_EQ(line.png_scale, c.want.png_scale);
  EXPECT_EQ(line.dither, c.want.dither);
  EXPECT_EQ(line.opaque, c.want.opaque);
  EXPECT_EQ(line.record, c.want.record);
  EXPECT_EQ(line.replay.recording, c.want.replay.recording);
  // Exact comparison is fine here, because 2.5 has an exact binary form.
  EXPECT_EQ(line.replay.speed, c.want.replay.speed);
  EXPECT_EQ(line.replay.check, c.want.replay.check);
  EXPECT_EQ(line.replay.timelapse, c.want.replay.timelapse);
  EXPECT_EQ(line.replay.scale, c.want.replay.scale);
  EXPECT_EQ(line.replay.screen, c.want.replay.screen);
  EXPECT_EQ(line.replay.fps, c.want.replay.fps);
}

INSTANTIATE_TEST_SUITE_P(Lines, CommandLineParse, ::testing::ValuesIn(ParseCases()),
                         testing::CaseName());

// The option goes in both its forms: "--record" takes the "r" after it along, and "--record=s"
// goes alone. After "--" the same word is a file name, so the last "--record" stays.
TEST(RecordedArgs, AreTheEditorsWithoutTheRecordingsName) {
  const std::vector<std::string_view> args = {"--record",   "r",  "--no-intro",
                                              "--record=s", "--", "--record"};
  EXPECT_EQ(ArgsWithoutRecord(args), (std::vector<std::string>{"--no-intro", "--", "--record"}));
}

// ---- The program ----

class KeltaCommand : public ::testing::Test {
 protected:
  // mkdtemp writes the unique name over the X's in place, hence the mutable string. If it fails,
  // the assertion keeps the test body from running.
  void SetUp() override {
    std::string templ = (fs::temp_directory_path() / "kelta-cli-XXXXXX").string();
    ASSERT_NE(mkdtemp(templ.data()), nullptr);
    dir_ = templ;
  }
  void TearDown() override {
    // Removing entries needs write permission on the directory, not on the files, so the owner's
    // rights are put back on the directory first and a read-only file in it is no obstacle. The
    // error_code overloads report a failed clean-up there instead of throwing.
    std::error_code ec;
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir_, ec);
  }

  // Runs kelta with the arguments (shell words) in the scratch directory; answers the exit
  // code, with its output in out_ and err_.
  int Kelta(const std::string& args) {
    // The cd happens in the shell that system starts, so the test's own working directory does not
    // move. The arguments go in unquoted: the shell splits them, and a redirection such as "<
    // fish.png" works.
    const std::string command = "cd '" + dir_.string() + "' && '" KELTA_BINARY "' " + args + " >'" +
                                (dir_ / ".out").string() + "' 2>'" + (dir_ / ".err").string() + "'";
    const int status = std::system(command.c_str());
    out_ = Read(".out");
    err_ = Read(".err");
    // Both capture files go before returning, so that Names, called before and after a run, does
    // not list them.
    fs::remove(dir_ / ".out");
    fs::remove(dir_ / ".err");
    // The -1 for a shell that did not exit normally matches none of the codes the tests expect.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // A file that cannot be opened reads as an empty string rather than failing the test, so callers
  // compare with content that is not empty or check existence separately.
  std::string Read(const std::string& name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The stream closes on return, so the bytes are in the file before the next Kelta call. The
  // parent directory must already exist.
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream out(dir_ / name, std::ios::binary);
    out << bytes;
  }
  // Turns the encoders' bytes into the string type that Read and out_ use, so that they compare
  // directly.
  static std::string Text(const auto& bytes) { return std::string(bytes.begin(), bytes.end()); }
  // The names in the scratch directory, to see that nothing was left behind.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_))
      names.push_back(entry.path().filename().string());
    // Directory iteration has no fixed order; sorting lets two listings be compared.
    // Subdirectories appear by name and are not entered.
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir_;
  // Both hold the output of the latest Kelta call and are replaced by the next.
  std::string out_;
  std::string err_;
};

// Neighbouring pixels always differ, by 7 or 8 along a row and by 3 down a column (modulo 16), so
// a picture shifted by one pixel cannot match. Column 10, row 4 gives 70 + 12 + 2 = 84, which is
// colour 4.
IconPixels Pattern() {
  IconPixels p;
  for (int r = 0; r < kIconSide; ++r)
    for (int c = 0; c < kIconSide; ++c)
      PixelAt(p, c, r) = static_cast<uint8_t>((c * 7 + r * 3 + c / 5) % 16);
  return p;
}

TEST_F(KeltaCommand, ExportThenImportGivesBackTheSame766Bytes) {
  // The expected bytes come from the encoders called directly, so the program must write exactly
  // what those functions give.
  const std::string icon = Text(EncodeIconFile(Pattern()));
  Write("fish.ico", icon);
  ASSERT_EQ(Kelta("export fish.ico fish.png"), 0) << err_;
  EXPECT_EQ(err_, "");
  EXPECT_EQ(Read("fish.png"), Text(EncodeIconPng(Pattern(), 1)));
  ASSERT_EQ(Kelta("import fish.png back.ico"), 0) << err_;
  EXPECT_EQ(Read("back.ico"), icon);
  // From standard input; and another layout than Kelta's is converted for export.
  ASSERT_EQ(Kelta("import - piped.ico < fish.png"), 0) << err_;
  EXPECT_EQ(Read("piped.ico"), icon);
  // The input is the PNG itself, so export must read it as a picture and arrive at the same bytes
  // again.
  ASSERT_EQ(Kelta("export fish.png again.png"), 0) << err_;
  EXPECT_EQ(Read("again.png"), Read("fish.png"));
  // To standard output, and larger.
  ASSERT_EQ(Kelta("export fish.ico - --scale 4"), 0) << err_;
  // Comparing the whole output also shows that nothing but the picture goes to standard output.
  EXPECT_EQ(out_, Text(EncodeIconPng(Pattern(), 4)));
  // An existing file is replaced and keeps its permissions; a link is written through.
  Write("old.ico", "precious");
  // A file newly created under the common umask 022 would get 0644, so 0640 tells the old file's
  // mode from a fresh one.
  fs::permissions(dir_ / "old.ico", fs::perms(0640));
  // The target is relative to the link's own directory, so it means the old.ico beside it.
  fs::create_symlink("old.ico", dir_ / "link.ico");
  ASSERT_EQ(Kelta("import fish.png link.ico"), 0) << err_;
  EXPECT_EQ(Read("old.ico"), icon);
  EXPECT_TRUE(fs::is_symlink(dir_ / "link.ico"));
  EXPECT_EQ(fs::status(dir_ / "old.ico").permissions(), fs::perms(0640));
}

// Screen and Inverse go out transparent and come back as they were, at any scale; with
// --opaque they come back white.
TEST_F(KeltaCommand, ExportThenImportKeepsTheInks) {
  IconPixels picture = Pattern();
  // The two diagonals never meet, since i = 31 - i has no whole solution: row 15 has its inks in
  // columns 15 and 16. That leaves 32 pixels of each ink among the ordinary colours.
  for (int i = 0; i < 32; ++i) {
    PixelAt(picture, i, i) = kScreenInk;
    PixelAt(picture, 31 - i, i) = kInverseInk;
  }
  const std::string icon = Text(EncodeIconFile(picture));
  Write("inks.ico", icon);
  // At scale 3 import has to bring the enlarged picture back to icon size without changing a
  // pixel.
  for (const char* scale : {"1", "3"}) {
    SCOPED_TRACE(scale);
    ASSERT_EQ(Kelta(std::string("export inks.ico inks.png --scale ") + scale), 0) << err_;
    ASSERT_EQ(Kelta("import inks.png back.ico"), 0) << err_;
    EXPECT_EQ(Read("back.ico"), icon);
  }
  // inks.png is the one the last pass left, at scale 3.
  ASSERT_EQ(Kelta("import --opaque inks.png opaque.ico"), 0) << err_;
  IconPixels white = picture;
  // The expected picture differs from the original in the ink pixels alone, so --opaque must not
  // touch the other colours.
  for (uint8_t& p : white)
    if (IsInk(p)) p = 15;
  EXPECT_EQ(Read("opaque.ico"), Text(EncodeIconFile(white)));
}

TEST_F(KeltaCommand, HelpVersionAndBadArguments) {
  ASSERT_EQ(Kelta("--version"), 0);
  EXPECT_EQ(out_, "kelta 2.05\n");
  ASSERT_EQ(Kelta("--help"), 0);
  EXPECT_NE(out_.find("Usage: kelta"), std::string::npos);
  EXPECT_NE(out_.find("kelta import IMAGE OUT.ICO [--dither] [--opaque]"), std::string::npos);
  // One line for each kind of mistake: an unknown option, a file too many, a name missing, and an
  // option that belongs to another command.
  for (const char* bad : {"--bogus", "a.ico b.ico", "export a.ico", "import a b --scale 2"}) {
    SCOPED_TRACE(bad);
    // Exit code 2 is for a line that is refused; a file that fails gives 1, as the next test
    // expects.
    EXPECT_EQ(Kelta(bad), 2);
    EXPECT_EQ(out_, "");
    // Searching backwards from position 0 can match only at the very start, so this is a
    // starts-with test.
    EXPECT_EQ(err_.rfind("kelta: ", 0), 0u) << err_;
    EXPECT_EQ(err_.substr(err_.find('\n') + 1), UsageText());
  }
}

TEST_F(KeltaCommand, AFileThatCannotBeReadOrWrittenLeavesOutAsItWas) {
  Write("good.png", Text(EncodeIconPng(Pattern(), 1)));
  Write("good.ico", Text(EncodeIconFile(Pattern())));
  Write("garbage.png", "not a picture at all");
  // 60 bytes keep the PNG signature and header chunk, 33 bytes together, and cut off what follows.
  // The file is thus still known as a PNG and gets another message than garbage.png.
  Write("cut.png", Read("good.png").substr(0, 60));
  fs::create_directory(dir_ / "folder");
  Write("locked.ico", "precious");
  fs::permissions(dir_ / "locked.ico", fs::perms(0444));
  const struct {
    const char* args;
    const char* out; // the file that must stay as it was (or stay absent)
    const char* message;
  } cases[] = {
      {"import missing.png out.ico", "out.ico", "cannot read 'missing.png'"},
      {"import folder out.ico", "out.ico", "is a directory"},
      {"import garbage.png out.ico", "out.ico", "neither a PNG nor an icon file"},
      {"import cut.png out.ico", "out.ico", "not a readable PNG"},
      {"import good.png nowhere/out.ico", "nowhere/out.ico", "cannot write 'nowhere/out.ico'"},
      {"import good.png folder", "folder", "is a directory"},
      {"import good.png locked.ico", "locked.ico", "read-only"},
      {"export missing.ico out.png", "out.png", "cannot read 'missing.ico'"},
      {"export garbage.png out.png", "out.png", "cannot read 'garbage.png'"},
      {"export good.ico nowhere/out.png", "nowhere/out.png", "cannot write"},
      {"export good.ico locked.ico", "locked.ico", "read-only"},
  };
  // The first pass runs with the output absent where the case allows it, the second with a file
  // already there, which must survive the failure.
  for (const bool existing : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.args) + (existing ? " over an existing file" : ""));
      // True where the test must not create the output itself: it is there already (folder,
      // locked.ico), or its directory is missing (nowhere/out.ico). Such cases run alike in both
      // passes. This has to be worked out before the Write below, which would change the answer.
      const bool fixed = fs::exists(dir_ / c.out) || !fs::exists((dir_ / c.out).parent_path());
      if (existing && !fixed) Write(c.out, "precious");
      // A directory or an absent file has no content to keep, so it gets the empty string.
      const std::string before = fs::is_regular_file(dir_ / c.out) ? Read(c.out) : "";
      // Taken after the Write, so that the prepared file counts among the names expected
      // afterwards.
      const auto names = Names();
      EXPECT_EQ(Kelta(c.args), 1);
      EXPECT_NE(err_.find(c.message), std::string::npos) << err_;
      // The first newline is also the last character, so no usage text follows here, unlike after
      // a refused line.
      EXPECT_EQ(err_.find('\n'), err_.size() - 1) << err_; // one line
      EXPECT_EQ(Names(), names); // nothing new beside it, no temporary file left
      // If the program had deleted an existing file, neither branch would run; the comparison of
      // names above reports that.
      if (fs::is_regular_file(dir_ / c.out)) {
        EXPECT_EQ(Read(c.out), before);
      } else if (!existing && !fixed) {
        EXPECT_FALSE(fs::exists(dir_ / c.out));
      }
      // Several cases share out.ico and out.png. A file left here would make the next case count
      // as fixed and skip its own preparation.
      if (existing && !fixed) fs::remove(dir_ / c.out);
    }
  }
}

} // namespace
} // namespace kelta
