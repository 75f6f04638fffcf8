// Kelta in a web page: the PC's host is the browser tab. The program runs as it does in a
// window; when it ends, the page says so and the user may start it again, from power-on.
#include <emscripten.h>
#include <unistd.h>

#include <string>

#include "app/main_loop.h"
#include "dialogs/directory_model.h"
#include "icon/icon_grid.h"
#include "platform/dos.h"
#include "platform/host.h"
#include "platform/web/web_backend.h"

extern "C" {

// The host directory the page's "Upload icon" puts files into: the directory the file
// selector shows, else the current directory of drive C:.
EMSCRIPTEN_KEEPALIVE const char* kelta_web_upload_dir() {
  static std::string dir;
  dir = kelta::kWebDriveRoot;
  if (kelta::HostAttached()) {
    dir = kelta::Host().HostCurrentDir();
    const std::string shown = kelta::DosToHostPath(kelta::directory.CurrentDir);
    if (!shown.empty() && access(shown.c_str(), W_OK) == 0) dir = shown;
  }
  return dir.c_str();
}

// Whether leaving the page now would lose changes to the icon.
EMSCRIPTEN_KEEPALIVE int kelta_web_unsaved() {
  return kelta::icon.IconModified ? 1 : 0;
}

} // extern "C"

int main() {
  if (chdir(kelta::kWebDriveRoot) != 0) {
    // Without drive C: the program still runs; the DOS services then find no files.
  }
  static kelta::WebBackend backend;
  kelta::AttachBackend(&backend);
  for (;;)
    backend.WaitForRestart(kelta::RunProgram());
}
