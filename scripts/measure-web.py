#!/usr/bin/python3
"""measure-web.py DIST [DIST ...] [--loads N]: the web page's size and load time.

For each DIST (a web/dist/ as scripts/build-web.sh lays it out): the bytes a
browser fetches, as they are (python3 -m http.server serves them so), gzipped
file by file (gzip -9, as most static hosts serve them) and brotli-compressed
(as some do), and demarre-single.html's. Then each page is served from
127.0.0.1 and loaded in one headless Chromium, the pages in turn, N times
each after a first load that fills the cache (default 10). For each: the
time from navigation to the first answer (window.demarreReady, as the
browser test reads it), and on the way the page fetched, the engine asked
for (app.js calls createDemarre), DOMContentLoaded, the WebAssembly fetched
and the engine ready (its promise resolved); medians are printed. Pages
measured in one run share the machine's load of the moment, which is what
makes them comparable on a busy machine. Debian's python3 (python3-selenium,
python3-brotli) runs it.
"""
import argparse
import gzip
import os
import socket
import statistics
import subprocess
import sys
import tempfile
import time

try:
    import brotli
except ImportError:
    brotli = None
from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.support.ui import WebDriverWait

SERVED = ["index.html", "app.js", "style.css", "demarre.js", "demarre.wasm", "uPlot.iife.min.js", "uPlot.min.css"]

# Before the page's scripts run: notes when the engine (createDemarre's
# promise) is ready, without changing the page.
PROBE = """
(() => {
  const mark = (name) => { window.__marks = window.__marks || {}; window.__marks[name] = performance.now(); };
  let wrapped = false;
  Object.defineProperty(window, 'createDemarre', {
    configurable: true,
    set(f) {
      Object.defineProperty(window, 'createDemarre', {configurable: true, writable: true, value: (...a) => {
        mark('engineAsked');
        return f(...a).then((m) => { mark('engineReady'); return m; });
      }});
    },
  });
  document.addEventListener('DOMContentLoaded', () => mark('domContentLoaded'));
})();
"""


def sizes(dist):
    """The served files' bytes, gzipped and (where Debian's python3-brotli
    is there) brotli-compressed, as hosts that offer it serve them, file by
    file; demarre-single.html's bytes and gzipped."""
    read = lambda f: open(os.path.join(dist, f), "rb").read()
    raw = sum(len(read(f)) for f in SERVED)
    per_file = {f: len(gzip.compress(read(f), 9)) for f in SERVED}
    packed = sum(per_file.values())
    brotli_total = sum(len(brotli.compress(read(f), quality=11)) for f in SERVED) if brotli else None
    single = "demarre-single.html"
    single_sizes = (len(read(single)), len(gzip.compress(read(single), 9))) \
        if os.path.exists(os.path.join(dist, single)) else (0, 0)
    return raw, packed, brotli_total, per_file, single_sizes


def serve(dist):
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        port = s.getsockname()[1]
    server = subprocess.Popen([sys.executable, "-m", "http.server", str(port), "--bind", "127.0.0.1",
                               "--directory", dist], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for _ in range(200):
        try:
            socket.create_connection(("127.0.0.1", port), timeout=0.1).close()
            break
        except OSError:
            time.sleep(0.05)
    return server, f"http://127.0.0.1:{port}/index.html"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("dists", nargs="+")
    parser.add_argument("--loads", type=int, default=10)
    args = parser.parse_args()

    for dist in args.dists:
        raw, packed, brotli_total, per_file, (single, single_packed) = sizes(dist)
        print(f"{dist}: served {raw} bytes, {packed} gzipped" + (f", {brotli_total} brotli" if brotli_total else "") +
              f"; demarre-single.html {single}, {single_packed} gzipped")
        print("   gzipped: " + ", ".join(f"{f} {n}" for f, n in per_file.items()))

    servers = [serve(d) for d in args.dists]
    profile = tempfile.mkdtemp(prefix="demarre-measure-")
    options = webdriver.ChromeOptions()
    for flag in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 "--user-data-dir=" + profile, "--window-size=1100,1000"):
        options.add_argument(flag)
    options.binary_location = "/usr/bin/chromium"
    browser = webdriver.Chrome(options=options, service=Service("/usr/bin/chromedriver"))
    browser.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": PROBE})
    results = {d: [] for d in args.dists}
    try:
        for load in range(args.loads + 1):
            for dist, (_, url) in zip(args.dists, servers):
                browser.get("about:blank")
                browser.get(url)
                WebDriverWait(browser, 60).until(lambda b: b.execute_script("return window.demarreReady !== undefined"))
                if browser.execute_script("return document.getElementById('result').textContent") != \
                        "strike 973.836 m/s":
                    sys.exit(f"{dist}: the page's first answer is wrong")
                reading = browser.execute_script("""
                    const fetched = {};
                    for (const e of performance.getEntriesByType('resource'))
                      fetched[e.name.split('/').pop()] = e.responseEnd;
                    return {ready: window.demarreReady, ...window.__marks,
                            html: performance.getEntriesByType('navigation')[0].responseEnd,
                            wasmFetched: fetched['demarre.wasm'] || 0};""")
                if load > 0:  # the first load fills the cache
                    results[dist].append(reading)
    finally:
        browser.quit()
        for server, _ in servers:
            server.terminate()
            server.wait()
    for dist in args.dists:
        rows = results[dist]
        median = lambda key: statistics.median(r[key] for r in rows)
        ready = sorted(round(r["ready"]) for r in rows)
        print(f"{dist}: navigation to first answer, warm, ms: median {median('ready'):.0f}, all {ready}")
        print(f"   median ms: page fetched {median('html'):.0f}, engine asked for {median('engineAsked'):.0f}, "
              f"scripts read (DOMContentLoaded) {median('domContentLoaded'):.0f}, "
              f"WebAssembly fetched {median('wasmFetched'):.0f}, "
              f"engine ready {median('engineReady'):.0f}, first answer {median('ready'):.0f}")


if __name__ == "__main__":
    main()
