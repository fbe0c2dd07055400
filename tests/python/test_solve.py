"""demarre.solve against demarre-cli solve, point by point and over arrays."""

import math

import numpy as np
import pytest

import demarre

QUANTITIES = ["diameter", "weight", "angle", "thickness", "kfactor", "strike"]

# Five given values (the sixth solved), settings, as both take them.
CASES = [
    ("classic strike", dict(diameter=57, weight=3.14, angle=0, thickness=114, kfactor=2400), {}),
    ("classic thickness", dict(diameter=57, weight=3.14, angle=0, kfactor=2400, strike=973.8), {}),
    ("classic kfactor", dict(diameter=57, weight=3.14, angle=30, thickness=114, strike=973.8), {}),
    ("diameter", dict(weight=3.14, angle=10, thickness=114, kfactor=2400, strike=900), {}),
    ("weight", dict(diameter=88, angle=20, thickness=100, kfactor=2200, strike=800), {}),
    ("angle", dict(diameter=57, weight=3.14, thickness=100, kfactor=2400, strike=1100), {}),
    ("naval imperial", dict(diameter="16 in", weight="2700 lb", angle=0, thickness="12 in", strike="2500 ft/s"),
     dict(units="imperial")),
    ("imperial numbers", dict(diameter=16, weight=2700, angle=0, thickness=12, strike=2500), dict(units="imperial")),
    ("metric K, imperial units", dict(diameter=16, weight=2700, angle=0, thickness=12, kfactor=1500),
     dict(units="imperial", k_units="metric")),
    ("imperial K, metric units", dict(diameter="406.4mm", weight=1224.7, angle="0.2 rad", thickness=300, kfactor=1500),
     dict(k_units="imperial")),
    ("free exponents", dict(diameter=120, weight=25, angle=35, thickness=150, kfactor=1900),
     dict(exponents=(0.8, 0.65, 0.55), obliquity_exponent=1.5)),
    ("mixed units", dict(diameter="5.7 cm", weight="3140 g", angle="0 deg", thickness="0.114 m", strike="3195ft/s"), {}),
    ("sabot", dict(diameter=25, weight=0.35, angle=60, thickness=80, strike=1600),
     dict(exponents=(0.75, 0.7, 0.5), obliquity_exponent=0.7)),
]


def cli_args(given, settings):
    args = ["solve"]
    for name, value in given.items():
        args += [f"--{name}", str(value)]
    args += ["--units", settings.get("units", "metric")]
    if "k_units" in settings:
        args += ["--k-units", settings["k_units"]]
    if "exponents" in settings:
        args += ["--exponents", ",".join(repr(x) for x in settings["exponents"])]
    if "obliquity_exponent" in settings:
        args += ["--obliquity-exponent", repr(settings["obliquity_exponent"])]
    return args


@pytest.mark.parametrize("name,given,settings", CASES, ids=[c[0] for c in CASES])
def test_agrees_with_the_command_line_bit_for_bit(cli_json, name, given, settings):
    status, out = cli_json(*cli_args(given, settings))
    assert status == 0, out
    value = demarre.solve(**given, **settings)
    assert isinstance(value, float)
    assert value == out["value"]  # the JSON holds the shortest decimal of the very double
    # The same point inside an array gives the same bits.
    arrays = {k: np.array([v, v]) if isinstance(v, (int, float)) else [v, v] for k, v in given.items()}
    assert demarre.solve(**arrays, **settings).tolist() == [out["value"]] * 2


def test_round_trip_through_every_quantity():
    given = dict(diameter=57.0, weight=3.14, angle=25.0, thickness=114.0, kfactor=2400.0)
    given["strike"] = demarre.solve(**given)
    for q in QUANTITIES:
        others = {k: v for k, v in given.items() if k != q}
        assert demarre.solve(**others) == pytest.approx(given[q], rel=1e-13, abs=1e-11)


def test_arrays_agree_with_points_on_random_grids():
    rng = np.random.default_rng(3)
    for unknown in QUANTITIES:
        given = dict(
            diameter=20 + 400 * rng.random((7, 1)),
            weight=0.2 + 500 * rng.random(5),
            angle=60 * rng.random((7, 5)),
            thickness=10 + 400 * rng.random((1, 5)),
            kfactor=1000 + 2000 * rng.random(()),  # a 0-d array is one value
            strike=300 + 1500 * rng.random((7, 5)),
        )
        del given[unknown]
        grid = demarre.solve(**given, units="metric", errors="nan")
        assert grid.shape == (7, 5)
        full = {k: np.broadcast_to(v, (7, 5)) for k, v in given.items()}
        for i in np.ndindex(7, 5):
            try:
                expected = demarre.solve(**{k: float(v[i]) for k, v in full.items()})
            except ValueError:  # no angle
                expected = math.nan
            assert grid[i] == expected or (math.isnan(grid[i]) and math.isnan(expected)), (unknown, i)


@pytest.mark.parametrize(
    "shapes,result",
    [
        ({"diameter": (3,)}, (3,)),
        ({"diameter": (3,), "angle": (2, 1)}, (2, 3)),
        ({"diameter": (2, 1, 3), "weight": (4, 1), "thickness": (1,)}, (2, 4, 3)),
        ({"angle": (1, 1)}, (1, 1)),
        ({"angle": (0,)}, (0,)),
        ({"angle": (0, 3), "thickness": (3,)}, (0, 3)),
    ],
)
def test_broadcasting_shapes(shapes, result):
    given = dict(diameter=57.0, weight=3.14, angle=10.0, thickness=114.0, kfactor=2400.0)
    for name, shape in shapes.items():
        given[name] = np.full(shape, given[name])
    out = demarre.solve(**given)
    assert isinstance(out, np.ndarray) and out.dtype == np.float64 and out.shape == result
    expected = demarre.solve(diameter=57.0, weight=3.14, angle=10.0, thickness=114.0, kfactor=2400.0)
    assert np.all(out == expected)


def test_shapes_that_do_not_broadcast_name_the_quantity():
    with pytest.raises(ValueError, match=r"angle has shape \(4,\), which does not broadcast with \(3,\)"):
        demarre.solve(diameter=np.ones(3) * 57, weight=3.14, angle=np.zeros(4), thickness=114, kfactor=2400)


def test_every_kind_of_array_reads_the_same():
    values = [57.0, 88.0, 120.0]
    expected = demarre.solve(diameter=np.array(values), weight=3.14, angle=0, thickness=114, kfactor=2400)
    pd = pytest.importorskip("pandas")
    reversed_view = np.array(values[::-1])[::-1]  # negative stride
    strided = np.array([[v, -1.0] for v in values])[:, 0]  # every other double
    for diameter in [values, tuple(values), np.array(values, dtype=np.float32).astype(np.float64),
                     np.array([57, 88, 120]), np.array(values, dtype=">f8"), reversed_view, strided,
                     pd.Series(values), ["57", "8.8 cm", "120mm"], np.array(["57 mm", "88", "0.12 m"])]:
        out = demarre.solve(diameter=diameter, weight=3.14, angle=0, thickness=114, kfactor=2400)
        assert out.tolist() == pytest.approx(expected.tolist(), rel=1e-15)
    # A unit in the string reaches the relation as the command line gives it.
    inch = demarre.solve(diameter=["16 in"], weight=3.14, angle=0, thickness=114, kfactor=2400)[0]
    assert inch == demarre.solve(diameter="16 in", weight=3.14, angle=0, thickness=114, kfactor=2400)


def test_large_arrays_split_among_threads_give_the_same_bits():
    rng = np.random.default_rng(9)
    angle = 45 * rng.random(100_000)
    angle[77_777] = 95  # invalid, far into the second thread's share
    out = demarre.solve(diameter=57, weight=3.14, angle=angle, thickness=114, kfactor=2400, errors="nan")
    assert math.isnan(out[77_777])
    for i in [0, 1, 49_999, 50_000, 99_999]:
        assert out[i] == demarre.solve(diameter=57, weight=3.14, angle=float(angle[i]), thickness=114, kfactor=2400)
    with pytest.raises(ValueError, match=r"at flat index 77777$"):
        demarre.solve(diameter=57, weight=3.14, angle=angle, thickness=114, kfactor=2400)
