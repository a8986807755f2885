// What goes wrong outside the game: the pack's download fails, a file in it arrives damaged, the
// browser refuses storage (private mode) or refuses to store more (quota). Each gives a clear message
// on the page, and the save the browser holds is still there afterwards.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const s = require('./support.js');

const kPlay = 'autoplay=1&seed=3&speed=0&device-id=7&size=960x640';
const kLook = 'device-id=7&size=960x640';

function lastBooked(page) {
  const results = page.lines.filter((l) => l.startsWith('{"round"')).map((l) => JSON.parse(l));
  const last = results[results.length - 1];
  return { coins: last.coins_after, credits: last.credits_after };
}

async function startBalances(page) {
  const line = await s.waitForLine(page, /^autoplay: start coins=/);
  const m = /coins=(\d+) credits=(\d+)/.exec(line);
  return { coins: Number(m[1]), credits: Number(m[2]) };
}

// The pack with the PNG signature of every picture under /assets/UI/ spoilt (the loader's table in
// bingo.js says where each file lies in bingo.data).
function damagedPack() {
  const pack = fs.readFileSync(path.join(s.webDir, 'bingo.data'));
  const table = fs.readFileSync(path.join(s.webDir, 'bingo.js'), 'utf8');
  const entry = /"filename":"(\/assets\/UI\/[^"]+\.png)","start":(\d+),"end":(\d+)/g;
  let spoilt = 0;
  for (let m; (m = entry.exec(table));) {
    pack.fill(0x21, Number(m[2]), Math.min(Number(m[2]) + 8, Number(m[3])));
    spoilt++;
  }
  assert.ok(spoilt > 0, 'no pictures found in the loader\'s table');
  return pack;
}

async function messageShown(page, pattern) {
  await s.waitForPage(page, (source) => {
    const box = document.getElementById('message');
    return box && !box.hidden && new RegExp(source).test(box.textContent);
  }, 120000, pattern.source);
  return page.evaluate(() => document.getElementById('message').textContent);
}

// The page's own storage refused: opening the database fails (private mode) or every write is over
// the quota. Runs in the page before its scripts.
function refuseStorage(how) {
  if (how === 'open') {
    IDBFactory.prototype.open = function () { throw new DOMException('storage is switched off', 'SecurityError'); };
  } else {
    IDBObjectStore.prototype.put = function () { throw new DOMException('over the quota', 'QuotaExceededError'); };
  }
}

test('pack download failed, a damaged pack file, storage refused: a clear message, the save kept', async () => {
  const server = await s.startServer();
  const browser = await s.launchBrowser();
  try {
    // A save to keep.
    let page = await s.openPage(browser, server.url, kPlay);
    await s.waitForLine(page, /^bingo: exit status 0/);
    const booked = lastBooked(page);
    await s.waitForPage(page, () => Module.bingoStorageIdle() && Module.bingoPersisted > 0, 60000);
    await page.close();

    const troubles = [
      { name: 'the pack cannot be downloaded', query: kLook, pack: 'fail', message: /could not be downloaded.*saved game is kept/ },
      { name: 'a file of the pack is damaged', query: kLook, pack: 'damaged', message: /files arrived damaged \(UI\/.*saved game is kept/ },
      { name: 'storage switched off', query: kPlay, refuse: 'open', message: /refused the saved game|keeps no saves/ },
      { name: 'storage over its quota', query: kPlay, refuse: 'put', message: /refused to store the save/ },
    ];
    for (const trouble of troubles) {
      const body = trouble.pack === 'damaged' ? damagedPack() : null;
      const onRequest = !trouble.pack ? null : (r) => {
        if (!r.url().endsWith('/bingo.data')) return false;
        if (body) r.respond({ status: 200, contentType: 'application/octet-stream', body });
        else r.respond({ status: 503, contentType: 'text/plain', body: 'unavailable' });
        return true;
      };
      page = await s.openPage(browser, server.url, trouble.query, trouble.refuse ? refuseStorage : null,
                              trouble.refuse, onRequest);
      const text = await messageShown(page, trouble.message);
      assert.ok(text.length > 0, trouble.name);
      if (trouble.query === kPlay) await s.waitForLine(page, /^bingo: exit status/);
      await page.close();
    }

    // Whatever the pages above met, the save is the one booked first.
    page = await s.openPage(browser, server.url, kPlay);
    assert.deepStrictEqual(await startBalances(page), booked);
  } finally {
    await browser.close();
    await server.stop();
  }
});
