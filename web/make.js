// window.tessaro.make(files, args, { onNote, onProgress, workers }): a run
// of tessaro-rds in Web Workers. `files` maps names to Uint8Array contents,
// `args` is the command line (input and output names included); it
// resolves to the output file's bytes or rejects
// with tessaro-rds's one-line message. onNote gets the lines tessaro-rds
// wrote to its error output on a run that succeeded (reveal's confidence,
// notes); onProgress(done, total) hears the rows (or frames) made as they
// are made. `workers` is how many workers share a stereogram out, each
// making a band of its rows (1: one worker makes it all; by default one
// per core the browser tells of, at most kMostWorkers). Runs that are not
// one stereogram (classic pictures, reveals, animations, --help) are made
// by the first worker alone.
// window.tessaro.makeWorkers(workers) tells how many workers a run with
// that option would use.
// window.tessaro.lastRun() tells what the last finished run took:
// { heapBytes } of wasm memory (the most any of its workers took).
// window.tessaro.cancelMake() ends every run under way; they reject with
// "cancelled".
'use strict';

(function () {
  // Past a few workers every one mostly decodes the depth map again.
  const kMostWorkers = 6;
  // Each worker's engine reserves its own address space for up to 4 GB.
  const kMostAsked = 16;
  // The most bytes of files each worker gets as a copy of its own.
  const kMostCopied = 8 << 20;
  const pool = [];
  const waiting = [];  // runs not started yet, in order
  let current = null;  // the run under way
  let nextId = 1;
  let last = { heapBytes: 0 };
  let compiled = null;  // the engine, compiled once here and handed to every worker

  function compile() {
    if (!compiled && WebAssembly.compileStreaming) {
      compiled = WebAssembly.compileStreaming(fetch('tessaro-rds.wasm')).catch(() => null);
    }
    return compiled || Promise.resolve(null);
  }

  function workerCount(asked) {
    if (asked !== undefined) return Math.max(1, Math.min(kMostAsked, Math.floor(Number(asked)) || 1));
    return Math.max(1, Math.min(kMostWorkers, navigator.hardwareConcurrency || 1));
  }

  function worker(i) {
    while (pool.length <= i) {
      const w = new Worker('rds_worker.js');
      const index = pool.length;
      w.onmessage = (e) => heard(index, e.data);
      w.onerror = (e) => {
        const message = 'the maker stopped: ' + (e.message || 'an error in its worker');
        e.preventDefault();
        stop(message);
      };
      pool.push(w);
    }
    return pool[i];
  }

  // Every worker goes with everything it held; new ones start with the
  // next run.
  function endWorkers() {
    for (const w of pool) w.terminate();
    pool.length = 0;
  }

  function stop(message) {
    endWorkers();
    const runs = current ? [current, ...waiting] : waiting.slice();
    current = null;
    waiting.length = 0;
    for (const r of runs) r.reject(new Error(message));
  }

  function finish(heapBytes) {
    last = { heapBytes };
    current = null;
    startNext();
  }

  function fail(run, message) {
    // The other bands' workers are stopped: they would only make rows no
    // one takes (and say the same again).
    if (run.count > 1) endWorkers();
    finish(Math.max(0, ...run.heap));
    run.reject(new Error(message));
  }

  function heard(index, data) {
    const run = current;
    if (!run || data.id !== run.id) return;
    if (data.progress) {
      run.progress[index] = data.progress;
      // Each band tells of its own rows (from the moment the picture's
      // size is known): the picture's are their sum.
      const told = run.progress.filter(Boolean);
      if (run.onProgress) run.onProgress(told.reduce((n, p) => n + p.done, 0), told.reduce((n, p) => n + p.total, 0));
      return;
    }
    if (data.joined) {
      if (data.ok) {
        finish(Math.max(0, ...run.heap));
        run.resolve(data.bytes);
      } else fail(run, data.message);
      return;
    }
    run.heap[index] = data.heapBytes || 0;
    if (!data.ok) {
      fail(run, data.message);
      return;
    }
    run.replies[index] = data;
    if (run.replies.filter(Boolean).length < run.count) return;
    const first = run.replies[0];
    if (run.onNote) for (const line of first.notes || []) run.onNote(line);
    if (!first.taken) {
      // Not cut: the first worker made all of it.
      finish(Math.max(0, ...run.heap));
      run.resolve(first.bytes);
      return;
    }
    const parts = run.replies.map((r) => r.bytes);
    pool[0].postMessage({ id: run.id, join: parts }, parts.map((p) => p.buffer));
  }

  async function startNext() {
    if (current || !waiting.length) return;
    const run = waiting.shift();
    current = run;
    const wasm = await compile();
    if (current !== run) return;  // cancelled meanwhile
    // Several workers get big files as Blobs: copied once here, and each
    // worker reads its own copy on its own thread (a structured copy of a
    // 16 MB depth map for each of them holds up the page some 20 ms a
    // worker). Reading a Blob costs the workers more (about 100 ms for
    // 16 MB, four at once), so small files go as they are.
    let files = run.files;
    const bytes = Object.values(files).reduce((n, f) => n + (f.byteLength || f.size || 0), 0);
    if (run.count > 1 && bytes > kMostCopied) {
      files = {};
      for (const [name, bytes] of Object.entries(run.files)) files[name] = bytes instanceof Blob ? bytes : new Blob([bytes]);
    }
    for (let i = 0; i < run.count; i++) {
      const band = run.count > 1 ? { index: i, count: run.count } : null;
      worker(i).postMessage({ id: run.id, files, args: run.args, band, wasm });
    }
  }

  function make(files, args, { onNote, onProgress, workers } = {}) {
    return new Promise((resolve, reject) => {
      if (!Array.isArray(args) || !args.every((a) => typeof a === 'string')) {
        reject(new Error('the arguments are a list of strings'));
        return;
      }
      const count = workerCount(workers);
      waiting.push({ id: nextId++, files: files || {}, args, count, resolve, reject, onNote,
                     onProgress: typeof onProgress === 'function' ? onProgress : null,
                     progress: new Array(count).fill(null), replies: new Array(count).fill(null),
                     heap: new Array(count).fill(0) });
      startNext();
    });
  }

  window.tessaro = Object.assign(window.tessaro || {}, { make, cancelMake: () => stop('cancelled'),
                                                         lastRun: () => Object.assign({}, last),
                                                         makeWorkers: (asked) => workerCount(asked) });
})();
