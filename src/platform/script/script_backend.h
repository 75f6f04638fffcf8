// The scripted test device: a host with no window and no person. Time is virtual (it starts
// at any time of day and advances only by polls, waits and drawing cost), input comes from a
// script of timed events, and the run ends when the script is over. It records what was
// presented, printed and run, and maps drive C: to a directory of the test's own.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/backend.h"

namespace kelta {

// Thrown when virtual time passes the script's end: unwinds the program back to the test.
struct ScriptFinished {};

struct ScriptOptions {
  uint64_t start_time_of_day_us = 12ull * 3600 * 1'000'000; // noon
  std::string root;                                         // drive C:; empty: a fresh temp dir
  std::string current_dir = "/";                            // host path under root
  std::string own_executable;                               // empty: none
  std::map<std::string, std::string> env = {{"COMSPEC", "C:\\COMMAND.COM"}};
  bool has_display = true;
  std::string no_display_reason; // what the host says when there is no display
  bool has_mouse = true;
  uint32_t poll_cost_us = 10; // virtual time each empty poll takes
  // Compare every presented frame, as built from its changed rectangles, with the whole
  // picture composed afresh (costly; for the long random runs).
  bool verify_presents = false;
};

class ScriptBackend : public Backend {
 public:
  explicit ScriptBackend(ScriptOptions options = {});
  ~ScriptBackend() override;

  // ---- Writing the script. Times are seconds of virtual time from the start. ----
  ScriptBackend& At(double seconds);    // later events start at this time
  ScriptBackend& After(double seconds); // advance the script's cursor
  ScriptBackend& KeyDown(uint8_t scan_code, bool extended = false);
  ScriptBackend& KeyUp(uint8_t scan_code, bool extended = false);
  // Press, type its character (if any) and release after hold seconds.
  ScriptBackend& Key(uint8_t scan_code, double hold = 0.05, uint8_t ch = 0);
  // Types text on a US layout, key by key, with Shift where needed.
  ScriptBackend& Type(const std::string& text, double per_key = 0.1);
  ScriptBackend& Char(uint8_t ch, uint8_t scan_code);
  ScriptBackend& Shift(uint8_t flags); // the BIOS shift-flags byte, directly
  ScriptBackend& Move(int x, int y);
  ScriptBackend& Buttons(uint16_t mask);
  ScriptBackend& Click(int x, int y, uint16_t mask = 1, double hold = 0.05);
  ScriptBackend& Close();
  ScriptBackend& Check(std::function<void()> check);
  ScriptBackend& EndAt(double seconds); // default: one second after the last event
  double Cursor() const { return cursor_s_; }

  // ---- What the run produced. ----
  const std::vector<uint32_t>& LastFrame() const { return last_frame_; }
  int Presents() const { return presents_; }
  int PresentMismatches() const { return present_mismatches_; } // with verify_presents
  const std::vector<std::string>& TextLines() const { return text_; }
  const std::vector<std::string>& ProgramsRun() const { return programs_; }
  const std::string& Root() const { return options_.root; }
  uint64_t NowMicros() const { return now_us_; }
  int PointerX() const { return pointer_x_; }
  int PointerY() const { return pointer_y_; }
  // Every place the program moved the pointer to, in order.
  const std::vector<std::pair<int, int>>& Warps() const { return warps_; }
  bool DisplayOpen() const { return display_open_; }
  // Called by RunProgram with the host path, to let a test act while "DOS" runs.
  std::function<void(const std::string&)> on_run_program;
  // The desktop's clipboard as the program reads and writes it (a test sets and reads it;
  // clipboard_refusal, when not empty, is what a write answers), and the drops waiting.
  ClipboardData clipboard;
  std::vector<uint8_t> clipboard_rgba; // the pixels the last write handed over beside its PNG
  std::string clipboard_refusal;
  std::vector<std::vector<std::string>> drops; // oldest first; the program takes the latest

  // ---- Backend ----
  bool OpenDisplay() override;
  std::string NoDisplayReason() override { return options_.no_display_reason; }
  void CloseDisplay() override;
  void Present(const Frame& frame, std::span<const ScreenRect> changed) override;
  bool PollEvent(HostEvent& event) override;
  void WaitForEvent(uint32_t timeout_us) override;
  uint64_t MonotonicMicros() override { return now_us_; }
  uint64_t TimeOfDayMicros() override;
  void WarpPointer(int x, int y) override;
  bool PointerPresent() override { return options_.has_mouse; }
  std::string HostRoot() override { return options_.root; }
  std::string HostCurrentDir() override;
  std::string OwnExecutable() override { return options_.own_executable; }
  std::optional<std::string> GetEnv(std::string_view name) override;
  void WriteText(std::string_view line) override;
  void RunProgram(const std::string& host_path) override;
  bool HasTerminal() override { return true; }
  DosHostFiles& Files() override;
  ClipboardData ReadClipboard() override { return clipboard; }
  std::string WriteClipboardPicture(std::span<const uint8_t> png,
                                    std::span<const uint8_t> rgba) override;
  std::vector<std::string> TakeDroppedFiles() override;

 private:
  struct Step {
    uint64_t at_us = 0;
    HostEvent event;
    std::function<void()> check;
  };
  void Add(HostEvent event);
  void Advance(uint64_t us);
  void RunChecksDue();

  ScriptOptions options_;
  bool own_root_ = false;
  std::vector<Step> steps_;
  size_t next_ = 0;
  double cursor_s_ = 0;
  uint64_t end_us_ = 0;
  bool end_set_ = false;
  uint64_t now_us_ = 0;
  bool display_open_ = false;
  int pointer_x_ = 320;
  int pointer_y_ = 240;
  std::vector<std::pair<int, int>> warps_;
  std::vector<uint32_t> last_frame_; // built from the changed rectangles, as a window is
  int present_mismatches_ = 0;
  int presents_ = 0;
  std::vector<std::string> text_;
  std::vector<std::string> programs_;
};

// Runs program on the scripted device from power-on (every device at its start-up state).
// Answers the program's exit code, or -1 when the script ended first.
int RunScripted(Backend& backend, const std::function<void()>& program);

// The shown picture now (palette applied), with or without the mouse pointer.
std::vector<uint32_t> CaptureScreen(bool with_pointer = false);
bool WritePng(const std::string& path, const std::vector<uint32_t>& frame);
// Any size of RGB picture, 0x00RRGGBB row by row.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint32_t>& pixels);

} // namespace kelta
