// The canvas: placed in whole device pixels, fitted to the window, and painted from the
// frames the program presents (or the text it writes before its display opens).

import { HEIGHT, WIDTH, textLines, textOfCp437 } from './events.js';
import { context, el, image } from './start.js';

// ---- Display ----

let displayOpen = false;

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
export const display = { fit: false, fitting: false, mode: 'css', ratio: 1, scale: 1, width: 0,
                  height: 0, boxWidth: 0, boxHeight: 0, frame: null, frameContext: null,
                  up: null, upContext: null, pending: 0, timer: 0, dirty: null,
                  lastPaint: 0, lastInput: 0 };
export const FIT_KEY = 'kelta-fit';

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

export function fitCanvas() {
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
export function watchRatio() {
  if (!window.matchMedia) return;
  const query = window.matchMedia('(resolution: ' + window.devicePixelRatio + 'dppx)');
  const again = function () {
    query.removeEventListener('change', again);
    fitCanvas();
    watchRatio();
  };
  query.addEventListener('change', again);
}

export function setFit(on) {
  display.fit = on;
  try {
    window.localStorage.setItem(FIT_KEY, on ? '1' : '0');
  } catch (err) { /* not kept: the choice lasts while the page is open */ }
  fitCanvas();
}

function showText() {
  el.text.textContent = textLines.join('\n');
}

export function openDisplay() {
  if (!context) return false;
  displayOpen = true;
  textLines.length = 0;
  el.text.hidden = true;
  return true;
}

export function closeDisplay() {
  displayOpen = false;
  for (let i = 0; i < image.data.length; i += 4) {
    image.data[i] = image.data[i + 1] = image.data[i + 2] = 0;
  }
  redraw(0, 0, WIDTH, HEIGHT);
  showText();
  el.text.hidden = false;
}

// The whole frame is kept; only the rectangle that changed is drawn again.
export function present(rgba, x, y, width, height) {
  for (let row = y; row < y + height; ++row) {
    const from = (row * WIDTH + x) * 4;
    image.data.set(rgba.subarray(from, from + width * 4), from);
  }
  redraw(x, y, width, height);
}

export function writeText(bytes) {
  const line = textOfCp437(bytes);
  console.log(line);
  textLines.push(line);
  if (textLines.length > 25) textLines.shift(); // the text screen's 25 rows
  if (!displayOpen) showText();
}
