// The file selector's dialog loop: a modal polling loop over the views of selector_views that
// turns keys into clicks, runs a fixed list of actions on every pass with a click, and ends
// when a file name is accepted or the dialog is cancelled.
#pragma once

#include <cstdint>
#include <string>

namespace kelta {

enum class SelectorModeKind : uint8_t { Load, Save };

struct FileSelectorState {
  // Set by Load Icon and Save Icon before the dialog runs.
  SelectorModeKind Mode = SelectorModeKind::Load;
  // Save mode: a name the dialog starts with in its name field, which OK takes until another
  // file, directory or pattern is chosen. Used by one dialog.
  std::string OfferedName;
  // Results, read by Load Icon and Save Icon.
  bool FileChosen = false;
  std::string ChosenName; // without directory, up to 12 characters
  // The loop's own.
  std::string Pattern;     // the pattern in force
  std::string StartFilter; // put back by Cancel
  std::string StartDir;
  bool Exit = false;
  bool Offering = false; // OfferedName is in the name field
  int NavX = 0;          // the pointer where keyboard navigation began
  int NavY = 0;
  uint8_t PrevKey = 0;
  bool PrevClick = false;
  void reset() { *this = {}; }
};
extern FileSelectorState selector;

// Runs the dialog in selector.Mode over CurrentDir and FileFilter. Accepted: FileChosen,
// ChosenName (".ICO" added to a dotless name of up to 8 characters), CurrentDir as walked
// and FileFilter the pattern last in force. Cancelled: CurrentDir and FileFilter as they
// were. Returns with the mouse buttons released and the pointer hidden.
void FileSelector();

// The lists read again from the disk with NameField as the pattern, and shown from the top.
void Rescan();

// The canvas cells under the closed dialog drawn again from the icon.
void RedrawUnderSelector();

} // namespace kelta
