// Benchmarks of the whole program (bench/program_bench.cpp), run by kelta_bench's command
// table: start-up to the first frame in a real window, and the drawing-speed figures in the
// virtual time of the scripted device, which charges drawing what the era's VGA card took.
#pragma once

namespace kelta {

// kelta_bench startup KELTA LAUNCH_NS: the program (its pictures read from KELTA) in a real
// window; prints the time from LAUNCH_NS (CLOCK_REALTIME, taken just before the launch) to
// the first frame presented, and ends there.
int StartupBench(int argc, char** argv);

// kelta_bench latency-program KELTA [RUN.kelta-rec]: the program in a real window, driven
// from outside with colour keys and palette clicks until Esc; prints the time from each press
// to the first frame whose pen colour box shows the new colour (p50, p99). With a recording's
// name, the run is recorded into it.
int ProgramLatencyBench(int argc, char** argv);

// kelta_bench drawing KELTA: one cell, the whole canvas, the dialog frames and the closing
// animation, each in virtual time, in a run of the program on the scripted device.
int DrawingBench(int argc, char** argv);

// kelta_bench recording-size KELTA: the size of the recording of ten minutes of steady
// drawing on the scripted device.
int RecordingSizeBench(int argc, char** argv);

} // namespace kelta
