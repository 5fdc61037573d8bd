// The pieces of the browser tests: the static server and headless Chromium
// (both started here and stopped again), the page's program driven by real
// pointer and key events, the native program driven by the script runner,
// and screens compared through the palette.
'use strict';

const { spawn, spawnSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const puppeteer = require('puppeteer-core');

const CHROMIUM = process.env.TESSARO_CHROMIUM || '/usr/bin/chromium';

// ---------------------------------------------------------------- server and browser
// python3 -m http.server on a free port of 127.0.0.1.
function startServer(root) {
  return new Promise((resolve, reject) => {
    const server = spawn('python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1', '--directory', root],
                         { stdio: ['ignore', 'pipe', 'pipe'] });
    let text = '';
    const timer = setTimeout(() => { server.kill(); reject(new Error('the server did not start: ' + text)); }, 10000);
    server.stdout.on('data', (d) => {
      text += d;
      const m = /port (\d+)/.exec(text);
      if (m) { clearTimeout(timer); resolve({ process: server, url: 'http://127.0.0.1:' + m[1] + '/' }); }
    });
    server.stderr.on('data', (d) => { text += d; });
    server.on('exit', (code) => { clearTimeout(timer); reject(new Error('the server ended (' + code + '): ' + text)); });
  });
}

function stopServer(server) {
  if (server && server.process.exitCode === null) server.process.kill('SIGTERM');
}

async function startBrowser() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'tessaro-chromium-'));
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync', '--user-data-dir=' + profile];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: CHROMIUM, headless: true, args, userDataDir: profile,
                                           defaultViewport: { width: 1400, height: 1000 } });
  browser.profileDir = profile;
  return browser;
}

async function stopBrowser(browser) {
  if (!browser) return;
  await browser.close().catch(() => {});
  fs.rmSync(browser.profileDir, { recursive: true, force: true });
}

// ---------------------------------------------------------------- scripts
// The steps of the script runner that a person can make in the browser.
function parseScript(text) {
  const steps = [];
  text.split('\n').forEach((raw, i) => {
    const line = raw.replace(/\r$/, '');
    const t = line.trim();
    if (!t || t.startsWith('#')) return;
    if (t.startsWith('type ')) { steps.push({ op: 'type', text: line.slice(line.indexOf('type ') + 5), line: i + 1 }); return; }
    const w = t.replace(/\s#.*$/, '').split(/\s+/);
    const s = { op: w[0], line: i + 1 };
    switch (w[0]) {
      case 'move': s.x = +w[1]; s.y = +w[2]; break;
      case 'press': case 'release': s.button = w[1]; break;
      case 'click': s.button = w[1]; s.x = +w[2]; s.y = +w[3]; break;
      case 'key': s.name = w[1]; break;
      case 'wait': s.n = w[1] ? +w[1] : 1; break;
      case 'shot': s.live = w[1] === 'live'; s.file = s.live ? w[2] : w[1]; break;
      default: throw new Error('line ' + (i + 1) + ': the browser cannot play "' + w[0] + '"');
    }
    steps.push(s);
  });
  return steps;
}

// Script key names as the browser's keyboard names them.
const KEY_NAMES = {
  ESC: 'Escape', ESCAPE: 'Escape', RETURN: 'Enter', ENTER: 'Enter', BACKSPACE: 'Backspace', TAB: 'Tab', SPACE: ' ',
  UP: 'ArrowUp', DOWN: 'ArrowDown', LEFT: 'ArrowLeft', RIGHT: 'ArrowRight', HOME: 'Home', END: 'End',
  PGUP: 'PageUp', PAGEUP: 'PageUp', PGDN: 'PageDown', PAGEDOWN: 'PageDown', INSERT: 'Insert', INS: 'Insert',
  DELETE: 'Delete', DEL: 'Delete',
};

function browserKey(name) {
  if (name.length === 1) return { key: name };
  const u = name.toUpperCase();
  if (/^F([1-9]|10)$/.test(u)) return { key: u };
  if (KEY_NAMES[u]) return { key: KEY_NAMES[u] };
  const ctrl = /^CTRL\+(.+)$/.exec(u);
  if (ctrl) {
    const inner = ctrl[1].length === 1 ? ctrl[1].toLowerCase() : KEY_NAMES[ctrl[1]];
    if (inner) return { key: inner, ctrl: true };
  }
  throw new Error('no browser key for "' + name + '"');
}

// ---------------------------------------------------------------- the native program
// Runs the script in the script runner in a fresh directory; returns the
// directory (shots and files are there), the exit status and the output.
function runNative(binary, script, dir) {
  dir = dir || fs.mkdtempSync(path.join(os.tmpdir(), 'tessaro-native-'));
  fs.writeFileSync(path.join(dir, 'script.txt'), script);
  const r = spawnSync(binary, [], { cwd: dir, env: { ...process.env, TESSARO_SCRIPT: 'script.txt' }, encoding: 'utf8',
                                    timeout: 120000 });
  return { dir, status: r.status, stdout: r.stdout, stderr: r.stderr };
}

// Runs the script with the step trace on and returns the time in ms from
// each step to the next one for which `pick(step, next)` holds.
function traceTimes(binary, script, pick) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tessaro-native-'));
  fs.writeFileSync(path.join(dir, 'script.txt'), script);
  return new Promise((resolve, reject) => {
    const p = spawn(binary, [], { cwd: dir, env: { ...process.env, TESSARO_SCRIPT: 'script.txt', TESSARO_SCRIPT_TRACE: '1' },
                                  stdio: ['ignore', 'ignore', 'pipe'] });
    const steps = [];
    let rest = '';
    p.stderr.on('data', (d) => {
      const now = Number(process.hrtime.bigint()) / 1e6;
      const lines = (rest + d).split('\n');
      rest = lines.pop();
      for (const l of lines) if (l.startsWith('script line')) steps.push({ text: l.trim(), at: now });
    });
    p.on('error', reject);
    p.on('exit', () => {
      const times = [];
      for (let i = 0; i + 1 < steps.length; i++)
        if (pick(steps[i].text, steps[i + 1].text)) times.push(steps[i + 1].at - steps[i].at);
      resolve(times);
    });
  });
}

// A palette PNG as the script runner writes it: indices and palette.
function readPalettePng(file) {
  const b = fs.readFileSync(file);
  let pos = 8, width = 0, height = 0, palette = null;
  const idat = [];
  while (pos < b.length) {
    const len = b.readUInt32BE(pos), type = b.toString('latin1', pos + 4, pos + 8);
    const data = b.subarray(pos + 8, pos + 8 + len);
    if (type === 'IHDR') {
      width = data.readUInt32BE(0); height = data.readUInt32BE(4);
      if (data[8] !== 8 || data[9] !== 3) throw new Error(file + ': not an 8-bit palette PNG');
    } else if (type === 'PLTE') palette = data;
    else if (type === 'IDAT') idat.push(data);
    pos += 12 + len;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const index = new Uint8Array(width * height);
  let prev = new Uint8Array(width), row = new Uint8Array(width);
  for (let y = 0; y < height; y++) {
    const f = raw[y * (width + 1)];
    for (let x = 0; x < width; x++) {
      const v = raw[y * (width + 1) + 1 + x], a = x ? row[x - 1] : 0, up = prev[x], c = x ? prev[x - 1] : 0;
      let p;
      if (f === 0) p = v;
      else if (f === 1) p = v + a;
      else if (f === 2) p = v + up;
      else if (f === 3) p = v + ((a + up) >> 1);
      else {
        const q = a + up - c, pa = Math.abs(q - a), pb = Math.abs(q - up), pc = Math.abs(q - c);
        p = v + (pa <= pb && pa <= pc ? a : pb <= pc ? up : c);
      }
      row[x] = p & 255;
    }
    index.set(row, y * width);
    [prev, row] = [row, prev];
  }
  const colours = [];
  for (let i = 0; i < palette.length / 3; i++) colours.push([palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]]);
  return { width, height, index, palette: colours };
}

// ---------------------------------------------------------------- the page
class Page {
  constructor(browser, url, viewport) { this.browser = browser; this.url = url; this.viewport = viewport; }

  async open() {
    this.page = await this.browser.newPage();
    if (this.viewport) await this.page.setViewport(this.viewport);
    this.errors = [];
    this.page.on('pageerror', (e) => this.errors.push(e.message));
    await this.page.goto(this.url);
    // The first start of a run also compiles the program: slow on two
    // busy cores.
    await this.settle(90000);
    this.navigatedToTitleMs = await this.page.evaluate(() => window.__firstSettled);
    await this.page.focus('#screen');
    return this;
  }

  async reload() {
    await this.page.reload();
    await this.settle(90000);
    await this.page.focus('#screen');
  }

  // Until the program waits for input with every event taken and the
  // screen shown (or it has ended).
  async settle(timeout = 60000) {
    await this.page.waitForFunction(() => {
      if (!window.tessaro) return false;
      if (!window.tessaro.settled() && !window.tessaro.ended()) return false;
      window.__lastSettled = performance.now();
      if (window.__firstSettled === undefined) window.__firstSettled = window.__lastSettled;
      return true;
    }, { polling: 5, timeout });
  }

  async canvasBox() {
    return this.page.$eval('#screen', (c) => { const r = c.getBoundingClientRect();
      return { left: r.left, top: r.top, scale: r.width / 640 }; });
  }

  // The page point inside screen pixel (x, y); `inside` is where in the
  // pixel (touch points are rounded to whole page pixels, mouse points kept).
  async pagePoint(x, y, inside = 0.5) {
    const b = await this.canvasBox();
    return { x: b.left + (x + inside) * b.scale, y: b.top + (y + inside) * b.scale };
  }

  async pointerTo(x, y) {
    const p = await this.pagePoint(x, y);
    await this.page.mouse.move(p.x, p.y);
  }

  async key(name) {
    const k = browserKey(name);
    if (k.ctrl) await this.page.keyboard.down('Control');
    await this.page.keyboard.press(k.key);
    if (k.ctrl) await this.page.keyboard.up('Control');
  }

  // One step, then the program settles; a button change is held a while
  // first, as a person's is.
  async play(step, onShot) {
    const pause = (ms) => new Promise((r) => setTimeout(r, ms));
    const button = { button: step.button === 'right' ? 'right' : 'left' };
    switch (step.op) {
      case 'move': await this.pointerTo(step.x, step.y); break;
      case 'press': await this.page.mouse.down(button); await pause(40); break;
      case 'release': await this.page.mouse.up(button); await pause(40); break;
      case 'click':
        await this.pointerTo(step.x, step.y); await this.settle();
        await this.page.mouse.down(button); await pause(40); await this.settle();
        await this.page.mouse.up(button); await pause(40);
        break;
      case 'key': await this.key(step.name); break;
      case 'type': for (const c of step.text) { await this.page.keyboard.press(c); await this.settle(); } break;
      case 'wait': break;
      case 'shot': await this.settle(); await onShot(step.file, await this.screen(step.live ? 'live' : 'screen')); break;
      default: throw new Error('cannot play ' + step.op);
    }
    await this.settle();
  }

  // A canvas (the screen, or the live view) as RGB bytes, and where the
  // pointer is drawn on the screen.
  async screen(id = 'screen') {
    return this.page.evaluate((id) => {
      const c = document.getElementById(id);
      const d = c.getContext('2d').getImageData(0, 0, 640, 480).data;
      const rgb = new Uint8Array(640 * 480 * 3);
      for (let i = 0, j = 0; i < d.length; i += 4, j += 3) { rgb[j] = d[i]; rgb[j + 1] = d[i + 1]; rgb[j + 2] = d[i + 2]; }
      let s = '';
      for (let i = 0; i < rgb.length; i += 8192) s += String.fromCharCode.apply(null, rgb.subarray(i, i + 8192));
      return { rgb: btoa(s), pointer: id === 'screen' ? window.tessaro.pointerBox() : { visible: false } };
    }, id).then((r) => ({ rgb: Buffer.from(r.rgb, 'base64'), pointer: r.pointer }));
  }

  async close() { if (this.page) await this.page.close().catch(() => {}); }
}

// The canvas read back through the palette of the native shot: the index
// of each pixel's colour (the first index with that colour), compared with
// the native indices mapped the same way. The pointer's 16 x 16 box is left
// out (the shots of the script runner never show the pointer).
function compareScreens(native, web) {
  const first = new Map();
  native.palette.forEach((c, i) => { const k = c.join(','); if (!first.has(k)) first.set(k, i); });
  const p = web.pointer;
  const diffs = [];
  let unknown = 0;
  for (let y = 0; y < 480; y++) {
    for (let x = 0; x < 640; x++) {
      if (p.visible && x >= p.x && x < p.x + 16 && y >= p.y && y < p.y + 16) continue;
      const o = y * 640 + x;
      const k = web.rgb[3 * o] + ',' + web.rgb[3 * o + 1] + ',' + web.rgb[3 * o + 2];
      const got = first.has(k) ? first.get(k) : -1;
      if (got < 0) unknown++;
      const want = first.get(native.palette[native.index[o]].join(','));
      if (got !== want && diffs.length < 1e6) diffs.push({ x, y, want, got });
    }
  }
  return { diffs, unknown };
}

module.exports = { startServer, stopServer, startBrowser, stopBrowser, parseScript, runNative, traceTimes, readPalettePng, Page,
                   compareScreens };
