// window.tessaro.make(files, args): a run of tessaro-rds in a Web Worker.
// `files` maps names to Uint8Array contents, `args` is the command line
// (input and output names included); it resolves to the output file's
// bytes or rejects with tessaro-rds's one-line message.
// A third argument { onNote } gets the lines tessaro-rds wrote to its
// error output on a run that succeeded (reveal's confidence, notes).
// window.tessaro.cancelMake() ends every run under way; they reject with
// "cancelled".
'use strict';

(function () {
  let worker = null;
  const pending = new Map();
  let nextId = 1;

  function theWorker() {
    if (!worker) {
      worker = new Worker('rds_worker.js');
      worker.onmessage = (e) => {
        const p = pending.get(e.data.id);
        if (!p) return;
        pending.delete(e.data.id);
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

  function make(files, args, { onNote } = {}) {
    return new Promise((resolve, reject) => {
      if (!Array.isArray(args) || !args.every((a) => typeof a === 'string')) {
        reject(new Error('the arguments are a list of strings'));
        return;
      }
      const id = nextId++;
      pending.set(id, { resolve, reject, onNote });
      theWorker().postMessage({ id, files: files || {}, args });
    });
  }

  window.tessaro = Object.assign(window.tessaro || {}, { make, cancelMake: () => stop('cancelled') });
})();
