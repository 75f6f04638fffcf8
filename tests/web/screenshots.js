// The README's pictures of the browser version: the page with the editor at 1280 x 720 and
// 1920 x 1080, written to docs/. Usage: node tests/web/screenshots.js WEB_DIR
'use strict';

const path = require('path');
const { REPO, findChromium, serve, launch, Screen, cellPoint, swatchPoint, same } = require('./lib');

async function main() {
  const webDir = path.resolve(process.argv[2] || path.join(REPO, 'web'));
  const server = await serve(webDir);
  const browser = await launch(findChromium());
  try {
    const page = browser.context.pages()[0];
    const screen = new Screen(page);
    for (const [width, height] of [[1280, 720], [1920, 1080]]) {
      await page.setViewportSize({ width, height });
      await page.goto(server.url);
      await page.waitForSelector('body[data-state="running"]');
      await screen.waitFor('the intro', async () => (await screen.colorsIn(0, 0, 639, 479, 7)) >= 5);
      await screen.key('Space');
      await screen.waitFor('the main screen', async () =>
        same(await screen.pixel(...cellPoint(10, 10)), [255, 255, 255]));
      // A small picture: a red cross on the canvas.
      await screen.key('F5');
      await screen.waitFor('red chosen', async () =>
        same(await screen.pixel(525, 70), await screen.pixel(...swatchPoint(4))));
      for (let i = 8; i <= 24; i += 2) {
        await screen.click(...cellPoint(i, i));
        await screen.click(...cellPoint(i, 32 - i));
      }
      await screen.park();
      await page.waitForTimeout(300);
      const file = path.join(REPO, 'docs', `browser-${width}x${height}.png`);
      await page.screenshot({ path: file });
      console.log(`wrote ${path.relative(REPO, file)}`);
    }
  } finally {
    await browser.close();
    server.stop();
  }
}

main().catch((err) => {
  console.error(err);
  process.exit(1);
});
