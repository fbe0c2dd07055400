#!/usr/bin/python3
"""The numpy anchor for the sweep benchmark: the same grid as
`demarre-cli sweep --diameter 57 --weight 3.14 --kfactor 2400
--vary strike=200:1199:1 --vary angle=0:89.91:0.09` (thickness solved), in
double precision, written as the same seven columns with savetxt.

Usage: sweep_anchor.py OUTPUT.csv [STRIKES] [ANGLES]
"""
import sys

import numpy as np


def main():
    out = sys.argv[1]
    strikes = int(sys.argv[2]) if len(sys.argv) > 2 else 1000
    angles = int(sys.argv[3]) if len(sys.argv) > 3 else 1000
    d, m, k = 57.0, 3.14, 2400.0
    strike = 200.0 + np.arange(strikes) * 1.0
    angle = np.arange(angles) * 0.09
    # First axis slowest, as the sweep writes it.
    v = np.repeat(strike, angles)
    a = np.tile(angle, strikes)
    # V = K d^0.75 b^0.7 / (sqrt(m) cos a), d and b in decimetres, solved for b.
    b = 100.0 * (v * np.sqrt(m) * np.cos(np.radians(a)) / (k * (d / 100.0) ** 0.75)) ** (1 / 0.7)
    table = np.column_stack([np.full_like(v, d), np.full_like(v, m), a, b, np.full_like(v, k), v])
    with open(out, "w") as f:
        f.write("diameter_mm,weight_kg,angle_deg,thickness_mm,kfactor_metric,strike_m_s,status,warnings\n")
        # The empty status and warnings close each row.
        np.savetxt(f, table, fmt="%.17g", delimiter=",", newline=",,\n")


if __name__ == "__main__":
    main()
