// The maker page: a depth map and the command line's options in, the
// stereogram out through window.tessaro.make (make.js).
'use strict';

(function () {
  const $ = (id) => document.getElementById(id);
  let depth = null;  // { name, bytes }
  let url = null;

  // The options field split as a shell splits plain words and quotes.
  function words(text) {
    const out = [];
    const re = /"([^"]*)"|'([^']*)'|(\S+)/g;
    let m;
    while ((m = re.exec(text))) out.push(m[1] ?? m[2] ?? m[3]);
    return out;
  }

  const quoted = (w) => (/^[\w@%+=:,./-]+$/.test(w) ? w : "'" + w.replace(/'/g, "'\\''") + "'");

  function args() {
    return [...words($('maker-args').value), depth ? depth.name : 'DEPTH.tga', 'stereogram.tga'];
  }

  function showCommand() {
    $('maker-command').textContent = ['tessaro-rds', ...args()].map(quoted).join(' ');
  }

  // A Targa file the engine wrote (grey or BGR, uncompressed) drawn into
  // the preview canvas.
  function preview(tga) {
    const w = tga[12] | (tga[13] << 8), h = tga[14] | (tga[15] << 8);
    const bpp = tga[16] >> 3, top = (tga[17] & 0x20) !== 0;
    const canvas = $('maker-canvas');
    canvas.width = w;
    canvas.height = h;
    const ctx = canvas.getContext('2d');
    const img = ctx.createImageData(w, h);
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
    ctx.putImageData(img, 0, 0);
  }

  // A size preset as a --size (and --dpi for paper).
  function presetSize(value) {
    const r = window.devicePixelRatio || 1;
    if (value === 'screen') return [Math.round(screen.width * r) + 'x' + Math.round(screen.height * r), null];
    if (value === 'phone') {
      const w = Math.round(Math.min(screen.width, screen.height) * r), h = Math.round(Math.max(screen.width, screen.height) * r);
      return [r > 1 && w < h ? w + 'x' + h : '1170x2532', null];
    }
    const [size, dpi] = value.split(' ');
    return [size || null, dpi || null];
  }

  async function makeIt() {
    if (!depth) { $('maker-status').textContent = 'Open a depth map first.'; return; }
    $('maker-make').disabled = true;
    $('maker-cancel').disabled = false;
    $('maker-status').textContent = 'Making the stereogram\u2026';
    const start = performance.now();
    try {
      const out = await window.tessaro.make({ [depth.name]: depth.bytes }, args());
      preview(out);
      if (url) URL.revokeObjectURL(url);
      url = URL.createObjectURL(new Blob([out], { type: 'image/x-tga' }));
      $('maker-download').href = url;
      $('maker-download').download = depth.name.replace(/\.[^.]*$/, '') + '-stereogram.tga';
      $('maker-download').hidden = false;
      $('maker-status').textContent = 'Made in ' + ((performance.now() - start) / 1000).toFixed(1) + ' s.';
    } catch (e) {
      $('maker-status').textContent = e.message;
    }
    $('maker-make').disabled = false;
    $('maker-cancel').disabled = true;
  }

  window.addEventListener('DOMContentLoaded', () => {
    $('maker-depth').addEventListener('change', async (e) => {
      const file = e.target.files[0];
      if (!file) return;
      depth = { name: file.name.replace(/[/\\]/g, '_'), bytes: new Uint8Array(await file.arrayBuffer()) };
      $('maker-depth-name').textContent = depth.name;
      showCommand();
    });
    $('maker-args').addEventListener('input', showCommand);
    $('maker-size').addEventListener('change', () => {
      const [size, dpi] = presetSize($('maker-size').value);
      const rest = words($('maker-args').value).filter((w) => !/^--(size|dpi)=/.test(w));
      $('maker-args').value = [...(size ? ['--size=' + size] : []), ...(dpi ? ['--dpi=' + dpi] : []), ...rest]
        .map(quoted).join(' ');
      showCommand();
    });
    $('maker-make').addEventListener('click', makeIt);
    $('maker-canvas').addEventListener('click', () => $('maker-canvas').classList.toggle('actual'));
    $('maker-cancel').addEventListener('click', () => window.tessaro.cancelMake());
    showCommand();
  });
})();
