// Kelta in an SDL2 window: the PC's host is the window, the keyboard and mouse of today's
// machine, its files and its shell. The command line's conversions run without a window, and
// so do the replays that check a recording or make a timelapse of it.
#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "app/main_loop.h"
#include "app/replay_command.h"
#include "platform/host.h"
#include "platform/posix/dos_shell.h"
#include "platform/sdl/sdl_backend.h"

int main(int argc, char** argv) {
  kelta::OpenMissingStandardFds();
  kelta::CommandLine line;
  if (const auto code = kelta::RunCommandLine(argc, argv, line)) return *code;
  if (line.kind == kelta::CommandKind::Replay) {
    if (line.replay.check || !line.replay.timelapse.empty())
      return kelta::RunReplay(line.replay, nullptr, stderr);
    kelta::SdlBackend viewer;
    return kelta::RunReplay(line.replay, &viewer, stderr);
  }
  kelta::WindowOptions window;
  window.fullscreen = line.editor.fullscreen;
  window.scale = line.editor.scale;
  window.fit = line.editor.fit;
  kelta::SdlBackend backend(window);
  int code = 0;
  if (!line.record.empty()) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    code = kelta::RunRecorded(line.editor, line.record, kelta::ArgsWithoutRecord(args), backend,
                              stderr);
  } else {
    kelta::AttachBackend(&backend);
    code = kelta::RunProgram(line.editor);
  }
  kelta::AttachBackend(nullptr);
  return code;
}
