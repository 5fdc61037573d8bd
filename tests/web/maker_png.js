// The maker reads PNG depth maps and pattern pictures as native tessaro-rds
// does (every colour type, 16 bits whole, interlaced, its messages for
// damage), refuses pictures beyond the limits before taking memory for
// them, and writes compressed PNG files with native's pixels.
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const { pngChunk: chunk } = require('./png_chunk');

const SIGNATURE = Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]);
const ADAM7 = [[0, 0, 8, 8], [4, 0, 8, 8], [0, 4, 4, 8], [2, 0, 4, 4], [0, 2, 2, 4], [1, 0, 2, 2], [0, 1, 1, 2]];

// A PNG of w x h whose sample c of pixel (x, y) is value(x, y, c), for
// colour type `colour` at `depth` bits, interlaced or not, rows under
// filters 0..4 in turn.
function pngOf(w, h, { colour = 0, depth = 8, interlaced = false, palette = null, value, extra = [] }) {
  const channels = { 0: 1, 2: 3, 3: 1, 4: 2, 6: 4 }[colour], bits = channels * depth, bpp = Math.max(1, bits >> 3);
  const scan = [];
  const rows = (x0, y0, dx, dy) => {
    const pw = w > x0 ? Math.ceil((w - x0) / dx) : 0, ph = h > y0 ? Math.ceil((h - y0) / dy) : 0;
    if (!pw || !ph) return;
    const n = Math.ceil(pw * bits / 8);
    let prior = Buffer.alloc(n);
    for (let r = 0; r < ph; r++) {
      const row = Buffer.alloc(n), y = y0 + r * dy;
      for (let i = 0; i < pw; i++)
        for (let c = 0; c < channels; c++) {
          const v = value(x0 + i * dx, y, c), at = (i * channels + c) * depth;
          if (depth === 16) row.writeUInt16BE(v, at >> 3);
          else if (depth === 8) row[at >> 3] = v;
          else row[at >> 3] |= v << (8 - depth - (at & 7));
        }
      const f = r % 5, out = Buffer.alloc(n + 1);
      out[0] = f;
      for (let i = 0; i < n; i++) {
        const a = i >= bpp ? row[i - bpp] : 0, b = prior[i], c = i >= bpp ? prior[i - bpp] : 0;
        const pa = Math.abs(b - c), pb = Math.abs(a - c), pc = Math.abs(a + b - 2 * c);
        const pred = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][f];
        out[i + 1] = (row[i] - pred) & 255;
      }
      scan.push(out);
      prior = row;
    }
  };
  if (interlaced) for (const p of ADAM7) rows(...p);
  else rows(0, 0, 1, 1);
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(w); ihdr.writeUInt32BE(h, 4); ihdr[8] = depth; ihdr[9] = colour; ihdr[12] = interlaced ? 1 : 0;
  const z = zlib.deflateSync(Buffer.concat(scan));
  const idat = [];
  for (let at = 0; at < z.length; at += 8000) idat.push(chunk('IDAT', z.subarray(at, at + 8000)));
  return Buffer.concat([SIGNATURE, chunk('IHDR', ihdr), ...extra, ...(palette ? [chunk('PLTE', palette)] : []), ...idat,
                        chunk('IEND', Buffer.alloc(0))]);
}

// The same file with one chunk's bytes changed (its CRC left as it was).
function withBadCrc(png, type) {
  const out = Buffer.from(png);
  for (let p = 8; p < out.length;) {
    const len = out.readUInt32BE(p);
    if (out.toString('latin1', p + 4, p + 8) === type) { out[p + 8 + (len >> 1)] ^= 0x10; return out; }
    p += 12 + len;
  }
  throw new Error('no ' + type + ' chunk');
}

// A PNG header claiming w x h and `zeros` of compressed zeros after it.
function claimingPng(w, h, depth, zeros) {
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(w); ihdr.writeUInt32BE(h, 4); ihdr[8] = depth;
  return Buffer.concat([SIGNATURE, chunk('IHDR', ihdr), chunk('IDAT', zlib.deflateSync(Buffer.alloc(zeros))),
                        chunk('IEND', Buffer.alloc(0))]);
}

async function run(browser, url, t) {
  const { check, openMaker, makeAsNative, runRds, depthSamples } = t;
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'tessaro-maker-png-'));
  const w = 200, h = 140, d = depthSamples(w, h);
  const at = (x, y) => d[y * w + x];
  const palette = Buffer.alloc(16 * 3);
  for (let i = 0; i < 16; i++) { palette[3 * i] = i * 17; palette[3 * i + 1] = 255 - i * 9; palette[3 * i + 2] = (i * 53) & 255; }
  const files = {
    'g8.png': pngOf(w, h, { value: (x, y) => at(x, y) >> 8 }),
    'g16.png': pngOf(w, h, { depth: 16, value: (x, y) => at(x, y) }),
    'rgb.png': pngOf(w, h, { colour: 2, value: (x, y, c) => ((at(x, y) >> 8) + 40 * c) & 255 }),
    'ga16.png': pngOf(w, h, { colour: 4, depth: 16, value: (x, y, c) => (c ? 1234 : at(x, y)) }),
    'pal.png': pngOf(w, h, { colour: 3, depth: 4, palette, value: (x, y) => at(x, y) >> 12 }),
    'i16.png': pngOf(w, h, { depth: 16, interlaced: true, value: (x, y) => at(x, y) }),
    'ipal.png': pngOf(w, h, { colour: 3, depth: 8, interlaced: true, palette, value: (x, y) => (at(x, y) >> 12) & 15 }),
    'g2.png': pngOf(w, h, { depth: 2, value: (x, y) => at(x, y) >> 14 }),
    'pat.png': pngOf(45, 33, { colour: 6, value: (x, y, c) => (x * 11 + y * 5 + c * 70) & 255 }),
  };
  files['crc.png'] = withBadCrc(files['g16.png'], 'IDAT');
  files['palcrc.png'] = withBadCrc(files['pal.png'], 'PLTE');
  files['cut.png'] = files['g16.png'].subarray(0, files['g16.png'].length >> 1);
  files['ipalcut.png'] = files['ipal.png'].subarray(0, files['ipal.png'].length - 300);
  files['wide.png'] = claimingPng(70000, 10, 8, 100);
  files['bomb.png'] = claimingPng(2, 2, 8, 20 << 20);
  files['huge.png'] = claimingPng(60000, 60000, 16, 1000);
  for (const [n, b] of Object.entries(files)) fs.writeFileSync(path.join(tmp, n), b);

  const maker = await openMaker(browser, url);
  const cases = [
    ['8-bit grey PNG', ['--size=300x200', 'g8.png', 'o.tga']],
    ['16-bit grey PNG, all 16 bits', ['--size=300x200', 'g16.png', 'o.tga']],
    ['2 x 2 pixels over 20 MB of zeros: read to the rows\' end', ['--size=300x200', 'bomb.png', 'o.tga']],
    ['RGB PNG', ['--size=300x200', 'rgb.png', 'o.tga']],
    ['16-bit grey and alpha PNG', ['--size=300x200', 'ga16.png', 'o.tga']],
    ['4-bit palette PNG', ['--size=300x200', 'pal.png', 'o.tga']],
    ['interlaced 16-bit PNG', ['--size=300x200', 'i16.png', 'o.tga']],
    ['interlaced palette PNG', ['--size=300x200', 'ipal.png', 'o.tga']],
    ['2-bit grey PNG', ['--size=300x200', 'g2.png', 'o.tga']],
    ['a pattern picture as RGBA PNG', ['--size=300x200', '--pattern=pat.png', 'g16.png', 'o.tga']],
    ['a PNG depth map for the classic engine', ['--kind=16', 'ipal.png', 'o.tga']],
    ['PNG out, compressed', ['--size=320x200', '--pattern=colour', 'g16.png', 'o.png']],
  ];
  for (const [what, args] of cases) {
    const r = await makeAsNative(maker, tmp, files, what, args);
    if (r && args[args.length - 1] === 'o.png') {
      const stored = 320 * 200 * 3;
      check('maker: its PNG files are compressed', r.bytes.length < stored / 2, r.bytes.length + ' bytes');
    }
  }
  const bad = [
    ['a bad checksum in the image data', ['--size=300x200', 'crc.png', 'o.tga']],
    ['a bad checksum in the palette', ['--size=300x200', 'palcrc.png', 'o.tga']],
    ['a PNG cut short', ['--size=300x200', 'cut.png', 'o.tga']],
    ['an interlaced PNG cut short', ['--size=300x200', 'ipalcut.png', 'o.tga']],
    ['a PNG beyond the side limit', ['--size=300x200', 'wide.png', 'o.tga']],
    ['a small file claiming 60000 x 60000', ['--size=300x200', 'huge.png', 'o.tga']],
  ];
  for (const [what, args] of bad) {
    const n = runRds(tmp, args);
    const r = await maker.make(files, args);
    check('maker: ' + what + ' rejects with tessaro-rds\'s message', n.status !== 0 && r.message === n.message,
          'page: ' + (r.message || 'made a file') + '; native: ' + n.message);
  }
  // Refused from its header: the run's memory stays where a small run's
  // does (a picture held whole would grow it).
  const heap = await maker.page.evaluate(async (small, huge) => {
    await window.tessaro.make({ 'g.png': new Uint8Array(small) }, ['--size=300x200', 'g.png', 'o.tga']);
    const baseline = window.tessaro.lastRun().heapBytes;
    try { await window.tessaro.make({ 'huge.png': new Uint8Array(huge) }, ['--size=300x200', 'huge.png', 'o.tga']); }
    catch (e) { /* refused, as above */ }
    return { baseline, huge: window.tessaro.lastRun().heapBytes };
  }, Array.from(files['g8.png']), Array.from(files['huge.png']));
  check('maker: a picture beyond the limits takes no memory', heap.baseline > 0 && heap.huge <= heap.baseline,
        (heap.huge >> 20) + ' MB of wasm memory at the end of the run, ' + (heap.baseline >> 20) + ' MB after a small one');
  // Progress: the rows made, as they are made, up to all of them.
  const progress = await maker.page.evaluate(async (bytes) => {
    const seen = [];
    await window.tessaro.make({ 'g.png': new Uint8Array(bytes) }, ['--size=1920x1080', 'g.png', 'o.tga'],
                              { onProgress: (done, total) => seen.push([done, total]) });
    return seen;
  }, Array.from(files['g16.png']));
  const last = progress[progress.length - 1] || [];
  check('maker: onProgress hears the rows made, up to all of them',
        progress.length >= 1 && last[0] === 1080 && last[1] === 1080 && progress.every((p, i) => !i || p[0] >= progress[i - 1][0]),
        JSON.stringify(progress.slice(-3)));
  const after = await maker.make(files, ['--size=200x150', 'g8.png', 'o.tga']);
  check('maker: after hostile files the next run works', !!after.bytes, after.message);
  check('maker: no errors on the page after PNG files', maker.errors.length === 0, maker.errors.join('; '));
  await maker.page.close();
}

module.exports = { run, pngOf };
