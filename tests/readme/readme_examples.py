#!/usr/bin/env python3
"""Runs every `$ demarre-cli ...` example in README.md and compares its output.

usage: readme_examples.py README.md BIN_DIR [EMULATOR...]

An example is a line starting with `$ ` inside a ```sh block (continued by a
trailing backslash); the lines under it, up to the next `$ ` or the block's
end, are what it prints. A trailing `   # ...` on such a line is a remark for
the reader (`# on standard error, exit 1`) and is not compared. Standard
output and standard error are compared together as a set of lines, since the
README shows them in the order a terminal happens to show them. Commands run
in the README's folder with BIN_DIR first on PATH, so `examples/...` resolves.
"""

import os
import re
import shlex
import subprocess
import sys

REMARK = re.compile(r"\s{2,}# .*$")


def examples(text):
    """(line number, command, expected lines) for each example."""
    found = []
    in_block = False
    current = None
    lines = text.splitlines()
    i = 0
    while i < len(lines):
        line = lines[i]
        stripped = line.strip()
        if stripped.startswith("```"):
            if current:
                found.append(current)
                current = None
            in_block = not in_block and stripped == "```sh"
            i += 1
            continue
        if in_block and stripped.startswith("$ "):
            if current:
                found.append(current)
            start = i + 1
            command = stripped[2:]
            while command.endswith("\\"):
                i += 1
                command = command[:-1] + " " + lines[i].strip()
            current = (start, command, [])
            indent = len(line) - len(line.lstrip())
        elif in_block and current:
            current[2].append(REMARK.sub("", line[indent:].rstrip()))
        i += 1
    return found


def main():
    readme, bin_dir = sys.argv[1], os.path.abspath(sys.argv[2])
    # A cross build's demarre-cli runs under the emulator given after the
    # folder (qemu-user), through a shell function of the same name.
    emulator = sys.argv[3:]
    prelude = ""
    if emulator:
        program = shlex.quote(os.path.join(bin_dir, "demarre-cli"))
        prelude = "demarre-cli() { " + " ".join(map(shlex.quote, emulator)) + " " + program + ' "$@"; }\n'
    with open(readme, encoding="utf-8") as f:
        text = f.read()
    env = dict(os.environ, PATH=bin_dir + os.pathsep + os.environ.get("PATH", ""))
    cases = [e for e in examples(text) if e[1].startswith("demarre-cli")]
    if not cases:
        print("no demarre-cli examples found in " + readme)
        return 1
    failures = 0
    for line, command, expected in cases:
        run = subprocess.run(["bash", "-o", "pipefail", "-c", prelude + command], cwd=os.path.dirname(os.path.abspath(readme)),
                             env=env, capture_output=True, text=True, timeout=300)
        got = [l.rstrip() for l in (run.stdout + run.stderr).splitlines()]
        want = [l.rstrip() for l in expected]
        if sorted(got) != sorted(want):
            failures += 1
            print(f"README.md:{line}: {command}\n  expected:\n    " + "\n    ".join(want) +
                  "\n  got:\n    " + "\n    ".join(got))
    print(f"{len(cases) - failures} of {len(cases)} README examples print what the README shows")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
