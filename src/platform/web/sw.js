// Keeps the page's three files for a reload without a network. The cache is named after
// the build, so a new build (a new copy of this file) fills a cache of its own and the old
// one goes. The network comes first: a served rebuild is used at once, the kept copy only
// when the network fails.
'use strict';

const BUILD = '@KELTA_BUILD@';
const CACHE = 'kelta-' + BUILD;
const FILES = ['./', 'index.html', 'kelta.js', 'kelta.wasm'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith('kelta-') && n !== CACHE)
      .map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(fetch(request).catch(() =>
    caches.open(CACHE).then((cache) => cache.match(request, { ignoreSearch: true }))
      .then((kept) => kept || Response.error())));
});
