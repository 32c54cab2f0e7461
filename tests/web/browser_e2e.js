// End-to-end test of the browser build in headless Chromium, as a phone shows it: a phone's
// viewport (390x844 at devicePixelRatio 2, touch) and the same phone turned (844x390). Each
// runs on a fresh profile: loading, the start button (which also starts the sound), the daily
// reward popup and its close (gold +100), a tap that breaks the aimed voxel, and a reload that
// keeps both (the upright phone's at half the render scale: the world alone is drawn at it,
// the UI at the canvas's whole resolution); screenshots are checked by their pixels. The turned phone then plugs in a game
// controller (walk, pause, close, unplug), and the game is installable and starts offline from
// its cached copy. The game's state is read through its automation commands.
// Usage: node browser_e2e.js SITE_DIR [--shots DIR]
'use strict';

const assert = require('node:assert/strict');
const fs = require('fs');
const path = require('path');
const puppeteer = require('puppeteer-core');
const { serve } = require('../../tools/web/serve.js');
const shots = require('./screen.js');

const CHROMIUM = process.env.QUARRIMO_CHROMIUM || '/usr/bin/chromium';
const VIEWPORTS = [
  { name: 'portrait', width: 390, height: 844 },
  { name: 'landscape', width: 844, height: 390 },
];

function sleep(ms) {
  return new Promise(function (resolve) { setTimeout(resolve, ms); });
}

// Runs automation command lines in the page; returns the lines they printed.
async function command(page, lines) {
  return page.evaluate(function (lines) {
    const out = [], log = console.log;
    console.log = function (t) { out.push(String(t)); };
    let ok = 0;
    try { ok = Module.ccall('quarrimo_command', 'number', ['string'], [lines]); }
    finally { console.log = log; }
    if (!ok) throw new Error('the commands failed: ' + lines);
    return out;
  }, lines);
}

async function json(page, line) {
  const out = await command(page, line);
  return JSON.parse(out[out.length - 1]);
}

async function waitFor(what, seconds, check) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const got = await check();
    if (got) return got;
    if (Date.now() > end) throw new Error('timed out waiting for ' + what);
    await sleep(250);
  }
}

async function gameReady(page) {
  await waitFor('the game to start', 60, function () {
    return page.evaluate(function () { return !!(window.Module && Module.calledRun); });
  });
}

async function tap(page, at) {
  await page.touchscreen.tap(at.x, at.y);
}

// A tap whose two events reach the page in one go. The DevTools tap waits for a frame after each
// event, and on a loaded machine that stretches it past a tap's time; this one is as quick as
// a finger's.
async function quickTap(page, at) {
  await page.evaluate(function (x, y) {
    const canvas = document.getElementById('canvas');
    const touch = new Touch({ identifier: 77, target: canvas, clientX: x, clientY: y, pageX: x, pageY: y });
    canvas.dispatchEvent(new TouchEvent('touchstart', { touches: [touch], changedTouches: [touch], bubbles: true, cancelable: true }));
    canvas.dispatchEvent(new TouchEvent('touchend', { touches: [], changedTouches: [touch], bubbles: true, cancelable: true }));
  }, at.x, at.y);
}

async function screen(page, dir, name) {
  const png = await page.screenshot({ type: 'png' });
  if (dir) fs.writeFileSync(path.join(dir, name + '.png'), png);
  return shots.decode(png);
}

// Colours the game draws, as the screenshots show them.
const near = (r0, g0, b0, d) => (r, g, b) =>
  Math.abs(r - r0) <= d && Math.abs(g - g0) <= d && Math.abs(b - b0) <= d;
const START_GREEN = near(87, 174, 104, 18);
const CLOSE_ORANGE = near(231, 111, 81, 14);
const AD_BADGE = near(243, 210, 94, 4);
const GEM = near(108, 199, 247, 12);
const PAUSE_BUTTON = near(116, 132, 160, 8);

function overlaps(a, b) {
  return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1;
}

// The screen as the player sees it in the world: the world drawn, the HUD there (the balances
// at the top left, the buttons at the right), and the banner at the top clear of them.
function checkWorldScreen(img, where) {
  const w = img.width, h = img.height;
  const middle = { x: Math.round(w * 0.3), y: Math.round(h * 0.35), w: Math.round(w * 0.4), h: Math.round(h * 0.15) };
  assert.ok(shots.colours(img, middle) >= 6, where + ': the world is drawn in the middle of the screen');
  const badge = shots.find(img, AD_BADGE, { x: 0, y: 0, w, h: Math.round(h * 0.2) });
  assert.ok(badge.count > 200, where + ': the banner shows at the top');
  // The banner is centred, its badge at its left end.
  const m = (badge.box.y1 - badge.box.y0) / 2;
  const banner = { x0: badge.box.x0 - m, x1: w - badge.box.x0 + m, y0: 0, y1: badge.box.y1 + m };
  const gem = shots.find(img, GEM, { x: 0, y: 0, w: Math.round(w * 0.4), h: Math.round(h * 0.25) });
  assert.ok(gem.count > 30, where + ': the balances show at the top left');
  const pause = shots.find(img, PAUSE_BUTTON, { x: Math.round(w * 0.8), y: 0, w: Math.round(w * 0.2), h: Math.round(h * 0.25) });
  assert.ok(pause.count > 200, where + ': the HUD buttons show at the right');
  assert.ok(!overlaps(banner, gem.box) && !overlaps(banner, pause.box),
            where + ': the banner leaves the HUD uncovered');
}

async function readUi(page, text) {
  try {
    return (await command(page, 'say ' + text))[0];
  } catch (e) {
    return null;
  }
}

async function world(page) {
  try {
    return await json(page, 'dump world');
  } catch (e) {
    return null;  // no world running yet
  }
}

async function storageSettled(page, savesBefore) {
  return waitFor('the profile to reach the storage', 30, function () {
    return page.evaluate(function (before) {
      const s = Module.quarrimoStorage;
      return s.saves > before && !s.saving ? s.saves : 0;
    }, savesBefore);
  });
}

async function storage(page) {
  return page.evaluate(function () { return Object.assign({}, Module.quarrimoStorage); });
}

async function openPage(context, url, vp) {
  const page = await context.newPage();
  await page.emulate({
    viewport: { width: vp.width, height: vp.height, deviceScaleFactor: 2, isMobile: true, hasTouch: true },
    userAgent: 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Mobile Safari/537.36',
  });
  // A game controller the test plugs in and moves: the page reads controllers only through
  // navigator.getGamepads, which then reports this one in the standard layout.
  await page.evaluateOnNewDocument(function () {
    const pad = { id: 'test pad', index: 0, connected: true, mapping: 'standard', timestamp: 0,
                  axes: [0, 0, 0, 0],
                  buttons: Array.from({ length: 17 }, function () { return { pressed: false, value: 0 }; }) };
    window.testPad = { pad, plugged: false };
    navigator.getGamepads = function () { return window.testPad.plugged ? [pad] : []; };
  });
  // Audio as a phone's browser starts it: suspended, and resumed only from within an event
  // that the browser counts as the player's gesture (the end of a touch, a click, a key; not
  // the start of a touch). Headless Chromium starts every context running, and a DevTools
  // call counts as a gesture, so the test keeps the rule itself.
  await page.evaluateOnNewDocument(function () {
    const Real = window.AudioContext;
    const gestures = ['touchend', 'click', 'pointerup', 'mousedown', 'keydown'];
    window.AudioContext = class extends Real {
      constructor(...args) {
        super(...args);
        this.started = false;
        super.suspend();
      }
      get state() { return this.started ? super.state : 'suspended'; }
      resume() {
        if (window.event && gestures.includes(window.event.type)) this.started = true;
        return this.started ? super.resume() : Promise.resolve();
      }
    };
  });
  page.on('pageerror', function (e) { page.errors.push(e.message); });
  page.errors = [];
  await page.goto(url);
  await gameReady(page);
  return page;
}

// The player's first visit: start, the daily reward, a broken voxel. Returns what the second
// visit must find again.
async function firstVisit(page, vp, dir) {
  const where = vp.name;
  await waitFor('the start button', 40, async function () {
    return (await readUi(page, '{visible:BtnStart}')) === 'shown';
  });
  let img = await screen(page, dir, where + '-1-start');
  const start = shots.find(img, START_GREEN, { x: 0, y: Math.round(img.height / 2), w: img.width, h: Math.round(img.height / 2) }, 2);
  assert.ok(start.count > 2000, where + ': the start button is drawn');
  assert.equal(await audioState(page), 'suspended', where + ': no sound before the first gesture');
  await tap(page, start.centre);
  await waitFor('the sound to start on the first tap', 10, async function () {
    return (await audioState(page)) === 'running';
  });

  await waitFor('the world', 60, async function () {
    const w = await world(page);
    return w && w.ready;
  });
  // Midday, so the pixels checked do not depend on when the test runs (the night is dark).
  await command(page, 'daytime 12:00');
  await waitFor('the daily reward popup', 30, async function () {
    return (await readUi(page, '{visible:DailyRewardPopup/BtnClose}')) === 'shown';
  });
  await sleep(1500);  // the popup's opening animation
  img = await screen(page, dir, where + '-2-daily');
  const close = shots.find(img, CLOSE_ORANGE, { x: 0, y: Math.round(img.height * 0.1), w: img.width, h: Math.round(img.height * 0.8) }, 2);
  assert.ok(close.count > 150, where + ': the daily reward popup shows its close button');
  const before = await json(page, 'dump prefs');
  assert.equal(before.gold, undefined, where + ': nothing earned before the daily reward');
  let saves = (await storage(page)).saves;
  await tap(page, close.centre);
  await waitFor('the daily reward to be paid', 20, async function () {
    return (await json(page, 'dump prefs')).gold === 100;
  });
  saves = await storageSettled(page, saves);
  await waitFor('the popup to close', 20, async function () {
    return (await readUi(page, '{visible:DailyRewardPopup}')) !== 'shown';
  });
  await sleep(1000);
  img = await screen(page, dir, where + '-3-world');
  checkWorldScreen(img, where);
  // The canvas holds the device's pixels, the UI drawn at all of them; the world is drawn at the
  // render scale in effect (a slow machine draws fewer) and stretched.
  const drawn = await drawnSizes(page);
  assert.ok(drawn.scale >= 0.5 && drawn.scale <= 1, where + ': the render scale is within its range');
  checkSizes(drawn, vp, drawn.scale, where);
  vp.scale = drawn.scale;

  // A drag on the world looks down at the ground in front...
  const look = { x: vp.width * 0.62, y: vp.height * 0.25 };
  const pitch = (await world(page)).player.pitch;
  await page.touchscreen.touchStart(look.x, look.y);
  for (let i = 1; i <= 6; ++i) await page.touchscreen.touchMove(look.x, look.y + i * 12);
  await page.touchscreen.touchEnd();
  await sleep(300);
  const after = await world(page);
  assert.ok(after.player.pitch < pitch - 10, where + ': a drag down looks down');
  // ...and a tap there, away from the controls and the UI, breaks the voxel in the aim.
  const aimed = after.aim;
  assert.ok(aimed, where + ': the player aims at a voxel');
  await quickTap(page, { x: vp.width * 0.62, y: vp.height * 0.22 });
  await waitFor('the aimed voxel to break', 10, async function () {
    const v = await json(page, 'dump voxel ' + aimed.join(' '));
    return v.hasContent === false ? v : null;
  });
  // The world is saved a moment after the player's last action, and copied to the storage.
  await sleep(3500);
  await storageSettled(page, saves);
  return { aimed };
}

async function drawnSizes(page) {
  return page.evaluate(function () {
    const c = document.getElementById('canvas');
    return { scale: Module.quarrimoRenderScale, width: c.width, height: c.height,
             worldWidth: Module.quarrimoWorldWidth, worldHeight: Module.quarrimoWorldHeight };
  });
}

function checkSizes(drawn, vp, scale, where) {
  const what = where + ' (' + JSON.stringify(drawn) + ')';
  assert.ok(drawn.width === vp.width * 2 && drawn.height === vp.height * 2,
            what + ': the canvas has the device\'s pixels');
  assert.ok(Math.abs(drawn.worldWidth - vp.width * 2 * scale) <= 1 &&
            Math.abs(drawn.worldHeight - vp.height * 2 * scale) <= 1,
            what + ': the world is drawn at the render scale');
}

async function secondVisit(page, vp, dir, kept) {
  const where = vp.name + ' after a reload';
  assert.equal((await json(page, 'dump prefs')).gold, 100, where + ': the gold is kept');
  await waitFor('the start button', 40, async function () {
    return (await readUi(page, '{visible:BtnStart}')) === 'shown';
  });
  const img = await screen(page, dir, vp.name + '-4-reloaded');
  const start = shots.find(img, START_GREEN, { x: 0, y: Math.round(img.height / 2), w: img.width, h: Math.round(img.height / 2) }, 2);
  await tap(page, start.centre);
  await waitFor('the world', 60, async function () {
    const w = await world(page);
    return w && w.ready;
  });
  const v = await json(page, 'dump voxel ' + kept.aimed.join(' '));
  assert.ok(v.hasContent === false,
            where + ': the broken voxel stays broken: ' + JSON.stringify(v));
  if (kept.scale) {
    // Held at half the pixels, the world is drawn at them alone; the UI keeps all of the
    // canvas's, so its text stays as sharp as at the whole resolution.
    await sleep(500);
    const drawn = await drawnSizes(page);
    assert.equal(drawn.scale, kept.scale, where + ': the page\'s address holds the render scale');
    checkSizes(drawn, vp, kept.scale, where);
  }
}

async function audioState(page) {
  return page.evaluate(function () { return Module.quarrimoAudioState(); });
}

async function setPad(page, change) {
  await page.evaluate(function (change) {
    const t = window.testPad;
    if ('plugged' in change) t.plugged = change.plugged;
    if (change.axes) t.pad.axes = change.axes;
    for (const [b, down] of Object.entries(change.buttons || {}))
      t.pad.buttons[b] = { pressed: down, value: down ? 1 : 0 };
    t.pad.timestamp += 1;
  }, change);
}

async function pressPad(page, button) {
  await setPad(page, { buttons: { [button]: true } });
  await sleep(300);
  await setPad(page, { buttons: { [button]: false } });
}

// A controller plugged in mid-game walks the player and opens and closes the pause popup;
// unplugged, it asks for nothing more.
async function gamepad(page, vp) {
  const where = vp.name + ' with a game controller';
  const x0 = (await world(page)).player.position;
  await setPad(page, { plugged: true, axes: [0, -1, 0, 0] });  // the left stick forward
  await sleep(1500);
  await setPad(page, { axes: [0, 0, 0, 0] });
  const x1 = (await world(page)).player.position;
  const walked = Math.hypot(x1[0] - x0[0], x1[2] - x0[2]);
  assert.ok(walked > 1, where + ': the left stick walks (moved ' + walked.toFixed(2) + ')');
  await pressPad(page, 9);  // Start
  await waitFor('Start to pause', 10, async function () {
    return (await readUi(page, '{visible:PausePopup}')) === 'shown';
  });
  await pressPad(page, 1);  // B
  await waitFor('B to close the pause popup', 10, async function () {
    return (await readUi(page, '{visible:PausePopup}')) !== 'shown';
  });
  await setPad(page, { axes: [0, -1, 0, 0] });
  await setPad(page, { plugged: false });
  await sleep(800);
  const x2 = (await world(page)).player.position;
  await sleep(800);
  const x3 = (await world(page)).player.position;
  assert.ok(Math.hypot(x3[0] - x2[0], x3[2] - x2[2]) < 0.05,
            where + ': an unplugged controller walks no more');
}

// A second tab on the same profile does not start the game and says to close the first: two
// copies undid each other's saves.
async function secondTab(context, url, vp) {
  const where = vp.name + ' second tab';
  const other = await context.newPage();
  try {
    await other.goto(url);
    await waitFor(where + ': the refusal', 30, function () {
      return other.evaluate(function () {
        return document.getElementById('report').textContent.indexOf('already open in another tab') >= 0;
      });
    });
    assert.ok(!(await other.evaluate(function () { return !!Module.calledRun; })),
              where + ': the game did not start');
  } finally {
    await other.close();
  }
}

// Installable, and once visited the game starts with the network gone.
async function offline(page, vp) {
  const where = vp.name + ' offline';
  // Installability is judged in an ordinary profile: the test's fresh ones are private.
  const visit = await page.browser().defaultBrowserContext().newPage();
  try {
    await visit.goto(page.url());
    await gameReady(visit);
    const cdp = await visit.createCDPSession();
    const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors, [], where + ': the page can be added to the home screen');
  } finally {
    await visit.close();
  }
  await waitFor('the offline copy', 60, function () {
    return page.evaluate(async function () {
      const reg = await navigator.serviceWorker.getRegistration();
      return !!(reg && reg.active && navigator.serviceWorker.controller);
    });
  });
  await page.setOfflineMode(true);
  try {
    await page.reload();
    await gameReady(page);
    await waitFor('the start button offline', 40, async function () {
      return (await readUi(page, '{visible:BtnStart}')) === 'shown';
    });
    assert.equal((await json(page, 'dump prefs')).gold, 100, where + ': the gold is still there');
  } finally {
    await page.setOfflineMode(false);
  }
}

async function main() {
  const args = process.argv.slice(2);
  const site = args[0];
  const dir = args.indexOf('--shots') >= 0 ? args[args.indexOf('--shots') + 1] : null;
  if (!site) throw new Error('usage: node browser_e2e.js SITE_DIR [--shots DIR]');
  if (dir) fs.mkdirSync(dir, { recursive: true });
  const server = await new Promise(function (resolve) {
    serve(site, '127.0.0.1', 0, function (s, url) { s.url = url; resolve(s); });
  });
  const browser = await puppeteer.launch({
    executablePath: CHROMIUM, headless: 'new', protocolTimeout: 120000,
    // The sandbox stays on but for root, whom Chromium refuses to start with it.
    args: ['--enable-unsafe-swiftshader', '--use-angle=swiftshader']
      .concat(process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : []),
  });
  let passed = 0, failed = 0;
  try {
    for (const vp of VIEWPORTS) {
      const context = await browser.createBrowserContext();  // a fresh profile
      try {
        let page = await openPage(context, server.url, vp);
        const kept = await firstVisit(page, vp, dir);
        if (vp.name === 'portrait') {
          // Back at half the render scale, held there by the page's address.
          kept.scale = 0.5;
          await page.goto(server.url + '?scale=0.5');
        } else {
          await page.reload();
        }
        await gameReady(page);
        await secondVisit(page, vp, dir, kept);
        if (vp.name === 'landscape') {
          await secondTab(context, server.url, vp);
          await gamepad(page, vp);
          await offline(page, vp);
        }
        assert.deepEqual(page.errors, [], vp.name + ': the page raised no errors');
        console.log('ok ' + vp.name + ' ' + vp.width + 'x' + vp.height + ' (render scale ' + vp.scale.toFixed(2) + ')');
        ++passed;
      } catch (e) {
        console.log('FAILED ' + vp.name + ': ' + (e.stack || e));
        ++failed;
      } finally {
        await context.close();
      }
    }
  } finally {
    await browser.close();
    server.close();
  }
  console.log('browser: ' + passed + ' passed, ' + failed + ' failed');
  process.exitCode = failed ? 1 : 0;
}

module.exports = { command, json, waitFor, gameReady, openPage, readUi, world, screen, tap, sleep,
                   START_GREEN, CHROMIUM };

if (require.main === module) main();
