// The browser build's figures, side by side in one run (not a test: it prints what it measures):
//   web_first_frame_ms      page load to its first drawn frame on loopback, the median of several first
//                           visits (a new browser profile each: nothing cached, no save) (target <= 2000);
//                           web_first_frame_ms_runs lists them (BINGO_WEB_BENCH_LOADS, default 7)
//   web_bytes_before_lobby  bytes the page fetched before the lobby shows: page, program, pack, the
//                           configuration reply (target <= 8 MB)
//   web_wasm_gzip_bytes     the program as the server sends it, gzipped (bingo.wasm.gz) (target <= 1.5 MB)
//   web_round_fps           frames per second the game draws and the browser shows of the busiest round
//                           screen the tour reaches (six cards mid-round) in headless Chromium on
//                           SwiftShader at 960 x 640 (target >= 60). Its frames are not paced by the
//                           browser's 60 Hz: the bench drives them itself (headless BeginFrame control,
//                           --enable-begin-frame-control --run-all-compositor-stages-before-draw), each
//                           one asked for as soon as the last came back, and a frame comes back once it
//                           went through the whole browser: the page's animation frame, the GPU process
//                           running its WebGL on SwiftShader, the compositor drawing the canvas to the
//                           screen. The figure is then what the scene can do, the round trip to the
//                           bench included (so a little under). Only frames the game drew count (by
//                           their end times in the page).
//   web_round_frame_ms      the median time from one drawn frame to the next in that run: a frame's
//                           whole cost in the browser
//   web_round_cpu_ms        the median time the page's main thread spends in the game's frame (update,
//                           draw list, WebGL calls) in that run
//   web_round_paced_fps     the same screen's frames per second with the browser pacing them as it does
//                           for a player (animation frames at the display's rate, 60 at most)
//   web_over_native         web_round_cpu_ms over native_gles2_round_cpu_ms, the desktop ES 2.0
//                           renderer's CPU time per frame of the busiest round, frames back to back
//                           (render_bench BM_RealRoundScene/gles2_engine, Mesa) (target <= 2.0)
// Usage: node bench/web/web_bench.js (after scripts/test-web or play-web built both presets).
'use strict';
const path = require('node:path');
const fs = require('node:fs');
const zlib = require('node:zlib');
const { spawnSync } = require('node:child_process');
const s = require(path.join(__dirname, '..', '..', 'tests', 'web', 'support.js'));

function median(values) {
  const sorted = values.slice().sort((a, b) => a - b);
  return sorted.length ? sorted[Math.floor(sorted.length / 2)] : NaN;
}

// Bytes over the wire (encoded) of everything the page fetched, from the browser's own accounting.
async function countBytes(page) {
  const session = await page.target().createCDPSession();
  await session.send('Network.enable');
  const counter = { bytes: 0 };
  session.on('Network.loadingFinished', (e) => { counter.bytes += e.encodedDataLength; });
  return counter;
}

function nativeRoundMillis() {
  const program = path.join(s.nativeDir, 'bench', 'render_bench');
  if (!fs.existsSync(program)) return NaN;
  const out = path.join(require('node:os').tmpdir(), 'bingo-web-bench-native-' + process.pid + '.json');
  spawnSync(program, ['--benchmark_filter=^BM_RealRoundScene/gles2_engine$', '--benchmark_out=' + out,
                      '--benchmark_out_format=json'], { stdio: 'ignore' });
  try {
    const row = JSON.parse(fs.readFileSync(out, 'utf8')).benchmarks[0];
    fs.rmSync(out, { force: true });
    const toMs = { ns: 1e-6, us: 1e-3, ms: 1, s: 1000 }[row.time_unit];
    return row.cpu_time * toMs;
  } catch (e) {
    return NaN;
  }
}

// The frames of a page made with BeginFrame control: none comes until the bench asks, each request
// returns once the frame is on the screen. Asks for the next one at once until stopped.
async function drivenPage(browser) {
  const target = await browser.target().createCDPSession();
  await target.send('Target.createTarget', { url: 'about:blank#driven', enableBeginFrameControl: true, width: 960,
                                             height: 640 });
  const page = await (await browser.waitForTarget((t) => t.url() === 'about:blank#driven')).page();
  const session = await page.target().createCDPSession();
  const driver = { running: true };
  driver.done = (async () => {
    while (driver.running) await session.send('HeadlessExperimental.beginFrame', { interval: 1000 / 60 });
  })();
  driver.stop = async () => {
    driver.running = false;
    await driver.done;
  };
  return { page, driver };
}

// The tour holds at six cards mid-round and draws one frame per animation frame there; over a few
// seconds, the frames the game drew: their rate (by their end times in the page), the median time from
// one to the next, and the median time of the game's frame itself. `driven`: frames driven by the bench
// (drivenPage), else paced by the browser.
async function holdRound(server, { driven }) {
  const browser = await s.launchBrowser(
    { extraArgs: driven ? ['--enable-begin-frame-control', '--run-all-compositor-stages-before-draw'] : [] });
  let driver = null;
  try {
    let page;
    if (driven) ({ page, driver } = await drivenPage(browser));
    else page = await browser.newPage();
    await s.loadPage(page, server.url, 'screenshot-tour=1&seed=7&size=960x640&device-id=7&bench-hold=46-round-six-cards');
    await s.waitForLine(page, /tour: holding at/, 600000);
    await page.evaluate(() => {
      Module.bingoBenchFrameMillis.length = 0;
      Module.bingoBenchFrameEnds.length = 0;
    });
    await new Promise((r) => setTimeout(r, 5000));
    const { millis, ends } = await page.evaluate(() => ({
      millis: Module.bingoBenchFrameMillis.slice(), ends: Module.bingoBenchFrameEnds.slice() }));
    const gaps = ends.slice(1).map((end, i) => end - ends[i]);
    const span = ends.length > 1 ? ends[ends.length - 1] - ends[0] : NaN;
    return { fps: +((ends.length - 1) * 1000 / span).toFixed(1), frameMs: +median(gaps).toFixed(3),
             cpuMs: +median(millis).toFixed(3) };
  } finally {
    if (driver) await driver.stop();
    await browser.close();
  }
}

(async () => {
  const figures = {};
  const server = await s.startServer(['--control', '1']);
  try {
    // A player's first visits: load to first frame, and the bytes until the lobby (the first visit's).
    const loads = Math.max(1, Number(process.env.BINGO_WEB_BENCH_LOADS || 7));
    const firstFrames = [];
    for (let i = 0; i < loads; ++i) {
      const visitor = await s.launchBrowser();
      try {
        const page = await visitor.newPage();
        await page.setViewport({ width: 960, height: 640 });
        const counter = await countBytes(page);
        page.lines = [];
        page.on('console', (m) => page.lines.push(m.text()));
        await page.goto(server.url + '/?size=960x640&device-id=7&verbose=1', { waitUntil: 'load' });
        await s.waitForPage(page, () => Module.bingoFirstFrameAt !== undefined);
        firstFrames.push(Math.round(await page.evaluate(() => Module.bingoFirstFrameAt)));
        if (i === 0) {
          const deadline = Date.now() + 60000;
          while (!page.lines.some((l) => /configuration received/.test(l)) && Date.now() < deadline)
            await new Promise((r) => setTimeout(r, 50));
          figures.web_bytes_before_lobby = counter.bytes;
        }
        await page.close();
      } finally {
        await visitor.close();
      }
    }
    figures.web_first_frame_ms = median(firstFrames);
    figures.web_first_frame_ms_runs = firstFrames.join(',');
    // As the server sends it: the build's gzipped copy, else gzip's own.
    const wasmGz = path.join(s.webDir, 'bingo.wasm.gz');
    figures.web_wasm_gzip_bytes = fs.existsSync(wasmGz)
      ? fs.statSync(wasmGz).size
      : zlib.gzipSync(fs.readFileSync(path.join(s.webDir, 'bingo.wasm'))).length;

    // The busiest round screen, its frames driven by the bench (the figures), then paced as for a player.
    const driven = await holdRound(server, { driven: true });
    figures.web_round_fps = driven.fps;
    figures.web_round_frame_ms = driven.frameMs;
    figures.web_round_cpu_ms = driven.cpuMs;
    figures.web_round_paced_fps = (await holdRound(server, { driven: false })).fps;
  } finally {
    await server.stop();
  }
  const native = nativeRoundMillis();
  figures.native_gles2_round_cpu_ms = +native.toFixed(3);
  figures.web_over_native = +(figures.web_round_cpu_ms / native).toFixed(2);
  for (const [name, value] of Object.entries(figures)) console.log(name + ' ' + value);
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
