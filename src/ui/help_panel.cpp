// The help panel's drawing. The pages themselves belong to the tools and dialogs they explain.
#include "ui/help_panel.h"

#include "platform/graphics.h"

namespace kelta {

static struct {
  HelpPage shown;
  void reset() { *this = {}; }
} panel = {};

void ShowHelp(HelpPage page) {
  panel.shown = page;
  SetFillStyle(LtBkSlashFill, kLightBlue);
  Bar(482, 95, 633, 238);
  SetColor(kWhite);
  SetTextStyle(SmallFont, HorizDir, 4);
  OutTextXY(482, 94, "Keyboard control:");
  SetColor(kLightCyan);
  for (const HelpLine& line : page.lines) {
    SetColor(line.color);
    OutTextXY(line.x, line.y, page.second && line.other != nullptr ? line.other : line.text);
  }
}

HelpPage ShownHelp() {
  return panel.shown;
}

void ResetHelpPanel() {
  panel.reset();
}

} // namespace kelta
