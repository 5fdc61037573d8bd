// The maker's worker (web/rds_worker.js as built) run in Node, outside the
// browser: a stereogram of some megabytes written row by row into the
// run's in-memory file is copied about once as it grows, not over and
// over, and its bytes are the native program's.
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const vm = require('vm');

// A worker's global scope in a context of its own, over the web build's
// files; `big` counts the Uint8Arrays of 1 MB or more made by length
// there, which is how a growing in-memory file takes its room.
function workerScope(webDir) {
  const posted = [];
  const scope = {
    console, performance, setTimeout, clearTimeout, TextEncoder, TextDecoder,
    location: { href: 'file://' + webDir + '/' },
    postMessage: (m) => posted.push(m),
    fetch: async (name) => {
      const bytes = fs.readFileSync(path.join(webDir, name));
      return { ok: true, arrayBuffer: async () => bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.length) };
    },
  };
  scope.self = scope;
  scope.importScripts = (...names) =>
    names.forEach((name) => vm.runInContext(fs.readFileSync(path.join(webDir, name), 'utf8'), scope));
  vm.createContext(scope);
  vm.runInContext(`
    WebAssembly.compileStreaming = undefined;  // fetch above answers with bytes
    var big = 0;
    Uint8Array = new Proxy(Uint8Array, {
      construct(made, args) {
        if (typeof args[0] === 'number' && args[0] >= 1 << 20) ++big;
        return Reflect.construct(made, args);
      },
    });`, scope);
  scope.importScripts('rds_worker.js');
  return { scope, posted };
}

async function make(worker, files, args) {
  worker.posted.length = 0;
  worker.scope.onmessage({ data: { id: 1, files, args } });
  for (let i = 0; i < 2000 && !worker.posted.some((m) => 'ok' in m); i++) await new Promise((r) => setTimeout(r, 5));
  return worker.posted.find((m) => 'ok' in m) || { ok: false, message: 'no answer' };
}

async function run(webDir, t) {
  const { check, runRds, greyTarga, depthSamples } = t;
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'tessaro-maker-files-'));
  try {
    const w = 160, h = 120;
    const depth = greyTarga(w, h, depthSamples(w, h));
    fs.writeFileSync(path.join(tmp, 'd.tga'), depth);
    const args = ['--size=1600x1200', '--pattern=colour', 'd.tga', 'o.tga'];
    const native = runRds(tmp, args);
    const want = fs.readFileSync(path.join(tmp, 'o.tga'));
    const worker = workerScope(webDir);
    await make(worker, { 'd.tga': depth }, ['--size=64x48', 'd.tga', 'o.tga']);  // compiled once
    vm.runInContext('big = 0', worker.scope);
    const r = await make(worker, { 'd.tga': depth }, args);
    const big = vm.runInContext('big', worker.scope);
    const same = r.ok && native.status === 0 && Buffer.compare(Buffer.from(r.bytes), want) === 0;
    check('maker worker: a 1600x1200 stereogram has the native bytes', same, r.message || native.message);
    // Doubling from 1 MB to the file's size takes a few steps (log2 of the
    // size in MB, and one more), and the file is read out once; growing by
    // an eighth at a time takes some fifteen.
    const most = Math.log2(want.length / (1 << 20)) + 3;
    check('maker worker: the output file grows by doubling, not an eighth at a time', r.ok && big <= most,
          big + ' arrays of 1 MB or more for a file of ' + want.length + ' bytes, ' + Math.floor(most) + ' at most');
  } finally {
    fs.rmSync(tmp, { recursive: true, force: true });
  }
}

module.exports = { run };
