"""Invalid values, missing quantities and answers that do not exist."""

import math

import numpy as np
import pytest

import demarre

SHOT = dict(diameter=57, weight=3.14, angle=0, thickness=114, kfactor=2400)


@pytest.mark.parametrize(
    "change,message",
    [
        (dict(weight=0), r"^weight must be positive and finite \(got 0 kg\)$"),
        (dict(diameter=-5), r"^diameter must be positive and finite \(got -5 mm\)$"),
        (dict(angle=90), r"^angle must be at least 0° and below 90° \(got 90 deg\)$"),
        (dict(kfactor=math.inf), r"^kfactor must be positive and finite \(got inf\)$"),
        (dict(thickness=math.nan), r"^thickness must be positive and finite \(got nan mm\)$"),
        (dict(diameter="57 yd"), r"^diameter: unknown unit 'yd'$"),
        (dict(diameter="57kg"), r"^diameter: 'kg' is a unit of mass, not of length$"),
        (dict(kfactor="2400 m/s"), r"^kfactor: takes no unit"),
        (dict(weight="heavy"), r"^weight: 'heavy' is not a number$"),
    ],
)
def test_invalid_scalars_raise_naming_the_quantity(cli, change, message):
    given = {**SHOT, **change}
    with pytest.raises(ValueError, match=message):
        demarre.solve(**given)
    # The command line refuses the same value, with the same words.
    status, _ = cli("solve", *[f"--{k}={v}" for k, v in given.items()])
    assert status == 1
    assert math.isnan(demarre.solve(**given, errors="nan"))


def test_arrays_report_the_flat_index_of_the_first_bad_point():
    weight = np.array([[3.14, 3.14, 3.14], [3.14, 0.0, -1.0]])
    with pytest.raises(ValueError, match=r"^weight must be positive and finite \(got 0 kg\) at flat index 4$"):
        demarre.solve(**{**SHOT, "weight": weight})
    # The first bad point in C order, whichever quantity makes it bad.
    angle = np.array([[0, 0, 91], [0, 0, 0]])
    with pytest.raises(ValueError, match=r"^angle .* at flat index 2$"):
        demarre.solve(**{**SHOT, "weight": weight, "angle": angle})
    out = demarre.solve(**{**SHOT, "weight": weight}, errors="nan")
    assert np.isnan(out).tolist() == [[False, False, False], [False, True, True]]
    with pytest.raises(ValueError, match=r"^diameter: unknown unit 'yd' \(at flat index 1 of diameter\)$"):
        demarre.solve(**{**SHOT, "diameter": ["57", "3 yd"]})
    assert np.isnan(demarre.solve(**{**SHOT, "diameter": ["57", "3 yd"]}, errors="nan")).tolist() == [False, True]


def test_no_angle_is_nan_in_arrays_and_an_error_for_scalars(cli):
    given = dict(diameter=57, weight=3.14, thickness=114, kfactor=2400)
    with pytest.raises(ValueError, match="^no angle: the plate is not perforated even at 0°$"):
        demarre.solve(**given, strike=900)
    assert cli("solve", *[f"--{k}={v}" for k, v in given.items()], "--strike=900")[0] == 4
    out = demarre.solve(**given, strike=[900, 1200], errors="raise")
    assert math.isnan(out[0]) and 35 < out[1] < 36


def test_an_answer_beyond_a_double_is_nan_in_arrays_and_an_error_for_scalars():
    given = dict(diameter=57, angle=0, thickness=114, kfactor=2400)
    with pytest.raises(ValueError, match="^the weight solved does not fit a double$"):
        demarre.solve(**given, strike=1e-300)
    assert math.isnan(demarre.solve(**given, strike=[1e-300])[0])


@pytest.mark.parametrize(
    "given,error,message",
    [
        (dict(SHOT, strike=900), TypeError, r"exactly one quantity left as None, not none"),
        (dict(diameter=57, weight=3.14, angle=0, thickness=114), TypeError,
         r"exactly one quantity left as None, not 2 \(kfactor, strike\)"),
        (dict(SHOT, units="SI"), ValueError, r"^units must be metric or imperial, not 'SI'$"),
        (dict(SHOT, k_units="cgs"), ValueError, r"^k_units must be metric or imperial, not 'cgs'$"),
        (dict(SHOT, exponents=(0.75, 0, 0.5)), ValueError, r"thickness exponent must be positive and finite"),
        (dict(SHOT, exponents=(0.75, 0.7)), TypeError, r"exponents takes three numbers"),
        (dict(SHOT, obliquity_exponent=-1), ValueError, r"obliquity exponent must be positive"),
        (dict(SHOT, errors="ignore"), ValueError, r"^errors must be 'raise' or 'nan', not 'ignore'$"),
        (dict(SHOT, diameter={"a": 1}), TypeError, r"^diameter: expected a number"),
        (dict(SHOT, diameter=np.array([1 + 2j])), TypeError, r"^diameter: an array of complex128 holds no numbers$"),
    ],
)
def test_usage_errors(given, error, message):
    with pytest.raises(error, match=message):
        demarre.solve(**given)


@pytest.mark.parametrize(
    "diameter,message",
    [
        (b"57\xff", r"diameter: unknown unit '\\xff'"),
        ("57\udc80", r"diameter: '57\\udc80' is not valid Unicode text"),
        (10**400, "diameter: the number is too large for a double"),
    ],
    ids=["bytes_not_utf8", "lone_surrogate", "integer_beyond_a_double"],
)
def test_values_that_are_no_number_raise_a_value_error_saying_why(diameter, message):
    with pytest.raises(ValueError, match=message):
        demarre.solve(diameter, 3.14, 0, 114, 2400)


def test_a_missing_value_in_an_object_array_is_nan_when_asked():
    d = np.array([57, None, "57 mm"], dtype=object)
    v = demarre.solve(d, 3.14, 0, 114, 2400, errors="nan")
    assert math.isnan(v[1]) and v[0] == v[2] == demarre.solve(**SHOT)


def test_ctrl_c_interrupts_a_long_solve_promptly():
    import _thread
    import threading
    import time

    d = np.random.default_rng(1).uniform(20, 240, 16_000_000)  # new values: no remembered terms
    start = time.monotonic()
    demarre.solve(d, 3.14, 0, 114, 2400)
    whole = time.monotonic() - start
    threading.Timer(0.1, _thread.interrupt_main).start()
    start = time.monotonic()
    with pytest.raises(KeyboardInterrupt):
        demarre.solve(d, 3.14, 0, 114, 2400)
        time.sleep(5)  # where the interrupt lands when the solve does not see it
    assert time.monotonic() - start < whole / 2
