// Kelta's benchmarks in a real SDL2 window (bench/run.sh starts Xvfb for them), one program
// with a subcommand per benchmark; each prints its figures one a line.
//
//   kelta_bench list               the subcommands, one a line
//   kelta_bench idle-poll [s]      CPU of a loop of polling reads (the clock among them) with
//                                  nothing happening
//   kelta_bench latency [s]        time from a key or button press to the present showing
//                                  its effect; driven from outside (xdotool), ends with Esc
//   kelta_bench startup KELTA NS   launch (CLOCK_REALTIME ns) to the program's first frame
//   kelta_bench latency-program K  the same for the program itself (pen colour box), driven
//                                  from outside with colour keys and palette clicks
//   kelta_bench drawing KELTA      drawing figures in the scripted device's virtual time
//   kelta_bench convert [KELTA]    export and import, a fresh process each
//   kelta_bench hostile-import [K] import of files built to make the decoder work for long
//   kelta_bench long-names         the selector's listing of folders of many long names
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "convert_bench.h"
#include "listing_bench.h"
#include "platform/devices.h"
#include "platform/graphics.h"
#include "platform/host.h"
#include "platform/scancodes.h"
#include "platform/sdl/sdl_backend.h"
#include "program_bench.h"

namespace kelta {

namespace {

double ProcessCpuSeconds() {
  rusage usage = {};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double SecondsArg(int argc, char** argv, double fallback) {
  if (argc < 3) return fallback;
  const double value = std::atof(argv[2]);
  return value > 0 ? value : fallback;
}

// Graphics mode with something on the screen and the pointer shown, as the program has it.
bool StartScreen(const char* name) {
  int driver = Detect;
  int mode = 0;
  InitGraph(driver, mode, "");
  if (GraphResult() != grOk) {
    std::printf("%s: no display (is DISPLAY set?)\n", name);
    return false;
  }
  SetFillStyle(SolidFill, 7);
  Bar(0, 0, kScreenWidth - 1, kScreenHeight - 1);
  SetFillStyle(SolidFill, 15);
  Bar(30, 15, 478, 463);
  SetColor(0);
  for (int k = 0; k <= 32; ++k) {
    Line(30 + 14 * k, 15, 30 + 14 * k, 463);
    Line(30, 15 + 14 * k, 478, 15 + 14 * k);
  }
  SetColor(1);
  OutTextXY(500, 20, "Kelta bench");
  MouseDriverReset();
  MouseDriverShow();
  return true;
}

// Polls like an idle main loop for a moment so that start-up presents are over. The loops
// here read the PC's clock, as a loop that times itself must: one that reads only devices
// sleeps until input comes.
void Settle(double seconds) {
  const uint64_t end = InputHost().MonotonicMicros() + static_cast<uint64_t>(seconds * 1e6);
  uint16_t buttons = 0, x = 0, y = 0;
  while (InputHost().MonotonicMicros() < end) {
    KeyboardPortRead();
    MouseDriverRead(buttons, x, y);
    DosGetTime();
  }
}

int IdlePoll(int argc, char** argv) {
  const double seconds = SecondsArg(argc, argv, 10);
  SdlBackend backend;
  AttachBackend(&backend);
  ResetMachine();
  if (!StartScreen("idle-poll")) return 1;
  Settle(0.5);
  const double cpu_start = ProcessCpuSeconds();
  const uint64_t start = backend.MonotonicMicros();
  const uint64_t end = start + static_cast<uint64_t>(seconds * 1e6);
  uint64_t reads = 0;
  uint16_t buttons = 0, x = 0, y = 0;
  while (backend.MonotonicMicros() < end) {
    KeyboardPortRead();
    MouseDriverRead(buttons, x, y);
    BiosShiftFlags();
    DosGetTime();
    ++reads;
  }
  const double wall = (backend.MonotonicMicros() - start) / 1e6;
  const double cpu = ProcessCpuSeconds() - cpu_start;
  std::printf("idle poll loop, real window: %.2f %% of one core (goal <= 0.25 %%)\n",
              100.0 * cpu / wall);
  std::printf("idle poll loop, real window: %.0f passes a second\n", reads / wall);
  CloseGraph();
  AttachBackend(nullptr);
  return 0;
}

// The window backend, noting when the first frame that shows an awaited effect is presented:
// the effect is a colour at one pixel, checked in the frame itself.
class TimedSdlBackend : public SdlBackend {
 public:
  void Present(const Frame& frame, std::span<const ScreenRect> changed) override {
    SdlBackend::Present(frame, changed);
    if (awaiting_ && frame.At(kProbeX, kProbeY) == expected_) {
      samples_.push_back(MonotonicMicros() - press_us_);
      awaiting_ = false;
    }
  }
  void Await(uint64_t press_us, uint32_t rgb) {
    press_us_ = press_us;
    expected_ = rgb;
    awaiting_ = true;
  }
  const std::vector<uint64_t>& Samples() const { return samples_; }

  static constexpr int kProbeX = 37;
  static constexpr int kProbeY = 22;

 private:
  bool awaiting_ = false;
  uint64_t press_us_ = 0;
  uint32_t expected_ = 0;
  std::vector<uint64_t> samples_;
};

double PercentileMs(std::vector<uint64_t> values, double fraction) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t index = std::min(values.size() - 1, static_cast<size_t>(fraction * values.size()));
  return values[index] / 1000.0;
}

// A loop shaped like the main loop: each pass reads the mouse and the keyboard; a new key
// press or button press paints a cell in a new colour, as painting a cell does. Presses must
// not land on that cell (the pointer would cover the probe).
int Latency(int argc, char** argv) {
  const double seconds = SecondsArg(argc, argv, 120);
  TimedSdlBackend backend;
  AttachBackend(&backend);
  ResetMachine();
  if (!StartScreen("latency")) return 1;
  const uint64_t end = backend.MonotonicMicros() + static_cast<uint64_t>(seconds * 1e6);
  uint8_t last_key = scan::Released;
  uint16_t last_buttons = 0;
  int color = 0;
  while (backend.MonotonicMicros() < end) {
    uint16_t buttons = 0, x = 0, y = 0;
    MouseDriverRead(buttons, x, y);
    const uint8_t key = KeyboardPortRead();
    if (key == scan::Esc) break;
    const bool key_pressed = key != last_key && key < scan::Released;
    const bool button_pressed = (buttons & ~last_buttons) != 0;
    last_key = key;
    last_buttons = buttons;
    if (!key_pressed && !button_pressed) continue;
    color = color % 15 + 1; // never 15: the cell starts white
    backend.Await(backend.LastPressMicros(), ShownColor(static_cast<uint8_t>(color)));
    MouseDriverHide();
    SetFillStyle(SolidFill, color);
    Bar(31, 16, 43, 28); // canvas cell (1, 1), around the probe pixel
    MouseDriverShow();
  }
  const std::vector<uint64_t>& samples = backend.Samples();
  std::printf("input to present, real window: %zu presses\n", samples.size());
  std::printf("input to present, real window: p50 %.1f ms\n", PercentileMs(samples, 0.50));
  std::printf("input to present, real window: p99 %.1f ms (goal <= 17 ms)\n",
              PercentileMs(samples, 0.99));
  std::printf("input to present, real window: max %.1f ms\n", PercentileMs(samples, 1.0));
  CloseGraph();
  AttachBackend(nullptr);
  return samples.empty() ? 1 : 0;
}

struct Command {
  const char* name;
  int (*run)(int argc, char** argv);
};

// New benchmarks add a line here (bench/run.sh runs every one but the input-driven ones).
constexpr Command kCommands[] = {
    {"idle-poll", IdlePoll},
    {"latency", Latency},
    {"startup", StartupBench}, // started by bench/run.sh with the launch time
    {"latency-program", ProgramLatencyBench},
    {"drawing", DrawingBench},
    {"recording-size", RecordingSizeBench},
    {"convert", ConvertBench},
    {"hostile-import", HostileImportBench},
    {"long-names", LongNamesBench},
};

} // namespace

} // namespace kelta

int main(int argc, char** argv) {
  const std::string_view name = argc > 1 ? argv[1] : "list";
  if (name == "list") {
    for (const kelta::Command& command : kelta::kCommands)
      std::printf("%s\n", command.name);
    return 0;
  }
  for (const kelta::Command& command : kelta::kCommands) {
    if (name == command.name) {
      const int code = command.run(argc, argv);
      std::fflush(stdout);
      return code;
    }
  }
  std::fprintf(stderr, "kelta_bench: no benchmark '%s' (try: kelta_bench list)\n", argv[1]);
  return 2;
}
