// Drive C: kept in IndexedDB, written path by path as the program changes it, and the
// status line that says how it is kept.

import { ROOT } from './events.js';
import { keptDos, refreshDownloads } from './files.js';
import { el } from './start.js';

// ---- Drive C: in IndexedDB ----

// Only what changed is written, one path at a time, so files another writer stored stay
// whatever this page holds.
export const storage = { available: false, busy: false, again: false, scheduled: false,
                  merging: false, failed: false, dirty: new Set(), settledWaiters: [] };

// The status line says how drive C: is kept; a note (an upload, a deletion) stands in its
// place until the user's next action.
export const status = { base: '', note: '', drive: '' };

function showStatus() {
  if (el.status) el.status.textContent = status.note || status.base;
}

export function setStatus(text) {
  status.base = text;
  showStatus();
}

// How drive C: is kept, which the status line goes back to once a passing matter is over.
export function setDriveStatus(text) {
  status.drive = text;
  setStatus(text);
}

export function note(text) {
  status.note = text;
  showStatus();
}

export function nextAction() {
  if (!status.note) return;
  status.note = '';
  showStatus();
}

export function settled() {
  return !storage.busy && !storage.scheduled;
}

// Something changed on drive C: that the browser's storage does not hold yet.
export function unstored() {
  return storage.available && (!settled() || storage.dirty.size > 0);
}

// Resolves once every change so far was written: true when all of it is stored.
export function whenStored() {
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
export function changed(path) {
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
export const TEMP_PREFIX = '.kelta-save-';
export const runId = (function () {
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

export function mountDrive(done) {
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
export function reloadDrive(done) {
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
