// Uploads: icons and PNG pictures from the user's disk put into Kelta's current directory,
// other layouts converted by the program's own import.

import { ICON_FILE_BYTES, MAX_UPLOAD_BYTES } from './events.js';
import { dosFiles, dosName, dosNameOf, refreshDownloads, safeName } from './files.js';
import { lock } from './lock.js';
import { changed, note, storage, whenStored } from './storage.js';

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
export async function decodePng(png) {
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
export function mayChangeDrive() {
  if (lock.held && storage.mounted) return true;
  note('Drive C: is in use by Kelta in another tab: change it there, or use Kelta here.');
  return false;
}

// Answers the files it stored: { path, name, converted } each, in the order given.
export async function upload(fileList) {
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
