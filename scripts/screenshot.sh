#!/usr/bin/env bash
# Takes docs/screenshot.png: the calculator's window as it starts, on an Xvfb
# screen without a window manager (so without a title bar), cropped to the
# window's client area at its opening position.
#   scripts/screenshot.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake --build "$build" --target demarre >/dev/null
mkdir -p docs
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  "$1" & program=$!
  sleep 3
  import -window root -crop 298x212+659+255 +repage "$2"
  kill "$program"
' screenshot "$build/app/demarre" docs/screenshot.png
echo "wrote docs/screenshot.png"
