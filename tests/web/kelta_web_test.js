// Kelta's browser build end to end in headless Chromium: the intro, a key into the editor,
// painting with clicks, undo and redo, colours from the F-keys, a rectangle set with the
// mouse, saving under a typed name, the file still there and loading after a reload, the
// page's own controls, and the end of the program with a fresh start. Pixels are checked at
// the main screen's coordinates on the canvas.
// Usage: node tests/web/kelta_web_test.js WEB_DIR
'use strict';

const assert = require('assert/strict');
const fs = require('fs');
const path = require('path');
const os = require('os');
const zlib = require('zlib');
const { execFileSync } = require('child_process');
const { findChromium, serve, rawStatus, launch, decodePng, Screen, cellPoint, realPixel, swatchPoint, same,
        startEditor, selectorOpen, waitForSelector, storedPaths, pngOf, runSteps } =
  require('./lib');

const WHITE = [255, 255, 255];
const SCREEN = 'Screen'; // the ink: a cell shows the hatch around the canvas
const RED = 4;
const BLUE = 1;

// A command's screen button drawn pressed (flat light grey where its raised top edge is white).
async function buttonPressed(screen, x1, y1) {
  return same(await screen.pixel(x1 + 1, y1 + 1), await screen.pixel(...swatchPoint(7)));
}

// A colour key: the pen-colour box takes the colour, and the palette cell's flash (a press
// that waits for the mouse buttons to be up) is over once its bevel is raised again.
async function chooseColor(screen, key, n, tap = false) {
  const color = await screen.pixel(...swatchPoint(n));
  if (tap) await screen.page.keyboard.press(key); // down and up at once
  else await screen.key(key);
  const [x, y] = swatchPoint(n);
  await screen.waitFor(`colour ${n} chosen`, async () =>
    same(await screen.pixel(525, 70), color) && same(await screen.pixel(x - 3, y - 3), WHITE));
  return color;
}

// The hatch above the canvas at the place of (x, y) in its 8-pixel repeat: what Screen shows.
async function hatchAt(screen, x, y) {
  return screen.pixel(400 + (x % 8), 6 + ((y - 6) % 8));
}

async function cellIs(screen, c, r, color) {
  if (color === SCREEN) {
    const [x, y] = cellPoint(c, r);
    const [rx, ry] = realPixel(c, r);
    return same(await screen.pixel(x, y), await hatchAt(screen, x, y)) &&
           same(await screen.pixel(rx, ry), await hatchAt(screen, rx, ry));
  }
  return same(await screen.pixel(...cellPoint(c, r)), color) &&
         same(await screen.pixel(...realPixel(c, r)), color);
}

async function expectCell(screen, c, r, color, what) {
  await screen.waitFor(`${what}: cell (${c}, ${r}) in ${color}`, () => cellIs(screen, c, r, color));
}

// S, the name typed into the name field, Enter: the file is on drive C: and stored.
async function saveAs(screen, name) {
  await screen.key('s');
  await waitForSelector(screen);
  await screen.key('f'); // into the name field
  // The name field's magenta text cursor: the field is being edited.
  const magenta = await screen.pixel(...swatchPoint(5));
  await screen.waitFor('the name field cursor', async () => same(await screen.pixel(162, 80), magenta));
  await screen.type(name.toLowerCase());
  await screen.key('Enter');
  const file = `C:\\${name}.ICO`;
  await screen.waitFor(`${file} on drive C:`, async () =>
    (await screen.page.evaluate(() => window.kelta.files())).includes(file));
  await screen.page.evaluate(() => window.kelta.settled());
}

const RECT = { c1: 10, r1: 12, c2: 16, r2: 18 };

async function expectPicture(screen, red, blue, what) {
  for (const c of [5, 6, 7]) await expectCell(screen, c, 5, red, what);
  for (const [c, r] of [[RECT.c1, RECT.r1], [RECT.c2, RECT.r1], [RECT.c1, RECT.r2],
                        [RECT.c2, RECT.r2], [13, RECT.r1], [RECT.c1, 15], [RECT.c2, 15]]) {
    await expectCell(screen, c, r, blue, what);
  }
  // The outline's inside and the cells around it stay white.
  for (const [c, r] of [[13, 15], [11, 13], [15, 17], [RECT.c2 + 1, RECT.r2], [8, 5]]) {
    assert.ok(await cellIs(screen, c, r, WHITE), `${what}: cell (${c}, ${r}) is still white`);
  }
}

const steps = [];
const errors = []; // errors thrown on any page
const step = (name, run) => steps.push({ name, run });

let page;
let screen;
let server;
let webDir;
const textLines = []; // what the program wrote on its text screen
let red;
let blue;

step('the page server refuses paths outside its folder and goes on answering', async () => {
  const outside = fs.mkdtempSync(path.join(os.tmpdir(), 'kelta-outside-'));
  fs.writeFileSync(path.join(outside, 'secret.txt'), 'secret\n');
  const links = [['out-file', path.join(outside, 'secret.txt')], ['out-dir', outside]];
  for (const [name, to] of links) fs.symlinkSync(to, path.join(webDir, name));
  try {
    const nasty = [
      '/%00', '/index.html%00.js', '/\0', '/%2e%2e/%2e%2e/etc/passwd', '/..%2f..%2fetc/passwd',
      '/%2e%2e%2f%2e%2e%2fetc%2fpasswd', '/%252e%252e%252fetc%252fpasswd', '/../../etc/passwd',
      '/..\\..\\etc\\passwd', '/%5c..%5c..%5cetc%5cpasswd', '//etc/passwd', '/%2fetc%2fpasswd',
      'http://127.0.0.1/../../etc/passwd', '/etc/passwd', '/%e0%a4%a', '/out-file',
      '/out-dir/secret.txt', '/out-dir/', '*',
    ];
    for (const target of nasty) {
      const status = await rawStatus(server.port, target);
      assert.ok(status === 400 || status === 404, `${JSON.stringify(target)} answered ${status}`);
      assert.equal(server.process.exitCode, null, `the server is still running after ${target}`);
    }
  } finally {
    for (const [name] of links) fs.rmSync(path.join(webDir, name), { force: true });
    fs.rmSync(outside, { recursive: true, force: true });
  }
  assert.equal(await rawStatus(server.port, '/'), 200);
  // A known copy is revalidated, not fetched again; the program goes gzipped when it can be.
  const first = await fetch(server.url + 'kelta.wasm', { headers: { 'Accept-Encoding': 'gzip' } });
  assert.equal(first.status, 200);
  const etag = first.headers.get('etag');
  assert.ok(etag, 'an ETag');
  assert.equal(first.headers.get('cache-control'), 'no-cache');
  const plain = fs.readFileSync(path.join(webDir, 'kelta.wasm'));
  assert.deepEqual(Buffer.from(await first.arrayBuffer()), plain);
  assert.equal(await rawStatus(server.port, '/kelta.wasm', `If-None-Match: ${etag}\r\n`), 304);
  const zipped = await new Promise((resolve) => {
    require('http').get(server.url + 'kelta.wasm', { headers: { 'Accept-Encoding': 'gzip' } },
                        (res) => {
                          const chunks = [];
                          res.on('data', (c) => chunks.push(c));
                          res.on('end', () => resolve({ res, body: Buffer.concat(chunks) }));
                        });
  });
  assert.equal(zipped.res.headers['content-encoding'], 'gzip');
  assert.ok(zipped.body.length < plain.length / 2);
  assert.deepEqual(zlib.gunzipSync(zipped.body), plain);
});

step('a start that fails says what failed, and Retry starts Kelta', async () => {
  for (const file of ['kelta.wasm', 'kelta.js']) {
    // As on a first visit: a service worker holding this build would answer from its copy.
    await page.waitForSelector('body[data-state="running"]');
    await page.evaluate(async () => {
      await navigator.serviceWorker.ready; // the first load's registration is done
      for (const registration of await navigator.serviceWorker.getRegistrations()) {
        await registration.unregister();
      }
      for (const name of await caches.keys()) await caches.delete(name);
    });
    // On the context, so that the service worker's fetches fail too; the page asks for its
    // build's file (?build=).
    await page.context().route('**/' + file + '*', (route) => route.fulfill({ status: 404, body: 'Not found' }));
    await page.goto(server.url);
    await page.waitForSelector('body[data-state="failed"]');
    const text = await page.textContent('#overlay-text');
    assert.match(text, new RegExp(`could not start: ${file.replace('.', '\\.')} could not be loaded`));
    assert.equal(await page.textContent('#overlay-button'), 'Retry');
    await page.context().unroute('**/' + file + '*');
    await page.click('#overlay-button');
    await page.waitForSelector('body[data-state="running"]');
  }
});

step('the intro, then a key starts the editor', async () => {
  await page.waitForSelector('body[data-state="running"]');
  await startEditor(screen);
});

// The window at a size and device pixel ratio, as a screenshot in device pixels.
// (Chromium's emulation of a new ratio alone does not tell the page, as a real zoom or a move
// to another screen does; a size that changes with it does.)
async function emulate(cdp, width, height, ratio) {
  for (const w of [width - 1, width]) {
    await cdp.send('Emulation.setDeviceMetricsOverride',
                   { width: w, height, deviceScaleFactor: ratio, mobile: false });
  }
  // A zoom's ratio comes as the nearest float (0.8999999761581421 for 90 %).
  await page.waitForFunction(([w, r]) => Math.abs(window.devicePixelRatio - r) < 1e-6 &&
                                         Math.abs(document.documentElement.clientWidth - w / r * Math.round(r * 1e6) / 1e6) < 1 &&
                                         window.kelta.layout().ratio === window.devicePixelRatio, [width, ratio]);
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
}

async function deviceShot(cdp) {
  const shot = await cdp.send('Page.captureScreenshot', { format: 'png' });
  return decodePng(Buffer.from(shot.data, 'base64'));
}

// Every device pixel of the picture shows the screen pixel it should, each screen pixel a
// square of `scale` device pixels starting on a whole device pixel. (The canvas box may be a
// few device pixels larger than the picture, where its size cannot be laid out exactly.)
async function checkPixelTrue(cdp, what) {
  const { left, top, width, height, ratio, layout } = await page.evaluate(() => {
    const r = document.getElementById('screen').getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height, ratio: devicePixelRatio,
             layout: window.kelta.layout() };
  });
  const scale = layout.scale;
  for (const [name, value] of [['left', left * ratio], ['top', top * ratio],
                               ['width', width * ratio], ['height', height * ratio]]) {
    assert.ok(Math.abs(value - Math.round(value)) < 0.02, `${what}: ${name} ${value} in device pixels`);
  }
  assert.equal(layout.width, 640 * scale, `${what}: picture width`);
  assert.ok(Math.round(width * ratio) >= 640 * scale && Math.round(height * ratio) >= 480 * scale,
            `${what}: the canvas holds the picture`);
  const shot = await deviceShot(cdp);
  const frame = Buffer.from(Object.values(await page.evaluate(() => window.kelta.framePixels(0, 0, 640, 480))));
  const x0 = Math.round(left * ratio);
  const y0 = Math.round(top * ratio);
  let wrong = 0;
  let first = '';
  for (let y = 0; y < 480 * scale; ++y) {
    for (let x = 0; x < 640 * scale; ++x) {
      const s = ((y0 + y) * shot.width + x0 + x) * shot.channels;
      const f = (Math.floor(y / scale) * 640 + Math.floor(x / scale)) * 4;
      if (shot.data[s] !== frame[f] || shot.data[s + 1] !== frame[f + 1] ||
          shot.data[s + 2] !== frame[f + 2]) {
        if (!wrong++) {
          first = `device pixel (${x}, ${y}) of the canvas: ${[...shot.data.subarray(s, s + 3)]}` +
                  ` for ${[...frame.subarray(f, f + 3)]}`;
        }
      }
    }
  }
  assert.equal(wrong, 0, `${what}: ${wrong} device pixels differ from the screen, first ${first}`);
  return scale;
}

step('the canvas is pixel-true at every device pixel ratio, refitted as the ratio changes', async () => {
  const rendering = await page.$eval('#screen', (el) => getComputedStyle(el).imageRendering);
  assert.equal(rendering, 'pixelated');
  const cdp = await page.context().newCDPSession(page);
  try {
    const table = [[1400, 1100, 1, 2], [1400, 1100, 1.25, 2], [1400, 1100, 1.5, 3],
                   [1400, 1100, 1.75, 3], [1400, 1100, 2, 4], [1366, 768, 1.5, 2],
                   [1707, 960, 1.125, 2], [1280, 1024, 1.75, 3], [1280, 720, 1, 1],
                   // Sizes no whole CSS length holds (2560 device pixels at 3), and zooms.
                   [1366, 768, 3, 4], [1368, 768, 1.75, 2], [1400, 1100, 0.9, 1],
                   [1280, 720, 0.9, 1], [1920, 1080, 1.1, 2], [1366, 768, 1.5, 2]];
    for (const [width, height, ratio, scale] of table) {
      await emulate(cdp, width, height, ratio);
      const what = `${width} x ${height} at ratio ${ratio}`;
      assert.equal(await checkPixelTrue(cdp, what), scale, `${what}: scale`);
    }
  } finally {
    await cdp.send('Emulation.setDeviceMetricsOverride',
                   { width: 1400, height: 1100, deviceScaleFactor: 1, mobile: false });
    await cdp.detach();
  }
});

// Fitted: each device pixel of the picture is a blend of the screen pixels around the one
// under its middle, and most show one screen pixel's own colour (sharp, as plain smoothing
// would not be).
async function checkFitted(cdp, what) {
  const { left, top, ratio, layout } = await page.evaluate(() => {
    const r = document.getElementById('screen').getBoundingClientRect();
    return { left: r.left, top: r.top, ratio: devicePixelRatio, layout: window.kelta.layout() };
  });
  const shot = await deviceShot(cdp);
  const frame = Buffer.from(Object.values(await page.evaluate(() => window.kelta.framePixels(0, 0, 640, 480))));
  const x0 = Math.round(left * ratio);
  const y0 = Math.round(top * ratio);
  const f = layout.width / 640;
  let outside = 0;
  let exact = 0;
  let first = '';
  for (let y = 0; y < layout.height; ++y) {
    for (let x = 0; x < layout.width; ++x) {
      const sx = Math.min(639, Math.floor((x + 0.5) / f));
      const sy = Math.min(479, Math.floor((y + 0.5) / f));
      const at = ((y0 + y) * shot.width + x0 + x) * shot.channels;
      for (let c = 0; c < 3; ++c) {
        let lo = 255;
        let hi = 0;
        for (let dy = -1; dy <= 1; ++dy) {
          for (let dx = -1; dx <= 1; ++dx) {
            const v = frame[((Math.max(0, Math.min(479, sy + dy)) * 640) +
                             Math.max(0, Math.min(639, sx + dx))) * 4 + c];
            lo = Math.min(lo, v);
            hi = Math.max(hi, v);
          }
        }
        if (shot.data[at + c] < lo - 1 || shot.data[at + c] > hi + 1) {
          if (!outside++) first = `device pixel (${x}, ${y}): ${[...shot.data.subarray(at, at + 3)]}`;
        }
      }
      const e = (sy * 640 + sx) * 4;
      if (shot.data[at] === frame[e] && shot.data[at + 1] === frame[e + 1] &&
          shot.data[at + 2] === frame[e + 2]) {
        ++exact;
      }
    }
  }
  assert.equal(outside, 0, `${what}: every device pixel blends only its neighbours, first ${first}`);
  const share = exact / (layout.width * layout.height);
  assert.ok(share > 0.75, `${what}: ${(100 * share).toFixed(1)}% of the device pixels are exact`);
}

step('Fit fills a window no whole scale fills, stays sharp, and is remembered', async () => {
  const cdp = await page.context().newCDPSession(page);
  try {
    await emulate(cdp, 1280, 720, 1);
    assert.equal(await page.evaluate(() => document.body.dataset.fit), 'whole', 'Fit is off at first');
    await page.click('#fit');
    await page.waitForFunction(() => document.body.dataset.fit === 'smooth');
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
    const box = await screen.box();
    const room = await page.evaluate(() => ({ width: document.documentElement.clientWidth - 16,
                                              height: innerHeight - document.getElementById('controls').offsetHeight - 16 }));
    assert.ok(box.width > 640, `wider than 640: ${box.width}`);
    assert.ok(box.width >= room.width - 1 || box.height >= room.height - 1,
              `fills ${room.width} x ${room.height}: ${box.width} x ${box.height}`);
    await checkFitted(cdp, '1280 x 720 at ratio 1');
    // At other ratios too, from the first device column to the last.
    for (const [width, height, ratio] of [[1280, 720, 2], [1366, 768, 2], [1366, 768, 3],
                                          [1280, 720, 0.9]]) {
      await emulate(cdp, width, height, ratio);
      assert.equal(await page.evaluate(() => document.body.dataset.fit), 'smooth');
      await checkFitted(cdp, `${width} x ${height} at ratio ${ratio}`);
    }
    await emulate(cdp, 1280, 720, 1);
    await page.reload();
    await page.waitForSelector('body[data-state="running"]');
    assert.equal(await page.evaluate(() => document.body.dataset.fit), 'smooth', 'Fit is remembered');
    assert.ok(await page.isChecked('#fit'));
    await page.click('#fit');
    await page.waitForFunction(() => document.body.dataset.fit === 'whole');
    await startEditor(screen);
  } finally {
    await cdp.send('Emulation.setDeviceMetricsOverride',
                   { width: 1400, height: 1100, deviceScaleFactor: 1, mobile: false });
    await cdp.detach();
  }
});

step('the full-screen button fills the screen and leaves it again', async () => {
  await page.click('#fullscreen');
  await page.waitForFunction(() => document.fullscreenElement !== null &&
    document.getElementById('fullscreen').textContent === 'Leave full screen');
  await page.click('#fullscreen');
  await page.waitForFunction(() => document.fullscreenElement === null &&
    document.getElementById('fullscreen').textContent === 'Full screen');
});

step('keys Kelta uses and the context menu are kept from the browser', async () => {
  await page.evaluate(() => {
    window.defaults = [];
    window.addEventListener('keydown', (e) => window.defaults.push([e.code, e.defaultPrevented]));
    window.addEventListener('contextmenu', (e) => window.defaults.push(['menu', e.defaultPrevented]));
  });
  for (const key of ['Tab', 'Space', 'ArrowDown', 'Backspace', 'F11']) await screen.key(key);
  await screen.click(250, 470, 'right'); // on the hatching below the canvas: no command
  assert.deepEqual(await page.evaluate(() => window.defaults), [
    ['Tab', true], ['Space', true], ['ArrowDown', true], ['Backspace', true], ['F11', false],
    ['menu', true],
  ]);
});

step('F12 moves the keys to the page\'s buttons and back; the page says what to do', async () => {
  const focused = () => page.evaluate(() => document.activeElement.id);
  assert.equal(await focused(), 'screen');
  await screen.key('F12');
  assert.equal(await focused(), 'upload-button');
  await page.keyboard.press('Tab'); // the browser's Tab among the buttons now
  assert.equal(await focused(), 'fit');
  await screen.key('F12');
  assert.equal(await focused(), 'screen');
  assert.match(await page.textContent('#guide'), /Any key starts.*F or a click on the name field types a\s+name.*Esc quits/s);
  assert.match(await page.getAttribute('meta[name="description"]', 'content'), /icon/);
  assert.equal(await page.getAttribute('#status', 'role'), 'status');
  assert.equal(await page.getAttribute('#status', 'aria-live'), 'polite');
  assert.equal(await page.locator('role=application[name="Kelta icon editor screen"]').count(), 1);
  // Storage the browser may clear is said so.
  const persisted = await page.evaluate(() => navigator.storage.persisted());
  const status = await page.textContent('#status');
  if (persisted) assert.match(status, /Drive C: is kept in this browser\.$/);
  else assert.match(status, /may clear it when short of room: Download/);
});

step('F5 chooses red and clicks paint cells', async () => {
  red = await screen.pixel(...swatchPoint(RED));
  blue = await screen.pixel(...swatchPoint(BLUE));
  await chooseColor(screen, 'F5', RED);
  for (const c of [5, 6, 7]) await screen.click(...cellPoint(c, 5));
  await screen.park();
  for (const c of [5, 6, 7]) await expectCell(screen, c, 5, red, 'painted');
});

step('Ctrl+Z takes the last click back, Ctrl+Y brings it again, both kept from the browser',
     async () => {
  await page.evaluate(() => { window.defaults = []; });
  const withCtrl = async (key) => {
    await page.keyboard.down('Control');
    await screen.key(key);
    await page.keyboard.up('Control');
  };
  await withCtrl('z');
  await expectCell(screen, 7, 5, WHITE, 'undone');
  for (const c of [5, 6]) assert.ok(await cellIs(screen, c, 5, red), `cell (${c}, 5) stays red`);
  await withCtrl('y');
  await expectCell(screen, 7, 5, red, 'redone');
  const kept = (await page.evaluate(() => window.defaults))
    .filter(([code]) => /^Key[ZY]$/.test(code));
  assert.deepEqual(kept, [['KeyZ', true], ['KeyY', true]]);
});

step('F2 chooses blue and R sets a rectangle with the mouse', async () => {
  await chooseColor(screen, 'F2', BLUE);
  await screen.key('r');
  await screen.waitFor('the rectangle tool', () => buttonPressed(screen, 557, 398));
  await screen.click(...cellPoint(RECT.c1, RECT.r1));
  // The band follows the pointer to the second corner: a white XOR outline, black over the
  // white cells its top edge crosses.
  await screen.move(...cellPoint(RECT.c2, RECT.r2), 12);
  const [ax, ay] = cellPoint(RECT.c1, RECT.r1);
  await screen.waitFor('the rubber band', async () => same(await screen.pixel(ax + 40, ay), [0, 0, 0]));
  await screen.click(...cellPoint(RECT.c2, RECT.r2));
  await screen.park();
  await expectPicture(screen, red, blue, 'the rectangle');
});

step('S, a typed name and Enter save the icon on drive C:', async () => {
  await saveAs(screen, 'WEBTEST');
  const size = await page.evaluate(() => FS.stat('/kelta/WEBTEST.ICO').size);
  assert.equal(size, 766);
  // The canvas under the dialog comes back.
  await expectPicture(screen, red, blue, 'after saving');
});

step('after a reload the file is still listed and loads', async () => {
  await page.reload();
  await page.waitForSelector('body[data-state="running"]');
  await startEditor(screen);
  await expectCell(screen, 5, 5, WHITE, 'a new icon');
  assert.deepEqual(await page.evaluate(() => window.kelta.files()), ['C:\\WEBTEST.ICO']);
  await screen.key('l');
  await waitForSelector(screen);
  // The file window's first row shows a name (text on white).
  assert.ok((await screen.colorsIn(107, 108, 207, 116, 1)) >= 2, 'a file is listed');
  await screen.key('Enter');
  await expectPicture(screen, red, blue, 'loaded');
});

step('the page offers the files of drive C: for download', async () => {
  await page.click('#download summary');
  const link = page.locator('#downloads a', { hasText: 'C:\\WEBTEST.ICO' });
  const [download] = await Promise.all([page.waitForEvent('download'), link.click()]);
  assert.equal(download.suggestedFilename(), 'WEBTEST.ICO');
  const bytes = await page.evaluate(() => Array.from(FS.readFile('/kelta/WEBTEST.ICO')));
  const saved = fs.readFileSync(await download.path());
  assert.deepEqual(Array.from(saved), bytes);
});

step('Upload icon puts a file into the current directory', async () => {
  const icon = await page.evaluate(() => Array.from(FS.readFile('/kelta/WEBTEST.ICO')));
  await page.setInputFiles('#upload', {
    name: 'my fish.ico', mimeType: 'image/x-icon', buffer: Buffer.from(icon),
  });
  await screen.waitFor('the uploaded file', async () =>
    (await page.evaluate(() => window.kelta.files())).includes('C:\\my fish.ico'));
  await page.evaluate(() => window.kelta.settled());
  await screen.waitFor('the keys back with Kelta', () =>
    page.evaluate(() => document.activeElement === document.getElementById('screen')));
  // The message names the file as Kelta shows it, and stays until the next action.
  const uploaded = 'Uploaded my fish.ico as C:\\MYFISH~1.ICO.';
  await screen.expectStays('the upload message', async () =>
    (await page.textContent('#status')) === uploaded, 300);
  await screen.key('ArrowRight');
  assert.match(await page.textContent('#status'), /^Drive C: is kept in this browser/);
});

step('the Download list names files both ways, stays in the window, and deletes with a confirm', async () => {
  const icon = await page.evaluate(() => Array.from(FS.readFile('/kelta/WEBTEST.ICO')));
  const names = [];
  for (let i = 1; i <= 12; ++i) names.push(`spare icon number ${i}.ico`);
  await page.setInputFiles('#upload', names.map((name) => ({
    name, mimeType: 'image/x-icon', buffer: Buffer.from(icon) })));
  await screen.waitFor('the uploaded files', async () =>
    (await page.evaluate(() => window.kelta.files())).length === 14);
  await page.evaluate(() => window.kelta.settled());
  const before = await screen.box();
  if (!(await page.evaluate(() => document.getElementById('download').open))) {
    await page.click('#download summary');
  }
  const row = page.locator('#downloads li', { hasText: 'my fish.ico' });
  assert.equal(await row.locator('a').textContent(), 'C:\\MYFISH~1.ICO');
  assert.equal(await row.locator('.long').textContent(), 'my fish.ico');
  // Open, the list covers part of the page without moving the canvas or growing the page.
  assert.deepEqual(await screen.box(), before);
  const fits = await page.evaluate(() => {
    const r = document.getElementById('download-panel').getBoundingClientRect();
    return r.top >= 0 && r.bottom <= innerHeight && r.left >= 0 && r.right <= innerWidth &&
           document.documentElement.scrollHeight <= innerHeight;
  });
  assert.ok(fits, 'the open list lies inside the window');
  // Delete asks first: No keeps the file, Yes deletes it here and in storage.
  const spare = page.locator('#downloads li', { hasText: 'spare icon number 1.ico' });
  page.once('dialog', (dialog) => dialog.dismiss());
  await spare.locator('button').click();
  assert.ok((await page.evaluate(() => window.kelta.files())).includes('C:\\spare icon number 1.ico'));
  for (const name of names) {
    // The question is answered whatever it says, and checked after, so that a wrong text
    // fails the step instead of leaving the page waiting on its dialog.
    let question = '';
    page.once('dialog', (dialog) => {
      question = dialog.message();
      dialog.accept();
    });
    await page.locator('#downloads li', { hasText: name }).first().locator('button').click();
    // The 8.3 alias: SPAREI~1 .. SPAREI~9, then SPARE~10 and on, as VFAT makes them.
    assert.match(question, new RegExp(`Delete C:\\\\SPAREI?~\\d+\\.ICO \\(${name.replace(/\./g, '\\.')}\\)`));
  }
  await page.evaluate(() => window.kelta.settled());
  assert.deepEqual(await page.evaluate(() => window.kelta.files()), ['C:\\WEBTEST.ICO', 'C:\\my fish.ico']);
  assert.deepEqual(await storedPaths(page), ['/kelta/WEBTEST.ICO', '/kelta/my fish.ico']);
  assert.match(await page.textContent('#status'), /^Deleted C:\\SPAREI?~\d+\.ICO/);
  await page.click('#download summary');
  await page.click('#screen', { position: { x: 2, y: 2 } });
});

// ---- Pictures of other layouts, made here: a PNG encoded by hand, icon files around it ----

// A PNG of 8 bits a channel: RGBA, pixel(x, y) giving [r, g, b, a]; or with a palette of
// [r, g, b] colours, pixel(x, y) giving an index.
function encodePng(width, height, pixel, palette = null) {
  const bytes = palette ? 1 : 4;
  const raw = Buffer.alloc(height * (1 + width * bytes)); // filter 0 on every row
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      raw.set(palette ? [pixel(x, y)] : pixel(x, y), y * (1 + width * bytes) + 1 + x * bytes);
    }
  }
  return pngOf(width, height, 8, palette ? 3 : 6, raw, palette ? [['PLTE', palette.flat()]] : []);
}

// An icon file of one image: a PNG, or a 32 x 32 bitmap of 32 bits (alpha) with its mask.
function iconOf(image) {
  const head = Buffer.alloc(22);
  head.writeUInt16LE(1, 2);
  head.writeUInt16LE(1, 4);
  head.set([32, 32, 0, 0], 6);
  head.writeUInt16LE(1, 10);
  head.writeUInt16LE(32, 12);
  head.writeUInt32LE(image.length, 14);
  head.writeUInt32LE(22, 18);
  return Buffer.concat([head, image]);
}

function bitmap32(pixel) {
  const info = Buffer.alloc(40);
  info.writeUInt32LE(40, 0);
  info.writeInt32LE(32, 4);
  info.writeInt32LE(64, 8); // the colours and the mask
  info.writeUInt16LE(1, 12);
  info.writeUInt16LE(32, 14);
  const colours = Buffer.alloc(32 * 32 * 4);
  for (let y = 0; y < 32; ++y) {
    for (let x = 0; x < 32; ++x) {
      const [r, g, b, a] = pixel(x, y);
      colours.set([b, g, r, a], ((31 - y) * 32 + x) * 4); // bottom row first
    }
  }
  return Buffer.concat([info, colours, Buffer.alloc(32 * 4)]);
}

// L, the name typed into the name field, Enter: the file is the picture on the canvas.
async function loadByName(screen, name) {
  await screen.key('l');
  await waitForSelector(screen);
  await screen.key('f');
  const magenta = await screen.pixel(...swatchPoint(5));
  await screen.waitFor('the name field cursor', async () => same(await screen.pixel(162, 80), magenta));
  await screen.type(name.toLowerCase());
  await screen.key('Enter');
  await screen.waitFor('the file selector closed', async () => !(await selectorOpen(screen)));
}

async function uploadOne(name, buffer) {
  const before = await page.textContent('#status');
  await page.setInputFiles('#upload', { name, mimeType: 'application/octet-stream', buffer });
  await page.waitForFunction((b) => document.getElementById('status').textContent !== b, before);
  await page.evaluate(() => window.kelta.settled());
  return page.textContent('#status');
}

step('a PNG and icon files of other layouts are converted on upload and load as their picture',
     async () => {
  const rgb = (c) => [...c, 255];
  // 64 x 64: red over blue on the left, the right half see-through (Screen in Kelta).
  const png = encodePng(64, 64, (x, y) => (x >= 32 ? [0, 0, 0, 0] : rgb(y < 32 ? red : blue)));
  // 32 x 32 in 32 bits: blue above, red below the middle row, a see-through column 0.
  const deep = iconOf(bitmap32((x, y) => (x === 0 ? [0, 0, 0, 0] : rgb(y < 16 ? blue : red))));
  const greys = encodePng(32, 32, (x) => (x < 16 ? 0 : 1), [[0x80, 0x80, 0x80], [0x40, 0x40, 0x40]]);
  const lightGrey = await screen.pixel(...swatchPoint(7));
  const darkGrey = await screen.pixel(...swatchPoint(8));
  // Pixels of the icon (column, row) and the colour each must be; (1, 0) has the cursor mark.
  const cases = [
    { file: 'picture.png', buffer: png, kept: 'picture.ICO', dos: 'C:\\PICTURE.ICO',
      cells: [[2, 2, red], [15, 15, red], [2, 16, blue], [15, 31, blue], [16, 2, SCREEN], [31, 31, SCREEN]] },
    // Greys only Kelta's own files use: its palette says so, where the pixels alone would
    // be matched by nearest colour.
    { file: 'greys.png', buffer: greys, kept: 'greys.ICO', dos: 'C:\\GREYS.ICO',
      cells: [[2, 2, lightGrey], [15, 31, lightGrey], [16, 2, darkGrey], [31, 31, darkGrey]] },
    { file: 'deep.ico', buffer: deep, kept: 'deep.ico', dos: 'C:\\DEEP.ICO',
      cells: [[0, 3, SCREEN], [0, 20, SCREEN], [1, 2, blue], [31, 15, blue], [1, 16, red], [31, 31, red]] },
    { file: 'inner.ico', buffer: iconOf(png), kept: 'inner.ico', dos: 'C:\\INNER.ICO',
      cells: [[2, 2, red], [15, 15, red], [2, 16, blue], [15, 31, blue], [16, 2, SCREEN]] },
  ];
  for (const c of cases) {
    const status = await uploadOne(c.file, c.buffer);
    assert.equal(status, `Uploaded ${c.file} as ${c.dos} (converted to a Kelta icon).`);
    const size = await page.evaluate((p) => FS.stat(p).size, '/kelta/' + c.kept);
    assert.equal(size, 766, `${c.kept} is one of Kelta's icons`);
    // Byte for byte what `kelta import` of the native build next to this one writes.
    const native = path.resolve(webDir, '..', '..', 'kelta');
    if (fs.existsSync(native)) {
      const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kelta-import-'));
      try {
        fs.writeFileSync(path.join(dir, 'in'), c.buffer);
        execFileSync(native, ['import', path.join(dir, 'in'), path.join(dir, 'out.ico')]);
        const stored = await page.evaluate((p) => Array.from(FS.readFile(p)), '/kelta/' + c.kept);
        assert.deepEqual(stored, Array.from(fs.readFileSync(path.join(dir, 'out.ico'))),
                         `${c.file} as kelta import converts it`);
      } finally {
        fs.rmSync(dir, { recursive: true, force: true });
      }
    }
    await loadByName(screen, c.dos.slice(3, -4));
    // Cells count from 1 on the canvas, pixels from 0 in the pictures made above.
    for (const [x, y, color] of c.cells) await expectCell(screen, x + 1, y + 1, color, c.file);
  }
  // Kelta's own export of an icon with both inks (the native build's): Screen and Inverse are
  // both transparent in the PNG, and the upload tells them apart again by its palette.
  const native = path.resolve(webDir, '..', '..', 'kelta');
  if (fs.existsSync(native)) {
    const icon = Buffer.from(await page.evaluate(() => Array.from(FS.readFile('/kelta/WEBTEST.ICO'))));
    icon[126] = 0x0f; // cells (1, 32) and (2, 32): black and white ...
    icon[638] = 0xc0; // ... under the mask
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kelta-inks-'));
    let inks;
    try {
      fs.writeFileSync(path.join(dir, 'inks.ico'), icon);
      execFileSync(native, ['export', path.join(dir, 'inks.ico'), path.join(dir, 'inks.png')]);
      inks = fs.readFileSync(path.join(dir, 'inks.png'));
    } finally {
      fs.rmSync(dir, { recursive: true, force: true });
    }
    assert.equal(await uploadOne('inks.png', inks),
                 'Uploaded inks.png as C:\\INKS.ICO (converted to a Kelta icon).');
    const stored = await page.evaluate(() => Array.from(FS.readFile('/kelta/inks.ICO')));
    assert.deepEqual(stored, Array.from(icon), 'the upload is the icon exported');
    await loadByName(screen, 'INKS');
    await expectCell(screen, 1, 32, SCREEN, 'inks.png');
    const [x, y] = [14 * 2 + 17, 14 * 32 + 2];
    assert.ok(same(await screen.pixel(x, y), WHITE), 'Inverse is white at the top left');
    assert.ok(same(await screen.pixel(x + 12, y + 12), [0, 0, 0]), 'and black at the bottom right');
  }
  // A file that is neither is refused with its reason, and nothing is stored.
  const status = await uploadOne('notes.ico', Buffer.from('not an icon at all\n'));
  assert.match(status, /^notes\.ico is not an icon or a picture Kelta can read \(.+\); nothing was stored\.$/);
  assert.ok(!(await page.evaluate(() => window.kelta.files())).includes('C:\\notes.ico'));
  // Back to the picture the steps below work on.
  await loadByName(screen, 'WEBTEST');
  await expectPicture(screen, red, blue, 'loaded again');
});

// A box over the canvas: its white face inside its red frame.
async function boxShown(screen) {
  return same(await screen.pixel(40, 230), WHITE) && same(await screen.pixel(31, 240), red);
}

async function withCtrl(key) {
  await page.keyboard.down('Control');
  await screen.key(key);
  await page.keyboard.up('Control');
}

step('H and V flip the picture, O turns it, each once a press, and P picks a colour', async () => {
  await screen.key('h', 300); // held over many passes: one flip
  for (const c of [26, 27, 28]) await expectCell(screen, c, 5, red, 'flipped left-right');
  await expectCell(screen, 33 - RECT.c1, RECT.r1, blue, 'flipped left-right');
  await screen.key('v');
  await expectCell(screen, 26, 28, red, 'flipped top-bottom');
  await screen.key('o'); // a quarter clockwise: (c, r) goes to (33 - r, c)
  await expectCell(screen, 5, 26, red, 'turned');
  for (let i = 0; i < 3; ++i) await withCtrl('z');
  await expectPicture(screen, red, blue, 'the three steps undone');
  await screen.move(...cellPoint(RECT.c1, RECT.r1));
  await screen.key('p');
  await screen.waitFor('the pen colour picked', async () => same(await screen.pixel(525, 70), blue));
  await screen.park();
});

// The box's message reaches past x = 100 only when it is a long one: the browser's refusal
// ("The browser did not let Kelta read the clipboard."), not "There is no picture ...".
async function pasteRefusedIn(screen, refused) {
  await withCtrl('v');
  await screen.waitFor('the box about the clipboard', () => boxShown(screen));
  const long = (await screen.colorsIn(58, 231, 100, 239, 1)) > 1;
  assert.equal(long, refused, refused ? 'the box says the browser refused' : 'the box says nothing is there');
  await screen.key('Space');
  await screen.waitFor('the box gone', async () => !(await boxShown(screen)));
  await expectPicture(screen, red, blue, 'nothing pasted');
}

step('Ctrl+C and Ctrl+V go through the browser\'s clipboard; a refusal is said in a box', async () => {
  // The page's paste event brings an empty clipboard; without it the Clipboard API is asked,
  // and without leave it refuses.
  await pasteRefusedIn(screen, false);
  await page.evaluate(() => {
    window.blockPaste = (e) => e.stopImmediatePropagation();
    window.addEventListener('paste', window.blockPaste, true);
  });
  await pasteRefusedIn(screen, true);
  await page.evaluate(() => window.removeEventListener('paste', window.blockPaste, true));

  await page.context().grantPermissions(['clipboard-read', 'clipboard-write'], { origin: server.url });
  await withCtrl('c');
  const copied = await screen.page.waitForFunction(async () => {
    try {
      for (const item of await navigator.clipboard.read()) {
        if (item.types.includes('image/png')) {
          return Array.from(new Uint8Array(await (await item.getType('image/png')).arrayBuffer()));
        }
      }
    } catch (err) {}
    return null;
  }, null, { polling: 200, timeout: 10000 });
  const png = decodePng(Buffer.from(await copied.jsonValue()));
  assert.equal(png.width, 32);
  const at = (x, y) => Array.from(png.data.subarray((y * 32 + x) * png.channels, (y * 32 + x) * png.channels + 3));
  assert.deepEqual(at(4, 4), red.slice(0, 3), 'the copied PNG: cell (5, 5) red');
  assert.deepEqual(at(RECT.c1 - 1, RECT.r1 - 1), blue.slice(0, 3), 'the copied PNG: the rectangle blue');
  assert.deepEqual(at(0, 0), WHITE, 'the copied PNG: white around');

  // A picture put on the clipboard by the page's own hand: the left half blue.
  const half = encodePng(64, 64, (x) => (x < 32 ? [0, 0, 170, 255] : [255, 255, 255, 255]));
  await page.evaluate(async (bytes) => {
    const blob = new Blob([new Uint8Array(bytes)], { type: 'image/png' });
    await navigator.clipboard.write([new ClipboardItem({ 'image/png': blob })]);
  }, Array.from(half));
  await withCtrl('v');
  await expectCell(screen, 2, 2, [0, 0, 170], 'pasted');
  await expectCell(screen, 31, 30, WHITE, 'pasted');
  await withCtrl('z');
  await expectPicture(screen, red, blue, 'the paste undone');
});

step('a file dropped on the canvas is uploaded as Upload icon uploads it, then opened', async () => {
  const picture = encodePng(32, 32, (x, y) => (y < 16 ? [170, 0, 0, 255] : [0, 0, 170, 255]));
  const before = await page.textContent('#status');
  const transfer = await page.evaluateHandle((bytes) => {
    const data = new DataTransfer();
    data.items.add(new File([new Uint8Array(bytes)], 'dropped.png', { type: 'image/png' }));
    return data;
  }, Array.from(picture));
  await page.dispatchEvent('#screen', 'drop', { dataTransfer: transfer });
  await page.waitForFunction((b) => document.getElementById('status').textContent !== b, before);
  assert.equal(await page.textContent('#status'),
               'Uploaded dropped.png as C:\\DROPPED.ICO (converted to a Kelta icon).');
  await expectCell(screen, 20, 3, red, 'dropped');
  await expectCell(screen, 20, 30, blue, 'dropped');
  await page.evaluate(() => window.kelta.settled());
  // Back to the picture the steps below work on.
  await loadByName(screen, 'WEBTEST');
  await expectPicture(screen, red, blue, 'loaded again');
});

step('Q finds no command interpreter and the editor comes back', async () => {
  await screen.key('q');
  // The note stays up long enough to be seen (a poll of the page finds it), then goes.
  await screen.waitFor('the note on the text screen', () => page.evaluate(() => {
    const text = document.getElementById('text-screen');
    return !text.hidden && text.textContent.includes('There is no command interpreter in a browser.');
  }));
  assert.ok(textLines.includes('Type EXIT to return to Kelta...'));
  await page.waitForSelector('#text-screen', { state: 'hidden' });
  await expectPicture(screen, red, blue, 'after Quick DOS');
});

step('a tapped key is seen, and a drag that leaves the canvas ends there', async () => {
  // The digit row by key position: 5 is scan code 6, colour 14.
  await chooseColor(screen, '5', 14);
  const green = await chooseColor(screen, 'F3', 2, true);
  await screen.move(...cellPoint(20, 25));
  await page.mouse.down();
  const box = await screen.box();
  await page.mouse.move(box.x + box.width / 2, box.y + box.height + 40, { steps: 8 });
  await page.mouse.up(); // outside the canvas
  await screen.move(...cellPoint(22, 25), 4); // back over the canvas, no button held
  // The PC's pointer drawn over the cell: the program has taken in the release and the
  // move (a move waits until a read has seen the button change before it).
  const [px, py] = cellPoint(22, 25);
  const pointerOver = async () => (await screen.colorsIn(px, py, px + 5, py + 5, 1)) >= 2;
  await screen.waitFor('the pointer over cell (22, 25)', pointerOver);
  await screen.park();
  await screen.waitFor('the pointer gone from cell (22, 25)', async () => !(await pointerOver()));
  await expectCell(screen, 20, 25, green, 'the drag');
  assert.ok(await cellIs(screen, 22, 25, WHITE), 'no painting once the button is up');
});

step('a fast drag across 17 cells paints all 17', async () => {
  const magenta = await chooseColor(screen, 'F6', 5);
  const row = 28;
  await screen.move(...cellPoint(4, row));
  await page.mouse.down();
  // One move a cell, all sent at once: the browser gathers them into one pointer event of an
  // animation frame, the rest its coalesced events.
  const start = await screen.point(...cellPoint(4, row));
  const end = await screen.point(...cellPoint(20, row));
  const cdp = await page.context().newCDPSession(page);
  const moves = [];
  for (let c = 5; c <= 20; ++c) {
    const p = await screen.point(...cellPoint(c, row));
    moves.push(cdp.send('Input.dispatchMouseEvent',
                        { type: 'mouseMoved', x: p.x, y: p.y, button: 'left', buttons: 1 }));
  }
  await Promise.all(moves);
  await cdp.detach();
  await page.mouse.move(end.x, end.y);
  await page.mouse.up();
  await screen.park();
  for (let c = 4; c <= 20; ++c) await expectCell(screen, c, row, magenta, 'the fast stroke');
  assert.ok(start.x < end.x);
});

step('7 and 8 choose the inks, and clicks paint them in their looks', async () => {
  const row = 30;
  await screen.key('7');
  await screen.click(...cellPoint(3, row));
  await screen.key('8');
  await screen.click(...cellPoint(4, row));
  await screen.park();
  await expectCell(screen, 3, row, SCREEN, 'Screen');
  // Inverse: white above the rising diagonal, black below; in the real-size view the hatch's
  // inverse (black and light blue become white and brown).
  const [x, y] = [14 * 4 + 17, 14 * row + 2];
  assert.ok(same(await screen.pixel(x, y), WHITE), 'Inverse is white at the top left');
  assert.ok(same(await screen.pixel(x + 12, y + 12), [0, 0, 0]), 'and black at the bottom right');
  const [rx, ry] = realPixel(4, row);
  const behind = await hatchAt(screen, rx, ry);
  const inverse = same(behind, [0, 0, 0]) ? WHITE : await screen.pixel(...swatchPoint(6));
  assert.ok(same(await screen.pixel(rx, ry), inverse), 'the real-size view inverts the hatch');
});

step('Esc asks about the changed icon, N ends the program, and it starts again', async () => {
  // Leaving the page now would lose the change: the page asks first.
  assert.ok(await page.evaluate(() =>
    !window.dispatchEvent(new Event('beforeunload', { cancelable: true }))));
  await screen.key('Escape');
  // The save-changes box in light grey over the canvas.
  await screen.waitFor('the save-changes prompt', async () =>
    same(await screen.pixel(170, 222), await screen.pixel(...swatchPoint(7))));
  await screen.key('n');
  await page.waitForSelector('#overlay:not([hidden])');
  assert.match(await page.textContent('#overlay'), /Kelta has ended/);
  await page.click('#overlay-button');
  await page.waitForSelector('body[data-state="running"]');
  await startEditor(screen);
});

step('after a first load the page reloads without a network', async () => {
  await page.waitForFunction(async () => {
    const registration = await navigator.serviceWorker.ready;
    return registration.active && navigator.serviceWorker.controller !== null;
  });
  await page.context().setOffline(true);
  try {
    await page.reload();
    await page.waitForSelector('body[data-state="running"]');
    await startEditor(screen);
  } finally {
    await page.context().setOffline(false);
  }
  // The worker keeps this build's files under this build's name.
  const caches = await page.evaluate(() => caches.keys());
  assert.equal(caches.length, 1);
  const build = fs.readFileSync(path.join(webDir, 'sw.js'), 'utf8').match(/BUILD = '([0-9a-f]{16})'/)[1];
  assert.deepEqual(caches, [`kelta-${build}`]);
});

// A second page of the same browser: the same drive C: in IndexedDB.
async function openTab(what) {
  const tab = await page.context().newPage();
  tab.on('pageerror', (err) => errors.push(`${what}: ${err.message}`));
  await tab.goto(server.url);
  return tab;
}

async function overlaySays(p, text) {
  await p.waitForSelector('#overlay:not([hidden])');
  await p.waitForFunction((t) => document.getElementById('overlay').textContent.includes(t), text);
}

step('a second tab waits its turn, takes over, and the saves of both tabs are kept', async () => {
  const tabB = await openTab('tab B');
  await overlaySays(tabB, 'Kelta is open in another tab');
  assert.equal(await tabB.evaluate(() => document.body.dataset.state), 'busy');
  // The waiting tab changes nothing on drive C:.
  await tabB.setInputFiles('#upload', { name: 'sneak.ico', mimeType: 'image/x-icon',
                                        buffer: Buffer.from([0, 0, 1, 0]) });
  await tabB.waitForFunction(() =>
    document.getElementById('status').textContent.includes('in use by Kelta in another tab'));
  assert.ok(!(await storedPaths(tabB)).includes('/kelta/sneak.ico'));
  // Tab A has a change: taking over closes it as the window's close button would, with
  // the question about saving, answered there.
  await chooseColor(screen, 'F5', RED);
  await screen.click(...cellPoint(3, 3));
  await screen.park();
  await expectCell(screen, 3, 3, red, 'a change in tab A');
  await tabB.click('#overlay-button');
  await overlaySays(tabB, 'Waiting for Kelta in the other tab');
  await screen.waitFor('the save-changes prompt in tab A', async () =>
    same(await screen.pixel(170, 222), await screen.pixel(...swatchPoint(7))));
  assert.equal(await tabB.evaluate(() => document.body.dataset.state), 'waiting');
  await screen.key('n');
  await overlaySays(page, 'Kelta is open in another tab');
  const screenB = new Screen(tabB);
  await tabB.waitForSelector('body[data-state="running"]');
  await startEditor(screenB);
  // A file stored behind this page's back, as by a writer that holds no lock: saves here
  // write only what changed, so it stays.
  await tabB.evaluate(() => new Promise((resolve, reject) => {
    const open = indexedDB.open('/kelta');
    open.onsuccess = () => {
      const tx = open.result.transaction('FILE_DATA', 'readwrite');
      tx.objectStore('FILE_DATA').put({ timestamp: new Date(), mode: 0o100666,
                                        contents: FS.readFile('/kelta/WEBTEST.ICO') },
                                      '/kelta/OTHER.ICO');
      tx.oncomplete = () => { open.result.close(); resolve(); };
      tx.onerror = () => reject(tx.error);
    };
  }));
  await saveAs(screenB, 'FROMB');
  assert.ok((await storedPaths(tabB)).includes('/kelta/OTHER.ICO'), 'OTHER.ICO is still stored');
  assert.ok((await tabB.evaluate(() => window.kelta.files())).includes('C:\\OTHER.ICO'),
            'tab B took in the stored file it did not know');
  // Back to tab A: it takes over (B's icon is saved, so B closes without a question), reads
  // drive C: again and starts afresh.
  await page.click('#overlay-button');
  await overlaySays(tabB, 'Kelta is open in another tab');
  await page.waitForSelector('body[data-state="running"]');
  await startEditor(screen);
  assert.ok((await page.evaluate(() => window.kelta.files())).includes('C:\\FROMB.ICO'));
  await saveAs(screen, 'FROMA');
  await tabB.close();
  // A new tab once A is gone lists every file.
  await page.close();
  page = await openTab('tab C');
  screen = new Screen(page);
  await page.waitForSelector('body[data-state="running"]');
  const files = await page.evaluate(() => window.kelta.files());
  for (const name of ['FROMA', 'FROMB', 'OTHER', 'WEBTEST']) {
    assert.ok(files.includes(`C:\\${name}.ICO`), `${name}.ICO in ${files}`);
  }
});

async function main() {
  webDir = path.resolve(process.argv[2] || path.join(__dirname, '..', '..', 'web'));
  const executable = findChromium();
  if (!executable) {
    console.log('SKIP: no chromium on PATH (tools/setup.sh test installs it)');
    process.exit(77);
  }
  const failureShot = path.join(webDir, 'failure.png');
  fs.rmSync(failureShot, { force: true });
  server = await serve(webDir);
  const browser = await launch(executable);
  let passed = 0;
  let failed = 0;
  try {
    page = browser.context.pages()[0] || (await browser.context.newPage());
    page.on('pageerror', (err) => errors.push(err.message));
    page.on('console', (message) => textLines.push(message.text()));
    screen = new Screen(page);
    await page.goto(server.url);
    ({ passed, failed } = await runSteps(page, steps, failureShot));
    if (errors.length) {
      failed += 1;
      console.log(`not ok - errors on the page:\n  ${errors.join('\n  ')}`);
    }
  } finally {
    await browser.close();
    server.stop();
  }
  const skipped = steps.length - passed - Math.min(failed, 1);
  console.log(`${passed} passed, ${failed} failed` + (skipped > 0 ? `, ${skipped} skipped` : ''));
  process.exit(failed ? 1 : 0);
}

// A throw inside an event handler (a dialog's, say) ends the run at once rather than leaving
// the page waiting until ctest's timeout.
process.on('uncaughtException', (err) => {
  console.error(err);
  process.exit(1);
});

main().catch((err) => {
  console.error(err);
  process.exit(1);
});
