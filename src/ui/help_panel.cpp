// The help panel's seven modes as tables of lines. The leading spaces and the odd x positions
// line the " - " separators up under each other in the proportional font.
#include "ui/help_panel.h"

#include <span>

#include "platform/graphics.h"

namespace kelta {

namespace {

// One line of a mode. When a mode has two variants (Load/Save, Move/Copy), `other` is the
// text of the second one; lines that do not vary leave it empty.
struct HelpLine {
  int y;
  int x;
  int color;
  const char* text;
  const char* other = nullptr;
};

// clang-format off
constexpr HelpLine kEditor[] = {
    {104, 482, 11, "F1..F10,1..6 - Set color"},
    {114, 477, 11, "   Alt+Color - Set bk color"},
    {124, 474, 11, "      Arrows - Move cursor"},
    {134, 477, 11, "       Shift - Put pixel"},
    {144, 474, 11, "           F - Fill"},
    {154, 474, 11, "     N,Q,D,R \\"},
    {164, 474, 11, "     C,T,M,I - Use button"},
    {174, 474, 11, "       L,S,A /"},
    {184, 474, 11, "         Esc - Quit Kelta"},
    {197, 482, 15, "Mouse buttons:"},
    {207, 482, 11, "Left-Put pixel,Set color"},
    {217, 482, 11, "Right-Fill,Set bk color"},
    {227, 482, 11, "Any(on buttons)-Use button"},
};
// clang-format on

// Variant: Load, then Save.
constexpr HelpLine kFileSelector[] = {
    {104, 482, 11, "   Arrows - Choose F./D."},
    {114, 482, 11, "PgUp/PgDn - Scroll 1 page"},
    {124, 482, 11, " Home/End - Go to 1st/Last"},
    {134, 482, 11, "      Tab - Choose window"},
    {144, 482, 11, "      F,D - Set filter,dir"},
    {154, 483, 11, "    Enter - OK"},
    {164, 482, 11, "      Esc - Cancel"},
    {177, 482, 15, "Any mouse button:"},
    {187, 482, 11, "On buttons-Use button"},
    {197, 482, 11, "On directory-Set direc."},
    {207, 482, 11, "On filename-Set filename"},
    {217, 482, 11, "On arrows-Scroll Up/Down"},
    {227, 482, 11, "On selected file-Load it", "On selected file-Save it"},
};

// Variant: Move, then Copy.
constexpr HelpLine kMoveCopy[] = {
    {104, 482, 11, "   Arrows - Move cursor"},
    {114, 484, 11, "1st Shift - 1st corner"},
    {124, 483, 11, "2nd Shift - 2nd corner"},
    {134, 482, 11, "    Enter - Bar move", "    Enter - Bar copy"},
    {144, 482, 11, "    Space - Image move", "    Space - Image copy"},
    {154, 482, 11, "      Esc - Cancel"},
    {167, 482, 15, "Mouse buttons:"},
    {177, 482, 10, "Image set:"},
    {187, 482, 11, "Any-Set corner of image"},
    {197, 482, 10, "When you set image:"},
    {207, 482, 11, "Left-Bar move", "Left-Bar copy"},
    {217, 482, 11, "Right-Image move", "Right-Image copy"},
};

constexpr HelpLine kLine[] = {
    {104, 482, 11, "   Arrows - Move cursor"},
    {114, 484, 11, "1st Shift - Begin of line"},
    {124, 483, 11, "2nd Shift - End of line"},
    {134, 482, 11, "      Esc - Cancel"},
    {147, 482, 15, "Mouse buttons:"},
    {157, 482, 11, "Left-Set corners of line"},
    {167, 482, 11, "Right-Cancel"},
};

constexpr HelpLine kRectangle[] = {
    {104, 481, 11, "   Arrows - Move cursor"},
    {114, 484, 11, "    Shift - Set corners"},
    {124, 482, 11, "      Esc - Cancel"},
    {134, 482, 10, "When you set rectangle:"},
    {144, 482, 11, "    Enter - Outline"},
    {154, 482, 11, "    Space - Filled"},
    {167, 482, 15, "Mouse buttons:"},
    {177, 482, 11, "Any-Set 1st corner"},
    {187, 482, 11, "Left-2nd corner (Outline)"},
    {197, 482, 11, "Right-2nd corner (Filled)"},
};

constexpr HelpLine kCircle[] = {
    {104, 481, 11, "   Arrows - Move cursor"},
    {114, 484, 11, "    Shift - Set center"},
    {124, 482, 11, "      Esc - Cancel"},
    {134, 482, 10, "When you set circle:"},
    {144, 482, 11, "    Enter - Outline"},
    {154, 482, 11, "    Space - Filled"},
    {167, 482, 15, "Mouse buttons:"},
    {177, 482, 11, "Any-Set center"},
    {187, 482, 10, "When you set center:"},
    {197, 482, 11, "Left- Set radius (Outline)"},
    {207, 482, 11, "Right-Set radius (Filled)"},
};

constexpr HelpLine kText[] = {
    {104, 481, 11, "     Arrows - Move cursor"}, {114, 485, 11, "  1st Shift - Write mode"},
    {124, 485, 11, "Shift+Enter - Ok"},          {134, 482, 11, "      Enter - Next line"},
    {144, 482, 11, "        Esc - Cancel"},      {157, 482, 15, "Mouse buttons:"},
    {167, 482, 11, "1st Any-Set write mode"},    {177, 482, 11, "2nd Left-Ok"},
    {187, 482, 11, "2nd Right-Cancel"},
};

std::span<const HelpLine> LinesOf(HelpMode mode) {
  switch (mode) {
  case HelpMode::Editor:
    return kEditor;
  case HelpMode::Load:
  case HelpMode::Save:
    return kFileSelector;
  case HelpMode::Move:
  case HelpMode::Copy:
    return kMoveCopy;
  case HelpMode::Line:
    return kLine;
  case HelpMode::Rectangle:
    return kRectangle;
  case HelpMode::Circle:
    return kCircle;
  case HelpMode::Text:
    return kText;
  }
  return {};
}

// Whether the mode is the second variant of its table.
bool SecondVariant(HelpMode mode) {
  return mode == HelpMode::Save || mode == HelpMode::Copy;
}

} // namespace

void ShowHelp(HelpMode mode) {
  SetFillStyle(LtBkSlashFill, kLightBlue);
  Bar(482, 95, 633, 238);
  SetColor(kWhite);
  SetTextStyle(SmallFont, HorizDir, 4);
  OutTextXY(482, 94, "Keyboard control:");
  SetColor(kLightCyan);
  bool second = SecondVariant(mode);
  for (const HelpLine& line : LinesOf(mode)) {
    SetColor(line.color);
    OutTextXY(line.x, line.y, second && line.other != nullptr ? line.other : line.text);
  }
}

} // namespace kelta
