// Kelta's command line: the editor with its start-up options, and the export and import
// subcommands that convert without opening a window.
//   kelta [--no-intro] [--fullscreen] [--scale N | --fit] [--record RUN.kelta-rec] [FILE]
//   kelta replay RUN.kelta-rec [--speed N] [--check]
//   kelta replay RUN.kelta-rec --timelapse OUT.png|OUT.gif [--scale N] [--screen] [--fps N]
//   kelta export ICON.ICO OUT.PNG [--scale N]
//   kelta import IMAGE OUT.ICO [--dither] [--opaque]
//   kelta --help | --version
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kelta {

enum class CommandKind : uint8_t { Edit, Help, Version, Export, Import, Replay };

constexpr int kMaxWindowScale = 16;

// What the editor is asked to start with; used by start-up.
struct EditorOptions {
  std::string file; // empty: a new white icon
  bool no_intro = false;
  bool fullscreen = false;
  bool fit = false;
  int scale = 0; // 0: the window chooses
};

// What replay is asked to do with a recording.
struct ReplayRequest {
  std::string recording;
  double speed = 1;      // the window's pace, times the recorded one
  bool check = false;    // headless: compare every frame and file, exit 0 or 1
  std::string timelapse; // headless: write this APNG (.png) or GIF (.gif)
  int scale = 1;
  bool screen = false;
  int fps = 0;
};
constexpr double kMaxReplaySpeed = 1000;

struct CommandLine {
  CommandKind kind = CommandKind::Edit;
  EditorOptions editor;
  std::string record; // the editor: record the run into this file
  ReplayRequest replay;
  // export and import
  std::string input;
  std::string output; // "-": standard output (export)
  int png_scale = 1;
  bool dither = false;
  bool opaque = false; // import: transparent pixels white rather than Screen
};

// Exit codes.
constexpr int kExitOk = 0;
constexpr int kExitFileError = 1; // a file could not be read or written
constexpr int kExitUsage = 2;

// The arguments after the program's name. On a bad command line false, with a one-line error
// (without the program's name).
bool ParseCommandLine(std::span<const std::string_view> args, CommandLine& line,
                      std::string& error);

std::string UsageText();
std::string HelpText();
std::string VersionText();

// Runs a parsed command that is not the editor and answers its exit code; messages go to err.
int RunExport(const CommandLine& line, std::FILE* out, std::FILE* err);
int RunImport(const CommandLine& line, std::FILE* err);

// The editor's arguments of a command line without its --record: what a recording keeps to
// start the same run again.
std::vector<std::string> ArgsWithoutRecord(std::span<const std::string_view> args);

// The whole command line of main: parses it and runs what it asks, unless that is the editor.
// Answers the exit code, or nullopt with line.editor filled in to start the editor.
std::optional<int> RunCommandLine(int argc, const char* const* argv, CommandLine& line);

} // namespace kelta
