// Real files in a temporary folder, read through the DOS services as the selector reads them.
#include "listing_bench.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "dialogs/directory_model.h"
#include "platform/dos.h"
#include "platform/host.h"
#include "platform/sdl/sdl_backend.h"

namespace kelta {

namespace {

namespace fs = std::filesystem;

// Times a directory scan on folders filled with thousands of generated files. For each size a new
// folder is made, the backend attached and the machine and directory state reset, before the
// folder's DOS path is set and the same scan is timed twice. The order matters: the first figure
// must come from a folder not scanned before.
double SecondsOf(void (*run)()) {
  const auto start = std::chrono::steady_clock::now();
  run();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int LongNamesBench(int, char**) {
  std::string templ = (fs::temp_directory_path() / "kelta-bench-XXXXXX").string();
  if (mkdtemp(templ.data()) == nullptr) return 1;
  const fs::path dir = templ;
  SdlBackend backend; // its host services only: no window is opened
  bool ok = true;
  for (const int count : {5000, 20000}) {
    const fs::path folder = dir / std::to_string(count);
    fs::create_directory(folder);
    for (int i = 0; i < count; ++i) {
      char name[64];
      // Names share their first 20 characters and differ only in the number, as in "icon of the
      // project 00042.ico"; at 29 characters they fit the buffer.
      std::snprintf(name, sizeof name, "icon of the project %05d.ico", i);
      std::ofstream(folder / name).put('\0');
    }
    AttachBackend(&backend);
    ResetMachine();
    directory.reset();
    directory.CurrentDir = DosPathOfHostDir(folder.string());
    if (directory.CurrentDir.empty()) {
      std::printf("long names: no DOS path for %s\n", folder.c_str());
      ok = false;
      break;
    }
    // Captures nothing, so it converts to the plain function pointer SecondsOf takes.
    const auto scan = [] { ScanDirectory("*.ICO"); };
    const double first = SecondsOf(scan);
    const double again = SecondsOf(scan);
    std::printf("selector listing of %d long names, first time: %.3f s (goal <= 0.3 s for "
                "20,000), again: %.3f s\n",
                count, first, again);
    AttachBackend(nullptr);
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
  return ok ? 0 : 1;
}

} // namespace kelta
