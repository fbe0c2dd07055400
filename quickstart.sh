#!/usr/bin/env bash
# ./quickstart.sh run   installs what is missing, builds, starts the calculator
# ./quickstart.sh test  installs what is missing, builds, runs every test
set -euo pipefail
cd "$(dirname "$0")"
mode=${1:-run}
jobs=$(nproc 2>/dev/null || echo 2)

scripts/install-deps.sh

build() {  # build <dir> [cmake options...]
  local dir=$1
  shift
  cmake -S . -B "$dir" "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

case "$mode" in
  run)
    build build
    exec scripts/start-calculator.sh build
    ;;
  test)
    build build
    ctest --test-dir build --output-on-failure -j "$jobs"
    scripts/sanitizer-tests.sh "$jobs"
    scripts/fuzz-smoke.sh "$jobs"
    echo "All tests passed."
    ;;
  *)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac
