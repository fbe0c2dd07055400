"""demarre-cli solve --csv against demarre.solve and the single solve: the
same rows give the very same doubles every way."""

import csv
import io
import subprocess

import demarre
from conftest import CLI
from test_solve import CASES, QUANTITIES, cli_args


def settings_args(settings):
    """The options of `settings`, without any value."""
    args = cli_args({}, settings)
    return args[1:]


def test_rows_agree_with_python_and_the_single_solve_bit_for_bit(cli_json):
    # One file per settings, each case a row; every cell holds its value as
    # the single solve takes it (units included).
    by_settings = {}
    for name, given, settings in CASES:
        by_settings.setdefault(repr(sorted(settings.items())), (settings, []))[1].append((name, given))
    for settings, cases in by_settings.values():
        text = io.StringIO()
        writer = csv.writer(text, lineterminator="\n")
        writer.writerow(["case"] + QUANTITIES)
        for name, given in cases:
            writer.writerow([name] + [str(given.get(q, "")) for q in QUANTITIES])
        done = subprocess.run([CLI, "solve", "--csv", "-", *settings_args(settings)], input=text.getvalue(),
                              capture_output=True, text=True)
        assert done.returncode == 0, done.stderr
        rows = list(csv.DictReader(io.StringIO(done.stdout)))
        assert len(rows) == len(cases)
        for row, (name, given) in zip(rows, cases):
            assert row["status"] == "", (name, row["status"])
            unknown = next(q for q in QUANTITIES if q not in given)
            answer = [v for k, v in row.items() if (k == unknown or k.startswith(unknown + "_")) and v]
            assert len(answer) == 1, (name, row)
            status, single = cli_json(*cli_args(given, settings))
            assert status == 0
            assert float(answer[0]) == single["value"] == demarre.solve(**given, **settings), name
