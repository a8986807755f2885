// What the browser tests share: the project's server serving the web build, Debian's headless Chromium
// (WebGL on SwiftShader) driven by puppeteer-core, and the page's console lines.
'use strict';
const { spawn, execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const puppeteer = require('puppeteer-core');

const root = path.resolve(__dirname, '..', '..');
const webDir = process.env.BINGO_WEB_DIR || path.join(root, 'build', 'web', 'host', 'web');
const nativeDir = process.env.BINGO_NATIVE_DIR || path.join(root, 'build', 'default');
const serverProgram = path.join(nativeDir, 'tools', 'configserver', 'bingo-config-server');

function findChromium() {
  if (process.env.BINGO_CHROMIUM) return process.env.BINGO_CHROMIUM;
  for (const candidate of ['/usr/lib/chromium/chromium-headless-shell', '/usr/lib/chromium/chromium']) {
    if (fs.existsSync(candidate)) return candidate;
  }
  for (const name of ['chromium-headless-shell', 'chromium', 'chromium-browser']) {
    try {
      return execFileSync('sh', ['-c', 'command -v ' + name]).toString().trim();
    } catch (e) { /* not there */ }
  }
  throw new Error('no Chromium found (install chromium-headless-shell, or set BINGO_CHROMIUM)');
}

// bingo-config-server --web on 127.0.0.1; resolves once it prints its address.
function startServer(extra = [], port = 0) {
  return new Promise((resolve, reject) => {
    const child = spawn(serverProgram, ['--web', webDir, '--port', String(port), '--exit-with-parent', '1', ...extra],
                        { stdio: ['ignore', 'pipe', 'pipe'] });
    let out = '';
    child.stdout.on('data', (d) => {
      out += d;
      const m = /serving (http:\/\/127\.0\.0\.1:(\d+))\/bingo/.exec(out);
      if (m) resolve({ child, url: m[1], port: Number(m[2]), stop: () => stopServer(child) });
    });
    child.stderr.on('data', (d) => { out += d; });
    child.on('exit', (code) => reject(new Error('server exited ' + code + ': ' + out)));
  });
}

function stopServer(child) {
  return new Promise((resolve) => {
    if (child.exitCode !== null) return resolve();
    child.removeAllListeners('exit');
    child.on('exit', () => resolve());
    child.kill('SIGTERM');
  });
}

// `soundNeedsGesture`: the browser's own rule that a page makes sound only after a tap or key
// (otherwise sound is allowed from the start, as the other tests need no tap). `extraArgs`: more
// Chromium switches (the benchmark's).
async function launchBrowser({ soundNeedsGesture = false, extraArgs = [] } = {}) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'bingo-chromium-'));
  const args = [
    '--headless', '--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
    '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run',
    '--disable-quic', '--user-data-dir=' + profile,
    '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
    '--autoplay-policy=' + (soundNeedsGesture ? 'document-user-activation-required' : 'no-user-gesture-required'),
  ];
  args.push(...extraArgs);
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: findChromium(), headless: true, args,
                                           userDataDir: profile, protocolTimeout: 600000 });
  browser.profileDir = profile;
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return browser;
}

// Opens the page with `query`; its console lines collect in page.lines. `beforeLoad` runs in the page
// before any of its scripts (to watch what the page does), with `beforeLoadArg`; `onRequest(request)`
// answers the page's requests itself (returns true) or lets them go to the server.
async function openPage(browser, url, query = '', beforeLoad = null, beforeLoadArg = undefined, onRequest = null) {
  return loadPage(await browser.newPage(), url, query, beforeLoad, beforeLoadArg, onRequest);
}

// openPage's work on a page already made (the benchmark makes its own).
async function loadPage(page, url, query = '', beforeLoad = null, beforeLoadArg = undefined, onRequest = null) {
  if (beforeLoad) await page.evaluateOnNewDocument(beforeLoad, beforeLoadArg);
  if (onRequest) {
    await page.setRequestInterception(true);
    page.on('request', (request) => { if (!onRequest(request)) request.continue(); });
  }
  page.lines = [];
  page.waiters = [];
  page.on('console', (message) => {
    const text = message.text();
    page.lines.push(text);
    for (const w of page.waiters.slice()) {
      if (w.test(text)) {
        page.waiters.splice(page.waiters.indexOf(w), 1);
        w.resolve(text);
      }
    }
  });
  page.on('pageerror', (error) => page.lines.push('pageerror: ' + error.message));
  await page.setViewport({ width: 960, height: 640 });
  await page.goto(url + '/' + (query ? '?' + query : ''), { waitUntil: 'load' });
  return page;
}

// Resolves with the first console line (already printed or still to come) matching `pattern`.
function waitForLine(page, pattern, timeoutMs = 240000) {
  const found = page.lines.find((l) => pattern.test(l));
  if (found) return Promise.resolve(found);
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error('no line like ' + pattern + ' in:\n' + page.lines.join('\n'))),
                             timeoutMs);
    const waiter = { test: (t) => pattern.test(t), resolve: (t) => { clearTimeout(timer); resolve(t); } };
    page.waiters.push(waiter);
  });
}

// Resolves once `probe(...args)` (run in the page's own world, where the game's Module is) returns true.
async function waitForPage(page, probe, timeoutMs = 240000, ...args) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    if (await page.evaluate(probe, ...args)) return;
    if (Date.now() > deadline) throw new Error('the page never reached ' + probe + ':\n' + page.lines.join('\n'));
    await new Promise((r) => setTimeout(r, 100));
  }
}

module.exports = { waitForPage, root, webDir, nativeDir, startServer, stopServer, launchBrowser, openPage, loadPage,
                   waitForLine };
