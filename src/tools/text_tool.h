// The Text command: characters of a built-in 3 x 5 font typed onto the canvas at the (hidden)
// pointer, with a white XOR box where the next one goes. The icon is saved when the tool
// starts, so that Backspace and cancelling can restore it.
#pragma once

#include <cstdint>

#include "tools/point_picking.h"
#include "ui/help_panel.h"

namespace kelta {

// Answers where the main loop puts the pointer after the tool: the pointer just after the
// pick, or at the tool's start when it was cancelled while placing.
ScreenPoint RunTextTool();
// The help panel's page while the tool runs.
HelpPage TextToolHelp();

} // namespace kelta
