#!/usr/bin/env bash
# Starts the built calculator from build directory $1.
set -euo pipefail
build=${1:-build}
if [ ! -x "$build/app/demarre" ]; then
  echo "The window is not built yet; './quickstart.sh test' runs the solver's tests." >&2
  exit 1
fi
exec "$build/app/demarre"
