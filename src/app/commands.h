// The editor's commands in one table: each row is a key (or a run of keys), the screen button
// that gives the same command, what the command does and the help panel's page while it runs.
// The main loop dispatches from it, the main screen draws its buttons from it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "ui/help_panel.h"
#include "ui/widgets.h"

namespace kelta {

// One of the twelve command buttons: the panel drawn for it, the area where a press chooses
// it, and its label.
struct ScreenButton {
  Rect panel;
  Rect hit;
  int label_x;
  int label_y;
  const char* label;
};

// What the main loop does once a command is over: go on with the pass, or start again at the
// loop head (the icon is a new one).
enum class After : uint8_t { GoOn, LoopHead };

struct Command {
  uint16_t code;
  uint16_t last_code = 0; // rows for a run of keys; 0 for a single key
  std::optional<ScreenButton> button = std::nullopt;
  bool pressed_look = false; // its button shown pressed while it runs
  // One of the tool keys: after a pass with it, the next pass redraws the cursor mark when
  // the pointer is off the canvas.
  bool tool_key = false;
  After (*action)() = nullptr; // nullptr: the main loop handles the key itself (Quit)
  // The panel's page while the command runs (the editor's comes back after); nullptr: the
  // panel is left alone.
  HelpPage (*help)() = nullptr;
};

// The buttons' rows first, in the order they are drawn (left column top to bottom, then the
// right column), then the keys alone.
std::span<const Command> Commands();
// The row of a command code; nullptr for a code that is no command.
const Command* CommandOf(uint16_t code);
// The button of a command code; nullptr for a code with none.
const ScreenButton* ButtonOf(uint16_t code);
// The screen button under (x, y) as its command code; kNoCommand when none.
uint16_t ButtonCodeAt(int x, int y);
// Whether a command code is one of the tool keys.
bool IsToolKey(uint16_t code);

} // namespace kelta
