// Quick DOS's interpreter on a POSIX host: the PATH lookup, the terminal or terminal window it
// runs on, and the explanation when it cannot start.
#include "platform/posix/dos_shell.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

namespace kelta {

namespace {

constexpr const char* kTerminalEmulator = "x-terminal-emulator";
constexpr std::string_view kPressEnter = "Press Enter to return to Kelta...";

bool IsRunnable(const std::string& path) {
  struct stat st = {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

void WriteAllTo(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text.remove_prefix(static_cast<size_t>(n));
  }
}

// Why program cannot be run, or empty when it can.
std::string WhyNotRunnable(const std::string& program, const std::string& path) {
  if (program.empty()) return "COMSPEC names no program";
  if (path.empty()) {
    if (program.find('/') == std::string::npos) return program + " was not found in PATH";
    return program + ": " + std::strerror(ENOENT);
  }
  if (!IsRunnable(path)) {
    struct stat st = {};
    const int error = stat(path.c_str(), &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : EACCES;
    return path + ": " + std::strerror(error);
  }
  return {};
}

// Runs argv on the terminal and waits for it; answers why it did not start, or empty.
std::string Spawn(const std::vector<std::string>& args, const HostTerminal& terminal) {
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (const auto& arg : args)
    argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  int report[2] = {-1, -1}; // the child writes exec's errno here; a clean exec closes it
  if (pipe2(report, O_CLOEXEC) != 0) return std::strerror(errno);
  std::fflush(stdout);
  std::fflush(stderr);
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  // As system() does: Ctrl+C and Ctrl+\ on the terminal are the program's, not Kelta's.
  struct sigaction saved_int = {};
  struct sigaction saved_quit = {};
  sigaction(SIGINT, &ignore, &saved_int);
  sigaction(SIGQUIT, &ignore, &saved_quit);
  const pid_t child = fork();
  if (child == 0) {
    struct sigaction standard = {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTTOU, SIGTTIN, SIGTSTP, SIGPIPE})
      sigaction(sig, &standard, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    const int fds[3] = {terminal.in, terminal.out, terminal.err};
    for (int i = 0; i < 3; ++i)
      if (fds[i] != i) dup2(fds[i], i);
        // The window system's connection and the rest are not the child's business.
#ifdef __linux__
    const bool marked = close_range(3, ~0u, CLOSE_RANGE_CLOEXEC) == 0;
#else
    const bool marked = false;
#endif
    for (int fd = 3; !marked && fd < 1024; ++fd)
      fcntl(fd, F_SETFD, FD_CLOEXEC);
    execv(argv[0], argv.data());
    const int error = errno;
    WriteAllTo(report[1], std::string_view(reinterpret_cast<const char*>(&error), sizeof error));
    _exit(127);
  }
  close(report[1]);
  std::string why;
  if (child < 0) {
    why = std::strerror(errno);
  } else {
    int error = 0;
    ssize_t n = 0;
    while ((n = read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
    }
    if (n == static_cast<ssize_t>(sizeof error)) why = args[0] + ": " + std::strerror(error);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }
  close(report[0]);
  sigaction(SIGINT, &saved_int, nullptr);
  sigaction(SIGQUIT, &saved_quit, nullptr);
  return why;
}

// The reason on the terminal, then a wait for Enter (or the end of the input).
void ExplainAndWait(const std::string& why, const HostTerminal& terminal) {
  WriteAllTo(terminal.out, "Quick DOS could not start the command interpreter: " + why + "\n");
  WriteAllTo(terminal.out, kPressEnter);
  tcflush(terminal.in, TCIFLUSH); // keys typed before the message do not answer it
  char ch = 0;
  for (;;) {
    const ssize_t n = read(terminal.in, &ch, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || ch == '\n' || ch == '\r') break;
  }
  WriteAllTo(terminal.out, "\n");
}

// The job-control shell gave the terminal to another job: reading it would stop Kelta.
bool InBackground(const HostTerminal& terminal) {
  const pid_t foreground = tcgetpgrp(terminal.in);
  return foreground > 0 && foreground != getpgrp();
}

} // namespace

void WriteEvenInBackground(int fd, std::string_view text) {
  sigset_t ttou;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  sigset_t saved;
  sigprocmask(SIG_BLOCK, &ttou, &saved);
  WriteAllTo(fd, text);
  sigprocmask(SIG_SETMASK, &saved, nullptr);
}

void OpenMissingStandardFds() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int null_fd = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (null_fd >= 0 && null_fd != fd) {
      dup2(null_fd, fd);
      close(null_fd);
    }
  }
}

HostTerminal ProcessTerminal() {
  HostTerminal terminal;
  const char* path = std::getenv("PATH");
  terminal.path_env = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  return terminal;
}

std::string FindProgram(const std::string& name, const std::string& path_env) {
  if (name.empty()) return {};
  if (name.find('/') != std::string::npos) return name;
  size_t start = 0;
  for (;;) {
    const size_t end = path_env.find(':', start);
    std::string dir = path_env.substr(start, end == std::string::npos ? end : end - start);
    if (dir.empty()) dir = ".";
    std::string candidate = dir.append("/").append(name);
    if (IsRunnable(candidate)) return candidate;
    if (end == std::string::npos) return {};
    start = end + 1;
  }
}

bool CanRunInteractive(const HostTerminal& terminal) {
  return isatty(terminal.in) || !FindProgram(kTerminalEmulator, terminal.path_env).empty();
}

void RunInteractive(const std::string& program, const HostTerminal& terminal) {
  const std::string path = FindProgram(program, terminal.path_env);
  const std::string why = WhyNotRunnable(program, path);
  if (isatty(terminal.in)) {
    if (InBackground(terminal)) {
      WriteEvenInBackground(terminal.err,
                            "kelta: Quick DOS needs Kelta in the foreground of its terminal "
                            "(bring it there with fg, then press Q again)\n");
      return;
    }
    const std::string failed = why.empty() ? Spawn({path}, terminal) : why;
    if (!failed.empty()) ExplainAndWait(failed, terminal);
    return;
  }
  // Started from a menu: the interpreter gets a terminal window of its own, which shows the
  // reason itself when the interpreter cannot start.
  const std::string emulator = FindProgram(kTerminalEmulator, terminal.path_env);
  if (emulator.empty()) return;
  std::vector<std::string> args = {emulator, "-e", path};
  if (!why.empty()) {
    const std::string script = "printf 'Quick DOS could not start the command interpreter: "
                               "%s\\n%s' \"$1\" \"$2\"; read answer";
    args = {emulator, "-e", "/bin/sh", "-c", script, "kelta", why, std::string(kPressEnter)};
  }
  if (const std::string failed = Spawn(args, terminal); !failed.empty())
    WriteAllTo(terminal.err, "kelta: Quick DOS could not open a terminal window: " + failed + "\n");
}

} // namespace kelta
