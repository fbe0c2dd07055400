#!/usr/bin/python3
"""Writes ROWS observations for the fit benchmark: random guns, shells and
plates, their strike velocity from K 2400 and the classic exponents, times a
log-normal scatter of 3 %. Not timed.

Usage: fit_generate.py FILE [ROWS]
"""
import sys

import numpy as np


def main():
    rows = int(sys.argv[2]) if len(sys.argv) > 2 else 1_000_000
    rng = np.random.default_rng(9)
    d = rng.uniform(20, 400, rows).round(1)
    m = (1e-5 * d ** 3 * rng.uniform(0.6, 1.6, rows)).round(3) + 0.1
    a = rng.uniform(0, 60, rows).round(1)
    b = rng.uniform(20, 400, rows).round(1)
    v = 2400 * (d / 100) ** 0.75 * (b / 100) ** 0.7 / (np.sqrt(m) * np.cos(np.radians(a)))
    v = (v * np.exp(rng.normal(0, 0.03, rows))).round(2)
    with open(sys.argv[1], "w") as f:
        f.write("diameter_mm,weight_kg,angle_deg,thickness_mm,strike_m_s\n")
        np.savetxt(f, np.column_stack([d, m, a, b, v]), fmt="%.10g", delimiter=",")


if __name__ == "__main__":
    main()
