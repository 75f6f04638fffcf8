// `kelta replay --check` on arbitrary recordings: whole files (the first byte 0), or records
// after a good header (any other first byte), which reach every kind of record. A replay
// ends with exit 0 or 1 and never crashes, hangs or reads past a record; whatever the
// recording says, no host file is read or written but the recording.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/replay_command.h"
#include "fuzz/fuzz_support.h"
#include "platform/replay/recording.h"

namespace kelta {
namespace {

std::string RecordingPath() {
  return (fuzz::Drive().base / "run.kelta-rec").string();
}

void WriteFile(const std::string& path, std::span<const uint8_t> data) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr || (!data.empty() && std::fwrite(data.data(), 1, data.size(), f) != data.size()))
    std::abort();
  std::fclose(f);
}

} // namespace
} // namespace kelta

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kelta;
  if (size == 0) return 0;
  const std::string path = RecordingPath();
  std::remove(path.c_str()); // the writer leaves a file alone that is no recording
  const std::span<const uint8_t> rest(data + 1, size - 1);
  if (data[0] == 0) {
    WriteFile(path, rest);
  } else {
    RecordingHeader header;
    header.kelta_version = "fuzz";
    std::string error;
    if (!WriteWholeRecording(path, header, rest, error)) std::abort();
  }
  static FILE* devnull = std::fopen("/dev/null", "w");
  ReplayRequest request;
  request.recording = path;
  request.check = true;
  const int code = RunReplay(request, nullptr, devnull);
  fuzz::Expect(code == 0 || code == 1, "a replay answered", std::to_string(code));
  fuzz::ExpectOutsideUntouched();
  fuzz::Expect(fuzz::fs::is_empty(fuzz::Drive().root), "a replay wrote on drive C:");
  return 0;
}
