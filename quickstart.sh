#!/usr/bin/env bash
# ./quickstart.sh run   installs what is missing, builds, starts the calculator
# ./quickstart.sh test  installs what is missing, builds, runs every test
# ./quickstart.sh web   installs what is missing, builds the web page, serves it on 127.0.0.1
set -euo pipefail
cd "$(dirname "$0")"
mode=${1:-run}
jobs=$(nproc 2>/dev/null || echo 2)

scripts/install-deps.sh

stage() {  # stage NAME command...
  local name=$1 start=$SECONDS
  shift
  echo "=== $name"
  if ! "$@"; then
    echo "=== $name FAILED after $((SECONDS - start)) s" >&2
    exit 1
  fi
  echo "=== $name: $((SECONDS - start)) s"
}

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
    # Fastest first, so that a fault stops the run early; each stage's time
    # is printed.
    stage "format" scripts/check-format.sh
    stage "build" build build
    stage "tests" scripts/run-ctest.sh build "$jobs"
    stage "aarch64 build and tests under qemu" scripts/aarch64-tests.sh "$jobs"
    stage "sanitizer build and tests" scripts/sanitizer-tests.sh "$jobs"
    stage "fuzz" scripts/fuzz-smoke.sh "$jobs"
    echo "All tests passed in $SECONDS s."
    ;;
  web)
    scripts/build-web.sh "$jobs"
    port=${PORT:-8000}
    echo "The page: http://127.0.0.1:$port/ (web/dist/demarre-single.html also works opened from disk; Ctrl-C stops)"
    exec python3 -m http.server "$port" --bind 127.0.0.1 --directory web/dist
    ;;
  *)
    echo "usage: $0 run|test|web" >&2
    exit 2
    ;;
esac
