// The maker's worker: each message is one run of tessaro-rds (tessaro-rds.js
// and tessaro-rds.wasm) in a module instance of its own, its files in that
// instance's memory, so nothing of a run outlives it. The wasm code is
// compiled once.
'use strict';
importScripts('tessaro-rds.js');

let compiled = null;

function compile() {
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

async function run(files, args) {
  const wasm = await compile();
  const errors = [];
  const printed = [];
  let status = null;
  const module = await TessaroRds({
    print: (text) => printed.push(text),
    // A line as a terminal leaves it: the progress that tessaro-rds
    // redraws with \r and ESC [K gone, only what was written last kept.
    printErr: (text) => {
      const line = text.slice(text.lastIndexOf('\r') + 1).replace(/\x1b\[K/g, '');
      if (line) errors.push(line);
    },
    onExit: (code) => { status = code; },
    instantiateWasm: (imports, done) => {
      WebAssembly.instantiate(wasm, imports).then((instance) => done(instance));
      return {};
    },
  });
  const FS = module.FS;
  FS.mkdir('/run');
  FS.chdir('/run');
  for (const [name, bytes] of Object.entries(files)) {
    if (!name || name.includes('/') || name === '.' || name === '..') throw new Error(name + ': a file name without folders');
    FS.writeFile('/run/' + name, bytes);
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
  // --help, --version: what they print.
  if (output === null) return { bytes: new TextEncoder().encode(printed.map((t) => t + '\n').join('')), notes: errors };
  // Emscripten's umask leaves the files it made unreadable.
  FS.chmod('/run/' + output, 0o644);
  return { bytes: FS.readFile('/run/' + output), notes: errors };
}

self.onmessage = async (e) => {
  const { id, files, args } = e.data;
  try {
    const { bytes, notes } = await run(files, args);
    self.postMessage({ id, ok: true, bytes, notes }, [bytes.buffer]);
  } catch (err) {
    self.postMessage({ id, ok: false, message: String((err && err.message) || err) });
  }
};
