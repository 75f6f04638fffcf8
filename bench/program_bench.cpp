// The whole program measured: start-up to the first frame in a real window, and the drawing
// figures on the scripted device, whose clock advances by the drawing cost of the era's VGA
// card (so the figures are those a user of the PC saw, the same on any host).
#include "program_bench.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "app/main_loop.h"
#include "app/replay_command.h"
#include "canvas/canvas.h"
#include "canvas/flood_fill.h"
#include "dialogs/about_box.h"
#include "dialogs/selector_views.h"
#include "icon/undo_history.h"
#include "platform/dos.h"
#include "platform/graphics.h"
#include "platform/host.h"
#include "platform/host_values.h"
#include "platform/replay/recorder.h"
#include "platform/script/script_backend.h"
#include "platform/sdl/sdl_backend.h"
#include "ui/widgets.h"

namespace kelta {

namespace {

uint64_t RealtimeNanos() {
  timespec t = {};
  clock_gettime(CLOCK_REALTIME, &t);
  return static_cast<uint64_t>(t.tv_sec) * 1'000'000'000ULL + static_cast<uint64_t>(t.tv_nsec);
}

// The window backend that reads the intro's pictures from the built program (kelta_bench's
// own file carries none) and ends the process at its first frame.
class FirstFrameBackend : public SdlBackend {
 public:
  FirstFrameBackend(std::string own, uint64_t launch_ns)
      : own_(std::move(own)), launch_ns_(launch_ns) {}
  std::string OwnExecutable() override { return own_; }
  void Present(const Frame& frame, std::span<const ScreenRect> changed) override {
    SdlBackend::Present(frame, changed);
    const double ms = static_cast<double>(RealtimeNanos() - launch_ns_) / 1e6;
    std::printf("start-up to first frame, real window: %.0f ms (goal < 300 ms)\n", ms);
    std::fflush(stdout);
    _exit(0);
  }

 private:
  std::string own_;
  uint64_t launch_ns_;
};

// Set at the main loop's first pass: the editor is up.
bool editor_running = false;
void NoteEditorRunning() {
  editor_running = true;
}

// The window backend for the program's own input latency: the time from a key or button
// press to the first frame whose pen colour box shows another colour.
class PenBoxLatencyBackend : public SdlBackend {
 public:
  explicit PenBoxLatencyBackend(std::string own) : own_(std::move(own)) {}
  std::string OwnExecutable() override { return own_; }
  void Present(const Frame& frame, std::span<const ScreenRect> changed) override {
    SdlBackend::Present(frame, changed);
    // Presses count from the editor's first pass on (not the key that ends the intro).
    if (LastPressMicros() != seen_press_) {
      seen_press_ = LastPressMicros();
      awaiting_ = editor_running;
    }
    const uint32_t probe = frame.At(kProbeX, kProbeY);
    if (awaiting_ && probe != last_probe_ && last_probe_ != kUnset) {
      samples_.push_back(MonotonicMicros() - seen_press_);
      last_sample_press_ = seen_press_;
      awaiting_ = false;
    }
    last_probe_ = probe;
  }
  // The samples without the Esc that quit (the closing animation blackens the box too).
  std::vector<uint64_t> Samples() const {
    std::vector<uint64_t> samples = samples_;
    if (!samples.empty() && last_sample_press_ == LastPressMicros()) samples.pop_back();
    return samples;
  }

 private:
  std::vector<uint64_t> samples_;
  uint64_t last_sample_press_ = 0;
  static constexpr int kProbeX = 524; // the middle of the pen colour box
  static constexpr int kProbeY = 71;
  static constexpr uint32_t kUnset = 0xFFFFFFFF;
  std::string own_;
  uint64_t seen_press_ = 0;
  bool awaiting_ = false;
  uint32_t last_probe_ = kUnset;
};

double PercentileMs(std::vector<uint64_t> values, double fraction) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t index = std::min(values.size() - 1, static_cast<size_t>(fraction * values.size()));
  return static_cast<double>(values[index]) / 1000.0;
}

int RunProgram(Backend& backend, void (*pass_start)() = nullptr) {
  AttachBackend(&backend);
  ResetMachine();
  ResetProgramState();
  main_loop.PassStartHook = pass_start;
  int code = -1;
  try {
    KeltaMain();
  } catch (const ProgramExit& exit) {
    code = exit.code;
  } catch (const ScriptFinished&) {
  }
  AttachBackend(nullptr);
  return code;
}

// ---- Drawing figures ----

struct Figures {
  ScriptBackend* script = nullptr;
  bool measured = false;
  uint64_t quit_key_us = 0; // when the Esc that quits goes down
  double cell_ms = 0;
  double canvas_ms = 0;
  double selector_frame_ms = 0;
  double about_square_ms = 0;
  double undo_fill_ms = 0;      // Ctrl+Z of a fill of the whole canvas, drawing included
  double undo_fill_data_us = 0; // the history's own part of it, in host time
};
Figures figures;

// Virtual time a drawing takes: its cost is waited out once more than a refresh's worth
// (16.7 ms) is owed, so a short one is measured over many, enough for what is left owed at
// the end not to matter.
template <typename Draw> double VirtualMs(int times, Draw draw) {
  const uint64_t start = figures.script->NowMicros();
  for (int i = 0; i < times; ++i)
    draw(i);
  return static_cast<double>(figures.script->NowMicros() - start) / 1000.0 / times;
}

// A fill of the whole blank canvas, then Ctrl+Z's work on it: taken back and shown, and done
// again between the measurements. The drawing is the cost of showing 1,024 cells; the
// history's own part is timed on the host, as it takes no virtual time.
void MeasureUndoOfAFullFill() {
  ClearIconGrid();
  RedrawCells(1, 1, 32, 32);
  CloseUndoStep();
  FloodFillCells(1, 1, 4);
  CloseUndoStep();
  double total_ms = 0;
  constexpr int kTimes = 10;
  for (int i = 0; i < kTimes; ++i) {
    total_ms += VirtualMs(1, [](int) { UndoAndShow(); });
    RedoAndShow();
  }
  figures.undo_fill_ms = total_ms / kTimes;
  constexpr int kDataTimes = 2000;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kDataTimes; ++i) {
    UndoStep();
    RedoStep();
  }
  const std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
  figures.undo_fill_data_us = spent.count() / (2 * kDataTimes);
}

// At the first pass of the editor: the figures, the screen put back, then Esc to quit.
void MeasureAtPassStart() {
  if (figures.measured) return;
  figures.measured = true;
  figures.cell_ms = VirtualMs(20000, [](int i) {
    SetCell(static_cast<uint8_t>(1 + i % 32), static_cast<uint8_t>(1 + i / 32 % 32),
            static_cast<uint8_t>(i % 15));
  });
  figures.canvas_ms = VirtualMs(10, [](int) { RedrawCells(1, 1, 32, 32); });
  figures.selector_frame_ms = VirtualMs(10, [](int) { DrawSelectorFrame(); });
  figures.about_square_ms =
      VirtualMs(10, [](int) { DrawAboutSquare(kAboutLeft, kAboutTop, kAboutSide); });
  MeasureUndoOfAFullFill();
  ClearIconGrid();
  RedrawCells(1, 1, 32, 32);
  CloseUndoStep();
  RestoreDrawMode();         // the About box's outline is thick: Quit draws with what it finds
  icon.IconModified = false; // no question before quitting
  const double now_s = static_cast<double>(figures.script->NowMicros()) / 1e6;
  const double cursor = figures.script->Cursor();
  figures.script->At(now_s + 0.2).Key(1 /* Esc */, 0.05, 27);
  figures.quit_key_us = figures.script->NowMicros() + 200'000;
  figures.script->At(cursor);
}

} // namespace

int StartupBench(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: kelta_bench startup KELTA LAUNCH_NS\n");
    return 2;
  }
  FirstFrameBackend backend(argv[2], std::strtoull(argv[3], nullptr, 10));
  RunProgram(backend);
  std::printf("start-up: the program ended before its first frame\n");
  return 1;
}

int ProgramLatencyBench(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: kelta_bench latency-program KELTA\n");
    return 2;
  }
  PenBoxLatencyBackend backend(argv[2]);
  // With a recording's name after KELTA: the same run, recorded.
  const bool recorded = argc >= 4;
  const char* what = recorded ? "program's input to present, recording"
                              : "program's input to "
                                "present, real window";
  if (recorded) {
    RecordingHost recorder(backend, CurrentDosHostFiles());
    std::string error;
    if (!recorder.Start(argv[3], {kRecordingFormat, "bench", {}}, error)) {
      std::fprintf(stderr, "cannot record into %s: %s\n", argv[3], error.c_str());
      return 1;
    }
    UseDosHostFiles(&recorder);
    UseHostValueTap(&recorder);
    const int code = RunProgram(recorder, NoteEditorRunning);
    recorder.Finish(code);
    UseHostValueTap(nullptr);
    UseDosHostFiles(nullptr);
  } else {
    RunProgram(backend, NoteEditorRunning);
  }
  const std::vector<uint64_t> samples = backend.Samples();
  std::printf("%s: %zu colour changes\n", what, samples.size());
  std::printf("%s: p50 %.1f ms\n", what, PercentileMs(samples, 0.5));
  std::printf("%s: p99 %.1f ms (goal <= %d ms)\n", what, PercentileMs(samples, 0.99),
              recorded ? 10 : 17);
  return samples.empty() ? 1 : 0;
}

int DrawingBench(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: kelta_bench drawing KELTA\n");
    return 2;
  }
  ScriptOptions options;
  options.own_executable = argv[2];
  ScriptBackend script(options);
  figures = {};
  figures.script = &script;
  script.At(0.5).Key(57 /* Space */, 0.05, ' '); // on from the intro
  script.At(0.5).Check([] { main_loop.PassStartHook = MeasureAtPassStart; });
  script.EndAt(60);
  const int code = RunProgram(script);
  main_loop.PassStartHook = nullptr;
  if (code != 0 || !figures.measured) {
    std::printf("drawing: the scripted run did not reach the editor and quit (%d)\n", code);
    return 1;
  }
  // From the Esc: an idle pass may have begun long before it, waiting for it.
  const double closing_ms = static_cast<double>(script.NowMicros() - figures.quit_key_us) / 1000.0;
  std::printf("one cell, virtual time: %.2f ms (goal <= 1 ms)\n", figures.cell_ms);
  std::printf("full canvas redraw, virtual time: %.0f ms (goal <= 100 ms)\n", figures.canvas_ms);
  std::printf("file selector frame, virtual time: %.0f ms (goal <= 150 ms)\n",
              figures.selector_frame_ms);
  std::printf("About box square, virtual time: %.0f ms (goal <= 150 ms)\n",
              figures.about_square_ms);
  std::printf("closing animation, virtual time: %.0f ms (goal 100..300 ms)\n", closing_ms);
  std::printf("undo of a full-canvas fill, virtual time: %.1f ms (1,024 cells drawn)\n",
              figures.undo_fill_ms);
  std::printf("undo of a full-canvas fill, the history's own work: %.2f us host time "
              "(goal < 1 ms)\n",
              figures.undo_fill_data_us);
  return 0;
}

// Ten minutes of steady drawing on the scripted device, recorded: strokes of the left button
// over the canvas with the pointer moving at 60 events a second, a colour key and a tool now
// and then, and pauses between strokes as a person makes them.
int RecordingSizeBench(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: kelta_bench recording-size KELTA\n");
    return 2;
  }
  ScriptOptions options;
  options.own_executable = argv[2];
  ScriptBackend script(options);
  script.At(0.5).Key(57 /* Space */, 0.05, ' '); // on from the intro
  constexpr double kMinutes = 10;
  uint32_t seed = 12345;
  const auto random = [&seed](int n) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 16) % static_cast<uint32_t>(n));
  };
  double t = 2;
  while (t < kMinutes * 60) {
    if (random(10) == 0) {
      script.At(t).Key(static_cast<uint8_t>(59 + random(10)), 0.08); // a colour
      t += 0.4;
    }
    if (random(15) == 0) { // a rectangle
      script.At(t).Key(19, 0.08);
      for (int corner = 0; corner < 2; ++corner) {
        script.At(t + 0.3 + 0.5 * corner).Move(40 + random(430), 20 + random(430));
        script.At(t + 0.45 + 0.5 * corner).Buttons(1).At(t + 0.55 + 0.5 * corner).Buttons(0);
      }
      t += 1.6;
    }
    int x = 40 + random(430);
    int y = 20 + random(430);
    script.At(t).Move(x, y).At(t + 0.05).Buttons(1);
    const int steps = 30 + random(90); // a stroke of 0.5 to 2 s
    for (int i = 0; i < steps; ++i) {
      x = std::clamp(x + random(9) - 4, 31, 476);
      y = std::clamp(y + random(9) - 4, 16, 461);
      script.At(t + 0.05 + i / 60.0).Move(x, y);
    }
    t += 0.05 + steps / 60.0;
    script.At(t).Buttons(0);
    script.At(t + 0.1).Move(600, 470);
    t += 0.5 + random(100) / 50.0; // a pause to look
  }
  script.At(t + 1).Key(1, 0.1);        // Esc
  script.At(t + 2).Key(49, 0.05, 'n'); // no to saving
  script.EndAt(t + 10);
  char path[] = "/tmp/kelta-bench-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return 1;
  close(fd);
  unlink(path);
  const auto start = std::chrono::steady_clock::now();
  int code = -1;
  try {
    code = RunRecorded({}, path, {}, script, stderr);
  } catch (const ScriptFinished&) {
  }
  const double host_s =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  struct stat st = {};
  const bool made = stat(path, &st) == 0;
  if (std::getenv("KELTA_BENCH_KEEP") != nullptr) {
    std::printf("kept %s\n", path);
  } else {
    unlink(path);
  }
  if (code != 0 || !made) {
    std::printf("recording: the scripted run did not quit (%d)\n", code);
    return 1;
  }
  std::printf("recording of 10 minutes of steady drawing: %.0f KB (goal < 1024 KB)\n",
              static_cast<double>(st.st_size) / 1024.0);
  std::printf("recording of 10 minutes of steady drawing: recorded in %.1f s of host time\n",
              host_s);
  return 0;
}

} // namespace kelta
