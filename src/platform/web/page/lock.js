// One Kelta per browser: the tab that holds the drive's lock runs it; another tab may ask
// for it, and the holder closes Kelta as its window's close button would.

import { KIND, push } from './events.js';
import { hideOverlay, overlay, restart, running } from './start.js';
import { note, reloadDrive, setStatus, status } from './storage.js';

// ---- One Kelta per browser ----

// Drive C: is one store for every tab of the site, so only the tab holding this lock runs
// Kelta. Another tab may ask for it: the holder then closes Kelta as if its window were
// closed (asking about unsaved changes) and lets go once its last write is stored.
const LOCK = 'kelta-drive-c';
export const lock = { held: false, release: null, takeOver: false, closer: null, asked: false };
export const channel = typeof BroadcastChannel === 'function' ? new BroadcastChannel('kelta') : null;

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
export function onKeptThere() {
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

export function claim() {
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

export function onTakeOver() {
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

// What goes on once Kelta is back in this tab after a take-over: the restart it waits for.
let resumeAfterTakeOver = null;

export function setResumeAfterTakeOver(resume) {
  resumeAfterTakeOver = resume;
}

export function overlayBusyAfterTakeOver() {
  letGo();
  waitForTurn().then(function () {
    lock.takeOver = false;
    setStatus(status.drive);
    reloadDrive(function () {
      if (resumeAfterTakeOver) resumeAfterTakeOver();
    });
  });
}
