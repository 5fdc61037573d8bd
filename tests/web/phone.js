// The painter on a phone (390 x 844, touch, no keyboard), from the title
// panel to the end and a new start, against the same steps in the script
// runner; and the desktop page as it was. run.js runs what this returns.
'use strict';

const fs = require('fs');
const path = require('path');

const pause = (ms) => new Promise((r) => setTimeout(r, ms));
const PHONE = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

module.exports = ({ h, check, nativeBinary, describeDiffs }) => {
  // Collects what the page reports as going wrong: uncaught errors, console
  // errors and the browser's own complaints (interventions among them).
  async function watchErrors(page) {
    const errors = [];
    page.on('pageerror', (e) => errors.push('page error: ' + e.message));
    page.on('console', (m) => { if (m.type() === 'error') errors.push('console: ' + m.text()); });
    const cdp = await page.createCDPSession();
    await cdp.send('Log.enable');
    cdp.on('Log.entryAdded', ({ entry }) => {
      if (entry.level === 'error' || entry.source === 'intervention') errors.push(entry.source + ': ' + entry.text);
    });
    return errors;
  }

  // The phone's finger on screen pixel (x, y), at a whole page pixel as a
  // finger's touch lands; returns the screen pixel the page maps it to.
  async function tapScreen(p, x, y) {
    const b = await p.canvasBox();
    const cx = Math.round(b.left + (x + 0.5) * b.scale), cy = Math.round(b.top + (y + 0.5) * b.scale);
    await p.page.touchscreen.tap(cx, cy);
    await pause(40);
    await p.settle();
    return { x: Math.floor((cx - b.left) / b.scale), y: Math.floor((cy - b.top) / b.scale) };
  }

  async function tapElement(p, selector) {
    const r = await p.page.$eval(selector, (e) => { const b = e.getBoundingClientRect();
      return { x: b.left + b.width / 2, y: b.top + b.height / 2 }; });
    await p.page.touchscreen.tap(Math.round(r.x), Math.round(r.y));
    await pause(40);
  }

  async function tapKey(p, key) {
    await tapElement(p, `#keys button[data-key="${key}"]`);
    await p.settle();
  }

  const sameAs = async (p, native, file) => h.compareScreens(h.readPalettePng(path.join(native.dir, file)), await p.screen());

  async function phonePainter(browser, url) {
    const p = new h.Page(browser, url, PHONE);
    p.page = await browser.newPage();
    await p.page.setViewport(PHONE);
    const errors = await watchErrors(p.page);
    await p.page.goto(url);
    await p.settle(30000);

    // The whole screen on the page, none of it beyond the page's width.
    const fitted = await p.page.evaluate(() => {
      const r = document.getElementById('screen').getBoundingClientRect();
      return { left: r.left, right: r.right, width: r.width, page: document.documentElement.scrollWidth,
               keys: getComputedStyle(document.getElementById('keys')).display };
    });
    check('phone: the screen fits the 390 px page', fitted.left >= 0 && fitted.right <= 390 && fitted.width >= 340 &&
          fitted.page <= 390, JSON.stringify(fitted));
    check('phone: the page shows its keys', fitted.keys !== 'none', 'display ' + fitted.keys);

    // Esc from the page's keys leaves the title panel; a tap in the drawing
    // area paints as a click does; a tap on BOX's icon right after, with no
    // move before it, chooses BOX.
    await tapKey(p, 'Escape');
    const dot = await tapScreen(p, 300, 300);
    const box = await tapScreen(p, 15, 15);
    // BOX's two corners, tapped.
    const c1 = await tapScreen(p, 120, 60), c2 = await tapScreen(p, 250, 170);
    // Up twice from the page's keys, then the quit question: N goes back.
    await tapKey(p, 'ArrowUp');
    await tapKey(p, 'ArrowUp');
    await tapKey(p, 'Escape');
    const quitShot = await p.screen();
    await tapKey(p, 'N');
    const backShot = await p.screen();
    // "Right button", then CYLINDER's icon: its options, answered with N
    // and Return.
    await tapElement(p, '#right-button');
    const cylinder = await tapScreen(p, 47, 111);
    const optionsShot = await p.screen();
    await tapKey(p, 'N');
    await tapKey(p, 'Enter');
    const answeredShot = await p.screen();
    const tap = (q) => `move ${q.x} ${q.y}\npress left\nrelease left\n`;
    const script = 'key ESC\n' + tap(dot) + tap(box) + tap(c1) + tap(c2) + 'shot drawn.png\n' +
                   'key UP\nkey UP\nkey ESC\nshot quit.png\nkey N\nshot back.png\n' +
                   `move ${cylinder.x} ${cylinder.y}\npress right\nrelease right\nshot options.png\n` +
                   'key N\nkey RETURN\nshot answered.png\n';
    const save = 'move 47 207\npress left\nrelease left\nkey Y\n' + 'key BACKSPACE\n'.repeat(6) +
                 'type PHONE1\nkey RETURN\nkey RETURN\nshot saved.png\n';
    const native = h.runNative(nativeBinary, script + save + 'key ESC\nkey Y\n');
    if (native.status !== 0) throw new Error('the native run ended with status ' + native.status + ': ' + native.stderr);
    let c = h.compareScreens(h.readPalettePng(path.join(native.dir, 'quit.png')), quitShot);
    check('phone: taps paint, choose BOX\'s icon and draw a box; the page\'s keys ask the quit question',
          c.diffs.length === 0, describeDiffs(c));
    c = h.compareScreens(h.readPalettePng(path.join(native.dir, 'back.png')), backShot);
    check('phone: N from the page\'s keys answers it', c.diffs.length === 0, describeDiffs(c));
    c = h.compareScreens(h.readPalettePng(path.join(native.dir, 'options.png')), optionsShot);
    check('phone: "Right button" and a tap on CYLINDER open its options', c.diffs.length === 0, describeDiffs(c));
    c = h.compareScreens(h.readPalettePng(path.join(native.dir, 'answered.png')), answeredShot);
    check('phone: N and Return from the page\'s keys answer them', c.diffs.length === 0, describeDiffs(c));

    // SAVE's name field: the old name erased with the page's Backspace, the
    // new one written in the text field (with a slip mended there), RETURN
    // from the phone's keyboard, any key after the message.
    await tapScreen(p, 47, 207);
    await tapKey(p, 'Y');
    for (let i = 0; i < 6; i++) await tapKey(p, 'Backspace');
    await tapElement(p, '#typing');
    const focused = await p.page.evaluate(() => document.activeElement && document.activeElement.id);
    check('phone: a tap on the text field gives it the keyboard', focused === 'typing', 'focus on ' + focused);
    await p.page.keyboard.type('phonx', { delay: 20 });
    await p.page.keyboard.press('Backspace');
    await p.page.keyboard.type('e1', { delay: 20 });
    await p.settle();
    await p.page.keyboard.press('Enter');
    await p.settle();
    await tapKey(p, 'Enter');
    c = await sameAs(p, native, 'saved.png');
    check('phone: the text field types the name into SAVE\'s field', c.diffs.length === 0, describeDiffs(c));
    await p.page.evaluate(() => window.tessaro.flush());
    const saved = await p.page.evaluate(() => {
      try { return window.tessaro.readFile('PHONE1.TGA'); } catch (e) { return null; }
    });
    const want = fs.readFileSync(path.join(native.dir, 'PHONE1.TGA'));
    check('phone: PHONE1.TGA is saved with the native program\'s bytes', saved && Buffer.compare(Buffer.from(saved), want) === 0,
          saved ? saved.length + ' bytes against ' + want.length : 'no PHONE1.TGA');

    // The end: the page says so and offers to start again, which starts
    // the program anew with the files kept.
    await tapKey(p, 'Escape');
    await tapKey(p, 'Y');
    await p.page.waitForFunction(() => window.tessaro.ended(), { timeout: 10000 }).catch(() => {});
    const end = await p.page.evaluate(() => {
      const e = document.getElementById('ended');
      const r = e.getBoundingClientRect();
      return { shown: window.tessaro.endShown(), text: e.textContent, inView: r.top >= 0 && r.bottom <= innerHeight };
    });
    check('phone: after ESC and Y the page says Tessaro has ended and offers to start again',
          end.shown && end.inView && /Tessaro has ended/.test(end.text) && /Start again/.test(end.text), JSON.stringify(end));
    if (end.shown) {
      const title = h.runNative(nativeBinary, 'shot title.png\nkey ESC\nkey Y\n');
      await Promise.all([p.page.waitForNavigation({ timeout: 20000 }), tapElement(p, '#restart')]);
      await p.settle(30000);
      c = await sameAs(p, title, 'title.png');
      const again = await p.page.evaluate(() => ({ ended: window.tessaro.ended(), end: window.tessaro.endShown(),
                                                   files: window.tessaro.files().map((f) => f.name) }));
      check('phone: "Start again" shows the title panel anew, the saved file kept',
            c.diffs.length === 0 && !again.ended && !again.end && again.files.includes('PHONE1.TGA'),
            describeDiffs(c) + ' ' + JSON.stringify(again));
    }
    check('phone: no errors on the page', errors.length === 0, errors.join('; '));
    await p.close();
  }

  // The desktop page keeps its whole-number scale and shows no page keys.
  async function desktopPage(browser, url) {
    const p = await new h.Page(browser, url, { width: 1280, height: 800 }).open();
    const d = await p.page.evaluate(() => ({ width: document.getElementById('screen').getBoundingClientRect().width,
                                             keys: document.getElementById('keys') ? getComputedStyle(document.getElementById('keys')).display : 'none' }));
    check('desktop: the screen at 1280 x 800 is 640 px wide, without the page\'s keys', d.width === 640 && d.keys === 'none',
          JSON.stringify(d));
    await p.page.setViewport({ width: 1320, height: 1100 });
    await pause(100);
    const w = await p.page.evaluate(() => document.getElementById('screen').getBoundingClientRect().width);
    check('desktop: at 1320 x 1100 the screen is shown twice as large', w === 1280, w + ' px');
    await p.close();
  }

  return [phonePainter, desktopPage];
};
