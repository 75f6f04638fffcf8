// The context help panel: the keys and mouse buttons of the current mode, always on screen.
#pragma once

#include <cstdint>

namespace kelta {

enum class SelectorModeKind : uint8_t { Load, Save };

// Settings of the file selector and the move/copy tool that choose between help lines.
struct HelpSettings {
  SelectorModeKind SelectorMode = SelectorModeKind::Load;
  bool MoveMode = true;
  void reset() { *this = {}; }
};
extern HelpSettings help;

// Modes: 1 editor, 2 file selector, 3 move/copy, 4 line, 5 rectangle, 6 circle, 7 text.
void ShowHelp(int mode);

} // namespace kelta
