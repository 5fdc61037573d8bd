// The maker page: a depth map and tessaro-rds's options in, the stereogram
// out through window.tessaro.make (make.js); and the way back, a stereogram
// in and its depth (--reveal) out. The controls are built from tessaro-rds's
// own --help, run in the worker, so that their names, choices, limits and
// texts are the command's; a value it refuses shows its own message.
'use strict';

(function () {
  const $ = (id) => document.getElementById(id);

  // ------------------------------------------------------------ the table
  // "  --name=META   text" rows of --help with their further lines, as
  // { label, meta, choices, range, fallback, help }.
  function readHelp(text) {
    const table = new Map();
    let last = null;
    for (const line of text.split('\n')) {
      const row = /^ {2}(--?)([a-z][\w-]*)(?:=(\S+)|(\[=\S+\])| ([A-Z]\S*))?(?: {2,}(.*))?$/.exec(line);
      if (row) {
        const meta = row[3] || row[4] || row[5] || null;
        last = { name: row[2], label: row[1] + row[2], meta, help: row[6] || '' };
        table.set(last.name, last);
        continue;
      }
      const more = /^ {20,}(\S.*)$/.exec(line);
      if (more && last) last.help += (last.help ? ' ' : '') + more[1];
      else last = null;
    }
    for (const o of table.values()) {
      // "a|b|c", or "[=a]" for a switch that may take a choice.
      const listed = /^([a-z0-9]+(?:\|[a-z0-9]+)+)$|^\[=([a-z0-9|]+)\]$/.exec(o.meta || '');
      o.choices = listed ? (listed[1] || listed[2]).split('|') : null;
      o.optional = !!(listed && listed[2]);
      const range = /(-?\d[\d.e+-]*)\.\.(-?\d[\d.e+-]*)/.exec(o.help);
      o.range = range ? [Number(range[1]), Number(range[2])] : null;
      const fallback = /\(default:? ([^)]*)\)/.exec(o.help);
      o.fallback = fallback ? fallback[1] : null;
      // The dot kinds --pattern takes besides a picture: "random dots bw,
      // 4, ... or colour".
      const kinds = /random dots ((?:[\w]+, )*[\w]+ or [\w]+)/.exec(o.help);
      o.kinds = kinds ? kinds[1].replace(' or ', ', ').split(', ') : null;
    }
    return table;
  }

  // ------------------------------------------------------------ files
  // A name the engine's folder takes: no folders, nothing a shell minds.
  const safeName = (name) => name.replace(/[^\w.+-]/g, '_').replace(/^\.+/, '_') || 'picture';
  const baseOf = (name) => name.replace(/\.[^.]*$/, '');
  const isTarga = (name) => /\.tga$/i.test(name);
  const isNetpbm = (bytes) => bytes.length > 1 && bytes[0] === 0x50 && bytes[1] >= 0x31 && bytes[1] <= 0x37;
  const isPng = (bytes) => bytes.length > 8 && bytes[0] === 0x89 && bytes[1] === 0x50 && bytes[2] === 0x4e && bytes[3] === 0x47;

  // An RGB Targa of the browser's decoding of a picture, rows from the
  // top: the engine reads it as it reads its own.
  function rgbTarga(width, height, rgba) {
    const t = new Uint8Array(18 + 3 * width * height);
    t[2] = 2;
    t[12] = width & 255; t[13] = width >> 8; t[14] = height & 255; t[15] = height >> 8;
    t[16] = 24; t[17] = 0x20;
    for (let i = 0, o = 18; i < width * height; i++, o += 3) {
      t[o] = rgba[4 * i + 2]; t[o + 1] = rgba[4 * i + 1]; t[o + 2] = rgba[4 * i];
    }
    return t;
  }

  // The size of a picture the browser reads, from its header alone (an
  // <img> is decoded only when drawn), so that a picture above the limits
  // is refused before its pixels take memory.
  function pictureSize(blob) {
    return new Promise((resolve, reject) => {
      const url = URL.createObjectURL(blob);
      const img = new Image();
      img.onload = () => { URL.revokeObjectURL(url); resolve({ width: img.naturalWidth, height: img.naturalHeight }); };
      img.onerror = () => { URL.revokeObjectURL(url); reject(new Error('not a picture')); };
      img.src = url;
    });
  }

  // The most pixels tessaro-rds reads of a picture, from its --help.
  let maxPixels = Infinity;

  // A picture for the engine: a PNG, Targa or Netpbm file as it is (the
  // engine reads it itself, at its full precision); anything else the
  // browser shows is decoded here, its colours untouched, and framed as an
  // RGB Targa.
  async function pictureFile(file) {
    const bytes = new Uint8Array(await file.arrayBuffer());
    const name = safeName(file.name);
    if (isPng(bytes) || isTarga(name) || isNetpbm(bytes)) return { name, bytes };
    const unreadable = () => new Error(file.name + ': this browser cannot read it as a picture');
    const blob = new Blob([bytes]);
    const { width, height } = await pictureSize(blob).catch(() => { throw unreadable(); });
    if (width * height > maxPixels || width > 65535 || height > 65535)
      throw new Error(file.name + ': the picture is too large (' + width + ' x ' + height + '): at most ' + maxPixels + ' pixels are read');
    let bitmap;
    try {
      bitmap = await createImageBitmap(blob, { colorSpaceConversion: 'none', premultiplyAlpha: 'none' });
    } catch (e) {
      throw unreadable();
    }
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const ctx = canvas.getContext('2d');
    ctx.drawImage(bitmap, 0, 0);
    bitmap.close();
    const rgba = ctx.getImageData(0, 0, canvas.width, canvas.height).data;
    return { name: baseOf(name) + '.tga', bytes: rgbTarga(canvas.width, canvas.height, rgba) };
  }

  // A Targa file the engine wrote (grey or BGR, uncompressed) as RGBA.
  function targaPixels(tga) {
    const w = tga[12] | (tga[13] << 8), h = tga[14] | (tga[15] << 8);
    const bpp = tga[16] >> 3, top = (tga[17] & 0x20) !== 0;
    const img = new ImageData(w, h);
    let p = 18 + tga[0];
    for (let y = 0; y < h; y++) {
      const row = top ? y : h - 1 - y;
      for (let x = 0; x < w; x++, p += bpp) {
        const o = 4 * (row * w + x);
        if (bpp === 1) img.data[o] = img.data[o + 1] = img.data[o + 2] = tga[p];
        else { img.data[o] = tga[p + 2]; img.data[o + 1] = tga[p + 1]; img.data[o + 2] = tga[p]; }
        img.data[o + 3] = 255;
      }
    }
    return img;
  }

  async function preview(name, bytes) {
    const canvas = $('maker-canvas');
    const ctx = canvas.getContext('2d');
    if (isTarga(name)) {
      const img = targaPixels(bytes);
      canvas.width = img.width;
      canvas.height = img.height;
      ctx.putImageData(img, 0, 0);
    } else {
      const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }),
                                             { colorSpaceConversion: 'none', premultiplyAlpha: 'none' });
      canvas.width = bitmap.width;
      canvas.height = bitmap.height;
      ctx.drawImage(bitmap, 0, 0);
    }
  }

  const sameBytes = (a, b) => a.length === b.length && a.every((v, i) => v === b[i]);

  // ------------------------------------------------------------ controls
  const quoted = (w) => (/^[\w@%+=:,./-]+$/.test(w) ? w : "'" + w.replace(/'/g, "'\\''") + "'");

  // The options field split as a shell splits plain words and quotes.
  function words(text) {
    const out = [];
    const re = /"([^"]*)"|'([^']*)'|(\S+)/g;
    let m;
    while ((m = re.exec(text))) out.push(m[1] ?? m[2] ?? m[3]);
    return out;
  }

  // One control for one option of the table, by what it takes: a switch
  // is a checkbox, a choice a list, a picture a file, anything else a field
  // whose value goes to tessaro-rds as typed. Each control's `arg()` is its
  // argument (or null).
  function buildControl(form, slot, option, pictures) {
    const id = form.id + '-' + slot.dataset.option;
    const label = document.createElement('label');
    label.htmlFor = id;
    label.append(slot.dataset.label + ' ');
    const code = document.createElement('code');
    code.textContent = option.label + (option.meta && !option.choices ? '=' + option.meta : '');
    label.append(code);
    let input, arg;
    if (!option.meta) {
      input = Object.assign(document.createElement('input'), { type: 'checkbox' });
      slot.append(label, input);
      arg = () => (input.checked ? option.label : null);
    } else if (option.choices || option.kinds) {
      input = document.createElement('select');
      // A switch that may take a choice: the switch alone comes first.
      input.append(new Option(option.optional ? slot.dataset.plain : 'default' + (option.fallback ? ' (' + option.fallback + ')' : ''), ''));
      for (const c of option.choices || option.kinds) input.append(new Option(c, c));
      let picture = null;
      if (slot.dataset.picture) {
        input.append(new Option('a picture\u2026', '\u0000picture'));
        picture = pictureInput(form, slot, pictures);
      }
      slot.append(label, input);
      if (picture) slot.append(picture.row);
      input.addEventListener('change', () => {
        if (picture) picture.row.hidden = input.value !== '\u0000picture';
      });
      arg = () => {
        if (input.value === '\u0000picture') return pictures[slot.dataset.picture] ? option.label + '=' + pictures[slot.dataset.picture].name : null;
        if (!input.value) return option.optional ? option.label : null;
        return option.label + '=' + input.value;
      };
    } else if (slot.dataset.picture) {
      const picture = pictureInput(form, slot, pictures);
      label.htmlFor = picture.input.id;
      slot.append(label, picture.row);
      picture.row.hidden = false;
      input = picture.input;
      arg = () => (pictures[slot.dataset.picture] ? option.label + '=' + pictures[slot.dataset.picture].name : null);
    } else {
      input = Object.assign(document.createElement('input'), { type: 'text', spellcheck: false });
      const numeric = !/[A-Z]x[A-Z]|,/.test(option.meta);
      if (numeric) input.inputMode = 'decimal';
      input.placeholder = option.fallback || (option.range ? option.range.join(' to ') : option.meta);
      slot.append(label, input);
      arg = () => (input.value.trim() ? option.label + '=' + input.value.trim() : null);
    }
    input.id = input.id || id;
    input.dataset.option = option.name;
    const note = document.createElement('small');
    note.textContent = option.help;
    slot.append(note);
    return { input, arg };
  }

  // The file field of a pattern or texture picture.
  function pictureInput(form, slot, pictures) {
    const key = slot.dataset.picture;
    const row = document.createElement('span');
    row.className = 'maker-file';
    row.hidden = true;
    const input = Object.assign(document.createElement('input'), { type: 'file', accept: 'image/*,.tga,.ppm,.pam,.pnm' });
    input.className = 'file-input';
    input.id = form.id + '-' + key + '-file';
    const button = Object.assign(document.createElement('label'), { className: 'button', htmlFor: input.id, textContent: 'Open a picture' });
    const shown = document.createElement('span');
    shown.textContent = '(any picture)';
    input.addEventListener('change', async () => {
      const file = input.files[0];
      input.value = '';  // the same file chosen again is read again
      if (!file) return;
      try {
        pictures[key] = pictures.claim(key, await pictureFile(file));
        shown.textContent = file.name + (pictures[key].name !== safeName(file.name) ? ' (handed over as ' + pictures[key].name + ')' : '');
      } catch (e) {
        pictures[key] = null;
        shown.textContent = e.message;
      }
      form.dispatchEvent(new Event('input'));
    });
    row.append(input, button, ' ', shown);
    return { row, input };
  }

  // ------------------------------------------------------------ a form
  // One run of tessaro-rds as a form: its controls, its input file, its
  // command line, its status.
  class Run {
    constructor(form, table, { commandId, statusId, inputName, output }) {
      this.form = form;
      this.status = $(statusId);
      this.command = $(commandId);
      this.errorFor = null;  // the command line the error shown was said for
      this.input = null;  // { name, bytes }
      // Each file of the run under a name of its own: a second picture
      // of the same name (and other bytes) gets its role before it.
      this.pictures = {};
      Object.defineProperty(this.pictures, 'claim', {
        value: (key, file) => {
          const others = [...Object.entries(this.pictures).filter(([k, p]) => k !== key && p), ...(this.input ? [['input', this.input]] : [])];
          const clash = others.some(([, p]) => p.name === file.name && !sameBytes(p.bytes, file.bytes));
          return clash ? { name: key + '-' + file.name, bytes: file.bytes } : file;
        },
      });
      this.inputName = inputName;
      this.output = output;
      this.controls = [];
      this.table = table;
      for (const slot of form.querySelectorAll('.opt[data-option]')) {
        const option = table.get(slot.dataset.option);
        if (!option) { slot.remove(); continue; }  // an engine without it
        this.controls.push(buildControl(form, slot, option, this.pictures));
      }
      form.addEventListener('input', () => this.changed());
      form.addEventListener('change', () => this.changed());
    }

    options() {
      const extra = this.form.querySelector('#maker-args');
      return [...this.controls.map((c) => c.arg()).filter((a) => a !== null), ...(extra ? words(extra.value) : [])];
    }

    outputName() {
      const name = this.output(this.input ? baseOf(this.input.name) : 'picture');
      return this.input && name === this.input.name ? 'out-' + name : name;
    }

    args() {
      return [...this.options(), this.input ? this.input.name : this.inputName, this.outputName()];
    }

    files() {
      const files = {};
      for (const p of Object.values(this.pictures)) if (p) files[p.name] = p.bytes;
      if (this.input) files[this.input.name] = this.input.bytes;
      return files;
    }

    // The status line; a message that names an option marks its control.
    say(text, error) {
      this.errorFor = error ? this.command.textContent : null;
      this.status.textContent = text;
      this.status.classList.toggle('error', !!error);
      const named = error && /^tessaro-rds: (?:option )?--([a-z][\w-]*)/.exec(text);
      const mark = (input, wrong) => {
        input.classList.toggle('invalid', wrong);
        if (wrong) input.setAttribute('aria-invalid', 'true');
        else input.removeAttribute('aria-invalid');
        return wrong;
      };
      let marked = false;
      for (const c of this.controls) marked = mark(c.input, !!named && c.input.dataset.option === named[1] && c.arg() !== null) || marked;
      // Otherwise the other options' field, when the message is about a word of it.
      const extra = this.form.querySelector('#maker-args');
      if (extra) mark(extra, !!error && !marked && words(extra.value).some((w) => w.startsWith('-') && text.includes(w.split('=')[0])));
    }

    // The command line, and the options checked by tessaro-rds itself (the
    // run stops at --help once every value before it is read).
    changed() {
      // Words kept whole where the line breaks.
      this.command.replaceChildren(...['tessaro-rds', ...this.args()].flatMap((w, i) => [
        ...(i ? [' '] : []), Object.assign(document.createElement('span'), { textContent: quoted(w) })]));
      clearTimeout(this.timer);
      this.timer = setTimeout(() => this.check(), 200);
    }

    async check() {
      if (busy) return;
      // Only options and their values: a file name typed among them (or
      // -o DIR) is for the make to judge.
      const options = this.options();
      const valueOf = (i) => {
        const before = /^--([a-z][\w-]*)$/.exec(options[i - 1] || '');
        const row = before && this.table.get(before[1]);
        return !!(row && row.meta && !row.optional);
      };
      if (options.some((w, i) => w === '-o' || (!w.startsWith('-') && !valueOf(i)))) return;
      const asked = this.command.textContent;
      try {
        await window.tessaro.make({}, [...options, '--help'], { workers: 1 });
        // A message goes once the line it was said for has changed: a
        // make's failure stays while its files and options do.
        if (this.errorFor !== null && this.errorFor !== asked && !busy) this.say('');
      } catch (e) {
        if (e.message === 'cancelled' || asked !== this.command.textContent) return;
        this.say(e.message, true);
      }
    }
  }

  // ------------------------------------------------------------ making
  let busy = false;
  let result = null;  // { run, files, args, name, made: { png, tga } }
  let runs = 0;  // runs ended, for the tests

  function setBusy(on) {
    busy = on;
    for (const b of document.querySelectorAll('#maker-make, #reveal-make')) b.disabled = on;
    for (const b of document.querySelectorAll('.maker-cancel')) b.disabled = !on;
    for (const p of document.querySelectorAll('.maker-progress')) {
      p.hidden = !on;
      p.removeAttribute('value');
    }
  }

  // One run of the engine for `run`'s form, its progress on the form.
  async function runEngine(run, files, args, onNote) {
    const progress = run.form.querySelector('.maker-progress');
    return window.tessaro.make(files, args, {
      onNote,
      onProgress: (done, total) => {
        progress.max = total;
        progress.value = done;
      },
    });
  }

  async function go(run, what) {
    if (!run.input) { run.say(what === 'reveal' ? 'Open a stereogram first.' : 'Open a depth map first.', true); return; }
    setBusy(true);
    run.say(what === 'reveal' ? 'Looking for the depth\u2026' : 'Making the stereogram\u2026');
    const start = performance.now();
    const notes = [];
    const args = run.args(), files = run.files();
    try {
      const out = await runEngine(run, files, args, (line) => notes.push(line));
      const name = args[args.length - 1];
      // A picture larger than the browser's canvas is still downloaded.
      const shown = await preview(name, out).then(() => true, () => false);
      if (!shown) $('maker-canvas').width = $('maker-canvas').height = 0;
      result = { run, files, args, name, made: { [isTarga(name) ? 'tga' : 'png']: out } };
      $('maker-result-name').textContent = name + (shown ? ', ' + $('maker-canvas').width + ' x ' + $('maker-canvas').height
                                                         : ': too large for this browser to show; download it');
      $('maker-downloads').hidden = false;
      // Where the result is out of sight (a narrow page), it comes to view.
      const top = $('maker-result').getBoundingClientRect().top;
      if (top < 0 || top > innerHeight) $('maker-result').scrollIntoView();
      const took = ' (' + ((performance.now() - start) / 1000).toFixed(1) + ' s)';
      run.say((notes.length ? notes.join(' ') : 'Made ' + name + '.') + took);
    } catch (e) {
      const cancelled = e.message === 'cancelled';  // make.js's word for a run stopped by Cancel
      run.say(cancelled ? 'Cancelled: nothing was made.' : e.message, !cancelled);
    }
    runs++;
    setBusy(false);
  }

  // A download of the result in `format`, made now if the result was made
  // in the other one (the same files and options, the other output name).
  async function download(format) {
    if (!result || busy) return;
    const name = baseOf(result.name) + '.' + format;
    if (!result.made[format]) {
      setBusy(true);
      try {
        result.made[format] = await runEngine(result.run, result.files, [...result.args.slice(0, -1), name]);
      } catch (e) {
        result.run.say(e.message, true);
      }
      setBusy(false);
      if (!result.made[format]) return;
    }
    const url = URL.createObjectURL(new Blob([result.made[format]], { type: format === 'png' ? 'image/png' : 'image/x-tga' }));
    const a = Object.assign(document.createElement('a'), { href: url, download: name });
    document.body.append(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
  }

  // ------------------------------------------------------------ size presets
  function presetSize(value) {
    const r = window.devicePixelRatio || 1;
    if (value === 'screen') return [Math.round(screen.width * r) + 'x' + Math.round(screen.height * r), ''];
    if (value === 'phone') {
      const w = Math.round(Math.min(screen.width, screen.height) * r), h = Math.round(Math.max(screen.width, screen.height) * r);
      return [r > 1 && w < h ? w + 'x' + h : '1170x2532', ''];
    }
    const [size, dpi] = value.split(' ');
    return [size || '', dpi || ''];
  }

  function setInput(run, file) {
    run.input = null;
    run.input = run.pictures.claim('input', file);
    run.changed();
  }

  // Drops on a form open its file.
  function dropsOn(form, open) {
    form.addEventListener('dragover', (e) => { e.preventDefault(); form.classList.add('drop'); });
    form.addEventListener('dragleave', () => form.classList.remove('drop'));
    form.addEventListener('drop', (e) => {
      e.preventDefault();
      form.classList.remove('drop');
      if (e.dataTransfer.files[0]) open(e.dataTransfer.files[0]);
    });
  }

  async function start() {
    let table;
    try {
      const help = new TextDecoder().decode(await window.tessaro.make({}, ['--help'], { workers: 1 }));
      table = readHelp(help);
      const limit = /pictures up to ([\d,]+) pixels/.exec(help);
      if (limit) maxPixels = Number(limit[1].replace(/,/g, ''));
    } catch (e) {
      $('maker-status').textContent = 'The maker could not start: ' + e.message;
      $('maker-status').classList.add('error');
      return;
    }
    const format = () => $('maker-format').value;
    const maker = new Run($('maker'), table, { commandId: 'maker-command', statusId: 'maker-status', inputName: 'DEPTH.png',
                                                output: (base) => base + '-stereogram.' + format() });
    const reveal = new Run($('reveal'), table, { commandId: 'reveal-command', statusId: 'reveal-status', inputName: 'STEREOGRAM.png',
                                                 output: (base) => base + '-' + ($('reveal-reveal').value || 'depth') + '.png' });
    window.tessaro.maker = { maker, reveal, table, lastResult: () => result, runs: () => runs };

    const openDepth = async (file) => {
      const bytes = new Uint8Array(await file.arrayBuffer());
      $('maker-depth-name').textContent = file.name;
      setInput(maker, { name: safeName(file.name), bytes });
    };
    const openStereogram = async (file) => {
      try {
        const picture = await pictureFile(file);
        $('reveal-open-name').textContent = file.name + (picture.name !== safeName(file.name) ? ' (handed over as ' + picture.name + ')' : '');
        setInput(reveal, picture);
      } catch (e) {
        reveal.say(e.message, true);
      }
    };
    // The same file chosen again is read again (it may have changed).
    const chosen = (open) => (e) => {
      const file = e.target.files[0];
      e.target.value = '';
      if (file) open(file);
    };
    $('maker-open-depth').addEventListener('change', chosen(openDepth));
    $('reveal-open').addEventListener('change', chosen(openStereogram));
    dropsOn($('maker'), openDepth);
    dropsOn($('reveal'), openStereogram);

    const size = $('maker-size'), dpi = $('maker-dpi');
    $('maker-size-preset').addEventListener('change', () => {
      const preset = $('maker-size-preset').value;
      if (preset === 'custom') return;
      [size.value, dpi.value] = presetSize(preset);
      maker.changed();
    });
    size.addEventListener('input', () => { $('maker-size-preset').value = size.value ? 'custom' : ''; });

    $('maker').addEventListener('submit', (e) => { e.preventDefault(); go(maker, 'make'); });
    $('reveal').addEventListener('submit', (e) => { e.preventDefault(); go(reveal, 'reveal'); });
    for (const b of document.querySelectorAll('.maker-cancel')) b.addEventListener('click', () => window.tessaro.cancelMake());
    for (const b of document.querySelectorAll('.maker-copy')) {
      b.addEventListener('click', async () => {
        const text = $(b.dataset.for).textContent;
        try {
          await navigator.clipboard.writeText(text);
          b.textContent = 'Copied';
        } catch (e) {
          getSelection().selectAllChildren($(b.dataset.for));
          b.textContent = 'Selected: copy it';
        }
        setTimeout(() => { b.textContent = 'Copy'; }, 2000);
      });
    }
    $('maker-download-png').addEventListener('click', () => download('png'));
    $('maker-download-tga').addEventListener('click', () => download('tga'));
    $('maker-canvas').addEventListener('click', () => $('maker-canvas').classList.toggle('actual'));

    // The painter's picture, when the painter opened this page for it.
    if (location.hash === '#painter') {
      try {
        const bytes = window.opener.tessaro.depthMap();
        $('maker-depth-name').textContent = 'painting.tga (from the painter)';
        setInput(maker, { name: 'painting.tga', bytes });
      } catch (e) {
        maker.say('The painter\'s picture could not be taken: open the maker from the painter again.', true);
      }
    }
    maker.changed();
    reveal.changed();
    document.body.classList.add('maker-ready');
  }

  window.addEventListener('DOMContentLoaded', start);
})();
