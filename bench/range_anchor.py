#!/usr/bin/env python3
"""The anchor of bench/range-bench.sh: the same range work as
`demarre-cli range --match ... --ranges ...` and `demarre-cli zone`, in
Python with scipy's solve_ivp (RK45, the same tolerances) and brentq.

    range_anchor.py table ROWS   a ROWS-row table with the form factor fitted first
    range_anchor.py zone         the immune zone of a 12 in belt and a 6 in deck

The model is the program's: ISA air, the 1938 naval drag function from
data/drag/naval.csv (KD = (pi/8) Cd, linear in Mach), a 16-inch 2,700 lb
shell at 2,500 ft/s, constant gravity, flat ground."""

import csv
import math
import os
import sys

import numpy as np
from scipy.integrate import solve_ivp
from scipy.optimize import brentq, minimize_scalar

HERE = os.path.dirname(os.path.abspath(__file__))
G0, M, R, L = 9.80665, 0.0289644, 8.31447, 0.0065
TOL = 1e-10
D, MASS, V0 = 16 * 0.0254, 2700 * 0.45359237, 2500 * 0.3048
YD = 0.9144


def drag_table(name="1938"):
    mach, cd = [], []
    with open(os.path.join(HERE, "..", "data", "drag", "naval.csv")) as f:
        for row in csv.reader(line for line in f if not line.startswith("#")):
            if row[0] == name:
                mach.append(float(row[1]))
                cd.append(float(row[2]) * 8 / math.pi)
    return np.array(mach), np.array(cd)


MACH, CD = drag_table()
EXPONENT = G0 * M / (R * L)
T11 = 288.15 - L * 11000
P11 = 101325 * (T11 / 288.15) ** EXPONENT


def air(h):
    if h <= 11000:
        t = 288.15 - L * h
        p = 101325 * (t / 288.15) ** EXPONENT
    elif h <= 20000:
        t = T11
        p = P11 * math.exp(-G0 * M * (h - 11000) / (R * T11))
    else:
        p20 = P11 * math.exp(-G0 * M * 9000 / (R * T11))
        t = T11 + 0.001 * (h - 20000)
        p = p20 * (t / T11) ** (G0 * M / (R * -0.001))
    return p * M / (R * t), math.sqrt(1.4 * 287.05287 * t)


def fly(elevation, ff):
    scale = math.pi / 8 * D * D / MASS * ff

    def rhs(t, s):
        rho, a = air(s[1])
        v = math.hypot(s[2], s[3])
        k = scale * np.interp(v / a, MACH, CD) * rho * v
        return [s[2], s[3], -k * s[2], -G0 - k * s[3]]

    def ground(t, s):
        return s[1]

    ground.terminal, ground.direction = True, -1
    s0 = [0, 0, V0 * math.cos(elevation), V0 * math.sin(elevation)]
    sol = solve_ivp(rhs, (0, 1e5), s0, method="RK45", rtol=TOL, atol=TOL, events=ground,
                    first_step=min(1e-3, 0.5 * V0 * math.sin(elevation) / G0))
    x, y, vx, vy = sol.y_events[0][0]
    return {"range": x, "time": sol.t_events[0][0], "strike": math.hypot(vx, vy),
            "fall": math.atan2(-vy, vx), "elevation": elevation}


def maximum(ff):
    # 5 deg steps until two in a row fall short of the best, as demarre-cli does.
    best, best_range, falls = None, -1.0, 0
    for e in range(5, 90, 5):
        if falls == 2:
            break
        rng = fly(math.radians(e), ff)["range"]
        if rng > best_range:
            best, best_range, falls = e, rng, 0
        else:
            falls += 1
    r = minimize_scalar(lambda e: -fly(e, ff)["range"],
                        bounds=(math.radians(best - 5), math.radians(best + 5)), method="bounded")
    return fly(r.x, ff)


def scan(ff, steps=16):
    top = maximum(ff)
    es = [1e-6] + [top["elevation"] * i / steps for i in range(1, steps)]
    return [fly(e, ff) for e in es] + [top]


def at_range(rng, ff, points):
    for a, b in zip(points, points[1:]):
        if (a["range"] - rng) * (b["range"] - rng) <= 0:
            e = brentq(lambda e: fly(e, ff)["range"] - rng, a["elevation"], b["elevation"], xtol=1e-12)
            return fly(e, ff)
    raise ValueError("past the maximum range")


def thickness(v, obliquity, k=2400):
    # The relation with a metric K: d in dm, m in kg, V in m/s; b in dm.
    if obliquity >= math.pi / 2:
        return 0.0
    return (v * math.sqrt(MASS) * math.cos(obliquity) / (k * (D * 10) ** 0.75)) ** (1 / 0.7) / 10


def table(rows):
    match_range, match_elevation = 20000 * YD, math.radians(11.680831434844094)
    ff = math.exp(brentq(lambda lf: match_range - fly(match_elevation, math.exp(lf))["range"],
                         math.log(1e-3), math.log(1e3), xtol=1e-12))
    points = scan(ff)
    ranges = np.linspace(1000, 40000, rows) * YD
    return ff, [at_range(r, ff, points) for r in ranges]


def zone(belt=12 * 0.0254, deck=6 * 0.0254, n=32):
    top = maximum(1.0)
    es = [1e-6 + (top["elevation"] - 1e-6) * i / n for i in range(n + 1)]
    impacts = [fly(e, 1.0) for e in es]

    def limit(margin, better):
        best = None
        for i, imp in enumerate(impacts):
            if margin(imp) >= 0 and (best is None or better(imp["range"], best["range"])):
                best = imp
            if i and (margin(impacts[i - 1]) >= 0) != (margin(imp) >= 0):
                e = brentq(lambda e: margin(fly(e, 1.0)), es[i - 1], es[i], xtol=1e-12)
                root = fly(e, 1.0)
                if best is None or better(root["range"], best["range"]):
                    best = root
        return best

    inner = limit(lambda i: thickness(i["strike"], i["fall"]) - belt, lambda a, b: a > b)
    outer = limit(lambda i: thickness(i["strike"], math.pi / 2 - i["fall"]) - deck, lambda a, b: a < b)
    return inner, outer


if __name__ == "__main__":
    if sys.argv[1] == "table":
        ff, rows = table(int(sys.argv[2]))
        print(f"form factor {ff:.9f}; last row {rows[-1]['range'] / YD:.3f} yd at "
              f"{math.degrees(rows[-1]['elevation']):.9f} deg, {rows[-1]['strike'] / 0.3048:.6f} ft/s")
    else:
        inner, outer = zone()
        print(f"inner {inner['range'] / YD:.3f} yd, outer {outer['range'] / YD:.3f} yd")
