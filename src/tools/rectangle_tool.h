// The Rectangle command: a two-corner selection painted as an outline in PenColor, or filled
// with BackColor and bordered in PenColor.
#pragma once

#include "ui/help_panel.h"

namespace kelta {

void RunRectangleTool();
// The help panel's page while the tool runs.
HelpPage RectangleToolHelp();

} // namespace kelta
