#!/usr/bin/env bash
# bench/solve-bench.sh [BUILD_DIR]: one general solve (texts with units to a
# solution with warnings) against one classic Go, in one run, interleaved
# over several repetitions; prints each time and their ratio.
set -euo pipefail
build=${1:-build}
cmake --build "$build" --target solve_bench >/dev/null
"$build/bench/solve_bench" --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true \
  --benchmark_report_aggregates_only=true --benchmark_format=json 2>/dev/null |
  python3 -c '
import json, sys
runs = {b["run_name"]: b["cpu_time"] for b in json.load(sys.stdin)["benchmarks"] if b["aggregate_name"] == "median"}
classic, general = runs["ClassicSolve"], runs["GeneralSolve"]
print(f"classic solve  {classic:8.0f} ns")
print(f"general solve  {general:8.0f} ns")
print(f"ratio general/classic {general / classic:.2f} (goal: at most 2)")
'
