#!/usr/bin/env python3
"""demarre.solve against a numpy float64 expression of the same relation
(python_numpy_anchor.py, beside this file), side by side in one run.

    PYTHONPATH=build/python bench/python-bench.py [POINTS]

Three sets of 1,000,000 strike points (by default), each timed as the best
of five runs, wall clock and processor time (all threads):
  table      a 1000 x 1000 thickness x angle table, every input a full array
             (as np.meshgrid gives it);
  random     five arrays of independent random values in the classic ranges;
  broadcast  the same table as a (1000, 1) column and a (1, 1000) row.
Accuracy: the largest relative difference between the two, and of each
against a 40-digit mpmath evaluation on 2,000 sampled points.
"""

import os
import sys
import time

import mpmath
import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import demarre  # noqa: E402
from python_numpy_anchor import strike as numpy_strike  # noqa: E402

points = int(sys.argv[1]) if len(sys.argv) > 1 else 1_000_000
side = int(round(points**0.5))
rng = np.random.default_rng(2024)


def best(run, rounds=5):
    walls, cpus = [], []
    for _ in range(rounds):
        wall, cpu = time.perf_counter(), time.process_time()
        out = run()
        walls.append(time.perf_counter() - wall)
        cpus.append(time.process_time() - cpu)
    return min(walls), min(cpus), out


def reference(d, m, a, b, k):
    mpmath.mp.dps = 40
    d, m, a, b, k = (mpmath.mpf(float(x)) for x in (d, m, a, b, k))
    return k * (d / 100) ** mpmath.mpf("0.75") * (b / 100) ** mpmath.mpf("0.7") / (
        mpmath.sqrt(m) * mpmath.cos(a * mpmath.pi / 180))


thickness, angle = np.linspace(20, 300, side), np.linspace(0, 45, side)
tb, ta = np.meshgrid(thickness, angle, indexing="ij")
n = tb.size
cases = {
    "table": (np.full(n, 57.0), np.full(n, 3.14), ta.ravel(), tb.ravel(), np.full(n, 2400.0)),
    "random": (20 + 220 * rng.random(points), 0.2 + 199.8 * rng.random(points), 45 * rng.random(points),
               20 + 280 * rng.random(points), 2000 + 1000 * rng.random(points)),
    "broadcast": (57.0, 3.14, angle[None, :], thickness[:, None], 2400.0),
}

print(f"{os.cpu_count()} cores; best of 5; ratio = demarre wall / numpy wall")
print(f"{'case':10} {'points':>9} {'numpy ms':>9} {'(cpu)':>7} {'demarre ms':>11} {'(cpu)':>7} {'ratio':>6}"
      f" {'max rel diff':>13} {'numpy err':>10} {'demarre err':>11}")
for name, given in cases.items():
    wall_n, cpu_n, ours_n = best(lambda: numpy_strike(*given))
    wall_d, cpu_d, ours_d = best(lambda: demarre.solve(*given))
    shape = np.broadcast_shapes(*(np.shape(x) for x in given))
    full = [np.broadcast_to(x, shape).ravel() for x in given]
    ours_n, ours_d = ours_n.ravel(), ours_d.ravel()
    diff = np.max(np.abs(ours_d - ours_n) / np.abs(ours_n))
    err_n = err_d = 0.0
    for i in rng.choice(ours_n.size, size=min(2000, ours_n.size), replace=False):
        exact = reference(*(x[i] for x in full))
        err_n = max(err_n, float(abs((ours_n[i] - exact) / exact)))
        err_d = max(err_d, float(abs((ours_d[i] - exact) / exact)))
    print(f"{name:10} {ours_n.size:9d} {wall_n * 1e3:9.1f} {cpu_n * 1e3:7.1f} {wall_d * 1e3:11.1f} {cpu_d * 1e3:7.1f}"
          f" {wall_d / wall_n:6.2f} {diff:13.2e} {err_n:10.2e} {err_d:11.2e}")
