// Pick, flips and the quarter turn, the desktop's clipboard and dropped files.
#include "app/desktop_commands.h"

#include <string>
#include <string_view>
#include <vector>

#include "app/start_file.h"
#include "canvas/canvas.h"
#include "canvas/colors.h"
#include "canvas/palette.h"
#include "dialogs/load_save.h"
#include "icon/color_match.h"
#include "icon/icon_transform.h"
#include "icon/image_import.h"
#include "icon/png_export.h"
#include "icon/undo_history.h"
#include "platform/dos.h"
#include "platform/host.h"
#include "ui/input.h"

namespace kelta {

DesktopCommands desktop_commands = {};

namespace {

constexpr std::string_view kNothingToPaste = "There is no picture on the clipboard.";
constexpr std::string_view kPasteFailed = "The clipboard's picture cannot be converted.";
constexpr std::string_view kSeveralDropped = "Several files were dropped: the first is open.";

// Whether this press of the key has yet to act; from now on it has.
bool FirstPass(uint8_t key) {
  if (desktop_commands.HeldKey == key) return false;
  desktop_commands.HeldKey = key;
  return true;
}

void RestoreCursorMark() {
  if (!canvas.PointerOnCanvas) {
    DrawCursorMark(canvas.CanvasCursor.column, canvas.CanvasCursor.row, false);
  }
}

// A box over the canvas until a key or button is pressed; the cells under it come back.
void Notice(std::string_view message) {
  NoticeBox(message);
  RedrawUnderNoticeBox();
  RestoreCursorMark();
  ShowMouse();
}

// The picture in the grid and both views; only the cells that change are drawn. The cursor
// mark is drawn afresh, in the colour that contrasts with its cell's new one.
void ShowPicture(const IconPixels& pixels) {
  HideMouse();
  for (int row = 0; row < kIconSide; ++row) {
    for (int column = 0; column < kIconSide; ++column) {
      const uint8_t value = PixelAt(pixels, column, row);
      if (GridCell(column + 1, row + 1) == value) continue;
      SetCell(static_cast<uint8_t>(column + 1), static_cast<uint8_t>(row + 1), value);
    }
  }
  RestoreCursorMark();
  ShowMouse();
}

void Turn(uint8_t key, IconTurn turn) {
  if (FirstPass(key)) ShowPicture(Turned(GridPixels(), turn));
}

// The pixels beside the PNG, for a host that makes its own: the display's colours, and any
// value that is no colour of the 16 see-through.
std::vector<uint8_t> RgbaOf(const IconPixels& pixels) {
  std::vector<uint8_t> rgba;
  rgba.reserve(pixels.size() * 4);
  for (const uint8_t value : pixels) {
    const uint32_t color = value < 16 ? DisplayColors()[value] : 0;
    rgba.insert(rgba.end(),
                {static_cast<uint8_t>(color >> 16), static_cast<uint8_t>(color >> 8),
                 static_cast<uint8_t>(color), static_cast<uint8_t>(value < 16 ? 255 : 0)});
  }
  return rgba;
}

// As kelta export writes it; where no PNG can be made (the browser), the host makes one.
void Copy() {
  const IconPixels pixels = GridPixels();
  const std::vector<uint8_t> png = EncodeIconPng(pixels, 1);
  const std::string refused = ServicesHost().WriteClipboardPicture(png, RgbaOf(pixels));
  if (!refused.empty()) Notice(refused);
}

// A file the clipboard names must be an absolute host path: no name of another meaning.
bool ReadClipboardFile(const std::string& path, std::vector<uint8_t>& bytes) {
  std::string error;
  return !path.empty() && path.front() == '/' &&
         DosReadHostFile(path, kMaxClipboardBytes, bytes, error);
}

// As one step of its own, converted as kelta import converts.
void Paste() {
  ClipboardData data = ServicesHost().ReadClipboard();
  switch (data.kind) {
  case ClipboardKind::Nothing:
    return Notice(kNothingToPaste);
  case ClipboardKind::Unavailable:
    return Notice(data.text);
  case ClipboardKind::File:
    if (!ReadClipboardFile(data.text, data.bytes)) return Notice(kPasteFailed);
    break;
  case ClipboardKind::Png:
  case ClipboardKind::Rgba:
    break;
  }
  ImportResult result;
  std::string error;
  if (data.kind == ClipboardKind::Rgba) {
    DecodedImage image;
    if (!ImageFromRgba(data.bytes, data.width, data.height, data.palette, image, error)) {
      return Notice(kPasteFailed);
    }
    result = ImportDecoded(image, ImportRules{});
  } else if (!ImportImage(data.bytes, ImportRules{}, result, error)) {
    return Notice(kPasteFailed);
  }
  CloseUndoStep();
  ShowPicture(result.pixels);
  CloseUndoStep();
}

} // namespace

void DesktopKeys(uint8_t key) {
  if (key != desktop_commands.HeldKey) desktop_commands.HeldKey = 0;
  const uint16_t code = input.ScanCode;
  if (desktop_commands.HeldKey != 0 && code == desktop_commands.HeldKey) {
    SetScanCode(kNoCommand);
    return;
  }
  if ((input.Modifiers & kCtrlKey) == 0 || (code != kCopyKey && code != kPasteKey)) return;
  SetScanCode(kNoCommand);
  FirstPass(static_cast<uint8_t>(code));
  code == kCopyKey ? Copy() : Paste();
}

void PickColorCommand() {
  if (!FirstPass(kPickColorKey)) return;
  const MouseStateData& m = input.MouseState;
  CellPos cell = canvas.CanvasCursor;
  if (canvas.PointerOnCanvas) cell = {CellColumnAt(m.x), CellRowAt(m.y)};
  const uint8_t value = GridCell(cell.column, cell.row);
  // A colour picked is also the one the pen-colour box's ink steps come back to.
  if (AltHeld()) {
    colors.BackColor = value;
    if (!IsInk(value)) colors.BackBeforeInks = value;
  } else {
    colors.PenColor = value;
    if (!IsInk(value)) colors.PenBeforeInks = value;
  }
  DrawPenColorBox();
}

void FlipLeftRightCommand() {
  Turn(kFlipLeftRightKey, IconTurn::FlipLeftRight);
}
void FlipTopBottomCommand() {
  Turn(kFlipTopBottomKey, IconTurn::FlipTopBottom);
}
void TurnClockwiseCommand() {
  Turn(kTurnClockwiseKey, IconTurn::QuarterClockwise);
}

bool OpenDroppedFile() {
  const std::vector<std::string> files = ServicesHost().TakeDroppedFiles();
  if (files.empty()) return false;
  const std::string& file = files.front();
  IconPixels pixels{};
  bool converted = false;
  if (file.empty() || file.front() != '/' || !ReadPictureFile(file, pixels, converted)) {
    LoadErrorBox();
    RedrawUnderNoticeBox();
    RestoreCursorMark();
    ShowMouse();
    return true;
  }
  if (icon.IconModified) {
    if (SaveChangesPrompt() == PromptAnswerKind::Cancel) return true;
    DiscardKeyByte(); // the N still held is New Icon to the main loop
  }
  TakeOpenedFile(file, converted);
  CloseUndoStep();
  ShowPicture(pixels);
  CloseUndoStep();
  SetIconModified(converted);
  if (converted) ForgetUnchangedPicture();
  if (files.size() > 1) Notice(kSeveralDropped);
  return true;
}

} // namespace kelta
