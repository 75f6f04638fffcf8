// Running Quick DOS's command interpreter from a windowed host: on the terminal Kelta was
// started from, or, when it was started with none (from a menu), in a terminal window of the
// desktop's choosing (Debian's x-terminal-emulator). A program that cannot start says why on
// the terminal and waits for Enter, so the editor never comes back without a word. POSIX only;
// the windowed backends call it.
#pragma once

#include <string>
#include <string_view>

namespace kelta {

// The terminal an interactive program runs on, and the PATH it is looked up in.
struct HostTerminal {
  int in = 0;
  int out = 1;
  int err = 2;
  std::string path_env;
};

// Makes each of standard input, output and error that is closed /dev/null, before anything
// else opens a file: a descriptor opened later would take its number, and what Kelta writes
// to standard output would go into it (the window system's connection, say).
void OpenMissingStandardFds();

// Writes text to fd even from a background job of a terminal with "tostop" set, which would
// stop the writer (with its window hidden, during Quick DOS) until someone brought it back.
void WriteEvenInBackground(int fd, std::string_view text);

// Kelta's own standard input, output and error, and its PATH.
HostTerminal ProcessTerminal();

// The executable file a bare program name stands for, searched as a shell searches PATH (an
// empty entry is the current directory); a name with a slash is taken as it is. Empty when
// nothing there can be run.
std::string FindProgram(const std::string& name, const std::string& path_env);

// Whether an interactive program can be run at all: a terminal on standard input, or a
// terminal window to open.
bool CanRunInteractive(const HostTerminal& terminal);

// Runs program interactively and returns when it ends. Kelta in the background of a
// job-control shell says on standard error that Quick DOS needs it in the foreground and runs
// nothing, instead of being stopped by the terminal. Ctrl+C and Ctrl+\ on the terminal are the
// program's, not Kelta's: Kelta ignores them until it ends.
void RunInteractive(const std::string& program, const HostTerminal& terminal);

} // namespace kelta
