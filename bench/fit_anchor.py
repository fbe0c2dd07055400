#!/usr/bin/python3
"""The numpy anchor for the fit benchmark: what
`demarre-cli fit FILE --free diameter,thickness,weight` computes, with
loadtxt and lstsq: K and the three exponents by least squares on ln V, with
d and b in decimetres (the metric K), the obliquity exponent 1.

Usage: fit_anchor.py FILE  (columns diameter_mm,weight_kg,angle_deg,thickness_mm,strike_m_s)
Prints K and the exponents D, B, M on one line.
"""
import sys

import numpy as np


def main():
    d, m, a, b, v = np.loadtxt(sys.argv[1], delimiter=",", skiprows=1, unpack=True)
    # ln V + ln cos a = ln K + D ln d + B ln b - M ln m
    y = np.log(v) + np.log(np.cos(np.radians(a)))
    x = np.column_stack([np.ones_like(d), np.log(d / 100), np.log(b / 100), -np.log(m)])
    (ln_k, dexp, bexp, mexp), *_ = np.linalg.lstsq(x, y, rcond=None)
    print(f"{np.exp(ln_k):.17g} {dexp:.17g} {bexp:.17g} {mexp:.17g}")


if __name__ == "__main__":
    main()
