"""Extrapolation warnings, fit results that feed solve(), and the fit's
uncertainties against an independent least squares."""

import warnings

import numpy as np
import pytest

import demarre


def test_a_value_outside_its_classic_range_warns_in_the_units_of_the_request():
    with pytest.warns(demarre.DemarreExtrapolationWarning, match=r"thickness 0\.620808 in is outside the classic "
                      r"range 0\.787402 to 11\.811 in"):
        demarre.solve(diameter="57 mm", weight="3.14 kg", angle=0, kfactor=1602.77, strike=800, units="imperial")
    assert issubclass(demarre.DemarreExtrapolationWarning, UserWarning)
    # In range: no warning at all; filtered: silent; as an error: raised.
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        demarre.solve(57, 3.14, 0, 114, 2400)
        warnings.simplefilter("ignore", demarre.DemarreExtrapolationWarning)
        demarre.solve(57, 3.14, 60, 114, 2400)
        warnings.simplefilter("error", demarre.DemarreExtrapolationWarning)
        with pytest.raises(demarre.DemarreExtrapolationWarning):
            demarre.solve(57, 3.14, 60, 114, 2400)


def test_arrays_and_sweeps_warn_once_naming_the_quantities():
    with pytest.warns(demarre.DemarreExtrapolationWarning) as caught:
        out = demarre.solve(57, 3.14, np.array([0.0, 30.0, 85.0]), 114, 2400)
    assert len(caught) == 1
    assert "angle outside 0 to 45 deg" in str(caught[0].message)
    assert np.all(np.isfinite(out))
    with pytest.warns(demarre.DemarreExtrapolationWarning, match=r"1 of 2 points lie outside the classic ranges "
                      r"\(angle"):
        demarre.sweep({"angle": [0, 85]}, diameter=57, weight=3.14, thickness=114, kfactor=2400)
    # The plausible K of an imperial K.
    with pytest.warns(demarre.DemarreExtrapolationWarning, match="plausible range 1335.65 to 2003.47"):
        demarre.solve(57, 3.14, 0, 114, 1000, k_units="imperial")


def test_fit_exponents_go_straight_back_into_solve():
    rng = np.random.default_rng(7)
    d, m, b = 40 + 150 * rng.random(30), 1 + 40 * rng.random(30), 30 + 200 * rng.random(30)
    v = demarre.solve(d, m, 0, b, 2350.0, exponents=(0.75, 0.7, 0.55)) * np.exp(0.01 * rng.standard_normal(30))
    fit = demarre.fit(d, m, None, b, v, free="weight")
    again = demarre.solve(57, 3.14, 0, 114, fit["kfactor"], exponents=fit["exponents"])
    same = demarre.solve(57, 3.14, 0, 114, fit["kfactor"],
                         exponents=tuple(fit["exponents"][k] for k in ("diameter", "thickness", "weight")))
    assert again == same
    with pytest.raises(TypeError, match="needs the key 'weight'"):
        demarre.solve(57, 3.14, 0, 114, 2400, exponents={"diameter": 0.75, "thickness": 0.7})


def test_fit_uncertainties_are_the_least_squares_ones():
    rng = np.random.default_rng(11)
    n = 25
    d, m, a, b = 30 + 200 * rng.random(n), 1 + 60 * rng.random(n), 40 * rng.random(n), 25 + 250 * rng.random(n)
    v = demarre.solve(d, m, a, b, 2200.0) * np.exp(0.03 * rng.standard_normal(n))
    fit = demarre.fit(d, m, a, b, v, free=("diameter", "weight"))
    # The same fit by numpy: ln V - B ln b + A ln cos θ = ln K + D ln d - M ln m, in dm, kg, m/s.
    x = np.column_stack([np.ones(n), np.log(d / 100), -np.log(m)])
    y = np.log(v) - 0.7 * np.log(b / 100) + np.log(np.cos(np.radians(a)))
    coef, rss, *_ = np.linalg.lstsq(x, y, rcond=None)
    cov = rss[0] / (n - 3) * np.linalg.inv(x.T @ x)
    se = np.sqrt(np.diag(cov))
    assert fit["kfactor"] == pytest.approx(np.exp(coef[0]), rel=1e-12)
    assert fit["kfactor_standard_error"] == pytest.approx(np.exp(coef[0]) * se[0], rel=1e-9)
    assert fit["exponents_standard_error"]["diameter"] == pytest.approx(se[1], rel=1e-9)
    assert fit["exponents_standard_error"]["weight"] == pytest.approx(se[2], rel=1e-9)
    assert fit["exponents_standard_error"]["thickness"] == 0
    assert fit["exponents_ci95"]["thickness"] == (0.7, 0.7)
    # One Student t for every interval (22 degrees of freedom).
    t = 2.0738730679040249
    lo, hi = fit["exponents_ci95"]["diameter"]
    assert (lo, hi) == pytest.approx((coef[1] - t * se[1], coef[1] + t * se[1]), rel=1e-9)
    lo, hi = fit["kfactor_ci95"]
    assert (lo, hi) == pytest.approx((np.exp(coef[0] - t * se[0]), np.exp(coef[0] + t * se[0])), rel=1e-9)
    # No spare row: no standard error to give.
    exact = demarre.fit([57.0, 75.0], 3.14, None, 114.0, [900.0, 950.0], free="diameter")
    assert np.isnan(exact["kfactor_standard_error"]) and exact["kfactor_ci95"] is None


def test_docstrings_name_the_k_convention_rule():
    for function in (demarre.solve, demarre.sweep, demarre.fit):
        assert "follows `units` unless" in function.__doc__ and "k_units" in function.__doc__
