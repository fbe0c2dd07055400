#!/usr/bin/env bash
# Times demarre-cli solve --csv on general rows against the awk one-liner a
# user would otherwise write (the same relation in double precision, run with
# mawk), on a generated table in imperial units where each row leaves out a
# different one of the six quantities in turn. Runs are interleaved; it
# reports rows per second (best of RUNS, by wall clock and by CPU time), the
# ratio to awk, the peak memory, and how far the two answers lie apart.
# Usage: bench/rows-bench.sh [BUILD_DIR] [ROWS] [RUNS] [JOBS]
#   JOBS is passed to --jobs (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
rows=${2:-1000000}
runs=${3:-5}
jobs=${4:-}
cmake --build "$build" --target demarre-cli >/dev/null
cli=$build/cli/demarre-cli
jobs_option=()
[ -n "$jobs" ] && jobs_option=(--jobs "$jobs")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A shell and plate that fit together (the thickness worked out from the
# other five), mostly inside the classic ranges, written to 6 significant
# digits, then one quantity left out: row i leaves out quantity i mod 6.
mawk -v rows="$rows" 'BEGIN {
  srand(20261216)
  print "name,diameter_in,weight_lb,angle_deg,thickness_in,kfactor,strike_ft_s"
  for (i = 0; i < rows; i++) {
    d = 1 + 8 * rand(); w = 0.6 * d ^ 3 * (0.8 + 0.4 * rand())
    a = 40 * rand(); k = 1400 + 600 * rand(); v = 800 + 2000 * rand()
    c = cos(a * 0.017453292519943295)
    b = (v * sqrt(w) * c / (k * d ^ 0.75)) ^ (1 / 0.7)
    split(sprintf("%.6g %.6g %.6g %.6g %.6g %.6g", d, w, a, b, k, v), f, " ")
    f[i % 6 + 1] = ""
    printf "row%d,%s,%s,%s,%s,%s,%s\n", i, f[1], f[2], f[3], f[4], f[5], f[6]
  }
}' >"$work/rows.csv"

# The same relation solved for whichever cell is empty, as a user would.
awk_program='BEGIN { FS = OFS = ","; r = 0.017453292519943295 }
NR == 1 { print $0, "answer"; next }
{
  d = $2; w = $3; a = $4; b = $5; k = $6; v = $7
  if (d == "") x = (v * sqrt(w) * cos(a * r) / (k * b ^ 0.7)) ^ (1 / 0.75)
  else if (w == "") x = (k * d ^ 0.75 * b ^ 0.7 / (v * cos(a * r))) ^ 2
  else if (a == "") { c = k * d ^ 0.75 * b ^ 0.7 / (sqrt(w) * v); x = atan2(sqrt(1 - c * c), c) / r }
  else if (b == "") x = (v * sqrt(w) * cos(a * r) / (k * d ^ 0.75)) ^ (1 / 0.7)
  else if (k == "") x = v * sqrt(w) * cos(a * r) / (d ^ 0.75 * b ^ 0.7)
  else x = k * d ^ 0.75 * b ^ 0.7 / (sqrt(w) * cos(a * r))
  print $0, sprintf("%.17g", x)
}'

source bench/measure.sh
: >"$work/times"
for _ in $(seq "$runs"); do
  measure cli "$cli" solve --csv "$work/rows.csv" --units imperial "${jobs_option[@]}"
  measure awk mawk "$awk_program" "$work/rows.csv"
done

# Agreement: the largest relative difference between the two answers, and
# how many rows either left unsolved.
"$cli" solve --csv "$work/rows.csv" --units imperial "${jobs_option[@]}" >"$work/cli.csv"
mawk "$awk_program" "$work/rows.csv" >"$work/awk.csv"
agreement=$(python3 - "$work/cli.csv" "$work/awk.csv" <<'PY'
import csv, sys
unsolved, worst = 0, 0.0
with open(sys.argv[1], newline="") as a, open(sys.argv[2], newline="") as b:
    ours, theirs = csv.reader(a), csv.reader(b)
    next(ours), next(theirs)
    for row, given in zip(ours, theirs):
        if row[7]:
            unsolved += 1
            continue
        q = given.index("", 1)  # the quantity the row left out
        want = float(given[-1])
        worst = max(worst, abs(float(row[q]) - want) / abs(want))
print(unsolved, "%.3g" % worst)
PY
)
read -r unsolved worst <<<"$agreement"

mawk -v rows="$rows" -v jobs="${jobs:-every core}" -v unsolved="$unsolved" -v worst="$worst" '
  { wall = $2; cpu = $3
    if (!($1 in bestCpu) || cpu < bestCpu[$1]) bestCpu[$1] = cpu
    if (!($1 in bestWall) || wall < bestWall[$1]) bestWall[$1] = wall
    if ($4 > peak[$1]) peak[$1] = $4 }
  END {
    printf "%d general rows (imperial, each of the six quantities solved in turn), best of %d interleaved runs each, --jobs %s\n",
      rows, NR / 2, jobs
    printf "  demarre-cli solve --csv  %9.0f rows/s by wall clock  %9.0f rows/s by CPU time  peak %.1f MiB\n",
      rows / bestWall["cli"], rows / bestCpu["cli"], peak["cli"] / 1024
    printf "  mawk one-liner           %9.0f rows/s by wall clock  %9.0f rows/s by CPU time  peak %.1f MiB\n",
      rows / bestWall["awk"], rows / bestCpu["awk"], peak["awk"] / 1024
    printf "  ratio to awk             %.2f by wall clock, %.2f by CPU time\n",
      bestWall["awk"] / bestWall["cli"], bestCpu["awk"] / bestCpu["cli"]
    printf "  agreement                %d rows unsolved by demarre-cli; largest relative difference %s\n", unsolved, worst
  }' "$work/times"
