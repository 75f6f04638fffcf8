// EditLine fed arbitrary key sequences on the scripted device, in both of its uses (the name
// field with its 8 x 8 font, the directory line with the small stroked font and a typed start
// text). The input: a byte choosing the use and the closing key, the start text's length and
// bytes, then (character, scan code) pairs typed 20 ms apart. The edit must end at the
// closing key, with the text a plain model of the keys gives (Esc: the start text), letters
// upper-cased, the pointer's hide counter as it was, and nothing drawn outside the line.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "app/main_loop.h"
#include "dialogs/selector_views.h"
#include "fuzz/fuzz_support.h"
#include "platform/devices.h"
#include "platform/graphics.h"
#include "platform/scancodes.h"
#include "ui/input.h"

namespace kelta {
namespace {

struct Key {
  uint8_t ch;
  uint8_t scan;
};

struct Region {
  int x1, y1, x2, y2;
};

std::string Upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// What the keys make of the text: Backspace drops the last character, Ctrl+Backspace (127)
// all of them, an extended key (character 0) nothing, any other character is added while
// there is room; Enter and Esc end the edit.
std::string Model(std::string text, const std::vector<Key>& keys, const EditLineUse& use,
                  bool& ended_by_esc) {
  const std::string kept = text;
  ended_by_esc = false;
  for (const Key& key : keys) {
    if (key.ch == 13 || key.ch == 27) {
      ended_by_esc = key.ch == 27;
      break;
    }
    if (key.ch == 0) continue;
    if (key.ch == 8) {
      if (!text.empty()) text.pop_back();
    } else if (key.ch == 127) {
      text.clear();
    } else if (key.ch >= 32 && text.size() < use.maximum) { // control characters are no text
      text += static_cast<char>(key.ch);
    }
  }
  return Upper(ended_by_esc ? kept : text);
}

// Where the line may draw, and a margin around it.
Region LineRegion(const EditLineUse& use) {
  return use.directory_line ? Region{55, 405, 455, 450} : Region{150, 70, 280, 96};
}
Region NearLine(const EditLineUse& use) {
  const Region r = LineRegion(use);
  return {std::max(r.x1 - 8, 0), std::max(r.y1 - 8, 0), std::min(r.x2 + 8, kScreenWidth - 1),
          std::min(r.y2 + 8, kScreenHeight - 1)};
}

// Graphics stays closed (the device has no display), so no frame is ever composed: the
// pages are drawn all the same, and the run stays fast. Drawn on page 1 besides.
void PrepareScreen(const EditLineUse& use) {
  SetActivePage(1);
  // A pattern around the line, so that any pixel drawn or erased there shows (the page is
  // compared whole, so a stray pixel farther away shows on the black too).
  SetFillStyle(LtBkSlashFill, 3);
  const Region near = NearLine(use);
  Bar(near.x1, near.y1, near.x2, near.y2);
  ResetMouse(); // the pointer stays hidden: no frame to compose on its account
  // As the file selector does before each use.
  if (use.directory_line) {
    SetFillStyle(SolidFill, 7);
    Bar(63, 432, 445, 443);
    SetTextStyle(SmallFont, HorizDir, 4);
  } else {
    SetFillStyle(SolidFill, 15);
    Bar(160, 76, 264, 91);
    SetTextStyle(DefaultFont, HorizDir, 1);
  }
}

void ExpectUnchangedOutside(const std::vector<uint8_t>& before, const Region& r) {
  const uint8_t* now = PageData(1);
  auto same = [&](int y, int x1, int x2) { // x1..x2 of row y, inclusive
    if (x1 > x2) return;
    const size_t at = size_t(y) * kScreenWidth + size_t(x1);
    if (std::memcmp(now + at, before.data() + at, size_t(x2 - x1 + 1)) != 0) {
      fuzz::Fail("drawn outside the line", "row " + std::to_string(y));
    }
  };
  for (int y = 0; y < kScreenHeight; ++y) {
    if (y < r.y1 || y > r.y2) {
      same(y, 0, kScreenWidth - 1);
    } else {
      same(y, 0, r.x1 - 1);
      same(y, r.x2 + 1, kScreenWidth - 1);
    }
  }
}

} // namespace
} // namespace kelta

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kelta;
  if (size < 2) return 0;
  const bool dir_line = data[0] & 1;
  const bool close_with_esc = data[0] & 2;
  const EditLineUse& use = dir_line ? kDirectoryLineEdit : kNameFieldEdit;
  size_t at = 1;
  const size_t start_length = data[at++] % 80;
  std::string start;
  for (; at < size && start.size() < start_length; ++at)
    start += static_cast<char>(data[at]);
  std::vector<Key> keys;
  for (; at + 1 < size; at += 2)
    keys.push_back({data[at], data[at + 1]});
  keys.push_back(
      {static_cast<uint8_t>(close_with_esc ? 27 : 13), close_with_esc ? scan::Esc : scan::Enter});

  ScriptOptions options;
  options.root = fuzz::Drive().root.string();
  options.has_display = false;
  ScriptBackend script(options);
  script.At(0.5);
  for (const Key& key : keys)
    script.Char(key.ch, key.scan).After(0.02);
  script.EndAt(script.Cursor() + 5);

  bool esc = false;
  const std::string expected = Model(dir_line ? start : std::string(), keys, use, esc);
  std::string text = dir_line ? start : "SEEN.ICO";
  if (!dir_line && esc) {
    // The name field starts empty but Esc gives back what it held.
    (void)Model(text, keys, use, esc);
  }
  const std::string expected_text = !dir_line && esc ? Upper(text) : expected;
  bool returned = false;
  ResetProgramState();
  const int code = RunScripted(script, [&] {
    PrepareScreen(use);
    static std::vector<uint8_t> before; // kept from input to input: no fresh pages to fault in
    before.assign(PageData(1), PageData(1) + kScreenWidth * kScreenHeight);
    const int hides = MouseDriverHideCounter();
    EditLine(text, use);
    returned = true;
    fuzz::Expect(MouseDriverHideCounter() == hides, "hide counter changed");
    // A start text longer than the line draws past it, as the directory line shows it too.
    if (start.size() <= use.maximum) {
      ExpectUnchangedOutside(before, LineRegion(use));
    }
  });
  fuzz::Expect(returned, "EditLine did not end at Enter or Esc", std::to_string(code));
  fuzz::Expect(text == expected_text, "edited text differs from the keys",
               "'" + text + "' want '" + expected_text + "'");
  return 0;
}
