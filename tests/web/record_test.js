// The page's "Record" toggle, in headless Chromium: it restarts Kelta recorded (after the
// question about unsaved changes), a stop downloads the recording, and the native replayer
// checks every frame and file of it.
// Usage: node tests/web/record_test.js WEB_DIR [KELTA]  (KELTA: the native program; by
// default the one in the build that holds WEB_DIR, as tests/web/run.sh lays them out)
'use strict';

const assert = require('assert/strict');
const { spawnSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { findChromium, serve, launch, Screen, cellPoint, swatchPoint, same, startEditor } =
  require('./lib');

async function saveQuestion(screen) {
  await screen.waitFor('the save-changes prompt', async () =>
    same(await screen.pixel(170, 222), await screen.pixel(...swatchPoint(7))));
}

async function paint(screen, c, r) {
  await screen.click(...cellPoint(c, r));
  await screen.park();
}

async function main() {
  const webDir = path.resolve(process.argv[2] || path.join(__dirname, '..', '..', 'web'));
  const kelta = path.resolve(process.argv[3] || path.join(webDir, '..', '..', 'kelta'));
  const executable = findChromium();
  if (!executable) {
    console.log('SKIP: no chromium on PATH (tools/setup.sh installs it)');
    process.exit(77);
  }
  const server = await serve(webDir);
  const browser = await launch(executable);
  const errors = [];
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'kelta-record-'));
  try {
    const page = browser.context.pages()[0] || (await browser.context.newPage());
    page.on('pageerror', (err) => errors.push(err.stack || err.message));
    const screen = new Screen(page);
    await page.goto(server.url);
    await page.waitForSelector('body[data-state="running"]');
    await startEditor(screen);
    assert.equal(await page.getAttribute('#record', 'aria-pressed'), 'false');

    // A change not saved: Record asks about it first, and No lets Kelta start again, recorded.
    await paint(screen, 3, 3);
    await page.click('#record');
    await saveQuestion(screen);
    await screen.key('n');
    await page.waitForFunction(() =>
      document.getElementById('record').textContent === 'Stop recording');
    assert.equal(await page.getAttribute('#record', 'aria-pressed'), 'true');
    await startEditor(screen); // from power-on: the intro again

    // A short drawing, then Stop: the same question, and the recording downloads.
    await paint(screen, 5, 5);
    await paint(screen, 6, 7);
    await page.click('#record');
    await saveQuestion(screen);
    const [download] = await Promise.all([page.waitForEvent('download'), screen.key('n')]);
    assert.match(download.suggestedFilename(), /^kelta-\d{8}-\d{6}\.kelta-rec$/);
    const file = path.join(work, download.suggestedFilename());
    await download.saveAs(file);
    await page.waitForFunction(() => document.getElementById('record').textContent === 'Record');
    await startEditor(screen); // started again, not recorded
    assert.ok(!(await page.evaluate(() => window.kelta.files())).some((f) => /kelta-rec/.test(f)),
              'the recording is not left on drive C:');

    const check = spawnSync(kelta, ['replay', file, '--check'], { encoding: 'utf8' });
    assert.equal(check.status, 0, `kelta replay --check: ${check.stdout}${check.stderr}`);
    console.log(`ok - a recorded run in the page replays natively (${fs.statSync(file).size} bytes)`);

    // One byte of the records changed: the check names a difference or a damaged recording.
    const bytes = fs.readFileSync(file);
    bytes[bytes.length - 200] ^= 0x55;
    fs.writeFileSync(file, bytes);
    const bad = spawnSync(kelta, ['replay', file, '--check'], { encoding: 'utf8' });
    assert.equal(bad.status, 1, `a changed recording: ${bad.stdout}${bad.stderr}`);
    console.log('ok - a changed recording fails the check');
    assert.deepEqual(errors, []);
  } catch (err) {
    console.log(`not ok - ${String(err.stack || err).replace(/\n/g, '\n  ')}`);
    process.exitCode = 1;
  } finally {
    await browser.close();
    server.stop();
    if (!process.exitCode) fs.rmSync(work, { recursive: true, force: true });
  }
}

main().catch((err) => {
  console.error(err);
  process.exit(1);
});
