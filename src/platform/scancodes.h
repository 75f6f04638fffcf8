// PC keyboard scan codes (set 1 make codes) by name, and the keys that type each character
// on a US layout: what the scripted host presses to type text.
#pragma once

#include <cstdint>

namespace kelta {

// Named as the keys are (scan::F1, scan::Enter).
// NOLINTBEGIN(readability-identifier-naming)
namespace scan {
constexpr uint8_t Esc = 1;
constexpr uint8_t Digit1 = 2; // 2..10 are 1..9, 11 is 0
constexpr uint8_t Digit0 = 11;
constexpr uint8_t Minus = 12;
constexpr uint8_t Equals = 13;
constexpr uint8_t Backspace = 14;
constexpr uint8_t Tab = 15;
constexpr uint8_t Q = 16;
constexpr uint8_t W = 17;
constexpr uint8_t E = 18;
constexpr uint8_t R = 19;
constexpr uint8_t T = 20;
constexpr uint8_t Y = 21;
constexpr uint8_t U = 22;
constexpr uint8_t I = 23;
constexpr uint8_t O = 24;
constexpr uint8_t P = 25;
constexpr uint8_t LeftBracket = 26;
constexpr uint8_t RightBracket = 27;
constexpr uint8_t Enter = 28;
constexpr uint8_t Ctrl = 29;
constexpr uint8_t A = 30;
constexpr uint8_t S = 31;
constexpr uint8_t D = 32;
constexpr uint8_t F = 33;
constexpr uint8_t G = 34;
constexpr uint8_t H = 35;
constexpr uint8_t J = 36;
constexpr uint8_t K = 37;
constexpr uint8_t L = 38;
constexpr uint8_t Semicolon = 39;
constexpr uint8_t Apostrophe = 40;
constexpr uint8_t Backquote = 41;
constexpr uint8_t LeftShift = 42;
constexpr uint8_t Backslash = 43;
constexpr uint8_t Z = 44;
constexpr uint8_t X = 45;
constexpr uint8_t C = 46;
constexpr uint8_t V = 47;
constexpr uint8_t B = 48;
constexpr uint8_t N = 49;
constexpr uint8_t M = 50;
constexpr uint8_t Comma = 51;
constexpr uint8_t Period = 52;
constexpr uint8_t Slash = 53;
constexpr uint8_t RightShift = 54;
constexpr uint8_t KeypadStar = 55;
constexpr uint8_t Alt = 56;
constexpr uint8_t Space = 57;
constexpr uint8_t CapsLock = 58;
constexpr uint8_t F1 = 59; // 59..68 are F1..F10
constexpr uint8_t F10 = 68;
constexpr uint8_t NumLock = 69;
constexpr uint8_t ScrollLock = 70;
constexpr uint8_t Home = 71;
constexpr uint8_t Up = 72;
constexpr uint8_t PageUp = 73;
constexpr uint8_t KeypadMinus = 74;
constexpr uint8_t Left = 75;
constexpr uint8_t Keypad5 = 76;
constexpr uint8_t Right = 77;
constexpr uint8_t KeypadPlus = 78;
constexpr uint8_t End = 79;
constexpr uint8_t Down = 80;
constexpr uint8_t PageDown = 81;
constexpr uint8_t Insert = 82;
constexpr uint8_t Delete = 83;
constexpr uint8_t F11 = 87;
constexpr uint8_t F12 = 88;
constexpr uint8_t Released = 128; // added to a make code when the key goes up
} // namespace scan
// NOLINTEND(readability-identifier-naming)

// The key that types ch on a US layout and whether Shift is needed; false when no key does.
bool KeyForChar(uint8_t ch, uint8_t& scan_code, bool& shifted);

} // namespace kelta
