// The recorder and the replaying host stand in the real host's place for one run of the
// program; whatever way the run ends, the real host is put back.
#include "app/replay_command.h"

#include <string_view>

#include "app/main_loop.h"
#include "app/timelapse.h"
#include "platform/dos.h"
#include "platform/host.h"
#include "platform/host_files.h"
#include "platform/host_values.h"
#include "platform/replay/recorder.h"
#include "platform/replay/replayer.h"

#ifndef KELTA_VERSION
#define KELTA_VERSION "unknown"
#endif

namespace kelta {

namespace {

// Puts tap in place of the backend, the file services and the host-value tap until the end
// of the scope, and then the backend that was attached before.
template <typename Tap> class Standing {
 public:
  explicit Standing(Tap& tap) : backend_(HostAttached() ? &Host() : nullptr) {
    AttachBackend(&tap);
    UseDosHostFiles(&tap);
    UseHostValueTap(&tap);
  }
  ~Standing() {
    UseHostValueTap(nullptr);
    UseDosHostFiles(nullptr);
    AttachBackend(backend_);
  }
  Standing(const Standing&) = delete;
  Standing& operator=(const Standing&) = delete;

 private:
  Backend* backend_;
};

void Say(std::FILE* err, const std::string& text) {
  std::fprintf(err, "kelta: %s\n", text.c_str());
}

std::string Seconds(double at_s) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f s", at_s);
  return text;
}

} // namespace

int RunRecorded(const EditorOptions& options, const std::string& path,
                const std::vector<std::string>& args, Backend& host, std::FILE* err) {
  RecordingHost recorder(host, CurrentDosHostFiles());
  RecordingHeader header;
  header.kelta_version = KELTA_VERSION;
  header.args = args;
  std::string error;
  if (!recorder.Start(path, header, error)) {
    Say(err, "cannot record into '" + path + "': " + error);
    return kExitFileError;
  }
  Standing standing(recorder); // which passes every call on to host
  const int code = RunProgram(options);
  recorder.Finish(code); // before the file services let go of their files, as a replay ends
  return code;
}

int RunReplay(const ReplayRequest& request, Backend* viewer, std::FILE* err) {
  const std::string name = "'" + request.recording + "'";
  RecordingReader reader;
  std::string error;
  if (!reader.Open(request.recording, error)) {
    Say(err, "cannot replay " + name + ": " + error);
    return kExitFileError;
  }
  std::vector<std::string_view> args(reader.Header().args.begin(), reader.Header().args.end());
  CommandLine line;
  if (!ParseCommandLine(args, line, error) || line.kind != CommandKind::Edit ||
      !line.record.empty()) {
    Say(err, "cannot replay " + name + ": the run it holds was not started as the editor");
    return kExitFileError;
  }
  if (reader.Header().kelta_version != KELTA_VERSION) {
    Say(err, "note: " + name + " was recorded by Kelta " + reader.Header().kelta_version +
                 "; a run of another version may replay otherwise");
  }
  const bool timelapse = !request.timelapse.empty();
  TimelapseOptions lapse_options;
  TimelapseFormatOf(request.timelapse, lapse_options.format);
  lapse_options.scale = request.scale;
  lapse_options.screen = request.screen;
  lapse_options.fps = request.fps;
  Timelapse lapse(lapse_options);

  ReplayOptions options;
  options.viewer = request.check || timelapse ? nullptr : viewer;
  options.speed = request.speed;
  if (timelapse)
    options.on_present = [&](const Frame& frame, uint64_t at) { lapse.Add(frame, at); };
  ReplayHost replay(reader, options);
  int code = kExitOk;
  try {
    Standing standing(replay);
    replay.FinishRun(RunProgram(line.editor));
  } catch (const ReplayDifference& difference) {
    Say(err, "the replay differs at " + Seconds(difference.at_s) + ": " + difference.what);
    code = kExitFileError;
  } catch (const ReplayBroken& broken) {
    Say(err, "cannot replay " + name + " on from " + Seconds(broken.at_s) + ": " + broken.what);
    code = kExitFileError;
  } catch (const ReplayCut&) {
    Say(err, "note: " + name + " stops at " + Seconds(replay.NowSeconds()) +
                 ", before the run's end (it was cut short); replayed up to there");
  } catch (const ReplayStopped&) {
  }
  if (!timelapse) return code;
  lapse.End(replay.NowMicros());
  const std::vector<uint8_t> bytes = lapse.Encode(error);
  if (bytes.empty() || !ReplaceHostFile(request.timelapse, bytes, error)) {
    Say(err, "cannot write '" + request.timelapse + "': " + error);
    return kExitFileError;
  }
  return code;
}

} // namespace kelta
