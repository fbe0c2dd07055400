"""The anchor of bench/python-bench.py: the strike velocity of the DeMarre
relation, V = K·d^0.75·b^0.7/(√m·cos θ), written as one numpy float64
expression on millimetres, kilograms, degrees and the metric K."""

import numpy as np


def strike(diameter, weight, angle, thickness, kfactor):
    return kfactor * (diameter / 100) ** 0.75 * (thickness / 100) ** 0.7 / (np.sqrt(weight) * np.cos(np.radians(angle)))
