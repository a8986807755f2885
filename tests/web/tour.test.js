// The screenshot tour in the page: every stop of the desktop's tour is reached, and each picture is
// the desktop's picture of the same stop (bingo --headless --renderer gles2, the same seed and size),
// within a tolerance: WebGL on SwiftShader and ES 2.0 on Mesa rasterise edges and filtered pictures a
// little differently, and a countdown or a box popping in may stand a few frames apart between the two
// tours (under 3 % of the pixels so far).
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const { PNG } = require('pngjs');
const s = require('./support.js');

// A pixel differs when its colour channels together differ by more than 24 (of 765), as the desktop
// tour's own frame comparison counts; a picture passes with at most this share of such pixels.
const kDifferentChannelSum = 24;
const kMaxDifferingShare = 0.05;

function differingShare(a, b) {
  if (a.width !== b.width || a.height !== b.height) return 1;
  let differing = 0;
  for (let i = 0; i < a.data.length; i += 4) {
    const d = Math.abs(a.data[i] - b.data[i]) + Math.abs(a.data[i + 1] - b.data[i + 1]) +
              Math.abs(a.data[i + 2] - b.data[i + 2]);
    if (d > kDifferentChannelSum) differing++;
  }
  return differing / (a.width * a.height);
}

test('the screenshot tour in the page: every stop reached, each picture the desktop\'s', async () => {
  const desktopDir = fs.mkdtempSync(path.join(os.tmpdir(), 'bingo-desktop-tour-'));
  try {
    execFileSync(path.join(s.nativeDir, 'host', 'desktop', 'bingo'),
      ['--headless', '--seed', '7', '--size', '960x640', '--renderer', 'gles2', '--screenshot-tour', desktopDir],
      { stdio: ['ignore', 'ignore', 'inherit'] });
    const expected = fs.readdirSync(desktopDir).filter((f) => f.endsWith('.png')).sort();
    assert.ok(expected.length > 20, 'the desktop tour wrote ' + expected.join(' '));

    const server = await s.startServer(['--control', '1']);
    const browser = await s.launchBrowser();
    try {
      const page = await s.openPage(browser, server.url, 'screenshot-tour=1&seed=7&size=960x640&device-id=7');
      await s.waitForLine(page, /^bingo: exit status/, 600000);
      const log = page.lines.join('\n');
      assert.ok(!/tour: FAILED/.test(log), log);
      assert.ok(page.lines.includes('bingo: exit status 0'), log);
      const pictures = await page.evaluate(() => Module.bingoTourPictures);
      assert.deepStrictEqual(Object.keys(pictures).map((n) => n + '.png').sort(), expected);
      const report = [];
      for (const file of expected) {
        const desktop = PNG.sync.read(fs.readFileSync(path.join(desktopDir, file)));
        const web = PNG.sync.read(Buffer.from(pictures[file.slice(0, -4)].split(',')[1], 'base64'));
        const share = differingShare(desktop, web);
        report.push({ file, share });
        if (process.env.BINGO_TOUR_OUT) {
          fs.mkdirSync(process.env.BINGO_TOUR_OUT, { recursive: true });
          fs.writeFileSync(path.join(process.env.BINGO_TOUR_OUT, file), PNG.sync.write(web));
        }
      }
      console.log(report.map((r) => r.file + ' ' + (100 * r.share).toFixed(2) + '%').join('\n'));
      const off = report.filter((r) => r.share > kMaxDifferingShare);
      assert.deepStrictEqual(off, [], 'pictures beyond ' + 100 * kMaxDifferingShare + '% differing pixels');
    } finally {
      await browser.close();
      await server.stop();
    }
  } finally {
    fs.rmSync(desktopDir, { recursive: true, force: true });
  }
});
