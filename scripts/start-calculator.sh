#!/usr/bin/env bash
# Starts the built calculator from build directory $1 on the desktop.
set -euo pipefail
build=${1:-build}
if [ ! -x "$build/app/demarre" ]; then
  echo "The window is not built in $build/ (was it configured with -DDEMARRE_WITH_GUI=OFF?)." >&2
  exit 1
fi
# A Qt platform chosen by hand (offscreen, vnc...) is the user's business.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  cat >&2 <<MSG
No display to show the calculator's window on: neither DISPLAY nor
WAYLAND_DISPLAY is set. Run this on a desktop session (or over ssh -X), or
start it on a virtual screen with:
  xvfb-run -a $build/app/demarre
MSG
  exit 1
fi
exec "$build/app/demarre"
