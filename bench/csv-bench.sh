#!/usr/bin/env bash
# Times demarre-cli --csv against the awk one-liner a user would otherwise
# write (double precision, printf "%.1f", no checks) run with mawk, on two
# generated tables: values as typed, and every value with 9 significant
# digits. Runs are interleaved; it reports rows per second (best of RUNS, by
# wall clock and by CPU time), the ratio to awk, the peak memory and whether
# sampled rows agree with the single solve. Then the start-up of one single
# solve against `mawk 'BEGIN{}'`, with hyperfine.
# Usage: bench/csv-bench.sh [BUILD_DIR] [ROWS] [RUNS] [JOBS]
#   JOBS is passed to --jobs (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
rows=${2:-1000000}
runs=${3:-5}
jobs=${4:-}
cmake --build "$build" --target demarre-cli csv_generate >/dev/null
cli=$build/cli/demarre-cli
jobs_option=()
[ -n "$jobs" ] && jobs_option=(--jobs "$jobs")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Columns: name,diameter,weight,angle,thickness,kfactor,strike.
awk_program='BEGIN { FS = OFS = "," }
NR == 1 { print $0, "status"; next }
{
  d = $2 / 100; w = $3; c = cos($4 * 0.017453292519943295)
  if ($7 == "") $7 = sprintf("%.1f", $6 * d ^ 0.75 * ($5 / 100) ^ 0.7 / (sqrt(w) * c))
  else if ($6 == "") $6 = sprintf("%.0f", $7 / (d ^ 0.75 * ($5 / 100) ^ 0.7 / sqrt(w) / c))
  else $5 = sprintf("%.1f", 100 * (sqrt(w) * c * $7 / $6 / d ^ 0.75) ^ (1 / 0.7))
  print $0, ""
}'

source bench/measure.sh

# Exactness: sampled rows of the batch give the single solve's text.
check_sample() {  # check_sample TABLE: prints "mismatches samples"
  local table=$1
  "$cli" --csv "$table" "${jobs_option[@]}" >"$work/out.csv"
  local step=$((rows / 300 > 0 ? rows / 300 : 1))
  local mismatches=0 samples=0
  while IFS='|' read -r row answer; do
    IFS=, read -r _ d w a t k v <<<"$row"
    IFS=, read -r _ _ _ _ to ko vo status <<<"$answer"
    [ -z "$status" ] || continue
    args=(--diameter "$d" --weight "$w" --angle "$a")
    [ -n "$t" ] && args+=(--thickness "$t")
    [ -n "$k" ] && args+=(--kfactor "$k")
    [ -n "$v" ] && args+=(--strike "$v")
    single=$("$cli" "${args[@]}")
    case "$single" in
      "strike "*) batch="strike $vo" ;;
      "kfactor "*) batch="kfactor $ko" ;;
      *) batch="thickness $to" ;;
    esac
    samples=$((samples + 1))
    if [ "$single" != "$batch" ]; then
      mismatches=$((mismatches + 1))
      echo "differs: single '$single', batch '$batch'" >&2
    fi
  done < <(mawk -v step="$step" 'NR == FNR { if ((FNR - 2) % step == 0) row[FNR] = $0; next }
                                  (FNR in row) { print row[FNR] "|" $0 }' "$table" "$work/out.csv")
  echo "$mismatches $samples"
}

failed=0
for digits in 0 9; do
  label="values as typed"
  [ "$digits" -gt 0 ] && label="every value with $digits significant digits"
  "$build/bench/csv_generate" "$rows" 20261215 "$digits" >"$work/table.csv"
  : >"$work/times"
  for _ in $(seq "$runs"); do
    measure cli "$cli" --csv "$work/table.csv" "${jobs_option[@]}"
    measure awk mawk "$awk_program" "$work/table.csv"
  done
  read -r mismatches samples < <(check_sample "$work/table.csv")
  [ "$mismatches" -eq 0 ] || failed=1
  mawk -v rows="$rows" -v samples="$samples" -v mismatches="$mismatches" -v label="$label" \
       -v jobs="${jobs:-every core}" '
    { wall = $2; cpu = $3
      if (!($1 in bestCpu) || cpu < bestCpu[$1]) bestCpu[$1] = cpu
      if (!($1 in bestWall) || wall < bestWall[$1]) bestWall[$1] = wall
      if ($4 > peak[$1]) peak[$1] = $4 }
    END {
      printf "%s: %d rows, best of %d interleaved runs each, --jobs %s\n", label, rows, NR / 2, jobs
      printf "  demarre-cli --csv  %9.0f rows/s by wall clock  %9.0f rows/s by CPU time  peak %.1f MiB\n",
        rows / bestWall["cli"], rows / bestCpu["cli"], peak["cli"] / 1024
      printf "  mawk one-liner     %9.0f rows/s by wall clock  %9.0f rows/s by CPU time  peak %.1f MiB\n",
        rows / bestWall["awk"], rows / bestCpu["awk"], peak["awk"] / 1024
      printf "  ratio to awk       %.2f by wall clock, %.2f by CPU time\n",
        bestWall["awk"] / bestWall["cli"], bestCpu["awk"] / bestCpu["cli"]
      printf "  exactness          %d of %d sampled rows differ from the single solve\n", mismatches, samples
    }' "$work/times"
done

# Start-up: one single solve against an awk program that does nothing.
if command -v hyperfine >/dev/null; then
  hyperfine -N --warmup 20 --runs 300 --export-json "$work/startup.json" \
    "$cli --diameter 57 --weight 3.14 --angle 0 --thickness 114 --kfactor 2400" \
    "mawk 'BEGIN{}'" >/dev/null 2>&1
  python3 - "$work/startup.json" <<'PY' 2>/dev/null || echo "start-up: see hyperfine"
import json, sys
r = json.load(open(sys.argv[1]))["results"]
cli, awk = r[0]["median"], r[1]["median"]
print("start-up: single solve %.2f ms, mawk 'BEGIN{}' %.2f ms (medians): %.2f times"
      % (cli * 1e3, awk * 1e3, cli / awk))
PY
fi
[ "$failed" -eq 0 ]
