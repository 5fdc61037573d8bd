// Several workers on bands of rows: the joined picture is native
// tessaro-rds's, whatever the number of workers (more than the picture has
// rows too); cancelling stops every worker; damage that the bands' workers
// find rejects the run once, with native's message, and stops the others.
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const { pngOf } = require('./maker_png');

// The maker's workers as the browser counts them, once they settle.
async function workersSettle(page, want) {
  for (let i = 0; i < 50; i++) {
    const n = page.workers().length;
    if (want(n)) return n;
    await new Promise((r) => setTimeout(r, 100));
  }
  return page.workers().length;
}

async function run(browser, url, { check, openMaker, makeAsNative, runRds, depthSamples, greyTarga }) {
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'tessaro-bands-'));
  const w = 240, h = 160, d = depthSamples(w, h);
  const png16 = pngOf(w, h, { depth: 16, value: (x, y) => d[y * w + x] });
  // Cut inside its image data: every band's worker reads on to the end and finds it.
  const cut = png16.subarray(0, png16.length - 400);
  const files = { 'd.tga': greyTarga(w, h, d), 'd16.png': png16, 'cut.png': cut };
  for (const [n, b] of Object.entries(files)) fs.writeFileSync(path.join(tmp, n), b);
  const maker = await openMaker(browser, url);
  const cases = [
    ['three workers, 16-bit PNG into PNG, colour dots, oversampling', 3,
     ['--size=333x211', '--pattern=colour', '--oversample=2', 'd16.png', 'o.png']],
    ['seven workers, super colours, bottom guides, levels', 7,
     ['--size=301x150', '--kind=super', '--guides=bottom', '--levels=12', 'd.tga', 'o.tga']],
    ['sixteen workers for a picture of five rows', 16, ['--size=200x5', 'd16.png', 'o.png']],
  ];
  for (const [what, workers, args] of cases) await makeAsNative(maker, tmp, files, 'bands: ' + what, args, { workers });

  // Cancelled while four workers make their bands: none of them is left.
  const page = maker.page;
  const going = page.evaluate((tga) => {
    window.bandsCancelled = window.tessaro.make({ 'd.tga': new Uint8Array(tga) },
                                                ['--size=6000x4000', '--oversample=4', 'd.tga', 'o.tga'], { workers: 4 })
      .then(() => 'finished', (e) => e.message);
  }, Array.from(files['d.tga']));
  await going;
  const before = await workersSettle(page, (n) => n >= 4);
  await page.evaluate(() => window.tessaro.cancelMake());
  const cancelled = await page.evaluate(() => window.bandsCancelled);
  const after = await workersSettle(page, (n) => n === 0);
  check('bands: cancel stops every worker', before >= 4 && after === 0 && cancelled === 'cancelled',
        `${before} workers making, ${after} after the cancel; the run: ${cancelled}`);

  // Damage found by the bands' workers: one rejection, native's message,
  // the workers stopped, and the next run made.
  const native = runRds(tmp, ['--size=400x300', 'cut.png', 'o.tga']);
  const failed = await page.evaluate(async (bytes) => {
    const seen = [];
    const p = window.tessaro.make({ 'cut.png': new Uint8Array(bytes) }, ['--size=400x300', 'cut.png', 'o.tga'], { workers: 4 });
    p.then(() => seen.push('made'), (e) => seen.push(e.message));
    await p.catch(() => {});
    await new Promise((r) => setTimeout(r, 300));
    return seen;
  }, Array.from(cut));
  const left = await workersSettle(page, (n) => n === 0);
  check('bands: damage rejects once with native\'s message and stops the workers',
        native.status !== 0 && failed.length === 1 && failed[0] === native.message && left === 0,
        JSON.stringify(failed) + '; native: ' + native.message + '; ' + left + ' workers left');
  await makeAsNative(maker, tmp, files, 'bands: the run after a failed one', ['--size=300x200', 'd.tga', 'o.tga'], { workers: 4 });
  check('bands: no errors on the page', maker.errors.length === 0, maker.errors.join('; '));
  await page.close();
  fs.rmSync(tmp, { recursive: true, force: true });
}

module.exports = { run };
