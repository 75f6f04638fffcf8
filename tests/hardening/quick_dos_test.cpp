// Quick DOS where the command interpreter cannot start or has nowhere to run: a bare COMSPEC
// name is looked up in PATH, a failure is told on the terminal and waited on with Enter,
// Kelta in the background of its terminal says so instead of being stopped, and a Kelta
// started with no terminal and none to open shows a box in the editor. The terminal is a
// pseudo-terminal of the test's own.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "icon/icon_grid.h"
#include "platform/posix/dos_shell.h"
#include "platform/scancodes.h"
#include "support/kelta_run.h"

namespace kelta {
namespace {

using namespace testing;
namespace fs = std::filesystem;

bool BoxShown() {
  return PagePixel(0, 40, 230) == 15 && PagePixel(0, 31, 240) == 4;
}

// A host that can run nothing interactive: started from a menu, no terminal emulator.
class NoTerminalScript : public ScriptBackend {
 public:
  using ScriptBackend::ScriptBackend;
  bool HasTerminal() override { return false; }
};

TEST(QuickDosWithoutTerminal, ShowsABoxInTheEditorAndRunsNothing) {
  NoTerminalScript script;
  bool box_during = false;
  script.At(0.5).Key(scan::Q, 0.2);
  script.At(1.5).Check([&] { box_during = BoxShown(); });
  script.At(1.6).Key(scan::Space);
  script.At(2.0).Click(CellX(3), CellY(3)).At(2.2).Move(kOffCanvasX, kOffCanvasY);
  script.EndAt(2.5);
  RunKelta(script);
  EXPECT_TRUE(box_during);
  EXPECT_FALSE(BoxShown());
  EXPECT_TRUE(script.ProgramsRun().empty());
  EXPECT_EQ(GridCell(3, 3), 7); // the editor goes on
  EXPECT_EQ(GridCell(3, 16), 15);
}

// A scratch directory with programs for PATH, and a pseudo-terminal.
class HostShell : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string templ = (fs::temp_directory_path() / "kelta-shell-XXXXXX").string();
    ASSERT_NE(mkdtemp(templ.data()), nullptr);
    dir_ = templ;
    // Leaves a mark that it ran, with its arguments.
    MakeFile("fakeshell", "#!/bin/sh\necho \"ran $*\" > \"" + (dir_ / "mark").string() + "\"\n",
             0755);
    MakeFile("plain", "not a program\n", 0644);
    MakeFile("noshebang", "echo hi\n", 0755); // execv does not hand it to sh
    fs::create_directory(dir_ / "adir");
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0) GTEST_SKIP() << "no pseudo-terminals here";
    ASSERT_EQ(grantpt(master_), 0);
    ASSERT_EQ(unlockpt(master_), 0);
    slave_path_ = ptsname(master_);
    slave_ = open(slave_path_.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave_, 0);
    terminal_ = {slave_, slave_, slave_, "/nonexistent:" + dir_.string()};
  }
  void TearDown() override {
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
    fs::remove_all(dir_);
  }
  void MakeFile(const std::string& name, const std::string& text, mode_t mode) {
    std::ofstream(dir_ / name) << text;
    chmod((dir_ / name).c_str(), mode);
  }
  std::string Mark() {
    std::ifstream in(dir_ / "mark");
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // What the terminal shows until it shows until, or two seconds pass.
  std::string ReadTerminalUntil(const std::string& until) {
    std::string shown;
    for (int i = 0; i < 200 && shown.find(until) == std::string::npos; ++i) {
      pollfd p = {master_, POLLIN, 0};
      if (poll(&p, 1, 10) <= 0) continue;
      char buffer[256];
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n > 0) shown.append(buffer, static_cast<size_t>(n));
    }
    return shown;
  }
  // The exit status of child, or -1 when it has not ended within two seconds (then killed).
  static int WaitFor(pid_t child) {
    int status = 0;
    for (int i = 0; i < 200; ++i) {
      if (waitpid(child, &status, WNOHANG) == child) return status;
      usleep(10'000);
    }
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return -1;
  }

  fs::path dir_;
  int master_ = -1;
  int slave_ = -1;
  std::string slave_path_;
  HostTerminal terminal_;
};

TEST_F(HostShell, ABareNameIsLookedUpInPath) {
  EXPECT_EQ(FindProgram("fakeshell", terminal_.path_env), (dir_ / "fakeshell").string());
  for (const char* not_runnable : {"plain", "adir", "nosuch", ""})
    EXPECT_EQ(FindProgram(not_runnable, terminal_.path_env), "") << not_runnable;
  EXPECT_EQ(FindProgram("/bin/x", ""), "/bin/x"); // a path is taken as it is
  RunInteractive("fakeshell", terminal_);
  EXPECT_EQ(Mark(), "ran \n");
}

// Each failure is told on the terminal, and the editor comes back only after Enter.
TEST_F(HostShell, AFailureIsToldAndWaitsForEnter) {
  struct Case {
    std::string comspec;
    std::string told;
  };
  const Case cases[] = {{"nosuchshell", "nosuchshell was not found in PATH"},
                        {(dir_ / "plain").string(), "Permission denied"},
                        {(dir_ / "adir").string(), "Is a directory"},
                        {(dir_ / "noshebang").string(), "Exec format error"},
                        {(dir_ / "gone").string(), "No such file or directory"},
                        {"", "COMSPEC names no program"}};
  for (const Case& c : cases) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      RunInteractive(c.comspec, terminal_);
      _exit(0);
    }
    const std::string shown = ReadTerminalUntil("Press Enter to return to Kelta...");
    EXPECT_NE(shown.find(c.told), std::string::npos) << c.comspec << ": " << shown;
    EXPECT_NE(shown.find("Press Enter"), std::string::npos) << shown;
    usleep(50'000);
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, WNOHANG), 0) << "returned before Enter: " << c.comspec;
    ASSERT_EQ(write(master_, "\n", 1), 1);
    EXPECT_EQ(WaitFor(child), 0) << c.comspec;
  }
  EXPECT_EQ(Mark(), "");
}

// Ctrl+C and Ctrl+\ on the terminal go to its whole foreground group, Kelta with the program
// it runs: the program's to take (here it ends by them), never Kelta's, whatever the program
// does with them. Kelta's own handling is back afterwards.
TEST_F(HostShell, InterruptAndQuitKeysAreTheProgramsNotKeltas) {
  for (const char* signal_name : {"INT", "QUIT"}) {
    SCOPED_TRACE(signal_name);
    MakeFile("keys", std::string("#!/bin/sh\nkill -") + signal_name + " 0\nsleep 1\n", 0755);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      setpgid(0, 0); // the terminal's foreground group: this test stays out of it
      rlimit none = {0, 0};
      setrlimit(RLIMIT_CORE, &none);
      signal(SIGQUIT, SIG_DFL);
      signal(SIGINT, SIG_DFL);
      RunInteractive("keys", terminal_);
      struct sigaction after = {};
      sigaction(std::string(signal_name) == "INT" ? SIGINT : SIGQUIT, nullptr, &after);
      _exit(after.sa_handler == SIG_DFL ? 0 : 30);
    }
    const int status = WaitFor(child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "Kelta ended by the key's signal, or kept ignoring it: status " << status;
  }
}

// Kelta in a background job of its terminal's session: reading the terminal would stop it
// (SIGTTIN), so it says on stderr what to do and runs nothing. With the terminal's "tostop"
// set, writing to it would stop it too (SIGTTOU): the line written before Quick DOS runs
// must not.
TEST_F(HostShell, InTheBackgroundItSaysSoInsteadOfStopping) {
  int err[2];
  ASSERT_EQ(pipe(err), 0);
  const pid_t leader = fork();
  ASSERT_GE(leader, 0);
  if (leader == 0) {
    // A session whose controlling terminal is the pseudo-terminal, its leader in front.
    setsid();
    const int tty = open(slave_path_.c_str(), O_RDWR);
    if (tty < 0 || tcgetpgrp(tty) != getpgrp()) _exit(10);
    termios modes = {};
    tcgetattr(tty, &modes);
    modes.c_lflag |= TOSTOP;
    tcsetattr(tty, TCSANOW, &modes);
    const pid_t job = fork();
    if (job == 0) {
      setpgid(0, 0); // a background job
      HostTerminal terminal = {tty, tty, err[1], terminal_.path_env};
      WriteEvenInBackground(tty, "Type EXIT to return to Kelta...\n");
      RunInteractive("fakeshell", terminal);
      _exit(0);
    }
    int status = 0;
    waitpid(job, &status, WUNTRACED);
    if (WIFSTOPPED(status)) kill(job, SIGKILL);
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 20);
  }
  close(err[1]);
  EXPECT_EQ(WaitFor(leader), 0);
  std::string said(512, '\0');
  said.resize(static_cast<size_t>(std::max<ssize_t>(read(err[0], said.data(), said.size()), 0)));
  close(err[0]);
  EXPECT_NE(said.find("Quick DOS needs Kelta in the foreground"), std::string::npos) << said;
  EXPECT_EQ(Mark(), "");
}

// Started with standard input, output and error closed: each becomes /dev/null, so that no
// file opened later (the window system's connection) takes their numbers.
TEST(StandardFds, ClosedOnesBecomeDevNull) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(0);
    close(1);
    close(2);
    OpenMissingStandardFds();
    const int later = open("/dev/zero", O_RDONLY);
    struct stat null_st = {};
    stat("/dev/null", &null_st);
    int failures = later <= 2 ? 1 : 0;
    for (int fd = 0; fd <= 2; ++fd) {
      struct stat st = {};
      if (fstat(fd, &st) != 0 || st.st_rdev != null_st.st_rdev) failures |= 2;
    }
    _exit(failures);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST_F(HostShell, WithNoTerminalTheShellGetsATerminalWindow) {
  const int null = open("/dev/null", O_RDWR);
  ASSERT_GE(null, 0);
  HostTerminal menu = {null, null, null, terminal_.path_env};
  EXPECT_FALSE(CanRunInteractive(menu));
  EXPECT_TRUE(CanRunInteractive(terminal_));
  MakeFile("x-terminal-emulator",
           "#!/bin/sh\necho \"ran $*\" > \"" + (dir_ / "mark").string() + "\"\n", 0755);
  EXPECT_TRUE(CanRunInteractive(menu));
  RunInteractive("fakeshell", menu);
  EXPECT_EQ(Mark(), "ran -e " + (dir_ / "fakeshell").string() + "\n");
  close(null);
}

} // namespace
} // namespace kelta
