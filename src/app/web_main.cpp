// Kelta in a web page: the PC's host is the browser tab. The program runs as it does in a
// window; when it ends, the page says so and the user may start it again, from power-on.
#include <emscripten.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "app/main_loop.h"
#include "dialogs/directory_model.h"
#include "dialogs/load_save.h"
#include "icon/icon_grid.h"
#include "platform/dos.h"
#include "platform/host.h"
#include "platform/host_files.h"
#include "platform/host_values.h"
#include "platform/posix/posix_files.h"
#include "platform/replay/recorder.h"
#include "platform/web/web_backend.h"

#ifndef KELTA_VERSION
#define KELTA_VERSION "unknown"
#endif

// clang-format off
EM_JS(int, kelta_page_run_id, (), { return KeltaPage.runId(); });
EM_JS(int, kelta_page_kept_names_size, (), { return lengthBytesUTF8(KeltaPage.keptNames()) + 1; });
EM_JS(void, kelta_page_kept_names, (char* out, int size), {
  stringToUTF8(KeltaPage.keptNames(), out, size);
});
// The page's "Record" toggle: whether this start is recorded, and the recording when it ends.
EM_JS(int, kelta_page_record_wanted, (), { return KeltaRecord.wanted() ? 1 : 0; });
EM_JS(void, kelta_page_recorded, (const char* path, int ok), {
  KeltaRecord.recorded(UTF8ToString(path), ok !== 0);
});
// clang-format on

namespace {

// Outside drive C:, so that it is never kept or listed; the page takes it when the run ends.
constexpr const char* kWebRecording = "/tmp/kelta-run.kelta-rec";

// One run from power-on, recorded as `kelta --record` records it: the recorder stands in the
// page's place for the backend, the file services and the host values until the run ends.
int RunRecordedInPage(kelta::Backend& page) {
  kelta::RecordingHost recorder(page, kelta::CurrentDosHostFiles());
  kelta::RecordingHeader header;
  header.kelta_version = KELTA_VERSION;
  std::string error;
  if (!recorder.Start(kWebRecording, header, error)) {
    kelta_page_recorded(error.c_str(), 0);
    return kelta::RunProgram();
  }
  kelta::AttachBackend(&recorder);
  kelta::UseDosHostFiles(&recorder);
  kelta::UseHostValueTap(&recorder);
  const int code = kelta::RunProgram();
  recorder.Finish(code);
  kelta::UseHostValueTap(nullptr);
  kelta::UseDosHostFiles(nullptr);
  kelta::AttachBackend(&page);
  kelta_page_recorded(kWebRecording, 1);
  return code;
}

// The 8.3 names the page kept from earlier runs: "host dir \t host name \t DOS NAME" lines.
std::vector<kelta::DosKeptName> KeptNames() {
  std::string text(static_cast<size_t>(kelta_page_kept_names_size()), '\0');
  kelta_page_kept_names(text.data(), static_cast<int>(text.size()));
  text.resize(std::char_traits<char>::length(text.c_str()));
  std::vector<kelta::DosKeptName> names;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    const size_t tab = line.find('\t');
    const size_t second = tab == std::string::npos ? tab : line.find('\t', tab + 1);
    if (second == std::string::npos || line.find('\t', second + 1) != std::string::npos) continue;
    names.push_back(
        {line.substr(0, tab), line.substr(tab + 1, second - tab - 1), line.substr(second + 1)});
  }
  return names;
}

} // namespace

extern "C" {

// The host directory the page's "Upload icon" puts files into: the directory the file
// selector shows, else the current directory of drive C:.
EMSCRIPTEN_KEEPALIVE const char* kelta_web_upload_dir() {
  static std::string dir;
  dir = kelta::kWebDriveRoot;
  const kelta::NotRecorded page_call;
  if (kelta::HostAttached()) {
    dir = kelta::ServicesHost().HostCurrentDir();
    const std::string shown = kelta::DosToHostPath(kelta::directory.CurrentDir);
    if (!shown.empty() && access(shown.c_str(), W_OK) == 0) dir = shown;
  }
  return dir.c_str();
}

// Whether leaving the page now would lose changes to the icon.
EMSCRIPTEN_KEEPALIVE int kelta_web_unsaved() {
  return kelta::icon.IconModified ? 1 : 0;
}

// Whether the question about unsaved changes is on the screen now.
EMSCRIPTEN_KEEPALIVE int kelta_web_asking() {
  return kelta::save_prompt.Open ? 1 : 0;
}

// How many times this run the question was answered Cancel (or a Yes saved nothing).
EMSCRIPTEN_KEEPALIVE int kelta_web_kept_open() {
  return static_cast<int>(kelta::save_prompt.Cancels);
}

} // extern "C"

int main() {
  if (chdir(kelta::kWebDriveRoot) != 0) {
    // Without drive C: the program still runs; the DOS services then find no files.
  }
  static kelta::WebBackend backend;
  kelta::AttachBackend(&backend);
  // Every run in a page has the same process id; only the tab holding drive C: runs Kelta.
  kelta::UseTemporaryOwner(kelta_page_run_id(), true);
  for (;;) {
    // Aliases stay with their files from one start to the next, as a disk's short names do.
    kelta::DosKeepNames(KeptNames());
    backend.WaitForRestart(kelta_page_record_wanted() != 0 ? RunRecordedInPage(backend)
                                                           : kelta::RunProgram());
  }
}
