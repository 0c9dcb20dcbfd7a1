// The web page's tests in headless Chromium (scripts/test --web):
//   node tests/web/run.js --page build-web --game build/rookmarch --out build-web/test-output
// - the menu after loading, its picture checked at a few pixels;
// - a run started by a touch and steered by a drag (DevTools touch events), its picture checked;
// - a storage the browser refuses: said on the page, and the game plays on;
// - three autoplay runs with a fixed seed print the same JSON lines as the desktop build;
// - a reload finds the progress those runs saved (its next run equals the desktop's next run).
// Prints the figures (first frame, frames per second) and closes with "web: N passed, N failed".
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { spawnSync } = require('child_process');
const puppeteer = require('puppeteer-core');
const { start } = require('./serve');

function option(name, fallback) {
  const i = process.argv.indexOf(name);
  return i >= 0 && i + 1 < process.argv.length ? process.argv[i + 1] : fallback;
}
const pageDir = path.resolve(option('--page', 'build-web'));
const game = path.resolve(option('--game', 'build/rookmarch'));
const out = path.resolve(option('--out', path.join(pageDir, 'test-output')));
const only = option('--only', '');
const chromium = process.env.CHROMIUM || '/usr/bin/chromium';
fs.mkdirSync(out, { recursive: true });

const W = 540, H = 960;  // the desktop's default window, so both builds lay out the same screen
// The autoplay runs draw a quarter of the pixels (software WebGL is slow); the desktop game is given
// the same screen, so both lay it out alike.
const AW = 270, AH = 480;
const AUTOPLAY = '--seed 7 --fixed-dt 0.02 --autoplay';
const LOAD_TIMEOUT = 120000;
const AUTOPLAY_TIMEOUT = 20 * 60000;

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const results = [];
const figures = {};

async function launch() {
  const args = ['--headless=new', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
                '--autoplay-policy=user-gesture-required', '--disable-background-timer-throttling',
                '--disable-renderer-backgrounding', '--disable-backgrounding-occluded-windows'];
  // Chromium refuses to run as root inside its sandbox; only then is it turned off.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  // A wait for the page runs as one DevTools call: it may last as long as the autoplay runs.
  return puppeteer.launch({ executablePath: chromium, headless: true, args, protocolTimeout: AUTOPLAY_TIMEOUT + 60000,
                            userDataDir: fs.mkdtempSync(path.join(os.tmpdir(), 'rookmarch-chromium-')) });
}

// A phone-shaped tab in its own storage; console lines kept, page errors fail the test.
async function openPage(context, url, { before, width = W, height = H } = {}) {
  const page = await context.newPage();
  const log = [];
  const errors = [];
  page.on('console', (m) => log.push(m.text()));
  page.on('pageerror', (e) => errors.push(e.message));
  await page.setViewport({ width, height, deviceScaleFactor: 1, isMobile: true, hasTouch: true });
  if (before) await page.evaluateOnNewDocument(before);
  await page.goto(url, { waitUntil: 'load' });
  return { page, log, errors };
}

async function waitMoment(page, name, timeout = LOAD_TIMEOUT) {
  await page.waitForFunction((n) => window.rookmarch && window.rookmarch.moments.includes(n), { timeout, polling: 50 }, name);
}

// Frames the page draws per second over `ms` (its animation frames, as the game's loop runs on them).
async function measureFps(page, ms) {
  return page.evaluate((ms) => new Promise((resolve) => {
    let frames = 0;
    const t0 = performance.now();
    function tick(t) {
      frames++;
      if (t - t0 < ms) requestAnimationFrame(tick); else resolve(frames * 1000 / (t - t0));
    }
    requestAnimationFrame(tick);
  }), ms);
}

// Reads pixels of a screenshot (PNG) by drawing it in a blank tab.
async function pixels(context, png, points) {
  const tab = await context.newPage();
  try {
    return await tab.evaluate(async (b64, pts) => {
      const img = new Image();
      img.src = 'data:image/png;base64,' + b64;
      await img.decode();
      const c = document.createElement('canvas');
      c.width = img.width; c.height = img.height;
      const g = c.getContext('2d');
      g.drawImage(img, 0, 0);
      return pts.map(([x, y]) => Array.from(g.getImageData(x, y, 1, 1).data.slice(0, 3)));
    }, png.toString('base64'), points);
  } finally {
    await tab.close();
  }
}

// Each check: [name, x, y, test(rgb)]; every failing one is named.
async function checkPicture(context, png, checks) {
  const got = await pixels(context, png, checks.map(([, x, y]) => [x, y]));
  const bad = [];
  checks.forEach(([name, x, y, ok], i) => { if (!ok(got[i])) bad.push(`${name} at (${x},${y}) is rgb(${got[i].join(',')})`); });
  if (bad.length) throw new Error('picture: ' + bad.join('; '));
}
const navy = ([r, g, b]) => b > r + 20 && b > g && r < 90 && g < 90;                      // panels, buttons
const gold = ([r, g, b]) => r > 200 && g > 140 && b < 110;                               // the coin, the ad label
const light = ([r, g, b]) => r > 170 && g > 170 && b > 170;                              // the track's tiles, captions
const blue = ([r, g, b]) => b > 170 && b > r + 60 && b > g + 30;                          // the player's crowd
const green = ([r, g, b]) => g > 150 && g > r + 60 && g > b + 40;                           // the progress bar

async function test(name, fn) {
  if (only && !name.includes(only)) return;
  const t0 = Date.now();
  try {
    await fn();
    results.push([name, true]);
    console.log(`ok   ${name} (${((Date.now() - t0) / 1000).toFixed(1)} s)`);
  } catch (e) {
    results.push([name, false]);
    console.log(`FAIL ${name}: ${e.message}`);
  }
}

function desktopLines(runs, dataDir) {
  const args = ['--headless', '--window', `${AW}x${AH}`, ...AUTOPLAY.split(' '), String(runs), '--data-dir', dataDir];
  const r = spawnSync(game, args, { encoding: 'utf8', timeout: 600000 });
  if (r.status !== 0) throw new Error(`desktop game exited ${r.status}: ${r.stderr}`);
  return r.stdout.split('\n').filter((l) => l.startsWith('{"run":'));
}

async function autoplayLines(context, url, runs, pageHolder) {
  const { page, log, errors } = await openPage(context, `${url}?args=${encodeURIComponent(`${AUTOPLAY} ${runs}`)}`,
                                               { width: AW, height: AH });
  pageHolder.page = page;
  await page.waitForFunction(() => window.rookmarch && window.rookmarch.exitCode !== null,
                             { timeout: AUTOPLAY_TIMEOUT, polling: 250 });
  // The last save reaches the browser's storage before the tab goes.
  await page.waitForFunction(() => !window.rookmarch.flushing(), { timeout: 30000, polling: 50 });
  const code = await page.evaluate(() => window.rookmarch.exitCode);
  if (errors.length) throw new Error('page errors: ' + errors.join('; '));
  if (code !== 0) throw new Error(`the page's game ended with ${code}:\n${log.slice(-20).join('\n')}`);
  return log.filter((l) => l.startsWith('{"run":'));
}

function sameLines(web, desktop, what) {
  const n = Math.max(web.length, desktop.length);
  const diffs = [];
  for (let i = 0; i < n; i++) {
    if (web[i] !== desktop[i]) diffs.push(`line ${i + 1}:\n  web:     ${web[i]}\n  desktop: ${desktop[i]}`);
  }
  if (diffs.length) throw new Error(`${what}: the web's lines differ from the desktop's\n${diffs.join('\n')}`);
}

(async () => {
  for (const f of ['index.html', 'index.js', 'index.wasm', 'index.data']) {
    if (!fs.existsSync(path.join(pageDir, f))) throw new Error(`no ${f} in ${pageDir}: build it with scripts/web`);
  }
  const { server, url } = await start(pageDir);
  const browser = await launch();
  try {
    await test('menu after loading', async () => {
      const context = await browser.createBrowserContext();
      const { page, errors } = await openPage(context, url);
      await waitMoment(page, 'menu');
      figures.firstFrameMs = await page.evaluate(() => Math.round(window.rookmarch.firstFrameMs));
      await sleep(600);  // the menu's fade has ended; its pulse settles
      const png = await page.screenshot({ path: path.join(out, 'menu.png') });
      figures.menuFps = +(await measureFps(page, 3000)).toFixed(1);
      if (errors.length) throw new Error('page errors: ' + errors.join('; '));
      await checkPicture(context, png, [
        ['coin', 22, 90, gold],
        ['gold panel', 120, 74, navy],
        ['settings button', 470, 60, navy],
        ['level caption panel', 175, 150, navy],
        ['track', 270, 650, light],
        ['crowd', 270, 430, blue],
        ['banner ad label', 507, 922, gold],
      ]);

      // A touch starts the run (the start hint says "hold to run") and a drag steers it.
      const cdp = await page.createCDPSession();
      const touch = (type, x, y, id = 0) =>
        cdp.send('Input.dispatchTouchEvent', { type, touchPoints: type === 'touchEnd' ? [] : [{ x, y, id }] });
      // Where the crowd stands across the screen: the mean x of its blue in the lower half.
      const crowdX = async (png) => {
        const pts = [];
        for (let y = 420; y <= 820; y += 8) for (let x = 10; x <= 530; x += 4) pts.push([x, y]);
        const got = await pixels(context, png, pts);
        const xs = pts.filter((p, i) => blue(got[i])).map(([x]) => x);
        return xs.length ? xs.reduce((a, b) => a + b, 0) / xs.length : NaN;
      };
      // The finger is held only while the crowd must run: lifted, the crowd stops, so a loaded
      // machine that takes long over a picture does not let it reach the castle first. The drag is
      // a few long moves, as each move waits for a frame of the page (half a second and more on a
      // loaded machine, where forty short ones carried the run to the castle); on a quick machine
      // they are spread over a second, as a finger would.
      await touch('touchStart', 270, 700);
      await waitMoment(page, 'run', 20000);
      await touch('touchEnd');
      const before = await crowdX(await page.screenshot());
      await touch('touchStart', 270, 700);
      const dragStart = Date.now();
      for (let i = 1; i <= 8; i++) {
        await touch('touchMove', 270 + i * 30, 700);
        await sleep(dragStart + i * 150 - Date.now());
      }
      await touch('touchEnd');
      await sleep(1000);
      const run = await page.screenshot({ path: path.join(out, 'run.png') });
      figures.runFps = +(await measureFps(page, 3000)).toFixed(1);
      await checkPicture(context, run, [
        ['level panel', 230, 47, navy],
        ['progress bar', 150, 97, green],
        ['banner ad label', 507, 922, gold],
      ]);
      // Steered right: the crowd stands further right than when the drag began (the camera
      // follows it only part of the way).
      const after = await crowdX(run);
      if (!(after > before + 15)) throw new Error(`the crowd was not steered right: its middle went from x ${before.toFixed(0)} to ${after.toFixed(0)}`);
      if (errors.length) throw new Error('page errors: ' + errors.join('; '));
      await context.close();
    });

    await test('a refused storage is said once and the game plays on', async () => {
      const context = await browser.createBrowserContext();
      // Every showing of the notice is heard as it happens: the notice hides again after a while,
      // which on a loaded machine can be before the menu is up.
      const { page } = await openPage(context, url, { before: () => {
        delete window.indexedDB;
        window.noticesShown = [];
        new MutationObserver(() => {
          const el = document.getElementById('notice');
          const shown = !!el && el.style.display === 'block';
          if (shown && !window.noticeWasShown) window.noticesShown.push(el.textContent);
          window.noticeWasShown = shown;
        }).observe(document, { subtree: true, childList: true, attributes: true, attributeFilter: ['style'] });
      } });
      await waitMoment(page, 'menu');
      const notices = await page.evaluate(() => window.noticesShown);
      if (notices.length !== 1 || !/keeps no progress/.test(notices[0])) {
        throw new Error(`expected the notice once, the page showed: ${JSON.stringify(notices)}`);
      }
      const storage = await page.evaluate(() => window.rookmarch.storage);
      if (storage !== 'refused') throw new Error(`storage is '${storage}'`);
      await context.close();
    });

    const dataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'rookmarch-desktop-'));
    const context = await browser.createBrowserContext();
    const holder = {};
    let autoplayOk = false;
    await test('three autoplay runs print the desktop build\'s lines', async () => {
      const t0 = Date.now();
      const web = await autoplayLines(context, url, 3, holder);
      figures.autoplaySeconds = Math.round((Date.now() - t0) / 1000);
      fs.writeFileSync(path.join(out, 'autoplay-web.jsonl'), web.join('\n') + '\n');
      const desktop = desktopLines(3, dataDir);
      fs.writeFileSync(path.join(out, 'autoplay-desktop.jsonl'), desktop.join('\n') + '\n');
      if (web.length !== 3) throw new Error(`${web.length} run lines from the page, expected 3`);
      sameLines(web, desktop, 'three runs');
      autoplayOk = true;
    });
    await test('a reload finds the progress saved', async () => {
      if (!autoplayOk) throw new Error('needs the autoplay runs before it');
      await holder.page.close();
      const web = await autoplayLines(context, url, 1, holder);
      const desktop = desktopLines(1, dataDir);
      if (web.length !== 1) throw new Error(`${web.length} run lines after the reload, expected 1`);
      const level = JSON.parse(web[0]).level;
      if (!(level > 0)) throw new Error(`the run after the reload plays level ${level}: the progress was lost`);
      sameLines(web, desktop, 'after the reload');
    });
    await context.close();
  } finally {
    await browser.close();
    server.close();
  }
  console.log('web: figures ' + JSON.stringify(figures));
  const passed = results.filter(([, ok]) => ok).length;
  console.log(`web: ${passed} passed, ${results.length - passed} failed`);
  process.exit(passed === results.length && results.length > 0 ? 0 : 1);
})().catch((e) => {
  console.error(`web: ${e.stack || e}`);
  process.exit(1);
});
