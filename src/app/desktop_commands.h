// The editor's additions for today's desktop, beside the original commands: pick a colour
// from the picture, flip it or turn it a quarter, copy and paste through the desktop's
// clipboard, and open a file dropped on the window. Each change to the picture is one undo
// step and sets IconModified, as any drawing does; each acts once per press of its key.
#pragma once

#include <cstdint>

#include "platform/scancodes.h"

namespace kelta {

struct DesktopCommands {
  // The key whose press has acted and is still held (0: none): it is no command again until
  // it is released, though the keyboard repeats its make code.
  uint8_t HeldKey = 0;
  void reset() { *this = {}; }
};
extern DesktopCommands desktop_commands;

// The keys of the main loop's command table.
constexpr uint8_t kPickColorKey = scan::P;     // Alt+P: the background colour
constexpr uint8_t kFlipLeftRightKey = scan::H; // mirrored about the upright middle
constexpr uint8_t kFlipTopBottomKey = scan::V; // mirrored about the level middle
constexpr uint8_t kTurnClockwiseKey = scan::O; // a quarter turn clockwise
constexpr uint8_t kCopyKey = scan::C;          // with Ctrl
constexpr uint8_t kPasteKey = scan::V;         // with Ctrl

// Run on every pass of the main loop before the dispatch, with the pass's raw key byte: Ctrl+C
// and Ctrl+V act, and a key of these commands still held from the press that acted becomes no
// command (so Ctrl+V held on after Ctrl is released flips nothing, Ctrl+C opens no Circle).
// The key byte, not the command, tells whether it is still held: a screen button clicked
// meanwhile changes the command only.
void DesktopKeys(uint8_t key);

// The command table's actions; each answers nothing and acts once per press.
void PickColorCommand();
void FlipLeftRightCommand();
void FlipTopBottomCommand();
void TurnClockwiseCommand();

// A drop waiting from the desktop is opened as kelta FILE opens a file, after the
// save-changes question when the icon was changed (Cancel keeps everything); a file that
// cannot be read is reported and the picture kept. Answers whether a drop was waiting.
bool OpenDroppedFile();

} // namespace kelta
