// Keyboard and mouse: DOM input as the PC's keys, buttons and moves in screen pixels, and
// where the keys go (Kelta or, after F12, the page's controls).

import { BROWSER_KEYS, HEIGHT, KEYS, KIND, MODIFIERS, WIDTH, cp437, held, push } from './events.js';
import { display } from './screen.js';
import { el, running } from './start.js';
import { nextAction } from './storage.js';

// ---- Keyboard ----

export function isFormControl(target) {
  return target && target !== document.body && target !== el.canvas &&
         /^(INPUT|BUTTON|SELECT|TEXTAREA|A|SUMMARY)$/.test(target.tagName);
}

// What a key press puts into the BIOS type-ahead buffer: { ch, scan } or null.
function typing(e, key) {
  const scan = key ? key.scan : 0;
  const ctrl = (held.has('ControlLeft') || held.has('ControlRight')) &&
               !e.getModifierState('AltGraph');
  const alt = held.has('AltLeft'); // the right Alt is AltGr on many layouts
  switch (e.code) {
    case 'Escape': return { ch: 27, scan: scan };
    case 'Enter': case 'NumpadEnter': return { ch: ctrl ? 10 : 13, scan: scan };
    case 'Backspace': return { ch: ctrl ? 127 : 8, scan: scan };
    case 'Tab': return { ch: e.shiftKey ? 0 : 9, scan: scan };
    case 'Space': return { ch: 32, scan: scan };
  }
  if (MODIFIERS.has(e.code)) return null;
  if (key && /^F([1-9]|1[0-2])$/.test(e.code)) return { ch: 0, scan: scan };
  if (key && key.extended && scan >= 71 && scan <= 83) return { ch: 0, scan: scan };
  // The keypad's navigation keys while Num Lock is off.
  if (/^Numpad[0-9]$|^NumpadDecimal$/.test(e.code) && e.key.length > 1) {
    return { ch: 0, scan: scan };
  }
  const letter = /^[a-zA-Z]$/.test(e.key);
  if (ctrl && !alt) {
    return letter ? { ch: e.key.toLowerCase().charCodeAt(0) & 31, scan: scan } : null;
  }
  if (alt && !ctrl) {
    if (/^Key[A-Z]$/.test(e.code)) return { ch: 0, scan: scan };
    if (scan >= 2 && scan <= 13) return { ch: 0, scan: scan + 118 };
    return null;
  }
  const chars = Array.from(e.key);
  if (chars.length !== 1) return null; // "Dead", "Unidentified", names of special keys
  const ch = cp437(chars[0].codePointAt(0));
  return ch < 0 ? null : { ch: ch, scan: scan };
}

function keepsDefault(e, key) {
  if (!key || BROWSER_KEYS.has(e.code) || e.metaKey) return true;
  // Browser shortcuts stay (reload, new tab ...); Kelta itself uses Ctrl only with
  // Backspace in its name fields and with Z and Y (undo, redo). Ctrl+C and Ctrl+V keep
  // theirs too: the paste event brings the clipboard's picture without asking for leave.
  const ctrlCombo = e.ctrlKey && !e.getModifierState('AltGraph') &&
                    !MODIFIERS.has(e.code) && !/^(Backspace|KeyZ|KeyY)$/.test(e.code);
  return ctrlCombo;
}

// Where the keys go: to Kelta, or after F12 to the page's controls until F12 again (or a
// click on the canvas), whatever the controls do meanwhile.
export const keys_ = { onPage: false };

export function keysToKelta() {
  keys_.onPage = false;
  el.canvas.focus({ preventScroll: true });
}

function toggleFocus() {
  if (keys_.onPage || el.controls.contains(document.activeElement)) {
    keysToKelta();
  } else {
    releaseAll();
    keys_.onPage = true;
    el.uploadButton.focus();
  }
}

// After a control did its work: the keys go back to Kelta, unless they are the page's.
export function focusAfterControl(control) {
  if (keys_.onPage) {
    if (control && document.activeElement !== control && control.isConnected) control.focus();
  } else if (running) {
    keysToKelta();
  }
}

export function onKeyDown(e) {
  if (e.code === 'F12' && !e.ctrlKey && !e.altKey && !e.shiftKey && !e.metaKey) {
    e.preventDefault();
    if (!e.repeat) toggleFocus();
    return;
  }
  if (!running || isFormControl(e.target) || e.isComposing || e.keyCode === 229) return;
  if (keys_.onPage && e.target !== el.canvas) return; // the page's keys, whatever has focus
  nextAction();
  const key = KEYS[e.code];
  if (key) {
    held.set(e.code, key);
    push(KIND.KeyDown, { scan: key.scan, extended: key.extended, repeat: e.repeat });
  }
  const typed = typing(e, key);
  if (typed) push(KIND.TypedChar, typed);
  if (!keepsDefault(e, key)) e.preventDefault();
}

export function onKeyUp(e) {
  const key = held.get(e.code);
  if (!key) return;
  held.delete(e.code);
  push(KIND.KeyUp, { scan: key.scan, extended: key.extended });
  if (!keepsDefault(e, key)) e.preventDefault();
}

// ---- Mouse ----

let buttons = 0;
let dragging = false; // a press began on the canvas
let lastX = -1;
let lastY = -1;

// A new run starts with no button down and the pointer not yet seen.
export function forgetPointer() {
  buttons = 0;
  lastX = lastY = -1;
}

// The picture may fill less than the canvas box (see fitCanvas).
function screenPoint(e) {
  const r = el.canvas.getBoundingClientRect();
  const across = display.boxWidth ? display.width / display.boxWidth : 1;
  const down = display.boxHeight ? display.height / display.boxHeight : 1;
  return {
    x: Math.floor((e.clientX - r.left) * WIDTH / (r.width * across)),
    y: Math.floor((e.clientY - r.top) * HEIGHT / (r.height * down)),
  };
}

function moveTo(p) {
  if (p.x === lastX && p.y === lastY) return;
  lastX = p.x;
  lastY = p.y;
  push(KIND.MouseMove, p);
}

function setButtons(mask) {
  if (mask === buttons) return;
  buttons = mask;
  push(KIND.MouseButtons, { buttons: mask });
}

// Pointer buttons come in the PC's bit order: 1 left, 2 right, 4 middle.
export function onPointerDown(e) {
  if (!running) return;
  nextAction();
  e.preventDefault();
  if (document.activeElement && document.activeElement !== el.canvas) {
    document.activeElement.blur();
  }
  keysToKelta();
  if (el.canvas.setPointerCapture) {
    try { el.canvas.setPointerCapture(e.pointerId); } catch (err) { /* already gone */ }
  }
  dragging = true;
  moveTo(screenPoint(e));
  setButtons(e.buttons & 7);
}

export function onPointerMove(e) {
  if (!running) return;
  const over = e.target === el.canvas;
  if (!over && !dragging) return;
  // The browser hands out one move an animation frame; the positions it saw in between
  // come with it, and a quick stroke needs every one.
  const seen = e.getCoalescedEvents ? e.getCoalescedEvents() : [];
  for (const each of seen) moveTo(screenPoint(each));
  moveTo(screenPoint(e));
  // A second button pressed or released during a drag comes as a move.
  if (dragging) setButtons(e.buttons & 7);
}

export function onPointerUp(e) {
  if (!dragging) return;
  moveTo(screenPoint(e));
  setButtons(e.buttons & 7);
  if (buttons === 0) dragging = false;
}

// Focus gone: nothing will report the releases, so make them now, or a key would stay held.
export function releaseAll() {
  held.forEach(function (key) { push(KIND.KeyUp, { scan: key.scan, extended: key.extended }); });
  held.clear();
  dragging = false;
  setButtons(0);
}
