// The move/copy tool: the sorted selection, the frame dragged with the mouse or the arrows
// and kept on the canvas, and the block read whole before any of it is laid down.
#include "tools/move_copy_tool.h"

#include <utility>

#include "canvas/canvas.h"
#include "canvas/colors.h"
#include "icon/spare_grid.h"
#include "platform/graphics.h"
#include "platform/scancodes.h"
#include "tools/point_picking.h"
#include "ui/help_panel.h"
#include "ui/input.h"
#include "ui/widgets.h"

namespace kelta {

namespace {

// The help panel's page: Move's wording, then Copy's.
constexpr HelpLine kMoveCopyHelp[] = {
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

constexpr uint8_t kTransparent = 0xFF; // no colour nor ink: an image's cell of the blank

enum class LayDown : uint8_t { Bar, Image };

struct Block {
  int w = 0, h = 0;   // the frame's size in pixels
  int c1 = 0, r1 = 0; // the source's top-left cell
  int columns = 0, rows = 0;
};

// The frame has the pointer as its bottom-right corner.
void DrawFrame(const Block& block, ScreenPoint p) {
  Rectangle(p.x - block.w, p.y - block.h, p.x, p.y);
}

// Sorts the corners so that the pointer, the moving corner, is the bottom-right one.
Block SortedSelection(TwoCorners corners) {
  ScreenPoint& a = corners.a;
  ScreenPoint& b = corners.b;
  int x = input.MouseState.x;
  int y = input.MouseState.y;
  if (a.x > b.x) {
    x += a.x - b.x;
    std::swap(a.x, b.x);
  }
  if (a.y > b.y) {
    y += a.y - b.y;
    std::swap(a.y, b.y);
  }
  MovePointer({x, y});
  Block block;
  block.w = b.x - a.x;
  block.h = b.y - a.y;
  block.c1 = CellColumnAt(a.x);
  block.r1 = CellRowAt(a.y);
  block.columns = CellColumnAt(b.x) - block.c1 + 1;
  block.rows = CellRowAt(b.y) - block.r1 + 1;
  return block;
}

// Both corners inside kFrameArea; for a frame too big for that, the bottom-right one is.
void KeepFrameOnCanvas(const Block& block) {
  const MouseStateData& m = input.MouseState;
  const Rect& area = kFrameArea;
  if (m.x < block.w + area.x1) MovePointer({block.w + area.x1, m.y});
  if (m.x > area.x2) MovePointer({area.x2, m.y});
  if (m.y < block.h + area.y1) MovePointer({m.x, block.h + area.y1});
  if (m.y > area.y2) MovePointer({m.x, area.y2});
}

void MoveFrameByKey(uint16_t code) {
  const MouseStateData& m = input.MouseState;
  if (code == scan::Up) MovePointer({m.x, m.y - kCellSize});
  if (code == scan::Left) MovePointer({m.x - kCellSize, m.y});
  if (code == scan::Down) MovePointer({m.x, m.y + kCellSize});
  if (code == scan::Right) MovePointer({m.x + kCellSize, m.y});
}

// The frame follows the pointer or the arrows until a drop; answers false after Esc.
bool DragFrame(const Block& block, LayDown& kind) {
  MouseStateData& m = input.MouseState;
  bool done = false;
  bool paste = true;
  bool key_was_down = false;
  do {
    FlushKeyboard();
    // One step per 8 hundredths while a key is held. The wait comes before the key is read,
    // as in the main loop: waiting after the step would let the second step of a tap follow
    // the first at once, and one tap of an arrow would move the frame two cells.
    if (key_was_down) WaitKeyPace();
    SetScanCode(ReadRawKey());
    key_was_down = input.ScanCode < scan::Released;
    if (key_was_down) StampKeyPace();
    const ScreenPoint prev = PointerPoint();
    MoveFrameByKey(input.ScanCode);
    ReadMouse();
    KeepFrameOnCanvas(block);
    if (PointerPoint() != prev) {
      DrawFrame(block, prev);
      DrawFrame(block, PointerPoint());
    }
    if (CheckEscape()) {
      m.buttons = 0;
      done = true;
      paste = false;
      SetWriteMode(XORPut);
      SetColor(kWhite);
    }
    if (m.buttons != 0) {
      done = true;
      kind = m.buttons == 1 ? LayDown::Bar : LayDown::Image;
    }
    if (input.ScanCode == scan::Enter) {
      done = true;
      kind = LayDown::Bar;
    }
    if (input.ScanCode == scan::Space) {
      done = true;
      kind = LayDown::Image;
    }
  } while (!(done && m.buttons == 0));
  return paste;
}

void LayBlockDown(const Block& block, LayDown kind, MoveCopyMode mode) {
  const ScreenPoint p = PointerPoint();
  const int dc = CellColumnAt(p.x - block.w);
  const int dr = CellRowAt(p.y - block.h);
  if (dc != block.c1 || dr != block.r1) SetIconModified(true);
  // The vacated cells take the blank, white, or Screen when that is the background; an
  // image leaves the cells of the blank out, so a block dropped where it came from changes
  // nothing.
  const uint8_t blank = colors.BackColor == kScreenInk ? kScreenInk : kBlankColor;
  // The whole block is read before any of it is put down, so an overlapping destination gets
  // the block as it was.
  for (int j = 1; j <= block.rows; ++j) {
    for (int i = 1; i <= block.columns; ++i) {
      const int c = block.c1 + i - 1;
      const int r = block.r1 + j - 1;
      const uint8_t v = GridCell(c, r);
      SpareCell(i, j) = kind == LayDown::Image && v == blank ? kTransparent : v;
      if (mode == MoveCopyMode::Move) {
        GridCell(c, r) = blank; // stored first: SetCell leaves IconModified alone
        SetCell(static_cast<uint8_t>(c), static_cast<uint8_t>(r), blank);
      }
    }
  }
  for (int j = 1; j <= block.rows; ++j) {
    for (int i = 1; i <= block.columns; ++i) {
      const uint8_t v = SpareCell(i, j);
      const int c = dc + i - 1;
      const int r = dr + j - 1;
      if (v == kTransparent || !InIcon(c, r)) continue;
      GridCell(c, r) = v;
      SetCell(static_cast<uint8_t>(c), static_cast<uint8_t>(r), v);
    }
  }
}

} // namespace

HelpPage MoveCopyToolHelp(MoveCopyMode mode) {
  return {kMoveCopyHelp, mode == MoveCopyMode::Copy};
}

void RunMoveCopyTool(MoveCopyMode mode) {
  HideMouse();
  if (const std::optional<TwoCorners> corners = PickTwoCorners()) {
    const Block block = SortedSelection(*corners);
    LayDown kind = LayDown::Bar;
    const bool paste = DragFrame(block, kind);
    DrawFrame(block, PointerPoint());
    EndBandSettings();
    if (paste) LayBlockDown(block, kind, mode);
    FlushKeyboard();
    SetScanCode(kNoCommand); // the keys used here are no commands of the main loop
  }
  ShowMouse();
  if (!canvas.PointerOnCanvas) {
    DrawCursorMark(canvas.CanvasCursor.column, canvas.CanvasCursor.row, false);
  }
}

} // namespace kelta
