// The page's stereogram maker beside the native tessaro-rds --jobs=1, in
// one run: a 3840x2160 stereogram from a 16-bit depth map (as PNG and as
// PGM) into a Targa file, and into a PNG file from the PNG, made in the
// page by one worker and by several workers on bands, rounds interleaved
// with the native runs; min and median of each, as ratios, the load
// average, and the longest gap between animation frames on the page while
// the workers make it.
//   node bench/web_maker.js NATIVE_BUILD_DIR WEB_BUILD_DIR [RUNS] [WORKERS]
// WORKERS: the several workers' number (the page's own choice without it).
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const { spawnSync } = require('child_process');
const h = require('../tests/web/harness');

const [nativeDir, webDir] = process.argv.slice(2, 4).map((p) => path.resolve(p));
const runs = Number(process.argv[4] || 5);
const asked = process.argv[5] ? Number(process.argv[5]) : undefined;
const W = 3840, H = 2160;

function depthPgm(w, hgt) {
  const body = Buffer.alloc(2 * w * hgt);
  for (let y = 0; y < hgt; y++)
    for (let x = 0; x < w; x++) {
      const r = Math.hypot(x - w / 2, y - hgt / 2) / (hgt / 2);
      body.writeUInt16BE(Math.round(Math.max(0, 1 - r * r) * 60000), 2 * (y * w + x));
    }
  return Buffer.concat([Buffer.from(`P5\n${w} ${hgt}\n65535\n`), body]);
}

// Enough of Node's Buffer for depthPgm, in the page.
function browserBuffer() {
  window.BrowserBuffer = {
    alloc: (n) => {
      const b = new Uint8Array(n);
      b.writeUInt16BE = (v, at) => { b[at] = v >> 8; b[at + 1] = v & 255; };
      return b;
    },
    from: (text) => new TextEncoder().encode(text),
    concat: (parts) => {
      const out = new Uint8Array(parts.reduce((n, p) => n + p.length, 0));
      let at = 0;
      for (const p of parts) { out.set(p, at); at += p.length; }
      return out;
    },
  };
}

const median = (a) => a.slice().sort((x, y) => x - y)[a.length >> 1];

// The same depth map as a 16-bit grey PNG.
function depthPng(pgm, w, hgt) {
  const { pngOf } = require('../tests/web/maker_png');
  const at = pgm.length - 2 * w * hgt;
  return pngOf(w, hgt, { depth: 16, value: (x, y) => pgm.readUInt16BE(at + 2 * (y * w + x)) });
}

(async () => {
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'tessaro-maker-bench-'));
  const depth = depthPgm(W, H);
  fs.writeFileSync(path.join(tmp, 'd.pgm'), depth);
  const png = depthPng(depth, W, H);
  fs.writeFileSync(path.join(tmp, 'd.png'), png);
  // The page fetches the PNG from the server, beside the page.
  const served = path.join(webDir, 'bench-depth.png');
  fs.writeFileSync(served, png);
  const size = '--size=' + W + 'x' + H;
  const kinds = [
    { what: '16-bit PNG into Targa', args: [size, '--pattern=colour', 'd.png', 'o.tga'] },
    { what: '16-bit PGM into Targa', args: [size, '--pattern=colour', 'd.pgm', 'o.tga'] },
    { what: '16-bit PNG into PNG', args: [size, '--pattern=colour', 'd.png', 'o.png'] },
  ];
  const native = (a) => {
    const t = process.hrtime.bigint();
    const r = spawnSync(path.join(nativeDir, 'tessaro-rds'), ['--jobs=1', ...a], { cwd: tmp });
    if (r.status !== 0) throw new Error('native: ' + r.stderr);
    return Number(process.hrtime.bigint() - t) / 1e6;
  };
  const server = await h.startServer(webDir);
  const browser = await h.startBrowser();
  try {
    const page = await browser.newPage();
    await page.goto(server.url + 'maker.html');
    await page.evaluate(browserBuffer);
    await page.waitForFunction(() => window.tessaro && window.tessaro.make);
    const workers = await page.evaluate(async (makeDepth, w, hgt, asked) => {
      // The same depth map, made here (a 16 MB argument would cost more than the make).
      window.benchFiles = { 'd.pgm': new Uint8Array(new Function('Buffer', 'return ' + makeDepth)(BrowserBuffer)(w, hgt)),
                            'd.png': new Uint8Array(await (await fetch('bench-depth.png')).arrayBuffer()) };
      window.benchGap = 0;
      // Every worker started and its engine compiled once.
      await window.tessaro.make(window.benchFiles, ['--size=640x480', 'd.pgm', 'o.tga'], { workers: asked });
      return window.tessaro.makeWorkers(asked);
    }, depthPgm.toString(), W, H, asked);
    // One make in the page; the longest frame gap is kept for several workers.
    const inPage = (args, n) => page.evaluate(async (args, n) => {
      let last = performance.now(), going = true, gap = 0;
      const frame = (t) => { gap = Math.max(gap, t - last); last = t; if (going) requestAnimationFrame(frame); };
      requestAnimationFrame(frame);
      const t0 = performance.now();
      await window.tessaro.make(window.benchFiles, args, { workers: n });
      const took = performance.now() - t0;
      going = false;
      if (n !== 1) window.benchGap = Math.max(window.benchGap, gap);
      return took;
    }, args, n);
    const times = kinds.map(() => ({ native: [], one: [], several: [] }));
    const loads = [];
    for (let i = 0; i < runs; i++) {
      for (const [k, kind] of kinds.entries()) {
        times[k].native.push(native(kind.args));
        times[k].one.push(await inPage(kind.args, 1));
        times[k].several.push(await inPage(kind.args, workers));
      }
      loads.push(os.loadavg()[0]);
    }
    const gap = await page.evaluate(() => window.benchGap);
    const min = (a) => Math.min(...a);
    console.log(`figure  ${W}x${H}, colour dots, ${runs} rounds (native, one worker, ${workers} workers interleaved); ` +
                `the depth PNG ${png.length} bytes; load average ${min(loads).toFixed(1)}-${Math.max(...loads).toFixed(1)} ` +
                `on ${os.cpus().length} cores`);
    for (const [k, kind] of kinds.entries()) {
      const t = times[k];
      const row = (name, a) => `${name} ${median(a).toFixed(0)} ms (min ${min(a).toFixed(0)}), ` +
                               `ratio ${(median(a) / median(t.native)).toFixed(2)} (min ${(min(a) / min(t.native)).toFixed(2)})`;
      console.log(`figure  ${kind.what}: native --jobs=1 ${median(t.native).toFixed(0)} ms (min ${min(t.native).toFixed(0)}); ` +
                  `page, ${row('one worker', t.one)}; ${row(workers + ' workers', t.several)}`);
    }
    console.log(`figure  longest gap between animation frames while ${workers} workers made them: ${gap.toFixed(0)} ms`);
  } finally {
    fs.rmSync(served, { force: true });
    await h.stopBrowser(browser);
    h.stopServer(server);
    fs.rmSync(tmp, { recursive: true, force: true });
  }
})().catch((e) => { console.error(e); process.exit(1); });
