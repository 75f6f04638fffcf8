// The command line's conversions timed as a user meets them: the kelta program started for
// each, start-up included.
#pragma once

namespace kelta {

// kelta_bench convert [KELTA]: export of one icon to PNG and import of it back, and import
// of a 256 x 256 picture with dither, each run 30 times; prints the median and the slowest.
// KELTA defaults to the kelta beside kelta_bench.
int ConvertBench(int argc, char** argv);

// kelta_bench hostile-import [KELTA]: `kelta import` of files of up to 2 MB built to make a
// decoder work for long (many entries pointing at one large picture that fails at its end,
// many large pictures, compressed text chunks); prints the time each takes to be refused or
// converted.
int HostileImportBench(int argc, char** argv);

} // namespace kelta
