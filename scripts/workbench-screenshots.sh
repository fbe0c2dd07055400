#!/usr/bin/env bash
# Takes docs/workbench-solve.png, -sweep.png, -compare.png, -fit.png and
# -range.png: the workbench with examples/study.demarre.json open on each tab
# (the Fit tab with examples/illustrative-shots.csv loaded; the Range tab
# with examples/range-study.demarre.json, the 16-inch gun of the README), on
# an Xvfb screen without a window manager, cropped to the window.
#   scripts/workbench-screenshots.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake --build "$build" --target demarre-workbench >/dev/null
mkdir -p docs
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR=$work/runtime XDG_CONFIG_HOME=$work/config
mkdir -m 700 "$XDG_RUNTIME_DIR"
tab=0
for name in solve sweep compare fit range; do
  # The study opens on the tab it was saved on; its copy names the fit's
  # data by full path, since it no longer lies beside it.
  if [ "$name" = range ]; then
    sed -e "s/\"version\": 1,/\"version\": 1,\n  \"tab\": $tab,/" \
        examples/range-study.demarre.json >"$work/$name.demarre.json"
  else
    sed -e "s/\"tab\": [0-9]*/\"tab\": $tab/" \
        -e "s|\"csv\": \"illustrative-shots.csv\"|\"csv\": \"$PWD/examples/illustrative-shots.csv\"|" \
        examples/study.demarre.json >"$work/$name.demarre.json"
  fi
  xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
    "$1" "$2" & program=$!
    sleep 3
    import -window root -crop 1200x700+0+0 +repage "$3"
    kill "$program"
  ' screenshot "$build/workbench/demarre-workbench" "$work/$name.demarre.json" "docs/workbench-$name.png"
  echo "wrote docs/workbench-$name.png"
  tab=$((tab + 1))
done
