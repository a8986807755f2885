// The browser build's figures, side by side in one run (not a test: it prints what it measures):
//   web_first_frame_ms      page load to its first drawn frame on loopback, the median of several first
//                           visits (a new browser profile each: nothing cached, no save) (target <= 2000);
//                           web_first_frame_ms_runs lists them (BINGO_WEB_BENCH_LOADS, default 7)
//   web_bytes_before_lobby  bytes the page fetched before the lobby shows: page, program, pack, the
//                           configuration reply (target <= 8 MB)
//   web_wasm_gzip_bytes     the program as the server sends it, gzipped (bingo.wasm.gz) (target <= 1.5 MB)
//   web_round_fps           frames per second of the busiest round screen the tour reaches (six cards
//                           mid-round) in headless Chromium on SwiftShader at 960 x 640 (target >= 60)
//   web_round_cpu_ms        the page's CPU time per frame of that screen (median)
//   web_over_native         web_round_cpu_ms over the desktop ES 2.0 renderer's time per frame of the
//                           busiest round (render_bench BM_RealRoundScene/gles2_engine, Mesa) (<= 2.0)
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

(async () => {
  const figures = {};
  const server = await s.startServer(['--control', '1']);
  let browser = null;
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

    // The busiest round screen: the tour holds at six cards mid-round, drawing one frame per
    // animation frame in real time.
    browser = await s.launchBrowser();
    const page = await s.openPage(browser, server.url,
                            'screenshot-tour=1&seed=7&size=960x640&device-id=7&bench-hold=46-round-six-cards');
    await s.waitForLine(page, /tour: holding at/, 600000);
    await page.evaluate(() => { Module.bingoBenchFrameMillis.length = 0; });
    const start = Date.now();
    await new Promise((r) => setTimeout(r, 5000));
    const frames = await page.evaluate(() => Module.bingoBenchFrameMillis.slice());
    figures.web_round_fps = +(frames.length / ((Date.now() - start) / 1000)).toFixed(1);
    figures.web_round_cpu_ms = +median(frames).toFixed(3);
    await page.close();
  } finally {
    if (browser) await browser.close();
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
