#!/usr/bin/env python3
"""Lays out the web page: make_dist.py WEB_SOURCE WASM_DIR UPLOT_DIR DIST.

DIST gets the page as served (index.html, app.js, style.css, demarre.js and
demarre.wasm, uPlot's script and style sheet) and demarre-single.html, the
same page with every script, style sheet and the WebAssembly written into it,
which works opened from disk (file://), where a page may fetch nothing.
"""
import pathlib
import shutil
import sys

source, wasm, uplot, dist = (pathlib.Path(a) for a in sys.argv[1:5])
if dist.exists():
    shutil.rmtree(dist)
dist.mkdir(parents=True)
for name in ("index.html", "app.js", "style.css"):
    shutil.copy(source / name, dist / name)
for name in ("demarre.js", "demarre.wasm"):
    shutil.copy(wasm / name, dist / name)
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
                      ("demarre.js", wasm / "demarre-single.js"),
                      ("app.js", dist / "app.js")):
    page = replace_once(page, f'<script src="{js}"></script>', script(text_file.read_text(encoding="utf-8")))
(dist / "demarre-single.html").write_text(page, encoding="utf-8")
