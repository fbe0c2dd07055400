#!/usr/bin/env bash
# Start-up of the workbench against a minimal Qt Widgets program showing one
# window with one line edit, side by side on one Xvfb server, the way
# bench/startup.sh measures the classic window: the first_shown plugin closes
# each program's first window once it is exposed and painted, and hyperfine
# times start to exit in rounds that alternate which program goes first.
# The workbench starts with a fresh configuration (no study to reopen) and
# again with examples/study.demarre.json named on its command line.
#
#   bench/workbench-startup.sh [build-dir]    RUNS=40 ROUNDS=4 by default
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${RUNS:-40}
rounds=${ROUNDS:-4}

cmake -S . -B "$build" >/dev/null
cmake --build "$build" --target demarre-workbench minimal_window first_shown >/dev/null

workbench=$PWD/$build/workbench/demarre-workbench
minimal=$PWD/$build/bench/minimal_window
study=$PWD/examples/study.demarre.json
out=$(mktemp -d)
export QT_PLUGIN_PATH=$PWD/$build/tests/support/plugins
export QT_QPA_GENERIC_PLUGINS=firstshown
export QT_QPA_PLATFORM=xcb
export XDG_RUNTIME_DIR=$out/runtime XDG_CONFIG_HOME=$out/config
mkdir -m 700 "$XDG_RUNTIME_DIR"

Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$out/display" 2>/dev/null &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; rm -rf "$out"' EXIT
for _ in $(seq 50); do [ -s "$out/display" ] && break; sleep 0.1; done
export DISPLAY=:$(cat "$out/display")

per_round=$(((runs + rounds - 1) / rounds))
for round in $(seq "$rounds"); do
    order=(--command-name minimal "$minimal" --command-name workbench "$workbench"
           --command-name study "$workbench $study")
    [ $((round % 2)) -eq 0 ] &&
        order=(--command-name study "$workbench $study" --command-name workbench "$workbench"
               --command-name minimal "$minimal")
    hyperfine --shell=none --style basic --warmup 2 --runs "$per_round" \
        --export-csv "$out/round$round.csv" "${order[@]}" | grep -E '^(Benchmark|  Time)'
done

mean() { awk -F, -v n="$1" '$1 == n { s += $2; k++ } END { print s / k * 1000 }' "$out"/round*.csv; }
cpu() { awk -F, -v n="$1" '$1 == n { s += $5 + $6; k++ } END { print s / k * 1000 }' "$out"/round*.csv; }
awk -v tw="$(mean workbench)" -v ts="$(mean study)" -v tm="$(mean minimal)" \
    -v cw="$(cpu workbench)" -v cs="$(cpu study)" -v cm="$(cpu minimal)" 'BEGIN {
    printf "\nstart-up to first shown window (mean): workbench %.1f ms, minimal %.1f ms, ratio %.2f (target 2.00) %s\n",
        tw, tm, tw / tm, tw / tm <= 2 ? "within" : "OVER"
    printf "  with the example study open:          workbench %.1f ms, ratio %.2f %s\n",
        ts, ts / tm, ts / tm <= 2 ? "within" : "OVER"
    printf "  processor time of the same runs:      workbench %.1f ms, study %.1f ms, minimal %.1f ms, ratios %.2f, %.2f\n",
        cw, cs, cm, cw / cm, cs / cm
}'
