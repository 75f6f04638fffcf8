// Load Icon, Save Icon, their error boxes and the save-changes prompt.
#include "dialogs/load_save.h"

#include "canvas/canvas.h"
#include "dialogs/directory_model.h"
#include "dialogs/file_selector.h"
#include "icon/icon_file.h"
#include "platform/devices.h"
#include "platform/dos.h"
#include "platform/graphics.h"
#include "platform/scancodes.h"
#include "ui/help_panel.h"
#include "ui/input.h"
#include "ui/widgets.h"

namespace kelta {

OfferedFile offered_file = {};
SavePrompt save_prompt = {};

static struct {
  std::string chosen_name;
  void reset() { *this = {}; }
} load_save = {};

namespace {

constexpr Rect kYes = {158, 244, 207, 260};
constexpr Rect kNo = {212, 244, 255, 260};
constexpr Rect kCancel = {261, 244, 350, 260};
constexpr Rect kPromptBox = {155, 214, 353, 263};

// The box of the file errors and notices, one line of text taller with a first line.
constexpr Rect NoticeBoxOf(bool first_line) {
  return {31, first_line ? 208 : 221, 477, 257};
}

// What a box outlined in thick lines covers: a pixel more on every side.
constexpr Rect WithThickOutline(const Rect& r) {
  return {r.x1 - 1, r.y1 - 1, r.x2 + 1, r.y2 + 1};
}

void EraseCursorMark() {
  DrawCursorMark(canvas.CanvasCursor.column, canvas.CanvasCursor.row, true);
}

// The mark comes back unless the pointer is over the canvas; the pointer shows again.
void RestoreCursorMark() {
  if (!canvas.PointerOnCanvas) {
    DrawCursorMark(canvas.CanvasCursor.column, canvas.CanvasCursor.row, false);
  }
  ShowMouse();
}

// Only a press made while the box is shown answers it: buttons still down from the click
// that led here must be released first, and keys typed before are dropped. The answer is
// used up, so that it neither paints under the box nor becomes a command.
void WaitForFreshPress() {
  FlushKeyboard();
  bool armed = false;
  for (;;) {
    uint16_t buttons = 0, x = 0, y = 0;
    ReadMouse(buttons, x, y);
    if (buttons == 0) {
      armed = true;
    } else if (armed) {
      break;
    }
    if (KeyPressed()) break;
  }
  HideMouse();
  DiscardKeyByte();
  WaitMouseRelease();
}

// A first line makes the box taller by one line of text, above the message.
void FileErrorBox(std::string_view message, std::string_view first_line = {}) {
  const Rect box = NoticeBoxOf(!first_line.empty());
  SetFillStyle(SolidFill, kWhite);
  SetLineStyle(SolidLn, 0, ThickWidth);
  Bar(box.x1, box.y1, box.x2, box.y2);
  SetColor(kRed);
  Rectangle(box.x1, box.y1, box.x2, box.y2);
  SetTextStyle(DefaultFont, HorizDir, 1);
  SetTextJustify(CenterText, BottomText);
  SetColor(kBlue);
  if (!first_line.empty()) OutTextXY(254, 227, first_line);
  OutTextXY(254, 239, message);
  OutTextXY(254, 250, kPressAnyKeyText);
  SetTextJustify(LeftText, TopText);
  SetLineStyle(SolidLn, 0, NormWidth);
  ShowMouse();
  WaitForFreshPress();
}

// The offered name stands for the file named on the command line.
bool OfferedNameChosen() {
  return !offered_file.dos_name.empty() && directory.CurrentDir == offered_file.dos_dir &&
         load_save.chosen_name == offered_file.dos_name;
}

bool WriteChosenFile(bool offered) {
  DosResetResult();
  DosHandle file = offered ? DosCreateHostFile(offered_file.host_path) : DosCreate(ChosenPath());
  if (file == kNoHandle) return false;
  WriteIconFile(file);
  DosClose(file); // replaces the old file only when every write succeeded
  return DosResult() == 0;
}

uint8_t PromptButtonAt(int x, int y) {
  if (y < 242 || y > 260) return 0;
  if (x >= 156 && x <= 205) return scan::Y;
  if (x >= 210 && x <= 254) return scan::N;
  if (x >= 259 && x <= 349) return scan::Esc;
  return 0;
}

void DrawPrompt() {
  SetFillStyle(SolidFill, kLightGrey);
  SetLineStyle(SolidLn, 0, ThickWidth);
  const Rect& box = kPromptBox;
  Bar(box.x1, box.y1, box.x2, box.y2);
  SetColor(kRed);
  Rectangle(box.x1, box.y1, box.x2, box.y2);
  Line(155, 241, 353, 241);
  Line(209, 241, 209, 262);
  Line(258, 241, 258, 262);
  SetTextStyle(DefaultFont, HorizDir, 1);
  SetColor(kBlack);
  OutTextXY(184, 219, "Icon was changed !");
  OutTextXY(159, 230, "Do you want to save it ?");
  DrawPanel(kYes);
  DrawPanel(kNo);
  DrawPanel(kCancel);
  SetColor(kBlack);
  OutTextXY(163, 249, "Y-Yes  N-No  Esc-Cancel");
}

// Y, N and Esc answer, and a click on one of the three buttons; anything else is ignored.
uint8_t WaitForAnswer() {
  uint8_t answer = 0;
  do {
    answer = ReadRawKey();
    // Ctrl+Y is the editor's redo, no Yes.
    if (answer == scan::Y && (ReadShiftState() & kCtrlKey) != 0) answer = 0;
    uint16_t buttons = 0, x = 0, y = 0;
    ReadMouse(buttons, x, y);
    if (buttons != 0) {
      if (uint8_t on = PromptButtonAt(x, y); on != 0) answer = on;
    }
    FlushKeyboard();
  } while (answer != scan::Y && answer != scan::N && answer != scan::Esc);
  return answer;
}

} // namespace

const std::string& ChosenName() {
  return load_save.chosen_name;
}

std::string ChosenPath() {
  return directory.CurrentDir + "\\" + load_save.chosen_name;
}

void ResetLoadSave() {
  load_save.reset();
}

bool SaveIcon() {
  SetLineStyle(SolidLn, 0, NormWidth);
  EraseCursorMark();
  std::string offered_name;
  if (directory.CurrentDir == offered_file.dos_dir) offered_name = offered_file.dos_name;
  const std::optional<std::string> chosen = FileSelector(SelectorModeKind::Save, offered_name);
  bool written = false;
  if (chosen) {
    load_save.chosen_name = *chosen;
    const bool offered = OfferedNameChosen();
    written = WriteChosenFile(offered);
    if (written) {
      SetIconModified(false);
      if (!offered) offered_file.reset();
    } else {
      SaveErrorBox();
      RedrawUnderNoticeBox();
    }
  }
  RestoreCursorMark();
  return written;
}

void LoadIcon() {
  EraseCursorMark();
  const std::optional<std::string> chosen = FileSelector(SelectorModeKind::Load);
  if (chosen) {
    load_save.chosen_name = *chosen;
    offered_file.reset();
    if (ReadIconFile(ChosenPath())) {
      RedrawIcon();
    } else {
      RedrawUnderSelector();
      LoadErrorBox();
      ClearIconGrid();
      RedrawIcon();
    }
    SetIconModified(false);
  }
  RestoreCursorMark();
}

void LoadErrorBox() {
  FileErrorBox(kLoadErrorText);
}
void SaveErrorBox() {
  FileErrorBox(kSaveErrorText);
}
void NoticeBox(std::string_view message, std::string_view first_line) {
  FileErrorBox(message, first_line);
}
void RedrawUnderNoticeBox(bool first_line) {
  RedrawCellsUnder(WithThickOutline(NoticeBoxOf(first_line)));
}

PromptAnswerKind SaveChangesPrompt() {
  HideMouse();
  EraseCursorMark();
  save_prompt.Open = true;
  DrawPrompt();
  ShowMouse();
  // The key that asked (Esc for Quit) is still held: it must not be taken as the answer.
  if (ReadRawKey() < scan::Released) {
    DiscardKeyByte(0);
    Delay(200);
  }
  uint8_t key = WaitForAnswer();
  PromptAnswerKind answer = key == scan::Y   ? PromptAnswerKind::Yes
                            : key == scan::N ? PromptAnswerKind::No
                                             : PromptAnswerKind::Cancel;
  if (answer == PromptAnswerKind::Yes) {
    DrawPressed(kYes);
  } else if (answer == PromptAnswerKind::No) {
    PressButton(kNo);
  } else {
    PressButton(kCancel);
  }
  HideMouse();
  // Asked to keep the work: unless it was written, the command that asked must stop.
  if (answer == PromptAnswerKind::Yes && !SaveIcon()) answer = PromptAnswerKind::Cancel;
  RedrawCellsUnder(WithThickOutline(kPromptBox));
  SetLineStyle(SolidLn, 0, NormWidth);
  if (answer == PromptAnswerKind::Cancel) {
    Delay(200);
    DiscardKeyByte(); // an Esc still held would quit at the main loop's next pass
  }
  RestoreCursorMark();
  save_prompt.Open = false;
  if (answer == PromptAnswerKind::Cancel) ++save_prompt.Cancels;
  return answer;
}

} // namespace kelta
