// Start-up and the main loop: each pass reads the mouse and the keyboard
// afresh, paints under a held button, turns screen-button clicks into the keys' command codes
// and dispatches one command of the command table (app/commands.h).
#pragma once

#include <cstdint>

#include "app/command_line.h"

namespace kelta {

struct MainLoop {
  int GraphMode = 0; // the mode graphics started in; Quick DOS returns to it
  bool LastWasToolKey = false;
  EditorOptions Options; // from the command line; set before KeltaMain starts
  // The undo or redo key that acted and is still held (0: none): a held key acts only once,
  // though the keyboard repeats its make code.
  uint8_t HeldUndoKey = 0;
  // Called as each pass begins, no tool or dialog open; only tests set it (nullptr: none).
  void (*PassStartHook)() = nullptr;
  void reset() { *this = {}; }
};
extern MainLoop main_loop;

// The whole program: start-up, the main loop until Quit, the closing animation, exit code 0.
[[noreturn]] void KeltaMain();

// One run on the attached backend as from power-on: the machine and every program variable at
// their start-up values, then KeltaMain with the command line's options; answers the code
// the program exited with.
int RunProgram(const EditorOptions& options = {});

// What Ctrl+Z and Ctrl+Y do in the main loop: the last step taken back (or the next one done
// again) and the cells shown, the cursor mark redrawn if the pointer is off the canvas.
void UndoAndShow();
void RedoAndShow();

// Every program-wide variable back to its start-up value (tests start from here).
void ResetProgramState();

} // namespace kelta
