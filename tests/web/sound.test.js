// Sound in the page: the browser starts it suspended until the player's first tap; that tap resumes
// it, and the click of the button tapped is scheduled on the running context.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const s = require('./support.js');

// Runs in the page before its scripts: notes every AudioContext and every buffer source started, with
// the context's state then and whether the game was starting an effect (not the music).
function watchWebAudio() {
  const seen = { contexts: [], starts: [] };
  window.bingoAudioSeen = seen;
  const Original = window.AudioContext;
  window.AudioContext = function (...args) {
    const context = new Original(...args);
    seen.contexts.push(context);
    return context;
  };
  window.AudioContext.prototype = Original.prototype;
  window.webkitAudioContext = window.AudioContext;
  const start = AudioBufferSourceNode.prototype.start;
  AudioBufferSourceNode.prototype.start = function (...args) {
    seen.starts.push({ state: this.context.state, effect: Boolean(window.Module && Module.bingoStartingEffect) });
    return start.apply(this, args);
  };
}

// The welcome tip's skip button on a new player's first lobby (design point (607.5, 46), y upwards).
const tipSkip = { x: 607.5, y: 640 - 46 };

test('a tap makes a sound: the audio context runs from the first tap and the click is scheduled', async () => {
  const server = await s.startServer();
  const browser = await s.launchBrowser({ soundNeedsGesture: true });
  try {
    const page = await s.openPage(browser, server.url, 'size=960x640&device-id=7&verbose=1', watchWebAudio);
    await s.waitForLine(page, /audio: OpenAL on/);
    await s.waitForPage(page, () => Module.bingoRunning && bingoAudioSeen.contexts.length > 0);
    assert.strictEqual(await page.evaluate(() => bingoAudioSeen.contexts[0].state), 'suspended',
                       'before any tap the browser holds the sound');
    // The tip opens with the lobby; its button answers once it has come in: tap until a click sounds.
    const deadline = Date.now() + 120000;
    while (await page.evaluate(() => Module._bingo_effects_started() === 0)) {
      if (Date.now() > deadline) throw new Error('no tap made a sound:\n' + page.lines.join('\n'));
      await page.mouse.click(tipSkip.x, tipSkip.y);
      await new Promise((r) => setTimeout(r, 250));
    }
    await s.waitForPage(page, () => bingoAudioSeen.contexts[0].state === 'running');
    const seen = await page.evaluate(() => ({ starts: bingoAudioSeen.starts, contexts: bingoAudioSeen.contexts.length }));
    assert.strictEqual(seen.contexts, 1, 'one context for the page');
    assert.ok(seen.starts.some((start) => start.effect), 'an effect reached WebAudio: ' + JSON.stringify(seen.starts));
    assert.ok(page.lines.some((l) => /audio: effect music\/\S+ started/.test(l)), page.lines.join('\n'));
    // The context runs: its clock moves on (the click is played, not just queued).
    const t0 = await page.evaluate(() => bingoAudioSeen.contexts[0].currentTime);
    await s.waitForPage(page, (t) => bingoAudioSeen.contexts[0].currentTime > t, 60000, t0);
  } finally {
    await browser.close();
    await server.stop();
  }
});
