#!/usr/bin/env bash
# demarre-cli sweep and fit against the numpy scripts beside this one, side
# by side in one run (interleaved, best of RUNS by processor time and by wall
# clock), with the ratios, the peak memory, and a check that both sides agree.
#
#   sweep: a 1000 x 1000 grid (strike 200..1199 m/s by 1, angle 0..89.91° by
#          0.09; thickness solved) to CSV, against sweep_anchor.py (the same
#          grid in numpy, written with savetxt). A 2000 x 1000 grid shows
#          whether the sweep's memory stays flat.
#   fit:   1,000,000 rows from fit_generate.py, K and the three exponents
#          free, against fit_anchor.py (loadtxt + lstsq).
#
# Usage: bench/sweep-fit-bench.sh [BUILD_DIR] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${2:-3}
python=/usr/bin/python3  # the Debian python with python3-numpy
cmake --build "$build" --target demarre-cli >/dev/null
cli=$build/cli/demarre-cli
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$python" bench/fit_generate.py "$work/observations.csv" 1000000

grid=(--diameter 57 --weight 3.14 --kfactor 2400 --vary strike=200:1199:1 --vary angle=0:89.91:0.09)
source bench/measure.sh
: >"$work/times"
for _ in $(seq "$runs"); do
  measure sweep "$cli" sweep "${grid[@]}" -o "$work/sweep.csv"
  measure numpy_sweep "$python" bench/sweep_anchor.py "$work/numpy.csv"
  measure fit "$cli" fit "$work/observations.csv" --free diameter,thickness,weight
  measure numpy_fit "$python" bench/fit_anchor.py "$work/observations.csv"
done
measure sweep_twice "$cli" sweep --diameter 57 --weight 3.14 --kfactor 2400 \
  --vary strike=200:2199:1 --vary angle=0:89.91:0.09 -o "$work/sweep2.csv"

# Agreement: the same grid and rows on both sides, the same thickness to
# rounding; the same K and exponents from both fits.
agreement=$("$python" - "$work" "$cli" <<'PY'
import subprocess, sys
import numpy as np
work, cli = sys.argv[1], sys.argv[2]
ours = np.loadtxt(f"{work}/sweep.csv", delimiter=",", skiprows=1, usecols=range(6))
theirs = np.loadtxt(f"{work}/numpy.csv", delimiter=",", skiprows=1, usecols=range(6))
same_grid = ours.shape == theirs.shape and np.array_equal(ours[:, [0, 1, 4, 5]], theirs[:, [0, 1, 4, 5]])
grid = np.max(np.abs(ours[:, 2] - theirs[:, 2]))
thickness = np.max(np.abs(ours[:, 3] / theirs[:, 3] - 1))
fit = subprocess.run([cli, "fit", f"{work}/observations.csv", "--free", "diameter,thickness,weight", "--json"],
                     capture_output=True, text=True, check=True).stdout
import json
f = json.loads(fit)
ours_fit = np.array([f["kfactor"], f["exponents"]["diameter"], f["exponents"]["thickness"], f["exponents"]["weight"]])
anchor = subprocess.run(["/usr/bin/python3", "bench/fit_anchor.py", f"{work}/observations.csv"],
                        capture_output=True, text=True, check=True).stdout
theirs_fit = np.array([float(x) for x in anchor.split()])
fit_difference = np.max(np.abs(ours_fit / theirs_fit - 1))
print(f"sweep: same grid {same_grid} (angles within {grid:.1e}), thickness within {thickness:.1e} relative; "
      f"fit: K and exponents within {fit_difference:.1e} relative")
ok = same_grid and grid < 1e-12 and thickness < 1e-12 and fit_difference < 1e-9
sys.exit(0 if ok else 1)
PY
) && agreed=yes || agreed=no

mawk -v agreement="$agreement" '
  { wall = $2; cpu = $3
    if (!($1 in bestCpu) || cpu < bestCpu[$1]) bestCpu[$1] = cpu
    if (!($1 in bestWall) || wall < bestWall[$1]) bestWall[$1] = wall
    if ($4 > peak[$1]) peak[$1] = $4 }
  function line(label, name) {
    printf "%-38s %6.2f s CPU  %6.2f s wall  peak %6.1f MiB\n", label, bestCpu[name], bestWall[name], peak[name] / 1024
  }
  END {
    printf "best of %d interleaved runs each\n", (NR - 1) / 4
    line("demarre-cli sweep, 1000 x 1000", "sweep")
    line("numpy + savetxt, 1000 x 1000", "numpy_sweep")
    line("demarre-cli sweep, 2000 x 1000 (once)", "sweep_twice")
    printf "sweep ratio  %.2f by CPU time, %.2f by wall clock (goal 5); memory %.2f MiB for 1M points, %.2f MiB for 2M\n",
      bestCpu["numpy_sweep"] / bestCpu["sweep"], bestWall["numpy_sweep"] / bestWall["sweep"],
      peak["sweep"] / 1024, peak["sweep_twice"] / 1024
    line("demarre-cli fit, 1,000,000 rows", "fit")
    line("numpy loadtxt + lstsq", "numpy_fit")
    printf "fit ratio    %.2f by CPU time, %.2f by wall clock (goal 4)\n",
      bestCpu["numpy_fit"] / bestCpu["fit"], bestWall["numpy_fit"] / bestWall["fit"]
    print agreement
  }' "$work/times"
[ "$agreed" = yes ]
