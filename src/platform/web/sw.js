// Keeps the page's three files for a reload without a network, all three of one build: the
// cache is named after the build, filled only with files stamped with it, and a new build (a
// new copy of this file) fills a cache of its own while the old one goes.
// The page comes from the network first, so a served rebuild is used at once; the kept copy
// answers when the network fails, refuses or does not answer in time. The page asks for
// kelta.js and kelta.wasm of its own build (?build=ID): those of this worker's build never
// change, so the kept copy answers at once; those of another build come from the network only.
'use strict';

const BUILD = '@KELTA_BUILD@';
const CACHE = 'kelta-' + BUILD;
// Shorter than the page's own wait for a stalled transfer, so the kept copy comes first.
const NETWORK_WAIT_MS = 5000;

// Only the type goes with a body read here: its length and encoding were the transfer's.
function typeOf(response) {
  return { 'Content-Type': response.headers.get('Content-Type') || 'application/octet-stream' };
}

function stamped(name, bytes) {
  const tail = new TextDecoder('latin1').decode(bytes.subarray(Math.max(0, bytes.length - 64)));
  if (name === 'kelta.js') return tail.endsWith(`\n// kelta-build ${BUILD}\n`);
  if (name === 'kelta.wasm') return tail.endsWith('kelta-build' + BUILD);
  return new TextDecoder().decode(bytes).includes(`name="kelta-build" content="${BUILD}"`);
}

// Fetches and keeps this build's files; a file of another build (a deploy in between) fails
// the install, and the worker before this one stays.
async function keep() {
  const cache = await caches.open(CACHE);
  for (const name of ['index.html', 'kelta.js', 'kelta.wasm']) {
    const url = name === 'index.html' ? name : `${name}?build=${BUILD}`;
    const response = await fetch(url, { cache: 'no-store' });
    if (!response.ok) throw new Error(`${name}: HTTP ${response.status}`);
    const bytes = new Uint8Array(await response.arrayBuffer());
    if (!stamped(name, bytes)) throw new Error(`${name} is not of build ${BUILD}`);
    const kept = () => new Response(bytes, { headers: typeOf(response) });
    await cache.put(name, kept());
    if (name === 'index.html') await cache.put('./', kept());
  }
}

self.addEventListener('install', (event) => {
  event.waitUntil(keep().then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith('kelta-') && n !== CACHE)
      .map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

function kept(name) {
  return caches.open(CACHE).then((cache) => cache.match(name));
}

// The page from the network, read whole within the wait; the kept copy when the network
// fails, answers with an error or takes too long.
async function page(request) {
  const copy = await kept('index.html');
  if (!copy) return fetch(request);
  const controller = new AbortController();
  const timer = setTimeout(() => controller.abort(), NETWORK_WAIT_MS);
  try {
    const response = await fetch(request, { signal: controller.signal });
    if (!response.ok) return copy;
    const body = await response.arrayBuffer();
    return new Response(body, { status: response.status, headers: typeOf(response) });
  } catch (err) {
    return copy;
  } finally {
    clearTimeout(timer);
  }
}

async function program(request, name) {
  if (new URL(request.url).searchParams.get('build') === BUILD) {
    const copy = await kept(name);
    if (copy) return copy;
  }
  return fetch(request);
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== self.location.origin) return;
  const scope = new URL(self.registration.scope);
  if (!url.pathname.startsWith(scope.pathname)) return;
  const name = url.pathname.slice(scope.pathname.length);
  if (name === '' || name === 'index.html') {
    event.respondWith(page(request));
  } else if (name === 'kelta.js' || name === 'kelta.wasm') {
    event.respondWith(program(request, name));
  }
});
