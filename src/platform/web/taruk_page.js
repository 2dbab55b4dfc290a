// SPDX-License-Identifier: MIT
// The page around the program: reads the address (?level=, #level=, the test mode's
// ?frames=&keys=), draws presented frames into the canvas, feeds keys and focus to the
// program, plays scene sounds with Web Audio, takes dropped files, makes share links
// and shows the program's messages in the line under the canvas.
'use strict';

// In a scope of its own: the program's script declares many names of its own.
(() => {

  const kWidth = 320;
  const kHeight = 240;
  const kPixels = kWidth * kHeight;
  const kMaxLevelBytes = 64 * 1024; // as the program's own limit for a level in a link

  // The program's keys, as bits in the order of platform::Key.
  const kKey = { W: 0, Up: 1, S: 2, Down: 3, A: 4, D: 5, Left: 6, Right: 7, E: 8, Space: 9,
                 Shift: 10, M: 11, F12: 12, C: 13, Tab: 14, Esc: 15 };
  // Letters by the character they type on the user's layout, the rest by position.
  const kLetterKeys = { w: kKey.W, s: kKey.S, a: kKey.A, d: kKey.D, e: kKey.E, m: kKey.M,
                        c: kKey.C };
  const kCodeKeys = { ArrowUp: kKey.Up, ArrowDown: kKey.Down, ArrowLeft: kKey.Left,
                      ArrowRight: kKey.Right, Space: kKey.Space, ShiftLeft: kKey.Shift,
                      ShiftRight: kKey.Shift, F12: kKey.F12, Tab: kKey.Tab,
                      Escape: kKey.Esc };

  const canvas = document.getElementById('screen');
  const context2d = canvas.getContext('2d');
  const image = context2d.createImageData(kWidth, kHeight);
  const messageLine = document.getElementById('message');

  window.taruk = {
    done: false,
    messages: [],
    firstFrameMs: 0,
    sound: '', // what Web Audio plays now, as "loop:PATH" or "once:PATH"; '' for silence
    frame() {
      const at = Module._taruk_frame();
      return new Uint32Array(Module.HEAPU8.buffer, at, kPixels).slice();
    },
    state() {
      return Module.UTF8ToString(Module._taruk_state());
    },
  };

  function showMessage(line) {
    window.taruk.messages.push(line);
    messageLine.textContent = line;
    messageLine.title = line;
  }

  // --- the canvas: the largest whole multiple of 320x240 that fits ------------------
  function fitCanvas() {
    const bar = document.getElementById('bar').offsetHeight;
    const scale = Math.max(1, Math.floor(Math.min(window.innerWidth / kWidth,
                                                  (window.innerHeight - bar) / kHeight)));
    canvas.style.width = kWidth * scale + 'px';
    canvas.style.height = kHeight * scale + 'px';
  }
  window.addEventListener('resize', fitCanvas);
  fitCanvas();

  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
    } else {
      document.documentElement.requestFullscreen().catch((e) =>
        showMessage('cannot go fullscreen: ' + e.message));
    }
  }
  document.getElementById('fullscreen').addEventListener('click', toggleFullscreen);

  // --- sound: Web Audio once the user has touched the page ------------------------------
  const audio = { context: null, source: null, serial: 0, pending: null, reported: new Set() };

  function startAudio() {
    if (audio.context) return;
    audio.context = new AudioContext();
    const pending = audio.pending;
    audio.pending = null;
    // A loop asked for before the first gesture still plays; a one-shot has passed.
    if (pending && pending.loop) playSound(pending.bytes, true, pending.path);
  }
  for (const type of ['keydown', 'pointerdown', 'touchstart']) {
    window.addEventListener(type, startAudio, { capture: true });
  }

  function stopSound() {
    audio.serial += 1;
    audio.pending = null;
    window.taruk.sound = '';
    if (audio.source) {
      audio.source.stop();
      audio.source.disconnect();
      audio.source = null;
    }
  }

  function playSound(bytes, loop, path) {
    stopSound();
    if (!audio.context) {
      audio.pending = { bytes, loop, path };
      return;
    }
    const serial = audio.serial;
    audio.context.decodeAudioData(bytes.buffer).then((buffer) => {
      if (serial !== audio.serial) return; // replaced or stopped while it was decoded
      const source = audio.context.createBufferSource();
      source.buffer = buffer;
      source.loop = loop;
      source.connect(audio.context.destination);
      source.start();
      audio.source = source;
      window.taruk.sound = (loop ? 'loop:' : 'once:') + path;
    }, () => {
      // Silence, and one line per sound, as the desktop does.
      if (audio.reported.has(path)) return;
      audio.reported.add(path);
      showMessage('cannot play sound ' + path.replace(/\\/g, '/') + ': not a sound this browser can play');
    });
  }

  // --- what the program calls ----------------------------------------------------------
  window.TarukPage = {
    present(rgba) {
      image.data.set(Module.HEAPU8.subarray(rgba, rgba + kPixels * 4));
      context2d.putImageData(image, 0, 0);
      if (!window.taruk.firstFrameMs) window.taruk.firstFrameMs = performance.now();
    },
    report(line) { showMessage(line); },
    playSound,
    stopSound,
    download(bytes, name) {
      const url = URL.createObjectURL(new Blob([bytes], { type: 'image/bmp' }));
      const a = document.createElement('a');
      a.href = url;
      a.download = name;
      a.click();
      setTimeout(() => URL.revokeObjectURL(url), 1000);
    },
    runEnded(scripted) {
      if (scripted) {
        window.taruk.done = true;
      } else {
        showMessage('the viewer has stopped (Esc); reload the page or drop a level to play again');
      }
    },
  };

  // The program writes nothing on its standard streams in normal use; anything that
  // comes is a message for the user, never an error in the console.
  window.Module = {
    print: (text) => showMessage(text),
    printErr: (text) => showMessage(text),
    onRuntimeInitialized: () => start(),
  };

  // --- keys and focus ----------------------------------------------------------------
  function keyBit(event) {
    if (event.key && event.key.length === 1) {
      const letter = kLetterKeys[event.key.toLowerCase()];
      if (letter !== undefined) return 1 << letter;
    }
    const key = kCodeKeys[event.code];
    return key === undefined ? 0 : 1 << key;
  }

  function onKey(event, down) {
    if (down && (event.code === 'F11' || (event.code === 'Enter' && event.altKey))) {
      event.preventDefault();
      if (!event.repeat) toggleFullscreen();
      return;
    }
    const bit = keyBit(event);
    if (bit === 0 || event.ctrlKey || event.metaKey) return;
    event.preventDefault(); // Tab, Space, the arrows and F12 belong to the game here
    if (down && event.repeat) return;
    Module._taruk_key(bit, down ? 1 : 0);
  }

  function inFront() {
    return document.hasFocus() && document.visibilityState === 'visible';
  }
  function sendFocus() {
    Module._taruk_focus(inFront() ? 1 : 0);
  }

  // --- bytes into the program -----------------------------------------------------------
  function putBuffer(bytes) {
    const at = Module._taruk_buffer(bytes.length);
    Module.HEAPU8.set(bytes, at);
  }
  function takeBuffer(n) {
    const at = Module._taruk_buffer_data();
    return Module.HEAPU8.slice(at, at + n);
  }

  async function pipeThrough(bytes, stream, limit) {
    const reader = new Blob([bytes]).stream().pipeThrough(stream).getReader();
    const chunks = [];
    let total = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      total += value.length;
      if (total > limit) {
        reader.cancel().catch(() => {});
        return null;
      }
      chunks.push(value);
    }
    const out = new Uint8Array(total);
    let at = 0;
    for (const c of chunks) {
      out.set(c, at);
      at += c.length;
    }
    return out;
  }

  // --- level links ---------------------------------------------------------------------
  async function openLink(text) {
    window.taruk.done = false;
    const n = Module.ccall('taruk_link_decode', 'number', ['string'], [text]);
    if (n < 0) {
      Module.ccall('taruk_open_link', null, ['string'], ['the link is not base64url text']);
      return;
    }
    let level = null;
    try {
      level = await pipeThrough(takeBuffer(n), new DecompressionStream('deflate-raw'), kMaxLevelBytes);
    } catch (e) {
      Module.ccall('taruk_open_link', null, ['string'],
                   ['its data is not raw deflate (the link is cut short or damaged)']);
      return;
    }
    if (level === null) {
      Module.ccall('taruk_open_link', null, ['string'], ['larger than a level can be']);
      return;
    }
    putBuffer(level);
    Module.ccall('taruk_open_link', null, ['string'], ['']);
  }

  function linkText() {
    const hash = location.hash;
    return hash.startsWith('#level=') ? hash.slice('#level='.length) : null;
  }

  async function share() {
    const n = Module._taruk_share_source();
    if (n === 0) {
      showMessage('the built-in level has no file to share: open or drop a level first');
      return;
    }
    const packed = await pipeThrough(takeBuffer(n), new CompressionStream('deflate-raw'), Infinity);
    putBuffer(packed);
    const text = Module.UTF8ToString(Module._taruk_link_encode());
    history.replaceState(null, '', '#level=' + text);
    showMessage('the address now carries this level (' + location.href.length +
                ' characters; its sounds and texture pack are not included)');
    if (navigator.clipboard) navigator.clipboard.writeText(location.href).catch(() => {});
  }
  document.getElementById('share').addEventListener('click', () => { share(); });

  // --- dropped files and folders ----------------------------------------------------------
  function readEntry(entry, out) {
    if (entry.isFile) {
      return new Promise((resolve) => entry.file((file) => {
        out.push({ path: entry.fullPath.replace(/^\//, ''), file });
        resolve();
      }, () => resolve()));
    }
    const reader = entry.createReader();
    return new Promise((resolve) => {
      const all = [];
      const next = () => reader.readEntries(async (entries) => {
        if (entries.length === 0) {
          await Promise.all(all.map((e) => readEntry(e, out)));
          resolve();
          return;
        }
        all.push(...entries);
        next();
      }, () => resolve());
      next();
    });
  }

  async function takeDrop(files) {
    window.taruk.done = false;
    const levels = [];
    let restart = false;
    for (const { path, file } of files) {
      putBuffer(new Uint8Array(await file.arrayBuffer()));
      const kind = Module.ccall('taruk_drop_file', 'number', ['string'], [path]);
      if (kind === 0) levels.push(Module.UTF8ToString(Module._taruk_text()));
      if (kind === 2) restart = true;
    }
    levels.sort();
    if (levels.length > 0) {
      // The address no longer names what plays: a reload should not bring the link back.
      if (linkText() !== null) history.replaceState(null, '', location.pathname + location.search);
      Module.ccall('taruk_open', null, ['string'], [levels[0]]);
    } else if (restart) {
      Module.ccall('taruk_open', null, ['string'], ['']);
    }
  }

  window.addEventListener('dragover', (event) => {
    event.preventDefault();
    document.body.classList.add('dragging');
  });
  window.addEventListener('dragleave', () => document.body.classList.remove('dragging'));
  window.addEventListener('drop', async (event) => {
    event.preventDefault();
    document.body.classList.remove('dragging');
    const files = [];
    const entries = [];
    for (const item of event.dataTransfer.items) {
      const entry = item.webkitGetAsEntry ? item.webkitGetAsEntry() : null;
      if (entry) entries.push(entry);
    }
    if (entries.length > 0) {
      await Promise.all(entries.map((e) => readEntry(e, files)));
    } else {
      for (const file of event.dataTransfer.files) files.push({ path: file.name, file });
    }
    await takeDrop(files);
  });
  // Tests and other pages hand files over without a drag (the same path as a drop).
  window.taruk.drop = (items) => takeDrop(items.map(({ path, bytes }) =>
    ({ path, file: new Blob([bytes]) })));

  // --- start -------------------------------------------------------------------------------
  function start() {
    const params = new URLSearchParams(location.search);
    const frames = params.get('frames');
    const scripted = frames !== null;
    if (!scripted) {
      window.addEventListener('keydown', (e) => onKey(e, true));
      window.addEventListener('keyup', (e) => onKey(e, false));
      for (const type of ['focus', 'blur']) window.addEventListener(type, sendFocus);
      document.addEventListener('visibilitychange', sendFocus);
      sendFocus();
      canvas.focus();
    }
    showMessage('');
    const level = params.get('level') || '';
    const link = linkText();
    // A link's level is the run's level: no other run starts before it.
    const failed = Module.ccall('taruk_start', 'number',
                                ['string', 'number', 'string', 'string', 'number'],
                                [level, scripted ? 1 : 0, frames || '', params.get('keys') || '',
                                 link === null ? 1 : 0]);
    if (failed) {
      window.taruk.done = true;
      return;
    }
    if (link !== null) openLink(link);
    window.addEventListener('hashchange', () => {
      const text = linkText();
      if (text !== null) openLink(text);
    });
  }
})();
