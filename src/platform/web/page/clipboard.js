// The clipboard (Ctrl+C / Ctrl+V as PNG pictures) and files dropped on the page.

import { isFormControl } from './input.js';
import { running, waiter } from './start.js';
import { decodePng, upload } from './upload.js';

// ---- The clipboard and drops ----

const MAX_CLIPBOARD_BYTES = 16 << 20; // as the program's own clipboard reads take at most
const PASTE_EVENT_MS = 200; // the page's paste event comes after the key that asked
// The picture of the page's last paste event, { at, bytes: a promise of the PNG or null };
// the decoded picture the program takes next; the paths of the latest drop, uploaded.
let pasted = null;
export let clip = null;
export let dropped = [];

export function dropClip() {
  clip = null;
}

// The paths of the latest drop, one a line, taken once.
export function takeDropped() {
  const list = dropped.join('\n');
  dropped = [];
  return list;
}

export function onPaste(e) {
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
export async function readClipboard() {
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
export async function writeClipboard(rgba) {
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

export function onDragOver(e) {
  if (!running || !e.dataTransfer || !Array.from(e.dataTransfer.types).includes('Files')) return;
  e.preventDefault();
  e.dataTransfer.dropEffect = 'copy';
}

// Uploaded as Upload icon uploads, then handed to the program, which opens the first.
export async function onDrop(e) {
  if (!running || !e.dataTransfer) return;
  e.preventDefault();
  const files = Array.from(e.dataTransfer.files || []);
  if (!files.length) return;
  const stored = await upload(files);
  if (!stored.length) return;
  dropped = stored.map(function (d) { return d.path; });
  if (waiter) waiter();
}
