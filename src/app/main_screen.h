// The main screen: the canvas on the left, title, pen-colour box, real-size box, help panel,
// palette and the twelve command buttons on the right.
#pragma once

#include <cstdint>
#include <span>

#include "ui/help_panel.h"
#include "ui/widgets.h"

namespace kelta {

// One of the twelve command buttons: the key it stands for, the panel drawn for it (shown
// pressed while its command runs), the area where a press chooses it, and its label.
struct ScreenButton {
  uint16_t code;
  Rect panel;
  Rect hit;
  int label_x;
  int label_y;
  const char* label;
};

// Left column top to bottom, then the right column.
std::span<const ScreenButton> ScreenButtons();
// The button of a command code; nullptr for a code with none.
const ScreenButton* ButtonOf(uint16_t code);

// The whole screen, the editor's help and the canvas included; keeps the cursor and the colours.
void DrawMainScreen();

// The help panel's page for the editor, shown with the main screen and after each tool.
HelpPage EditorHelp();

} // namespace kelta
