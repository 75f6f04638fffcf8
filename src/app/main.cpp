// Kelta in an SDL2 window: the PC's host is the window, the keyboard and mouse of today's
// machine, its files and its shell.
#include "app/main_loop.h"
#include "platform/host.h"
#include "platform/sdl/sdl_backend.h"

int main() {
  kelta::SdlBackend backend;
  kelta::AttachBackend(&backend);
  kelta::ResetMachine();
  kelta::ResetProgramState();
  int code = 0;
  try {
    kelta::KeltaMain();
  } catch (const kelta::ProgramExit& exit) {
    code = exit.code;
  }
  kelta::AttachBackend(nullptr);
  return code;
}
