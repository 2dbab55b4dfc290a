// SPDX-License-Identifier: MIT
// The browser build in Debian's chromium: frames and state of the test mode equal
// taruk-replay's, the canvas shows the frame scaled by whole pixels, keys move the
// camera, dropped levels and share links open, a broken link falls back to the built-in
// level with the reason, and nothing is logged as an error.
// Environment: TARUK_WEB (the page, default ../../dist/web), TARUK_BUILD (the native
// build with taruk-replay and taruk-level, default ../../build), CHROMIUM.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';
import puppeteer from 'puppeteer-core';

const here = path.dirname(fileURLToPath(import.meta.url));
const repo = path.resolve(here, '../..');
const webDir = path.resolve(process.env.TARUK_WEB || path.join(repo, 'dist/web'));
const buildDir = path.resolve(process.env.TARUK_BUILD || path.join(repo, 'build'));
const kWidth = 320;
const kHeight = 240;
const kPixels = kWidth * kHeight;

let server;
let baseUrl;
let browser;
let work; // a copy of the demo's assets where taruk-replay runs
const problems = []; // every console error, page error and failed request

// --- the page and the browser ------------------------------------------------------------
const kTypes = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
                 '.png': 'image/png', '.data': 'application/octet-stream' };

function serve() {
  return new Promise((resolve) => {
    const s = http.createServer((req, res) => {
      const name = decodeURIComponent(new URL(req.url, 'http://x').pathname);
      const file = path.join(webDir, name === '/' ? 'index.html' : name);
      if (!file.startsWith(webDir) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
        res.writeHead(404);
        res.end();
        return;
      }
      res.writeHead(200, { 'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream' });
      res.end(fs.readFileSync(file));
    });
    s.listen(0, '127.0.0.1', () => resolve(s));
  });
}

async function openPage(query = '', hash = '') {
  const page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 1000, deviceScaleFactor: 1 });
  const where = `${query}${hash}`;
  page.on('console', (m) => { if (m.type() === 'error') problems.push(`${where}: console: ${m.text()}`); });
  page.on('pageerror', (e) => problems.push(`${where}: page error: ${e.message}`));
  page.on('requestfailed', (r) => problems.push(`${where}: request failed: ${r.url()}`));
  page.on('response', (r) => { if (r.status() >= 400) problems.push(`${where}: ${r.status()} ${r.url()}`); });
  await page.goto(`${baseUrl}/index.html${query}${hash}`);
  return page;
}

const waitDone = (page) => page.waitForFunction('window.taruk && window.taruk.done === true',
                                                { timeout: 60000 });
const waitRunning = (page) => page.waitForFunction(
  'window.Module && Module._taruk_running && Module._taruk_running() === 1', { timeout: 60000 });

const testQuery = (frames, keys) =>
  `?frames=${frames}&keys=${encodeURIComponent(keys)}`;

// --- taruk-replay, the yardstick -----------------------------------------------------------
function run(program, args, cwd = work) {
  // The tools' warnings about the random levels are not this test's concern.
  return execFileSync(path.join(buildDir, program), args,
                      { cwd, encoding: 'latin1', stdio: ['ignore', 'pipe', 'ignore'] });
}

// The last frame's pixels and trace line of `taruk-replay --frames N LEVEL`.
function replay(frames, keys, level) {
  const out = fs.mkdtempSync(path.join(work, 'out-'));
  const keysFile = path.join(out, 'keys');
  fs.writeFileSync(keysFile, keys);
  const args = ['--frames', String(frames), '--input', keysFile, '--dump', String(frames - 1),
                '--out', out, '--trace', '-'];
  if (level) args.push(level);
  const trace = run('taruk-replay', args).trim().split('\n');
  const bmp = fs.readFileSync(path.join(out, `frame-${String(frames - 1).padStart(6, '0')}.bmp`));
  return { pixels: new Uint32Array(bmp.buffer.slice(bmp.byteOffset + 54, bmp.byteOffset + bmp.length)),
           state: trace[trace.length - 1] };
}

async function pageFrame(page) {
  return new Uint32Array(await page.evaluate(() => Array.from(window.taruk.frame())));
}

function firstDifference(a, b) {
  if (a.length !== b.length) return `lengths ${a.length} and ${b.length}`;
  for (let i = 0; i < a.length; ++i) {
    if (a[i] !== b[i]) return `pixel (${i % kWidth}, ${Math.floor(i / kWidth)}): ` +
      `${a[i].toString(16)} against ${b[i].toString(16)}`;
  }
  return null;
}

// --- a PNG screenshot read back (8-bit RGB or RGBA, not interlaced) ---------------------------
function decodePng(png) {
  let at = 8;
  let width = 0;
  let height = 0;
  let channels = 0;
  const idat = [];
  while (at < png.length) {
    const length = png.readUInt32BE(at);
    const type = png.toString('latin1', at + 4, at + 8);
    const data = png.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      assert.equal(data[8], 8, 'an 8-bit screenshot');
      channels = { 2: 3, 6: 4 }[data[9]];
      assert.ok(channels, `colour type ${data[9]}`);
    }
    if (type === 'IDAT') idat.push(data);
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const pixels = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    for (let x = 0; x < stride; ++x) {
      const v = raw[y * (stride + 1) + 1 + x];
      const a = x >= channels ? pixels[y * stride + x - channels] : 0;
      const b = y > 0 ? pixels[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? pixels[(y - 1) * stride + x - channels] : 0;
      let p = 0;
      if (filter === 1) p = a;
      if (filter === 2) p = b;
      if (filter === 3) p = (a + b) >> 1;
      if (filter === 4) {
        const e = a + b - c;
        const pa = Math.abs(e - a);
        const pb = Math.abs(e - b);
        const pc = Math.abs(e - c);
        p = pa <= pb && pa <= pc ? a : (pb <= pc ? b : c);
      }
      pixels[y * stride + x] = (v + p) & 0xFF;
    }
  }
  return { width, height, at: (x, y) => {
    const i = y * stride + x * channels;
    return (pixels[i] << 16) | (pixels[i + 1] << 8) | pixels[i + 2];
  } };
}

// --- fixtures -------------------------------------------------------------------------------
before(async () => {
  work = fs.mkdtempSync(path.join(os.tmpdir(), 'taruk-web-'));
  const tracked = execFileSync('git', ['ls-files', 'assets'], { cwd: repo, encoding: 'utf8' })
    .split('\n').filter((f) => f && !f.endsWith('.txt'));
  for (const f of tracked) {
    fs.mkdirSync(path.join(work, path.dirname(f)), { recursive: true });
    fs.copyFileSync(path.join(repo, f), path.join(work, f));
  }
  server = await serve();
  baseUrl = `http://127.0.0.1:${server.address().port}`;
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
                '--disable-background-networking', '--disable-component-update', '--disable-sync',
                '--force-color-profile=srgb',
                `--user-data-dir=${fs.mkdtempSync(path.join(os.tmpdir(), 'taruk-chromium-'))}`];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  browser = await puppeteer.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
                                     headless: 'new', args });
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
  if (work) fs.rmSync(work, { recursive: true, force: true });
});

// A level built from its source text the way a user would, into the assets of the run.
function buildLevel(name, text) {
  const source = path.join(work, `${name}.txt`);
  fs.writeFileSync(source, text);
  const level = path.join(work, 'assets', `${name}.dat`);
  // --no-check: a random level's portals may arrive inside a wall of a demo level, which
  // the checks call an error although the game takes the level (and refuses the step).
  run('taruk-level', ['build', '--no-check', source, '-o', level]);
  return level;
}

// A random level of scripts/random_session.py.
function randomLevel(seed) {
  return buildLevel(`random-${seed}`, execFileSync(
    'python3', [path.join(repo, 'scripts/random_session.py'), 'level', String(seed)]));
}

// An empty room whose start faces a portal to the gallery three tiles ahead.
function portalLevelSource() {
  const rows = [];
  for (let y = 0; y < 32; ++y) {
    let row = '';
    for (let x = 0; x < 32; ++x) row += x === 0 || x === 31 || y === 0 || y === 31 ? '1' : '.';
    rows.push(row);
  }
  return `version 4\nstart 2 2 0\nceiling 0x102030\nfloor 0x302010\nflags 0\n\nmap\n${rows.join('\n')}\n\n` +
    'portal 5 2 "gallery.dat" 2 15 0 1\n';
}

function randomKeys(seed, frames) {
  return execFileSync('python3', [path.join(repo, 'scripts/random_session.py'), 'keys',
                                  String(seed), String(frames)], { encoding: 'utf8' });
}

// A file dropped on the page the way the browser delivers one.
async function dropFile(page, name, bytes) {
  await page.evaluate((fileName, data) => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([new Uint8Array(data)], fileName));
    window.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true,
                                                 cancelable: true }));
  }, name, Array.from(bytes));
}

// --- the test mode against taruk-replay --------------------------------------------------------
const exactRuns = [
  { name: 'the demo walk', frames: 150, level: '',
    keys: '0-35 W\n36-50 RIGHT\n51-90 W+SHIFT\n70 E\n95 M\n100-120 LEFT+A\n121-149 S\n',
    screenshot: true },
  { name: 'the gallery scene', frames: 260, level: 'gallery.dat', keys: '3 C\n200-230 W\n' },
  { name: 'a random level dropped on the page', frames: 180, seed: 17 },
  // Walks into a portal to the gallery: the level change in the page, and Share then
  // sends the level the portal led to.
  { name: 'a dropped level left through its portal', frames: 120, keys: '0-60 W\n',
    source: portalLevelSource(), sharesAfter: 'gallery.dat' },
];

for (const c of exactRuns) {
  test(`test mode equals taruk-replay: ${c.name}`, async () => {
    let level = c.level;
    let keys = c.keys;
    let page;
    if (c.seed !== undefined || c.source !== undefined) {
      const file = c.source !== undefined ? buildLevel('portal', c.source) : randomLevel(c.seed);
      if (c.seed !== undefined) keys = randomKeys(c.seed, c.frames);
      level = path.basename(file);
      page = await openPage(testQuery(c.frames, keys));
      await waitDone(page); // the demo's own run first
      await page.evaluate(() => { window.taruk.done = false; });
      await dropFile(page, level, fs.readFileSync(file));
    } else {
      page = await openPage(testQuery(c.frames, keys) + (level ? `&level=${level}` : ''));
    }
    await waitDone(page);
    const expected = replay(c.frames, keys, level);
    assert.equal(await page.evaluate(() => window.taruk.state()), expected.state);
    const frame = await pageFrame(page);
    assert.equal(firstDifference(frame, expected.pixels), null, 'the framebuffer');

    if (c.sharesAfter) {
      await page.click('#share');
      await page.waitForFunction(() => location.hash.startsWith('#level='));
      const hash = await page.evaluate(() => location.hash);
      assert.deepEqual(levelOfLink(hash), fs.readFileSync(path.join(work, 'assets', c.sharesAfter)));
    }
    if (c.screenshot) {
      // The canvas as shown: the frame at the page's whole-number scale, pixel for pixel.
      const canvas = await page.$('#screen');
      const box = await canvas.boundingBox();
      const shot = decodePng(await canvas.screenshot({ type: 'png' }));
      const scale = box.width / kWidth;
      assert.ok(Number.isInteger(scale) && scale >= 1, `scale ${scale}`);
      assert.equal(shot.width, kWidth * scale);
      assert.equal(shot.height, kHeight * scale);
      let wrong = null;
      for (let y = 0; y < shot.height && !wrong; ++y) {
        for (let x = 0; x < shot.width; ++x) {
          const want = frame[Math.floor(y / scale) * kWidth + Math.floor(x / scale)];
          if (shot.at(x, y) !== want) {
            wrong = `(${x}, ${y}): ${shot.at(x, y).toString(16)} against ${want.toString(16)}`;
            break;
          }
        }
      }
      assert.equal(wrong, null, 'the canvas as shown');
    }
    await page.close();
  });
}

// --- the keyboard ------------------------------------------------------------------------------
const position = (state) => state.match(/ x=(-?\d+) y=(-?\d+) /).slice(1).map(Number);

test('holding W for 500 ms walks the camera', async () => {
  const page = await openPage();
  await waitRunning(page);
  await page.waitForFunction('window.taruk.state() !== ""');
  await page.click('#screen');
  const before = position(await page.evaluate(() => window.taruk.state()));
  await page.keyboard.down('w');
  await new Promise((r) => setTimeout(r, 500));
  await page.keyboard.up('w');
  await new Promise((r) => setTimeout(r, 100));
  const after = position(await page.evaluate(() => window.taruk.state()));
  assert.notDeepEqual(after, before, 'the camera moved');
  await page.close();
});

test('scene sounds play through Web Audio once the page has been touched', async () => {
  // The gallery's scene plays by itself: a chime at once (before any gesture, so never
  // heard), then a loop that starts after the click below.
  const page = await openPage('?level=gallery.dat');
  await waitRunning(page);
  await page.click('#screen');
  await page.waitForFunction(() => window.taruk.sound === 'loop:assets\\sounds\\hum.wav',
                             { timeout: 20000 });
  await page.keyboard.press('Tab'); // skipping the scene stops its sound
  await page.waitForFunction(() => window.taruk.sound === '');
  await page.close();
});

test('F12 downloads screenshot.bmp', async () => {
  const page = await openPage();
  await waitRunning(page);
  const downloads = fs.mkdtempSync(path.join(work, 'downloads-'));
  const cdp = await page.target().createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
  await page.click('#screen');
  await page.keyboard.press('F12');
  const file = path.join(downloads, 'screenshot.bmp');
  for (let i = 0; i < 100 && !fs.existsSync(file); ++i) await new Promise((r) => setTimeout(r, 50));
  const bmp = fs.readFileSync(file);
  assert.equal(bmp.length, 54 + kPixels * 4);
  assert.equal(bmp.toString('latin1', 0, 2), 'BM');
  await page.close();
});

// --- dropped levels -----------------------------------------------------------------------
test('a dropped level opens at once', async () => {
  const page = await openPage();
  await waitRunning(page);
  const file = randomLevel(23);
  await dropFile(page, path.basename(file), fs.readFileSync(file));
  // The page's state names the level's own ceiling colour once it runs.
  const ceiling = run('taruk-replay', ['--trace', '-', path.basename(file)]).match(/ceiling=(\w+)/)[1];
  await page.waitForFunction((c) => window.taruk.state().includes(`ceiling=${c}`), {}, ceiling);
  await page.close();
});

// --- share links ---------------------------------------------------------------------------
const levelOfLink = (hash) => zlib.inflateRawSync(Buffer.from(hash.replace(/^#level=/, ''), 'base64url'));

for (const name of ['map.dat', 'gallery.dat']) {
  test(`a share link carries ${name} byte for byte and opens it`, async () => {
    const bytes = fs.readFileSync(path.join(work, 'assets', name));
    const page = await openPage(`?level=${name}`);
    await waitRunning(page);
    await page.click('#share');
    await page.waitForFunction(() => location.hash.startsWith('#level='));
    const url = await page.evaluate(() => location.href);
    const hash = await page.evaluate(() => location.hash);
    assert.ok(!hash.includes('='.repeat(1) + '='), 'no padding');
    assert.deepEqual(levelOfLink(hash), bytes);
    assert.ok(url.length < 2048, `the demo level's link has ${url.length} characters`);
    await page.close();

    // Opened afresh, the link plays that level: the loader's file holds the same bytes,
    // and its first frame is taruk-replay's of the file.
    const linked = await openPage(testQuery(1, ''), hash);
    await waitDone(linked);
    const carried = await linked.evaluate(() => {
      const n = Module._taruk_share_source();
      const at = Module._taruk_buffer_data();
      return Array.from(Module.HEAPU8.subarray(at, at + n));
    });
    assert.deepEqual(Buffer.from(carried), bytes);
    const expected = replay(1, '', name);
    assert.equal(firstDifference(await pageFrame(linked), expected.pixels), null);
    await linked.close();
  });
}

test('the link of a largest level with incompressible content stays under 12 KB', async () => {
  // 7,622 bytes is the largest file the loader takes: header, tiles and every record at
  // its maximum count. Random bytes compress worse than any level can, so their link
  // bounds every valid level's.
  const page = await openPage('?frames=1');
  await waitDone(page);
  const length = await page.evaluate(async () => {
    const bytes = new Uint8Array(7622);
    crypto.getRandomValues(bytes);
    const packed = new Uint8Array(await new Response(
      new Blob([bytes]).stream().pipeThrough(new CompressionStream('deflate-raw'))).arrayBuffer());
    const at = Module._taruk_buffer(packed.length);
    Module.HEAPU8.set(packed, at);
    const text = Module.UTF8ToString(Module._taruk_link_encode());
    return (location.origin + location.pathname + '#level=' + text).length;
  });
  assert.ok(length < 12 * 1024, `${length} characters`);
  await page.close();
});

const brokenLinks = [
  { name: 'not base64url', hash: '#level=Zm9v!', reason: 'not base64url' },
  { name: 'not deflate data', hash: '#level=' + Buffer.from('not a level at all').toString('base64url'),
    reason: 'not raw deflate' },
  { name: 'a file that is not a level',
    hash: '#level=' + zlib.deflateRawSync(Buffer.from('JUNK'.repeat(20))).toString('base64url'),
    reason: 'assets/link.dat' },
];

for (const c of brokenLinks) {
  test(`a broken link shows the built-in level and why: ${c.name}`, async () => {
    const page = await openPage(testQuery(1, ''), c.hash);
    await waitDone(page);
    const messages = await page.evaluate(() => window.taruk.messages);
    const line = messages.find((m) => m.includes('showing the built-in level'));
    assert.ok(line && line.includes(c.reason), JSON.stringify(messages));
    assert.equal(await page.$eval('#message', (e) => e.textContent), line);
    // The built-in level is what taruk-replay shows for a level that is not there.
    const expected = replay(1, '', 'no-such-level.dat');
    assert.equal(firstDifference(await pageFrame(page), expected.pixels), null);
    await page.close();
  });
}

// Last: every page above has been watched.
test('no page logged an error or failed a request', () => {
  assert.deepEqual(problems, []);
});
