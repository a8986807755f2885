// The save lives in IndexedDB: it survives a reload, and a page closed right after a result was
// booked opens again with that result's balances.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const s = require('./support.js');

function lastResult(lines) {
  const results = lines.filter((l) => l.startsWith('{"round"'));
  return JSON.parse(results[results.length - 1]);
}

async function startBalances(page) {
  const line = await s.waitForLine(page, /^autoplay: start coins=/);
  const m = /coins=(\d+) credits=(\d+)/.exec(line);
  return { coins: Number(m[1]), credits: Number(m[2]) };
}

test('a save survives a reload and a page closed right after a booked result', async () => {
  const server = await s.startServer();
  const browser = await s.launchBrowser();
  try {
    const query = 'autoplay=1&seed=3&speed=0&device-id=7&size=960x640';
    // Closed at once: no wait for the write to IndexedDB beyond what the page does itself.
    let page = await s.openPage(browser, server.url, query);
    const fresh = await startBalances(page);
    await s.waitForLine(page, /^\{"round":1/);
    const first = lastResult(page.lines);
    assert.notDeepStrictEqual({ coins: first.coins_after, credits: first.credits_after }, fresh);
    await page.close({ runBeforeUnload: true });

    page = await s.openPage(browser, server.url, query);
    assert.deepStrictEqual(await startBalances(page), { coins: first.coins_after, credits: first.credits_after });
    await s.waitForLine(page, /^bingo: exit status/);
    const second = lastResult(page.lines);

    // A reload of the same tab.
    page.lines.length = 0;
    await page.reload({ waitUntil: 'load' });
    assert.deepStrictEqual(await startBalances(page), { coins: second.coins_after, credits: second.credits_after });
    await page.close();
  } finally {
    await browser.close();
    await server.stop();
  }
});

test('a second tab of the game waits for the first and starts, once it is closed, with what it booked', async () => {
  const server = await s.startServer();
  const browser = await s.launchBrowser();
  try {
    const query = 'autoplay=1&seed=4&speed=0&device-id=7&size=960x640';
    const first = await s.openPage(browser, server.url, query);
    await s.waitForLine(first, /^bingo: exit status 0/);
    const booked = lastResult(first.lines);

    // Both tabs writing their own progress would lose one of them: the second one waits, and says so.
    const second = await s.openPage(browser, server.url, query);
    await s.waitForLine(second, /open in another tab/);
    assert.ok(!second.lines.some((l) => /^autoplay: start/.test(l)), 'the second tab started beside the first');

    await first.close();
    assert.deepStrictEqual(await startBalances(second), { coins: booked.coins_after, credits: booked.credits_after });
    await s.waitForPage(second, () => document.getElementById('message').hidden, 60000);
    await second.close();
  } finally {
    await browser.close();
    await server.stop();
  }
});
