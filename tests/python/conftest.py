"""Shared fixtures of the Python module's tests: the module under test and
the command line it must agree with (both from the build tree, via ctest)."""

import json
import os
import subprocess

import pytest

CLI = os.environ.get("DEMARRE_CLI")


@pytest.fixture(scope="session")
def cli():
    """Runs `demarre-cli ARGS...`; returns (exit status, stdout)."""
    if not CLI:
        pytest.fail("DEMARRE_CLI is not set: run these tests through ctest")

    def run(*args):
        done = subprocess.run([CLI, *args], capture_output=True, text=True)
        return done.returncode, done.stdout

    return run


@pytest.fixture(scope="session")
def cli_json(cli):
    """Runs `demarre-cli ARGS... --json`; returns (exit status, the object)."""

    def run(*args):
        status, out = cli(*args, "--json")
        return status, json.loads(out)

    return run
