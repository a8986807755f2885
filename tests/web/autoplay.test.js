// The page plays as the desktop program does: the same seed gives the same five result lines.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const s = require('./support.js');

function jsonLines(lines) {
  return lines.filter((l) => l.startsWith('{"round"'));
}

test('?autoplay=5&seed=1&speed=0&device-id=7 prints the desktop program\'s five JSON lines', async () => {
  const empty = fs.mkdtempSync(path.join(os.tmpdir(), 'bingo-desktop-'));
  const desktop = execFileSync(path.join(s.nativeDir, 'host', 'desktop', 'bingo'),
    ['--headless', '--autoplay', '5', '--seed', '1', '--speed', '0', '--device-id', '7', '--data-dir', empty],
    { stdio: ['ignore', 'pipe', 'ignore'] }).toString().split('\n');
  fs.rmSync(empty, { recursive: true, force: true });
  const expected = jsonLines(desktop);
  assert.strictEqual(expected.length, 5, 'the desktop program printed ' + desktop.join('\n'));

  const server = await s.startServer();
  const browser = await s.launchBrowser();
  try {
    const page = await s.openPage(browser, server.url, 'autoplay=5&seed=1&speed=0&device-id=7&size=960x640');
    await s.waitForLine(page, /^bingo: exit status/);
    assert.deepStrictEqual(jsonLines(page.lines), expected);
    assert.ok(page.lines.includes('bingo: exit status 0'), page.lines.join('\n'));
  } finally {
    await browser.close();
    await server.stop();
  }
});
