#!/usr/bin/env bash
# Start-up time and peak memory of the calculator against a minimal Qt
# Widgets program showing one window with one line edit, side by side on one
# Xvfb server (no window manager).
#
# Neither program is changed for this: the first_shown plugin, loaded into
# both through the environment, closes the first window as soon as it is
# exposed and painted, so one run is: start, first window shown, the window's
# ordinary close, exit. hyperfine times those runs in several rounds that
# alternate which program goes first, so a change in the machine's load
# during the run weighs on both alike; /usr/bin/time gives each program's
# maximum resident set size.
#
#   bench/startup.sh [build-dir]    RUNS=60 ROUNDS=6 MEMORY_RUNS=5 by default
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${RUNS:-60}
rounds=${ROUNDS:-6}
memory_runs=${MEMORY_RUNS:-5}

cmake -S . -B "$build" >/dev/null
cmake --build "$build" --target demarre minimal_window first_shown >/dev/null

calculator=$PWD/$build/app/demarre
minimal=$PWD/$build/bench/minimal_window
export QT_PLUGIN_PATH=$PWD/$build/tests/support/plugins
export QT_QPA_GENERIC_PLUGINS=firstshown
export QT_QPA_PLATFORM=xcb
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

measure() {
    local per_round=$(((runs + rounds - 1) / rounds))
    for round in $(seq "$rounds"); do
        local order=(--command-name demarre "$calculator" --command-name minimal "$minimal")
        [ $((round % 2)) -eq 0 ] &&
            order=(--command-name minimal "$minimal" --command-name demarre "$calculator")
        hyperfine --shell=none --style basic --warmup 2 --runs "$per_round" \
            --export-csv "$out/round$round.csv" "${order[@]}" | grep -E '^(Benchmark|  Time)'
    done
    for name in demarre minimal; do
        program=$calculator
        [ "$name" = minimal ] && program=$minimal
        for _ in $(seq "$memory_runs"); do
            /usr/bin/time -f '%M' -o "$out/rss" "$program" 2>/dev/null
            cat "$out/rss" >>"$out/$name.rss"
        done
    done
}
# One X server for both programs, on the first free display.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$out/display" 2>/dev/null &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; rm -rf "$out"' EXIT
for _ in $(seq 50); do [ -s "$out/display" ] && break; sleep 0.1; done
export DISPLAY=:$(cat "$out/display")
measure

# The mean over the rounds of each round's mean, in milliseconds.
mean() { awk -F, -v n="$1" '$1 == n { s += $2; k++ } END { print s / k * 1000 }' "$out"/round*.csv; }
median() { sort -n "$1" | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
# The same for the processor time the program itself used (user + system),
# which the machine's load disturbs less than the wall-clock time.
cpu() { awk -F, -v n="$1" '$1 == n { s += $5 + $6; k++ } END { print s / k * 1000 }' "$out"/round*.csv; }
c_calc=$(cpu demarre)
c_min=$(cpu minimal)
t_calc=$(mean demarre)
t_min=$(mean minimal)
m_calc=$(median "$out/demarre.rss")
m_min=$(median "$out/minimal.rss")
awk -v tc="$t_calc" -v tm="$t_min" -v cc="$c_calc" -v cm="$c_min" -v mc="$m_calc" -v mm="$m_min" 'BEGIN {
    rt = tc / tm; rm = mc / mm
    printf "\nstart-up to first shown window (mean): demarre %.1f ms, minimal %.1f ms, ratio %.2f (target 1.30) %s\n",
        tc, tm, rt, rt <= 1.3 ? "within" : "OVER"
    printf "  processor time of the same runs:      demarre %.1f ms, minimal %.1f ms, ratio %.2f\n",
        cc, cm, cc / cm
    printf "peak memory (median max RSS):          demarre %.1f MiB, minimal %.1f MiB, ratio %.2f (target 1.20) %s\n",
        mc / 1024, mm / 1024, rm, rm <= 1.2 ? "within" : "OVER"
}'
