"""demarre.classic against the classic window's recorded outcomes: every
single solve in tests/reference/json.txt, as the command line recorded it."""

import json
import os

import pytest

import demarre

FIELDS = ["diameter", "weight", "angle", "thickness", "kfactor", "strike"]
REFERENCE = os.path.join(os.path.dirname(__file__), "..", "reference", "json.txt")


def unescape(text):
    return text.encode("latin-1").decode("unicode_escape").encode("latin-1").decode("utf-8", "surrogateescape")


def recorded_cases():
    with open(REFERENCE, encoding="utf-8") as reference:
        for line in reference:
            status, stdout, _stderr, *args = line.rstrip("\n").split("\t")
            texts, ok = {}, True
            args = [unescape(a) for a in args]
            i = 0
            while i < len(args):
                name, eq, value = args[i].partition("=")
                if name == "--json":
                    i += 1
                    continue
                if name[2:] not in FIELDS or name[2:] in texts:
                    ok = False  # a usage error: no Go at all
                    break
                if not eq:
                    i += 1
                    value = args[i] if i < len(args) else None
                texts[name[2:]] = value
                i += 1
            # (A case whose --json was taken as a field's text printed no JSON.)
            if ok and int(status) != 2 and stdout.startswith("{") and None not in texts.values():
                yield int(status), json.loads(unescape(stdout)), texts


def test_every_recorded_go():
    cases = list(recorded_cases())
    assert len(cases) > 1000
    for status, out, texts in cases:
        outcome = demarre.classic(**{f: texts.get(f, "") for f in FIELDS})
        if status == 0:
            assert outcome[out["solved"]] == out["text"] and outcome["failed"] is None, texts
            assert outcome["status"] == ""
        elif status == 1:
            assert outcome["status"] == out["error"] and outcome["failed"] == out["field"], texts
        else:  # the gate: nothing solved, nothing failed
            assert outcome["failed"] is None, texts
            assert all(outcome[f] == texts.get(f, "") for f in FIELDS), texts


@pytest.mark.parametrize(
    "texts,changed,status,failed",
    [
        ({}, {"strike": "973.8"}, "", None),
        ({"diameter": "240", "weight": "0.2", "thickness": "300", "kfactor": "", "strike": "200"},
         {"kfactor": "  21"}, "", None),
        ({"diameter": "300"}, {}, "Diameter error", "diameter"),
        ({"kfactor": "", "strike": ""}, {}, "", None),
    ],
)
def test_window_outcomes(texts, changed, status, failed):
    given = {**dict(diameter="57", weight="3.14", angle="0", thickness="114", kfactor="2400", strike=""), **texts}
    outcome = demarre.classic(**given)
    assert outcome == {**given, **changed, "status": status, "failed": failed}
