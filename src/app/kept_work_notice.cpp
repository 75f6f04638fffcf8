// The unsaved icon for the platform's kept work, and the start-up notice of one kept before.
#include "app/kept_work_notice.h"

#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "dialogs/load_save.h"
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

} // namespace

void KeepUnsavedIconAndReportKept() {
  SetUnsavedWorkSource(&UnsavedIcon);
  for (const std::string& path : TakeKeptWorkNotes()) {
    DosWriteLine("An unsaved icon was kept in " + path);
    HideMouse();
    NoticeBox(Fitted(path), "An unsaved icon was kept in");
    RedrawUnderNoticeBox(true);
    ShowMouse();
  }
}

} // namespace kelta
