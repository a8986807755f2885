#!/usr/bin/env bash
# The browser build's benchmark figures (bench/web/web_bench.js says what each one is): builds what it
# needs like scripts/test-web, then measures in headless Chromium. Prints "name value" lines.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps
scripts/install-web-deps
jobs="${BINGO_JOBS:-4}"
cmake --preset default >/dev/null
cmake --build --preset default -j"$jobs" --target bingo_program bingo-config-server assets render_bench >/dev/null
cmake --preset web >/dev/null
cmake --build --preset web -j"$jobs" --target bingo_web >/dev/null
(cd tests/web && { [ -d node_modules/puppeteer-core ] || npm ci --no-audit --no-fund --loglevel=error; })
exec node bench/web/web_bench.js
