"""The web page in headless Chromium, against demarre-cli's answers.

Usage: page_test.py DIST DEMARRE_CLI EXAMPLES [--screenshots DIR]

Serves DIST on 127.0.0.1 (python3 -m http.server) and drives the page with
Selenium. ctest runs it in a network namespace of its own with only the
loopback up (DEMARRE_WEB_OFFLINE=1 says so, and the test checks it), so the
page is shown to need nothing from outside. The arguments demarre-cli gets
are written here from each case, not read from the page, so a page that
built the wrong command would not answer the same.

Numbers are compared within 1e-15 relative (the engine's long double is x87
extended on x86-64 and binary128 in WebAssembly); the largest difference met
must not exceed what the page's About tab states, and is printed with the
load time. With --screenshots DIR it also writes a screenshot of each tab.
"""
import csv
import io
import json
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import unittest

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

DIST, CLI, EXAMPLES = (os.path.abspath(a) for a in sys.argv[1:4])
SCREENSHOTS = sys.argv[sys.argv.index("--screenshots") + 1] if "--screenshots" in sys.argv else None
# The largest relative difference allowed between a number of the page and
# demarre-cli's, by tab. A fit with two free exponents solves a least-squares
# problem whose conditioning multiplies a last bit of its logarithms. A range integrates a
# trajectory to a tolerance of
# 1e-10 with the C library's double exp, pow and trigonometry, which differ
# between the two in a last bit now and then; the step sizes, and the
# elevation found for a range, follow.
RELATIVE = {"solve": 1e-15, "sweep": 1e-15, "rows": 1e-15, "fit": 5e-14, "range": 1e-7}
QUANTITIES = ["diameter", "weight", "angle", "thickness", "kfactor", "strike"]
METRIC_UNITS = {"diameter": "mm", "weight": "kg", "angle": "deg", "thickness": "mm", "kfactor": "", "strike": "m/s"}
IMPERIAL_UNITS = {"diameter": "in", "weight": "lb", "angle": "deg", "thickness": "in", "kfactor": "", "strike": "ft/s"}

# Solve cases: the page's fields (values as typed), the settings, the one
# solved. The CLI gets each value with its row's unit, as the page's
# controls say it is meant.
SOLVE_CASES = [
    ({"diameter": "57", "weight": "3.14", "angle": "0", "thickness": "114", "kfactor": "2400"}, {}, "strike"),
    ({"diameter": "57", "weight": "3.14", "angle": "0", "kfactor": "2400", "strike": "973.8"}, {}, "thickness"),
    ({"diameter": "57", "weight": "3.14", "thickness": "114", "kfactor": "2400", "strike": "1200"}, {}, "angle"),
    ({"diameter": "16 in", "weight": "2700 lb", "angle": "0", "thickness": "12 in", "strike": "2500 ft/s"},
     {"units": "imperial"}, "kfactor"),
    ({"diameter": "16", "weight": "2700", "angle": "0", "thickness": "12", "strike": "2500"},
     {"units": "imperial", "k-units": "metric"}, "kfactor"),
    ({"weight": "6.8", "angle": "20", "thickness": "100", "kfactor": "2400", "strike": "850"}, {}, "diameter"),
    ({"diameter": "120", "angle": "10", "thickness": "150", "kfactor": "2200", "strike": "700"}, {}, "weight"),
    ({"diameter": "75", "weight": "6.8", "angle": "30", "thickness": "80", "kfactor": "2400"},
     {"exp-d": "0.8", "exp-b": "0.65", "exp-m": "0.55", "exp-a": "1.5"}, "strike"),
    ({"diameter": "300", "weight": "400", "angle": "60", "thickness": "500", "kfactor": "1800"}, {}, "strike"),
    ({"diameter": "2.2e1", "weight": "1.5e-1", "angle": "0.3 rad", "thickness": "3 cm", "kfactor": "2100"},
     {}, "strike"),
]
SETTINGS = {"units": "metric", "k-units": "", "exp-d": "0.75", "exp-b": "0.7", "exp-m": "0.5", "exp-a": "1"}

# Sweeps: the settings' values and vary fields of the Sweep tab.
SWEEP_CASES = [
    {"vary1-q": "strike", "vary1": "500:900:50", "vary2-q": "angle", "vary2": "0,30,60", "solve": "thickness"},
    {"vary1-q": "strike", "vary1": "2100,1800,1600", "vary2-q": "angle", "vary2": "5,13,26", "paired": "1",
     "units": "imperial", "diameter": "16", "weight": "2700", "kfactor": "1500", "solve": "thickness"},
    {"vary1-q": "angle", "vary1": "0:85:5", "vary2-q": "", "strike": "900", "solve": "thickness"},
    {"vary1-q": "weight", "vary1": "1,2,5,10,0", "vary2-q": "", "solve": "strike"},
]

RANGE_DEFAULTS = {"r-diameter": "16 in", "r-weight": "2700 lb", "r-muzzle": "2500 ft/s", "r-drag": "1938",
                  "r-form": "1", "r-ranges": "5000:35000:5000", "r-range-units": "yd", "r-kfactor": "2400",
                  "r-belt": "12 in", "r-deck": "6 in"}
RANGE_CASES = [
    {},
    {"units": "imperial", "k-units": "metric", "r-belt": "8", "r-deck": "4", "r-ranges": "10000:30000:10000"},
    {"r-diameter": "203 mm", "r-weight": "118 kg", "r-muzzle": "760", "r-drag": "KD8", "r-form": "0.9",
     "r-ranges": "4,8,12,16", "r-range-units": "km", "r-kfactor": "2200", "r-belt": "150", "r-deck": "75"},
]


def cli(*args):
    run = subprocess.run([CLI, *args], capture_output=True)
    return run.returncode, run.stdout, run.stderr.decode()


def with_unit(text, unit):
    text = text.strip()
    return f"{text} {unit}" if unit and re.search(r"[0-9.]$", text) else text


def settings_args(settings):
    s = {**SETTINGS, **settings}
    args = ["--units", s["units"], "--exponents", f"{s['exp-d']},{s['exp-b']},{s['exp-m']}",
            "--obliquity-exponent", s["exp-a"]]
    if s["k-units"]:
        args += ["--k-units", s["k-units"]]
    return args


def given_args(values, settings, leave_out):
    units = IMPERIAL_UNITS if settings.get("units") == "imperial" else METRIC_UNITS
    args = []
    for q in QUANTITIES:
        if q not in leave_out:
            args += ["--" + q, with_unit(values.get(q, ""), units[q])]
    return args


def warnings_of(err):
    return [re.sub(r"^demarre-cli( \w+)?: warning: ", "", l) for l in err.split("\n") if " warning: " in l]


def message_of(err):
    lines = []
    for l in err.split("\n"):
        if l.startswith("Usage") or l.startswith("Run with --help"):
            break
        if l and " warning: " not in l:
            lines.append(re.sub(r"^demarre-cli( \w+)?: ", "", l))
    return "\n".join(lines)


def number(text):
    try:
        return float(text)
    except ValueError:
        return None


class Page(unittest.TestCase):
    # By tab: the largest relative difference met between a number of the
    # page and demarre-cli's, the numbers compared, and those not equal.
    largest = {tab: 0.0 for tab in RELATIVE}
    compared = {tab: 0 for tab in RELATIVE}
    differing = {tab: [] for tab in RELATIVE}

    @classmethod
    def setUpClass(cls):
        with socket.socket() as s:
            s.bind(("127.0.0.1", 0))
            cls.port = s.getsockname()[1]
        cls.server = subprocess.Popen(
            [sys.executable, "-m", "http.server", str(cls.port), "--bind", "127.0.0.1", "--directory", DIST],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(200):  # the server takes a moment to listen
            try:
                socket.create_connection(("127.0.0.1", cls.port), timeout=0.1).close()
                break
            except OSError:
                time.sleep(0.05)
        cls.profile = tempfile.mkdtemp(prefix="demarre-chromium-")
        options = webdriver.ChromeOptions()
        for flag in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update", "--disable-sync",
                     "--allow-file-access-from-files", "--user-data-dir=" + cls.profile, "--window-size=1100,1000"):
            options.add_argument(flag)
        options.binary_location = "/usr/bin/chromium"
        cls.downloads = os.path.join(cls.profile, "downloads")
        options.add_experimental_option("prefs", {"download.default_directory": cls.downloads})
        cls.browser = webdriver.Chrome(options=options, service=Service("/usr/bin/chromedriver"))
        cls.url = f"http://127.0.0.1:{cls.port}/index.html"

    @classmethod
    def tearDownClass(cls):
        cls.browser.quit()
        cls.server.terminate()
        cls.server.wait()
        shutil.rmtree(cls.profile, ignore_errors=True)
        for tab in RELATIVE:
            print(f"\n{tab}: {cls.compared[tab]} numbers compared with demarre-cli's, "
                  f"{len(cls.differing[tab])} differ, the largest by {cls.largest[tab]:.3g} relative", file=sys.stderr)
            for where, page, theirs in cls.differing[tab][:10]:
                print(f"  {where}: page {page}, demarre-cli {theirs}", file=sys.stderr)

    # --- helpers -----------------------------------------------------------

    def open(self, state=None):
        """Loads the page with `state` in its address; waits for the first answer."""
        url = self.url + ("#" + "&".join(f"{k}={v}" for k, v in self.encode(state).items()) if state else "")
        self.browser.get("about:blank")
        self.browser.get(url)
        WebDriverWait(self.browser, 30).until(lambda b: b.execute_script("return window.demarreReady !== undefined"))

    @staticmethod
    def encode(state):
        from urllib.parse import quote
        return {k: quote(v, safe="") for k, v in state.items()}

    def js(self, script, *args):
        return self.browser.execute_script(script, *args)

    def text(self, element_id):
        return self.js("return document.getElementById(arguments[0]).textContent", element_id)

    def close_enough(self, page, cli_text, where, tab, absolute=False):
        """A number of the page against the CLI's: within RELATIVE[tab],
        relative to the larger, or, for a number that is itself a relative
        difference (a fit's residual), as it stands."""
        a, b = number(page), number(cli_text)
        if a is None or b is None:
            self.assertEqual(page, cli_text, where)
            return
        Page.compared[tab] += 1
        if a == b:
            return
        Page.differing[tab].append((where, page, cli_text))
        difference = abs(a - b) / (1 if absolute else max(abs(a), abs(b)))
        Page.largest[tab] = max(Page.largest[tab], difference)
        self.assertLessEqual(difference, RELATIVE[tab], f"{where}: page {page}, demarre-cli {cli_text}")

    def same_text(self, page_text, cli_text, where, tab):
        """Texts equal but for their numbers, which are close_enough; the
        relative difference of the working's check (rounding noise, below
        1e-15 either way) is only held to that."""
        split = r"(-?[0-9]+(?:\.[0-9]+)?(?:e[-+]?[0-9]+)?)"
        page_parts, cli_parts = re.split(split, page_text), re.split(split, cli_text)
        self.assertEqual(len(page_parts), len(cli_parts), f"{where}:\n{page_text}\n---\n{cli_text}")
        for i, (p, c) in enumerate(zip(page_parts, cli_parts)):
            if i % 2 == 0:
                self.assertEqual(p, c, f"{where}:\n{page_text}\n---\n{cli_text}")
            elif page_parts[i - 1].endswith("relative difference "):
                self.assertLess(max(abs(float(p)), abs(float(c))), 1e-15, where)
            else:
                self.close_enough(p, c, where, tab)

    def same_csv(self, page_text, cli_text, where, tab):
        page_rows = list(csv.reader(page_text.splitlines()))
        cli_rows = list(csv.reader(cli_text.splitlines()))
        absolute = [name == "relative_residual" for name in (cli_rows[0] if cli_rows else [])]
        self.assertEqual(len(page_rows), len(cli_rows), where)
        for i, (p, c) in enumerate(zip(page_rows, cli_rows)):
            self.assertEqual(len(p), len(c), f"{where}, row {i}")
            for j, (pc, cc) in enumerate(zip(p, c)):
                self.close_enough(pc, cc, f"{where}, row {i} column {j}", tab, i > 0 and j < len(absolute) and absolute[j])

    def table_text(self, table_id):
        """A shown table back as CSV text."""
        rows = self.js("""return [...document.getElementById(arguments[0]).rows]
                          .map((r) => [...r.cells].map((c) => c.textContent));""", table_id)
        out = io.StringIO()
        csv.writer(out, lineterminator="\n").writerows(rows)
        return out.getvalue()

    def drop(self, zone_id, name, data):
        """Drops a file holding `data` (bytes) on the zone, as a user would."""
        self.js("""const [zone, name, bytes] = arguments;
                   const transfer = new DataTransfer();
                   transfer.items.add(new File([new Uint8Array(bytes)], name, {type: 'text/csv'}));
                   zone.dispatchEvent(new DragEvent('drop', {dataTransfer: transfer, bubbles: true}));""",
                self.browser.find_element(By.ID, zone_id), name, list(data))

    # --- Solve ---------------------------------------------------------------

    def test_typing_the_classic_defaults_answers_at_once(self):
        self.open()
        for q in QUANTITIES[:5]:  # the strike, solved for, is the page's to write
            self.browser.find_element(By.ID, "v-" + q).clear()
        self.assertNotEqual(self.text("result"), "strike 973.836 m/s")
        for q, typed in zip(QUANTITIES, ["57", "3.14", "0", "114", "2400"]):
            self.browser.find_element(By.ID, "v-" + q).send_keys(typed)
        self.assertEqual(self.text("result"), "strike 973.836 m/s")
        self.assertEqual(self.browser.find_element(By.ID, "v-strike").get_attribute("value"), "973.836")
        # The address keeps the inputs: a fresh load of it answers the same.
        link = self.browser.current_url
        self.browser.get("about:blank")
        self.browser.get(link)
        WebDriverWait(self.browser, 30).until(lambda b: b.execute_script("return window.demarreReady !== undefined"))
        self.assertEqual(self.text("result"), "strike 973.836 m/s")

    def test_solve_answers_as_demarre_cli(self):
        for values, settings, solved in SOLVE_CASES:
            with self.subTest(values=values, settings=settings, solved=solved):
                self.open({**{q: "" for q in QUANTITIES}, **values, **settings, "solve": solved})
                args = ["solve", *settings_args(settings), *given_args(values, settings, [solved])]
                status, out, err = cli(*args, "--working")
                self.assertEqual(status, 0, err)
                lines = out.decode().split("\n")
                self.assertEqual(self.text("result"), lines[0])
                self.same_text(self.text("working"), "\n".join(lines[1:]).rstrip(), f"working {values}", "solve")
                self.assertEqual(self.text("warnings"), "\n".join(warnings_of(err)))
                _, json_out, _ = cli(*args, "--json")
                page_value = self.js("return document.getElementById('result').dataset.value")
                self.close_enough(page_value, repr(json.loads(json_out)["value"]), f"solve {values}", "solve")
                self.assertEqual(json.loads(self.js("return document.getElementById('solve-command').dataset.args")),
                                 args)

    def test_a_bad_value_shows_the_message_and_no_stale_answer(self):
        cases = [("weight", "3,14"), ("weight", "abc"), ("diameter", "-5"), ("angle", "95"), ("kfactor", "12 mm"),
                 ("exp-d", "0.75x")]
        for field, typed in cases:
            with self.subTest(field=field, typed=typed):
                self.open()
                self.assertEqual(self.text("result"), "strike 973.836 m/s")
                element = self.browser.find_element(By.ID, field if field.startswith("exp") else "v-" + field)
                element.clear()
                element.send_keys(typed)
                values = {**{q: v for q, v in zip(QUANTITIES, ["57", "3.14", "0", "114", "2400"])}}
                settings = {}
                if field.startswith("exp"):
                    settings[field] = typed
                else:
                    values[field] = typed
                status, _, err = cli("solve", *settings_args(settings), *given_args(values, settings, ["strike"]))
                self.assertNotEqual(status, 0)
                self.assertEqual(self.text("result"), message_of(err))
                self.assertIn("error", self.js("return document.getElementById('result').className"))
                self.assertEqual(self.text("working"), "")
                self.assertEqual(self.browser.find_element(By.ID, "v-strike").get_attribute("value"), "")
                self.assertIsNone(self.js("return document.getElementById('result').dataset.value ?? null"))

    # --- Sweep ---------------------------------------------------------------

    def test_sweep_table_chart_and_csv_as_demarre_cli(self):
        for case in SWEEP_CASES:
            with self.subTest(case=case):
                values = {q: case.get(q, v) for q, v in zip(QUANTITIES, ["57", "3.14", "0", "114", "2400", ""])}
                solved = case.get("solve", "strike")
                settings = {k: v for k, v in case.items() if k in SETTINGS}
                self.open({**values, **settings, **{k: v for k, v in case.items() if k not in values},
                           "solve": solved, "tab": "sweep"})
                args = ["sweep", *settings_args(settings),
                        *given_args(values, settings, [solved, case["vary1-q"], case["vary2-q"]]),
                        "--vary", f"{case['vary1-q']}={case['vary1']}"]
                if case["vary2-q"]:
                    args += ["--vary", f"{case['vary2-q']}={case['vary2']}"]
                if case.get("paired"):
                    args.append("--zip")
                status, out, err = cli(*args)
                self.assertEqual(status, 0, err)
                self.same_csv(self.table_text("sweep-table"), out.decode(), f"sweep {case}", "sweep")
                page_bytes = bytes(self.js("return Array.from(sweepBytes)"))
                self.assertEqual(page_bytes, out, f"sweep CSV {case}")
                self.assertEqual(self.text("sweep-warnings"), "\n".join(warnings_of(err)))
                self.assertEqual(self.js("return document.querySelectorAll('#sweep-chart canvas').length"), 1)

    # --- Rows ----------------------------------------------------------------

    ROWS_CASES = [
        ("shells.csv", None, {"units": "imperial"}),
        ("range-table-16in.csv", None, {"units": "imperial"}),
        # Line ends kept, quoted cells, a row wider than the header, a cell
        # that is not a value, a k_convention column, a blank line.
        ("mixed.csv", b'name,diameter,weight,angle,thickness,kfactor,strike,k_convention,note\r\n'
                      b'"a, quoted",57,3.14,0,114,2400,,,x\r\n'
                      b'\r\n'
                      b'b,57 mm,3140 g,,,2400,973.8,metric,"say ""hi"""\r\n'
                      b'c,16in,2700lb,10,,1500,2500 ft/s,imperial,\r\n'
                      b'd,abc,3.14,0,114,2400,,,\r\n'
                      b'e,57,3.14,0,114,,,,,extra\r\n'
                      b'f,57,3.14,89,114,2400,500,,\r\n', {}),
        ("lone-cr.csv", b"diameter,weight,thickness,strike\r57,3.14,114,973.8\r75,6.8,,800\r", {"k-units": "imperial"}),
    ]

    def test_a_csv_dropped_in_comes_back_as_solve_csv_writes_it(self):
        for name, data, settings in self.ROWS_CASES:
            with self.subTest(name=name, settings=settings):
                if data is None:
                    with open(os.path.join(EXAMPLES, name), "rb") as f:
                        data = f.read()
                self.open({**settings, "tab": "rows"})
                self.drop("rows-drop", name, data)
                WebDriverWait(self.browser, 30).until(lambda b: b.execute_script("return rowsBytes !== null"))
                page_bytes = bytes(self.js("return Array.from(rowsBytes)"))
                with tempfile.NamedTemporaryFile(suffix=".csv") as f:
                    f.write(data)
                    f.flush()
                    status, out, err = cli("solve", "--csv", f.name, *settings_args(settings), "--jobs", "1")
                self.assertEqual(status, 0, err)
                # Where not byte-equal, the numbers that differ are listed first.
                self.same_csv(page_bytes.decode(), out.decode(), f"rows {name}", "rows")
                self.assertEqual(page_bytes, out, f"rows {name}")

    def test_a_csv_chosen_with_the_file_input_is_solved_too(self):
        self.open({"units": "imperial", "tab": "rows"})
        path = os.path.join(EXAMPLES, "shells.csv")
        self.browser.find_element(By.ID, "rows-file").send_keys(path)
        WebDriverWait(self.browser, 30).until(lambda b: b.execute_script("return rowsBytes !== null"))
        _, out, _ = cli("solve", "--csv", path, *settings_args({"units": "imperial"}), "--jobs", "1")
        self.assertEqual(bytes(self.js("return Array.from(rowsBytes)")), out)

    def test_a_file_that_is_not_a_table_is_refused_with_the_message(self):
        self.open({"tab": "rows"})
        self.drop("rows-drop", "bad.csv", b"gun,calibre\nx,1\n")
        WebDriverWait(self.browser, 30).until(lambda b: b.execute_script(
            "return document.getElementById('rows-message').textContent !== ''"))
        with tempfile.NamedTemporaryFile(suffix=".csv") as f:
            f.write(b"gun,calibre\nx,1\n")
            f.flush()
            status, _, err = cli("solve", "--csv", f.name, *settings_args({}), "--jobs", "1")
        self.assertEqual(status, 1)
        self.assertEqual(self.text("rows-message"), message_of(err).replace(f.name, "/tmp/rows.csv"))
        self.assertEqual(self.js("return document.getElementById('rows-table').rows.length"), 0)

    # --- Fit -----------------------------------------------------------------

    def test_fit_report_and_residuals_as_demarre_cli(self):
        path = os.path.join(EXAMPLES, "illustrative-shots.csv")
        with open(path, "rb") as f:
            data = f.read()
        for free, settings in (([], {}), (["weight"], {}), (["diameter", "thickness"], {"k-units": "imperial"})):
            with self.subTest(free=free, settings=settings):
                self.open({**settings, "tab": "fit"})
                for name in free:
                    self.browser.find_element(By.ID, "free-" + name).click()
                self.drop("fit-drop", "shots.csv", data)
                WebDriverWait(self.browser, 30).until(lambda b: b.execute_script(
                    "return document.getElementById('fit-report').textContent !== ''"))
                args = ["fit", path, *settings_args(settings)] + (["--free", ",".join(free)] if free else [])
                status, out, err = cli(*args)
                self.assertEqual(status, 0, err)
                self.assertEqual(self.text("fit-report"), out.decode().rstrip())
                with tempfile.TemporaryDirectory() as scratch:
                    residuals = os.path.join(scratch, "r.csv")
                    cli(*args, "--residuals", residuals)
                    with open(residuals) as f:
                        self.same_csv(self.table_text("fit-table"), f.read(), f"fit {free}", "fit")
                status, out, err = cli(*args, "--json")
                page = json.loads(self.js("""return run([...JSON.parse(document.getElementById('fit-report')
                                              .dataset.args), '--json']).out""").replace(FIT_PATH_IN_PAGE, path))
                mine = json.loads(out)
                for key in ("kfactor", "kfactor_standard_error"):
                    if key in mine:
                        self.close_enough(repr(page[key]), repr(mine[key]), f"fit {free} {key}", "fit")
                self.assertEqual(self.js("return document.querySelectorAll('#fit-chart canvas').length"), 1)

    # --- Range ---------------------------------------------------------------

    def test_range_table_and_zone_as_demarre_cli(self):
        for case in RANGE_CASES:
            with self.subTest(case=case):
                state = {**RANGE_DEFAULTS, **case}
                settings = {k: v for k, v in case.items() if k in SETTINGS}
                self.open({**state, "tab": "range"})
                WebDriverWait(self.browser, 60).until(lambda b: b.execute_script(
                    "return document.getElementById('zone').textContent !== ''"))
                gun = ["--diameter", state["r-diameter"], "--weight", state["r-weight"], "--muzzle", state["r-muzzle"],
                       "--drag", state["r-drag"], "--form-factor", state["r-form"],
                       "--range-units", state["r-range-units"], *settings_args(settings),
                       "--kfactor", state["r-kfactor"]]
                status, out, err = cli("range", *gun, "--ranges", state["r-ranges"])
                self.assertEqual(status, 0, err)
                self.same_csv(self.table_text("range-table"), out.decode(), f"range {case}", "range")
                status, out, err = cli("zone", *gun, "--belt", state["r-belt"], "--deck", state["r-deck"])
                self.assertEqual(status, 0, err)
                self.assertEqual(self.text("zone"), out.decode().rstrip())
                self.assertEqual(self.js("return document.querySelectorAll('#range-chart canvas').length"), 1)

    # --- The page as a whole --------------------------------------------------------

    def test_every_control_has_a_label_and_the_tabs_answer_the_keyboard(self):
        self.open()
        unlabelled = self.js("""return [...document.querySelectorAll('input, select, button')]
            .filter((e) => !(e.labels && e.labels.length) && !e.getAttribute('aria-label') && !e.textContent.trim())
            .map((e) => e.id);""")
        self.assertEqual(unlabelled, [])
        tab = self.browser.find_element(By.ID, "tab-solve")
        tab.send_keys(Keys.ARROW_RIGHT)
        self.assertEqual(self.js("return document.activeElement.id"), "tab-sweep")
        self.assertFalse(self.js("return document.getElementById('sweep').hidden"))
        self.browser.find_element(By.ID, "tab-sweep").send_keys(Keys.END)
        self.assertEqual(self.js("return document.activeElement.id"), "tab-about")

    def test_nothing_is_fetched_from_outside_the_server(self):
        if os.environ.get("DEMARRE_WEB_OFFLINE") == "1":
            # The network is cut: only the loopback is up.
            with self.assertRaises(OSError):
                socket.create_connection(("192.0.2.1", 80), timeout=1).close()
        self.open({"tab": "sweep"})
        urls = self.js("return performance.getEntriesByType('resource').map((e) => e.name)")
        self.assertTrue(urls)
        for url in urls:
            self.assertTrue(url.startswith(f"http://127.0.0.1:{self.port}/"), url)
        self.assertEqual(self.text("result"), "strike 973.836 m/s")

    def test_the_single_file_works_opened_from_disk(self):
        self.browser.get("about:blank")
        self.browser.get("file://" + os.path.join(DIST, "demarre-single.html"))
        WebDriverWait(self.browser, 30).until(lambda b: b.execute_script("return window.demarreReady !== undefined"))
        self.assertEqual(self.text("result"), "strike 973.836 m/s")

    def test_readable_at_phone_width_and_twice_the_zoom(self):
        self.open()
        try:
            for width, zoom in ((360, 1), (1100, 2)):
                self.browser.set_window_size(width, 900)
                self.js("document.body.style.zoom = arguments[0]", str(zoom))
                for tab in ("solve", "sweep", "range"):
                    self.browser.find_element(By.ID, "tab-" + tab).click()
                    # Nothing wider than the window but what scrolls in its own box.
                    overflow = self.js("return document.documentElement.scrollWidth - document.documentElement.clientWidth")
                    self.assertLessEqual(overflow, 0, f"{tab} at {width} px, zoom {zoom}")
        finally:
            self.js("document.body.style.zoom = '1'")
            self.browser.set_window_size(1100, 1000)

    def test_zz_accuracy_stated_and_load_time(self):
        """Runs last: the About tab's figure covers every difference met above."""
        self.open()
        about = self.text("accuracy")
        for tab in RELATIVE:
            stated = re.search(r"\b" + tab + r"\b[^.;]*?at most ([0-9.e-]+)\s+relative", about)
            self.assertIsNotNone(stated, tab)
            self.assertLessEqual(Page.largest[tab], float(stated.group(1)), tab)
        # Warm: the files are in the browser's cache from the loads above.
        times = []
        for _ in range(5):
            self.open()
            times.append(self.js("return window.demarreReady"))
        print(f"\nnavigation to first answer (warm), ms: {sorted(round(t) for t in times)}", file=sys.stderr)
        if SCREENSHOTS:
            self.screenshots()

    def screenshots(self):
        os.makedirs(SCREENSHOTS, exist_ok=True)
        with open(os.path.join(EXAMPLES, "illustrative-shots.csv"), "rb") as f:
            shots = f.read()
        with open(os.path.join(EXAMPLES, "shells.csv"), "rb") as f:
            shells = f.read()
        self.browser.set_window_size(1000, 1100)
        for tab, state in (("solve", {}), ("sweep", {}), ("rows", {"units": "imperial"}), ("fit", {}),
                           ("range", RANGE_DEFAULTS), ("about", {})):
            self.open({**state, "tab": tab})
            if tab == "rows":
                self.drop("rows-drop", "shells.csv", shells)
            if tab == "fit":
                self.browser.find_element(By.ID, "free-weight").click()
                self.drop("fit-drop", "illustrative-shots.csv", shots)
            time.sleep(0.5)
            self.browser.save_screenshot(os.path.join(SCREENSHOTS, f"web-{tab}.png"))
        self.browser.set_window_size(1100, 1000)


FIT_PATH_IN_PAGE = "/tmp/firings.csv"

if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
