// Recording a run of the editor, and `kelta replay`: in a window at the run's own pace,
// headless with --check, or headless into a timelapse.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "platform/backend.h"

namespace kelta {

// Runs the editor on host, recorded into path with the editor's arguments args; answers the
// program's exit code, or 1 when the recording cannot be made (said on err).
int RunRecorded(const EditorOptions& options, const std::string& path,
                const std::vector<std::string>& args, Backend& host, std::FILE* err);

// Replays request.recording; viewer is the window for a window replay (nullptr for --check
// and --timelapse). Answers the exit code: 0, or 1 with the reason on err.
int RunReplay(const ReplayRequest& request, Backend* viewer, std::FILE* err);

} // namespace kelta
