// Kelta in an SDL2 window: the PC's host is the window, the keyboard and mouse of today's
// machine, its files and its shell.
#include "app/main_loop.h"
#include "platform/host.h"
#include "platform/sdl/sdl_backend.h"

int main() {
  kelta::SdlBackend backend;
  kelta::AttachBackend(&backend);
  const int code = kelta::RunProgram();
  kelta::AttachBackend(nullptr);
  return code;
}
