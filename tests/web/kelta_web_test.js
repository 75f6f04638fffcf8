// Kelta's browser build end to end in headless Chromium: the intro, a key into the editor,
// painting with clicks, colours from the F-keys, a rectangle set with the mouse, saving
// under a typed name, the file still there and loading after a reload, the page's own
// controls, and the end of the program with a fresh start. Pixels are checked at the main
// screen's coordinates on the canvas.
// Usage: node tests/web/kelta_web_test.js WEB_DIR
'use strict';

const assert = require('assert/strict');
const path = require('path');
const { findChromium, serve, launch, Screen, cellPoint, realPixel, swatchPoint, same } =
  require('./lib');

const WHITE = [255, 255, 255];
const RED = 4;
const BLUE = 1;

async function startEditor(screen) {
  // The intro: a picture of many colours appears on the grey screen.
  await screen.waitFor('the intro', async () => (await screen.colorsIn(0, 0, 639, 479, 7)) >= 5);
  await screen.key('Space');
  await screen.waitFor('the main screen', async () =>
    same(await screen.pixel(...cellPoint(10, 10)), WHITE) &&
    same(await screen.pixel(...swatchPoint(15)), WHITE) &&
    !same(await screen.pixel(...swatchPoint(BLUE)), await screen.pixel(...swatchPoint(RED))));
}

async function cellIs(screen, c, r, color) {
  return same(await screen.pixel(...cellPoint(c, r)), color) &&
         same(await screen.pixel(...realPixel(c, r)), color);
}

async function expectCell(screen, c, r, color, what) {
  await screen.waitFor(`${what}: cell (${c}, ${r}) in ${color}`, () => cellIs(screen, c, r, color));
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
const step = (name, run) => steps.push({ name, run });

let page;
let screen;
let red;
let blue;

step('the intro, then a key starts the editor', async () => {
  await page.waitForSelector('body[data-state="running"]');
  await startEditor(screen);
});

step('the canvas is shown at a whole scale without smoothing', async () => {
  const box = await screen.box();
  const ratio = await page.evaluate(() => window.devicePixelRatio);
  const scale = box.width * ratio / 640;
  assert.equal(scale, Math.round(scale), `scale ${scale}`);
  assert.equal(box.height * ratio / 480, scale);
  assert.ok(scale >= 2, 'a 1400 x 1100 window holds the screen twice over');
  const rendering = await page.$eval('#screen', (el) => getComputedStyle(el).imageRendering);
  assert.match(rendering, /pixelated|crisp-edges/);
});

step('F5 chooses red and clicks paint cells', async () => {
  red = await screen.pixel(...swatchPoint(RED));
  blue = await screen.pixel(...swatchPoint(BLUE));
  await screen.key('F5');
  await screen.waitFor('the pen-colour box in red', async () => same(await screen.pixel(525, 70), red));
  for (const c of [5, 6, 7]) await screen.click(...cellPoint(c, 5));
  await screen.park();
  for (const c of [5, 6, 7]) await expectCell(screen, c, 5, red, 'painted');
});

step('F2 chooses blue and R sets a rectangle with the mouse', async () => {
  await screen.key('F2');
  await screen.waitFor('the pen-colour box in blue', async () => same(await screen.pixel(525, 70), blue));
  await screen.key('r');
  await screen.click(...cellPoint(RECT.c1, RECT.r1));
  // The band follows the pointer to the second corner.
  await screen.move(...cellPoint(RECT.c2, RECT.r2), 12);
  await page.waitForTimeout(150);
  await screen.click(...cellPoint(RECT.c2, RECT.r2));
  await screen.park();
  await expectPicture(screen, red, blue, 'the rectangle');
});

step('S, a typed name and Enter save the icon on drive C:', async () => {
  await screen.key('s');
  await page.waitForTimeout(300);
  await screen.key('f'); // into the name field
  await screen.type('webtest');
  await screen.key('Enter');
  await screen.waitFor('WEBTEST.ICO on drive C:', async () =>
    (await page.evaluate(() => window.kelta.files())).includes('C:\\WEBTEST.ICO'));
  await page.evaluate(() => window.kelta.settled());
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
  await page.evaluate(() => { window.keltaTrace.length = 0; });
  await screen.key('l');
  // The file window's first row shows a name (text on white).
  await screen.waitFor('a file listed', async () => (await screen.colorsIn(107, 108, 207, 116, 1)) >= 2);
  await screen.key('Enter');
  await expectPicture(screen, red, blue, 'loaded');
});

step('the page offers the files of drive C: for download', async () => {
  await page.click('#download summary');
  const link = page.locator('#downloads a', { hasText: 'C:\\WEBTEST.ICO' });
  const [download] = await Promise.all([page.waitForEvent('download'), link.click()]);
  assert.equal(download.suggestedFilename(), 'WEBTEST.ICO');
  const bytes = await page.evaluate(() => Array.from(FS.readFile('/kelta/WEBTEST.ICO')));
  const saved = require('fs').readFileSync(await download.path());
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
  await page.locator('#screen').focus();
});

step('Q finds no command interpreter and the editor comes back', async () => {
  await screen.key('q');
  await page.waitForTimeout(500);
  await page.waitForSelector('#text-screen', { state: 'hidden' });
  await expectPicture(screen, red, blue, 'after Quick DOS');
});

step('a tapped key is seen, and a drag that leaves the canvas ends there', async () => {
  const green = await screen.pixel(...swatchPoint(2));
  await page.keyboard.press('F3'); // down and up at once
  await screen.waitFor('the pen-colour box in green', async () => same(await screen.pixel(525, 70), green));
  await screen.move(...cellPoint(20, 25));
  await page.mouse.down();
  const box = await screen.box();
  await page.mouse.move(box.x + box.width / 2, box.y + box.height + 40, { steps: 8 });
  await page.mouse.up(); // outside the canvas
  await page.waitForTimeout(100);
  await screen.move(...cellPoint(22, 25), 4); // back over the canvas, no button held
  await page.waitForTimeout(200);
  await screen.park();
  await expectCell(screen, 20, 25, green, 'the drag');
  assert.ok(await cellIs(screen, 22, 25, WHITE), 'no painting once the button is up');
});

step('Esc asks about the changed icon, N ends the program, and it starts again', async () => {
  await screen.key('Escape');
  // The save-changes box in light grey over the canvas.
  await screen.waitFor('the save-changes prompt', async () =>
    same(await screen.pixel(170, 222), await screen.pixel(...swatchPoint(7))));
  await screen.key('n');
  await page.waitForSelector('#ended:not([hidden])');
  assert.match(await page.textContent('#ended'), /Kelta has ended/);
  await page.click('#again');
  await page.waitForSelector('body[data-state="running"]');
  await startEditor(screen);
});

async function main() {
  const webDir = path.resolve(process.argv[2] || path.join(__dirname, '..', '..', 'web'));
  const executable = findChromium();
  if (!executable) {
    console.log('SKIP: no chromium on PATH (tools/setup.sh installs it)');
    process.exit(77);
  }
  const server = await serve(webDir);
  const browser = await launch(executable);
  const errors = [];
  let passed = 0;
  let failed = 0;
  try {
    page = browser.context.pages()[0] || (await browser.context.newPage());
    page.on('pageerror', (err) => errors.push(err.message));
    screen = new Screen(page);
    await page.goto(server.url);
    for (const { name, run } of steps) {
      try {
        await run();
        passed += 1;
        console.log(`ok - ${name}`);
      } catch (err) {
        failed += 1;
        console.log(`not ok - ${name}\n  ${String(err.stack || err).replace(/\n/g, '\n  ')}`);
        await page.screenshot({ path: path.join(webDir, 'failure.png') }).catch(() => {});
        console.log(JSON.stringify(await page.evaluate(() => window.keltaTrace.filter(x => x[2] !== 3).slice(-40))));
        console.log(`  screenshot: ${path.join(webDir, 'failure.png')}`);
        break; // later steps build on this one
      }
    }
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

main().catch((err) => {
  console.error(err);
  process.exit(1);
});
