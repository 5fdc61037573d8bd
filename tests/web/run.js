// The browser tests of the web version: node tests/web/run.js NATIVE_BINARY WEB_DIR
// Starts the static server and headless Chromium, runs every test, stops
// both and ends with "N passed, N failed" (status 1 when any failed).
// Figures (time to the title panel, stereogram times, idle CPU) are printed
// on the way.
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const { spawnSync } = require('child_process');
const h = require('./harness');
const { pngChunk } = require('./png_chunk');

const [nativeBinary, webDir] = process.argv.slice(2).map((p) => path.resolve(p));
if (!nativeBinary || !webDir) {
  console.error('usage: node run.js NATIVE_TESSARO WEB_BUILD_DIR');
  process.exit(2);
}
const SCRIPTS = path.join(__dirname, 'scripts');
const pause = (ms) => new Promise((r) => setTimeout(r, ms));

let passed = 0, failed = 0;
function check(name, ok, detail) {
  if (ok) { passed++; console.log('ok      ' + name); }
  else { failed++; console.log('FAILED  ' + name + (detail ? ': ' + detail : '')); }
}

// Plays a script in the page; `onShot` gets each shot's name and screen.
async function playInPage(page, script, onShot) {
  for (const step of h.parseScript(script)) await page.play(step, onShot);
}

function describeDiffs(c) {
  if (!c.diffs.length) return '';
  const d = c.diffs[0];
  return c.diffs.length + ' pixels differ, the first at (' + d.x + ', ' + d.y + '): index ' + d.got + ' instead of ' +
         d.want + (c.unknown ? '; ' + c.unknown + ' pixels of a colour outside the palette' : '');
}

// The native shots of a script, run in the script runner.
function nativeShots(script) {
  const r = h.runNative(nativeBinary, script);
  if (r.status !== 0) throw new Error('the native run ended with status ' + r.status + ': ' + r.stderr);
  return r;
}

// ---------------------------------------------------------------- fixtures
// A 4-bit palette PNG of rings (width x height, palette index = ring), and
// the same picture as a 24-bit Targa, made here independently of the page.
function ringsFixture(width, height) {
  const palette = [];
  for (let i = 0; i < 16; i++) palette.push([i * 17, 255 - i * 13, (i * 40) & 255]);
  const index = (x, y) => Math.floor(Math.hypot(x - width / 2, y - height / 2) / 9) & 15;
  const stride = Math.ceil(width / 2);
  const raw = Buffer.alloc((stride + 1) * height);
  for (let y = 0; y < height; y++) {
    raw[y * (stride + 1)] = y % 5;  // every filter type once in a while
    const row = Buffer.alloc(stride);
    for (let x = 0; x < width; x++) row[x >> 1] |= index(x, y) << (x & 1 ? 0 : 4);
    const prev = Buffer.alloc(stride);
    if (y) for (let x = 0; x < width; x++) prev[x >> 1] |= index(x, y - 1) << (x & 1 ? 0 : 4);
    for (let i = 0; i < stride; i++) {
      const a = i ? row[i - 1] : 0, up = prev[i], c = i ? prev[i - 1] : 0;
      const pa = Math.abs(up - c), pb = Math.abs(a - c), pc = Math.abs(a + up - 2 * c);
      const pred = [0, a, up, (a + up) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? up : c][y % 5];
      raw[y * (stride + 1) + 1 + i] = (row[i] - pred) & 255;
    }
  }
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(width, 0); ihdr.writeUInt32BE(height, 4); ihdr[8] = 4; ihdr[9] = 3;
  const png = Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), pngChunk('IHDR', ihdr),
    pngChunk('PLTE', Buffer.from(palette.flat())), pngChunk('IDAT', zlib.deflateSync(raw)), pngChunk('IEND', Buffer.alloc(0))]);
  const tga = Buffer.alloc(18 + width * height * 3);
  tga[2] = 2; tga.writeUInt16LE(width, 12); tga.writeUInt16LE(height, 14); tga[16] = 24;
  for (let y = 0; y < height; y++)
    for (let x = 0; x < width; x++) {
      const o = 18 + 3 * ((height - 1 - y) * width + x), c = palette[index(x, y)];
      tga[o] = c[2]; tga[o + 1] = c[1]; tga[o + 2] = c[0];
    }
  return { png, tga };
}

// An 8-bit grey Targa: diagonal bands of brightness, rows from the top.
function bandsTarga(width, height) {
  const t = Buffer.alloc(18 + width * height);
  t[2] = 3; t.writeUInt16LE(width, 12); t.writeUInt16LE(height, 14); t[16] = 8; t[17] = 0x20;
  for (let y = 0; y < height; y++) for (let x = 0; x < width; x++) t[18 + y * width + x] = ((x + 2 * y) >> 2) & 255;
  return t;
}

// Script text: a click on a toolbar icon, held while the bar reads it.
const icon = (x, y) => `move ${x} ${y}\npress left\nwait 200\nrelease left\n`;
// The file name field: the old name erased, the new one typed.
const name = (n) => 'key BACKSPACE\n'.repeat(40) + `type ${n}\nkey RETURN\n`;
const loadScript = (n) => 'key ESC\n' + icon(15, 207) + name(n) + 'key N\nkey RETURN\nmove 600 440\nshot loaded.png\n';

// ---------------------------------------------------------------- tests
async function sameScreens(browser, url) {
  const script = fs.readFileSync(path.join(SCRIPTS, 'screens.txt'), 'utf8');
  const native = nativeShots(script);
  const page = await new h.Page(browser, url).open();
  console.log('figure  navigation to the title panel: ' + page.navigatedToTitleMs.toFixed(0) + ' ms');
  await playInPage(page, script, async (file, screen) => {
    const shot = h.readPalettePng(path.join(native.dir, file));
    const c = h.compareScreens(shot, screen);
    check('same screen as the script runner: ' + file, c.diffs.length === 0, describeDiffs(c));
    if (file === 'start.png') {
      // The crosshair over the empty drawing area: the program's own
      // pointer is drawn into the canvas.
      const p = screen.pointer;
      let drawn = 0;
      for (let y = p.y; y < p.y + 16; y++)
        for (let x = p.x; x < p.x + 16; x++)
          if (screen.rgb.subarray(3 * (y * 640 + x), 3 * (y * 640 + x) + 3).join() !== shot.palette[shot.index[y * 640 + x]].join()) drawn++;
      check('the program\'s pointer is drawn on the canvas', p.visible && drawn > 0, drawn + ' pixels');
    }
  });
  check('the program ended after ESC Y', await page.page.evaluate(() => window.tessaro.ended()));
  check('no errors on the page', page.errors.length === 0, page.errors.join('; '));
  await page.close();
}

// A file opened through the page's file input is loaded at once, as the
// native program's LOAD IMAGE loads the same file (a PNG there by its own
// reader, as NAME.PNG), and LOAD IMAGE on the page reads it again.
async function openedFiles(browser, url) {
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'tessaro-open-'));
  const rings = ringsFixture(300, 200);
  const cases = [
    { file: 'Rings picture.png', bytes: rings.png, programName: 'RINGSPIC', nativeName: 'RINGSPIC.PNG', placed: rings.tga },
    { file: 'bands.tga', bytes: bandsTarga(640, 500), programName: 'BANDS', nativeName: 'BANDS.TGA' },
  ];
  for (const c of cases) {
    fs.writeFileSync(path.join(tmp, c.file), c.bytes);
    const nativeDir = fs.mkdtempSync(path.join(os.tmpdir(), 'tessaro-native-'));
    fs.writeFileSync(path.join(nativeDir, c.nativeName), c.bytes);
    const script = loadScript(c.programName) + 'key ESC\nkey Y\n';
    const native = h.runNative(nativeBinary, script, nativeDir);
    if (native.status !== 0) { check('open ' + c.file, false, 'native run: ' + native.stderr); continue; }
    const page = await new h.Page(browser, url).open();
    await page.play({ op: 'key', name: 'ESC' });
    const input = await page.page.$('#open-file');
    const opened = Date.now();
    await input.uploadFile(path.join(tmp, c.file));
    await page.page.waitForFunction((n) => window.tessaro.files().some((f) => f.name === n), { timeout: 10000 },
                                    c.programName + '.TGA');
    // The picture is in once the title names it: a file opened on the page
    // waits no second as LOAD IMAGE does.
    await page.page.waitForFunction((t) => document.title === t, { timeout: 10000 }, 'Tessaro - ' + c.programName + '.TGA')
      .catch(() => {});
    const took = Date.now() - opened;
    check('open ' + c.file + ': loaded within 700 ms', took < 700, took + ' ms');
    await page.page.waitForFunction(() => !document.getElementById('open-result').classList.contains('pending'),
                                    { timeout: 10000 });
    const said = await page.page.$eval('#open-result', (e) => e.textContent);
    check('open ' + c.file + ': the page names it ' + c.programName, said.includes(c.programName + '.TGA'), said);
    const placed = Buffer.from(await page.page.evaluate((n) => window.tessaro.readFile(n), c.programName + '.TGA'));
    check('open ' + c.file + ': placed as the Targa file of its pixels', Buffer.compare(placed, c.placed || c.bytes) === 0);
    await page.page.focus('#screen');
    await pause(300);
    await page.play({ op: 'move', x: 600, y: 440 });
    const loaded = h.readPalettePng(path.join(nativeDir, 'loaded.png'));
    const atOnce = h.compareScreens(loaded, await page.screen());
    check('open ' + c.file + ': loaded at once as the native LOAD IMAGE loads it', atOnce.diffs.length === 0,
          describeDiffs(atOnce));
    const title = await page.page.title();
    check('open ' + c.file + ': the page title names it', title === 'Tessaro - ' + c.programName + '.TGA', title);
    await playInPage(page, script.replace('key ESC\n', ''), async (file, screen) => {
      const d = h.compareScreens(h.readPalettePng(path.join(nativeDir, file)), screen);
      check('open ' + c.file + ': LOAD IMAGE on the page reads it again', d.diffs.length === 0, describeDiffs(d));
    });
    await page.close();
  }
  // Not a picture: a message, nothing placed.
  const page = await new h.Page(browser, url).open();
  fs.writeFileSync(path.join(tmp, 'notes.txt'), 'hello');
  fs.writeFileSync(path.join(tmp, 'broken.png'), rings.png.subarray(0, 60));
  for (const bad of ['notes.txt', 'broken.png']) {
    const before = await page.page.evaluate(() => window.tessaro.files().length);
    await (await page.page.$('#open-file')).uploadFile(path.join(tmp, bad));
    await page.page.waitForFunction(() => {
      const e = document.getElementById('open-result');
      return e.textContent !== '' && !e.classList.contains('pending');
    }, { timeout: 5000 });
    const said = await page.page.$eval('#open-result', (e) => e.textContent);
    const after = await page.page.evaluate(() => window.tessaro.files().length);
    check('open ' + bad + ': refused with a message', /was not opened/.test(said) && after === before, said);
    await page.page.$eval('#open-result', (e) => { e.textContent = ''; });
  }
  await page.close();
}

// Opens `file` (written into `dir`) through the page's file input and
// returns what the page said about it.
async function openThroughPage(page, dir, file, bytes) {
  fs.writeFileSync(path.join(dir, file), bytes);
  await page.page.$eval('#open-result', (e) => { e.textContent = ''; });
  await (await page.page.$('#open-file')).uploadFile(path.join(dir, file));
  await page.page.waitForFunction(() => {
    const e = document.getElementById('open-result');
    return e.textContent !== '' && !e.classList.contains('pending');
  }, { timeout: 20000 });
  return page.page.$eval('#open-result', (e) => e.textContent);
}

// A PNG of width x height: 8-bit grey bands unless told otherwise, with
// the image stream given or made here, and a checksum spoilt on request.
function greyPng(width, height, { idat, depth = 8, colour = 0, badCrc = false, palette } = {}) {
  const stride = Math.ceil(width * { 0: 1, 2: 3, 3: 1, 4: 2, 6: 4 }[colour] * depth / 8);
  const raw = Buffer.alloc((stride + 1) * height);
  for (let y = 0; y < height; y++) for (let i = 0; i < stride; i++) raw[y * (stride + 1) + 1 + i] = (i * 7 + y) & 15;
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(width, 0); ihdr.writeUInt32BE(height, 4); ihdr[8] = depth; ihdr[9] = colour;
  const chunks = [pngChunk('IHDR', ihdr)];
  if (palette) chunks.push(pngChunk('PLTE', palette));
  const data = pngChunk('IDAT', idat || zlib.deflateSync(raw));
  if (badCrc) data[data.length - 1] ^= 1;
  chunks.push(data, pngChunk('IEND', Buffer.alloc(0)));
  return Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), ...chunks]);
}

// Opening a file never replaces another: names cut to eight letters that
// meet get a number; the same bytes opened again keep theirs. PNG files
// are held to the native readers' rules, and their image data is inflated
// only as far as the rows go.
async function openedNamesAndLimits(browser, url) {
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'tessaro-names-'));
  const page = await new h.Page(browser, url).open();
  await page.play({ op: 'key', name: 'ESC' });
  const first = bandsTarga(64, 40), second = bandsTarga(80, 50), third = bandsTarga(96, 30);
  await openThroughPage(page, tmp, 'mountain.tga', first);
  const said = await openThroughPage(page, tmp, 'mountain-photo.tga', second);
  await openThroughPage(page, tmp, 'mountain-b.tga', third);
  const files = await page.page.evaluate(() => window.tessaro.files().map((f) => f.name));
  const read = async (n) => Buffer.from(await page.page.evaluate((f) => window.tessaro.readFile(f), n));
  check('opening mountain-photo.tga keeps MOUNTAIN.TGA as it was', Buffer.compare(await read('MOUNTAIN.TGA'), first) === 0);
  const kept = [];
  for (const f of files) if (/^MOUNTAI/.test(f)) kept.push(Buffer.from(await read(f)));
  check('three pictures with one short name are three files',
        kept.length === 3 && [first, second, third].every((b) => kept.some((k) => Buffer.compare(k, b) === 0)),
        files.join(' '));
  const named = files.find((f) => f !== 'MOUNTAIN.TGA' && said.includes(f));
  check('the page says which name it chose', !!named && said.includes('MOUNTAIN.TGA is another file'), said);
  await openThroughPage(page, tmp, 'mountain.tga', first);
  const again = await page.page.evaluate(() => window.tessaro.files().length);
  check('the same file opened again keeps its name', again === files.length, again + ' files');

  // PNG files the native readers refuse are refused here too.
  const truncated = zlib.deflateSync(Buffer.alloc(65 * 64, 9));
  const cases = [
    ['a truncated image stream', greyPng(64, 64, { idat: truncated.subarray(0, truncated.length >> 1) }), /damaged or truncated PNG/],
    ['a wrong checksum', greyPng(16, 16, { badCrc: true }), /checksum/],
    ['16-bit palette samples', greyPng(4, 4, { depth: 16, colour: 3, palette: Buffer.alloc(48) }), /damaged PNG file\./],
  ];
  for (const [what, bytes, message] of cases) {
    const before = await page.page.evaluate(() => window.tessaro.files().length);
    const text = await openThroughPage(page, tmp, 'bad.png', bytes);
    const after = await page.page.evaluate(() => window.tessaro.files().length);
    check('a PNG with ' + what + ' is refused', /was not opened/.test(text) && message.test(text) && after === before, text);
  }
  // Surplus image data after the rows is not inflated: 2 x 2 pixels and
  // 200 MB of compressed zeros open at once.
  const rows = Buffer.from([0, 1, 2, 0, 3, 4]);
  const surplus = zlib.deflateSync(Buffer.concat([rows, Buffer.alloc(200 << 20)]), { level: 9 });
  const start = Date.now();
  const text = await openThroughPage(page, tmp, 'tiny.png', greyPng(2, 2, { idat: surplus }));
  check('a PNG with surplus image data opens without inflating it', /is loaded/.test(text), text);
  console.log('figure  2 x 2 PNG with 200 MB of surplus zeros opened in ' + (Date.now() - start) + ' ms');

  // A file named .tga is reported as the program took it: refused files
  // say the program's message and are not kept; a short one says so.
  let seed = 7;
  const random = Buffer.alloc(3000).map(() => (seed = (seed * 1103515245 + 12345) >>> 0) >>> 24);
  const pgm = Buffer.concat([Buffer.from('P5\n64 40\n255\n'), Buffer.alloc(64 * 40, 90)]);
  const empty = bandsTarga(0, 0);
  const short = bandsTarga(64, 40).subarray(0, 18 + 64 * 30);
  const targaCases = [
    ['an empty file', Buffer.alloc(0), false, /COLOR DEPTH AND TYPE DON'T MATCH/],
    ['random bytes', random, false, /COLOR DEPTH AND TYPE DON'T MATCH/],
    ['a Netpbm picture', pgm, false, /COLOR DEPTH AND TYPE DON'T MATCH/],
    ['a Targa without pixels', empty, false, /IMAGE HAS NO PIXELS/],
    ['a Targa short of 10 rows', short, true, /64 x 40 8-BIT-GRAYSCALE IMAGE.*10 rows missing/],
  ];
  for (const [what, bytes, loaded, message] of targaCases) {
    const before = await page.page.evaluate(() => window.tessaro.files().length);
    const said = await openThroughPage(page, tmp, 'odd.tga', bytes);
    const after = await page.page.evaluate(() => window.tessaro.files().length);
    if (!loaded) await page.play({ op: 'key', name: 'RETURN' });  // the message waits for a key
    const ok = loaded ? /is loaded/.test(said) && after === before + 1 : /was not opened/.test(said) && after === before;
    check('opening ' + what + ' as .tga says what the program did', ok && message.test(said), said);
  }
  const good = await openThroughPage(page, tmp, 'good.tga', bandsTarga(32, 32));
  check('a good file opens after the refused ones', /is loaded .*32 x 32/.test(good), good);
  await page.close();
}

// OKAY with the depth map saved, a Black/White stereogram exported; the
// downloads are the native program's bytes; a reload keeps the depth map.
async function savedFiles(browser, url) {
  const draw = fs.readFileSync(path.join(SCRIPTS, 'screens.txt'), 'utf8').split('# The options of TEXT')[0];
  const script = draw + icon(47, 207) + 'key Y\n' + name('DEPTH1') + 'key x\n' +  // depth map saved
                 icon(47, 207) + 'key N\nkey RETURN\nkey RETURN\nshot rds.png\n' +
                 'key x\nkey Y\n' + name('STEREO1') + 'key x\nmove 600 440\nshot back.png\n';
  const native = nativeShots(script + 'key ESC\nkey Y\n');
  const page = await new h.Page(browser, url).open();
  await playInPage(page, script, async () => {});
  await page.page.evaluate(() => window.tessaro.flush());
  const downloads = fs.mkdtempSync(path.join(os.tmpdir(), 'tessaro-downloads-'));
  const cdp = await browser.target().createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
  const download = async (file, kind) => {
    const out = path.join(downloads, kind === 'png' ? file.replace(/\.TGA$/, '.png') : file);
    await page.page.click(`#file-list a[data-file="${file}"][data-kind="${kind}"]`);
    for (let i = 0; i < 400 && !fs.existsSync(out); i++) await pause(25);
    await pause(100);
    return fs.existsSync(out) ? fs.readFileSync(out) : null;
  };
  for (const file of ['DEPTH1.TGA', 'STEREO1.TGA']) {
    const want = fs.readFileSync(path.join(native.dir, file));
    const got = await download(file, 'targa');
    check('download ' + file + ': the bytes the native program writes', got && Buffer.compare(got, want) === 0,
          got ? got.length + ' bytes against ' + want.length : 'no download');
    const png = await download(file, 'png');
    if (file === 'DEPTH1.TGA')
      check('download ' + file + ' as PNG: an 8-bit grey PNG', png && png[24] === 8 && png[25] === 0,
            png ? 'bit depth ' + png[24] + ', colour type ' + png[25] : 'no download');
    const same = png && await page.page.evaluate(async (pngBytes, tga) => {
      const bitmap = await createImageBitmap(new Blob([new Uint8Array(pngBytes)], { type: 'image/png' }));
      const c = document.createElement('canvas');
      c.width = bitmap.width; c.height = bitmap.height;
      const ctx = c.getContext('2d');
      ctx.drawImage(bitmap, 0, 0);
      const d = ctx.getImageData(0, 0, c.width, c.height).data;
      const w = tga[12] | (tga[13] << 8), ht = tga[14] | (tga[15] << 8), n = tga[16] >> 3, top = tga[17] & 0x20;
      if (w !== c.width || ht !== c.height) return false;
      for (let y = 0; y < ht; y++) for (let x = 0; x < w; x++) {
        const s = 18 + ((top ? y : ht - 1 - y) * w + x) * n, o = 4 * (y * w + x);
        const rgb = n === 1 ? [tga[s], tga[s], tga[s]] : [tga[s + 2], tga[s + 1], tga[s]];
        if (d[o] !== rgb[0] || d[o + 1] !== rgb[1] || d[o + 2] !== rgb[2]) return false;
      }
      return true;
    }, Array.from(png), Array.from(want));
    check('download ' + file + ' as PNG: the same pixels', !!same, png ? 'the pixels differ' : 'no download');
  }
  // Reload: the depth map is still there and loads as the picture it was.
  await page.reload();
  const kept = await page.page.evaluate(() => window.tessaro.files().map((f) => f.name));
  check('after a reload the saved files are still listed', kept.includes('DEPTH1.TGA'), kept.join(', '));
  if (kept.includes('DEPTH1.TGA')) {
    const bytes = Buffer.from(await page.page.evaluate(() => window.tessaro.readFile('DEPTH1.TGA')));
    check('after a reload DEPTH1.TGA has the same bytes',
          Buffer.compare(bytes, fs.readFileSync(path.join(native.dir, 'DEPTH1.TGA'))) === 0);
    const loadNative = h.runNative(nativeBinary, loadScript('DEPTH1') + 'key ESC\nkey Y\n', native.dir);
    await playInPage(page, loadScript('DEPTH1'), async (file, screen) => {
      const d = h.compareScreens(h.readPalettePng(path.join(loadNative.dir, file)), screen);
      check('after a reload LOAD IMAGE brings the depth map back', loadNative.status === 0 && d.diffs.length === 0,
            describeDiffs(d) || loadNative.stderr);
    });
  }
  await page.close();
}

// The idle program, past the title panel, over 10 s by the browser's own
// task counter.
async function idleCpu(browser, url) {
  const page = await new h.Page(browser, url).open();
  await page.play({ op: 'key', name: 'ESC' });
  await page.play({ op: 'move', x: 300, y: 300 });
  await pause(500);
  const cdp = await page.page.createCDPSession();
  await cdp.send('Performance.enable');
  const task = async () => (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'TaskDuration').value;
  const t0 = await task(), w0 = Date.now();
  await pause(10000);
  const t1 = await task(), w1 = Date.now();
  const share = (100 * (t1 - t0)) / ((w1 - w0) / 1000);
  console.log('figure  idle tab CPU over ' + ((w1 - w0) / 1000).toFixed(1) + ' s: ' + share.toFixed(2) + ' % of a core');
  check('an idle tab uses under 2 % of a core', share < 2, share.toFixed(2) + ' %');
  await page.close();
}

// A stereogram's time in the page, from the key that starts it until the
// program waits again, against the same in the script runner.
async function stereogramTime(browser, url) {
  const draw = fs.readFileSync(path.join(SCRIPTS, 'screens.txt'), 'utf8').split('# The options of TEXT')[0];
  // Native: the script runner's trace stamped as it arrives, from the step
  // that starts each run (RETURN) to the next one, taken once the program
  // waits again.
  const run = icon(47, 207) + 'key N\nkey RETURN\nkey RETURN\nkey x\nkey N\n';
  const nativeTimes = await h.traceTimes(nativeBinary, draw + run.repeat(5) + 'key ESC\nkey Y\n', (step, next) =>
    step.endsWith(': key 13 0') && next.endsWith(': key 120 0'));
  const nativeMs = [...nativeTimes].sort((a, b) => a - b)[2];
  const page = await new h.Page(browser, url).open();
  await page.page.evaluate(() => document.addEventListener('keydown', (e) => { window.__keyAt = e.timeStamp; }, true));
  const times = [];
  await playInPage(page, draw, async () => {});
  for (let i = 0; i < 5; i++) {
    await playInPage(page, icon(47, 207) + 'key N\nkey RETURN\n', async () => {});
    await page.page.keyboard.press('Enter');
    await page.settle();
    times.push(await page.page.evaluate(() => window.Module.settledAt - window.__keyAt));
    await playInPage(page, 'key x\nkey N\n', async () => {});
  }
  const median = [...times].sort((a, b) => a - b)[2];
  console.log('figure  Black/White stereogram: ' + median.toFixed(0) + ' ms in the page (median of 5, the first ' +
              times[0].toFixed(0) + ' ms), ' + nativeMs.toFixed(0) + ' ms native (script runner, median of 5)');
  await page.close();
}

// The live view beside the screen shows what the script runner's live
// view shows (there F2 opens it; on the page it is open from the start),
// and F2 hides it and shows it again.
async function liveView(browser, url) {
  const draw = fs.readFileSync(path.join(SCRIPTS, 'screens.txt'), 'utf8').split('# The options of TEXT')[0]
    .replace(/^shot .*$/gm, '');
  const script = draw + 'shot live live.png\n';
  const native = nativeShots(script.replace('key ESC\n', 'key ESC\nkey F2\n') + 'key ESC\nkey Y\n');
  const page = await new h.Page(browser, url).open();
  await playInPage(page, script, async (file, screen) => {
    const c = h.compareScreens(h.readPalettePng(path.join(native.dir, file)), screen);
    check('the live view shows what the script runner\'s live view shows', c.diffs.length === 0, describeDiffs(c));
  });
  await page.play({ op: 'key', name: 'F2' });
  const hidden = !(await page.page.evaluate(() => window.tessaro.liveShown()));
  await page.play({ op: 'key', name: 'F2' });
  const shown = await page.page.evaluate(() => window.tessaro.liveShown());
  check('F2 hides the live view and shows it again', hidden && shown);
  await page.close();
}

// The wheel turns the levels as Up and Down do, with Ctrl the background.
async function wheel(browser, url) {
  const native = nativeShots('key ESC\nmove 300 300\nkey UP\nkey UP\nkey CTRL+DOWN\nshot wheel.png\nkey ESC\nkey Y\n');
  const page = await new h.Page(browser, url).open();
  await playInPage(page, 'key ESC\nmove 300 300\n', async () => {});
  await page.page.mouse.wheel({ deltaY: -100 });
  await pause(50);
  await page.page.mouse.wheel({ deltaY: -100 });
  await pause(50);
  await page.page.keyboard.down('Control');
  await page.page.mouse.wheel({ deltaY: 100 });
  await page.page.keyboard.up('Control');
  await pause(100);
  await page.settle();
  const c = h.compareScreens(h.readPalettePng(path.join(native.dir, 'wheel.png')), await page.screen());
  check('the wheel turns the levels as Up and Ctrl+Down do', c.diffs.length === 0, describeDiffs(c));
  await page.close();
}

// One finger draws as the left button does: a box from a drag and a tap.
async function touch(browser, url) {
  const steps = 'key ESC\nkey RIGHT\nkey RIGHT\n';
  const native = nativeShots(steps + 'move 120 60\npress left\nmove 260 60\nrelease left\nmove 260 180\npress left\n' +
                             'release left\nshot touch.png\nkey ESC\nkey Y\n');
  const page = await new h.Page(browser, url, { width: 1400, height: 1000, hasTouch: true }).open();
  await playInPage(page, steps, async () => {});
  const at = (x, y) => page.pagePoint(x, y, 0.25);
  const t = page.page.touchscreen;
  const hold = () => pause(40).then(() => page.settle());
  let p = await at(120, 60);
  await t.touchStart(p.x, p.y); await hold();
  p = await at(260, 60);
  await t.touchMove(p.x, p.y); await hold();
  await t.touchEnd(); await hold();
  p = await at(260, 180);
  await t.touchStart(p.x, p.y); await hold();
  await t.touchEnd(); await hold();
  const c = h.compareScreens(h.readPalettePng(path.join(native.dir, 'touch.png')), await page.screen());
  check('a finger draws the box the mouse draws', c.diffs.length === 0, describeDiffs(c));
  await page.close();
}

// Alt+Enter switches full screen and back without reaching the program;
// a file dropped on the screen is placed as one opened.
async function pageControls(browser, url) {
  const page = await new h.Page(browser, url).open();
  await page.play({ op: 'key', name: 'ESC' });
  const before = await page.screen();
  const altEnter = async () => {
    await page.page.keyboard.down('Alt');
    await page.page.keyboard.press('Enter');
    await page.page.keyboard.up('Alt');
    await pause(300);
    await page.settle();
    return page.page.evaluate(() => (document.fullscreenElement ? document.fullscreenElement.id : ''));
  };
  const full = await altEnter();
  check('Alt+Enter shows the screen full screen', full === 'screen-frame', 'full screen element: ' + full);
  const back = await altEnter();
  check('Alt+Enter again leaves full screen', back === '', 'full screen element: ' + back);
  const after = await page.screen();
  check('Alt+Enter does not reach the program', Buffer.compare(before.rgb, after.rgb) === 0);
  const tga = bandsTarga(64, 48);
  await page.page.evaluate((bytes) => {
    const dt = new DataTransfer();
    dt.items.add(new File([new Uint8Array(bytes)], 'drop me.tga'));
    document.getElementById('screen-frame').dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true,
                                                                                  cancelable: true }));
  }, Array.from(tga));
  await page.page.waitForFunction(() => window.tessaro.files().some((f) => f.name === 'DROPME.TGA'), { timeout: 5000 })
    .catch(() => {});
  const dropped = await page.page.evaluate(() => {
    try { return window.tessaro.readFile('DROPME.TGA'); } catch (e) { return null; }
  });
  check('a file dropped on the screen is placed as DROPME.TGA', dropped && Buffer.compare(Buffer.from(dropped), tga) === 0);
  await page.close();
}

// A file shorter than its header loads as the window's drop loads it,
// saying so in the status line; one without pixels keeps the title.
async function shortAndEmptyFiles(browser, url) {
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'tessaro-short-'));
  const header = (w, ht) => Buffer.from([0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, w & 255, w >> 8, ht & 255, ht >> 8, 8, 0x20]);
  const short = Buffer.concat([header(200, 100), Buffer.alloc(200 * 60, 0xc8)]);
  fs.writeFileSync(path.join(tmp, 'short.tga'), short);
  fs.writeFileSync(path.join(tmp, 'empty.tga'), header(0, 10));
  const nativeDir = fs.mkdtempSync(path.join(os.tmpdir(), 'tessaro-native-'));
  fs.writeFileSync(path.join(nativeDir, 'SHORT.TGA'), short);
  const native = h.runNative(nativeBinary, 'key ESC\ndrop SHORT.TGA\nmove 600 440\nshot short.png\nkey ESC\nkey Y\n',
                             nativeDir);
  const page = await new h.Page(browser, url).open();
  await page.play({ op: 'key', name: 'ESC' });
  await (await page.page.$('#open-file')).uploadFile(path.join(tmp, 'short.tga'));
  await page.page.waitForFunction(() => document.title === 'Tessaro - SHORT.TGA', { timeout: 10000 }).catch(() => {});
  await page.page.focus('#screen');
  await page.play({ op: 'move', x: 600, y: 440 });
  const c = native.status === 0 ? h.compareScreens(h.readPalettePng(path.join(nativeDir, 'short.png')), await page.screen())
                                : { diffs: [{}] };
  check('open a short file: loaded and said as the window\'s drop does', c.diffs.length === 0,
        native.status === 0 ? describeDiffs(c) : native.stderr);
  await page.play({ op: 'key', name: 'x' });
  const before = await page.page.title();
  await page.page.$eval('#open-result', (e) => { e.textContent = ''; });
  await (await page.page.$('#open-file')).uploadFile(path.join(tmp, 'empty.tga'));
  await page.page.waitForFunction(() => {
    const e = document.getElementById('open-result');
    return e.textContent !== '' && !e.classList.contains('pending');
  }, { timeout: 10000 });
  await page.play({ op: 'move', x: 600, y: 400 });
  await pause(300);
  check('open a picture without pixels: the title stays', (await page.page.title()) === before,
        before + ' became ' + (await page.page.title()));
  await page.close();
}

// Leaving the page asks first only while the title marks changes.
async function leaveWarning(browser, url) {
  const page = await new h.Page(browser, url).open();
  const asks = () => page.page.evaluate(() => {
    const e = new Event('beforeunload', { cancelable: true });
    window.dispatchEvent(e);
    return e.defaultPrevented;
  });
  await page.play({ op: 'key', name: 'ESC' });
  check('leaving an unchanged picture does not ask', !(await asks()));
  for (const step of h.parseScript('click left 300 300\nmove 600 440\n')) await page.play(step, async () => {});
  await pause(200);
  check('leaving with changes not saved asks first', await asks(), await page.page.title());
  await page.close();
}

// ---------------------------------------------------------------- the maker
const rdsBinary = () => path.join(path.dirname(nativeBinary), 'tessaro-rds');

// A depth map of w x h with a dome and a step, as 16-bit samples.
function depthSamples(w, h) {
  const d = new Uint16Array(w * h);
  for (let y = 0; y < h; y++)
    for (let x = 0; x < w; x++) {
      const r = Math.hypot(x - w / 2, y - h / 2) / (Math.min(w, h) / 2);
      d[y * w + x] = Math.round(Math.max(0, 1 - r * r) * 50000 + (x > w * 0.7 && y < h / 3 ? 12000 : 0)) + (x * 7 + y) % 97;
    }
  return d;
}

function greyTarga(w, h, d) {
  const t = Buffer.alloc(18 + w * h);
  t[2] = 3; t.writeUInt16LE(w, 12); t.writeUInt16LE(h, 14); t[16] = 8; t[17] = 0x20;
  for (let i = 0; i < w * h; i++) t[18 + i] = d[i] >> 8;
  return t;
}

// 24-bit run-length Targa, rows from the bottom, in raw packets and runs.
function rleColourTarga(w, h, d) {
  const out = [Buffer.from([0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, w & 255, w >> 8, h & 255, h >> 8, 24, 0])];
  for (let y = h - 1; y >= 0; y--) {
    for (let x = 0; x < w;) {
      const n = Math.min(64, w - x);
      const v = d[y * w + x] >> 8;
      if (x % 128 === 0) { out.push(Buffer.from([0x80 | (n - 1), v, (v + 40) & 255, 255 - v])); x += n; continue; }
      const p = Buffer.alloc(1 + 3 * n); p[0] = n - 1;
      for (let i = 0; i < n; i++) { const g = d[y * w + x + i] >> 8; p[1 + 3 * i] = g; p[2 + 3 * i] = g; p[3 + 3 * i] = g; }
      out.push(p); x += n;
    }
  }
  return Buffer.concat(out);
}

function pgm16(w, h, d) {
  const body = Buffer.alloc(2 * w * h);
  for (let i = 0; i < w * h; i++) body.writeUInt16BE(d[i], 2 * i);
  return Buffer.concat([Buffer.from(`P5\n# depth\n${w} ${h}\n65535\n`), body]);
}

function pam8(w, h, d) {
  const body = Buffer.alloc(w * h);
  for (let i = 0; i < w * h; i++) body[i] = d[i] >> 8;
  return Buffer.concat([Buffer.from(`P7\nWIDTH ${w}\nHEIGHT ${h}\nDEPTH 1\nMAXVAL 255\nTUPLTYPE GRAYSCALE\nENDHDR\n`), body]);
}

function colourTarga(w, h) {
  const t = Buffer.alloc(18 + 3 * w * h);
  t[2] = 2; t.writeUInt16LE(w, 12); t.writeUInt16LE(h, 14); t[16] = 24; t[17] = 0x20;
  for (let i = 0; i < w * h; i++) { t[18 + 3 * i] = (i * 13) & 255; t[19 + 3 * i] = (i * 7) & 255; t[20 + 3 * i] = (i >> 3) & 255; }
  return t;
}

// The pixels of a picture file: Targa (any of the writer's layouts) or
// PNG (8 or 16-bit grey or RGB), as { width, height, channels, bytes }.
function pixelsOf(bytes) {
  if (bytes[0] === 137 && bytes[1] === 80) {
    let p = 8, idat = [], w = 0, h = 0, depth = 8, type = 0;
    while (p < bytes.length) {
      const len = bytes.readUInt32BE(p), kind = bytes.toString('latin1', p + 4, p + 8), data = bytes.subarray(p + 8, p + 8 + len);
      if (kind === 'IHDR') { w = data.readUInt32BE(0); h = data.readUInt32BE(4); depth = data[8]; type = data[9]; }
      if (kind === 'IDAT') idat.push(data);
      p += 12 + len;
    }
    const channels = { 0: 1, 2: 3, 4: 2, 6: 4 }[type], bpp = channels * depth / 8, stride = w * bpp;
    const raw = zlib.inflateSync(Buffer.concat(idat)), out = Buffer.alloc(stride * h);
    for (let y = 0; y < h; y++) {
      const f = raw[y * (stride + 1)], row = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
      for (let i = 0; i < stride; i++) {
        const a = i >= bpp ? out[y * stride + i - bpp] : 0, b = y ? out[(y - 1) * stride + i] : 0;
        const c = i >= bpp && y ? out[(y - 1) * stride + i - bpp] : 0;
        const pa = Math.abs(b - c), pb = Math.abs(a - c), pc = Math.abs(a + b - 2 * c);
        const pred = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][f];
        out[y * stride + i] = (row[i] + pred) & 255;
      }
    }
    return { width: w, height: h, channels, depth, bytes: out };
  }
  const w = bytes.readUInt16LE(12), h = bytes.readUInt16LE(14), bpp = bytes[16] / 8, top = (bytes[17] & 0x20) !== 0;
  const out = Buffer.alloc(w * h * bpp);
  for (let y = 0; y < h; y++) {
    const src = 18 + bytes[0] + (top ? y : h - 1 - y) * w * bpp;
    for (let x = 0; x < w; x++)
      for (let k = 0; k < bpp; k++) out[(y * w + x) * bpp + k] = bytes[src + x * bpp + (bpp === 3 ? 2 - k : k)];
  }
  return { width: w, height: h, channels: bpp, depth: 8, bytes: out };
}

function samePixels(a, b) {
  if (a.width !== b.width || a.height !== b.height || a.channels !== b.channels || a.depth !== b.depth)
    return 'a ' + a.width + 'x' + a.height + 'x' + a.channels + ' picture instead of ' + b.width + 'x' + b.height + 'x' + b.channels;
  for (let i = 0; i < a.bytes.length; i++) if (a.bytes[i] !== b.bytes[i]) return 'the first difference at byte ' + i;
  return '';
}

function runRds(dir, args) {
  const r = spawnSync(rdsBinary(), args, { cwd: dir, encoding: 'latin1' });
  return { status: r.status, message: (r.stderr || '').split('\n')[0] };
}

async function openMaker(browser, url) {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.goto(url + 'maker.html');
  await page.waitForFunction(() => window.tessaro && window.tessaro.make);
  const make = (files, args, options = {}) => page.evaluate(async (files, args, options) => {
    const f = {};
    for (const [k, v] of Object.entries(files)) f[k] = new Uint8Array(v);
    try { return { bytes: Array.from(await window.tessaro.make(f, args, options)) }; } catch (e) { return { message: e.message }; }
  }, Object.fromEntries(Object.entries(files).map(([k, v]) => [k, Array.from(v)])), args, options);
  return { page, errors, make };
}

// window.tessaro.make gives the native tessaro-rds's pixels for the same
// files and arguments, and its one-line message for bad ones.

// One case made in the page and by native tessaro-rds in `tmp` (which
// holds `files`), compared pixel for pixel; the page's result, or null.
async function makeAsNative(maker, tmp, files, what, args, options = {}) {
  const out = args[args.length - 1];
  fs.rmSync(path.join(tmp, out), { force: true });
  const n = runRds(tmp, args);
  if (n.status !== 0) { check('maker: ' + what, false, 'native tessaro-rds: ' + n.message); return null; }
  const r = await maker.make(files, args, options);
  if (!r.bytes) { check('maker: ' + what + ' as native tessaro-rds', false, r.message); return null; }
  const why = samePixels(pixelsOf(Buffer.from(r.bytes)), pixelsOf(fs.readFileSync(path.join(tmp, out))));
  check('maker: ' + what + ' as native tessaro-rds', why === '', why);
  return r;
}
async function makerMatchesNative(browser, url) {
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'tessaro-maker-'));
  const w = 240, h = 160, d = depthSamples(w, h);
  const files = { 'd.tga': greyTarga(w, h, d), 'rle.tga': rleColourTarga(w, h, d), 'd16.pgm': pgm16(w, h, d),
                  'd.pam': pam8(w, h, d), 'pat.tga': colourTarga(40, 30), 'short.tga': greyTarga(w, h, d).subarray(0, 900) };
  for (const [n, b] of Object.entries(files)) fs.writeFileSync(path.join(tmp, n), b);
  const made = runRds(tmp, ['--size=300x200', 'd.tga', 's.tga']);
  if (made.status !== 0) throw new Error('native tessaro-rds: ' + made.message);
  files['s.tga'] = fs.readFileSync(path.join(tmp, 's.tga'));
  const cases = [
    ['classic black and white', ['d.tga', 'o.tga']],
    ['classic 16 colours, seed 7', ['--kind=16', '--seed=7', 'd.tga', 'o.tga']],
    ['free size', ['--size=320x200', 'd.tga', 'o.tga']],
    ['colour dots, oversampling, cross-eyed, guides', ['--size=320x200', '--pattern=colour', '--oversample=3', '--cross-eyed', '--guides=top', 'd.tga', 'o.tga']],
    ['left linking, 16 levels, separations, PNG', ['--size=300x180', '--linking=left', '--levels=16', '--separation=60,40', 'd.tga', 'o.png']],
    ['a pattern picture from 16-bit PGM', ['--size=320x200', '--pattern=pat.tga', '--pattern-scale=1.5', 'd16.pgm', 'o.tga']],
    ['PAM, dpi and depth, grey dots', ['--size=300x200', '--dpi=72', '--depth=0.2', '--eye-sep=2', '--pattern=grey', 'd.pam', 'o.png']],
    ['run-length colour Targa, super kind', ['--size=280x180', '--kind=super', 'rle.tga', 'o.tga']],
    ['reveal', ['--reveal', 's.tga', 'r.tga']],
    ['reveal as anaglyph', ['--reveal=anaglyph', 's.tga', 'r.png']],
  ];
  const bad = [
    ['an unknown option', ['--sise=3x3', 'd.tga', 'o.tga']],
    ['a size out of range', ['--size=0x10', 'd.tga', 'o.tga']],
    ['a missing input', ['--size=100x100', 'nothing.tga', 'o.tga']],
    ['a truncated Targa', ['--size=100x100', 'short.tga', 'o.tga']],
  ];
  const maker = await openMaker(browser, url);
  // In one worker, and in bands of rows shared out among four.
  for (const [what, args] of cases) {
    await makeAsNative(maker, tmp, files, what, args, { workers: 1 });
    await makeAsNative(maker, tmp, files, what + ', four workers', args, { workers: 4 });
  }
  for (const [what, args] of bad) {
    const n = runRds(tmp, args);
    const r = await maker.make(files, args);
    check('maker: ' + what + ' rejects with tessaro-rds\'s message', n.status !== 0 && r.message === n.message,
          'page: ' + (r.message || 'made a file') + '; native: ' + n.message);
  }
  // The page keeps drawing while a 3840 x 2160 stereogram is made.
  const gap = await maker.page.evaluate(async (tga) => {
    let last = performance.now(), longest = 0, going = true;
    const frame = (t) => { longest = Math.max(longest, t - last); last = t; if (going) requestAnimationFrame(frame); };
    requestAnimationFrame(frame);
    const out = await window.tessaro.make({ 'd.tga': new Uint8Array(tga) }, ['--size=3840x2160', 'd.tga', 'o.tga']);
    going = false;
    return { longest, size: out.length };
  }, Array.from(files['d.tga']));
  check('maker: a 3840 x 2160 make leaves no frame gap over 200 ms', gap.size === 18 + 3840 * 2160 && gap.longest <= 200,
        gap.longest.toFixed(0) + ' ms, ' + gap.size + ' bytes');
  console.log('figure  longest frame gap during a 3840 x 2160 make: ' + gap.longest.toFixed(0) + ' ms');
  // Cancelled mid-way, the run leaves nothing behind: the next one works.
  const cancelled = await maker.page.evaluate(async (tga) => {
    const p = window.tessaro.make({ 'd.tga': new Uint8Array(tga) }, ['--size=8000x6000', '--oversample=4', 'd.tga', 'o.tga']);
    setTimeout(() => window.tessaro.cancelMake(), 30);
    try { await p; return 'finished'; } catch (e) { return e.message; }
  }, Array.from(files['d.tga']));
  const after = await maker.make(files, ['--size=200x150', 'd.tga', 'o.tga']);
  check('maker: a cancelled run rejects and the next one works', cancelled === 'cancelled' && !!after.bytes,
        cancelled + '; ' + (after.message || 'made'));
  check('maker: no errors on the page', maker.errors.length === 0, maker.errors.join('; '));
  await maker.page.close();
}

// The painting of the screens script, saved as NAME through OKAY's offer.
const paintAndSave = (n) => fs.readFileSync(path.join(SCRIPTS, 'screens.txt'), 'utf8').split('# The options of TEXT')[0] +
                            icon(47, 207) + 'key Y\n' + name(n) + 'key x\n';
const makerUi = require('./maker_ui')({ check, h, rdsBinary, runRds, pixelsOf, samePixels, depthSamples, greyTarga, paintAndSave });
// PNG in and out of the maker, hostile PNG files (tests/web/maker_png.js).
async function makerReadsPng(browser, url) {
  await require('./maker_png').run(browser, url, { check, openMaker, makeAsNative, runRds, depthSamples });
}

// Several workers on bands (tests/web/maker_bands.js).
async function makerBands(browser, url) {
  await require('./maker_bands').run(browser, url, { check, openMaker, makeAsNative, runRds, depthSamples, greyTarga });
}

// The worker's in-memory files, in Node (tests/web/maker_files.js).
async function makerWorkerFiles() {
  await require('./maker_files').run(webDir, { check, runRds, greyTarga, depthSamples });
}

(async () => {
  let server, browser;
  // Interrupted: the server and the browser go too.
  for (const signal of ['SIGINT', 'SIGTERM'])
    process.on(signal, async () => { h.stopServer(server); await h.stopBrowser(browser); process.exit(130); });
  try {
    server = await h.startServer(webDir);
    browser = await h.startBrowser();
    // TESSARO_WEB_TESTS=name,name runs only those.
    const only = (process.env.TESSARO_WEB_TESTS || '').split(',').filter(Boolean);
    const phone = require('./phone')({ h, check, nativeBinary, describeDiffs });
    for (const t of [sameScreens, liveView, openedFiles, openedNamesAndLimits, savedFiles, shortAndEmptyFiles,
                     leaveWarning, touch, wheel, pageControls, ...phone, idleCpu, stereogramTime, makerMatchesNative,
                     makerUi.makerControls, makerUi.makerPictures, makerUi.makerReveal, makerUi.painterToMaker,
                     makerReadsPng, makerBands, makerWorkerFiles]) {
      if (only.length && !only.includes(t.name)) continue;
      try { await t(browser, server.url); } catch (e) { check(t.name, false, e.stack || String(e)); }
    }
  } catch (e) {
    check('start the server and the browser', false, e.message);
  } finally {
    await h.stopBrowser(browser);
    h.stopServer(server);
  }
  console.log(passed + ' passed, ' + failed + ' failed');
  process.exit(failed ? 1 : 0);
})();
