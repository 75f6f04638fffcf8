// The host events the page hands the program: key positions as set-1 scan codes, typed
// characters in code page 437, and the queue the program takes them from.

import { display } from './screen.js';
import { waiter } from './start.js';

export const WIDTH = 640;
export const HEIGHT = 480;
export const ROOT = '/kelta';
// The program's HostEventKind, number for number (a test holds the two together).
export const KIND = { KeyDown: 0, KeyUp: 1, TypedChar: 2, MouseMove: 3, MouseButtons: 4,
                      ShiftFlags: 5, Close: 6 };
export const MAX_UPLOAD_BYTES = 1 << 20; // icons are 766 bytes; this keeps storage sane
export const ICON_FILE_BYTES = 766; // a converted upload, as Save writes it

// KeyboardEvent.code (a key position, whatever the layout) to the set-1 make code and the
// extended flag (the keys that a PC keyboard sends after a 224 prefix). Keys the PC did not
// have are left out, so they never pose as letter keys and run commands.
export const KEYS = {};
function keys(extended, table) {
  for (const code in table) KEYS[code] = { scan: table[code], extended: extended };
}
keys(false, {
  Escape: 1, Digit1: 2, Digit2: 3, Digit3: 4, Digit4: 5, Digit5: 6, Digit6: 7, Digit7: 8,
  Digit8: 9, Digit9: 10, Digit0: 11, Minus: 12, Equal: 13, Backspace: 14, Tab: 15,
  KeyQ: 16, KeyW: 17, KeyE: 18, KeyR: 19, KeyT: 20, KeyY: 21, KeyU: 22, KeyI: 23, KeyO: 24,
  KeyP: 25, BracketLeft: 26, BracketRight: 27, Enter: 28, ControlLeft: 29, KeyA: 30,
  KeyS: 31, KeyD: 32, KeyF: 33, KeyG: 34, KeyH: 35, KeyJ: 36, KeyK: 37, KeyL: 38,
  Semicolon: 39, Quote: 40, Backquote: 41, ShiftLeft: 42, Backslash: 43, KeyZ: 44,
  KeyX: 45, KeyC: 46, KeyV: 47, KeyB: 48, KeyN: 49, KeyM: 50, Comma: 51, Period: 52,
  Slash: 53, ShiftRight: 54, NumpadMultiply: 55, AltLeft: 56, Space: 57, CapsLock: 58,
  F1: 59, F2: 60, F3: 61, F4: 62, F5: 63, F6: 64, F7: 65, F8: 66, F9: 67, F10: 68,
  NumLock: 69, ScrollLock: 70, Numpad7: 71, Numpad8: 72, Numpad9: 73, NumpadSubtract: 74,
  Numpad4: 75, Numpad5: 76, Numpad6: 77, NumpadAdd: 78, Numpad1: 79, Numpad2: 80,
  Numpad3: 81, Numpad0: 82, NumpadDecimal: 83, IntlBackslash: 86, F11: 87, F12: 88,
  KanaMode: 112, IntlRo: 115, Convert: 121, NonConvert: 123, IntlYen: 125, NumpadComma: 126,
});
keys(true, {
  NumpadEnter: 28, ControlRight: 29, NumpadDivide: 53, PrintScreen: 55, AltRight: 56,
  Home: 71, ArrowUp: 72, PageUp: 73, ArrowLeft: 75, ArrowRight: 77, End: 79, ArrowDown: 80,
  PageDown: 81, Insert: 82, Delete: 83, MetaLeft: 91, MetaRight: 92, OSLeft: 91,
  OSRight: 92, ContextMenu: 93,
});
export const MODIFIERS = new Set([
  'ShiftLeft', 'ShiftRight', 'ControlLeft', 'ControlRight', 'AltLeft', 'AltRight',
  'MetaLeft', 'MetaRight', 'OSLeft', 'OSRight', 'ContextMenu', 'CapsLock', 'NumLock',
  'ScrollLock', 'PrintScreen',
]);
// The browser keeps F11 (full screen); F12, which Kelta does not use, moves the keys between
// Kelta and the page's buttons (Tab stays Kelta's).
export const BROWSER_KEYS = new Set(['F11']);

// Code page 437, bytes 128..255, as Unicode code points.
const CP437_HIGH = [
  0xC7, 0xFC, 0xE9, 0xE2, 0xE4, 0xE0, 0xE5, 0xE7, 0xEA, 0xEB, 0xE8, 0xEF, 0xEE, 0xEC, 0xC4,
  0xC5, 0xC9, 0xE6, 0xC6, 0xF4, 0xF6, 0xF2, 0xFB, 0xF9, 0xFF, 0xD6, 0xDC, 0xA2, 0xA3, 0xA5,
  0x20A7, 0x192, 0xE1, 0xED, 0xF3, 0xFA, 0xF1, 0xD1, 0xAA, 0xBA, 0xBF, 0x2310, 0xAC, 0xBD,
  0xBC, 0xA1, 0xAB, 0xBB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
  0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C,
  0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
  0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A,
  0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x3B1, 0xDF, 0x393, 0x3C0, 0x3A3,
  0x3C3, 0xB5, 0x3C4, 0x3A6, 0x398, 0x3A9, 0x3B4, 0x221E, 0x3C6, 0x3B5, 0x2229, 0x2261,
  0xB1, 0x2265, 0x2264, 0x2320, 0x2321, 0xF7, 0x2248, 0xB0, 0x2219, 0xB7, 0x221A, 0x207F,
  0xB2, 0x25A0, 0xA0,
];
const FROM_CP437 = new Map(CP437_HIGH.map((cp, i) => [cp, 128 + i]));

export function cp437(codePoint) {
  if (codePoint >= 32 && codePoint < 127) return codePoint;
  const byte = FROM_CP437.get(codePoint);
  return byte === undefined ? -1 : byte;
}

export function textOfCp437(bytes) {
  let text = '';
  for (const b of bytes) {
    text += String.fromCodePoint(b >= 128 ? CP437_HIGH[b - 128] : b < 32 ? 0x20 : b);
  }
  return text;
}

export const queue = []; // host event records for the program, oldest first
export const held = new Map(); // key code -> its PC key, while down
export const textLines = [];

export function push(kind, fields) {
  const f = fields || {};
  queue.push([kind, f.scan | 0, f.extended ? 1 : 0, f.repeat ? 1 : 0, f.ch | 0,
              f.buttons | 0, f.x | 0, f.y | 0]);
  display.lastInput = performance.now();
  if (waiter) waiter();
}
