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

// ---- PNG output, compressed here: tessaro-rds writes its PNG files with
// stored deflate blocks (the page's build has no zlib); the browser's own
// deflate (CompressionStream) packs the same rows, so the pixels are
// tessaro-rds's while the bytes differ from the command line's.
// The rows inside a zlib stream of stored blocks, or null for any other.
function storedContents(z) {
  if (z.length < 2 || (z[0] & 0x0f) !== 8) return null;
  const parts = [];
  let at = 2, total = 0;
  for (;;) {
    if (at + 5 > z.length || (z[at] & 6) !== 0) return null;
    const final = z[at] & 1, len = z[at + 1] | (z[at + 2] << 8);
    if (at + 5 + len > z.length) return null;
    parts.push(z.subarray(at + 5, at + 5 + len));
    total += len;
    at += 5 + len;
    if (final) break;
  }
  const raw = new Uint8Array(total);
  let o = 0;
  for (const p of parts) { raw.set(p, o); o += p.length; }
  return raw;
}

const IDAT_PIECE = 1 << 18;

async function compressedPng(png) {
  const view = new DataView(png.buffer, png.byteOffset, png.byteLength);
  const before = [], after = [], idat = [];
  let at = 8, idatBytes = 0;
  while (at + 12 <= png.length) {
    const len = view.getUint32(at), type = String.fromCharCode(...png.subarray(at + 4, at + 8));
    const whole = png.subarray(at, at + 12 + len);
    if (type === 'IDAT') { idat.push(png.subarray(at + 8, at + 8 + len)); idatBytes += len; }
    else (idat.length ? after : before).push(whole);
    at += 12 + len;
  }
  const z = new Uint8Array(idatBytes);
  let o = 0;
  for (const p of idat) { z.set(p, o); o += p.length; }
  const raw = storedContents(z);
  if (!raw) return png;
  const packed = new Uint8Array(await new Response(new Blob([raw]).stream()
    .pipeThrough(new CompressionStream('deflate'))).arrayBuffer());
  const pieces = [png.subarray(0, 8), ...before];
  for (let p = 0; p < packed.length; p += IDAT_PIECE) pieces.push(pngChunk('IDAT', packed.subarray(p, p + IDAT_PIECE)));
  pieces.push(...after);
  const out = new Uint8Array(pieces.reduce((n, p) => n + p.length, 0));
  o = 0;
  for (const p of pieces) { out.set(p, o); o += p.length; }
  return out;
}

const PNG_SIGNATURE = [137, 80, 78, 71, 13, 10, 26, 10];
const isPng = (b) => b.length > 8 && PNG_SIGNATURE.every((v, i) => b[i] === v);

// The bands' parts end to end: the picture's file (a PNG's image data
// then packed, which also gives its stream the checksum of all the rows).
function joined(parts) {
  const out = new Uint8Array(parts.reduce((n, p) => n + p.length, 0));
  let at = 0;
  for (const p of parts) { out.set(p, at); at += p.length; }
  return out;
}

self.onmessage = async (e) => {
  const { id, files, args, band, wasm, join } = e.data;
  const progress = (done, total) => self.postMessage({ id, progress: { done, total } });
  const heapBytes = () => (memory ? memory.buffer.byteLength : 0);
  try {
    if (join) {
      let bytes = joined(join);
      if (isPng(bytes)) bytes = await compressedPng(bytes);
      self.postMessage({ id, ok: true, joined: true, bytes }, [bytes.buffer]);
      return;
    }
    const made = await run(files, args, progress, band, wasm);
    const heap = heapBytes();
    let bytes = made.bytes;
    // A band's part is packed once joined.
    if (!made.taken && isPng(bytes) && typeof CompressionStream === 'function') bytes = await compressedPng(bytes);
    self.postMessage({ id, ok: true, bytes, notes: made.notes, taken: made.taken, heapBytes: heap }, [bytes.buffer]);
  } catch (err) {
    self.postMessage({ id, ok: false, joined: !!join, message: String((err && err.message) || err), heapBytes: heapBytes() });
  }
};
