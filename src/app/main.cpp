// Kelta in an SDL2 window: the PC's host is the window, the keyboard and mouse of today's
// machine, its files and its shell. The command line's conversions run without a window.
#include "app/command_line.h"
#include "app/main_loop.h"
#include "platform/dos_shell.h"
#include "platform/host.h"
#include "platform/sdl/sdl_backend.h"

int main(int argc, char** argv) {
  kelta::OpenMissingStandardFds();
  kelta::CommandLine line;
  if (const auto code = kelta::RunCommandLine(argc, argv, line)) return *code;
  kelta::WindowOptions window;
  window.fullscreen = line.editor.fullscreen;
  window.scale = line.editor.scale;
  window.fit = line.editor.fit;
  kelta::SdlBackend backend(window);
  kelta::AttachBackend(&backend);
  const int code = kelta::RunProgram(line.editor);
  kelta::AttachBackend(nullptr);
  return code;
}
