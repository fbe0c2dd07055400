#!/usr/bin/env python3
"""Writes the reference outputs of demarre-cli that reference_test replays.

The replays detect change, not error: what is recorded here is what the
program answered, right or wrong, not what it should answer.

    tests/reference/generate.py build/cli/demarre-cli

Run once, from a build whose behaviour is the one to keep. It draws a fixed
set of single solves (six field texts each: valid, boundary, out of range,
malformed, blank, gate stops, exponents, odd spacing), runs each in plain and
--json form, and records the exact standard output, standard error and exit
status. It also writes the batch inputs batches/*.csv (a large mixed table and
small files of each shape) and keeps the exact output of --csv - on each.

File format of single.txt and json.txt, one case per line, tab-separated:
    exit  stdout  stderr  arg...
each text escaped: backslash, tab, LF and CR as \\\\ \\t \\n \\r, any other byte
outside printable ASCII as \\xHH. batches.txt: name, exit, escaped stderr;
the output is batches/NAME.out, byte for byte.
"""

import os
import random
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
FIELDS = ["diameter", "weight", "angle", "thickness", "kfactor", "strike"]
RANGES = {
    "diameter": (20, 240),
    "weight": (0.2, 200),
    "angle": (0, 45),
    "thickness": (20, 300),
    "kfactor": (2000, 3000),
    "strike": (200, 1200),
}


def escape(data: bytes) -> str:
    out = []
    for b in data:
        if b == 0x5C:
            out.append("\\\\")
        elif b == 0x09:
            out.append("\\t")
        elif b == 0x0A:
            out.append("\\n")
        elif b == 0x0D:
            out.append("\\r")
        elif 0x20 <= b < 0x7F:
            out.append(chr(b))
        else:
            out.append("\\x%02x" % b)
    return "".join(out)


def typed(rng, low, high):
    """A value in range as a person types it."""
    value = rng.uniform(low, high)
    return "%.*f" % (rng.choice([0, 0, 1, 1, 2, 3]), value)


def boundary_texts(name):
    low, high = RANGES[name]
    texts = [repr(low) if isinstance(low, float) else str(low), str(high)]
    for v in (low, high):
        texts += ["%.10g" % (v * (1 - 1e-9)) if v else "-0.000000001",
                  "%.10g" % (v * (1 + 1e-9)) if v else "0.000000001"]
    texts += ["%de0" % high if isinstance(high, int) else "%ge0" % high]
    return texts


MALFORMED = ["abc", "1..2", "1e", "e5", ".", "+.", "-", "+", "--5", "1 ", "5x",
             "\t5", "0x10", "inf", "nan", "NaN", "1,5", "1e5000", "1e-5000",
             "1e+", "1.2.3", "١٢", "5 0", " +57", "57.", ".5e2", "1_000"]
BLANKS = ["", " ", "   "]


def exponent_form(rng, text):
    """The same number written with an exponent."""
    try:
        value = float(text)
    except ValueError:
        return text
    shift = rng.choice([-2, -1, 1, 2, 3])
    mantissa = value / (10 ** shift)
    letter = rng.choice("eE")
    sign = "+" if shift > 0 and rng.random() < 0.5 else ""
    return "%r%s%s%d" % (mantissa, letter, sign, shift)


def spaced(rng, text):
    choice = rng.randrange(4)
    if choice == 0:
        return " " * rng.randint(1, 4) + text
    if choice == 1:
        return text + " "
    if choice == 2:
        return "0" * rng.randint(1, 3) + text
    return "+" + text


def draw_case(rng):
    """Six optional texts."""
    texts = {name: typed(rng, *RANGES[name]) for name in FIELDS}
    # Which of thickness, K factor and strike to leave blank: usually one.
    solvable = ["thickness", "kfactor", "strike"]
    roll = rng.random()
    if roll < 0.8:
        blank = [rng.choice(solvable)]
    elif roll < 0.9:
        blank = rng.sample(solvable, 2)
    elif roll < 0.95:
        blank = solvable[:]
    else:
        blank = []
    for name in blank:
        texts[name] = rng.choice([None, None, "", " ", "  "])
    # Then disturb a field or two.
    for _ in range(rng.choice([0, 0, 1, 1, 2])):
        name = rng.choice(FIELDS)
        kind = rng.randrange(8)
        low, high = RANGES[name]
        if kind == 0:
            texts[name] = rng.choice(boundary_texts(name))
        elif kind == 1:
            texts[name] = "%g" % rng.choice([low - rng.uniform(0.001, 50), high + rng.uniform(0.001, 500),
                                             -rng.uniform(0, 100), 0, 1e300])
        elif kind == 2:
            texts[name] = rng.choice(MALFORMED)
        elif kind == 3:
            texts[name] = rng.choice(BLANKS + [None])
        elif kind == 4 and texts[name]:
            texts[name] = exponent_form(rng, texts[name])
        elif kind == 5 and texts[name]:
            texts[name] = spaced(rng, texts[name])
        elif kind == 6:
            texts[name] = typed(rng, low, high) + "0" * rng.randint(1, 25)
        else:
            texts[name] = "%.17g" % rng.uniform(low, high)
    return texts


def fixed_cases():
    """Hand-picked cases, then the defaults of the window."""
    defaults = {"diameter": "57", "weight": "3.14", "angle": "0", "thickness": "114",
                "kfactor": "2400", "strike": None}
    cases = [dict(defaults)]
    cases.append(dict(defaults, thickness=None, strike="973.8"))
    cases.append(dict(defaults, kfactor=None, strike="973.8"))
    cases.append({"diameter": "240", "weight": "0.2", "angle": "0", "thickness": "300",
                  "kfactor": None, "strike": "200"})
    for name in FIELDS:
        for text in boundary_texts(name) + MALFORMED + BLANKS + [None]:
            cases.append(dict(defaults, **{name: text}))
    return cases


def arguments(texts, rng):
    args = []
    names = [n for n in FIELDS if texts[n] is not None]
    if rng.random() < 0.2:
        rng.shuffle(names)
    for name in names:
        if rng.random() < 0.15:
            args.append("--%s=%s" % (name, texts[name]))
        else:
            args += ["--" + name, texts[name]]
    return args


USAGE = [
    ["--help"],
    ["--nonsense", "1"],
    ["57"],
    ["--diameter"],
    ["--diameter", "57", "--diameter", "58"],
    ["--csv", "x.csv", "--diameter", "57"],
    ["--csv", "x.csv", "--json"],
    ["-d", "57"],
]


def csv_cell(text):
    if any(ch in text for ch in ',"\r\n'):
        return '"' + text.replace('"', '""') + '"'
    return text


def write_batches(rng):
    """The batch inputs: a large mixed table, then small files of each shape."""
    folder = os.path.join(HERE, "batches")
    os.makedirs(folder, exist_ok=True)

    def table(rows, header, end="\n", bom=False, extra=None):
        lines = [",".join(header)]
        for r in range(rows):
            texts = draw_case(rng)
            cells = []
            for column in header:
                key = column.strip().lower()
                if key in texts:
                    cells.append(csv_cell(texts[key] or ""))
                else:
                    cells.append(csv_cell(extra(r) if extra else "row %d" % r))
            lines.append(",".join(cells))
        return ("\ufeff" if bom else "") + end.join(lines) + end

    files = {
        "mixed_lf": table(3000, ["name"] + FIELDS),
        "reordered_crlf": table(500, ["Strike", "gun", "THICKNESS", "diameter", " weight ",
                                      "angle", "kfactor", "note"], end="\r\n",
                                extra=lambda r: rng.choice(["", "a, b", 'say "hi"', "two\nlines",
                                                            "plain"])),
        "bom_no_strike_column": table(200, ["diameter", "weight", "angle", "thickness",
                                            "kfactor"], bom=True),
        "short_rows": "gun,diameter,weight,angle,thickness,kfactor,strike\n"
                      "a,57,3.14,0,114,2400\nb,57,3.14,0,114\nc,57\nd\n"
                      "e,57,3.14,0,,2400,973.8\n",
        "cr_only": "diameter,weight,angle,thickness,kfactor,strike\r57,3.14,0,114,2400,\r"
                   "57,3.14,0,,2400,973.8\r",
        "status_column": "diameter,weight,angle,thickness,kfactor,strike,status\n"
                         "57,3.14,0,114,2400,,\n300,3.14,0,114,2400,,old\n",
        "blank_lines": "diameter,weight,angle,thickness,kfactor,strike\n"
                       "57,3.14,0,114,2400,\n\n57,3.14,0,,2400,973.8\n\n",
        "long_row": "diameter,weight,angle,thickness,kfactor,strike\n"
                    "57,3.14,0,114,2400,,extra\n57,3.14,0,,2400,973.8\n",
        "no_diameter_column": "weight,angle,thickness,kfactor,strike\n"
                              "3.14,0,114,2400,\n",
        "unclosed_quote": "diameter,weight,angle,thickness,kfactor,strike\n"
                          "57,3.14,0,114,2400,\n\"57,3.14,0,114,2400,\n",
        "empty": "",
        "no_known_column": "a,b\n1,2\n",
    }
    for name, text in files.items():
        with open(os.path.join(folder, name + ".csv"), "wb") as f:
            f.write(text.encode("utf-8"))


def run(cli, args, stdin=b""):
    done = subprocess.run([cli] + args, input=stdin, capture_output=True)
    return done.returncode, done.stdout, done.stderr


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: generate.py PATH/TO/demarre-cli")
    cli = os.path.abspath(sys.argv[1])
    rng = random.Random(20250801)
    cases = fixed_cases()
    while len(cases) < 2400:
        cases.append(draw_case(rng))
    arglists = [arguments(c, rng) for c in cases] + USAGE

    for name, extra in (("single.txt", []), ("json.txt", ["--json"])):
        with open(os.path.join(HERE, name), "w", encoding="ascii", newline="\n") as out:
            for args in arglists:
                full = args + extra
                status, stdout, stderr = run(cli, full)
                cells = [str(status), escape(stdout), escape(stderr)]
                cells += [escape(a.encode()) for a in full]
                out.write("\t".join(cells) + "\n")

    write_batches(rng)
    batches = sorted(f[:-4] for f in os.listdir(os.path.join(HERE, "batches")) if f.endswith(".csv"))
    with open(os.path.join(HERE, "batches.txt"), "w", encoding="ascii", newline="\n") as index:
        for name in batches:
            with open(os.path.join(HERE, "batches", name + ".csv"), "rb") as f:
                data = f.read()
            status, stdout, stderr = run(cli, ["--csv", "-"], data)
            with open(os.path.join(HERE, "batches", name + ".out"), "wb") as f:
                f.write(stdout)
            index.write("%s\t%d\t%s\n" % (name, status, escape(stderr)))


if __name__ == "__main__":
    main()
