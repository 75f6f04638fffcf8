// The file selector's dialog loop: a modal polling loop over the views of selector_views that
// turns keys into clicks, runs a fixed list of actions on every pass with a click, and ends
// when a file name is accepted or the dialog is cancelled.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "ui/help_panel.h"

namespace kelta {

enum class SelectorModeKind : uint8_t { Load, Save };

struct FileSelectorState {
  // FileSelector's arguments.
  SelectorModeKind Mode = SelectorModeKind::Load;
  std::string OfferedName;
  // The loop's own.
  bool FileChosen = false; // a name was accepted
  std::string Pattern;     // the pattern in force
  std::string StartFilter; // put back by Cancel
  std::string StartDir;
  bool Exit = false;
  bool Offering = false; // OfferedName is in the name field
  int NavX = 0;          // the pointer where keyboard navigation began
  int NavY = 0;
  uint8_t PrevKey = 0;
  bool PrevClick = false;
  HelpPage CoveredHelp; // the panel's page under the dialog's, put back at the end
  void reset() { *this = {}; }
};
extern FileSelectorState selector;

// Runs the dialog in the mode over CurrentDir and FileFilter. Save mode: offered_name is a
// name the dialog starts with in its name field, which OK takes until another file, directory
// or pattern is chosen. Accepted: answers the name
// chosen, without directory and up to 12 characters (".ICO" added to a dotless name of up to
// 8 characters), with CurrentDir as walked
// and FileFilter the pattern last in force. Cancelled: CurrentDir and FileFilter as they
// were. Returns with the mouse buttons released and the pointer hidden.
std::optional<std::string> FileSelector(SelectorModeKind mode, std::string offered_name = {});

// The help panel's page while the dialog loads or saves.
HelpPage FileSelectorHelp(SelectorModeKind mode);

// The lists read again from the disk with NameField as the pattern, and shown from the top.
void Rescan();

// The canvas cells under the closed dialog drawn again from the icon.
void RedrawUnderSelector();

} // namespace kelta
