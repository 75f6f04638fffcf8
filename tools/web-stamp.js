#!/usr/bin/env node
// Makes the linked program and its page one build: a build id (a hash of what the build is
// made of) is written into index.html and sw.js and stamped at the end of kelta.js (a
// comment) and kelta.wasm (a custom section, which the engine skips). The page checks that
// the files it fetched end with its own id, so files of two builds never run together, and a
// file cut short (no stamp at its end) is told from one of another build (another id).
// Usage: node tools/web-stamp.js PAGE_SOURCE_DIR WEB_DIR
'use strict';

const crypto = require('crypto');
const fs = require('fs');
const path = require('path');

const WASM_SECTION = 'kelta-build';
const ID_LENGTH = 16;

function jsStamp(id) {
  return `\n// kelta-build ${id}\n`;
}

// A custom section: id 0, its size, the name's length and the name, then the build id.
function wasmStamp(id) {
  const name = Buffer.from(WASM_SECTION, 'latin1');
  const body = Buffer.concat([Buffer.from([name.length]), name, Buffer.from(id, 'latin1')]);
  return Buffer.concat([Buffer.from([0, body.length]), body]);
}

// The file without the stamp an earlier run of this tool left at its end, if any.
function unstamped(bytes, stampOf) {
  const length = stampOf('0'.repeat(ID_LENGTH)).length;
  if (bytes.length < length) return bytes;
  const id = bytes.toString('latin1', bytes.length - ID_LENGTH - 1, bytes.length);
  for (const candidate of [id.slice(0, ID_LENGTH), id.slice(1)]) {
    const stamp = Buffer.from(stampOf(candidate), 'latin1');
    if (Buffer.compare(bytes.subarray(bytes.length - length), stamp) === 0) {
      return bytes.subarray(0, bytes.length - length);
    }
  }
  return bytes;
}

function writeAtomically(file, bytes) {
  fs.writeFileSync(file + '.tmp', bytes);
  fs.renameSync(file + '.tmp', file);
}

function main() {
  const [source, web] = process.argv.slice(2);
  if (!source || !web) {
    console.error('usage: node tools/web-stamp.js PAGE_SOURCE_DIR WEB_DIR');
    process.exit(2);
  }
  const js = unstamped(fs.readFileSync(path.join(web, 'kelta.js')), jsStamp);
  const wasm = unstamped(fs.readFileSync(path.join(web, 'kelta.wasm')), wasmStamp);
  const page = fs.readFileSync(path.join(source, 'index.html'), 'utf8');
  const worker = fs.readFileSync(path.join(source, 'sw.js'), 'utf8');
  const hash = crypto.createHash('sha256');
  for (const part of [js, wasm, page, worker]) hash.update(part);
  const id = hash.digest('hex').slice(0, ID_LENGTH);
  writeAtomically(path.join(web, 'kelta.js'), Buffer.concat([js, Buffer.from(jsStamp(id), 'latin1')]));
  writeAtomically(path.join(web, 'kelta.wasm'), Buffer.concat([wasm, wasmStamp(id)]));
  writeAtomically(path.join(web, 'index.html'), page.replaceAll('@KELTA_BUILD@', id));
  writeAtomically(path.join(web, 'sw.js'), worker.replaceAll('@KELTA_BUILD@', id));
  console.log(`build ${id}`);
}

main();
