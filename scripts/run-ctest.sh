#!/usr/bin/env bash
# run-ctest.sh BUILD_DIR JOBS [ctest options...]
# Runs a build's tests with the system's temporary folder pointed at a fresh
# folder of the build's own, then fails if any test left a file there: every
# test must clean up what it made.
set -euo pipefail
build=$1 jobs=$2
shift 2
scratch=$(cd "$build" && pwd)/test-tmp
rm -rf "$scratch"
mkdir -p "$scratch"
# TMPDIR for C++, Qt and Python; TEST_TMPDIR for GoogleTest's TempDir().
export TMPDIR=$scratch TEST_TMPDIR=$scratch
# Qt makes itself a runtime folder in the temporary folder when the session
# has none (as on a CI machine); give it one that is not checked.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  export XDG_RUNTIME_DIR=$(cd "$build" && pwd)/test-runtime
  mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
fi
ctest --test-dir "$build" --output-on-failure -j "$jobs" "$@"
left=$(find "$scratch" -mindepth 1 -maxdepth 1 | sort)
if [ -n "$left" ]; then
  echo "tests left these in the temporary folder $scratch:" >&2
  echo "$left" >&2
  exit 1
fi
