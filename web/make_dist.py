#!/usr/bin/env python3
"""Lays out the web page: make_dist.py WEB_SOURCE WASM_DIR UPLOT_DIR DIST NODE TERSER.

DIST gets the page as served (index.html, app.js, style.css, demarre.js and
demarre.wasm, uPlot's script and style sheet) and demarre-single.html, the
same page with every script, style sheet and the WebAssembly written into it,
which works opened from disk (file://), where a page may fetch nothing. The
scripts are minified with terser (run by NODE), uPlot's as it comes.
"""
import pathlib
import shutil
import subprocess
import sys

source, wasm, uplot, dist = (pathlib.Path(a) for a in sys.argv[1:5])
node, terser = sys.argv[5:7]
if dist.exists():
    shutil.rmtree(dist)
dist.mkdir(parents=True)


def minify(script, out):
    # Names inside the scripts are shortened; the globals the page and the
    # tests use (createDemarre, run, sweepBytes, ...) are kept.
    subprocess.run([node, terser, str(script), "--compress", "--mangle", "--ecma", "2020", "--output", str(out)],
                   check=True)


for name in ("index.html", "style.css"):
    shutil.copy(source / name, dist / name)
minify(source / "app.js", dist / "app.js")
minify(wasm / "demarre.js", dist / "demarre.js")
minify(wasm / "demarre-single.js", dist / "demarre-single.js")
shutil.copy(wasm / "demarre.wasm", dist / "demarre.wasm")
for name in ("uPlot.iife.min.js", "uPlot.min.css"):
    shutil.copy(uplot / name, dist / name)


def replace_once(page, old, new):
    if page.count(old) != 1:
        sys.exit(f"make_dist.py: index.html must hold {old!r} exactly once")
    return page.replace(old, new)


def script(text):
    return "<script>\n" + text.replace("</script", "<\\/script") + "\n</script>"


page = (source / "index.html").read_text(encoding="utf-8")
for css in ("uPlot.min.css", "style.css"):
    text = (dist / css).read_text(encoding="utf-8")
    page = replace_once(page, f'<link rel="stylesheet" href="{css}">', "<style>\n" + text + "\n</style>")
for js, text_file in (("uPlot.iife.min.js", dist / "uPlot.iife.min.js"),
                      ("demarre.js", dist / "demarre-single.js"),
                      ("app.js", dist / "app.js")):
    page = replace_once(page, f'<script src="{js}"></script>', script(text_file.read_text(encoding="utf-8")))
(dist / "demarre-single.html").write_text(page, encoding="utf-8")
(dist / "demarre-single.js").unlink()
