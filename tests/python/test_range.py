"""demarre.trajectory, range_table and immune_zone against demarre-cli range and zone."""

import math

import pytest

import demarre

GUN = dict(diameter="16 in", weight="2700 lb", muzzle="2500 ft/s", drag="1938")
CLI_GUN = ["--diameter", "16 in", "--weight", "2700 lb", "--muzzle", "2500 ft/s", "--drag", "1938"]


def test_range_table_gives_the_command_lines_rows(cli_json):
    status, out = cli_json("range", *CLI_GUN, "--ranges", "10000,20000", "--range-units", "yd",
                           "--kfactor", "2400")
    assert status == 0
    table = demarre.range_table(ranges=[10000, "20000 yd"], range_units="yd", kfactor=2400, **GUN)
    assert table["form_factor"] == out["form_factor"]
    for key in out["rows"][0]:
        assert table[key].tolist() == [row[key] for row in out["rows"]], key


def test_immune_zone_gives_the_command_lines_limits(cli_json):
    status, out = cli_json("zone", *CLI_GUN, "--range-units", "yd", "--kfactor", "2400",
                           "--belt", "12 in", "--deck", "6 in")
    assert status == 0
    zone = demarre.immune_zone("12 in", "6 in", range_units="yd", kfactor=2400, **GUN)
    for key in ("immune", "inner_limit_yd", "outer_limit_yd", "inner_strike_m_s", "outer_fall_deg"):
        assert zone[key] == out[key], key


def test_trajectory_in_vacuum_is_the_parabola():
    path = demarre.trajectory(30, diameter=100, weight=10, muzzle=300, cd=0, interval=1)
    g = 9.80665
    assert path["x_m"][-1] == pytest.approx(300 ** 2 * math.sin(math.radians(60)) / g, rel=1e-9)
    assert path["y_m"][-1] == pytest.approx(0, abs=1e-6)
    assert path["time_s"][1] == 1


def test_bad_values_are_named():
    with pytest.raises(ValueError, match="muzzle velocity must be positive"):
        demarre.range_table(ranges=[1000], diameter=406, weight=1225, muzzle=0, drag="G1")
    with pytest.raises(ValueError, match="past the maximum range"):
        demarre.range_table(ranges=["100 km"], **GUN)
    with pytest.raises(TypeError, match="speed"):
        demarre.range_table(ranges=[1000], speed=3, **GUN)
