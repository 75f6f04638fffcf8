// Running Kelta on the scripted device, and reading what it shows.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/intro.h"
#include "app/main_loop.h"
#include "canvas/canvas.h"
#include "platform/graphics.h"
#include "platform/host.h"
#include "platform/script/script_backend.h"

namespace kelta::testing {

constexpr int kOffCanvasX = 12; // where start-up parks the pointer
constexpr int kOffCanvasY = 440;

// The scripted device as Kelta's host, with two changes. The program's own file is the built
// kelta, which carries the intro's pictures, unless the script names another. And for tests
// of the editor, the start-up up to the end of the intro runs on a clock of its own, on
// which a space typed at 0.1 s ends the intro: the script's clock starts when the intro is
// over, so scripts time their events from the editor's start-up, and the time of day then
// reads what the script's options say.
class KeltaHost final : public Backend {
 public:
  static constexpr uint64_t kStartUpUs = 5'000'000; // the start-up's own clock runs this long
  static constexpr uint64_t kIntroKeyUs = 100'000;
  static constexpr uint64_t kPollUs = 10;

  KeltaHost(ScriptBackend& script, bool skip_intro) : script_(script), skip_intro_(skip_intro) {}

  bool OpenDisplay() override { return script_.OpenDisplay(); }
  std::string NoDisplayReason() override { return script_.NoDisplayReason(); }
  void CloseDisplay() override { script_.CloseDisplay(); }
  void Present(const Frame& frame, std::span<const ScreenRect> changed) override {
    script_.Present(frame, changed);
  }
  bool PollEvent(HostEvent& event) override {
    if (!InStartUp()) return script_.PollEvent(event);
    if (!key_sent_ && startup_us_ >= kIntroKeyUs) {
      event = {};
      event.kind = HostEventKind::TypedChar;
      event.ch = ' ';
      event.scan = 57; // Space: no command of the editor
      key_sent_ = true;
      return true;
    }
    Spend(kPollUs);
    return false;
  }
  void WaitForEvent(uint32_t timeout_us) override {
    if (!InStartUp()) return script_.WaitForEvent(timeout_us);
    Spend(timeout_us);
  }
  uint64_t MonotonicMicros() override {
    return InStartUp() ? startup_us_ : script_.MonotonicMicros() + kStartUpUs;
  }
  uint64_t TimeOfDayMicros() override {
    constexpr uint64_t kDayUs = 86'400'000'000ULL;
    if (!InStartUp()) return script_.TimeOfDayMicros();
    return (script_.TimeOfDayMicros() + kDayUs - kStartUpUs + startup_us_) % kDayUs;
  }
  void WarpPointer(int x, int y) override { script_.WarpPointer(x, y); }
  bool PointerPresent() override { return script_.PointerPresent(); }
  DosHostFiles& Files() override { return script_.Files(); }
  std::string HostRoot() override { return script_.HostRoot(); }
  std::string HostCurrentDir() override { return script_.HostCurrentDir(); }
  std::string OwnExecutable() override {
    std::string own = script_.OwnExecutable();
    return own.empty() ? std::string(KELTA_BINARY) : own;
  }
  std::optional<std::string> GetEnv(std::string_view name) override { return script_.GetEnv(name); }
  void WriteText(std::string_view line) override { script_.WriteText(line); }
  void RunProgram(const std::string& host_path) override { script_.RunProgram(host_path); }
  bool HasTerminal() override { return script_.HasTerminal(); }
  ClipboardData ReadClipboard() override { return script_.ReadClipboard(); }
  std::string WriteClipboardPicture(std::span<const uint8_t> png,
                                    std::span<const uint8_t> rgba) override {
    return script_.WriteClipboardPicture(png, rgba);
  }
  std::vector<std::string> TakeDroppedFiles() override { return script_.TakeDroppedFiles(); }

 private:
  // The intro is over once it has released its sparkle images.
  bool InStartUp() {
    if (!skip_intro_ || intro_over_) return false;
    if (intro.SparkleImage[1] != nullptr) {
      intro_seen_ = true;
    } else if (intro_seen_) {
      intro_over_ = true;
    }
    return !intro_over_;
  }
  void Spend(uint64_t us) {
    startup_us_ += us;
    if (startup_us_ >= kStartUpUs) throw ScriptFinished{}; // the intro did not end
  }

  ScriptBackend& script_;
  bool skip_intro_;
  bool intro_seen_ = false;
  bool intro_over_ = false;
  bool key_sent_ = false;
  uint64_t startup_us_ = 0;
};

// The whole program from power-on on host; answers the exit code or -1 when the script
// ended first.
inline int RunOnHost(Backend& host) {
  ResetProgramState(); // before the host looks at the intro's buffers
  return RunScripted(host, [] { KeltaMain(); });
}

// The whole program from power-on, as `kelta` runs it, with the intro ended at once (see
// KeltaHost); answers the exit code or -1 when the script ended first.
inline int RunKelta(ScriptBackend& script) {
  KeltaHost host(script, true);
  return RunOnHost(host);
}

// The whole program as `kelta` runs it with these command-line options; the intro, unless
// --no-intro skips it, ended at once as RunKelta ends it.
inline int RunKelta(ScriptBackend& script, const EditorOptions& options) {
  KeltaHost host(script, !options.no_intro);
  ResetProgramState();
  main_loop.Options = options;
  return RunScripted(host, [] { KeltaMain(); });
}

// The same with the intro on the script's clock: the script ends it.
inline int RunKeltaWithIntro(ScriptBackend& script) {
  KeltaHost host(script, false);
  return RunOnHost(host);
}

// Graphics entered as start-up enters it, every module at its start-up state, then body, on
// the scripted device; answers what RunScripted answers.
inline int RunInGraphics(ScriptBackend& script, const std::function<void()>& body) {
  return RunScripted(script, [&] {
    ResetProgramState();
    int driver = VGA, mode = VGAHi;
    InitGraph(driver, mode, "");
    body();
  });
}

// The same on a device of its own with no events and time enough for any drawing.
inline void OnGraphicsScreen(const std::function<void()>& body) {
  ScriptBackend script;
  script.EndAt(100);
  RunInGraphics(script, body);
}

// Screen point in the middle of canvas cell (column, row).
inline int CellX(int column) {
  return 14 * column + 23;
}
inline int CellY(int row) {
  return 14 * row + 8;
}

// Colour index shown on page 0 at a point of a cell's interior.
inline int CellPixel(int column, int row) {
  return PagePixel(0, CellX(column), CellY(row));
}

inline std::vector<uint8_t> PageCopy(int page = 0) {
  const uint8_t* data = PageData(page);
  return std::vector<uint8_t>(data, data + kScreenWidth * kScreenHeight);
}

// The colours found in a rectangle of page 0.
inline std::set<int> ColorsIn(int x1, int y1, int x2, int y2) {
  std::set<int> found;
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x)
      found.insert(PagePixel(0, x, y));
  }
  return found;
}

// Every icon cell as a 32 x 32 list, row by row.
inline std::vector<uint8_t> IconCells() {
  std::vector<uint8_t> cells;
  for (int r = 1; r <= 32; ++r) {
    for (int c = 1; c <= 32; ++c)
      cells.push_back(GridCell(c, r));
  }
  return cells;
}

} // namespace kelta::testing
