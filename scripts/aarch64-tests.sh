#!/usr/bin/env bash
# Cross-builds the engine, demarre-cli and their tests for 64-bit ARM Linux
# (long double is IEEE binary128 there, not x87 extended) and runs the tests
# under qemu-user: the reference replays show the classic texts are the same
# as on x86-64. Usage: aarch64-tests.sh [JOBS]
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${1:-2}
cmake -S . -B build-aarch64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake \
  -DDEMARRE_WITH_GUI=OFF -DDEMARRE_WITH_PYTHON=OFF -DDEMARRE_BUILD_BENCH=OFF \
  -DDEMARRE_WITH_MANUALS=OFF >/dev/null
cmake --build build-aarch64 -j "$jobs"
scripts/run-ctest.sh build-aarch64 "$jobs"
