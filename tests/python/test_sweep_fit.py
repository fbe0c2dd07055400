"""demarre.sweep and demarre.fit against demarre-cli sweep and fit."""

import csv
import io

import numpy as np
import pytest

import demarre

QUANTITIES = ["diameter", "weight", "angle", "thickness", "kfactor", "strike"]


def test_sweep_gives_the_command_lines_table(cli):
    status, out = cli("sweep", "--vary", "strike=1500ft/s:2500ft/s:250ft/s", "--vary", "angle=0,30,60",
                      "--diameter", "16 in", "--weight", "2700 lb", "--kfactor", "2400", "--units", "imperial")
    assert status == 0
    rows = list(csv.reader(io.StringIO(out)))[1:]
    table = demarre.sweep({"strike": "1500ft/s:2500ft/s:250ft/s", "angle": ["0", 30, "60 deg"]},
                          diameter="16 in", weight="2700 lb", kfactor=2400, units="imperial")
    assert list(table) == QUANTITIES
    for q, column in enumerate(QUANTITIES):
        assert table[column].tolist() == [float(r[q]) for r in rows], column


def test_sweep_marks_points_without_an_answer_and_refuses_a_bad_set():
    table = demarre.sweep({"strike": [500, 2000], "weight": np.array([0.0, 3.14])},
                          diameter=57, thickness=114, kfactor=2400)
    assert np.isnan(table["angle"]).tolist() == [True, True, True, False]  # weight 0; no angle at 500
    with pytest.raises(TypeError):
        demarre.sweep({"strike": [500]}, diameter=57, kfactor=2400)  # two unknowns
    with pytest.raises(ValueError, match="diameter"):
        demarre.sweep({"strike": [500]}, diameter=-1, weight=3.14, thickness=114, kfactor=2400)


def test_sweep_refuses_a_grid_whose_point_count_does_not_fit():
    # 2^32 × 2^32 points wrap a 64-bit count to 0.
    with pytest.raises(ValueError, match=r"4294967296 × 4294967296 points, more than 2\^40"):
        demarre.sweep({"strike": "1:4294967296:1", "thickness": "1:4294967296:1"},
                      diameter=57, weight=3.14, angle=0)


def test_fit_gives_the_command_lines_fit(cli_json, tmp_path):
    rng = np.random.default_rng(4)
    d, m, a, b = 20 + 220 * rng.random(40), 0.5 + 50 * rng.random(40), 40 * rng.random(40), 20 + 280 * rng.random(40)
    v = demarre.solve(d, m, a, b, 2300.0) * np.exp(0.02 * rng.standard_normal(40))
    m[7] = 0  # skipped, as the command line skips an invalid cell
    path = tmp_path / "shots.csv"
    np.savetxt(path, np.column_stack([d, m, a, b, v]), delimiter=",", fmt="%.17g",
               header="diameter,weight,angle,thickness,strike", comments="")
    status, expected = cli_json("fit", str(path), "--free", "thickness")
    assert status == 0
    fit = demarre.fit(d, m, a, b, v, free=["thickness"])
    for key in ["kfactor", "k_convention", "exponents", "obliquity_exponent", "fitted", "rows_used",
                "rows_skipped", "rms_log_residual", "r_squared", "worst_relative_residual"]:
        assert fit[key] == expected[key], key
    assert fit["worst_line"] == expected["worst_line"] - 2  # an index into the arrays; the file has a header
    assert np.isnan(fit["residuals"][7]) and np.count_nonzero(np.isnan(fit["residuals"])) == 1
    with pytest.raises(ValueError):
        demarre.fit(57.0, 3.14, None, 114.0, [900.0, 910.0], free="diameter")  # a free diameter that never varies
