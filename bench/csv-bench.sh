#!/usr/bin/env bash
# Times demarre-cli --csv on a generated table against the awk one-liner a
# user would otherwise write (double precision, printf "%.1f", no checks),
# interleaved in one run, and reports rows per second (best of RUNS, by CPU
# time on one core and by wall clock), the ratio to awk, the peak memory and
# whether sampled rows agree with the single solve.
# Usage: bench/csv-bench.sh [BUILD_DIR] [ROWS] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
rows=${2:-1000000}
runs=${3:-5}
cmake --build "$build" --target demarre-cli csv_generate >/dev/null
cli=$build/cli/demarre-cli
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bench/csv_generate" "$rows" >"$work/table.csv"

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

measure() {  # measure NAME command...: appends "NAME wall cpu peak_kib" to $work/times
  local name=$1
  shift
  /usr/bin/time -o "$work/one" -f "%e %U %S %M" "$@" >/dev/null
  read -r wall user sys peak <"$work/one"
  echo "$name $wall $(echo "$user $sys" | mawk '{ print $1 + $2 }') $peak" >>"$work/times"
}
: >"$work/times"
for _ in $(seq "$runs"); do
  measure cli "$cli" --csv "$work/table.csv"
  measure awk mawk "$awk_program" "$work/table.csv"
done

# Exactness: sampled rows of the batch give the single solve's text.
"$cli" --csv "$work/table.csv" >"$work/out.csv"
step=$((rows / 300 > 0 ? rows / 300 : 1))
mismatches=0
samples=0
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
                                (FNR in row) { print row[FNR] "|" $0 }' "$work/table.csv" "$work/out.csv")

mawk -v rows="$rows" -v samples="$samples" -v mismatches="$mismatches" '
  { wall = $2; cpu = $3
    if (!($1 in bestCpu) || cpu < bestCpu[$1]) bestCpu[$1] = cpu
    if (!($1 in bestWall) || wall < bestWall[$1]) bestWall[$1] = wall
    if ($4 > peak[$1]) peak[$1] = $4 }
  END {
    printf "rows: %d, best of %d interleaved runs each\n", rows, NR / 2
    printf "demarre-cli --csv  %9.0f rows/s by CPU time  %9.0f rows/s by wall clock  peak %.1f MiB\n",
      rows / bestCpu["cli"], rows / bestWall["cli"], peak["cli"] / 1024
    printf "mawk one-liner     %9.0f rows/s by CPU time  %9.0f rows/s by wall clock  peak %.1f MiB\n",
      rows / bestCpu["awk"], rows / bestWall["awk"], peak["awk"] / 1024
    printf "ratio to awk       %.2f by CPU time, %.2f by wall clock\n",
      bestCpu["awk"] / bestCpu["cli"], bestWall["awk"] / bestWall["cli"]
    printf "exactness          %d of %d sampled rows differ from the single solve\n", mismatches, samples
  }' "$work/times"
[ "$mismatches" -eq 0 ]
