// Figures of the browser build (not a test): the download's sizes gzipped, the time from
// navigation to the game's first frame and from the start button to the first world frame,
// and frames per second in the world at 844x390, devicePixelRatio 2, with Chromium's
// SwiftShader pinned to two cores (as a two-core machine without a GPU sees it): with the
// render scale the game chose (printed beside), and again held at the whole resolution.
// Usage: node bench/web/browser_bench.js SITE_DIR   (scripts/bench --web builds and runs it)
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const e2e = require('../../tests/web/browser_e2e.js');
const puppeteer = require('../../tests/web/node_modules/puppeteer-core');
const { serve } = require('../../tools/web/serve.js');
const shots = require('../../tests/web/screen.js');

function sizes(site) {
  const out = {};
  for (const f of ['quarrimo.wasm', 'quarrimo.data', 'quarrimo.js']) {
    const data = fs.readFileSync(path.join(site, f));
    out[f] = { bytes: data.length, gzipped: zlib.gzipSync(data, { level: 9 }).length };
  }
  return out;
}

// Opens the game on a fresh profile, starts it and counts the animation frames for ten seconds
// with the daily popup open; returns them and the render scale (lowest..highest) meanwhile.
async function play(browser, url, timed) {
  const context = await browser.createBrowserContext();
  try {
    const t0 = Date.now();
    const page = await e2e.openPage(context, url, { width: 844, height: 390 });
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
    return await page.evaluate(() => new Promise((resolve) => {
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
  } finally {
    await context.close();
  }
}

async function main() {
  const site = process.argv[2];
  if (!site) throw new Error('usage: node browser_bench.js SITE_DIR');
  const mb = (n) => (n / 1048576).toFixed(2) + ' MB';
  for (const [f, s] of Object.entries(sizes(site)))
    console.log(f + ': ' + mb(s.bytes) + ', ' + mb(s.gzipped) + ' gzipped');

  // Two cores for the whole browser, its GPU process (SwiftShader) included
  // (QUARRIMO_BENCH_CPUS picks another two where 0 and 1 are busy).
  const cpus = process.env.QUARRIMO_BENCH_CPUS || '0,1';
  const wrapper = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'quarrimo-bench-')), 'chromium');
  fs.writeFileSync(wrapper, '#!/bin/sh\nexec taskset -c ' + cpus + ' ' + e2e.CHROMIUM + ' "$@"\n', { mode: 0o755 });
  const server = await new Promise((resolve) => serve(site, '127.0.0.1', 0, (s, url) => { s.url = url; resolve(s); }));
  const browser = await puppeteer.launch({
    executablePath: wrapper, headless: 'new', protocolTimeout: 120000,
    args: ['--enable-unsafe-swiftshader', '--use-angle=swiftshader']
      .concat(process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : []),
  });
  try {
    const first = await play(browser, server.url, true);
    // The same at the whole resolution, the scale held at one.
    const whole = await play(browser, server.url + '?scale=1', false);
    const at = 'frames per second at 844x390, dpr 2, two cores';
    console.log(at + ': ' + first.fps.toFixed(1) + ' at render scale ' + first.scale);
    console.log(at + ', the whole resolution: ' + whole.fps.toFixed(1));
  } finally {
    await browser.close();
    server.close();
  }
}

main().catch((e) => { console.error(e); process.exitCode = 1; });
