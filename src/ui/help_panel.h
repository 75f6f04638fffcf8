// The context help panel: the keys and mouse buttons of the current mode, always on screen.
#pragma once

#include <cstdint>

namespace kelta {

// What the panel explains: the editor, the file selector loading or saving, the move/copy
// tool moving or copying, and the four drawing tools.
enum class HelpMode : uint8_t { Editor, Load, Save, Move, Copy, Line, Rectangle, Circle, Text };

void ShowHelp(HelpMode mode);

} // namespace kelta
