// The configuration check in the page: a server that is gone or answers garbage gives the
// connection-error dialog, and "try again" goes on once the server answers.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const s = require('./support.js');

// The "Try again" button: design point (480, 140) on a 960 x 640 canvas (design y runs upwards).
const tryAgain = { x: 480, y: 640 - 140 };

// The button answers once the dialog's opening animation is over: tap until the dialog goes.
async function tapTryAgain(page) {
  const deadline = Date.now() + 120000;
  while (await page.evaluate(() => Module._bingo_connection_error_shown() === 1)) {
    if (Date.now() > deadline) throw new Error('"try again" never closed the dialog:\n' + page.lines.join('\n'));
    await page.mouse.click(tryAgain.x, tryAgain.y);
    await new Promise((r) => setTimeout(r, 250));
  }
}

function dialogShown(page) {
  return s.waitForPage(page, () => Boolean(window.Module && Module.bingoRunning &&
                                           Module._bingo_connection_error_shown() === 1));
}

for (const trouble of ['stopped', 'garbage']) {
  test('configuration server ' + trouble + ': the connection-error dialog, and "try again" recovers', async () => {
    let server = await s.startServer(trouble === 'garbage' ? ['--body', '{"currentTime": garbage'] : []);
    const port = server.port;
    const browser = await s.launchBrowser();
    try {
      if (trouble === 'stopped') {
        // The page is loaded, then the server goes before the game's check reaches it.
        const page = await browser.newPage();
        await page.setViewport({ width: 960, height: 640 });
        await page.setRequestInterception(true);
        page.on('request', (r) => (r.url().includes('/bingo/android.conf') ? r.abort('connectionrefused') : r.continue()));
        page.lines = [];
        page.waiters = [];
        page.on('console', (m) => page.lines.push(m.text()));
        await page.goto(server.url + '/?size=960x640&verbose=1&device-id=7', { waitUntil: 'load' });
        await dialogShown(page);
        await server.stop();
        await page.setRequestInterception(false);
        server = await s.startServer([], port);
        await tapTryAgain(page);
        assert.ok(await waitForReceived(page), page.lines.join('\n'));
      } else {
        const page = await s.openPage(browser, server.url, 'size=960x640&verbose=1&device-id=7');
        await dialogShown(page);
        assert.ok(page.lines.some((l) => /configuration check failed/.test(l)), page.lines.join('\n'));
        await server.stop();
        server = await s.startServer([], port);
        await tapTryAgain(page);
        await s.waitForLine(page, /configuration received/);
      }
    } finally {
      await browser.close();
      await server.stop();
    }
  });
}

async function waitForReceived(page) {
  const deadline = Date.now() + 120000;
  while (Date.now() < deadline) {
    if (page.lines.some((l) => /configuration received/.test(l))) return true;
    await new Promise((r) => setTimeout(r, 100));
  }
  return false;
}
