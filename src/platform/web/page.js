// The page side of Kelta's browser backend, bundled ahead of the program (--pre-js). It
// turns DOM input into the PC's host events (scan code set 1 by key position, typed
// characters in code page 437, mouse buttons and moves in screen pixels), shows frames on
// the canvas, keeps drive C: in IndexedDB, and offers upload, download and restart.
'use strict';

var KeltaPage = (function () {
  const WIDTH = 640;
  const HEIGHT = 480;
  const ROOT = '/kelta';
  const KIND = { KeyDown: 0, KeyUp: 1, TypedChar: 2, MouseMove: 3, MouseButtons: 4, Close: 6 };
  const MAX_UPLOAD_BYTES = 1 << 20; // icons are 766 bytes; this keeps storage sane
  const ICON_FILE_BYTES = 766; // a converted upload, as Save writes it

  // KeyboardEvent.code (a key position, whatever the layout) to the set-1 make code and the
  // extended flag (the keys that a PC keyboard sends after a 224 prefix). Keys the PC did not
  // have are left out, so they never pose as letter keys and run commands.
  const KEYS = {};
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
  const MODIFIERS = new Set([
    'ShiftLeft', 'ShiftRight', 'ControlLeft', 'ControlRight', 'AltLeft', 'AltRight',
    'MetaLeft', 'MetaRight', 'OSLeft', 'OSRight', 'ContextMenu', 'CapsLock', 'NumLock',
    'ScrollLock', 'PrintScreen',
  ]);
  // The browser keeps F11 (full screen); F12, which Kelta does not use, moves the keys between
  // Kelta and the page's buttons (Tab stays Kelta's).
  const BROWSER_KEYS = new Set(['F11']);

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

  function cp437(codePoint) {
    if (codePoint >= 32 && codePoint < 127) return codePoint;
    const byte = FROM_CP437.get(codePoint);
    return byte === undefined ? -1 : byte;
  }

  function textOfCp437(bytes) {
    let text = '';
    for (const b of bytes) {
      text += String.fromCodePoint(b >= 128 ? CP437_HIGH[b - 128] : b < 32 ? 0x20 : b);
    }
    return text;
  }

  const queue = []; // host event records for the program, oldest first
  let waiter = null; // ends the program's current sleep
  const held = new Map(); // key code -> its PC key, while down
  let buttons = 0;
  let dragging = false; // a press began on the canvas
  let lastX = -1;
  let lastY = -1;
  let running = false;
  let displayOpen = false;
  const textLines = [];

  let el = {}; // the page's elements
  let context = null;
  let image = null;

  function push(kind, fields) {
    const f = fields || {};
    queue.push([kind, f.scan | 0, f.extended ? 1 : 0, f.repeat ? 1 : 0, f.ch | 0,
                f.buttons | 0, f.x | 0, f.y | 0]);
    display.lastInput = performance.now();
    if (waiter) waiter();
  }

  // ---- Keyboard ----

  function isFormControl(target) {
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
  const keys_ = { onPage: false };

  function keysToKelta() {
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
  function focusAfterControl(control) {
    if (keys_.onPage) {
      if (control && document.activeElement !== control && control.isConnected) control.focus();
    } else if (running) {
      keysToKelta();
    }
  }

  function onKeyDown(e) {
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

  function onKeyUp(e) {
    const key = held.get(e.code);
    if (!key) return;
    held.delete(e.code);
    push(KIND.KeyUp, { scan: key.scan, extended: key.extended });
    if (!keepsDefault(e, key)) e.preventDefault();
  }

  // ---- Mouse ----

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
  function onPointerDown(e) {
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

  function onPointerMove(e) {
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

  function onPointerUp(e) {
    if (!dragging) return;
    moveTo(screenPoint(e));
    setButtons(e.buttons & 7);
    if (buttons === 0) dragging = false;
  }

  // Focus gone: nothing will report the releases, so make them now, or a key would stay held.
  function releaseAll() {
    held.forEach(function (key) { push(KIND.KeyUp, { scan: key.scan, extended: key.extended }); });
    held.clear();
    dragging = false;
    setButtons(0);
  }

  // ---- Display ----

  // The canvas is placed in whole device pixels, at positions the browser's layout (which
  // counts in 64ths of a CSS pixel) holds exactly, and shown in one of three ways:
  // - 'css': a whole number of device pixels per screen pixel in a size the layout holds
  //   exactly: the canvas keeps 640 x 480 pixels and the browser scales it up, pixelated.
  // - 'device': a whole scale in a size the layout cannot hold (at a device pixel ratio of
  //   1.75 or 3, say), which the browser would scale to a fraction of a device pixel, some
  //   columns a device pixel wider than others: the canvas has a pixel for each device pixel
  //   and the page scales the picture up itself.
  // - 'smooth': "Fit" chosen and no whole scale filling the window: a pixel for each device
  //   pixel, the picture scaled up by the next whole number and then down smoothly to the
  //   space (sharp bilinear), so no column is a whole device pixel wider than another.
  const display = { fit: false, fitting: false, mode: 'css', ratio: 1, scale: 1, width: 0,
                    height: 0, boxWidth: 0, boxHeight: 0, frame: null, frameContext: null,
                    up: null, upContext: null, pending: 0, timer: 0, dirty: null,
                    lastPaint: 0, lastInput: 0 };
  const FIT_KEY = 'kelta-fit';

  function onGrid(d, ratio) {
    const units = d * 64 / ratio;
    return Math.abs(units - Math.round(units)) < 1e-6;
  }

  // The smallest number of device pixels that is a whole number of CSS pixels too (7 at a
  // ratio of 1.75, 9 at 0.9), or 0 when no small one is: lengths and positions in its steps
  // are exact for the layout and for painting alike.
  function wholeStep(ratio) {
    for (let n = 1; n <= 64; ++n) {
      if (Math.abs(n / ratio - Math.round(n / ratio)) < 1e-6) return n;
    }
    return 0;
  }

  // A device pixel position near `at` that the browser's layout holds exactly: a canvas placed
  // between device pixels is drawn smeared.
  function onLayoutGrid(at, ratio) {
    const step = wholeStep(ratio);
    if (step) return Math.max(0, Math.round(at / step) * step);
    for (let step = 0; step < 256; ++step) {
      if (onGrid(at - step, ratio) && at - step >= 0) return at - step;
      if (onGrid(at + step, ratio)) return at + step;
    }
    return at;
  }

  // A canvas length of at least `d` device pixels that is exact in the layout.
  function boxLength(d, ratio) {
    const step = wholeStep(ratio);
    return step ? Math.ceil(d / step) * step : d;
  }

  function fitCanvas() {
    const ratio = window.devicePixelRatio || 1;
    const margin = onLayoutGrid(Math.round(8 * ratio), ratio);
    const spare = el.controls ? el.controls.offsetHeight + 8 : 64;
    const pageWidth = Math.floor(document.documentElement.clientWidth * ratio);
    const roomWidth = Math.max(0, pageWidth - 2 * margin);
    const roomHeight = Math.max(0, Math.floor((window.innerHeight - spare) * ratio) - margin);
    const room = Math.min(roomWidth / WIDTH, roomHeight / HEIGHT);
    const scale = Math.max(1, Math.floor(room));
    let width = WIDTH * scale;
    let height = HEIGHT * scale;
    const fitting = display.fit && room > 0 && Math.abs(room - scale) * WIDTH >= 1;
    if (fitting) {
      const step = wholeStep(ratio) || 1;
      width = Math.min(roomWidth, Math.floor(roomHeight * WIDTH / HEIGHT));
      width -= width % step; // so that the canvas needs no spare column
      height = Math.round(width * HEIGHT / WIDTH);
    }
    const mode = fitting ? 'smooth'
      : onGrid(width, ratio) && onGrid(height, ratio) ? 'css' : 'device';
    // The picture's own size, in a canvas box the layout holds exactly (a few device pixels
    // larger, black, where the picture's size is not).
    const boxWidth = mode === 'css' ? width : boxLength(width, ratio);
    const boxHeight = mode === 'css' ? height : boxLength(height, ratio);
    const left = onLayoutGrid(Math.max(0, Math.floor((pageWidth - boxWidth) / 2)), ratio);
    el.stage.style.width = (boxWidth / ratio) + 'px';
    el.stage.style.height = (boxHeight / ratio) + 'px';
    el.stage.style.marginLeft = (left / ratio) + 'px';
    el.stage.style.marginTop = (margin / ratio) + 'px';
    const changed = mode !== display.mode || width !== display.width ||
                    height !== display.height || boxWidth !== display.boxWidth ||
                    boxHeight !== display.boxHeight;
    Object.assign(display, { ratio, scale, width, height, boxWidth, boxHeight, fitting, mode });
    document.body.dataset.fit = fitting ? 'smooth' : 'whole';
    if (changed && context) setUpCanvas();
  }

  function setUpCanvas() {
    const own = display.mode !== 'css'; // the canvas holds device pixels
    el.canvas.width = own ? display.boxWidth : WIDTH;
    el.canvas.height = own ? display.boxHeight : HEIGHT;
    if (display.mode === 'smooth') {
      const k = Math.max(1, Math.ceil(display.width / WIDTH));
      if (display.up.width !== WIDTH * k) {
        display.up.width = WIDTH * k;
        display.up.height = HEIGHT * k;
        display.upContext = display.up.getContext('2d', { alpha: false });
      }
    }
    // At once: a resized canvas is blank until drawn.
    redraw(0, 0, WIDTH, HEIGHT);
    paint();
  }

  // A changed rectangle is drawn with whatever else changes before the next animation frame:
  // rectangles that overlap or nearly do as one, others each alone (the intro's pictures move
  // at opposite edges). While no input has come for a while the changes are the program's own
  // animation, drawn at most every ANIMATION_MS: each frame drawn costs the browser far more
  // than the pixels in it, and nobody waits on these for an answer.
  const QUIET_MS = 1000;
  const ANIMATION_MS = 55; // a tick of the PC's clock, which paces the intro
  const MAX_RECTS = 16;
  const area = (r) => (r.x2 - r.x1) * (r.y2 - r.y1);
  const union = (a, b) => ({ x1: Math.min(a.x1, b.x1), y1: Math.min(a.y1, b.y1),
                             x2: Math.max(a.x2, b.x2), y2: Math.max(a.y2, b.y2) });

  function redraw(x, y, width, height) {
    const rect = { x1: x, y1: y, x2: x + width, y2: y + height };
    const list = display.dirty || (display.dirty = []);
    const near = list.findIndex(function (r) {
      return area(union(r, rect)) <= area(r) + area(rect) + 64 * 64;
    });
    if (near >= 0) list[near] = union(list[near], rect);
    else if (list.length < MAX_RECTS) list.push(rect);
    else display.dirty = [list.reduce(union, rect)];
    schedule();
  }

  function schedule() {
    if (display.pending || display.timer) return;
    const now = performance.now();
    const wait = now - display.lastInput > QUIET_MS ? display.lastPaint + ANIMATION_MS - now : 0;
    if (wait < 1) {
      display.pending = window.requestAnimationFrame(paint);
      return;
    }
    display.timer = setTimeout(function () {
      display.timer = 0;
      display.pending = window.requestAnimationFrame(paint);
    }, wait);
  }

  function paint() {
    if (display.pending) window.cancelAnimationFrame(display.pending);
    if (display.timer) clearTimeout(display.timer);
    display.pending = display.timer = 0;
    const list = display.dirty;
    if (!list || !context) return;
    display.dirty = null;
    display.lastPaint = performance.now();
    for (const r of list) {
      const x = r.x1;
      const y = r.y1;
      const width = r.x2 - r.x1;
      const height = r.y2 - r.y1;
      if (display.mode === 'css') {
        context.putImageData(image, 0, 0, x, y, width, height);
        continue;
      }
      display.frameContext.putImageData(image, 0, 0, x, y, width, height);
      if (display.mode === 'device') {
        const s = display.scale;
        context.imageSmoothingEnabled = false;
        context.drawImage(display.frame, x, y, width, height, x * s, y * s, width * s, height * s);
      }
    }
    if (display.mode !== 'smooth') return;
    const up = display.upContext;
    up.imageSmoothingEnabled = false;
    up.drawImage(display.frame, 0, 0, display.up.width, display.up.height);
    context.imageSmoothingEnabled = true;
    context.imageSmoothingQuality = 'low'; // bilinear
    context.drawImage(display.up, 0, 0, display.width, display.height);
  }

  // A change of the device pixel ratio (zoom, another screen) refits as a resize does.
  function watchRatio() {
    if (!window.matchMedia) return;
    const query = window.matchMedia('(resolution: ' + window.devicePixelRatio + 'dppx)');
    const again = function () {
      query.removeEventListener('change', again);
      fitCanvas();
      watchRatio();
    };
    query.addEventListener('change', again);
  }

  function setFit(on) {
    display.fit = on;
    try {
      window.localStorage.setItem(FIT_KEY, on ? '1' : '0');
    } catch (err) { /* not kept: the choice lasts while the page is open */ }
    fitCanvas();
  }

  function showText() {
    el.text.textContent = textLines.join('\n');
  }

  function openDisplay() {
    if (!context) return false;
    displayOpen = true;
    textLines.length = 0;
    el.text.hidden = true;
    return true;
  }

  function closeDisplay() {
    displayOpen = false;
    for (let i = 0; i < image.data.length; i += 4) {
      image.data[i] = image.data[i + 1] = image.data[i + 2] = 0;
    }
    redraw(0, 0, WIDTH, HEIGHT);
    showText();
    el.text.hidden = false;
  }

  // The whole frame is kept; only the rectangle that changed is drawn again.
  function present(rgba, x, y, width, height) {
    for (let row = y; row < y + height; ++row) {
      const from = (row * WIDTH + x) * 4;
      image.data.set(rgba.subarray(from, from + width * 4), from);
    }
    redraw(x, y, width, height);
  }

  function writeText(bytes) {
    const line = textOfCp437(bytes);
    console.log(line);
    textLines.push(line);
    if (textLines.length > 25) textLines.shift(); // the text screen's 25 rows
    if (!displayOpen) showText();
  }

  // ---- Drive C: in IndexedDB ----

  // Only what changed is written, one path at a time, so files another writer stored stay
  // whatever this page holds.
  const storage = { available: false, busy: false, again: false, scheduled: false,
                    merging: false, failed: false, dirty: new Set(), settledWaiters: [] };

  // The status line says how drive C: is kept; a note (an upload, a deletion) stands in its
  // place until the user's next action.
  const status = { base: '', note: '', drive: '' };

  function showStatus() {
    if (el.status) el.status.textContent = status.note || status.base;
  }

  function setStatus(text) {
    status.base = text;
    showStatus();
  }

  // How drive C: is kept, which the status line goes back to once a passing matter is over.
  function setDriveStatus(text) {
    status.drive = text;
    setStatus(text);
  }

  function note(text) {
    status.note = text;
    showStatus();
  }

  function nextAction() {
    if (!status.note) return;
    status.note = '';
    showStatus();
  }

  function settled() {
    return !storage.busy && !storage.scheduled;
  }

  // Something changed on drive C: that the browser's storage does not hold yet.
  function unstored() {
    return storage.available && (!settled() || storage.dirty.size > 0);
  }

  // Resolves once every change so far was written: true when all of it is stored.
  function whenStored() {
    return new Promise(function (resolve) {
      if (!storage.available) {
        resolve(false);
        return;
      }
      storage.settledWaiters.push(function () { resolve(!storage.failed && storage.dirty.size === 0); });
      if (settled()) syncNow();
    });
  }

  // The drive's database. A connection the browser has closed (after a disk error, say) is
  // dropped, so that the next write opens a new one instead of failing for good.
  function forgetDatabase() {
    const db = IDBFS.dbs[ROOT];
    delete IDBFS.dbs[ROOT];
    try {
      if (db) db.close();
    } catch (err) { /* closed already */ }
  }

  function openDatabase(done) {
    IDBFS.getDB(ROOT, function (err, db) {
      if (err || !db) {
        forgetDatabase();
        done(err || 'the browser\'s storage did not open');
        return;
      }
      if (!db.onclose) {
        db.onclose = function () { if (IDBFS.dbs[ROOT] === db) delete IDBFS.dbs[ROOT]; };
      }
      done(null, db);
    });
  }

  function exists(path) {
    try {
      FS.stat(path);
      return true;
    } catch (err) {
      return false;
    }
  }

  function isDir(path) {
    try {
      return FS.isDir(FS.stat(path).mode);
    } catch (err) {
      return false;
    }
  }

  function within(path, top) {
    return path === top || path.startsWith(top + '/');
  }

  // A path and, for a directory, everything below it.
  function localTree(path, out) {
    if (!exists(path)) return out;
    out.push(path);
    if (isDir(path)) {
      for (const name of FS.readdir(path)) {
        if (name !== '.' && name !== '..') localTree(path + '/' + name, out);
      }
    }
    return out;
  }

  // Reads back which paths are stored, then writes the changed paths (with any directory
  // above them the store lacks), deletes what was removed here, and takes in stored files
  // this page does not know, all in one transaction.
  function writeChanges(paths, done, retried) {
    openDatabase(function (err, db) {
      if (err) return done(err);
      let finished = false;
      const finish = function (e) {
        if (finished) return;
        finished = true;
        if (e) forgetDatabase();
        done(e);
      };
      let tx;
      try {
        tx = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
      } catch (e) {
        // A connection closed under this page: once more on a new one.
        if (!retried && e && e.name === 'InvalidStateError') {
          forgetDatabase();
          writeChanges(paths, done, true);
          return;
        }
        return finish(e);
      }
      tx.oncomplete = function () { finish(null); };
      tx.onabort = tx.onerror = function () { finish(tx.error || 'the write was cut short'); };
      const store = tx.objectStore(IDBFS.DB_STORE_NAME);
      const keys = store.getAllKeys();
      keys.onsuccess = function () {
        const stored = new Set(keys.result.map(String));
        const put = new Set();
        const remove = new Set();
        for (const path of paths) {
          for (const local of localTree(path, [])) put.add(local);
          for (let up = path.slice(0, path.lastIndexOf('/')); up.length > ROOT.length;
               up = up.slice(0, up.lastIndexOf('/'))) {
            if (!stored.has(up) && isDir(up)) put.add(up);
          }
          for (const key of stored) if (within(key, path) && !exists(key)) remove.add(key);
        }
        for (const path of put) {
          IDBFS.loadLocalEntry(path, function (e, entry) {
            if (e) return;
            try {
              store.put(entry, path);
            } catch (refused) {
              tx.abort(); // the pass fails as a whole and is tried again
            }
          });
        }
        for (const key of remove) store.delete(key);
        const missing = Array.from(stored).filter(function (key) {
          return !exists(key) && !remove.has(key) && !paths.some(function (p) { return within(key, p); });
        }).sort();
        for (const key of missing) {
          const got = store.get(key);
          got.onsuccess = function () {
            if (!got.result || exists(key)) return;
            storage.merging = true;
            IDBFS.storeLocalEntry(key, got.result, function () {});
            storage.merging = false;
          };
        }
      };
    });
  }

  function syncNow() {
    storage.scheduled = false;
    if (storage.busy) {
      storage.again = true;
      return;
    }
    const paths = Array.from(storage.dirty);
    storage.dirty.clear();
    storage.busy = true;
    writeChanges(paths, function (err) {
      storage.busy = false;
      if (err) {
        for (const path of paths) storage.dirty.add(path); // tried again with the next change
        storage.failed = true;
        setStatus('Could not save to the browser\'s storage: ' + err +
                  '. What is not stored is lost when the page closes.');
      } else if (storage.failed) {
        storage.failed = false;
        setStatus(status.drive);
      }
      if (storage.again) {
        storage.again = false;
        syncNow();
        return;
      }
      if (storage.scheduled) return; // a change came meanwhile: its pass tells the waiters
      refreshDownloads();
      const waiters = storage.settledWaiters.splice(0);
      for (const w of waiters) w();
    });
  }

  // Called on every change under drive C:; one sync covers all changes of a program step,
  // since the timer runs only once the program sleeps.
  function changed(path) {
    if (!storage.available || storage.merging || typeof path !== 'string' ||
        !path.startsWith(ROOT + '/')) {
      return;
    }
    storage.dirty.add(path);
    if (storage.scheduled) return;
    storage.scheduled = true;
    setTimeout(syncNow, 0);
  }

  function watchFileSystem() {
    const wrap = function (name, pathsOf) {
      const original = FS[name];
      FS[name] = function () {
        const result = original.apply(FS, arguments);
        for (const path of pathsOf.apply(null, arguments)) changed(path);
        return result;
      };
    };
    const WRITE_MODES = 3; // O_WRONLY | O_RDWR
    const absolute = function (path) {
      return typeof path === 'string' ? PATH_FS.resolve(path) : null;
    };
    wrap('write', function (stream) { return [stream ? stream.path : null]; });
    wrap('close', function (stream) {
      return [stream && (stream.flags & WRITE_MODES) ? stream.path : null];
    });
    wrap('rename', function (from, to) { return [absolute(from), absolute(to)]; });
    wrap('unlink', function (path) { return [absolute(path)]; });
    wrap('rmdir', function (path) { return [absolute(path)]; });
    wrap('mkdir', function (path) { return [absolute(path)]; });
    wrap('truncate', function (path) { return [absolute(path)]; });
  }

  // This runtime's fsync() hands a failed sync back as a function where the program reads a
  // number, so a save the storage refused would look done: the function is called for its
  // error number instead.
  function tellSyncFailures() {
    if (typeof Asyncify !== 'object' || Asyncify.keltaTellsFailures) return;
    const handleSleep = Asyncify.handleSleep;
    Asyncify.handleSleep = function (start) {
      return handleSleep.call(Asyncify, function (wakeUp) {
        return start(function (value) { wakeUp(typeof value === 'function' ? value() : value); });
      });
    };
    Asyncify.keltaTellsFailures = true;
  }

  // fsync() reaches IDBFS.syncfs, which would write this page's whole copy over the store:
  // it writes what changed instead, and answers once that is stored.
  function syncChangesOnFsync() {
    tellSyncFailures();
    const wholeCopy = IDBFS.syncfs;
    IDBFS.syncfs = function (mount, populate, callback) {
      if (populate) {
        wholeCopy(mount, populate, callback);
        return;
      }
      storage.settledWaiters.push(function () { callback(storage.failed ? 'not stored' : null); });
      syncNow();
    };
  }

  // Temporaries of saves (".kelta-save-" run id "-" count) are named by the run that made them.
  // Only the tab holding drive C: runs Kelta, so at its start every temporary there is left
  // from a save cut short (a tab closed or killed between writing one and its rename).
  const TEMP_PREFIX = '.kelta-save-';
  const runId = (function () {
    const word = new Uint32Array(1);
    if (window.crypto && window.crypto.getRandomValues) window.crypto.getRandomValues(word);
    else word[0] = Math.floor(Math.random() * 0x100000000);
    return 1 + word[0] % 999999999; // nine digits at most, as the names allow
  })();

  function removeStaleTemporaries() {
    for (const path of localTree(ROOT, [])) {
      if (!path.slice(path.lastIndexOf('/') + 1).startsWith(TEMP_PREFIX) || isDir(path)) continue;
      try {
        FS.unlink(path);
      } catch (err) { /* tried again at the next start */ }
    }
  }

  const NO_STORAGE = 'The browser\'s storage is not available: files last only while the page is open.';

  function mountDrive(done) {
    try {
      if (!exists(ROOT)) FS.mkdir(ROOT);
      FS.mount(IDBFS, {}, ROOT);
    } catch (err) {
      setDriveStatus(NO_STORAGE);
      storage.mounted = true; // a drive in memory only
      done();
      return;
    }
    FS.syncfs(true, function (err) {
      storage.mounted = true;
      if (err) {
        setDriveStatus(NO_STORAGE);
      } else {
        storage.available = true;
        setDriveStatus('Drive C: is kept in this browser.');
        syncChangesOnFsync();
      }
      watchFileSystem();
      removeStaleTemporaries();
      refreshDownloads();
      done();
    });
  }

  // After another tab had drive C: the stored copy is the true one: read it again.
  function reloadDrive(done) {
    if (!storage.available) {
      done();
      return;
    }
    storage.merging = true;
    keptDos.taken = false; // another tab may have given names this page's tables do not hold
    FS.syncfs(true, function (err) {
      storage.merging = false;
      if (err) setStatus('Could not read the browser\'s storage: ' + err);
      else removeStaleTemporaries();
      refreshDownloads();
      done();
    });
  }

  // ---- One Kelta per browser ----

  // Drive C: is one store for every tab of the site, so only the tab holding this lock runs
  // Kelta. Another tab may ask for it: the holder then closes Kelta as if its window were
  // closed (asking about unsaved changes) and lets go once its last write is stored.
  const LOCK = 'kelta-drive-c';
  const lock = { held: false, release: null, takeOver: false, closer: null, asked: false };
  const channel = typeof BroadcastChannel === 'function' ? new BroadcastChannel('kelta') : null;

  function acquire(options) {
    return new Promise(function (resolve) {
      if (!navigator.locks) {
        lock.held = true; // nothing to coordinate with: run as before
        resolve(true);
        return;
      }
      navigator.locks.request(LOCK, options, function (held) {
        if (!held) {
          resolve(false);
          return undefined;
        }
        lock.held = true;
        resolve(true);
        return new Promise(function (release) { lock.release = release; });
      }).catch(function () { resolve(false); });
    });
  }

  function letGo() {
    if (!lock.release) return;
    const release = lock.release;
    lock.release = null;
    lock.held = false;
    KeltaPage.settled().then(release);
  }

  // Asks the tab that holds Kelta to close it.
  function askForKelta() {
    lock.asked = true;
    if (channel) channel.postMessage('take-over');
    overlay('Waiting for Kelta in the other tab to close. If it asks about unsaved ' +
            'changes, answer there.', 'Ask again', 'waiting', askForKelta);
  }

  // The other tab was asked and its user chose Cancel: Kelta stays there until asked again.
  function onKeptThere() {
    if (!lock.asked || lock.held) return;
    overlay('Kelta stays open in the other tab: its icon has changes that were not saved, ' +
            'and Cancel was chosen there. Save or close it there, or ask again.', 'Ask again',
            'waiting', askForKelta);
  }

  // This page waits for the lock; resolves once it holds it.
  function waitForTurn() {
    return new Promise(function (resolve) {
      overlay('Kelta is open in another tab.', 'Use Kelta here', 'busy', function () {
        askForKelta();
        acquire({}).then(function () {
          lock.asked = false;
          hideOverlay();
          resolve();
        });
      });
    });
  }

  function claim() {
    return acquire({ ifAvailable: true }).then(function (held) {
      return held ? undefined : waitForTurn();
    });
  }

  // Another tab asks for Kelta. Close it as the window's close button would (Kelta takes
  // that as Esc, its own way out, and asks to quit once back in the editor), and press Esc
  // every half second until the program ends: a field inside a dialog takes a first Esc for
  // itself, and each Esc leaves one tool, field or dialog. While the question about unsaved
  // changes is on the screen nothing is sent (an Esc would answer it); a Cancel given there
  // keeps Kelta here, and the other tab is told so.
  const CLOSE_AGAIN_MS = 500;

  function pressEsc() {
    push(KIND.KeyDown, { scan: 1 });
    push(KIND.TypedChar, { ch: 27, scan: 1 });
    push(KIND.KeyUp, { scan: 1 });
  }

  function onTakeOver() {
    if (!lock.release || lock.takeOver) return;
    if (!running) {
      if (!restart) return; // still starting: the other tab waits for this one's turn
      lock.takeOver = true;
      resumeAfterTakeOver = restart;
      overlayBusyAfterTakeOver();
      return;
    }
    lock.takeOver = true;
    setStatus('Another tab asked for Kelta: it closes here.');
    const keptOpen = Module._kelta_web_kept_open();
    if (!Module._kelta_web_asking()) push(KIND.Close); // an Esc now would answer the question
    clearInterval(lock.closer);
    lock.closer = setInterval(function () {
      if (!running) {
        clearInterval(lock.closer);
      } else if (Module._kelta_web_kept_open() !== keptOpen) {
        keepKeltaHere();
      } else if (!Module._kelta_web_asking()) {
        pressEsc();
      }
    }, CLOSE_AGAIN_MS);
  }

  function keepKeltaHere() {
    clearInterval(lock.closer);
    lock.takeOver = false;
    setStatus(status.drive);
    note('Kelta stays here; the other tab was told, and may ask again.');
    if (channel) channel.postMessage('kept');
  }

  let resumeAfterTakeOver = null;

  function overlayBusyAfterTakeOver() {
    letGo();
    waitForTurn().then(function () {
      lock.takeOver = false;
      setStatus(status.drive);
      reloadDrive(function () {
        if (resumeAfterTakeOver) resumeAfterTakeOver();
      });
    });
  }

  function listFiles(dir, out) {
    let names = [];
    try { names = FS.readdir(dir); } catch (err) { return out; }
    names.sort();
    for (const name of names) {
      if (name === '.' || name === '..' || name.startsWith(TEMP_PREFIX)) continue;
      const path = dir + '/' + name;
      let stat;
      try { stat = FS.stat(path); } catch (err) { continue; }
      if (FS.isDir(stat.mode)) listFiles(path, out);
      else if (FS.isFile(stat.mode)) out.push(path);
    }
    return out;
  }

  function dosName(path) {
    return 'C:' + path.slice(ROOT.length).replace(/\//g, '\\');
  }

  // The 8.3 names given on drive C: are kept in the browser, so that an alias stays with its
  // file from one start to the next: a user who knew PAINTB~1 as one icon must not find the
  // other there after a reload. The program takes them as it starts; until then the page
  // names nothing itself, as its names would be a table begun afresh.
  const NAMES_KEY = 'kelta-dos-names';
  const keptDos = { taken: false, kept: null };

  function keptNames() {
    let text = '';
    try {
      text = window.localStorage.getItem(NAMES_KEY) || '';
    } catch (err) { /* not kept: names are given afresh */ }
    keptDos.taken = true;
    keptDos.kept = text;
    setTimeout(refreshDownloads, 0);
    return text;
  }

  // Every name now given on the drive, one "host dir \t host name \t DOS NAME" line each.
  function keepNames(lines) {
    const text = lines.join('\n');
    if (!lock.held || text === keptDos.kept) return;
    keptDos.kept = text;
    try {
      window.localStorage.setItem(NAMES_KEY, text);
    } catch (err) { /* the names last while the page is open */ }
  }

  // The files under a host directory with the names Kelta shows for them: { path, dos, long }
  // (dos the whole DOS path, long the name on drive C: when it differs from the DOS name);
  // lines gets the names given, as keepNames takes them.
  function dosListing(dir, dosDir, out, lines) {
    let text = '';
    try {
      // A direct call: ccall would take the program's own sleep for this call's.
      const size = lengthBytesUTF8(dir) + 1;
      const arg = _malloc(size);
      stringToUTF8(dir, arg, size);
      text = UTF8ToString(Module._kelta_web_dos_names(arg));
      _free(arg);
    } catch (err) {
      return out;
    }
    for (const line of text.split('\n')) {
      const [name, dos, kind] = line.split('\t');
      if (!name || name.startsWith(TEMP_PREFIX)) continue;
      if (lines) lines.push(dir + '\t' + name + '\t' + dos);
      const path = dir + '/' + name;
      const dosPath = dosDir + '\\' + dos;
      if (kind === 'd') dosListing(path, dosPath, out, lines);
      else out.push({ path: path, dos: dosPath, long: name === dos ? '' : name });
    }
    return out;
  }

  function dosFiles() {
    if (!Module._kelta_web_dos_names) {
      return listFiles(ROOT, []).map(function (path) {
        return { path: path, dos: dosName(path), long: '' };
      });
    }
    if (!keptDos.taken) return [];
    const lines = [];
    const files = dosListing(ROOT, 'C:', [], lines);
    keepNames(lines);
    return files;
  }

  function dosNameOf(path) {
    const found = dosFiles().find(function (f) { return f.path === path; });
    return found ? found.dos : dosName(path);
  }

  // The list is made again after every change: a control of it that had the keys hands them
  // to the same control of the row now in its place (or the list's summary).
  function focusInList() {
    const focused = document.activeElement;
    if (!el.downloads.contains(focused)) return null;
    const row = focused.closest('li');
    return { row: Array.prototype.indexOf.call(el.downloads.children, row),
             button: focused.tagName === 'BUTTON' };
  }

  function focusListAgain(was) {
    if (!was) return;
    const rows = el.downloads.children;
    const row = rows[Math.min(was.row, rows.length - 1)];
    const target = row ? row.querySelector(was.button ? 'button' : 'a') : null;
    (target || el.download.querySelector('summary')).focus();
  }

  function refreshDownloads() {
    if (!el.downloads || typeof FS === 'undefined') return;
    const files = dosFiles();
    const was = focusInList();
    el.downloads.replaceChildren();
    for (const file of files) {
      const item = document.createElement('li');
      const link = document.createElement('a');
      link.href = '#';
      link.textContent = file.dos;
      link.title = 'Download ' + (file.long || file.dos);
      link.addEventListener('click', function (e) {
        e.preventDefault();
        download(file.path);
      });
      item.appendChild(link);
      if (file.long) {
        const long = document.createElement('span');
        long.className = 'long';
        long.textContent = file.long;
        item.appendChild(long);
      }
      const remove = document.createElement('button');
      remove.type = 'button';
      remove.textContent = 'Delete';
      remove.setAttribute('aria-label', 'Delete ' + file.dos);
      remove.addEventListener('click', function () { deleteFile(file); });
      item.appendChild(remove);
      el.downloads.appendChild(item);
    }
    el.noFiles.hidden = files.length > 0;
    focusListAgain(was);
  }

  function deleteFile(file) {
    if (!mayChangeDrive()) return;
    const shown = file.dos + (file.long ? ' (' + file.long + ')' : '');
    if (!window.confirm('Delete ' + shown + ' from drive C:? This cannot be undone.')) return;
    try {
      FS.unlink(file.path);
      note('Deleted ' + shown + '.');
    } catch (err) {
      note('Could not delete ' + shown + '.');
    }
    refreshDownloads();
  }

  function download(path) {
    let data;
    try { data = FS.readFile(path); } catch (err) { return; }
    const url = URL.createObjectURL(new Blob([data], { type: 'application/octet-stream' }));
    const link = document.createElement('a');
    link.href = url;
    link.download = path.slice(path.lastIndexOf('/') + 1);
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(function () { URL.revokeObjectURL(url); }, 10000);
  }

  // The longest name a directory listing gives back whole, in bytes of UTF-8: a longer one
  // would be stored and never listed.
  const MAX_NAME_BYTES = 255;

  // A name from the user's disk, as a file name in one directory: no separators, no control
  // characters, not "." or "..". { name } or { error }.
  function safeName(name) {
    const base = String(name).split(/[\\/]/).pop().replace(/[\u0000-\u001f\u007f]/g, '');
    if (base === '' || /^\.+$/.test(base)) return { error: 'it has no name a file can have' };
    const bytes = lengthBytesUTF8(base);
    if (bytes > MAX_NAME_BYTES) {
      return { error: 'its name is too long for drive C: (' + bytes + ' bytes, at most ' +
                      MAX_NAME_BYTES + ')' };
    }
    return { name: base };
  }

  // ---- Uploads of other layouts ----

  const PNG_SIGNATURE = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];
  const MAX_DECODED_SIDE = 4096; // as the program's own decoders refuse larger

  function isPngAt(bytes, at) {
    return at + 8 <= bytes.length && PNG_SIGNATURE.every(function (b, i) { return bytes[at + i] === b; });
  }

  function be32(bytes, at) {
    return ((bytes[at] << 24) | (bytes[at + 1] << 16) | (bytes[at + 2] << 8) | bytes[at + 3]) >>> 0;
  }

  // A palette PNG's colours (red, green, blue, alpha each), which the colour matching reads
  // as libpng's import does; the browser's decoder gives only the pixels.
  function pngPalette(png) {
    let palette = null;
    let alpha = null;
    for (let at = 8; at + 12 <= png.length;) {
      const length = be32(png, at);
      const type = String.fromCharCode(png[at + 4], png[at + 5], png[at + 6], png[at + 7]);
      if (at + 12 + length > png.length) break;
      const data = png.subarray(at + 8, at + 8 + length);
      if (type === 'IHDR' && data[9] !== 3) return new Uint8Array(0);
      if (type === 'PLTE') palette = data;
      if (type === 'tRNS') alpha = data;
      if (type === 'IDAT' || type === 'IEND') break;
      at += 12 + length;
    }
    if (!palette) return new Uint8Array(0);
    const count = Math.min(256, Math.floor(palette.length / 3));
    const out = new Uint8Array(count * 4);
    for (let i = 0; i < count; ++i) {
      out.set(palette.subarray(3 * i, 3 * i + 3), 4 * i);
      out[4 * i + 3] = alpha && i < alpha.length ? alpha[i] : 255;
    }
    return out;
  }

  // A PNG's image data (its IDAT chunks) inflated by the browser, when it comes to exactly
  // `size` bytes; null otherwise. No more than that is ever unpacked.
  async function inflateImageData(png, size) {
    if (typeof DecompressionStream === 'undefined') return null;
    const parts = [];
    for (let at = 8; at + 12 <= png.length;) {
      const length = be32(png, at);
      const type = String.fromCharCode(png[at + 4], png[at + 5], png[at + 6], png[at + 7]);
      if (at + 12 + length > png.length || type === 'IEND') break;
      if (type === 'IDAT') parts.push(png.subarray(at + 8, at + 8 + length));
      at += 12 + length;
    }
    const out = new Uint8Array(size);
    let got = 0;
    const reader = new Blob(parts).stream().pipeThrough(new DecompressionStream('deflate')).getReader();
    try {
      for (;;) {
        const { done, value } = await reader.read();
        if (done) break;
        if (got + value.length > size) {
          reader.cancel().catch(function () {});
          return null;
        }
        out.set(value, got);
        got += value.length;
      }
    } catch (err) {
      return null; // not a zlib stream, or cut short
    }
    return got === size ? out : null;
  }

  // PNGs the browser's decoder does not give as `kelta import` reads them: 16-bit samples it
  // rounds its own way, and palette pictures, where it keeps no colour under alpha 0 (Kelta's
  // export tells Inverse, white, from Screen, black, there). The browser only inflates their
  // image data; the program decodes it. Null when it cannot.
  async function decodeInProgram(png) {
    const heap = heapBlocks();
    try {
      // Blocks are held only while the program is called, not across the wait.
      let at = heap.copy(png);
      const size = Module._kelta_web_inflated_png_size(at, png.length);
      heap.free();
      if (size <= 0) return null;
      const inflated = await inflateImageData(png, size);
      if (!inflated) return null;
      at = heap.copy(png);
      const pixels = Module._kelta_web_decode_inflated_png(at, png.length, heap.copy(inflated), size);
      if (!pixels) return null;
      const width = be32(png, 16);
      const height = be32(png, 20);
      return { width: width, height: height, rgba: HEAPU8.slice(pixels, pixels + width * height * 4),
               palette: pngPalette(png) };
    } catch (err) {
      if (err instanceof RangeError) return null;
      throw err;
    } finally {
      heap.free();
    }
  }

  // One PNG through the browser's own decoder, its pixels exact: no colour-space conversion,
  // no premultiplication on the way in. Null when the browser cannot decode it.
  async function decodePng(png) {
    if (png.length < 24 || be32(png, 16) > MAX_DECODED_SIDE || be32(png, 20) > MAX_DECODED_SIDE) {
      return null;
    }
    if (png.length >= 26 && (png[24] === 16 || png[25] === 3)) {
      const decoded = await decodeInProgram(png);
      if (decoded) return decoded;
    }
    let bitmap;
    try {
      bitmap = await createImageBitmap(new Blob([png], { type: 'image/png' }),
                                       { colorSpaceConversion: 'none', premultiplyAlpha: 'none' });
    } catch (err) {
      return null;
    }
    try {
      const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
      const context = canvas.getContext('2d', { willReadFrequently: true });
      context.drawImage(bitmap, 0, 0);
      const data = context.getImageData(0, 0, bitmap.width, bitmap.height,
                                        { colorSpace: 'srgb' }).data;
      return { width: bitmap.width, height: bitmap.height, rgba: data, palette: pngPalette(png) };
    } finally {
      bitmap.close();
    }
  }

  // Blocks of the program's memory for one conversion, all freed together. The memory is the
  // running editor's: a block it cannot give is a refused upload, never a write at address 0.
  function heapBlocks() {
    const blocks = [];
    return {
      copy: function (data) {
        const at = _malloc(Math.max(1, data.length));
        if (!at) throw new RangeError('not enough memory to convert it');
        blocks.push(at);
        HEAPU8.set(data, at);
        return at;
      },
      alloc: function (size) {
        return this.copy(new Uint8Array(size));
      },
      free: function () {
        for (const at of blocks) _free(at);
        blocks.length = 0;
      },
    };
  }

  // The PNGs the conversion of an uploaded file (already at `file` in the program's memory)
  // will try, in its order, before any is decoded: the file itself if it is one, else those of
  // an icon file that its budget of decoded pixels allows. { pngs: [{ offset, bytes }] } or
  // { error }.
  function pngsToTry(bytes, file) {
    if (isPngAt(bytes, 0)) {
      if (bytes.length >= 24 && (be32(bytes, 16) > MAX_DECODED_SIDE || be32(bytes, 20) > MAX_DECODED_SIDE)) {
        return { error: 'the picture is too large to convert (' + be32(bytes, 16) + ' x ' +
                        be32(bytes, 20) + '; at most ' + MAX_DECODED_SIDE + ' x ' + MAX_DECODED_SIDE + ')' };
      }
      return { pngs: [{ offset: 0, bytes: bytes }] };
    }
    if (bytes.length < 4 || bytes[0] | bytes[1] || bytes[2] !== 1 || bytes[3]) {
      return { pngs: [] }; // neither: the conversion says so
    }
    const count = Module._kelta_web_pngs_to_try(file, bytes.length);
    if (count < 0) return { error: UTF8ToString(Module._kelta_web_upload_error()) };
    const table = Module._kelta_web_upload_pngs() >> 2;
    const pngs = [];
    for (let i = 0; i < count; ++i) {
      const offset = HEAP32[table + 4 * i];
      pngs.push({ offset: offset, bytes: bytes.subarray(offset, offset + HEAP32[table + 4 * i + 1]) });
    }
    return { pngs: pngs };
  }

  // An uploaded file through the same conversion as `kelta import`, compiled into the page:
  // { bytes, converted } for a file in Kelta's own layout (kept as it is) or any other PNG or
  // icon file (now one of Kelta's icons), { error } for one that cannot be read. The sizes the
  // file claims are checked before the browser decodes anything, and the PNGs are decoded in
  // the order they are tried only until one decodes.
  async function convertUpload(bytes) {
    const heap = heapBlocks();
    try {
      const file = heap.copy(bytes);
      const found = pngsToTry(bytes, file);
      if (found.error) return { error: found.error };
      const decoded = [];
      for (const png of found.pngs) {
        const picture = await decodePng(png.bytes);
        decoded.push({ offset: png.offset, picture: picture });
        if (picture) break;
      }
      const table = heap.alloc(Math.max(1, decoded.length) * 24);
      decoded.forEach(function (d, i) {
        const words = [d.offset, 0, 0, 0, 0, 0];
        if (d.picture) {
          words[1] = d.picture.width;
          words[2] = d.picture.height;
          words[3] = heap.copy(d.picture.rgba);
          words[4] = heap.copy(d.picture.palette);
          words[5] = d.picture.palette.length / 4;
        }
        HEAP32.set(words, (table >> 2) + 6 * i);
      });
      // A direct call: ccall would take the program's own sleep for this call's.
      const answer = Module._kelta_web_convert_upload(file, bytes.length, table, decoded.length);
      if (answer < 0) return { error: UTF8ToString(Module._kelta_web_upload_error()) };
      if (answer === 0) return { bytes: bytes, converted: false };
      const icon = Module._kelta_web_upload_icon();
      return { bytes: HEAPU8.slice(icon, icon + ICON_FILE_BYTES), converted: true };
    } catch (err) {
      if (err instanceof RangeError) return { error: err.message };
      throw err;
    } finally {
      heap.free();
    }
  }

  // The name a converted file is kept under: an icon's own name stays, any other takes .ICO
  // in place of its extension ("fish.png" becomes "fish.ICO").
  function convertedName(name) {
    if (/\.ico$/i.test(name)) return name;
    const dot = name.lastIndexOf('.');
    return (dot > 0 ? name.slice(0, dot) : name) + '.ICO';
  }

  // Drive C: belongs to the tab that runs Kelta; elsewhere the page only looks.
  function mayChangeDrive() {
    if (lock.held && storage.mounted) return true;
    note('Drive C: is in use by Kelta in another tab: change it there, or use Kelta here.');
    return false;
  }

  // Answers the files it stored: { path, name, converted } each, in the order given.
  async function upload(fileList) {
    if (!mayChangeDrive()) return [];
    const dir = UTF8ToString(Module._kelta_web_upload_dir());
    const done = [];
    const problems = []; // told after the files that went in
    for (const file of Array.from(fileList)) {
      const safe = safeName(file.name);
      if (safe.error) {
        problems.push('"' + file.name + '" was not stored: ' + safe.error + '.');
        continue;
      }
      const name = safe.name;
      if (file.size > MAX_UPLOAD_BYTES) {
        problems.push(name + ' is too large for an icon (' + file.size + ' bytes).');
        continue;
      }
      let upload;
      try {
        upload = await convertUpload(new Uint8Array(await file.arrayBuffer()));
      } catch (err) {
        upload = { error: 'the browser could not read it' };
      }
      if (upload.error) {
        problems.push(name + ' is not an icon or a picture Kelta can read (' + upload.error +
                      '); nothing was stored.');
        continue;
      }
      const kept = upload.converted ? convertedName(name) : name;
      const keptName = safeName(kept);
      if (keptName.error) {
        problems.push(kept + ' was not stored: ' + keptName.error + '.');
        continue;
      }
      const path = dir + '/' + kept;
      const there = FS.analyzePath(path).exists;
      if (there && !window.confirm('Replace ' + dosNameOf(path) + ' (' + kept + ')?')) continue;
      let before = null; // the file it replaces, put back if the new one is not stored
      try {
        if (there) before = FS.readFile(path);
        FS.writeFile(path, upload.bytes);
        changed(path);
        done.push({ path: path, name: name, converted: upload.converted, before: before });
      } catch (err) {
        problems.push('Could not put ' + kept + ' on drive C:.');
      }
    }
    // Told only once stored: a file the storage refused is taken out again.
    if (done.length && storage.available && !(await whenStored())) {
      for (const d of done) {
        try {
          if (d.before) FS.writeFile(d.path, d.before);
          else FS.unlink(d.path);
        } catch (err) { /* gone already */ }
      }
      problems.unshift('The browser\'s storage did not take ' +
                       done.map(function (d) { return d.name; }).join(', ') +
                       ': nothing was uploaded. Make room on the disk or for this site, ' +
                       'and upload again.');
      done.length = 0;
    }
    // Named once all are in: a long name's DOS name depends on its neighbours.
    const files = dosFiles();
    const told = done.map(function (d) {
      const found = files.find(function (f) { return f.path === d.path; });
      const dos = found ? found.dos : dosName(d.path);
      if (d.converted) return d.name + ' as ' + dos + ' (converted to a Kelta icon)';
      return found && found.long ? d.name + ' as ' + dos : dos;
    });
    const converted = done.filter(function (d) { return d.converted; }).length;
    let text = '';
    if (told.length > 3) {
      text = 'Uploaded ' + told.length + ' files' +
             (converted ? ' (' + converted + ' converted to Kelta icons)' : '') +
             '; Download lists them.';
    } else if (told.length) {
      text = 'Uploaded ' + told.join(', ') + '.';
    }
    if (text || problems.length) note([text].concat(problems).filter(Boolean).join(' '));
    refreshDownloads();
    return done;
  }

  // ---- The clipboard and drops ----

  const MAX_CLIPBOARD_BYTES = 16 << 20; // as the program's own clipboard reads take at most
  const PASTE_EVENT_MS = 200; // the page's paste event comes after the key that asked
  // The picture of the page's last paste event, { at, bytes: a promise of the PNG or null };
  // the decoded picture the program takes next; the paths of the latest drop, uploaded.
  let pasted = null;
  let clip = null;
  let dropped = [];

  function onPaste(e) {
    if (!running || isFormControl(e.target)) return;
    e.preventDefault();
    const files = Array.from((e.clipboardData && e.clipboardData.files) || []);
    const picture = files.find(function (f) { return f.type === 'image/png'; });
    pasted = {
      at: performance.now(),
      bytes: picture && picture.size <= MAX_CLIPBOARD_BYTES
        ? picture.arrayBuffer().then(function (b) { return new Uint8Array(b); }, function () { return null; })
        : Promise.resolve(null),
    };
  }

  function sleep(ms) {
    return new Promise(function (resolve) { setTimeout(resolve, ms); });
  }

  // The clipboard's PNG, from the paste event Ctrl+V gave or else through the Clipboard API:
  // { bytes } (null bytes: no picture there) or { refused }.
  async function clipboardPng() {
    const asked = performance.now();
    while (!pasted && performance.now() - asked < PASTE_EVENT_MS) await sleep(20);
    if (pasted && performance.now() - pasted.at < 2000) {
      const from = pasted;
      pasted = null;
      return { bytes: await from.bytes };
    }
    if (!navigator.clipboard || !navigator.clipboard.read) return { refused: true };
    let items;
    try {
      items = await navigator.clipboard.read();
    } catch (err) {
      return { refused: true };
    }
    for (const item of items) {
      if (!item.types.includes('image/png')) continue;
      const blob = await item.getType('image/png');
      if (blob.size > MAX_CLIPBOARD_BYTES) return { bytes: new Uint8Array(0) };
      return { bytes: new Uint8Array(await blob.arrayBuffer()) };
    }
    return { bytes: null };
  }

  // 0: nothing there; 1: a picture, decoded into clip for the program; 2: the browser
  // refused; 3: something that is no picture the browser can decode.
  async function readClipboard() {
    clip = null;
    const got = await clipboardPng();
    if (got.refused) return 2;
    if (!got.bytes) return 0;
    const picture = await decodePng(got.bytes);
    if (!picture) return 3;
    clip = picture;
    return 1;
  }

  // The 32 x 32 RGBA pixels as a PNG on the clipboard. 0: done; 1: the browser refused;
  // 2: this browser cannot put pictures there.
  async function writeClipboard(rgba) {
    if (!navigator.clipboard || !navigator.clipboard.write || typeof ClipboardItem === 'undefined') {
      return 2;
    }
    try {
      const canvas = new OffscreenCanvas(32, 32);
      canvas.getContext('2d').putImageData(new ImageData(new Uint8ClampedArray(rgba), 32, 32), 0, 0);
      const blob = await canvas.convertToBlob({ type: 'image/png' });
      await navigator.clipboard.write([new ClipboardItem({ 'image/png': blob })]);
      return 0;
    } catch (err) {
      return 1;
    }
  }

  function onDragOver(e) {
    if (!running || !e.dataTransfer || !Array.from(e.dataTransfer.types).includes('Files')) return;
    e.preventDefault();
    e.dataTransfer.dropEffect = 'copy';
  }

  // Uploaded as Upload icon uploads, then handed to the program, which opens the first.
  async function onDrop(e) {
    if (!running || !e.dataTransfer) return;
    e.preventDefault();
    const files = Array.from(e.dataTransfer.files || []);
    if (!files.length) return;
    const stored = await upload(files);
    if (!stored.length) return;
    dropped = stored.map(function (d) { return d.path; });
    if (waiter) waiter();
  }

  // ---- Start and end ----

  let restart = null;

  function overlay(text, button, state, onClick) {
    el.overlayText.textContent = text;
    el.overlayButton.textContent = button;
    el.overlayButton.onclick = onClick;
    el.overlay.hidden = false;
    document.body.dataset.state = state;
    el.overlayButton.focus();
  }

  function hideOverlay() {
    el.overlay.hidden = true;
    el.overlayButton.onclick = null;
  }

  function ended(code) {
    running = false;
    clearInterval(lock.closer);
    releaseAll();
    queue.length = 0;
    return new Promise(function (resolve) {
      restart = function () {
        restart = null;
        resumeAfterTakeOver = null;
        hideOverlay();
        queue.length = 0;
        held.clear();
        buttons = 0;
        lastX = lastY = -1;
        running = true;
        document.body.dataset.state = 'running';
        el.canvas.focus({ preventScroll: true });
        resolve();
      };
      if (lock.takeOver) {
        resumeAfterTakeOver = restart;
        overlayBusyAfterTakeOver();
        return;
      }
      if (KeltaRecord.takeRestart()) {
        restart();
        return;
      }
      overlay('Kelta has ended' + (code === 0 ? '' : ' (exit code ' + code + ')') + '.',
              'Start again', 'ended', function () { if (restart) restart(); });
    });
  }

  function init() {
    const byId = function (id) { return document.getElementById(id); };
    el = {
      stage: byId('stage'), canvas: byId('screen'), text: byId('text-screen'),
      controls: byId('controls'), status: byId('status'), upload: byId('upload'),
      uploadButton: byId('upload-button'), download: byId('download'), downloads: byId('downloads'),
      noFiles: byId('no-files'), overlay: byId('overlay'), overlayText: byId('overlay-text'),
      overlayButton: byId('overlay-button'), fit: byId('fit'), fullscreen: byId('fullscreen'),
    };
    if (!el.canvas) return;
    // Desynchronized: the canvas goes to the display without the page's own compositing
    // pass, about half the renderer's cost while the intro animates.
    context = el.canvas.getContext('2d', { alpha: false, desynchronized: true });
    image = context.createImageData(WIDTH, HEIGHT);
    for (let i = 3; i < image.data.length; i += 4) image.data[i] = 255;
    display.frame = document.createElement('canvas');
    display.frame.width = WIDTH;
    display.frame.height = HEIGHT;
    display.frameContext = display.frame.getContext('2d', { alpha: false });
    display.up = document.createElement('canvas');

    window.addEventListener('keydown', onKeyDown);
    window.addEventListener('keyup', onKeyUp);
    window.addEventListener('blur', releaseAll);
    el.canvas.addEventListener('pointerdown', onPointerDown);
    window.addEventListener('pointermove', onPointerMove);
    window.addEventListener('pointerup', onPointerUp);
    window.addEventListener('pointercancel', releaseAll);
    el.canvas.addEventListener('mousedown', function (e) { e.preventDefault(); });
    el.canvas.addEventListener('contextmenu', function (e) { e.preventDefault(); });
    el.canvas.addEventListener('dragover', onDragOver);
    el.canvas.addEventListener('drop', onDrop);
    document.addEventListener('paste', onPaste);
    window.addEventListener('resize', fitCanvas);
    document.addEventListener('fullscreenchange', function () {
      el.fullscreen.textContent = document.fullscreenElement ? 'Leave full screen' : 'Full screen';
      fitCanvas();
    });
    el.fullscreen.addEventListener('click', function () {
      if (document.fullscreenElement) document.exitFullscreen().catch(function () {});
      else if (document.documentElement.requestFullscreen) {
        document.documentElement.requestFullscreen().catch(function () {
          setStatus('The browser did not allow full screen.');
        });
      }
    });
    try {
      display.fit = window.localStorage.getItem(FIT_KEY) === '1';
    } catch (err) { /* storage refused: Fit starts off */ }
    el.fit.checked = display.fit;
    el.fit.addEventListener('change', function () { setFit(el.fit.checked); });
    watchRatio();
    window.addEventListener('beforeunload', function (e) {
      if ((running && Module._kelta_web_unsaved && Module._kelta_web_unsaved()) || unstored()) {
        e.preventDefault();
        e.returnValue = '';
      }
    });
    el.uploadButton.addEventListener('click', function () { el.upload.click(); });
    el.upload.addEventListener('change', function () {
      upload(el.upload.files).finally(function () {
        el.upload.value = '';
        focusAfterControl(el.uploadButton);
      });
    });
    if (channel) {
      channel.addEventListener('message', function (e) {
        if (e.data === 'take-over') onTakeOver();
        else if (e.data === 'kept') onKeptThere();
      });
    }

    // After a click on the page's own controls the keys belong to Kelta again; a control used
    // from the keyboard (a click of detail 0), or any while the keys are the page's, keeps them.
    el.controls.addEventListener('click', function (e) {
      if (keys_.onPage || e.detail === 0) return;
      setTimeout(function () { if (running && !keys_.onPage) keysToKelta(); }, 0);
    });
    KeltaRecord.init({
      running: function () { return running; },
      close: function () { if (!Module._kelta_web_asking()) push(KIND.Close); },
      status: setStatus,
    });
    fitCanvas();
  }

  // Asks the browser to keep drive C: when it runs short of room; if it will not, says so.
  function askToPersist() {
    if (!navigator.storage || !navigator.storage.persist || !storage.available) return;
    navigator.storage.persist().then(function (kept) {
      if (!kept) {
        setDriveStatus('Drive C: is kept in this browser, which may clear it when short of ' +
                       'room: Download the icons you want to keep.');
      }
    }, function () {});
  }

  // The page's three files are kept by a service worker, so a reload works offline.
  function registerWorker() {
    if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
    navigator.serviceWorker.register('sw.js').catch(function () { /* runs without it */ });
  }

  // The program may start once this page holds drive C: and has read it.
  function begin(done) {
    registerWorker();
    claim().then(function () {
      mountDrive(function () {
        askToPersist();
        running = true;
        document.body.dataset.state = 'running';
        el.canvas.focus({ preventScroll: true });
        done();
      });
    });
  }

  return {
    init: init,
    begin: begin,
    openDisplay: openDisplay,
    closeDisplay: closeDisplay,
    present: present,
    writeText: writeText,
    pending: function () { return queue.length; },
    takeEvent: function () { return queue.shift(); },
    // Sleeps until an event arrives or ms have passed; answers 1 when woken by an event.
    wait: function (ms) {
      return new Promise(function (resolve) {
        if (queue.length) {
          resolve(1);
          return;
        }
        const timer = setTimeout(function () {
          waiter = null;
          resolve(0);
        }, ms);
        waiter = function () {
          waiter = null;
          clearTimeout(timer);
          resolve(1);
        };
      });
    },
    ended: ended,
    readClipboard: readClipboard,
    clip: function () { return clip; },
    dropClip: function () { clip = null; },
    writeClipboard: writeClipboard,
    // The paths of the latest drop, one a line, taken once.
    takeDropped: function () {
      const list = dropped.join('\n');
      dropped = [];
      return list;
    },
    droppedLength: function () { return lengthBytesUTF8(dropped.join('\n')); },
    // For tests and the curious: the PC's screen as shown (R, G, B, A rows of 640 pixels),
    // how it is fitted, the files of drive C: and a promise that storage is in step.
    framePixels: function (x, y, width, height) {
      const out = new Uint8Array(width * height * 4);
      if (!image) return out; // not started yet: black
      for (let row = 0; row < height; ++row) {
        const from = ((y + row) * WIDTH + x) * 4;
        out.set(image.data.subarray(from, from + width * 4), row * width * 4);
      }
      return out;
    },
    layout: function () { return Object.assign({}, display, { frame: null, frameContext: null, up: null, upContext: null, dirty: null }); },
    files: function () { return listFiles(ROOT, []).map(dosName); },
    dosFiles: dosFiles,
    runId: function () { return runId; },
    keptNames: keptNames,
    settled: function () {
      return new Promise(function (resolve) {
        if (settled()) resolve();
        else storage.settledWaiters.push(resolve);
      });
    },
  };
})();

// The generated code defines Module before this script.
Module.preRun = (Module.preRun || []).concat([function () {
  KeltaPage.init();
  addRunDependency('kelta-drive');
  KeltaPage.begin(function () { removeRunDependency('kelta-drive'); });
}]);
// The loader has checked that kelta.wasm is whole and of this build, so a failure before the
// program runs is the browser's (memory, a damaged copy); after, it is the program's.
Module.onAbort = function (what) {
  const text = String(what && what.message ? what.message : what)
    .replace(/\s*Build with -s ASSERTIONS=1 for more info\.?/g, '').replace(/\.$/, '');
  if (Module.calledRun) {
    keltaFailed('Kelta stopped with an error: ' + text + '. Retry starts it again; the files ' +
                'stored on drive C: are kept.');
  } else {
    keltaFailed('Kelta could not start: kelta.wasm could not be started (' + text + '). Check ' +
                'the connection and retry.');
  }
};
window.kelta = KeltaPage;
