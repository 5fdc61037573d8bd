// The maker page as a person uses it: its controls, the pictures it reads
// through the browser, reveal, and the painter's button. Each case drives
// the page's own fields and buttons and compares what it made with the
// native tessaro-rds run on the same files with the same arguments.
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const { spawnSync } = require('child_process');

module.exports = ({ check, h, rdsBinary, runRds, pixelsOf, samePixels, depthSamples, greyTarga, paintAndSave }) => {
  const dirs = [];
  const tmpDir = () => {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tessaro-maker-ui-'));
    dirs.push(dir);
    return dir;
  };
  process.on('exit', () => { for (const d of dirs) fs.rmSync(d, { recursive: true, force: true }); });

  // ImageMagick, for pictures made by another program than ours.
  function magick(dir, ...args) {
    const r = spawnSync('convert', args, { cwd: dir, encoding: 'latin1' });
    if (r.status !== 0) throw new Error('convert ' + args.join(' ') + ': ' + r.stderr);
  }

  // A binary PPM of stripes and a gradient: a pattern with detail in it.
  function stripesPpm(w, hgt) {
    const body = Buffer.alloc(3 * w * hgt);
    for (let y = 0; y < hgt; y++)
      for (let x = 0; x < w; x++) {
        const o = 3 * (y * w + x);
        body[o] = (x * 9) & 255; body[o + 1] = ((x >> 2) & 1) * 200 + y; body[o + 2] = (x * y) & 255;
      }
    return Buffer.concat([Buffer.from(`P6\n${w} ${hgt}\n255\n`), body]);
  }

  async function openUi(browser, url, hash = '') {
    const page = await browser.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(String(e)));
    await page.goto(url + 'maker.html' + hash);
    await page.waitForFunction(() => document.body.classList.contains('maker-ready'), { timeout: 20000 });
    return { page, errors };
  }

  // Sets the form's fields: { id: value } where a checkbox takes a boolean,
  // a list its value and a text field its text.
  async function fill(page, fields) {
    await page.evaluate((fields) => {
      for (const [id, value] of Object.entries(fields)) {
        const e = document.getElementById(id);
        if (e.type === 'checkbox') e.checked = value;
        else e.value = value;
        e.dispatchEvent(new Event(e.tagName === 'SELECT' || e.type === 'checkbox' ? 'change' : 'input', { bubbles: true }));
      }
    }, fields);
  }

  // Presses the form's button and waits for its run to end; the result's
  // bytes (or null) and what the status line says.
  async function press(page, form) {
    await page.evaluate((form) => {
      window.runsBefore = window.tessaro.maker.runs();
      window.lastMade = window.tessaro.maker.lastResult();
      document.getElementById(form + '-make').click();
    }, form);
    await page.waitForFunction(() => window.tessaro.maker.runs() > window.runsBefore, { timeout: 60000 });
    return page.evaluate((form) => {
      const r = window.tessaro.maker.lastResult();
      const made = r && r !== window.lastMade ? Object.values(r.made)[0] : null;
      return { bytes: made ? Array.from(made) : null, args: r ? r.args : null, said: document.getElementById(form + '-status').textContent };
    }, form);
  }

  const shownArgs = (page, form) => page.evaluate((form) => window.tessaro.maker[form].args(), form);

  // Both download buttons save the file the native command writes under
  // that name (the format not made yet is made when asked for, from the
  // files and options of the picture shown).
  async function downloads(page, dir, args) {
    const into = fs.mkdtempSync(path.join(dir, 'downloads-'));
    const cdp = await page.target().createCDPSession();
    await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: into });
    const base = args[args.length - 1].replace(/\.png$/, '');
    // Another depth map and seed since: the downloads are still the
    // picture made.
    fs.writeFileSync(path.join(dir, 'other.tga'), greyTarga(64, 48, depthSamples(64, 48)));
    await (await page.$('#maker-open-depth')).uploadFile(path.join(dir, 'other.tga'));
    await page.waitForFunction(() => window.tessaro.maker.maker.input.name === 'other.tga');
    await fill(page, { 'maker-seed': '12345' });
    for (const format of ['png', 'tga']) {
      const name = base + '.' + format;
      await page.click('#maker-download-' + format);
      const deadline = Date.now() + 20000;
      while (!fs.existsSync(path.join(into, name)) && Date.now() < deadline) await new Promise((r) => setTimeout(r, 50));
      fs.rmSync(path.join(dir, name), { force: true });
      const n = runRds(dir, [...args.slice(0, -1), name]);
      const why = !fs.existsSync(path.join(into, name)) ? 'nothing downloaded' : n.status !== 0 ? 'native: ' + n.message
        : samePixels(pixelsOf(fs.readFileSync(path.join(into, name))), pixelsOf(fs.readFileSync(path.join(dir, name))));
      check('maker controls: Download ' + (format === 'png' ? 'PNG' : 'Targa') + ' saves ' + name + ' as native tessaro-rds writes it', why === '', why);
    }
    await cdp.detach();
    await (await page.$('#maker-open-depth')).uploadFile(path.join(dir, args[args.length - 2]));
    await page.waitForFunction((n) => window.tessaro.maker.maker.input.name === n, {}, args[args.length - 2]);
  }

  // The controls write tessaro-rds's options; what the page makes is what
  // the native command makes from the shown command line.
  async function makerControls(browser, url) {
    const dir = tmpDir();
    const w = 200, hgt = 140;
    fs.writeFileSync(path.join(dir, 'dome.tga'), greyTarga(w, hgt, depthSamples(w, hgt)));
    const ui = await openUi(browser, url);
    await (await ui.page.$('#maker-open-depth')).uploadFile(path.join(dir, 'dome.tga'));
    await ui.page.waitForFunction(() => document.getElementById('maker-depth-name').textContent === 'dome.tga');
    const cases = [
      ['size, eye separation, depth, cross-eyed, guides', { 'maker-size': '320x200', 'maker-eye-sep': '2', 'maker-depth': '0.25', 'maker-cross-eyed': true,
        'maker-guides': 'top', 'maker-format': 'tga' },
      ['--size=320x200', '--eye-sep=2', '--depth=0.25', '--cross-eyed', '--guides=top', 'dome.tga', 'dome-stereogram.tga']],
      ['separations, levels, left linking, colour dots, oversampling, seed', { 'maker-separation': '70,50', 'maker-levels': '16', 'maker-linking': 'left',
        'maker-pattern': 'colour', 'maker-oversample': '2', 'maker-seed': '9', 'maker-format': 'png' },
      ['--size=320x200', '--eye-sep=2', '--depth=0.25', '--separation=70,50', '--levels=16', '--linking=left', '--cross-eyed',
        '--pattern=colour', '--oversample=2', '--guides=top', '--seed=9', 'dome.tga', 'dome-stereogram.png']],
      ['a preset at 300 dpi and the other options field', { 'maker-size-preset': '3508x2480 300', 'maker-separation': '', 'maker-levels': '',
        'maker-linking': '', 'maker-pattern': '', 'maker-oversample': '', 'maker-seed': '', 'maker-cross-eyed': false, 'maker-guides': '',
        'maker-eye-sep': '', 'maker-depth': '', 'maker-args': '--fit=cover --guide-size=30', 'maker-format': 'tga' },
      ['--size=3508x2480', '--dpi=300', '--fit=cover', '--guide-size=30', 'dome.tga', 'dome-stereogram.tga']],
    ];
    for (const [what, fields, want] of cases) {
      await fill(ui.page, fields);
      const args = await shownArgs(ui.page, 'maker');
      check('maker controls: ' + what + ' give the options', JSON.stringify(args) === JSON.stringify(want), JSON.stringify(args));
      const command = await ui.page.$eval('#maker-command', (e) => e.textContent);
      check('maker controls: ' + what + ': the command line shown', command === ['tessaro-rds', ...want].join(' '), command);
      if (want.includes('--dpi=300')) {
        // Copy puts the shown command line on the clipboard.
        await browser.defaultBrowserContext().overridePermissions(url, ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
        await ui.page.click('#maker .maker-copy');
        const copied = await ui.page.evaluate(() => navigator.clipboard.readText()).catch((e) => 'no clipboard: ' + e.message);
        check('maker controls: Copy puts the command line on the clipboard', copied === command, copied);
        continue;  // print size: the options are the point, not a long make
      }
      const out = want[want.length - 1];
      fs.rmSync(path.join(dir, out), { force: true });
      const n = runRds(dir, want);
      const r = await press(ui.page, 'maker');
      const why = n.status !== 0 ? 'native: ' + n.message : !r.bytes ? 'page: ' + r.said
        : samePixels(pixelsOf(Buffer.from(r.bytes)), pixelsOf(fs.readFileSync(path.join(dir, out))));
      check('maker controls: ' + what + ': the native pixels', why === '', why);
      if (out.endsWith('.png')) await downloads(ui.page, dir, want);
    }
    // A value tessaro-rds refuses: its own message, while typing and on Make.
    const bad = [
      ['an eye separation of 0', { 'maker-size-preset': '', 'maker-args': '', 'maker-eye-sep': '0' }, ['--eye-sep=0'], 'maker-eye-sep'],
      ['an unknown option', { 'maker-eye-sep': '', 'maker-args': '--sise=9x9' }, ['--sise=9x9'], 'maker-args'],
      ['a size too large', { 'maker-args': '', 'maker-size': '40000x10' }, ['--size=40000x10'], 'maker-size'],
      ['a seed out of range, its value apart', { 'maker-size': '', 'maker-args': '--seed 4294967296' }, ['--seed', '4294967296'], 'maker-args'],
    ];
    for (const [what, fields, options, field] of bad) {
      await fill(ui.page, fields);
      const native = runRds(dir, [...options, 'dome.tga', 'o.tga']).message;
      const typed = await ui.page.waitForFunction((m) => document.getElementById('maker-status').textContent === m, { timeout: 15000 }, native)
        .then(() => true, () => false);
      const r = await press(ui.page, 'maker');
      check('maker controls: ' + what + ' shows tessaro-rds\'s message', typed && r.said === native && native.startsWith('tessaro-rds: '),
            'page: ' + r.said + '; native: ' + native);
      const marked = await ui.page.$$eval('#maker .invalid', (es) => es.map((e) => e.id));
      check('maker controls: ' + what + ' marks ' + (field || 'no control'), JSON.stringify(marked) === JSON.stringify(field ? [field] : []),
            JSON.stringify(marked));
    }
    await fill(ui.page, { 'maker-args': '' });
    const cleared = await ui.page.waitForFunction(() => document.getElementById('maker-status').textContent === '', { timeout: 15000 })
      .then(() => true, () => false);
    check('maker controls: the message goes once the value is mended', cleared);
    // Cancel stops a long run; the form is ready again and the next run
    // makes its picture.
    await fill(ui.page, { 'maker-size': '8000x6000', 'maker-oversample': '4' });
    const cancelled = await ui.page.evaluate(async () => {
      const before = window.tessaro.maker.runs();
      document.getElementById('maker-make').click();
      await new Promise((r) => setTimeout(r, 100));
      document.querySelector('#maker .maker-cancel').click();
      while (window.tessaro.maker.runs() === before) await new Promise((r) => setTimeout(r, 20));
      return { said: document.getElementById('maker-status').textContent, ready: !document.getElementById('maker-make').disabled };
    });
    await fill(ui.page, { 'maker-size': '160x100', 'maker-oversample': '' });
    const after = await press(ui.page, 'maker');
    check('maker controls: Cancel stops the run and the next one makes its picture',
          cancelled.said === 'Cancelled: nothing was made.' && cancelled.ready && !!after.bytes, JSON.stringify(cancelled) + '; ' + after.said);
    // A run long enough for tessaro-rds to show its progress: the status
    // says what was made, without the progress it drew.
    // The progress bar follows the rows meanwhile.
    await fill(ui.page, { 'maker-size': '9000x6000', 'maker-format': 'tga' });
    await ui.page.evaluate(() => {
      const bar = document.querySelector('#maker .maker-progress');
      window.barSeen = [];
      window.barWatch = setInterval(() => { if (!bar.hidden && bar.value > 0) window.barSeen.push([bar.value, bar.max]); }, 20);
    });
    const long = await press(ui.page, 'maker');
    const bar = await ui.page.evaluate(() => { clearInterval(window.barWatch); return window.barSeen; });
    check('maker controls: a long run says what it made, without its progress', /^Made dome-stereogram\.tga\. \(\d+\.\d s\)$/.test(long.said),
          JSON.stringify(long.said.slice(0, 120)));
    check('maker controls: the progress bar follows the rows', bar.length > 1 && bar.every(([v, m]) => m === 6000 && v <= m) &&
          bar[0][0] < bar[bar.length - 1][0], JSON.stringify(bar.slice(0, 3)) + '... ' + bar.length);
    // A damaged depth map: tessaro-rds's message, and the page goes on.
    fs.writeFileSync(path.join(dir, 'short.tga'), greyTarga(w, hgt, depthSamples(w, hgt)).subarray(0, 700));
    await (await ui.page.$('#maker-open-depth')).uploadFile(path.join(dir, 'short.tga'));
    await ui.page.waitForFunction(() => window.tessaro.maker.maker.input.name === 'short.tga');
    const damaged = await press(ui.page, 'maker');
    const native = runRds(dir, ['--size=160x100', 'short.tga', 'o.tga']).message;
    check('maker controls: a damaged depth map shows tessaro-rds\'s message', damaged.said === native && !damaged.bytes,
          damaged.said + ' / ' + native);
    // A field touched without a change sets off the check of the options,
    // which leaves the message of the make it did not see.
    await fill(ui.page, { 'maker-size': await ui.page.$eval('#maker-size', (e) => e.value) });
    await new Promise((r) => setTimeout(r, 600));
    const later = await ui.page.$eval('#maker-status', (e) => e.textContent);
    check('maker controls: the damaged depth map\'s message stays', later === native, later);
    check('maker controls: no errors on the page', ui.errors.length === 0, ui.errors.join('; '));
    await ui.page.close();
  }

  // Pattern and texture pictures in formats the engine does not read,
  // decoded by the browser: the page hands the engine the picture's own
  // pixels (exactly for lossless files), and the stereogram is the native
  // one made from those pixels.
  async function makerPictures(browser, url) {
    const dir = tmpDir();
    const w = 180, hgt = 120;
    fs.writeFileSync(path.join(dir, 'dome.tga'), greyTarga(w, hgt, depthSamples(w, hgt)));
    fs.writeFileSync(path.join(dir, 'stripes.ppm'), stripesPpm(48, 40));
    magick(dir, 'stripes.ppm', 'stripes.png');
    magick(dir, 'stripes.ppm', '-depth', '16', '-evaluate', 'add', '97', 'stripes16.png');
    magick(dir, 'stripes.ppm', '-define', 'webp:lossless=true', 'stripes.webp');
    magick(dir, 'stripes.ppm', '-quality', '92', 'stripes.jpg');
    magick(dir, 'stripes.jpg', 'stripes-jpg.ppm');
    const ui = await openUi(browser, url);
    await (await ui.page.$('#maker-open-depth')).uploadFile(path.join(dir, 'dome.tga'));
    await ui.page.waitForFunction(() => window.tessaro.maker.maker.input);
    await fill(ui.page, { 'maker-size': '300x180', 'maker-format': 'tga', 'maker-pattern': '\u0000picture' });
    const ppmPixels = (file) => fs.readFileSync(path.join(dir, file)).subarray(-3 * 48 * 40);
    // [what, file, input, what the engine gets: the file itself, or a
    // Targa of the browser's decoding within this much of ImageMagick's]
    const cases = [
      ['JPEG', 'stripes.jpg', 'maker-pattern-file', 3],
      ['lossless WebP', 'stripes.webp', 'maker-pattern-file', 0],
      ['lossless WebP chosen again', 'stripes.webp', 'maker-pattern-file', 0],
      ['16-bit PNG', 'stripes16.png', 'maker-pattern-file', 'itself'],
      ['PNG', 'stripes.png', 'maker-pattern-file', 'itself'],
      ['PNG texture', 'stripes.png', 'maker-texture-file', 'itself'],
    ];
    for (const [what, file, input, tolerance] of cases) {
      const key = input === 'maker-pattern-file' ? 'pattern' : 'texture';
      const name = tolerance === 'itself' ? file : 'stripes.tga';
      await ui.page.evaluate((k) => { window.tessaro.maker.maker.pictures[k] = null; }, key);  // the one before is not this one
      await (await ui.page.$('#' + input)).uploadFile(path.join(dir, file));
      await ui.page.waitForFunction((k, n) => window.tessaro.maker.maker.pictures[k] && window.tessaro.maker.maker.pictures[k].name === n,
                                    { timeout: 15000 }, key, name);
      const handed = Buffer.from(await ui.page.evaluate((k) => Array.from(window.tessaro.maker.maker.pictures[k].bytes), key));
      if (tolerance === 'itself') {
        check('maker pictures: a ' + what + ' handed over as it is', Buffer.compare(handed, fs.readFileSync(path.join(dir, file))) === 0);
      } else {
        const p = pixelsOf(handed);
        const want = tolerance ? ppmPixels('stripes-jpg.ppm') : ppmPixels('stripes.ppm');
        let worst = p.width === 48 && p.height === 40 && p.channels === 3 ? 0 : 255;
        for (let i = 0; worst < 255 && i < want.length; i++) worst = Math.max(worst, Math.abs(p.bytes[i] - want[i]));
        check('maker pictures: a ' + what + ' handed over as its pixels', worst <= tolerance,
              'largest difference ' + worst + ' from ImageMagick\'s decoding');
        fs.writeFileSync(path.join(dir, 'stripes.tga'), handed);
      }
      const args = await shownArgs(ui.page, 'maker');
      fs.rmSync(path.join(dir, 'dome-stereogram.tga'), { force: true });
      const n = runRds(dir, args);
      const r = await press(ui.page, 'maker');
      const why = n.status !== 0 ? 'native: ' + n.message : !r.bytes ? 'page: ' + r.said
        : samePixels(pixelsOf(Buffer.from(r.bytes)), pixelsOf(fs.readFileSync(path.join(dir, 'dome-stereogram.tga'))));
      check('maker pictures: a ' + what + ' makes the native stereogram (' + args.filter((a) => a.includes('stripes')) + ')', why === '', why);
    }
    // Not a picture: the page says so and goes on.
    fs.writeFileSync(path.join(dir, 'notes.jpg'), 'not a picture');
    await (await ui.page.$('#maker-pattern-file')).uploadFile(path.join(dir, 'notes.jpg'));
    const said = await ui.page.waitForFunction(() => /cannot read/.test(document.querySelector('#maker-pattern-file ~ span').textContent),
                                               { timeout: 15000 }).then(() => true, () => false);
    check('maker pictures: a file the browser cannot read is refused with a message', said);
    // A picture above the limits in a format the browser decodes: a GIF of
    // 10000 x 10000 pixels in 40 bytes, refused by its size before it is
    // decoded.
    const bomb = Buffer.from([0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x10, 0x27, 0x10, 0x27, 0x80, 0, 0, 0, 0, 0, 255, 255, 255,
                              0x2c, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 0x01, 0, 0x3b]);
    fs.writeFileSync(path.join(dir, 'huge.gif'), bomb);
    await (await ui.page.$('#maker-pattern-file')).uploadFile(path.join(dir, 'huge.gif'));
    const refused = await ui.page.waitForFunction(() => /too large/.test(document.querySelector('#maker-pattern-file ~ span').textContent),
                                                  { timeout: 10000 }).then(() => true, () => false);
    const shown = await ui.page.$eval('#maker-pattern-file ~ span', (e) => e.textContent);
    check('maker pictures: a picture above the limits is refused by its size', refused && /10000 x 10000/.test(shown), shown);
    check('maker pictures: no errors on the page', ui.errors.length === 0, ui.errors.join('; '));
    await ui.page.close();
  }

  // A stereogram opened as a PNG (read by the browser) shows the depth the
  // native --reveal finds in it, with its confidence line.
  async function makerReveal(browser, url) {
    const dir = tmpDir();
    const w = 240, hgt = 160;
    fs.writeFileSync(path.join(dir, 'dome.tga'), greyTarga(w, hgt, depthSamples(w, hgt)));
    const made = runRds(dir, ['--size=360x240', '--pattern=colour', 'dome.tga', 'seen.png']);
    if (made.status !== 0) throw new Error('native tessaro-rds: ' + made.message);
    const ui = await openUi(browser, url);
    await (await ui.page.$('#reveal-open')).uploadFile(path.join(dir, 'seen.png'));
    await ui.page.waitForFunction(() => window.tessaro.maker.reveal.input);
    const cases = [
      ['the depth', { 'reveal-reveal': '' }, ['--reveal', 'seen.png', 'seen-depth.png']],
      ['the anaglyph', { 'reveal-reveal': 'anaglyph' }, ['--reveal=anaglyph', 'seen.png', 'seen-anaglyph.png']],
      ['the depth with a hint', { 'reveal-reveal': '', 'reveal-separation': '120,102' }, ['--reveal', '--separation=120,102', 'seen.png', 'seen-depth.png']],
    ];
    for (const [what, fields, want] of cases) {
      await fill(ui.page, fields);
      const args = await shownArgs(ui.page, 'reveal');
      check('maker reveal: ' + what + ': the options', JSON.stringify(args) === JSON.stringify(want), JSON.stringify(args));
      const r = await press(ui.page, 'reveal');
      const n = spawnSync(rdsBinary(), [...want.slice(0, -2), 'seen.png', 'native.png'],
                          { cwd: dir, encoding: 'latin1' });
      const why = n.status !== 0 ? 'native: ' + n.stderr : !r.bytes ? 'page: ' + r.said
        : samePixels(pixelsOf(Buffer.from(r.bytes)), pixelsOf(fs.readFileSync(path.join(dir, 'native.png'))));
      check('maker reveal: ' + what + ' as native tessaro-rds', why === '', why);
      const line = (n.stderr || '').split('\n')[0];
      check('maker reveal: ' + what + ': the confidence line', /decoded clearly/.test(line) && r.said.startsWith(line), r.said + ' / ' + line);
    }
    // Anything but a stereogram, dropped on the form: the native "no
    // stereogram found".
    const flat = stripesPpm(120, 80).fill(90, 20);
    fs.writeFileSync(path.join(dir, 'flat.ppm'), flat);
    await ui.page.evaluate((bytes) => {
      const dt = new DataTransfer();
      dt.items.add(new File([new Uint8Array(bytes)], 'flat.ppm'));
      document.getElementById('reveal').dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true }));
    }, Array.from(flat));
    await ui.page.waitForFunction(() => window.tessaro.maker.reveal.input.name === 'flat.ppm');
    await fill(ui.page, { 'reveal-separation': '' });
    const r = await press(ui.page, 'reveal');
    const n = runRds(dir, ['--reveal', 'flat.ppm', 'o.png']);
    check('maker reveal: a picture without a stereogram says so', n.status !== 0 && r.said === n.message, r.said + ' / ' + n.message);
    check('maker reveal: no errors on the page', ui.errors.length === 0, ui.errors.join('; '));
    await ui.page.close();
  }

  // The painter's button opens the maker with the painter's picture: the
  // depth-map file that saving it writes, byte for byte.
  async function painterToMaker(browser, url) {
    const dir = tmpDir();
    const w = 300, hgt = 220;
    fs.writeFileSync(path.join(dir, 'dome.tga'), greyTarga(w, hgt, depthSamples(w, hgt)));
    // A depth-map file in the program's own layout, from the native command.
    const made = runRds(dir, ['--depth-map=DOMEMAP.TGA', 'dome.tga', 'o.tga']);
    if (made.status !== 0) throw new Error('native tessaro-rds: ' + made.message);
    const cases = [
      ['a depth map opened in it', async (painter) => {
        await painter.play({ op: 'key', name: 'ESC' });
        await (await painter.page.$('#open-file')).uploadFile(path.join(dir, 'DOMEMAP.TGA'));
        await painter.page.waitForFunction(() => document.title === 'Tessaro - DOMEMAP.TGA', { timeout: 10000 });
        await painter.page.focus('#screen');
        await painter.play({ op: 'move', x: 600, y: 440 });
        return fs.readFileSync(path.join(dir, 'DOMEMAP.TGA'));
      }],
      ['a picture painted and saved', async (painter) => {
        for (const step of h.parseScript(paintAndSave('PAINTED'))) await painter.play(step, async () => {});
        return Buffer.from(await painter.page.evaluate(() => window.tessaro.readFile('PAINTED.TGA')));
      }],
      ['the help page over a painted picture', async (painter) => {
        for (const step of h.parseScript(paintAndSave('HELPED') + 'key F1\nwait 5\n')) await painter.play(step, async () => {});
        return Buffer.from(await painter.page.evaluate(() => window.tessaro.readFile('HELPED.TGA')));
      }],
    ];
    for (const [what, paint] of cases) {
      const painter = await new h.Page(browser, url).open();
      const saved = await paint(painter);
      check('painter to maker, ' + what + ': several depth levels in it', new Set(saved.subarray(18)).size > 2);
      const opened = new Promise((resolve) => browser.once('targetcreated', (t) => resolve(t.page())));
      await painter.page.click('#to-maker');
      const maker = await opened;
      await maker.waitForFunction(() => document.body.classList.contains('maker-ready'), { timeout: 20000 });
      const got = await maker.evaluate(() => {
        const i = window.tessaro.maker.maker.input;
        return i && { name: i.name, bytes: Array.from(i.bytes), shown: document.getElementById('maker-depth-name').textContent };
      });
      check('painter to maker, ' + what + ': the maker opens with it', got && got.name === 'painting.tga', JSON.stringify(got && got.shown));
      check('painter to maker, ' + what + ': the bytes of the saved depth map', got && Buffer.compare(Buffer.from(got.bytes), saved) === 0,
            got ? samePixels(pixelsOf(Buffer.from(got.bytes)), pixelsOf(saved)) || got.bytes.length + ' bytes' : 'nothing handed over');
      await maker.close();
      await painter.close();
    }
  }

  return { makerControls, makerPictures, makerReveal, painterToMaker };
};
