// US layout: which key types each printable character.
#include "platform/scancodes.h"

#include <cstring>

namespace kelta {

namespace {

// Row by row, the unshifted and shifted characters of the keys starting at a scan code.
struct KeyRow {
  uint8_t first_scan;
  const char* plain;
  const char* shifted;
};

constexpr KeyRow kRows[] = {
    {2, "1234567890-=", "!@#$%^&*()_+"},
    {16, "qwertyuiop[]", "QWERTYUIOP{}"},
    {30, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
    {43, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
};

} // namespace

bool KeyForChar(uint8_t ch, uint8_t& scan_code, bool& shifted) {
  switch (ch) {
  case ' ':
    scan_code = scan::Space;
    shifted = false;
    return true;
  case 8:
    scan_code = scan::Backspace;
    shifted = false;
    return true;
  case 9:
    scan_code = scan::Tab;
    shifted = false;
    return true;
  case 13:
    scan_code = scan::Enter;
    shifted = false;
    return true;
  case 27:
    scan_code = scan::Esc;
    shifted = false;
    return true;
  default:
    break;
  }
  for (const KeyRow& row : kRows) {
    for (int pass = 0; pass < 2; ++pass) {
      const char* keys = pass == 0 ? row.plain : row.shifted;
      const char* hit = ch != 0 ? std::strchr(keys, ch) : nullptr;
      if (hit != nullptr) {
        scan_code = static_cast<uint8_t>(row.first_scan + (hit - keys));
        shifted = pass == 1;
        return true;
      }
    }
  }
  return false;
}

} // namespace kelta
