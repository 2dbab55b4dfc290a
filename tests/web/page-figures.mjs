// SPDX-License-Identifier: MIT
// Figures of the browser build for the README, not a test: the time from the start of
// loading to the first frame on the canvas (the median of several loads), and a
// screenshot of the page playing the demo.
// usage: node page-figures.mjs [SCREENSHOT.png]   (TARUK_WEB, CHROMIUM as for the tests)
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';

const here = path.dirname(fileURLToPath(import.meta.url));
const webDir = path.resolve(process.env.TARUK_WEB || path.join(here, '../../dist/web'));
const shotPath = process.argv[2];
const kLoads = 9;
const kTypes = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
                 '.png': 'image/png' };

const server = http.createServer((req, res) => {
  const file = path.join(webDir, new URL(req.url, 'http://x').pathname);
  if (!file.startsWith(webDir) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
    res.writeHead(404);
    res.end();
    return;
  }
  res.writeHead(200, { 'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream' });
  res.end(fs.readFileSync(file));
});
await new Promise((r) => server.listen(0, '127.0.0.1', r));
const base = `http://127.0.0.1:${server.address().port}`;
const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
              '--disable-background-networking', '--disable-component-update', '--disable-sync',
              `--user-data-dir=${fs.mkdtempSync(path.join(os.tmpdir(), 'taruk-chromium-'))}`];
if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
const browser = await puppeteer.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
                                         headless: 'new', args });
const times = [];
for (let i = 0; i < kLoads; ++i) {
  const page = await browser.newPage();
  await page.setCacheEnabled(false);
  await page.goto(`${base}/index.html`);
  await page.waitForFunction('window.taruk && window.taruk.firstFrameMs > 0');
  times.push(await page.evaluate(() => window.taruk.firstFrameMs));
  await page.close();
}
times.sort((a, b) => a - b);
console.log(`first frame after ${times[Math.floor(kLoads / 2)].toFixed(0)} ms (median of ${kLoads} ` +
            `loads, ${times[0].toFixed(0)}..${times[kLoads - 1].toFixed(0)} ms)`);
if (shotPath) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 1000 });
  await page.goto(`${base}/index.html`);
  await page.waitForFunction('window.taruk && window.taruk.firstFrameMs > 0');
  await page.click('#screen');
  await page.keyboard.down('w');
  await new Promise((r) => setTimeout(r, 400));
  await page.keyboard.up('w');
  await page.click('#share');
  await new Promise((r) => setTimeout(r, 500));
  await page.screenshot({ path: shotPath });
  await page.close();
}
await browser.close();
server.close();
