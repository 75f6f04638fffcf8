// The Rectangle command: a two-corner selection painted as an outline in PenColor, or filled
// with BackColor and bordered in PenColor.
#pragma once

namespace kelta {

void RunRectangleTool();

} // namespace kelta
