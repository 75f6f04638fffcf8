// The page server against clients that misbehave: what it compresses and revalidates by the
// request's own headers, and the bounds it keeps on a client that sends without reading or
// opens connections it never uses.
// Usage: node tests/web/server_test.js WEB_DIR
'use strict';

const assert = require('assert/strict');
const fs = require('fs');
const net = require('net');
const path = require('path');
const { serve, rawStatus } = require('./lib');

let server;

// One request's status and headers, sent as written.
function rawHead(target, headers) {
  return new Promise((resolve) => {
    const socket = net.connect(server.port, '127.0.0.1');
    let reply = '';
    socket.setTimeout(5000, () => socket.destroy());
    socket.on('connect', () => socket.write(
      `GET ${target} HTTP/1.1\r\nHost: 127.0.0.1\r\n${headers}Connection: close\r\n\r\n`));
    socket.on('data', (chunk) => { reply += chunk.toString('latin1'); });
    socket.on('error', () => {});
    socket.on('close', () => {
      const head = reply.slice(0, reply.indexOf('\r\n\r\n'));
      const status = Number((/^HTTP\/1\.1 (\d{3})/.exec(head) || [0, 0])[1]);
      const encoding = (/\r\ncontent-encoding: *(\S+)/i.exec(head) || [null, ''])[1];
      const etag = (/\r\netag: *(\S+)/i.exec(head) || [null, ''])[1];
      resolve({ status, encoding, etag });
    });
  });
}

function memoryMb(pid) {
  return Number(/VmRSS:\s+(\d+)/.exec(fs.readFileSync(`/proc/${pid}/status`, 'utf8'))[1]) / 1024;
}

function openFiles(pid) {
  return fs.readdirSync(`/proc/${pid}/fd`).length;
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

const steps = [];
const step = (name, run) => steps.push({ name, run });

step('gzip goes only where the client takes it', async () => {
  const cases = [['gzip', 'gzip'], ['gzip;q=0', ''], ['gzip; q=0.0', ''], ['gzip;q=0.5', 'gzip'],
                 ['deflate, gzip;q=0', ''], ['*', 'gzip'], ['*;q=0', ''], ['identity', ''],
                 ['*;q=0, gzip', 'gzip'], ['GZIP', 'gzip']];
  for (const [accept, expected] of cases) {
    const { status, encoding } = await rawHead('/kelta.wasm', `Accept-Encoding: ${accept}\r\n`);
    assert.equal(status, 200, accept);
    assert.equal(encoding, expected, `Accept-Encoding: ${accept}`);
  }
});

step('If-None-Match: * and a known tag revalidate; another tag does not', async () => {
  const { etag } = await rawHead('/index.html', '');
  assert.ok(etag);
  for (const [tags, status] of [['*', 304], [etag, 304], [`"other", W/${etag}`, 304], ['"other"', 200]]) {
    assert.equal(await rawStatus(server.port, '/index.html', `If-None-Match: ${tags}\r\n`), status, tags);
  }
});

step('a client that pipelines requests and reads no answer is cut off, in bounded memory',
     async () => {
  const before = memoryMb(server.process.pid);
  const socket = net.connect(server.port, '127.0.0.1');
  socket.pause(); // reads nothing, until the end below
  let closed = false;
  let answers = 0;
  socket.on('error', () => {});
  socket.on('close', () => { closed = true; });
  socket.on('data', (chunk) => { answers += chunk.toString('latin1').split('HTTP/1.1 200').length - 1; });
  await new Promise((resolve) => socket.on('connect', resolve));
  socket.write('GET /kelta.wasm HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept-Encoding: gzip\r\n\r\n'.repeat(20000));
  let peak = before;
  for (let i = 0; i < 20; ++i) {
    await sleep(100);
    peak = Math.max(peak, memoryMb(server.process.pid));
  }
  // Reading now, the client finds a few answers and the connection ended.
  socket.resume();
  for (let i = 0; i < 50 && !closed; ++i) await sleep(100);
  assert.ok(closed, 'the server closed the connection');
  assert.ok(answers < 100, `${answers} of 20000 answers were kept for the client`);
  assert.ok(peak - before < 32, `memory grew from ${before.toFixed(1)} to ${peak.toFixed(1)} MB`);
  assert.equal(await rawStatus(server.port, '/'), 200);
});

step('connections one client holds are bounded, and the server goes on answering', async () => {
  const files = openFiles(server.process.pid);
  const sockets = [];
  for (let i = 0; i < 400; ++i) {
    const socket = net.connect(server.port, '127.0.0.1');
    socket.on('error', () => {});
    socket.on('connect', () => socket.write('GET / HTTP/1.1\r\n')); // and never the rest
    sockets.push(socket);
  }
  await sleep(1000);
  const held = openFiles(server.process.pid) - files;
  for (const socket of sockets) socket.destroy();
  assert.ok(held <= 40, `the server holds ${held} more files for 400 half-open connections`);
  await sleep(200);
  assert.equal(await rawStatus(server.port, '/'), 200);
});

async function main() {
  const webDir = path.resolve(process.argv[2] || path.join(__dirname, '..', '..', 'web'));
  server = await serve(webDir);
  let failed = 0;
  try {
    for (const { name, run } of steps) {
      try {
        await run();
        console.log(`ok - ${name}`);
      } catch (err) {
        failed += 1;
        console.log(`not ok - ${name}\n  ${String(err.stack || err).replace(/\n/g, '\n  ')}`);
      }
    }
    assert.equal(server.process.exitCode, null, 'the server is still running');
  } finally {
    server.stop();
  }
  console.log(`${steps.length - failed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
}

main().catch((err) => {
  console.error(err);
  process.exit(1);
});
