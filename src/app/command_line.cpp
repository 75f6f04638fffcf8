// Parsing follows the usual conventions: options anywhere, "--opt N" or "--opt=N", "--" ends
// the options, "-" is a name (standard output for export). A subcommand is the first word.
#include "app/command_line.h"

#include <charconv>
#include <cstdlib>
#include <vector>

#include "app/timelapse.h"
#include "icon/image_import.h"
#include "icon/png_export.h"
#include "platform/host_files.h"

#ifndef KELTA_VERSION
// Fallback for builds that don't define the macro: --version then prints "kelta unknown". A
// definition from outside has to be a string, since VersionText appends it to one.
#define KELTA_VERSION "unknown"
#endif

namespace kelta {

namespace {

// 64 * 1,048,576 = 67,108,864 bytes, handed to ReadHostFile as the limit by both export and
// import.
constexpr size_t kMaxInputBytes = 64u << 20; // far beyond any icon; bounds a wrong argument

// Leaves scale untouched on failure. from_chars skips no blanks and takes no plus sign, and the
// end test rejects leftovers: "4x" parses 4 but stops at the x. Empty text and a number too large
// for int both come back through ec.
bool ParseScale(std::string_view text, int max, int& scale, std::string& error) {
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < 1 || value > max) {
    error = "--scale wants a whole number from 1 to " + std::to_string(max) + ", not '" +
            std::string(text) + "'";
    return false;
  }
  scale = value;
  return true;
}

// The option's name and, for "--name=value", its value.
struct Option {
  // Both members are views into the argument itself, so an Option must not outlive it.
  std::string_view name;
  // nullopt means that there was no '=' at all; "--record=" gives a value that is present but
  // empty, and the next argument is then not taken for it.
  std::optional<std::string_view> value;
};
// Splits at the first '=' only, so "--record=a=b" gives the name "--record" and the value "a=b". A
// single-dash argument such as "-x=1" stays whole and ends up reported as unknown.
Option SplitOption(std::string_view arg) {
  const size_t eq = arg.find('=');
  if (arg.starts_with("--") && eq != std::string_view::npos)
    return {arg.substr(0, eq), arg.substr(eq + 1)};
  return {arg, std::nullopt};
}

// The combinations replay takes: a window, --check, or --timelapse with its own options.
bool CheckReplay(const ReplayRequest& replay, bool scale_given, std::string& error) {
  // An empty path stands for no time-lapse asked for, which is also the field's default.
  const bool timelapse = !replay.timelapse.empty();
  // Needed only as the place for TimelapseFormatOf's answer; what counts here is whether the name
  // is accepted, and the format itself is dropped.
  TimelapseFormat format = TimelapseFormat::Apng;
  if (replay.check && timelapse) {
    error = "--check and --timelapse cannot be used together";
  } else if (timelapse && !TimelapseFormatOf(replay.timelapse, format)) {
    error = "--timelapse writes OUT.png or OUT.gif, not '" + replay.timelapse + "'";
  } else if (!timelapse && (scale_given || replay.screen || replay.fps != 0)) {
    // fps tells by itself whether it was given, because ParseNumber accepts nothing below 1 and 0
    // is the default. The default scale of 1 is also a legal value, so that option needs the
    // separate scale_given flag.
    error = "--scale, --screen and --fps go with --timelapse";
  } else if (replay.screen && replay.scale > kMaxTimelapseScreenScale) {
    // With --screen the limit is a different one from that used when --scale was parsed. It can be
    // tested only here, after all options are read, since --screen may follow --scale.
    error = "--scale goes up to " + std::to_string(kMaxTimelapseScreenScale) + " with --screen";
  }
  // The answer is read from the message, so error must be empty on entry: text left from an
  // earlier call would make a valid replay fail.
  return error.empty();
}

// The same strict reading as ParseScale, with a lower bound and with the option's name in the
// message. out changes only on success.
bool ParseNumber(std::string_view option, std::string_view text, int min, int max, int& out,
                 std::string& error) {
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < min || value > max) {
    error = std::string(option) + " wants a whole number from " + std::to_string(min) + " to " +
            std::to_string(max) + ", not '" + std::string(text) + "'";
    return false;
  }
  out = value;
  return true;
}

bool ParseSpeed(std::string_view text, double& speed, std::string& error) {
  // strtod, as not every standard library has from_chars for doubles; no locale is set, so
  // the point is the decimal mark.
  const std::string copy(text);
  // strtod needs a terminated string, which a string_view does not promise, hence the copy above.
  // end stays null when the text is empty, and the test below checks for empty first so that it
  // never compares that null.
  char* end = nullptr;
  const double value = copy.empty() ? 0 : std::strtod(copy.c_str(), &end);
  // Written as !(value > 0) rather than value <= 0 so that "nan", which strtod accepts, is refused
  // too. "inf" fails the upper bound, and "2x" the end test.
  if (copy.empty() || end != copy.c_str() + copy.size() || !(value > 0) ||
      value > kMaxReplaySpeed) {
    error = "--speed wants a number above 0 and up to " +
            std::to_string(static_cast<int>(kMaxReplaySpeed)) + ", not '" + std::string(text) + "'";
    return false;
  }
  speed = value;
  return true;
}

// Keep this list in step with ParseValueOption: a name added here but not handled there would fall
// through to its last branch and be treated as --scale.
bool TakesValue(std::string_view name) {
  return name == "--scale" || name == "--record" || name == "--speed" || name == "--timelapse" ||
         name == "--fps";
}

// One option that takes a value, for the command it belongs to.
bool ParseValueOption(std::string_view name, std::string_view value, CommandLine& line,
                      std::string& error) {
  const bool replay = line.kind == CommandKind::Replay;
  // Passes the condition through and, when it is false, builds the message; where completes the
  // sentence "option --record is ...".
  const auto only_for = [&](bool allowed, const char* where) {
    if (!allowed) error = "option " + std::string(name) + " is " + where;
    return allowed;
  };
  if (name == "--record") {
    // These checks rely on line.kind being final, so ParseCommandLine settles the subcommand
    // before any option is read.
    if (!only_for(line.kind == CommandKind::Edit, "for the editor")) return false;
    line.record = std::string(value);
    return true;
  }
  if (name == "--speed") {
    return only_for(replay, "an option of replay") && ParseSpeed(value, line.replay.speed, error);
  }
  if (name == "--timelapse") {
    if (!only_for(replay, "an option of replay")) return false;
    line.replay.timelapse = std::string(value);
    return true;
  }
  if (name == "--fps") {
    return only_for(replay, "an option of replay") &&
           ParseNumber(name, value, 1, kMaxTimelapseFps, line.replay.fps, error);
  }
  // --scale
  if (!only_for(line.kind != CommandKind::Import, "not an option of import")) return false;
  // --scale has three destinations with a limit each: the time-lapse here, the PNG for export and
  // the window for the editor below. "kelta --scale 17" fails because the window's limit is 16.
  if (replay) return ParseNumber(name, value, 1, kMaxTimelapseScale, line.replay.scale, error);
  const bool png = line.kind == CommandKind::Export;
  return ParseScale(value, png ? kMaxPngScale : kMaxWindowScale,
                    png ? line.png_scale : line.editor.scale, error);
}

// Sorts the arguments after any subcommand into options, stored in line at once, and names,
// collected in order for the caller to count. It stops at the first error, so line may then be
// partly filled. Rules between options wait until the loop is over, which makes their order
// irrelevant.
bool ParseOptions(std::span<const std::string_view> args, CommandLine& line,
                  std::vector<std::string_view>& names, std::string& error) {
  const bool convert = line.kind == CommandKind::Export || line.kind == CommandKind::Import;
  const bool replay = line.kind == CommandKind::Replay;
  bool options_end = false;
  bool scale_given = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    // An empty argument also counts as a name. After "--" everything does, so "-- --fit" names a
    // file called "--fit".
    if (options_end || arg == "-" || !arg.starts_with("-")) {
      names.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_end = true;
      continue;
    }
    const Option option = SplitOption(arg);
    const bool takes_value = TakesValue(option.name);
    // Refuses "--fit=yes" before the name is looked at further, so an unknown option written with
    // '=' gets this message as well.
    if (option.value && !takes_value) {
      error = "option " + std::string(option.name) + " takes no value";
      return false;
    }
    const auto only_for = [&](bool allowed, const char* where) {
      if (!allowed) error = "option " + std::string(option.name) + " is " + where;
      return allowed;
    };
    if (option.name == "--no-intro" || option.name == "--fullscreen" || option.name == "--fit") {
      if (!only_for(!convert && !replay, "for the editor")) return false;
      if (option.name == "--no-intro") line.editor.no_intro = true;
      if (option.name == "--fullscreen") line.editor.fullscreen = true;
      if (option.name == "--fit") line.editor.fit = true;
    } else if (option.name == "--dither" || option.name == "--opaque") {
      if (!only_for(line.kind == CommandKind::Import, "an option of import")) return false;
      if (option.name == "--dither") line.dither = true;
      if (option.name == "--opaque") line.opaque = true;
    } else if (option.name == "--check" || option.name == "--screen") {
      if (!only_for(replay, "an option of replay")) return false;
      (option.name == "--check" ? line.replay.check : line.replay.screen) = true;
    } else if (takes_value) {
      std::string_view value;
      if (option.value) {
        value = *option.value;
      } else if (i + 1 < args.size()) {
        // The next argument is taken whatever it looks like: "--record --fit" records into a file
        // named "--fit". The increment keeps the loop from reading it again as an option.
        value = args[++i];
      } else {
        const bool named = option.name == "--record" || option.name == "--timelapse";
        error = std::string(option.name) + (named ? " wants a file name" : " wants a number");
        return false;
      }
      if (!ParseValueOption(option.name, value, line, error)) return false;
      // Set only after the value has parsed, for the two checks below that must know whether
      // --scale was given.
      if (option.name == "--scale") scale_given = true;
    } else {
      error = "unknown option '" + std::string(arg) + "'";
      return false;
    }
  }
  // Only the editor accepts --fit, so this can fail for no other command.
  if (scale_given && line.editor.fit) {
    error = "--scale and --fit cannot be used together";
    return false;
  }
  return !replay || CheckReplay(line.replay, scale_given, error);
}

// The flush is part of the test: fwrite may only have filled the buffer, and a full disk or closed
// pipe would show up later, after success had been reported.
bool WriteAllTo(std::FILE* out, std::span<const uint8_t> bytes) {
  return std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size() && std::fflush(out) == 0;
}

// For names of inputs only; RunExport words "-" as standard output itself when writing fails.
std::string Shown(const std::string& path) {
  return path == "-" ? std::string("standard input") : "'" + path + "'";
}

} // namespace

// Works in three steps: look for --help or --version, take the subcommand from the first word,
// then let ParseOptions split the rest and check the number of names. Names and paths are copied
// into strings, so line does not depend on args afterwards.
bool ParseCommandLine(std::span<const std::string_view> args, CommandLine& line,
                      std::string& error) {
  // Clears results of an earlier parse, and makes Edit the kind unless something below changes it.
  line = {};
  // --help and --version answer whatever else is there, as is usual.
  for (const std::string_view arg : args) {
    // Past "--" even "--help" is a file name. Before it the scan looks at every argument,
    // including one that would be another option's value.
    if (arg == "--") break;
    if (arg == "--help" || arg == "-h") {
      line.kind = CommandKind::Help;
      return true;
    }
    if (arg == "--version") {
      line.kind = CommandKind::Version;
      return true;
    }
  }
  std::span<const std::string_view> rest = args;
  // Only the very first word counts. To edit a file named "export", write "-- export" or
  // "./export"; the first word is then something else and the kind stays Edit.
  if (!args.empty() && (args[0] == "export" || args[0] == "import" || args[0] == "replay")) {
    line.kind = args[0] == "export"   ? CommandKind::Export
                : args[0] == "import" ? CommandKind::Import
                                      : CommandKind::Replay;
    rest = args.subspan(1);
  }
  std::vector<std::string_view> names;
  if (!ParseOptions(rest, line, names, error)) return false;
  if (line.kind == CommandKind::Edit) {
    if (names.size() > 1) {
      error = "one FILE at most, not '" + std::string(names[1]) + "' too";
      return false;
    }
    if (!names.empty()) line.editor.file = std::string(names[0]);
    return true;
  }
  if (line.kind == CommandKind::Replay) {
    if (names.size() != 1) {
      error = names.empty()
                  ? "replay wants RUN.kelta-rec"
                  : "replay wants one RUN.kelta-rec, not '" + std::string(names[1]) + "' too";
      return false;
    }
    line.replay.recording = std::string(names[0]);
    return true;
  }
  const char* what = line.kind == CommandKind::Export ? "export wants ICON.ICO and OUT.PNG"
                                                      : "import wants IMAGE and OUT.ICO";
  if (names.size() != 2) {
    // One text serves both cases: too few names get the plain sentence, three or more get ", and
    // nothing more" added.
    error = std::string(what) + (names.size() < 2 ? "" : ", and nothing more");
    return false;
  }
  line.input = std::string(names[0]);
  line.output = std::string(names[1]);
  // Import's result goes through ReplaceHostFile, which works on a named file, so "-" is refused
  // here with exit code 2 instead of being used as a name.
  if (line.kind == CommandKind::Import && line.output == "-") {
    error = "import writes an icon file, not standard output";
    return false;
  }
  return true;
}

// Shared by the full help and by the error output of RunCommandLine, so a changed option needs its
// line here as well as in HelpText.
std::string UsageText() {
  return "Usage: kelta [--no-intro] [--fullscreen] [--scale N | --fit] [--record RUN.kelta-rec] "
         "[FILE]\n"
         "       kelta replay RUN.kelta-rec [--speed N | --check]\n"
         "       kelta replay RUN.kelta-rec --timelapse OUT.png|OUT.gif [--scale N] [--screen] "
         "[--fps N]\n"
         "       kelta export ICON.ICO OUT.PNG [--scale N]\n"
         "       kelta import IMAGE OUT.ICO [--dither] [--opaque]\n"
         "       kelta --help | --version\n";
}

// The scale limits come from the constants that the parser checks, so those numbers in the help
// follow a change by themselves.
std::string HelpText() {
  return "Kelta, an editor of 32 x 32 icons in 16 colours.\n\n" + UsageText() +
         "\n"
         "  FILE              open FILE after the intro; an icon of another layout or a PNG\n"
         "                    is converted as import converts it; a new name starts a white\n"
         "                    icon that Save offers to write under that name\n"
         "  --no-intro        go straight to the editor\n"
         "  --fullscreen      start full screen (Alt+Enter toggles it)\n"
         "  --scale N         show every screen pixel as N x N window pixels (1 to " +
         std::to_string(kMaxWindowScale) +
         ")\n"
         "  --fit             fill the window or screen, keeping the pixels sharp\n"
         "  --record RUN      record the run into RUN, to replay it exactly\n"
         "  replay            show a recorded run in a window at its own pace (--speed N\n"
         "                    times faster; Esc ends it); --check replays it without a\n"
         "                    window and exits 0 when every frame and file matches, 1 with\n"
         "                    the time and the first difference; --timelapse writes an\n"
         "                    animated PNG or GIF of the picture, a frame a change (--fps N:\n"
         "                    N a second), 32N x 32N with --scale N, the whole screen with\n"
         "                    --screen\n"
         "  export            write ICON.ICO as a paletted PNG in the 16 display colours,\n"
         "                    32 x 32, or 32N x 32N with --scale N (1 to " +
         std::to_string(kMaxPngScale) +
         "); OUT.PNG '-' is\n"
         "                    standard output; Screen and Inverse pixels are transparent\n"
         "  import            turn a PNG or an icon file of any layout into a Kelta icon\n"
         "                    file of 766 bytes; --dither spreads the error of colours that\n"
         "                    are not among the 16; pixels less than half opaque become\n"
         "                    Screen, and a picture that is not square is fitted inside\n"
         "                    32 x 32 with Screen beside it; --opaque makes them white\n"
         "  --help, -h        show this help\n"
         "  --version         show the version\n\n"
         "In the editor, keys 7 and 8 choose the inks Screen (transparent) and Inverse as\n"
         "pen and background colour, Alt+7 and Alt+8 as background only; a click on the\n"
         "pen-colour box steps through them (right click: the background).\n\n"
         "Keys of Kelta's own in the editor, beside those its help panel lists:\n"
         "  P, Alt+P          take the pen colour (with Alt the background colour) from the\n"
         "                    cell under the pointer, or under the cursor off the canvas\n"
         "  H, V, O           flip the picture left-right, top-bottom; turn it a quarter\n"
         "                    clockwise\n"
         "  Ctrl+C, Ctrl+V    copy the picture to the desktop's clipboard as a PNG; paste a\n"
         "                    picture from it, converted as import converts it\n"
         "  Ctrl+Z, Ctrl+Y    undo, redo\n"
         "  Alt+Enter         full screen and back\n"
         "A file dropped on the window opens as FILE does.\n\n"
         "Exit status: 0 done, 1 a file could not be read or written, no window could be\n"
         "opened or a replay differs, 2 a bad command line.\n";
}

std::string VersionText() {
  return std::string("kelta ") + KELTA_VERSION + "\n";
}

// The streams are parameters so that a caller can pass others than stdout and stderr. Reading,
// encoding and writing each leave their reason in error, and any failure ends in one message and
// kExitFileError.
int RunExport(const CommandLine& line, std::FILE* out, std::FILE* err) {
  std::vector<uint8_t> bytes;
  std::string error;
  IconPixels pixels;
  bool converted = false;
  // The order matters: decoding runs only on bytes that were read, and error holds the reason of
  // whichever step failed. converted is required by OpenIconBytes but makes no difference to an
  // export.
  if (!ReadHostFile(line.input, kMaxInputBytes, bytes, error) ||
      !OpenIconBytes(bytes, pixels, converted, error)) {
    std::fprintf(err, "kelta: cannot read %s: %s\n", Shown(line.input).c_str(), error.c_str());
    return kExitFileError;
  }
  const std::vector<uint8_t> png = EncodeIconPng(pixels, line.png_scale);
  // An empty result is the encoder's sign of failure. Testing it first keeps an existing output
  // file from being replaced by nothing.
  bool written = !png.empty();
  if (!written) {
    error = "the PNG could not be made";
  } else if (line.output == "-") {
    written = WriteAllTo(out, png);
    // WriteAllTo gives no reason, unlike ReplaceHostFile, which fills in error itself.
    if (!written) error = "write error";
  } else {
    written = ReplaceHostFile(line.output, png, error);
  }
  if (!written) {
    const std::string to = line.output == "-" ? "standard output" : "'" + line.output + "'";
    std::fprintf(err, "kelta: cannot write %s: %s\n", to.c_str(), error.c_str());
    return kExitFileError;
  }
  return kExitOk;
}

// Writes to no standard output, hence the single stream. The output file is touched only after the
// whole input has been read and converted, so a bad picture leaves an existing icon as it was.
int RunImport(const CommandLine& line, std::FILE* err) {
  std::vector<uint8_t> bytes;
  std::string error;
  ImportResult result;
  if (!ReadHostFile(line.input, kMaxInputBytes, bytes, error) ||
      !ImportImage(bytes, {.dither = line.dither, .opaque = line.opaque}, result, error)) {
    std::fprintf(err, "kelta: cannot read %s: %s\n", Shown(line.input).c_str(), error.c_str());
    return kExitFileError;
  }
  const auto file = EncodeIconFile(result.pixels);
  if (!ReplaceHostFile(line.output, file, error)) {
    std::fprintf(err, "kelta: cannot write '%s': %s\n", line.output.c_str(), error.c_str());
    return kExitFileError;
  }
  return kExitOk;
}

std::optional<int> RunCommandLine(int argc, const char* const* argv, CommandLine& line) {
  // Views into argv, valid for as long as argv is; the loop starts at 1 to skip the program's
  // name.
  std::vector<std::string_view> args;
  for (int i = 1; i < argc; ++i)
    args.emplace_back(argv[i]);
  std::string error;
  if (!ParseCommandLine(args, line, error)) {
    std::fprintf(stderr, "kelta: %s\n%s", error.c_str(), UsageText().c_str());
    return kExitUsage;
  }
  switch (line.kind) {
  case CommandKind::Help:
    std::fputs(HelpText().c_str(), stdout);
    // Flushed here so that help sent to a full disk or a closed pipe gives exit code 1 rather than
    // a false success.
    return std::fflush(stdout) == 0 ? kExitOk : kExitFileError;
  case CommandKind::Version:
    std::fputs(VersionText().c_str(), stdout);
    return std::fflush(stdout) == 0 ? kExitOk : kExitFileError;
  case CommandKind::Export:
    return RunExport(line, stdout, stderr);
  case CommandKind::Import:
    return RunImport(line, stderr);
  // Both need a window or a run of the program, so they go back to the caller as nullopt;
  // line.kind tells which of the two it is.
  case CommandKind::Edit:
  case CommandKind::Replay:
    break;
  }
  return std::nullopt;
}

// Drops both spellings of the option and keeps the rest in order: "--record a.kelta-rec --fit
// x.ico" becomes "--fit x.ico". It returns owned strings, so the result may outlive args.
std::vector<std::string> ArgsWithoutRecord(std::span<const std::string_view> args) {
  std::vector<std::string> kept;
  bool options_end = false;
  for (size_t i = 0; i < args.size(); ++i) {
    // The "--" itself is kept, since without it a following name such as "--record" would be read
    // as an option when the arguments are parsed again.
    if (args[i] == "--") options_end = true;
    if (!options_end && args[i] == "--record") {
      // If --record is the last argument this steps past the end, and the loop's condition then
      // simply stops it.
      ++i; // and its value
      continue;
    }
    if (!options_end && args[i].starts_with("--record=")) continue;
    kept.emplace_back(args[i]);
  }
  return kept;
}

} // namespace kelta
