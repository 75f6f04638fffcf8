// How Kelta's page starts when the network misbehaves or a new build lands: a file that never
// comes, or comes cut short, is named with Retry; files of two builds never run together;
// with the service worker in place the kept copy answers a page that hangs or is refused.
// Each case is the network as the browser sees it (Playwright's routes, which the service
// worker's fetches go through too); a second build is this one with another build id.
// Usage: node tests/web/loading_test.js WEB_DIR
'use strict';

const assert = require('assert/strict');
const fs = require('fs');
const path = require('path');
const { findChromium, serve, launch } = require('./lib');

const STALL_MS = 2000; // the page's wait for a stalled file, shortened for the test

let server;
let files; // this build's files: { index, js, wasm, id }
let other; // the same files as another build
const errors = [];

function readBuild(dir) {
  const index = fs.readFileSync(path.join(dir, 'index.html'), 'utf8');
  const found = /name="kelta-build" content="([0-9a-f]{16})"/.exec(index);
  assert.ok(found, 'index.html names its build');
  return { index, js: fs.readFileSync(path.join(dir, 'kelta.js')),
           wasm: fs.readFileSync(path.join(dir, 'kelta.wasm')), id: found[1] };
}

// The build with every stamp of its id replaced: what the next deploy serves.
function asBuild(build, id) {
  const swap = (bytes) => {
    const text = bytes.toString('latin1');
    assert.ok(text.endsWith(build.id) || text.endsWith(build.id + '\n'), 'the file ends with its id');
    return Buffer.from(text.slice(0, text.lastIndexOf(build.id)) + id +
                       text.slice(text.lastIndexOf(build.id) + id.length), 'latin1');
  };
  return { index: build.index.replaceAll(build.id, id), js: swap(build.js), wasm: swap(build.wasm), id };
}

const TYPES = { index: 'text/html; charset=utf-8', js: 'text/javascript', wasm: 'application/wasm' };

// Routes on the whole context, so that the service worker's fetches take them too.
async function route(context, name, handler) {
  const patterns = name === 'index' ? [server.url, server.url + 'index.html'] : [`**/kelta.${name}*`];
  for (const pattern of patterns) await context.route(pattern, handler);
  return async () => {
    for (const pattern of patterns) await context.unroute(pattern, handler);
  };
}

const never = () => {}; // a request that is never answered
const answer = (name, body, status = 200) => (r) =>
  r.fulfill({ status, contentType: TYPES[name], body });

async function failedWith(page, pattern, button) {
  await page.waitForSelector('body[data-state="failed"]', { timeout: 3 * STALL_MS + 10000 });
  const text = await page.textContent('#overlay-text');
  assert.match(text, pattern);
  assert.doesNotMatch(text, /ASSERTIONS/);
  assert.equal(await page.textContent('#overlay-button'), button);
  return text;
}

async function running(page) {
  await page.waitForSelector('body[data-state="running"]', { timeout: 20000 });
}

const steps = [];
// Each step runs in one of two browsers: `first` never keeps a service worker, `kept` does.
const step = (where, name, run) => steps.push({ where, name, run });

// ---- A first visit: no service worker ----

step('first', 'a file that never comes is named after a while, and Retry starts Kelta', async (first) => {
  for (const name of ['js', 'wasm']) {
    const unroute = await route(first.context, name, never);
    await first.page.goto(server.url);
    await failedWith(first.page, new RegExp(`could not start: kelta\\.${name} stopped arriving ` +
                                            '\\(nothing came for 2 s\\)\\. Check the connection'), 'Retry');
    await unroute();
    await first.page.click('#overlay-button');
    await running(first.page);
  }
});

step('first', 'a file cut short but sent as whole is named, not run', async (first) => {
  for (const name of ['js', 'wasm']) {
    const unroute = await route(first.context, name,
                                answer(name, files[name].subarray(0, files[name].length >> 1)));
    await first.page.goto(server.url);
    await failedWith(first.page, new RegExp(`could not start: kelta\\.${name} arrived incomplete ` +
                                            '\\(\\d+ bytes\\)\\. Check the connection'), 'Retry');
    await unroute();
  }
  // Whole and of this build, but not a program: said so in words, not the runtime's.
  const damaged = Buffer.from(files.wasm);
  damaged.fill(0xff, 64, 4096);
  const unroute = await route(first.context, 'wasm', answer('wasm', damaged));
  await first.page.goto(server.url);
  await failedWith(first.page, /could not start: kelta\.wasm arrived damaged\. Check the connection/, 'Retry');
  await unroute();
  await first.page.click('#overlay-button');
  await running(first.page);
});

step('first', 'a deploy between the page and its files asks for a reload', async (first) => {
  for (const name of ['js', 'wasm']) {
    const unroute = await route(first.context, name, answer(name, other[name]));
    await first.page.goto(server.url);
    await failedWith(first.page, /A new version of Kelta was published/, 'Reload');
    await unroute();
    await first.page.click('#overlay-button');
    await running(first.page);
  }
});

// ---- The service worker in place, holding this build ----

step('kept', 'the service worker keeps this build whole', async (kept) => {
  await kept.page.goto(server.url);
  await running(kept.page);
  await kept.page.waitForFunction(async () => {
    const registration = await navigator.serviceWorker.ready;
    return registration.active && navigator.serviceWorker.controller !== null;
  });
  assert.deepEqual(await kept.page.evaluate(() => caches.keys()), [`kelta-${files.id}`]);
});

step('kept', 'with the worker, a page that hangs or is refused comes from the kept copy', async (kept) => {
  const cases = [['hangs', never], ['404', answer('index', 'Not found', 404)],
                 ['500', answer('index', 'Server error', 500)]];
  for (const [what, handler] of cases) {
    const unroute = await route(kept.context, 'index', handler);
    try {
      await kept.page.reload({ timeout: 20000 });
      await running(kept.page);
      assert.equal(await kept.page.getAttribute('meta[name="kelta-build"]', 'content'), files.id, what);
    } finally {
      await unroute();
    }
  }
});

step('kept', 'with the worker, kelta.js and kelta.wasm that never come are taken from the kept copy',
     async (kept) => {
  const unrouteJs = await route(kept.context, 'js', never);
  const unrouteWasm = await route(kept.context, 'wasm', never);
  try {
    await kept.page.reload();
    await running(kept.page);
  } finally {
    await unrouteJs();
    await unrouteWasm();
  }
});

step('kept', 'with the worker holding this build and the server the next, a refused file is named',
     async (kept) => {
  for (const refused of ['js', 'wasm']) {
    const served = refused === 'js' ? 'wasm' : 'js';
    const unroutes = [await route(kept.context, 'index', answer('index', other.index)),
                      await route(kept.context, served, answer(served, other[served])),
                      await route(kept.context, refused, (r) => r.abort())];
    try {
      await kept.page.reload();
      await failedWith(kept.page, new RegExp(`kelta\\.${refused} could not be loaded.*` +
                                             'Check the connection'), 'Retry');
    } finally {
      for (const unroute of unroutes) await unroute();
    }
  }
  await kept.page.reload();
  await running(kept.page);
});

async function main() {
  const webDir = path.resolve(process.argv[2] || path.join(__dirname, '..', '..', 'web'));
  const executable = findChromium();
  if (!executable) {
    console.log('SKIP: no chromium on PATH (tools/setup.sh installs it)');
    process.exit(77);
  }
  files = readBuild(webDir);
  other = asBuild(files, files.id.split('').reverse().join(''));
  server = await serve(webDir);
  const open = async (options) => {
    const browser = await launch(executable, options);
    const page = browser.context.pages()[0] || (await browser.context.newPage());
    await page.addInitScript((ms) => { window.keltaStallMs = ms; }, STALL_MS);
    page.on('pageerror', (err) => errors.push(err.message));
    return { browser, context: browser.context, page };
  };
  const first = await open({ serviceWorkers: 'block' });
  const kept = await open();
  let passed = 0;
  let failed = 0;
  try {
    for (const { where, name, run } of steps) {
      try {
        await run(where === 'first' ? first : kept);
        passed += 1;
        console.log(`ok - ${name}`);
      } catch (err) {
        failed += 1;
        console.log(`not ok - ${name}\n  ${String(err.stack || err).replace(/\n/g, '\n  ')}`);
      }
    }
    if (errors.length) {
      failed += 1;
      console.log(`not ok - errors on the page:\n  ${errors.join('\n  ')}`);
    }
  } finally {
    await first.browser.close();
    await kept.browser.close();
    server.stop();
  }
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
}

main().catch((err) => {
  console.error(err);
  process.exit(1);
});
