#!/usr/bin/env node
// Serves the browser build of Kelta on 127.0.0.1 only: a plain static server that knows the
// .wasm type and answers only for regular files whose real path (symlinks followed) lies
// inside its directory. A bad request gets a 400 or 404; nothing a client sends ends the
// server. Responses carry an ETag (a reload revalidates instead of refetching) and are
// gzipped when the client accepts it.
// Usage: node tools/serve-web.js [DIR] [PORT]   (PORT 0 picks a free one; default 8080)
'use strict';

const crypto = require('crypto');
const http = require('http');
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');

const root = path.resolve(process.argv[2] || path.join(__dirname, '..', 'web'));
const port = Number(process.argv[3] === undefined ? 8080 : process.argv[3]);
const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.css': 'text/css; charset=utf-8',
  '.png': 'image/png',
  '.ico': 'image/x-icon',
};
const COMPRESSIBLE = new Set(['.html', '.js', '.wasm', '.css']);
const MAX_CACHED_BYTES = 16 << 20; // bigger files are streamed as they are
// A client that sends requests without reading the answers is cut off once this many answers
// wait for it, rather than having every pipelined request and its answer kept in memory.
const MAX_PIPELINED = 16;
// Connections one address may hold at once (a browser opens six). Those that send nothing
// stay until Node's header timeout: a shorter one would answer 408 on the connections a
// browser opens ahead of its requests, and fail the page it then asks for on them.
const MAX_CONNECTIONS_PER_CLIENT = 32;

if (!fs.existsSync(path.join(root, 'index.html'))) {
  console.error(`${root} has no index.html: run \`make web\` first`);
  process.exit(1);
}
const realRoot = fs.realpathSync(root);

// The bytes, tag and gzipped bytes of a file, kept while its size and time are unchanged.
const cache = new Map();

function loadEntry(file, stat) {
  const key = `${stat.size}-${stat.mtimeMs}`;
  const known = cache.get(file);
  if (known && known.key === key) return known;
  const bytes = fs.readFileSync(file);
  const entry = {
    key,
    bytes,
    etag: '"' + crypto.createHash('sha256').update(bytes).digest('base64url').slice(0, 22) + '"',
    gzipped: COMPRESSIBLE.has(path.extname(file)) ? zlib.gzipSync(bytes, { level: 9 }) : null,
  };
  cache.set(file, entry);
  return entry;
}

function fail(response, status, text) {
  if (response.headersSent) {
    response.destroy();
    return;
  }
  response.writeHead(status, { 'Content-Type': 'text/plain; charset=utf-8' }).end(text + '\n');
}

// The served file for a request target, or null: only the path of an origin-form target,
// decoded once, with no NUL byte and nothing that leaves the directory.
function fileFor(target) {
  if (!target.startsWith('/') || target.startsWith('//')) return null;
  const raw = target.split('?')[0].split('#')[0];
  let name;
  try {
    name = decodeURIComponent(raw);
  } catch (err) {
    return null;
  }
  if (name.includes('\0') || name.includes('\\')) return null;
  if (name.split('/').some((part) => part === '..')) return null;
  if (name.endsWith('/')) name += 'index.html';
  const file = path.resolve(root, '.' + name);
  if (!file.startsWith(root + path.sep)) return null;
  return file;
}

// Whether the client takes gzip: listed (or matched by "*") with a quality above 0.
function acceptsGzip(header) {
  let gzip = null;
  let any = null;
  for (const part of String(header || '').split(',')) {
    const [coding, ...params] = part.split(';').map((t) => t.trim().toLowerCase());
    let quality = 1;
    for (const param of params) {
      const q = /^q=([0-9.]+)$/.exec(param);
      if (q) quality = Number(q[1]);
    }
    if (coding === 'gzip' || coding === 'x-gzip') gzip = Math.max(gzip || 0, quality);
    else if (coding === '*') any = quality;
  }
  const quality = gzip !== null ? gzip : any;
  return quality !== null && quality > 0;
}

// If-None-Match: "*" or one of the tags, strong or weak, names what is served.
function matchesTag(header, etag) {
  const tags = String(header || '').split(',').map((t) => t.trim());
  return tags.includes('*') || tags.includes(etag) || tags.includes('W/' + etag);
}

function inside(real) {
  return real.startsWith(realRoot + path.sep);
}

async function answer(request, response) {
  if (request.method !== 'GET' && request.method !== 'HEAD') {
    response.writeHead(405, { Allow: 'GET, HEAD' }).end();
    return;
  }
  const file = fileFor(request.url || '');
  if (!file) {
    fail(response, 400, 'Bad request');
    return;
  }
  let real;
  let stat;
  try {
    real = await fs.promises.realpath(file);
    stat = await fs.promises.stat(real);
  } catch (err) {
    fail(response, 404, 'Not found');
    return;
  }
  if (!inside(real) || !stat.isFile()) {
    fail(response, 404, 'Not found');
    return;
  }
  const headers = {
    'Content-Type': TYPES[path.extname(real)] || 'application/octet-stream',
    // Kept, but checked with the server on every load: a rebuilt program is picked up at once.
    'Cache-Control': 'no-cache',
    'X-Content-Type-Options': 'nosniff',
  };
  if (stat.size > MAX_CACHED_BYTES) {
    headers['Content-Length'] = stat.size;
    response.writeHead(200, headers);
    if (request.method === 'HEAD') {
      response.end();
      return;
    }
    const stream = fs.createReadStream(real);
    stream.on('error', () => response.destroy());
    stream.pipe(response);
    return;
  }
  const entry = loadEntry(real, stat);
  headers.ETag = entry.etag;
  if (entry.gzipped) headers.Vary = 'Accept-Encoding';
  if (matchesTag(request.headers['if-none-match'], entry.etag)) {
    response.writeHead(304, headers).end();
    return;
  }
  let body = entry.bytes;
  if (entry.gzipped && acceptsGzip(request.headers['accept-encoding'])) {
    body = entry.gzipped;
    headers['Content-Encoding'] = 'gzip';
  }
  headers['Content-Length'] = body.length;
  response.writeHead(200, headers);
  response.end(request.method === 'HEAD' ? undefined : body);
}

const unanswered = new WeakMap(); // socket -> its requests not answered yet
const server = http.createServer((request, response) => {
  const socket = request.socket;
  const waiting = (unanswered.get(socket) || 0) + 1;
  unanswered.set(socket, waiting);
  if (waiting > MAX_PIPELINED) {
    socket.destroy();
    return;
  }
  response.on('close', () => unanswered.set(socket, unanswered.get(socket) - 1));
  response.on('error', () => {}); // a client gone mid-answer
  answer(request, response).catch((err) => {
    console.error(`serve-web: ${request.method} ${JSON.stringify(request.url)}: ${err.message}`);
    fail(response, 500, 'Server error');
  });
});
const connections = new Map(); // remote address -> open connections
server.on('connection', (socket) => {
  const from = socket.remoteAddress;
  const count = (connections.get(from) || 0) + 1;
  if (count > MAX_CONNECTIONS_PER_CLIENT) {
    socket.destroy();
    return;
  }
  connections.set(from, count);
  socket.on('close', () => {
    const left = connections.get(from) - 1;
    if (left > 0) connections.set(from, left);
    else connections.delete(from);
  });
});
// A request the HTTP parser rejects (a raw NUL, a broken header) ends that connection only.
server.on('clientError', (err, socket) => {
  if (socket.writable) socket.end('HTTP/1.1 400 Bad Request\r\nConnection: close\r\n\r\n');
  else socket.destroy();
});

server.listen(port, '127.0.0.1', () => {
  console.log(`Serving ${root} at http://127.0.0.1:${server.address().port}/`);
});
for (const signal of ['SIGINT', 'SIGTERM']) process.on(signal, () => server.close(() => process.exit(0)));
