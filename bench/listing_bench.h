// The file selector's listing of a large folder of long names, whose aliases are worked out
// the first time the folder is read.
#pragma once

namespace kelta {

// kelta_bench long-names: the selector's scan of fresh folders of 5,000 and 20,000 files of
// long names alike in their first characters; prints the time of the first scan and of the
// next.
int LongNamesBench(int argc, char** argv);

} // namespace kelta
