// Helpers for driving Kelta's browser build: the page server that `make serve` runs, a
// headless Chromium on a fresh profile, and the PC's screen read and clicked in its own
// 640 x 480 pixel coordinates whatever the canvas's scale.
'use strict';

const { spawn, execFileSync } = require('child_process');
const fs = require('fs');
const net = require('net');
const os = require('os');
const path = require('path');
const { chromium } = require('./node_modules/playwright-core');

const REPO = path.resolve(__dirname, '..', '..');

// Debian's chromium unless KELTA_CHROMIUM names another; null when there is none.
function findChromium() {
  if (process.env.KELTA_CHROMIUM) return process.env.KELTA_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch (err) {
      // not on PATH
    }
  }
  return null;
}

// Starts tools/serve-web.js on a free port; resolves to { url, stop }.
function serve(dir) {
  return new Promise((resolve, reject) => {
    const server = spawn(process.execPath, [path.join(REPO, 'tools', 'serve-web.js'), dir, '0'],
                         { stdio: ['ignore', 'pipe', 'inherit'] });
    let output = '';
    server.on('exit', (code) => reject(new Error(`the page server ended (${code})`)));
    server.stdout.on('data', (chunk) => {
      output += chunk;
      const match = /http:\/\/127\.0\.0\.1:(\d+)\//.exec(output);
      if (match) {
        resolve({ url: match[0], port: Number(match[1]), process: server,
                  stop: () => server.kill('SIGTERM') });
      }
    });
  });
}

// The status of one request sent byte for byte as given (no client tidies the target), or
// 0 when the connection ends without an answer.
function rawStatus(port, target, headers = '') {
  return new Promise((resolve) => {
    const socket = net.connect(port, '127.0.0.1');
    let reply = '';
    socket.setTimeout(5000, () => socket.destroy());
    socket.on('connect', () => socket.write(
      Buffer.from(`GET ${target} HTTP/1.1\r\nHost: 127.0.0.1\r\n${headers}Connection: close\r\n\r\n`,
                  'latin1')));
    socket.on('data', (chunk) => { reply += chunk.toString('latin1'); });
    socket.on('error', () => {});
    socket.on('close', () => {
      const match = /^HTTP\/1\.1 (\d{3})/.exec(reply);
      resolve(match ? Number(match[1]) : 0);
    });
  });
}

// A browser with a new, empty profile, removed again by close(); `options` go to Playwright.
async function launch(executablePath, options = {}) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'kelta-chromium-'));
  const isRoot = typeof process.getuid === 'function' && process.getuid() === 0;
  const context = await chromium.launchPersistentContext(profile, {
    executablePath,
    headless: true,
    // Chromium will not start as root inside its sandbox; everyone else keeps it.
    chromiumSandbox: !isRoot,
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync'],
    viewport: { width: 1400, height: 1100 },
    acceptDownloads: true,
    ...options,
  });
  return {
    context,
    profile,
    close: async () => {
      await context.close();
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}

// The PC's screen on a page: pixels and input in screen coordinates.
class Screen {
  constructor(page) {
    this.page = page;
  }

  async box() {
    return this.page.locator('#screen').boundingBox();
  }

  // The page point at the middle of screen pixel (x, y).
  async point(x, y) {
    const b = await this.box();
    return { x: b.x + (x + 0.5) * b.width / 640, y: b.y + (y + 0.5) * b.height / 480 };
  }

  // Pixels of the PC's screen as the page holds them to show.
  async pixel(x, y) {
    return this.page.evaluate(([px, py]) => {
      const data = window.kelta.framePixels(px, py, 1, 1);
      return [data[0], data[1], data[2]];
    }, [x, y]);
  }

  // Colours seen along a grid over a rectangle: how many differ tells whether it holds a
  // picture or text.
  async colorsIn(x1, y1, x2, y2, step) {
    return this.page.evaluate(([a, b, c, d, s]) => {
      const data = window.kelta.framePixels(a, b, c - a + 1, d - b + 1);
      const seen = new Set();
      for (let y = 0; y <= d - b; y += s) {
        for (let x = 0; x <= c - a; x += s) {
          const i = 4 * (y * (c - a + 1) + x);
          seen.add((data[i] << 16) | (data[i + 1] << 8) | data[i + 2]);
        }
      }
      return seen.size;
    }, [x1, y1, x2, y2, step]);
  }

  async waitFor(what, predicate, timeoutMs = 15000) {
    const end = Date.now() + timeoutMs;
    for (;;) {
      if (await predicate()) return;
      if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
      await this.page.waitForTimeout(50);
    }
  }

  // Fails unless the predicate holds on every look over the time: for what must stay, not
  // appear.
  async expectStays(what, predicate, timeoutMs) {
    const end = Date.now() + timeoutMs;
    do {
      if (!(await predicate())) throw new Error(`${what} did not stay`);
      await this.page.waitForTimeout(50);
    } while (Date.now() < end);
  }

  async move(x, y, steps = 1) {
    const p = await this.point(x, y);
    await this.page.mouse.move(p.x, p.y, { steps });
  }

  // The PC draws its pointer into the picture: move it below the canvas before looking.
  async park() {
    await this.move(250, 470);
  }

  // A click as a person makes one: the pointer comes to rest first and the button stays down
  // for a good tenth of a second. The program's loops poll, some only now and then (a tool's
  // paced keyboard step reads the clock for 80 ms), and a shorter click can fall between
  // two mouse reads, as it could on the PC.
  async click(x, y, button = 'left') {
    await this.move(x, y);
    await this.page.waitForTimeout(100);
    await this.page.mouse.down({ button });
    await this.page.waitForTimeout(150);
    await this.page.mouse.up({ button });
    await this.page.waitForTimeout(100);
  }

  // A key held long enough for the program's polling loop to act on it once.
  async key(name, holdMs = 80) {
    await this.page.keyboard.down(name);
    await this.page.waitForTimeout(holdMs);
    await this.page.keyboard.up(name);
    await this.page.waitForTimeout(80);
  }

  async type(text) {
    for (const ch of text) await this.key(ch, 30);
  }
}

// A PNG as Chromium writes its screenshots (8-bit RGB or RGBA, not interlaced), decoded to
// { width, height, channels, data }.
function decodePng(png) {
  const zlib = require('zlib');
  let offset = 8;
  let width = 0;
  let height = 0;
  let channels = 0;
  const parts = [];
  while (offset < png.length) {
    const length = png.readUInt32BE(offset);
    const type = png.toString('latin1', offset + 4, offset + 8);
    const body = png.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[12] !== 0) throw new Error('an 8-bit, plain PNG was expected');
      channels = { 2: 3, 6: 4 }[body[9]];
      if (!channels) throw new Error(`PNG colour type ${body[9]}`);
    } else if (type === 'IDAT') {
      parts.push(body);
    }
    offset += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(parts));
  const stride = width * channels;
  const data = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const out = y * stride;
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? data[out + i - channels] : 0;
      const b = y > 0 ? data[out - stride + i] : 0;
      const c = y > 0 && i >= channels ? data[out - stride + i - channels] : 0;
      let v = line[i];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c;
        const pa = Math.abs(p - a);
        const pb = Math.abs(p - b);
        const pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      data[out + i] = v & 255;
    }
  }
  return { width, height, channels, data };
}

// Canvas cell (c, r): the middle of its interior, and its pixel in the real-size view.
const cellPoint = (c, r) => [14 * c + 23, 14 * r + 8];
const realPixel = (c, r) => [572 + c, 55 + r];
// Palette swatch of colour n, at a corner clear of its key label.
const swatchPoint = (n) => [500 + 30 * (n % 4), 262 + 30 * Math.floor(n / 4)];

const same = (a, b) => a[0] === b[0] && a[1] === b[1] && a[2] === b[2];

const WHITE = [255, 255, 255];

// The intro, then a key: the editor's main screen with a white icon and its palette.
async function startEditor(screen) {
  // The intro: a picture of many colours appears on the grey screen.
  await screen.waitFor('the intro', async () => (await screen.colorsIn(0, 0, 639, 479, 7)) >= 5);
  await screen.key('Space');
  await screen.waitFor('the main screen', async () =>
    same(await screen.pixel(...cellPoint(10, 10)), WHITE) &&
    same(await screen.pixel(...swatchPoint(15)), WHITE) &&
    !same(await screen.pixel(...swatchPoint(1)), await screen.pixel(...swatchPoint(4))));
}

// The file selector is open: its file window is white where the canvas has a grid line.
async function selectorOpen(screen) {
  return same(await screen.pixel(114, 351), WHITE) && same(await screen.pixel(300, 351), WHITE);
}

// Keys for the selector only once its first pass has run: that pass waits for the release of
// any key already down (the one that opened it), so an early key would be swallowed. The page
// answers only while the program sleeps, so an empty event queue seen from here means the
// program has taken the release and slept since.
async function waitForSelector(screen) {
  await screen.waitFor('the file selector', () => selectorOpen(screen));
  await screen.waitFor('the keys taken by the selector', () =>
    screen.page.evaluate(() => window.kelta.pending() === 0));
}

// S or L, then a name typed into the selector's name field and Enter.
async function chooseByName(screen, key, name) {
  await screen.key(key);
  await waitForSelector(screen);
  await screen.key('f'); // into the name field
  // The name field's magenta text cursor: the field is being edited.
  const magenta = await screen.pixel(...swatchPoint(5));
  await screen.waitFor('the name field cursor', async () => same(await screen.pixel(162, 80), magenta));
  await screen.type(name.toLowerCase());
  await screen.key('Enter');
}

async function cellIs(screen, c, r, color) {
  return same(await screen.pixel(...cellPoint(c, r)), color) &&
         same(await screen.pixel(...realPixel(c, r)), color);
}

async function expectCell(screen, c, r, color, what) {
  await screen.waitFor(`${what}: cell (${c}, ${r}) in ${color}`, () => cellIs(screen, c, r, color));
}

// The paths kept in the browser's store for drive C:, read straight from IndexedDB.
function storedPaths(p) {
  return p.evaluate(() => new Promise((resolve, reject) => {
    const open = indexedDB.open('/kelta');
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const keys = open.result.transaction('FILE_DATA').objectStore('FILE_DATA').getAllKeys();
      keys.onsuccess = () => {
        open.result.close();
        resolve(keys.result.map(String).sort());
      };
    };
  }));
}

// Files put into the store behind the page's back: { path: bytes }.
function storeFiles(p, files) {
  return p.evaluate((list) => new Promise((resolve, reject) => {
    const open = indexedDB.open('/kelta');
    open.onsuccess = () => {
      const tx = open.result.transaction('FILE_DATA', 'readwrite');
      for (const [key, bytes] of list) {
        tx.objectStore('FILE_DATA').put({ timestamp: new Date(), mode: 0o100666,
                                          contents: new Uint8Array(bytes) }, key);
      }
      tx.oncomplete = () => { open.result.close(); resolve(); };
      tx.onerror = () => reject(tx.error);
    };
  }), Object.entries(files).map(([key, bytes]) => [key, Array.from(bytes)]));
}

// One file through the page's Upload button; resolves to the status line once it changed and
// storage is in step.
async function uploadFile(page, name, buffer) {
  const before = await page.textContent('#status');
  await page.setInputFiles('#upload', { name, mimeType: 'application/octet-stream', buffer });
  await page.waitForFunction((b) => document.getElementById('status').textContent !== b, before);
  await page.evaluate(() => window.kelta.settled());
  return page.textContent('#status');
}

// ---- Pictures of other layouts, made here: a PNG encoded by hand, icon files around it ----

function crc32(bytes) {
  let crc = 0xffffffff;
  for (const byte of bytes) {
    crc ^= byte;
    for (let k = 0; k < 8; ++k) crc = crc & 1 ? 0xedb88320 ^ (crc >>> 1) : crc >>> 1;
  }
  return (crc ^ 0xffffffff) >>> 0;
}

// A PNG from its header fields and its filtered rows (each row's filter byte included).
function pngOf(width, height, depth, colorType, raw, chunks = []) {
  const zlib = require('zlib');
  const chunk = (type, data) => {
    const head = Buffer.alloc(8);
    head.writeUInt32BE(data.length, 0);
    head.write(type, 4, 'latin1');
    const crc = Buffer.alloc(4);
    crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
    return Buffer.concat([head, data, crc]);
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([depth, colorType, 0, 0, 0], 8);
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
                        chunk('IHDR', header),
                        ...chunks.map(([type, data]) => chunk(type, Buffer.from(data))),
                        chunk('IDAT', zlib.deflateSync(raw)), chunk('IEND', Buffer.alloc(0))]);
}

// An icon file of the given images (PNGs or bitmaps), each entry saying 32 x 32.
function iconOfImages(images) {
  const head = Buffer.alloc(6 + 16 * images.length);
  head.writeUInt16LE(1, 2);
  head.writeUInt16LE(images.length, 4);
  let offset = head.length;
  images.forEach((image, i) => {
    const at = 6 + 16 * i;
    head.set([32, 32, 0, 0], at);
    head.writeUInt16LE(1, at + 4);
    head.writeUInt16LE(32, at + 6);
    head.writeUInt32LE(image.length, at + 8);
    head.writeUInt32LE(offset, at + 12);
    offset += image.length;
  });
  return Buffer.concat([head, ...images]);
}

// Runs a test's steps in order, each printed as "ok - NAME" or "not ok - NAME"; the first
// failure takes a screenshot and ends the run, since later steps build on earlier ones.
async function runSteps(page, steps, failureShot) {
  let passed = 0;
  let failed = 0;
  for (const { name, run } of steps) {
    try {
      await run();
      passed += 1;
      console.log(`ok - ${name}`);
    } catch (err) {
      failed += 1;
      console.log(`not ok - ${name}\n  ${String(err.stack || err).replace(/\n/g, '\n  ')}`);
      await page.screenshot({ path: failureShot }).catch(() => {});
      console.log(`  screenshot: ${failureShot}`);
      break;
    }
  }
  return { passed, failed };
}

module.exports = { REPO, findChromium, serve, rawStatus, launch, decodePng, Screen, cellPoint, realPixel,
                   swatchPoint, same, WHITE, startEditor, selectorOpen, waitForSelector, chooseByName,
                   cellIs, expectCell, storedPaths, storeFiles, uploadFile, crc32, pngOf, iconOfImages,
                   runSteps };
