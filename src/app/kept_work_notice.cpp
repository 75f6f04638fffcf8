// The unsaved icon for the platform's kept work, and the start-up notice of one kept before.
#include "app/kept_work_notice.h"

#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "icon/icon_file.h"
#include "icon/icon_grid.h"
#include "platform/dos.h"
#include "platform/graphics.h"
#include "platform/kept_work.h"
#include "ui/input.h"

namespace kelta {

namespace {

constexpr size_t kBoxColumns = 54; // characters of the 8 x 8 font inside the box

bool UnsavedIcon(std::vector<uint8_t>& bytes) {
  if (!icon.IconModified) return false;
  const auto file = IconFileBytes();
  bytes.assign(file.begin(), file.end());
  return true;
}

// A long path keeps its end, where the file's name is.
std::string Fitted(const std::string& path) {
  if (path.size() <= kBoxColumns) return path;
  return "..." + path.substr(path.size() - (kBoxColumns - 3));
}

// Only a press made while the box shows closes it (the key that left the intro may still be
// held), and it is used up.
void WaitForPress() {
  FlushKeyboard();
  DiscardKeyByte();
  WaitMouseRelease();
  for (;;) {
    uint16_t buttons = 0, x = 0, y = 0;
    ReadMouse(buttons, x, y);
    if (buttons != 0 || ReadRawKey() < 128) break;
  }
  HideMouse();
  DiscardKeyByte();
  WaitMouseRelease();
  FlushKeyboard();
}

void NoticeBox(const std::string& path) {
  HideMouse();
  SetFillStyle(SolidFill, 15);
  SetLineStyle(SolidLn, 0, ThickWidth);
  Bar(31, 208, 477, 257);
  SetColor(4);
  Rectangle(31, 208, 477, 257);
  SetTextStyle(DefaultFont, HorizDir, 1);
  SetTextJustify(CenterText, BottomText);
  SetColor(1);
  OutTextXY(254, 226, "An unsaved icon was kept in");
  OutTextXY(254, 238, Fitted(path));
  OutTextXY(254, 250, "Press any key or mouse button.");
  SetTextJustify(LeftText, TopText);
  SetLineStyle(SolidLn, 0, NormWidth);
  ShowMouse();
  WaitForPress();
  RedrawCells(1, 14, 32, 18); // the cells under the box
  ShowMouse();
}

} // namespace

void KeepUnsavedIconAndReportKept() {
  SetUnsavedWorkSource(&UnsavedIcon);
  for (const std::string& path : TakeKeptWorkNotes()) {
    DosWriteLine("An unsaved icon was kept in " + path);
    NoticeBox(path);
  }
}

} // namespace kelta
