// The save in IndexedDB is the settings store's own format: its files, taken out of the browser's
// database as they lie there, open in the desktop program, which starts with the balances the page
// booked last.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const s = require('./support.js');

// Runs in the page: every file of the save folder's database (emscripten's IDBFS keeps one record per
// path in the "FILE_DATA" store of the database named after the mount point), base64 by path.
function readSaveDatabase() {
  return new Promise((resolve, reject) => {
    const open = indexedDB.open('/save');
    open.onerror = () => reject(new Error('no save database'));
    open.onsuccess = () => {
      const files = {};
      const cursor = open.result.transaction('FILE_DATA', 'readonly').objectStore('FILE_DATA').openCursor();
      cursor.onerror = () => reject(new Error('cannot read the save database'));
      cursor.onsuccess = (event) => {
        const at = event.target.result;
        if (!at) return resolve(files);
        try {
          const contents = at.value.contents;  // a typed array of the file's bytes (signed, in IDBFS)
          if (contents) {
            const bytes = new Uint8Array(contents.buffer, contents.byteOffset, contents.length);
            let text = '';
            for (const byte of bytes) text += String.fromCharCode(byte);
            files[at.key] = btoa(text);
          }
          at.continue();
        } catch (error) {
          reject(error);
        }
      };
    };
  });
}

test('the save in IndexedDB opens in the desktop program with the balances booked last', async () => {
  const server = await s.startServer();
  const browser = await s.launchBrowser();
  const exported = fs.mkdtempSync(path.join(os.tmpdir(), 'bingo-exported-save-'));
  try {
    const page = await s.openPage(browser, server.url, 'autoplay=2&seed=5&speed=0&device-id=7&size=960x640');
    await s.waitForLine(page, /^bingo: exit status 0/);
    const results = page.lines.filter((l) => l.startsWith('{"round"')).map((l) => JSON.parse(l));
    assert.strictEqual(results.length, 2, page.lines.join('\n'));
    const last = results[results.length - 1];
    // The end of the run starts a write to IndexedDB; the export waits until it is done.
    await s.waitForPage(page, () => Module.bingoStorageIdle() && Module.bingoPersisted > 0, 60000);
    // Another page of the same origin, without the game: the database as the browser keeps it.
    await page.goto(server.url + '/bingo-page.css', { waitUntil: 'load' });
    const files = await page.evaluate(readSaveDatabase);
    const names = Object.keys(files);
    assert.ok(names.length > 0 && names.every((n) => n.startsWith('/save/')), names.join(' '));
    for (const [name, base64] of Object.entries(files)) {
      const target = path.join(exported, name.slice('/save/'.length));
      fs.mkdirSync(path.dirname(target), { recursive: true });
      fs.writeFileSync(target, Buffer.from(base64, 'base64'));
    }

    // The desktop store reads the folder with the same device identifier (the save's key), and asks the
    // time of the server the page asked (its own embedded one would run on its virtual clock, days
    // ahead, and add the credits that time earns).
    const desktop = spawnSync(path.join(s.nativeDir, 'host', 'desktop', 'bingo'),
      ['--headless', '--autoplay', '1', '--seed', '1', '--speed', '0', '--device-id', '7', '--data-dir', exported,
       '--config-url', server.url],
      { stdio: ['ignore', 'pipe', 'pipe'], encoding: 'utf8' });
    const output = desktop.stdout + desktop.stderr;
    assert.strictEqual(desktop.status, 0, output);
    const start = /autoplay: start coins=(\d+) credits=(\d+)/.exec(output);
    assert.ok(start, output);
    assert.deepStrictEqual({ coins: Number(start[1]), credits: Number(start[2]) },
                           { coins: last.coins_after, credits: last.credits_after });
  } finally {
    await browser.close();
    await server.stop();
    fs.rmSync(exported, { recursive: true, force: true });
  }
});
