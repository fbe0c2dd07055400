#!/usr/bin/env bash
# build-web.sh [JOBS]: builds the web page into web/dist/ (index.html with
# its scripts, demarre.wasm, and demarre-single.html, one file that works
# opened from disk). A build of its own, build-web/, with nothing but the
# page: the engine and demarre-cli's commands in WebAssembly (emscripten,
# in build-web/web/wasm/) and uPlot from web/node_modules (npm ci, by
# scripts/install-deps.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${1:-2}
cmake -S . -B build-web -DDEMARRE_WITH_WEB=ON -DDEMARRE_WITH_GUI=OFF -DDEMARRE_WITH_PYTHON=OFF \
      -DDEMARRE_BUILD_BENCH=OFF -DDEMARRE_WITH_MANUALS=OFF -DBUILD_TESTING=OFF >/dev/null
cmake --build build-web -j "$jobs" --target demarre-web
rm -rf web/dist
cp -r build-web/web/dist web/dist
# What a browser fetches (all but demarre-single.html), each file gzipped.
served=(index.html app.js style.css demarre.js demarre.wasm uPlot.iife.min.js uPlot.min.css)
echo "web/dist: the page as served is $(cd web/dist && cat "${served[@]}" | wc -c) bytes," \
     "$(cd web/dist && for f in "${served[@]}"; do gzip -9c "$f" | wc -c; done | awk '{s += $1} END {print s}') gzipped file by file"
