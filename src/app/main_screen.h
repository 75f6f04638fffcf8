// The main screen: the canvas on the left, title, pen-colour box, real-size box, help panel,
// palette and the twelve command buttons on the right.
#pragma once

#include "ui/help_panel.h"
#include "ui/widgets.h"

namespace kelta {

// The whole screen, the editor's help and the canvas included; keeps the cursor and the colours.
void DrawMainScreen();

// The help panel's page for the editor, shown with the main screen and after each tool.
HelpPage EditorHelp();

} // namespace kelta
