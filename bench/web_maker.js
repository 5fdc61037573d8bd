// The page's stereogram maker beside the native tessaro-rds --jobs=1, in
// one run: a 3840x2160 stereogram from a 16-bit depth map, as PNG (all
// five filters, zlib's deflate) and as PGM, the median of a few makes
// each, as ratios; and the longest gap between animation frames on the
// page while the maker works. The page makes it in one worker (several
// workers on bands are not there: see docs/ARCHITECTURE.md).
//   node bench/web_maker.js NATIVE_BUILD_DIR WEB_BUILD_DIR [RUNS]
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const { spawnSync } = require('child_process');
const h = require('../tests/web/harness');

const [nativeDir, webDir] = process.argv.slice(2, 4).map((p) => path.resolve(p));
const runs = Number(process.argv[4] || 3);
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
  const args = ['--size=' + W + 'x' + H, '--pattern=colour', 'd.pgm', 'o.tga'];
  const pngArgs = ['--size=' + W + 'x' + H, '--pattern=colour', 'd.png', 'o.tga'];
  const nativeTimes = (a) => {
    const times = [];
    for (let i = 0; i < runs; i++) {
      const t = process.hrtime.bigint();
      const r = spawnSync(path.join(nativeDir, 'tessaro-rds'), ['--jobs=1', ...a], { cwd: tmp });
      if (r.status !== 0) throw new Error('native: ' + r.stderr);
      times.push(Number(process.hrtime.bigint() - t) / 1e6);
    }
    return times;
  };
  const native = nativeTimes(args), nativePng = nativeTimes(pngArgs);
  const server = await h.startServer(webDir);
  const browser = await h.startBrowser();
  try {
    const page = await browser.newPage();
    await page.goto(server.url + 'maker.html');
    await page.evaluate(browserBuffer);
    await page.waitForFunction(() => window.tessaro && window.tessaro.make);
    const result = await page.evaluate(async (makeDepth, w, hgt, args, pngArgs, runs) => {
      // The same depth map, made here (a 16 MB argument would cost more than the make).
      const files = { 'd.pgm': new Uint8Array(new Function('Buffer', 'return ' + makeDepth)(BrowserBuffer)(w, hgt)),
                      'd.png': new Uint8Array(await (await fetch('bench-depth.png')).arrayBuffer()) };
      await window.tessaro.make(files, ['--size=64x48', 'd.pgm', 'o.tga']).catch(() => {});  // compiled once
      let gap = 0;
      const timed = async (a) => {
        const times = [];
        for (let i = 0; i < runs; i++) {
          let last = performance.now(), going = true;
          const frame = (t) => { gap = Math.max(gap, t - last); last = t; if (going) requestAnimationFrame(frame); };
          requestAnimationFrame(frame);
          const t0 = performance.now();
          await window.tessaro.make(files, a);
          times.push(performance.now() - t0);
          going = false;
        }
        return times;
      };
      const pgm = await timed(args), png = await timed(pngArgs);
      return { pgm, png, gap };
    }, depthPgm.toString(), W, H, args, pngArgs, runs);
    for (const [what, page, nat] of [['16-bit PNG', result.png, nativePng], ['16-bit PGM', result.pgm, native]]) {
      const n = median(nat), p = median(page);
      console.log(`figure  ${W}x${H} from a ${what} (${what.endsWith('PNG') ? png.length + ' bytes' : 'raw'}): page ` +
                  `${p.toFixed(0)} ms (one worker), native --jobs=1 ${n.toFixed(0)} ms, ratio ${(p / n).toFixed(2)} ` +
                  `(medians of ${runs})`);
    }
    console.log(`figure  longest gap between animation frames during the makes: ${result.gap.toFixed(0)} ms`);
  } finally {
    fs.rmSync(served, { force: true });
    await h.stopBrowser(browser);
    h.stopServer(server);
    fs.rmSync(tmp, { recursive: true, force: true });
  }
})().catch((e) => { console.error(e); process.exit(1); });
