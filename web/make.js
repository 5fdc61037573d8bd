// window.tessaro.make(files, args, { onNote, onProgress }): a run of
// tessaro-rds in a Web Worker. `files` maps names to Uint8Array contents,
// `args` is the command line (input and output names included); it
// resolves to the output file's bytes (a PNG output compressed) or rejects
// with tessaro-rds's one-line message. onNote gets the lines tessaro-rds
// wrote to its error output on a run that succeeded (reveal's confidence,
// notes); onProgress(done, total) hears the rows (or frames) made as they
// are made.
// window.tessaro.lastRun() tells what the last finished run took:
// { heapBytes } of wasm memory.
// window.tessaro.cancelMake() ends every run under way; they reject with
// "cancelled".
'use strict';

(function () {
  let worker = null;
  const pending = new Map();
  let nextId = 1;
  let last = { heapBytes: 0 };

  function theWorker() {
    if (!worker) {
      worker = new Worker('rds_worker.js');
      worker.onmessage = (e) => {
        const p = pending.get(e.data.id);
        if (!p) return;
        if (e.data.progress) {
          if (p.onProgress) p.onProgress(e.data.progress.done, e.data.progress.total);
          return;
        }
        pending.delete(e.data.id);
        last = { heapBytes: e.data.heapBytes || 0 };
        if (e.data.ok) {
          if (p.onNote) for (const line of e.data.notes || []) p.onNote(line);
          p.resolve(e.data.bytes);
        }
        else p.reject(new Error(e.data.message));
      };
      worker.onerror = (e) => {
        const message = 'the maker stopped: ' + (e.message || 'an error in its worker');
        e.preventDefault();
        stop(message);
      };
    }
    return worker;
  }

  // The worker goes with everything it held; a new one starts with the
  // next run.
  function stop(message) {
    if (worker) worker.terminate();
    worker = null;
    for (const p of pending.values()) p.reject(new Error(message));
    pending.clear();
  }

  function make(files, args, { onNote, onProgress } = {}) {
    return new Promise((resolve, reject) => {
      if (!Array.isArray(args) || !args.every((a) => typeof a === 'string')) {
        reject(new Error('the arguments are a list of strings'));
        return;
      }
      const id = nextId++;
      pending.set(id, { resolve, reject, onNote, onProgress: typeof onProgress === 'function' ? onProgress : null });
      theWorker().postMessage({ id, files: files || {}, args });
    });
  }

  window.tessaro = Object.assign(window.tessaro || {}, { make, cancelMake: () => stop('cancelled'),
                                                         lastRun: () => Object.assign({}, last) });
})();
