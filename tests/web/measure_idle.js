// Measures what an idle Kelta tab costs: the CPU time of the page's renderer process (and of
// all of Chromium's processes) while the editor waits for input, as a share of one core.
// A measurement, not a test. Usage: node tests/web/measure_idle.js [WEB_DIR] [SECONDS] [editor|intro]
// (intro: measured while the intro plays and waits for its key, from its first picture).
'use strict';

const fs = require('fs');
const path = require('path');
const { findChromium, serve, launch, Screen, cellPoint, same } = require('./lib');

const TICKS_PER_SECOND = 100; // USER_HZ on Linux

function cpuTicks(pid) {
  const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
  const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
  return Number(fields[11]) + Number(fields[12]); // utime + stime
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

async function main() {
  const webDir = path.resolve(process.argv[2] || path.join(__dirname, '..', '..', 'web'));
  const seconds = Number(process.argv[3] || 20);
  const phase = process.argv[4] || 'editor';
  const server = await serve(webDir);
  const browser = await launch(findChromium());
  try {
    const page = browser.context.pages()[0] || (await browser.context.newPage());
    const screen = new Screen(page);
    await page.goto(server.url);
    await screen.waitFor('the intro', async () => (await screen.colorsIn(0, 0, 639, 479, 7)) >= 5);
    if (phase === 'editor') {
      await screen.key('Space');
      await screen.waitFor('the main screen', async () =>
        same(await screen.pixel(...cellPoint(10, 10)), [255, 255, 255]));
      await page.waitForTimeout(2000);
    }
    const profile = browser.profile;
    const processes = chromiumProcesses(profile);
    const before = processes.map((p) => cpuTicks(p.pid));
    const start = process.hrtime.bigint();
    await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
    const elapsed = Number(process.hrtime.bigint() - start) / 1e9;
    let total = 0;
    processes.forEach((p, i) => {
      const share = (cpuTicks(p.pid) - before[i]) / TICKS_PER_SECOND / elapsed;
      total += share;
      console.log(`${p.type.padEnd(10)} pid ${p.pid}: ${(100 * share).toFixed(1)}% of a core`);
    });
    console.log(`all Chromium processes (${phase}): ${(100 * total).toFixed(1)}% of a core over ${elapsed.toFixed(1)} s`);
  } finally {
    await browser.close();
    server.stop();
  }
}

main().catch((err) => {
  console.error(err);
  process.exit(1);
});
