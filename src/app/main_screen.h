// The main screen: the canvas on the left, title, pen-colour box, real-size box, help panel,
// palette and the twelve command buttons on the right.
#pragma once

#include <cstdint>

namespace kelta {

// The whole screen, help mode 1 and the canvas included; keeps the cursor and the colours.
void DrawMainScreen();

} // namespace kelta
