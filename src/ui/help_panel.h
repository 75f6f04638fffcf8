// The context help panel: the keys and mouse buttons of the current mode, always on screen.
// Each tool and dialog owns its lines and hands them here; the panel only draws them.
#pragma once

#include <span>

namespace kelta {

// One line of a page. When a page has two wordings (Load / Save, Move / Copy), `other` is the
// text of the second one; lines that do not vary leave it empty.
struct HelpLine {
  int y;
  int x;
  int color;
  const char* text;
  const char* other = nullptr;
};

// The lines of one mode and which of their wordings is shown.
struct HelpPage {
  std::span<const HelpLine> lines;
  bool second = false;
};

// The panel wiped and drawn afresh with the page: heading, then each line in its colour.
void ShowHelp(HelpPage page);
// The page the panel shows now (empty before the first), so that a dialog can put back what
// it covered.
HelpPage ShownHelp();

// Back to the start-up state: nothing shown.
void ResetHelpPanel();

} // namespace kelta
