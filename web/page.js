// The page around the program: its files (kept in the browser's storage),
// opening and dropping depth maps, downloads as Targa and PNG, the size of
// the screen and full screen. The program itself (tessaro.js, tessaro.wasm)
// draws into the canvas #screen and reads its events.
'use strict';

(function () {
  const DIR = '/TESSARO';        // the program's current directory
  const WORK_FILE = 'RDS_SWAP.DAT';
  // An opened picture larger than the native readers take is refused: the
  // program says how large that is once it runs.
  const maxPixels = () => (Module._tessaro_web_max_picture_pixels ? Module._tessaro_web_max_picture_pixels() : 0);

  const $ = (id) => document.getElementById(id);
  const status = (text) => { $('status').textContent = text; };
  let output = '';               // what the program printed
  let ended = false;
  let syncing = false, syncAgain = false;
  let shownFiles = '';

  // ---------------------------------------------------------------- the program
  const Module = {
    arguments: [],
    print: (text) => { output += text + '\n'; console.log(text); },
    printErr: (text) => { output += text + '\n'; console.warn(text); },
    preRun: [mountFiles],
    onRuntimeInitialized: () => {
      status('');
      $('screen').focus();
      setInterval(scanFiles, 300);
    },
    onExit: (code) => Module.onProgramEnd(code),
    onProgramEnd: (code) => {
      if (ended) return;
      ended = true;
      scanFiles();
      const text = output.trim();
      const said = 'Tessaro has ended' + (code ? ' (status ' + code + ')' : '') + '.';
      status(said + (text ? '\n' + text : ''));
      showEnd(said);
    },
    onAbort: (what) => { status('Tessaro stopped: ' + what); },
  };
  window.Module = Module;

  // The program's folder lives in IndexedDB: filled from it before the
  // program starts, written back whenever a file changes.
  function mountFiles() {
    const FS = Module.FS || window.FS;
    FS.mkdir(DIR);
    FS.mount(FS.filesystems.IDBFS, {}, DIR);
    FS.chdir(DIR);
    Module.addRunDependency('tessaro-files');
    FS.syncfs(true, (err) => {
      if (err) status('Your saved files could not be read from this browser (' + err + ').');
      Module.removeRunDependency('tessaro-files');
      scanFiles();
    });
  }

  function fs() { return Module.FS || window.FS; }

  function persist() {
    if (syncing) { syncAgain = true; return; }
    syncing = true;
    fs().syncfs(false, (err) => {
      syncing = false;
      if (err) status('Your files could not be kept in this browser (' + err + ').');
      if (syncAgain) { syncAgain = false; persist(); }
    });
  }

  function listFiles() {
    const FS = fs();
    const files = [];
    for (const name of FS.readdir(DIR)) {
      if (name === '.' || name === '..') continue;
      const st = FS.stat(DIR + '/' + name);
      if (FS.isFile(st.mode)) files.push({ name, size: st.size, mtime: st.mtime });
    }
    files.sort((a, b) => a.name.localeCompare(b.name));
    return files;
  }

  // Runs a few times a second while the program hands the browser turns:
  // a file the program saved shows in the list and is kept.
  function scanFiles() {
    let files;
    try { files = listFiles(); } catch (e) { return; }
    const key = JSON.stringify(files.map((f) => [f.name, f.size, +f.mtime]));
    if (key === shownFiles) return;
    shownFiles = key;
    showFiles(files);
    persist();
  }

  function showFiles(files) {
    const body = document.querySelector('#file-list tbody');
    body.textContent = '';
    for (const f of files) {
      const tr = document.createElement('tr');
      const name = document.createElement('td');
      name.textContent = f.name + (f.name === WORK_FILE ? ' (the work file)' : '');
      const size = document.createElement('td');
      size.textContent = f.size.toLocaleString('en') + ' bytes';
      const when = document.createElement('td');
      when.textContent = new Date(f.mtime).toLocaleString();
      const links = document.createElement('td');
      if (f.name !== WORK_FILE) {
        links.append(downloadLink(f.name, 'Targa', f.name, () => fs().readFile(DIR + '/' + f.name)));
        if (/\.tga$/i.test(f.name)) {
          const png = f.name.replace(/\.tga$/i, '.png');
          links.append(downloadLink(f.name, 'PNG', png, () => targaToPng(fs().readFile(DIR + '/' + f.name))));
        }
      }
      tr.append(name, size, when, links);
      body.append(tr);
    }
  }

  // A link that makes its file when clicked (a PNG is converted then).
  function downloadLink(file, label, downloadName, make) {
    const a = document.createElement('a');
    a.href = '#';
    a.textContent = label;
    a.dataset.file = file;
    a.dataset.kind = label.toLowerCase();
    a.addEventListener('click', async (ev) => {
      if (a.dataset.ready) return;  // the second, real click
      ev.preventDefault();
      try {
        const bytes = await make();
        const type = label === 'PNG' ? 'image/png' : 'application/octet-stream';
        a.href = URL.createObjectURL(new Blob([bytes], { type }));
        a.download = downloadName;
        a.dataset.ready = '1';
        a.click();
        setTimeout(() => { URL.revokeObjectURL(a.href); a.href = '#'; delete a.dataset.ready; }, 60000);
      } catch (e) {
        status(file + ': ' + e.message);
      }
    });
    return a;
  }

  // ---------------------------------------------------------------- opening files
  // The name the program's file dialog can type: capitals, digits and the
  // signs it takes, at most eight of them, and ".TGA".
  function programName(fileName) {
    const base = fileName.replace(/\.[^.]*$/, '').toUpperCase().replace(/[^A-Z0-9\-_#'`^()]/g, '');
    return (base.slice(0, 8) || 'OPENED') + '.TGA';
  }

  function sameBytes(a, b) {
    if (a.length !== b.length) return false;
    for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
    return true;
  }

  // A name for opened bytes that replaces no other file: the program's
  // name for the file, or, when a different file has it, the first free
  // one with a number in place of its last letters (MOUNTAI2.TGA). The
  // same bytes opened again keep their name.
  function freeName(fileName, bytes) {
    const taken = new Map(listFiles().map((f) => [f.name.toUpperCase(), f.name]));
    const wanted = programName(fileName);
    const stem = wanted.replace(/\.TGA$/, '');
    const fits = (name) => {
      const existing = taken.get(name);
      return !existing || sameBytes(fs().readFile(DIR + '/' + existing), bytes);
    };
    if (fits(wanted)) return wanted;
    for (let n = 2; n < 100000000; n++) {
      const digits = String(n);
      const name = stem.slice(0, 8 - digits.length) + digits + '.TGA';
      if (fits(name)) return name;
    }
    throw new Error('no free name is left for it.');
  }

  // What the program made of the file handed to it after `handledBefore`
  // drops: it takes it at its main screen, so this waits as long as a
  // dialog is open.
  function dropOutcome(handledBefore) {
    return new Promise((resolve) => {
      const poll = () => {
        if (ended) return resolve({ loaded: false, message: 'Tessaro ended before it loaded the file.', ended: true });
        if (Module._tessaro_web_drops_handled() <= handledBefore) return setTimeout(poll, 40);
        resolve({ loaded: !!Module._tessaro_web_drop_loaded(),
                  message: Module.UTF8ToString(Module._tessaro_web_drop_message()) });
      };
      poll();
    });
  }

  // Opened files are handed over one at a time, each once the program has
  // said what it made of the one before.
  let opening = Promise.resolve();
  function openFile(file) {
    opening = opening.then(() => openOne(file));
    return opening;
  }

  async function openOne(file) {
    const result = $('open-result');
    result.classList.remove('error');
    result.classList.add('pending');
    try {
      if (ended) throw new Error('Tessaro has ended; reload the page first.');
      const bytes = new Uint8Array(await file.arrayBuffer());
      let targa;
      if (isPng(bytes)) targa = pngToTarga(await decodePng(bytes));
      else if (/\.tga$/i.test(file.name)) targa = bytes;
      else throw new Error('this is neither a PNG nor a Targa (.tga) file.');
      const name = freeName(file.name, targa);
      const wanted = programName(file.name);
      const path = DIR + '/' + name;
      const existed = listFiles().some((f) => f.name.toUpperCase() === name);
      fs().writeFile(path, targa);
      scanFiles();
      // Loaded as a file dropped on the window: at the main screen, as
      // LOAD IMAGE without a box.
      const handled = Module._tessaro_web_drops_handled();
      Module.ccall('tessaro_web_drop', null, ['string'], [path]);
      result.textContent = file.name + ' is kept as ' + name + '; Tessaro loads it when it is back at its main screen.';
      const outcome = await dropOutcome(handled);
      if (!outcome.loaded) {
        // A file the program refuses is not kept for LOAD IMAGE either.
        if (!existed) {
          try { fs().unlink(path); } catch (e) { /* already gone */ }
          scanFiles();
        }
        throw new Error(outcome.ended ? outcome.message
                                      : 'Tessaro says ' + outcome.message + ' (a key on its screen goes on).');
      }
      result.textContent = file.name + ' is loaded (at the main screen, ' + outcome.message + ') and kept as ' + name +
                           (name !== wanted ? ' (' + wanted + ' is another file, kept as it was)' : '') +
                           ': LOAD IMAGE reads it again by the name ' + name.replace(/\.TGA$/, '') + '.';
    } catch (e) {
      result.classList.add('error');
      result.textContent = file.name + ' was not opened: ' + e.message;
    }
    result.classList.remove('pending');
    $('screen').focus();
  }

  // ---------------------------------------------------------------- PNG in
  function isPng(b) {
    const sig = [137, 80, 78, 71, 13, 10, 26, 10];
    return b.length >= 8 && sig.every((v, i) => b[i] === v);
  }

  // The first `need` bytes of a zlib stream, and no more: what follows the
  // rows is never inflated, however much it is. A stream that ends sooner,
  // or is damaged before, is a damaged file.
  async function inflate(data, need) {
    const reader = new Blob([data]).stream().pipeThrough(new DecompressionStream('deflate')).getReader();
    const out = new Uint8Array(need);
    let got = 0;
    try {
      while (got < need) {
        const { value, done } = await reader.read();
        if (done) break;
        const take = Math.min(value.length, need - got);
        out.set(value.subarray(0, take), got);
        got += take;
      }
    } catch (e) {
      got = -1;
    }
    reader.cancel().catch(() => {});
    if (got < need) throw new Error('damaged or truncated PNG file.');
    return out;
  }

  // Decodes a PNG the way the program reads one: every pixel becomes 8-bit
  // grey or 8-bit RGB (palette entries looked up, small grey depths
  // widened, 16-bit samples by their high byte, alpha dropped).
  async function decodePng(b) {
    const view = new DataView(b.buffer, b.byteOffset, b.byteLength);
    let pos = 8, header = null, palette = null;
    const idat = [];
    for (;;) {
      if (pos + 12 > b.length) throw new Error('damaged or truncated PNG file.');
      const len = view.getUint32(pos);
      const type = String.fromCharCode(...b.subarray(pos + 4, pos + 8));
      if (pos + 12 + len > b.length) throw new Error('damaged or truncated PNG file.');
      const data = b.subarray(pos + 8, pos + 8 + len);
      // Critical chunks are checked as the native reader checks them;
      // ancillary ones are skipped unread.
      const critical = (b[pos + 4] & 0x20) === 0;
      if (critical && pngCrc32(b.subarray(pos + 4, pos + 8 + len)) !== view.getUint32(pos + 8 + len))
        throw new Error('damaged PNG file: a checksum does not match.');
      if (type === 'IHDR') {
        if (len !== 13) throw new Error('damaged PNG file.');
        header = { width: view.getUint32(pos + 8), height: view.getUint32(pos + 12), depth: data[8],
                   colour: data[9], interlace: data[12] };
      } else if (type === 'PLTE') {
        palette = data;
      } else if (type === 'IDAT') {
        idat.push(data);
      } else if (type === 'IEND') {
        break;
      }
      pos += 12 + len;
    }
    if (!header || !idat.length) throw new Error('damaged or truncated PNG file.');
    const { width, height, depth, colour } = header;
    if (header.interlace) throw new Error('interlaced PNG files are not supported.');
    const channelsOf = { 0: 1, 2: 3, 3: 1, 4: 2, 6: 4 }[colour];
    // The bit depths each colour type may have.
    const depths = { 0: [1, 2, 4, 8, 16], 2: [8, 16], 3: [1, 2, 4, 8], 4: [8, 16], 6: [8, 16] }[colour];
    if (!channelsOf || !depths.includes(depth)) throw new Error('damaged PNG file.');
    if (width < 1 || height < 1 || width * height > maxPixels() || width > 65535 || height > 65535)
      throw new Error('the picture is too large (' + width + ' x ' + height + ').');
    if (colour === 3 && !palette) throw new Error('damaged PNG file: no palette.');
    const bitsPerPixel = channelsOf * depth;
    const stride = Math.ceil(width * bitsPerPixel / 8);
    const bpp = Math.max(1, bitsPerPixel >> 3);
    const raw = await inflate(new Blob(idat), (stride + 1) * height);
    const grey = colour === 0 || colour === 4;
    const out = new Uint8Array(width * height * (grey ? 1 : 3));
    let prev = new Uint8Array(stride), row = new Uint8Array(stride);
    for (let y = 0; y < height; y++) {
      const at = y * (stride + 1);
      const filter = raw[at];
      for (let i = 0; i < stride; i++) {
        const x = raw[at + 1 + i];
        const a = i >= bpp ? row[i - bpp] : 0, up = prev[i], c = i >= bpp ? prev[i - bpp] : 0;
        let v;
        switch (filter) {
          case 0: v = x; break;
          case 1: v = x + a; break;
          case 2: v = x + up; break;
          case 3: v = x + ((a + up) >> 1); break;
          case 4: {
            const p = a + up - c, pa = Math.abs(p - a), pb = Math.abs(p - up), pc = Math.abs(p - c);
            v = x + (pa <= pb && pa <= pc ? a : pb <= pc ? up : c);
            break;
          }
          default: throw new Error('damaged PNG file.');
        }
        row[i] = v & 255;
      }
      const sample = (n) => {  // the n-th sample of the row, widened to 8 bits
        if (depth === 8) return row[n];
        if (depth === 16) return row[2 * n];
        const bit = n * depth, v = (row[bit >> 3] >> (8 - depth - (bit & 7))) & ((1 << depth) - 1);
        return colour === 3 ? v : v * (255 / ((1 << depth) - 1));
      };
      for (let x = 0; x < width; x++) {
        const o = y * width + x;
        if (grey) {
          out[o] = sample(x * channelsOf);
        } else if (colour === 3) {
          const p = sample(x);
          if (3 * p + 2 >= palette.length) throw new Error('damaged PNG file: a colour outside the palette.');
          out.set(palette.subarray(3 * p, 3 * p + 3), 3 * o);
        } else {
          for (let k = 0; k < 3; k++) out[3 * o + k] = sample(x * channelsOf + k);
        }
      }
      [prev, row] = [row, prev];
    }
    return { width, height, grey, pixels: out };
  }

  // An uncompressed Targa of the picture: 8-bit grey or 24-bit colour
  // (blue, green, red), rows from the bottom up.
  function pngToTarga({ width, height, grey, pixels }) {
    const n = grey ? 1 : 3;
    const t = new Uint8Array(18 + width * height * n);
    t[2] = grey ? 3 : 2;
    t[12] = width & 255; t[13] = width >> 8;
    t[14] = height & 255; t[15] = height >> 8;
    t[16] = 8 * n;
    for (let y = 0; y < height; y++) {
      const src = (height - 1 - y) * width * n, dst = 18 + y * width * n;
      if (grey) { t.set(pixels.subarray(src, src + width), dst); continue; }
      for (let x = 0; x < width; x++) {
        t[dst + 3 * x] = pixels[src + 3 * x + 2];
        t[dst + 3 * x + 1] = pixels[src + 3 * x + 1];
        t[dst + 3 * x + 2] = pixels[src + 3 * x];
      }
    }
    return t;
  }

  // ---------------------------------------------------------------- PNG out
  // (its chunks: png_chunk.js)
  // An 8-bit grey PNG of width x height grey bytes, top row first: a depth
  // map stays one grey sample a pixel, as in its Targa file.
  async function greyPng(width, height, grey) {
    const raw = new Uint8Array((width + 1) * height);
    for (let y = 0; y < height; y++) raw.set(grey.subarray(y * width, (y + 1) * width), y * (width + 1) + 1);
    const zlibStream = new Blob([raw]).stream().pipeThrough(new CompressionStream('deflate'));
    const idat = new Uint8Array(await new Response(zlibStream).arrayBuffer());
    const header = new Uint8Array(13);
    const view = new DataView(header.buffer);
    view.setUint32(0, width);
    view.setUint32(4, height);
    header[8] = 8;  // bits a sample; colour type 0 (grey), deflate, no filter, no interlace
    const parts = [new Uint8Array([137, 80, 78, 71, 13, 10, 26, 10]), pngChunk('IHDR', header),
                   pngChunk('IDAT', idat), pngChunk('IEND', new Uint8Array(0))];
    const out = new Uint8Array(parts.reduce((n, p) => n + p.length, 0));
    let at = 0;
    for (const p of parts) { out.set(p, at); at += p.length; }
    return out;
  }

  // A Targa the program wrote (uncompressed grey or colour) as a PNG: grey
  // stays grey, colour becomes RGB through the canvas.
  async function targaToPng(t) {
    if (t.length < 18) throw new Error('too short to be a Targa file.');
    const idLength = t[0], mapType = t[1], type = t[2];
    const width = t[12] | (t[13] << 8), height = t[14] | (t[15] << 8), bits = t[16], top = (t[17] & 0x20) !== 0;
    const n = bits >> 3;
    if (mapType !== 0 || !((type === 3 && bits === 8) || (type === 2 && (bits === 24 || bits === 32))))
      throw new Error('only uncompressed grey and colour Targa files can be converted.');
    const start = 18 + idLength;
    if (!width || !height || t.length < start + width * height * n) throw new Error('the Targa file is cut short.');
    if (n === 1) {
      const grey = new Uint8Array(width * height);
      for (let y = 0; y < height; y++) {
        const src = start + (top ? y : height - 1 - y) * width;
        grey.set(t.subarray(src, src + width), y * width);
      }
      return greyPng(width, height, grey);
    }
    const canvas = document.createElement('canvas');
    canvas.width = width;
    canvas.height = height;
    const ctx = canvas.getContext('2d');
    const img = ctx.createImageData(width, height);
    for (let y = 0; y < height; y++) {
      const src = start + (top ? y : height - 1 - y) * width * n;
      for (let x = 0; x < width; x++) {
        const s = src + x * n, d = 4 * (y * width + x);
        if (n === 1) { img.data[d] = img.data[d + 1] = img.data[d + 2] = t[s]; }
        else { img.data[d] = t[s + 2]; img.data[d + 1] = t[s + 1]; img.data[d + 2] = t[s]; }
        img.data[d + 3] = 255;
      }
    }
    ctx.putImageData(img, 0, 0);
    const blob = await new Promise((resolve) => canvas.toBlob(resolve, 'image/png'));
    return new Uint8Array(await blob.arrayBuffer());
  }

  // ---------------------------------------------------------------- the end
  // The screen gives way to a word that the program has ended and a way to
  // start it again: the page comes anew, the files kept in the browser
  // written back first.
  function showEnd(said) {
    $('ended-text').textContent = said;
    $('ended').hidden = false;
    document.documentElement.classList.add('ended');
    $('restart').focus({ preventScroll: true });
  }

  async function restart() {
    $('restart').disabled = true;
    await window.tessaro.flush();
    location.reload();
  }

  // ---------------------------------------------------------------- keys on the page
  // For a screen without a keyboard: the keys the program's questions and
  // fields ask for, and a text field whose writing reaches the program as
  // its keys while it is written (a letter added is typed, one taken away
  // is a Backspace), so that the phone's own keyboard types a name.
  function pageKey(name) {
    if (ended || !Module._tessaro_web_key) return;
    Module.ccall('tessaro_web_key', null, ['string'], [name]);
  }

  let typed = '';  // what the text field has typed so far
  const typable = (text) => Array.from(text).filter((c) => c >= ' ' && c <= '~').join('');

  function typeField() {
    const now = typable($('typing').value);
    let same = 0;
    while (same < typed.length && same < now.length && typed[same] === now[same]) same++;
    for (let i = same; i < typed.length; i++) pageKey('Backspace');
    for (const c of now.slice(same)) pageKey(c);
    typed = now;
  }

  function clearField() {
    $('typing').value = '';
    typed = '';
  }

  function pressPageKey(name) {
    const field = $('typing');
    if (name === 'Backspace' && field.value) {
      field.value = Array.from(field.value).slice(0, -1).join('');
      typeField();
      return;
    }
    if (name === 'Enter' || name === 'Escape') clearField();
    pageKey(name);
  }

  // "Right button" makes the next finger on the screen the right button,
  // once (the tools' options are a right click on their icons).
  let rightNext = false;
  function setRightNext(on) {
    rightNext = on;
    $('right-button').setAttribute('aria-pressed', on ? 'true' : 'false');
  }
  Module.takeTouchButton = () => {
    const button = rightNext ? 2 : 1;
    setRightNext(false);
    return button;
  };

  function wireKeys() {
    $('right-button').addEventListener('mousedown', (e) => e.preventDefault());
    $('right-button').addEventListener('click', () => setRightNext(!rightNext));
    for (const b of document.querySelectorAll('#keys button[data-key]')) {
      // A key leaves the focus where it is: the text field keeps the
      // phone's keyboard up.
      b.addEventListener('mousedown', (e) => e.preventDefault());
      b.addEventListener('click', () => pressPageKey(b.dataset.key));
    }
    const field = $('typing');
    field.addEventListener('input', typeField);
    field.addEventListener('keydown', (e) => {
      if (e.isComposing) return;
      if ((e.key === 'Backspace' && !field.value) || e.key === 'Escape') {
        e.preventDefault();
        pressPageKey(e.key);
      }
    });
    // Return ends the writing: the program gets RETURN, the phone's
    // keyboard goes away.
    $('typing-form').addEventListener('submit', (e) => {
      e.preventDefault();
      pressPageKey('Enter');
      field.blur();
    });
  }

  // ---------------------------------------------------------------- size and full screen
  // The largest whole scale that fits; the screen never shrinks below 1,
  // but on a page narrower than the screen (a phone) it is scaled down to
  // the page's width. The live view stands beside the screen when both fit
  // side by side.
  function fit() {
    const frame = $('screen-frame');
    const body = getComputedStyle(document.body);
    const width = document.documentElement.clientWidth - parseFloat(body.paddingLeft) - parseFloat(body.paddingRight);
    const height = window.innerHeight - frame.getBoundingClientRect().top - 40 + window.scrollY;
    const byHeight = Math.floor(Math.max(height, 480) / 480);
    Module.liveWanted = width >= 2 * 640 + 20;
    const across = Module.liveWanted ? Math.floor((width - 20) / 1280) : Math.floor(width / 640);
    const scale = width < 640 ? Math.max(width, 160) / 640 : Math.max(1, Math.min(across, byHeight));
    document.documentElement.style.setProperty('--scale', scale);
    // Below one screen pixel a device pixel, nearest pixels would drop
    // whole lines of the screen: it is smoothed instead.
    document.documentElement.classList.toggle('smooth', scale * (window.devicePixelRatio || 1) < 1);
    if (!Module.liveWanted) $('live-area').hidden = true;
    const full = Math.max(1, Math.floor(Math.min(screen.width / 640, screen.height / 480)));
    document.documentElement.style.setProperty('--full-scale', full);
  }

  Module.showLive = (show) => { $('live-area').hidden = !(show && Module.liveWanted); };

  Module.toggleFullscreen = () => {
    if (document.fullscreenElement) document.exitFullscreen();
    else $('screen-frame').requestFullscreen().catch(() => {});
  };

  // ---------------------------------------------------------------- for the tests
  window.tessaro = Object.assign(window.tessaro || {}, {
    liveShown: () => !$('live-area').hidden,
    endShown: () => !$('ended').hidden,
    settled: () => !!(Module._tessaro_web_settled && Module._tessaro_web_settled()),
    ended: () => ended,
    pointerBox: () => {
      const mem = Module._malloc(8);
      const visible = Module._tessaro_web_pointer_box(mem, mem + 4);
      const box = { visible: !!visible, x: Module.HEAP32[mem >> 2], y: Module.HEAP32[(mem >> 2) + 1] };
      Module._free(mem);
      return box;
    },
    // The picture as a depth-map Targa, for the maker (maker.html#painter).
    depthMap: () => {
      const at = Module._tessaro_web_depth_map();
      return Module.HEAPU8.slice(at, at + Module._tessaro_web_depth_map_size());
    },
    files: () => listFiles(),
    readFile: (name) => Array.from(fs().readFile(DIR + '/' + name)),
    flush: () => new Promise((resolve) => { scanFiles(); const t = setInterval(() => {
      if (!syncing) { clearInterval(t); resolve(); } }, 10); }),
  });

  // ---------------------------------------------------------------- wiring
  window.addEventListener('DOMContentLoaded', () => {
    // The page's keys show where a finger is the pointer.
    const touch = matchMedia('(pointer: coarse)').matches || navigator.maxTouchPoints > 0;
    document.documentElement.classList.toggle('touch', touch);
    wireKeys();
    $('restart').addEventListener('click', restart);
    fit();
    window.addEventListener('resize', fit);
    window.addEventListener('pagehide', scanFiles);
    // Leaving the page with changes not saved (the title's mark) asks first.
    window.addEventListener('beforeunload', (e) => {
      if (!ended && document.title.endsWith(' *')) {
        e.preventDefault();
        e.returnValue = '';
      }
    });
    const screenCanvas = $('screen');
    screenCanvas.addEventListener('contextmenu', (e) => e.preventDefault());
    screenCanvas.addEventListener('mousedown', () => screenCanvas.focus());
    $('to-maker').addEventListener('click', () => window.open('maker.html#painter'));
    $('open-file').addEventListener('change', (e) => {
      const file = e.target.files[0];
      e.target.value = '';
      if (file) openFile(file);
    });
    const frame = $('screen-frame');
    frame.addEventListener('dragover', (e) => { e.preventDefault(); frame.classList.add('drop'); });
    frame.addEventListener('dragleave', () => frame.classList.remove('drop'));
    frame.addEventListener('drop', (e) => {
      e.preventDefault();
      frame.classList.remove('drop');
      const file = e.dataTransfer.files[0];
      if (file) openFile(file);
    });
  });
})();
