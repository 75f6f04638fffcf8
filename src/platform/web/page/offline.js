// Keeping Kelta for later: drive C: asked to persist, the page's files kept by the service
// worker (sw.js) so that a reload works without a network.

import { setDriveStatus, storage } from './storage.js';

// Asks the browser to keep drive C: when it runs short of room; if it will not, says so.
export function askToPersist() {
  if (!navigator.storage || !navigator.storage.persist || !storage.available) return;
  navigator.storage.persist().then(function (kept) {
    if (!kept) {
      setDriveStatus('Drive C: is kept in this browser, which may clear it when short of ' +
                     'room: Download the icons you want to keep.');
    }
  }, function () {});
}

// The page's three files are kept by a service worker, so a reload works offline.
export function registerWorker() {
  if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
  navigator.serviceWorker.register('sw.js').catch(function () { /* runs without it */ });
}
