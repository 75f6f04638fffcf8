// The page side of Kelta's browser backend: the page's elements and controls, the start
// and end of a run, and what the program calls (KeltaPage). tools/web-bundle.js joins this
// file and the modules it imports into one script that runs ahead of the program (--pre-js).

import {
  clip, dropClip, dropped, onDragOver, onDrop, onPaste, readClipboard, takeDropped,
  writeClipboard,
} from './clipboard.js';
import { HEIGHT, KIND, ROOT, WIDTH, held, push, queue } from './events.js';
import { dosFiles, dosName, keptNames, listFiles } from './files.js';
import {
  focusAfterControl, forgetPointer, keysToKelta, keys_, onKeyDown, onKeyUp, onPointerDown,
  onPointerMove, onPointerUp, releaseAll,
} from './input.js';
import {
  channel, claim, lock, onKeptThere, onTakeOver, overlayBusyAfterTakeOver, setResumeAfterTakeOver,
} from './lock.js';
import { askToPersist, registerWorker } from './offline.js';
import {
  FIT_KEY, closeDisplay, display, fitCanvas, openDisplay, present, setFit, watchRatio, writeText,
} from './screen.js';
import { mountDrive, runId, setStatus, settled, storage, unstored } from './storage.js';
import { upload } from './upload.js';

// ---- Start and end ----

export let waiter = null; // ends the program's current sleep
export let running = false;
export let el = {}; // the page's elements
export let context = null;
export let image = null;

export let restart = null;

export function overlay(text, button, state, onClick) {
  el.overlayText.textContent = text;
  el.overlayButton.textContent = button;
  el.overlayButton.onclick = onClick;
  el.overlay.hidden = false;
  document.body.dataset.state = state;
  el.overlayButton.focus();
}

export function hideOverlay() {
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
      setResumeAfterTakeOver(null);
      hideOverlay();
      queue.length = 0;
      held.clear();
      forgetPointer();
      running = true;
      document.body.dataset.state = 'running';
      el.canvas.focus({ preventScroll: true });
      resolve();
    };
    if (lock.takeOver) {
      setResumeAfterTakeOver(restart);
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

export const page = {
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
  dropClip: dropClip,
  writeClipboard: writeClipboard,
  takeDropped: takeDropped,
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

// The generated code defines Module before this script.
Module.preRun = (Module.preRun || []).concat([function () {
  page.init();
  addRunDependency('kelta-drive');
  page.begin(function () { removeRunDependency('kelta-drive'); });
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
window.kelta = page;
