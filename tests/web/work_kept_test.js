// Kelta's browser build when things go wrong around it, in headless Chromium: storage that
// refuses writes or drops its connection, saves cut short, names that come back after a
// reload, uploads that are too large or too long to keep. Whatever happens, nothing is said to
// be saved or uploaded that is not stored, and nothing stored is out of the user's reach.
// Usage: node tests/web/work_kept_test.js WEB_DIR
'use strict';

const assert = require('assert/strict');
const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { REPO, findChromium, serve, launch, Screen, cellPoint, swatchPoint, same, WHITE, startEditor,
        chooseByName, selectorOpen, expectCell, storedPaths, storeFiles, uploadFile, pngOf,
        iconOfImages, runSteps } =
  require('./lib');

const steps = [];
const errors = []; // errors thrown on any page
const step = (name, run) => steps.push({ name, run });

let page;
let screen;
let server;
let webDir;

// A 32 x 32 PNG of one colour (8-bit RGB).
function plainPng([r, g, b]) {
  const row = Buffer.alloc(1 + 32 * 3);
  for (let x = 0; x < 32; ++x) row.set([r, g, b], 1 + 3 * x);
  return pngOf(32, 32, 8, 2, Buffer.concat(Array(32).fill(row)));
}

const unsaved = () => page.evaluate(() => Module._kelta_web_unsaved());
const leavingAsks = () => page.evaluate(() =>
  !window.dispatchEvent(new Event('beforeunload', { cancelable: true })));
const files = () => page.evaluate(() => window.kelta.files());

// The error box of a failed save: white, framed in red, over the canvas.
async function saveErrorShown() {
  const red = await screen.pixel(...swatchPoint(4));
  return same(await screen.pixel(40, 230), WHITE) && same(await screen.pixel(31, 240), red);
}

async function paintCell(c, r) {
  await screen.click(...cellPoint(c, r));
  await screen.park();
}

step('the editor starts', async () => {
  await page.waitForSelector('body[data-state="running"]');
  await startEditor(screen);
});

step('a save the storage refuses is a failed save, and one after it is stored', async () => {
  await paintCell(4, 4);
  await screen.waitFor('a change', async () => (await unsaved()) === 1);
  // The origin's quota is full: every write of a file is refused.
  await page.evaluate(() => {
    const put = IDBObjectStore.prototype.put;
    window.refuseWrites = true;
    IDBObjectStore.prototype.put = function () {
      const request = put.apply(this, arguments);
      if (window.refuseWrites) this.transaction.abort();
      return request;
    };
  });
  await chooseByName(screen, 's', 'FULL');
  await screen.waitFor('the save error box', saveErrorShown);
  await screen.key('Space');
  await screen.waitFor('the box gone', async () => !(await saveErrorShown()));
  await page.evaluate(() => window.kelta.settled());
  assert.equal(await unsaved(), 1, 'the icon still counts as changed');
  assert.ok(await leavingAsks(), 'leaving the page asks first');
  for (const key of await storedPaths(page)) {
    assert.ok(!/FULL\.ICO|\.kelta-save-/.test(key), `${key} is not stored`);
  }
  // An upload meanwhile says it was not taken, and leaves nothing behind.
  const status = await uploadFile(page, 'afterfull.png', plainPng([0, 0, 170]));
  assert.match(status, /^The browser's storage did not take afterfull\.png: nothing was uploaded\./);
  assert.ok(!(await files()).some((f) => /AFTERF/i.test(f)), 'afterfull is not on drive C:');
  // Room again, and the browser has closed the connection that failed: the next save opens a
  // new one and is stored.
  await page.evaluate(() => {
    window.refuseWrites = false;
    if (IDBFS.dbs['/kelta']) IDBFS.dbs['/kelta'].close();
  });
  await chooseByName(screen, 's', 'FULL');
  await screen.waitFor('the selector closed', async () => !(await selectorOpen(screen)));
  await screen.waitFor('C:\\FULL.ICO on drive C:', async () => (await files()).includes('C:\\FULL.ICO'));
  await page.evaluate(() => window.kelta.settled());
  assert.ok(!(await saveErrorShown()), 'no error box');
  assert.equal(await unsaved(), 0);
  const stored = await storedPaths(page);
  assert.ok(stored.includes('/kelta/FULL.ICO'), `FULL.ICO stored: ${stored}`);
  assert.ok(!stored.some((key) => key.includes('.kelta-save-')), `no temporary stored: ${stored}`);
  assert.match(await page.textContent('#status'), /^Drive C: is kept in this browser/);
  assert.ok(!(await leavingAsks()), 'nothing unsaved or unstored: leaving does not ask');
});

step('temporaries left by saves cut short are gone after a start', async () => {
  const icon = plainPng([0, 0, 0]);
  // Left by a tab killed between writing its temporary and the rename, in any earlier run.
  await storeFiles(page, { '/kelta/.kelta-save-42-1': icon, '/kelta/.kelta-save-913-0': icon });
  await page.reload();
  await page.waitForSelector('body[data-state="running"]');
  await page.evaluate(() => window.kelta.settled());
  const stored = await storedPaths(page);
  assert.ok(!stored.some((key) => key.includes('.kelta-save-')), `no temporary stored: ${stored}`);
  await startEditor(screen);
});

step('an alias stays with its file after a reload', async () => {
  const red = await screen.pixel(...swatchPoint(4));
  const blue = await screen.pixel(...swatchPoint(1));
  // The later name sorts first: a table made afresh would give it ~1.
  assert.equal(await uploadFile(page, 'paintbox-zeta.png', plainPng([170, 0, 0])),
               'Uploaded paintbox-zeta.png as C:\\PAINTB~1.ICO (converted to a Kelta icon).');
  assert.equal(await uploadFile(page, 'paintbox-alpha.png', plainPng([0, 0, 170])),
               'Uploaded paintbox-alpha.png as C:\\PAINTB~2.ICO (converted to a Kelta icon).');
  await page.reload();
  await page.waitForSelector('body[data-state="running"]');
  await startEditor(screen);
  const names = await page.evaluate(() => window.kelta.dosFiles());
  const aliasOf = (host) => names.find((f) => f.path === `/kelta/${host}`).dos;
  assert.equal(aliasOf('paintbox-zeta.ICO'), 'C:\\PAINTB~1.ICO');
  assert.equal(aliasOf('paintbox-alpha.ICO'), 'C:\\PAINTB~2.ICO');
  // Kelta itself names them the same way: PAINTB~1 is the red one.
  await chooseByName(screen, 'l', 'PAINTB~1');
  await expectCell(screen, 10, 10, red, 'PAINTB~1 loaded');
  await chooseByName(screen, 'l', 'PAINTB~2');
  await expectCell(screen, 10, 10, blue, 'PAINTB~2 loaded');
});

step('a name too long to be listed is refused with the reason, and every stored file is listed',
     async () => {
  const icon = plainPng([0, 170, 0]);
  const long = 'é'.repeat(200) + '.png';
  assert.match(await uploadFile(page, long, icon),
               /was not stored: its name is too long for drive C: \(404 bytes, at most 255\)\.$/);
  assert.match(await uploadFile(page, 'a'.repeat(296) + '.png', icon), /\(300 bytes, at most 255\)/);
  // The longest name that fits goes in, and is listed.
  const longest = 'b'.repeat(251) + '.ICO';
  assert.match(await uploadFile(page, longest, icon), /^Uploaded /);
  const stored = (await storedPaths(page)).filter((key) => /\.(ico|png)$/i.test(key));
  const listed = (await page.evaluate(() => window.kelta.dosFiles())).map((f) => f.path).sort();
  assert.deepEqual(stored, listed);
  assert.ok(listed.includes(`/kelta/${longest}`));
  const shown = await page.$$eval('#downloads li a', (links) => links.length);
  assert.equal(shown, listed.length, 'the Download list shows each');
});

// A grey PNG of 1 bit a pixel, all zero: a few kilobytes however large it claims to be.
function hugeGreyPng(width, height) {
  return pngOf(width, height, 1, 0, Buffer.alloc(height * (1 + Math.ceil(width / 8))));
}

// Counts the pictures the browser is asked to decode from here on.
const countDecodes = () => page.evaluate(() => {
  if (!window.decodes) {
    const original = window.createImageBitmap;
    window.createImageBitmap = function () {
      ++window.decodes.count;
      return original.apply(this, arguments);
    };
  }
  window.decodes = { count: 0 };
});
const decodes = () => page.evaluate(() => window.decodes.count);

// The editor still answers: the change is there, and Esc asks about it (Esc again cancels).
async function editorAlive(what) {
  assert.equal(await unsaved(), 1, `${what}: the icon still counts as changed`);
  const grey = await screen.pixel(...swatchPoint(7));
  await expectCell(screen, 6, 6, grey, what);
  const under = await screen.pixel(...cellPoint(11, 15)); // a cell the prompt covers
  await screen.key('Escape');
  await screen.waitFor(`${what}: the save-changes prompt`, async () =>
    same(await screen.pixel(170, 222), grey));
  await screen.key('Escape');
  await expectCell(screen, 11, 15, under, `${what}: the prompt gone`);
}

step('a hostile upload is bounded before decoding and leaves the running editor as it was',
     async () => {
  await paintCell(6, 6);
  await countDecodes();
  // 40 images of 4096 x 4096 in 100 KB: the file's budget of decoded pixels takes one.
  const hostile = iconOfImages(Array(40).fill(hugeGreyPng(4096, 4096)));
  assert.ok(hostile.length < 200000, `${hostile.length} bytes`);
  assert.match(await uploadFile(page, 'hostile.ico', hostile), /^Uploaded hostile\.ico as C:\\HOSTILE\.ICO/);
  assert.equal(await decodes(), 1, 'one picture decoded');
  // A picture larger than any decoded is refused from its header alone.
  await countDecodes();
  assert.equal(await uploadFile(page, 'tall.png', hugeGreyPng(16, 4097)),
               'tall.png is not an icon or a picture Kelta can read (the picture is too large ' +
               'to convert (16 x 4097; at most 4096 x 4096)); nothing was stored.');
  assert.equal(await decodes(), 0, 'nothing decoded');
  // The program's memory gives no room for the pixels (and only for them: the program's own
  // blocks come as before): refused, nothing written anywhere.
  await page.evaluate(() => {
    window.keptMalloc = window._malloc;
    window._malloc = (size) => (size === 512 * 512 * 4 ? 0 : window.keptMalloc(size));
  });
  try {
    assert.equal(await uploadFile(page, 'wide.png', hugeGreyPng(512, 512)),
                 'wide.png is not an icon or a picture Kelta can read (not enough memory to ' +
                 'convert it); nothing was stored.');
  } finally {
    await page.evaluate(() => { window._malloc = window.keptMalloc; });
  }
  assert.ok(!(await files()).some((f) => /WIDE|TALL/i.test(f)));
  await editorAlive('after the uploads');
});

step('with F12 the keys stay on the page\'s controls while they are used', async () => {
  const focused = () => page.evaluate(() => document.activeElement.id ||
    document.activeElement.tagName + ':' + document.activeElement.textContent);
  for (const name of ['listed-1.png', 'listed-2.png']) await uploadFile(page, name, plainPng([0, 0, 0]));
  await screen.waitFor('the keys with Kelta', async () => (await focused()) === 'screen');
  await screen.key('F12');
  assert.equal(await focused(), 'upload-button');
  await page.keyboard.press('Tab');
  assert.equal(await focused(), 'fit');
  await page.keyboard.press('Space'); // Fit on
  await page.waitForFunction(() => document.getElementById('fit').checked);
  await page.waitForTimeout(100);
  assert.equal(await focused(), 'fit', 'Space on Fit');
  await page.keyboard.press('Space'); // and off again
  await page.waitForFunction(() => !document.getElementById('fit').checked);
  await page.keyboard.press('Tab');
  await page.keyboard.press('Tab');
  assert.equal(await focused(), 'SUMMARY:Download');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => document.getElementById('download').open);
  await page.waitForTimeout(100);
  assert.equal(await focused(), 'SUMMARY:Download', 'Enter on Download');
  await page.keyboard.press('Tab');
  const first = await focused();
  assert.match(first, /^A:C:\\/);
  const [download] = await Promise.all([page.waitForEvent('download'), page.keyboard.press('Enter')]);
  await download.path();
  await page.waitForTimeout(100);
  assert.equal(await focused(), first, 'Enter on a file');
  // Delete from the keyboard: the keys go to the row now in its place.
  await page.keyboard.press('Tab');
  assert.match(await focused(), /^BUTTON:Delete/);
  const before = (await files()).length;
  await page.keyboard.press('Enter'); // the confirm is accepted
  await screen.waitFor('one file fewer', async () => (await files()).length === before - 1);
  await page.waitForTimeout(100);
  assert.match(await focused(), /^BUTTON:Delete/, 'after a delete');
  // Keys typed meanwhile were the page's: the editor saw none of them.
  await screen.key('F12');
  assert.equal(await focused(), 'screen');
  await page.click('#download summary');
});

// A second page of the same browser: the same drive C: in IndexedDB.
async function openTab(what) {
  const tab = await page.context().newPage();
  tab.on('pageerror', (err) => errors.push(`${what}: ${err.message}`));
  tab.on('dialog', (dialog) => dialog.accept());
  await tab.goto(server.url);
  return tab;
}

async function overlaySays(p, text) {
  await p.waitForSelector('#overlay:not([hidden])');
  await p.waitForFunction((t) => document.getElementById('overlay').textContent.includes(t), text);
}

const promptShown = async (s) => same(await s.pixel(170, 222), await s.pixel(...swatchPoint(7)));

step('a take-over asks whatever dialog is open, and a Cancel there leaves the other tab a choice',
     async () => {
  await paintCell(8, 8);
  await screen.waitFor('a change', async () => (await unsaved()) === 1);
  // In the Save dialog, typing a name.
  await screen.key('s');
  await screen.waitFor('the file selector', () => selectorOpen(screen));
  await page.waitForTimeout(300);
  await screen.key('f');
  await screen.type('half');
  const tabB = await openTab('tab B');
  await overlaySays(tabB, 'Kelta is open in another tab');
  await tabB.click('#overlay-button');
  await overlaySays(tabB, 'Waiting for Kelta in the other tab');
  await screen.waitFor('the save-changes prompt in tab A', () => promptShown(screen));
  // Cancel in A: A keeps Kelta, B is told and may ask again.
  await screen.click(300, 252);
  await overlaySays(tabB, 'Kelta stays open in the other tab');
  assert.equal(await tabB.textContent('#overlay-button'), 'Ask again');
  assert.match(await page.textContent('#status'), /^Kelta stays here/);
  await page.waitForTimeout(2000);
  assert.equal(await page.evaluate(() => document.body.dataset.state), 'running');
  assert.ok(!(await promptShown(screen)), 'not asked again unbidden');
  // A saves: with nothing left to ask about, A still does not close by itself.
  await chooseByName(screen, 's', 'KEPT');
  await screen.waitFor('C:\\KEPT.ICO', async () => (await files()).includes('C:\\KEPT.ICO'));
  assert.equal(await unsaved(), 0);
  await page.waitForTimeout(3000);
  assert.equal(await page.evaluate(() => document.body.dataset.state), 'running');
  // B asks again: A has nothing unsaved and closes at once.
  await tabB.click('#overlay-button');
  await overlaySays(page, 'Kelta is open in another tab');
  await tabB.waitForSelector('body[data-state="running"]');
  // A takes it back: its status says how drive C: is kept, no word of the other tab.
  await page.click('#overlay-button');
  await overlaySays(tabB, 'Kelta is open in another tab');
  await page.waitForSelector('body[data-state="running"]');
  await startEditor(screen);
  assert.match(await page.textContent('#status'), /^Drive C: is kept in this browser/);
  await tabB.close();
});

// `kelta import` of the native build beside this page's build.
function nativeImport(webDir, buffer) {
  const native = [path.resolve(webDir, '..', '..', 'kelta'), path.join(REPO, 'build', 'kelta')]
    .find((p) => fs.existsSync(p));
  assert.ok(native, 'a native build of kelta to compare with');
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kelta-import-'));
  try {
    fs.writeFileSync(path.join(dir, 'in.png'), buffer);
    execFileSync(native, ['import', path.join(dir, 'in.png'), path.join(dir, 'out.ico')]);
    return Array.from(fs.readFileSync(path.join(dir, 'out.ico')));
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// A 32 x 32 PNG of 16 bits a sample: sample(x, y) gives the row's samples for pixel x.
function deepPng(type, sample) {
  const rows = [];
  for (let y = 0; y < 32; ++y) {
    const row = [0];
    for (let x = 0; x < 32; ++x) for (const v of sample(x, y)) row.push(v >> 8, v & 255);
    rows.push(Buffer.from(row));
  }
  return pngOf(32, 32, 16, type, Buffer.concat(rows));
}

step('PNGs of 16 bits a sample are converted byte for byte as kelta import converts them',
     async () => {
  const cases = [
    // A grey just above a quarter: libpng rounds it to 0x1C, a plain cut would give 0x1B.
    ['grey16.png', deepPng(0, () => [0x1bff])],
    ['ramp16.png', deepPng(6, (x, y) => [0xffff, 0x8000 + 1000 * y, 0x7f80, 2114 * x])],
    ['colours16.png', deepPng(2, (x, y) => [(x * 2113 + 0x80) & 0xffff, (y * 2049 + 0x7f) & 0xffff,
                                            ((x + y) * 1031 + 0xff) & 0xffff])],
    ['greyalpha16.png', deepPng(4, (x, y) => [x * 2048 + 0x7f, y * 2047 + 0x80])],
  ];
  for (const [name, buffer] of cases) {
    assert.match(await uploadFile(page, name, buffer), /converted to a Kelta icon/, name);
    const stored = await page.evaluate((p) => Array.from(FS.readFile(p)), '/kelta/' + name.replace('.png', '.ICO'));
    assert.deepEqual(stored, nativeImport(webDir, buffer), `${name} as kelta import converts it`);
  }
});

async function main() {
  webDir = path.resolve(process.argv[2] || path.join(__dirname, '..', '..', 'web'));
  const executable = findChromium();
  if (!executable) {
    console.log('SKIP: no chromium on PATH (tools/setup.sh installs it)');
    process.exit(77);
  }
  const failureShot = path.join(webDir, 'failure-work-kept.png');
  server = await serve(webDir);
  const browser = await launch(executable);
  let passed = 0;
  let failed = 0;
  try {
    page = browser.context.pages()[0] || (await browser.context.newPage());
    page.on('pageerror', (err) => errors.push(err.stack || err.message));
    page.on('dialog', (dialog) => dialog.accept());
    screen = new Screen(page);
    await page.goto(server.url);
    // KELTA_WEB_ONLY=pattern runs the first step and those whose names match.
    const only = process.env.KELTA_WEB_ONLY ? new RegExp(process.env.KELTA_WEB_ONLY) : null;
    const chosen = steps.filter((s, i) => !only || i === 0 || only.test(s.name));
    ({ passed, failed } = await runSteps(page, chosen, failureShot));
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

process.on('uncaughtException', (err) => {
  console.error(err);
  process.exit(1);
});

main().catch((err) => {
  console.error(err);
  process.exit(1);
});
