// Measures what a Kelta tab costs, side by side with pages of our own in the same run: the
// CPU time of all of Chromium's processes while each page is shown, as a share of one core.
// The pages: a blank one; one drawing a full 640 x 480 canvas with putImageData 18 times a
// second, on a canvas shown as Kelta's is (the cost of a plain animation, to hold the intro
// against); Kelta's intro (from its first picture, while it plays and waits for its key); and
// Kelta's editor waiting for input. A measurement, not a test: `make bench` prints its lines.
// Usage: node tests/web/measure_idle.js [WEB_DIR] [SECONDS] [blank|frames|intro|editor ...]
'use strict';

const fs = require('fs');
const path = require('path');
const { findChromium, serve, launch, Screen, cellPoint, same } = require('./lib');

const TICKS_PER_SECOND = 100; // USER_HZ on Linux
const FRAMES_PER_SECOND = 18;

function cpuTicks(pid) {
  try {
    const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    return Number(fields[11]) + Number(fields[12]); // utime + stime
  } catch (err) {
    return null; // gone meanwhile
  }
}

// Chromium's processes for this profile, by the --type they were started with.
function chromiumProcesses(profile) {
  const found = [];
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    let cmdline;
    try {
      // Chromium rewrites its children's command lines into one string.
      cmdline = fs.readFileSync(`/proc/${entry}/cmdline`, 'utf8').replace(/\0/g, ' ');
    } catch (err) {
      continue;
    }
    if (!cmdline.includes(profile)) continue;
    const type = /--type=(\S+)/.exec(cmdline);
    const extra = /--utility-sub-type=(\S+)/.exec(cmdline);
    found.push({ pid: Number(entry),
                 type: type ? type[1] + (extra ? ` (${extra[1]})` : '') : 'browser' });
  }
  return found;
}

// The share of one core all of the profile's processes take over `seconds`, and by type.
async function measure(profile, seconds) {
  const processes = chromiumProcesses(profile);
  const before = processes.map((p) => cpuTicks(p.pid));
  const start = process.hrtime.bigint();
  await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
  const elapsed = Number(process.hrtime.bigint() - start) / 1e9;
  let total = 0;
  const byType = {};
  processes.forEach((p, i) => {
    const after = cpuTicks(p.pid);
    if (after === null || before[i] === null) return;
    const share = (after - before[i]) / TICKS_PER_SECOND / elapsed;
    total += share;
    byType[p.type] = (byType[p.type] || 0) + share;
  });
  return { total: 100 * total, byType };
}

// A page of our own: a canvas like Kelta's (640 x 480 shown at twice its size, pixelated,
// the same context) given a whole new frame with putImageData FRAMES_PER_SECOND times a second.
const FRAMES_PAGE = `<!doctype html><body style="margin:0;background:#202020">
<canvas id="c" width="640" height="480"
        style="margin:8px 60px;width:1280px;height:960px;image-rendering:pixelated"></canvas>
<script>
  const context = document.getElementById('c').getContext('2d', { alpha: false, desynchronized: true });
  const image = context.createImageData(640, 480);
  let frame = 0;
  setInterval(() => {
    const data = image.data;
    for (let i = 0; i < data.length; i += 4) {
      data[i] = (i >> 4) + frame; data[i + 1] = frame * 3; data[i + 2] = 128; data[i + 3] = 255;
    }
    context.putImageData(image, 0, 0);
    ++frame;
  }, 1000 / ${FRAMES_PER_SECOND});
</script>`;

async function main() {
  const webDir = path.resolve(process.argv[2] || path.join(__dirname, '..', '..', 'web'));
  const seconds = Number(process.argv[3] || 20);
  const phases = process.argv.length > 4 ? process.argv.slice(4) : ['blank', 'frames', 'intro', 'editor'];
  const server = await serve(webDir);
  const browser = await launch(findChromium());
  const results = {};
  try {
    const page = browser.context.pages()[0] || (await browser.context.newPage());
    const screen = new Screen(page);
    for (const phase of phases) {
      if (phase === 'blank') {
        await page.goto('about:blank');
      } else if (phase === 'frames') {
        // On Kelta's site, as Kelta's own page would be.
        await page.route(server.url + 'frames.html',
                         (route) => route.fulfill({ contentType: 'text/html', body: FRAMES_PAGE }));
        await page.goto(server.url + 'frames.html');
      } else {
        await page.goto(server.url);
        await page.waitForSelector('body[data-state="running"]');
        await screen.waitFor('the intro', async () => (await screen.colorsIn(0, 0, 639, 479, 7)) >= 5);
        if (phase === 'editor') {
          await screen.key('Space');
          await screen.waitFor('the main screen', async () =>
            same(await screen.pixel(...cellPoint(10, 10)), [255, 255, 255]));
          await page.mouse.move(5, 1090); // off the canvas
        }
      }
      await page.waitForTimeout(2000); // past the start
      results[phase] = await measure(browser.profile, seconds);
      const parts = Object.entries(results[phase].byType)
        .map(([type, share]) => `${type} ${(100 * share).toFixed(1)}`).join(', ');
      console.error(`${phase}: ${results[phase].total.toFixed(2)} % (${parts})`);
    }
  } finally {
    await browser.close();
    server.stop();
  }
  const line = (what, result, goal) => {
    if (result) console.log(`browser, ${what}: ${result.total.toFixed(2)} % of one core${goal ? ` (${goal})` : ''}`);
  };
  const frames = results.frames;
  line('blank page', results.blank);
  line(`a page of our own drawing ${FRAMES_PER_SECOND} full frames a second`, frames);
  line('Kelta, intro', results.intro,
       frames ? `goal <= 1.2 x the full-frame page: ${(1.2 * frames.total).toFixed(2)} %` : '');
  line('Kelta, editor idle', results.editor, 'goal <= 0.5 %');
}

main().catch((err) => {
  console.error(err);
  process.exit(1);
});
