#!/usr/bin/env bash
# bench/range-bench.sh [BUILD_DIR] [RUNS]
# Times a 200-row range table with the form factor fitted first, and an
# immune zone, with demarre-cli against bench/range_anchor.py (the same model
# with scipy's solve_ivp, RK45 at the same tolerances, and brentq), side by
# side in one run; best of RUNS by processor time.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build}
runs=${2:-3}
cli=$build/cli/demarre-cli
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$here/measure.sh"

gun=(--diameter "16 in" --weight "2700 lb" --muzzle "2500 ft/s" --drag 1938 --range-units yd)
# 200 ranges from 1,000 to 40,000 yd, the form factor matched to 20,000 yd at
# the elevation form factor 1 gives there.
table=(range "${gun[@]}" --match 20000=11.680831434844094 --ranges "1000:40000:$(mawk 'BEGIN { printf "%.12g", 39000 / 199 }')")
zone=(zone "${gun[@]}" --units imperial --kfactor 2400 --k-units metric --belt 12 --deck 6)
# One zone takes a few milliseconds, below /usr/bin/time's hundredths: its
# processor time comes from getrusage around each run, best of 20.
zone_cpu() {
  /usr/bin/python3 - "$@" <<'PY'
import resource, subprocess, sys
best = None
for _ in range(20):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, check=True)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = after.ru_utime - before.ru_utime + after.ru_stime - before.ru_stime
    best = cpu if best is None else min(best, cpu)
print(f"zone 0 {best:.6f} 0")
PY
}
for _ in $(seq "$runs"); do
  measure table "$cli" "${table[@]}"
  zone_cpu "$cli" "${zone[@]}" >>"$work/times"
  measure table_anchor /usr/bin/python3 "$here/range_anchor.py" table 200
  measure zone_anchor /usr/bin/python3 "$here/range_anchor.py" zone
done
echo "demarre-cli: $("$cli" "${zone[@]}")"
echo "anchor:      $(/usr/bin/python3 "$here/range_anchor.py" zone)"
mawk '
  { if (!($1 in best) || $3 < best[$1]) best[$1] = $3 }
  END {
    printf "%-28s %12s %12s %8s\n", "", "demarre-cli", "scipy", "ratio"
    printf "%-28s %10.3f s %10.3f s %7.1fx\n", "200-row table, fitted", best["table"], best["table_anchor"], best["table_anchor"] / best["table"]
    printf "%-28s %10.4f s %10.3f s %7.1fx\n", "immune zone", best["zone"], best["zone_anchor"], best["zone_anchor"] / best["zone"]
  }' "$work/times"
