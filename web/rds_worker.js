// The maker's worker: each message is one run of tessaro-rds (tessaro-rds.js
// and tessaro-rds.wasm) in a module instance of its own, its files in that
// instance's memory, so nothing of a run outlives it. The wasm code is
// compiled once (or handed over compiled by the page).
// A run may be asked for one band of the picture's rows ({ index, count }):
// when the engine takes it, the file it writes is that band's part, which
// the page joins with the others' (a `join` message: the parts in order,
// made into the file here).
'use strict';
importScripts('png_chunk.js', 'tessaro-rds.js');

let compiled = null;

function compile(given) {
  if (given && !compiled) compiled = Promise.resolve(given);
  if (!compiled) {
    compiled = fetch('tessaro-rds.wasm').then((r) => {
      if (!r.ok) throw new Error('tessaro-rds.wasm could not be loaded (' + r.status + ')');
      return WebAssembly.compileStreaming ? WebAssembly.compileStreaming(r)
                                          : r.arrayBuffer().then((b) => WebAssembly.compile(b));
    });
  }
  return compiled;
}

// The output is the last argument that names a file (not an option, not
// standard output), as on the command line.
function outputName(args) {
  for (let i = args.length - 1; i >= 0; i--) {
    const a = args[i];
    if (a === '-o') throw new Error('-o DIR is not for the page: name one output');
    if (a !== '-' && !a.startsWith('-')) return a;
  }
  return null;
}

// The run's wasm memory, for the page's look at what a run took.
let memory = null;

// The in-memory files grow by doubling. Emscripten's own rule grows a file
// past 1 MB by an eighth at a time, copying it whole each time: a 4K
// stereogram written row by row was copied some thirty times, a quarter of
// the run. Doubling copies it about once in all; past 64 MB a file grows by
// 64 MB at a time, so that a big one keeps little spare room.
const FILE_STEP_MOST = 64 << 20;

function growFilesByDoubling(FS) {
  const memfs = FS.filesystems && FS.filesystems.MEMFS;
  if (!memfs || typeof memfs.expandFileStorage !== 'function') return;
  memfs.expandFileStorage = (node, wanted) => {
    const had = node.contents ? node.contents.length : 0;
    if (had >= wanted >>> 0) return;
    const capacity = Math.max(wanted >>> 0, had + Math.min(had, FILE_STEP_MOST), 256);
    const old = node.contents;
    node.contents = new Uint8Array(capacity);
    if (node.usedBytes > 0) node.contents.set(old.subarray(0, node.usedBytes), 0);
  };
}

async function run(files, args, onProgress, band, given) {
  const wasm = await compile(given);
  const errors = [];
  const printed = [];
  let status = null;
  let taken = false;
  const module = await TessaroRds({
    band,
    onBandTaken: () => { taken = true; },
    print: (text) => printed.push(text),
    // A line as a terminal leaves it: the progress that tessaro-rds
    // redraws with \r and ESC [K gone, only what was written last kept.
    printErr: (text) => {
      const line = text.slice(text.lastIndexOf('\r') + 1).replace(/\x1b\[K/g, '');
      if (line) errors.push(line);
    },
    onExit: (code) => { status = code; },
    onProgress,
    instantiateWasm: (imports, done) => {
      WebAssembly.instantiate(wasm, imports).then((instance) => {
        memory = instance.exports.memory || Object.values(instance.exports).find((e) => e instanceof WebAssembly.Memory);
        done(instance);
      });
      return {};
    },
  });
  const FS = module.FS;
  growFilesByDoubling(FS);
  FS.mkdir('/run');
  FS.chdir('/run');
  for (const [name, bytes] of Object.entries(files)) {
    if (!name || name.includes('/') || name === '.' || name === '..') throw new Error(name + ': a file name without folders');
    const blob = typeof Blob === 'function' && bytes instanceof Blob;
    FS.writeFile('/run/' + name, blob ? new Uint8Array(await bytes.arrayBuffer()) : bytes);
  }
  const output = outputName(args);
  try {
    const r = module.callMain(args.slice());
    if (status === null) status = r;
  } catch (e) {
    if (!(e && e.name === 'ExitStatus')) throw e;
    status = e.status;
  }
  if (status !== 0) {
    const line = errors.find((t) => t.startsWith('tessaro-rds: ')) || errors[0] || 'tessaro-rds ended with status ' + status;
    throw new Error(line);
  }
  // A later band of a run that is not cut: the first band's run makes it all.
  if (band && band.index > 0 && !taken) return { bytes: new Uint8Array(0), notes: [], taken };
  // --help, --version: what they print.
  if (output === null) return { bytes: new TextEncoder().encode(printed.map((t) => t + '\n').join('')), notes: errors, taken };
  // Emscripten's umask leaves the files it made unreadable.
  FS.chmod('/run/' + output, 0o644);
  return { bytes: FS.readFile('/run/' + output), notes: errors, taken };
}

// ---- The bands' parts joined. Each PNG part (but one that is the whole
// picture) has a chunk of its own after its image data (tessaro-rds's
// PNG writer names it "tsPa"): the Adler-32 of its rows and their length.
// The chunks go, and the stream ends with the Adler-32 of all the rows,
// combined from them, in the last image data chunk.
const ADLER_BASE = 65521;

function adlerCombine(a1, a2, len2) {
  const rem = len2 % ADLER_BASE;
  let a = a1 & 0xffff;
  let b = (rem * a) % ADLER_BASE;
  a += (a2 & 0xffff) + ADLER_BASE - 1;
  b += ((a1 >>> 16) & 0xffff) + ((a2 >>> 16) & 0xffff) + ADLER_BASE - rem;
  a %= ADLER_BASE;
  b %= ADLER_BASE;
  return ((b << 16) | a) >>> 0;
}

function joinedPng(parts) {
  const kept = [parts.subarray(0, 8)];
  let adler = null, lastIdat = -1, at = 8, size = 8;
  const view = new DataView(parts.buffer, parts.byteOffset, parts.byteLength);
  while (at + 12 <= parts.length) {
    const len = view.getUint32(at), type = String.fromCharCode(...parts.subarray(at + 4, at + 8));
    if (type === 'tsPa' && len === 12) {
      const sum = view.getUint32(at + 8), bytes = view.getUint32(at + 12) * 2 ** 32 + view.getUint32(at + 16);
      adler = adler === null ? sum : adlerCombine(adler, sum, bytes);
    } else {
      if (type === 'IDAT') lastIdat = kept.length;
      kept.push(parts.subarray(at, at + 12 + len));
      size += 12 + len;
    }
    at += 12 + len;
  }
  const out = new Uint8Array(size);
  let o = 0, idatAt = -1;
  kept.forEach((p, i) => { if (i === lastIdat) idatAt = o; out.set(p, o); o += p.length; });
  if (adler !== null && idatAt >= 0) {
    const v = new DataView(out.buffer), len = v.getUint32(idatAt);
    v.setUint32(idatAt + 8 + len - 4, adler);
    v.setUint32(idatAt + 8 + len, pngCrc32(out.subarray(idatAt + 4, idatAt + 8 + len)));
  }
  return out;
}

const PNG_SIGNATURE = [137, 80, 78, 71, 13, 10, 26, 10];
const isPng = (b) => b.length > 8 && PNG_SIGNATURE.every((v, i) => b[i] === v);

// The bands' parts end to end: the picture's file.
function joined(parts) {
  const out = new Uint8Array(parts.reduce((n, p) => n + p.length, 0));
  let at = 0;
  for (const p of parts) { out.set(p, at); at += p.length; }
  return isPng(out) ? joinedPng(out) : out;
}

self.onmessage = async (e) => {
  const { id, files, args, band, wasm, join } = e.data;
  const progress = (done, total) => self.postMessage({ id, progress: { done, total } });
  const heapBytes = () => (memory ? memory.buffer.byteLength : 0);
  try {
    if (join) {
      const bytes = joined(join);
      self.postMessage({ id, ok: true, joined: true, bytes }, [bytes.buffer]);
      return;
    }
    const made = await run(files, args, progress, band, wasm);
    const heap = heapBytes();
    const bytes = made.bytes;
    self.postMessage({ id, ok: true, bytes, notes: made.notes, taken: made.taken, heapBytes: heap }, [bytes.buffer]);
  } catch (err) {
    self.postMessage({ id, ok: false, joined: !!join, message: String((err && err.message) || err), heapBytes: heapBytes() });
  }
};
