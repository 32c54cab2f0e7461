// Figures of the browser build (not a test): the download's sizes with their gzip and brotli
// copies, the bytes a first visit transfers (counted at the server: every response of a fresh
// profile's visit to the world, the service worker's copies included), the time from
// navigation to the game's first frame and from the start button to the first world frame,
// and frames per second with the daily popup open over the world and in the world once it is
// closed, at both of a phone's shapes (844x390 and 390x844), devicePixelRatio 2, with
// Chromium's SwiftShader pinned to two cores (as a two-core machine without a GPU sees it):
// with the render scale the game chose (printed beside), and again held at the whole
// resolution.
// Usage: node bench/web/browser_bench.js SITE_DIR [ROUNDS]   (3 rounds unless given;
// scripts/bench --web [ROUNDS] builds and runs it)
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const e2e = require('../../tests/web/browser_e2e.js');
const puppeteer = require('../../tests/web/node_modules/puppeteer-core');
const { serve } = require('../../tools/web/serve.js');
const shots = require('../../tests/web/screen.js');

// Each file's size and its build-time copies' (the file's own where a copy was not made).
function sizes(site) {
  const out = {};
  for (const f of fs.readdirSync(site)) {
    if (f.endsWith('.gz') || f.endsWith('.br')) continue;
    const file = path.join(site, f);
    const bytes = fs.statSync(file).size;
    const copy = (suffix) => fs.existsSync(file + suffix) ? fs.statSync(file + suffix).size : bytes;
    out[f] = { bytes, gzipped: copy('.gz'), brotli: copy('.br') };
  }
  return out;
}

// Counts the bytes the server writes (headers and bodies) from `reset` on.
function countBytes(server) {
  const open = new Set();
  let closed = 0, base = 0;
  server.on('connection', (socket) => {
    open.add(socket);
    socket.on('close', () => { closed += socket.bytesWritten; open.delete(socket); });
  });
  const total = () => closed + [...open].reduce((n, s) => n + s.bytesWritten, 0);
  return { reset: () => { base = total(); }, read: () => total() - base };
}

// Frames per second over ten seconds, and the render scale (lowest..highest) meanwhile.
function count(page) {
  return page.evaluate(() => new Promise((resolve) => {
    let frames = 0, low = Infinity, high = 0;
    const begin = performance.now();
    function tick(now) {
      ++frames;
      low = Math.min(low, Module.quarrimoRenderScale);
      high = Math.max(high, Module.quarrimoRenderScale);
      if (now - begin < 10000) requestAnimationFrame(tick);
      else resolve({ fps: frames * 1000 / (now - begin),
                     scale: low === high ? low.toFixed(2) : low.toFixed(2) + '..' + high.toFixed(2) });
    }
    requestAnimationFrame(tick);
  }));
}

// Opens the game on a fresh profile in a viewport and starts it; counts the frames with the
// daily popup open over the world, and again in the world once the popup is closed.
async function play(browser, url, viewport, timed) {
  const context = await browser.createBrowserContext();
  try {
    const t0 = Date.now();
    const page = await e2e.openPage(context, url, viewport);
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    if (timed) console.log('navigation to the first frame: ' + ((Date.now() - t0) / 1000).toFixed(2) + ' s');
    await e2e.waitFor('the start button', 60, async () => (await e2e.readUi(page, '{visible:BtnStart}')) === 'shown');
    const img = await e2e.screen(page, null, '');
    const start = shots.find(img, e2e.START_GREEN, null, 2);
    const t1 = Date.now();
    await e2e.tap(page, start.centre);
    await e2e.waitFor('the world', 120, async () => { const w = await e2e.world(page); return w && w.ready; });
    if (timed) console.log('start button to the first world frame: ' + ((Date.now() - t1) / 1000).toFixed(2) + ' s');
    await e2e.sleep(12000);  // the daily popup opens; the world streams in; the scale settles
    const popup = await count(page);
    await e2e.command(page, 'click DailyRewardPopup/BtnClose');
    await e2e.sleep(8000);  // the scale settles again
    const world = await count(page);
    return { popup, world };
  } finally {
    await context.close();
  }
}

async function main() {
  // Two cores for the whole browser, its GPU process (SwiftShader) included
  // (QUARRIMO_BENCH_CPUS picks another two where 0 and 1 are busy).
  const cpus = process.env.QUARRIMO_BENCH_CPUS || '0,1';
  const site = process.argv[2];
  const rounds = parseInt(process.argv[3] || '3', 10);
  if (!site || !(rounds > 0)) throw new Error('usage: node browser_bench.js SITE_DIR [ROUNDS]');
  console.log('frames per second, dpr 2, two cores (' + cpus + '), ' + rounds + ' rounds each');
  const mb = (n) => (n / 1048576).toFixed(2) + ' MB';
  const all = sizes(site);
  const sum = { bytes: 0, gzipped: 0, brotli: 0 };
  for (const [f, s] of Object.entries(all)) {
    if (s.bytes > 100000) console.log(f + ': ' + mb(s.bytes) + ', ' + mb(s.gzipped) + ' gzip, ' + mb(s.brotli) + ' brotli');
    for (const k of Object.keys(sum)) sum[k] += s[k];
  }
  console.log('the whole site: ' + mb(sum.bytes) + ', ' + mb(sum.gzipped) + ' gzip, ' + mb(sum.brotli) + ' brotli');

  const wrapper = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'quarrimo-bench-')), 'chromium');
  fs.writeFileSync(wrapper, '#!/bin/sh\nexec taskset -c ' + cpus + ' ' + e2e.CHROMIUM + ' "$@"\n', { mode: 0o755 });
  const server = await new Promise((resolve) => serve(site, '127.0.0.1', 0, (s, url) => { s.url = url; resolve(s); }));
  const sent = countBytes(server);
  const browser = await puppeteer.launch({
    executablePath: wrapper, headless: 'new', protocolTimeout: 120000,
    args: ['--enable-unsafe-swiftshader', '--use-angle=swiftshader']
      .concat(process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : []),
  });
  try {
    let timed = true;
    for (const viewport of [{ width: 844, height: 390 }, { width: 390, height: 844 }]) {
      const chosen = [], whole = [];
      for (let r = 0; r < rounds; ++r) {
        if (timed) sent.reset();
        chosen.push(await play(browser, server.url, viewport, timed));
        if (timed) console.log('a first visit transferred: ' + mb(sent.read()) + ' (target 1.30 MB)');
        timed = false;
        // The same at the whole resolution, the scale held at one.
        whole.push(await play(browser, server.url + '?scale=1', viewport, false));
      }
      const at = viewport.width + 'x' + viewport.height;
      for (const [what, key] of [['with the daily popup open', 'popup'], ['in the world', 'world']]) {
        const fps = (runs) => runs.map((p) => p[key].fps.toFixed(1)).join(' ');
        console.log(at + ', ' + what + ': ' + fps(chosen) + ' at render scale ' +
                    chosen.map((p) => p[key].scale).join(' ') + '; ' + fps(whole) +
                    ' at the whole resolution');
      }
    }
  } finally {
    await browser.close();
    server.close();
  }
}

main().catch((e) => { console.error(e); process.exitCode = 1; });
