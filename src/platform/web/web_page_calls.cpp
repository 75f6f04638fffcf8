// What the page asks of the PC's DOS layer for its own lists: the 8.3 names DOS shows for
// the files of a host directory, so the page can name a file the way Kelta's file selector
// does beside its long name.
#include <emscripten.h>

#include <string>

#include "platform/dos.h"
#include "platform/private/dos.h"
#include "platform/replay/recorder.h"

extern "C" {

// "long name \t DOS NAME \t d|f \n" for each entry of a host directory; empty when it cannot
// be read. The answer lives until the next call.
EMSCRIPTEN_KEEPALIVE const char* kelta_web_dos_names(const char* host_dir) {
  static std::string answer;
  answer.clear();
  const kelta::NotRecorded page_call;
  const auto entries = kelta::DosListHostDir(host_dir);
  if (!entries) return answer.c_str();
  for (const kelta::DosDirEntry& entry : *entries) {
    answer += entry.host_name;
    answer += '\t';
    answer += entry.name;
    answer += (entry.attr & kelta::kAttrDirectory) != 0 ? "\td\n" : "\tf\n";
  }
  return answer.c_str();
}

} // extern "C"
