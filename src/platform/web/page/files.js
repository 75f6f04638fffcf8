// The files of drive C: under the names Kelta shows for them, kept 8.3 aliases, and the
// Download list.

import { ROOT } from './events.js';
import { lock } from './lock.js';
import { el } from './start.js';
import { TEMP_PREFIX, note } from './storage.js';
import { mayChangeDrive } from './upload.js';

export function listFiles(dir, out) {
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

export function dosName(path) {
  return 'C:' + path.slice(ROOT.length).replace(/\//g, '\\');
}

// The 8.3 names given on drive C: are kept in the browser, so that an alias stays with its
// file from one start to the next: a user who knew PAINTB~1 as one icon must not find the
// other there after a reload. The program takes them as it starts; until then the page
// names nothing itself, as its names would be a table begun afresh.
const NAMES_KEY = 'kelta-dos-names';
export const keptDos = { taken: false, kept: null };

export function keptNames() {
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

export function dosFiles() {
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

export function dosNameOf(path) {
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

export function refreshDownloads() {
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
export function safeName(name) {
  const base = String(name).split(/[\\/]/).pop().replace(/[\u0000-\u001f\u007f]/g, '');
  if (base === '' || /^\.+$/.test(base)) return { error: 'it has no name a file can have' };
  const bytes = lengthBytesUTF8(base);
  if (bytes > MAX_NAME_BYTES) {
    return { error: 'its name is too long for drive C: (' + bytes + ' bytes, at most ' +
                    MAX_NAME_BYTES + ')' };
  }
  return { name: base };
}
