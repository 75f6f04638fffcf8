// Load Icon, Save Icon and the question that protects unsaved work. Both commands choose the
// file in the program's own file selector; a save is written whole beside the target and
// replaces it only once complete, and a failure of either is shown in a box over the canvas.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kelta {

enum class PromptAnswerKind : uint8_t { Yes, No, Cancel };

constexpr std::string_view kLoadErrorText =
    "That was not an icon file or there was some disk error.";
constexpr std::string_view kSaveErrorText = "The icon was not saved: disk error or bad path.";
constexpr std::string_view kPressAnyKeyText = "Press any key or mouse button.";

// The file named on the command line: Save offers its DOS name while CurrentDir is the
// directory the selector started in, and a save under that name there writes that very file
// by its host path (kelta new.ico makes new.ico, not NEW.ICO; a file in a folder too deep for
// a DOS path is written back where it is). Gone once a file is loaded or saved by another name.
struct OfferedFile {
  std::string dos_dir;
  std::string dos_name;
  std::string host_path;
  void reset() { *this = {}; }
};
extern OfferedFile offered_file;

// The name the last Load or Save chose in the file selector (empty before the first).
const std::string& ChosenName();
// Back to the start-up state: no name chosen.
void ResetLoadSave();
// CurrentDir, a backslash and ChosenName: C: and FISH.ICO give C:\FISH.ICO.
std::string ChosenPath();

// Chooses a name in the file selector and writes the icon there. Answers whether a file was
// written; only then is IconModified cleared.
bool SaveIcon();

// Chooses a file in the file selector and reads it. A file that is no icon, or cannot be
// read, is reported and leaves a blank white icon; either way the icon counts as unchanged.
void LoadIcon();

// The boxes over the canvas that report a failed load or save; each waits for a key or a
// button pressed while it is shown, and uses that press up.
void LoadErrorBox();
void SaveErrorBox();
// A box of the same kind with a message of its own, taller with a first line above it.
void NoticeBox(std::string_view message, std::string_view first_line = {});
// The canvas under one of these boxes drawn again from the icon, once the box has been
// answered; first_line as given to NoticeBox.
void RedrawUnderNoticeBox(bool first_line = false);

// The save-changes question as seen from outside the program (a page asking it to close):
// whether it is on the screen now, and how many times it was answered Cancel this run.
struct SavePrompt {
  bool Open = false;
  unsigned Cancels = 0;
  void reset() { *this = {}; }
};
extern SavePrompt save_prompt;

// "Icon was changed !": Yes saves (with its own file selector), No goes on, Cancel stops the
// command that asked. A Yes that ends with no file written answers Cancel, so the icon is
// never dropped after the user asked to keep it.
PromptAnswerKind SaveChangesPrompt();

} // namespace kelta
