#!/usr/bin/env python3
"""Packs the web build's site next to its program.

  pack_web.py --generated DIR --authored DIR --texts DIR [--texts DIR...] --font FONT
              --font-bold FONT --packager PY --page DIR --icons DIR --out DIR --stage DIR
              [--largest-set N]

- The content: every file of the generated content and of the authored content (generated wins
  where both have a path; authored SVG art is left out, as its PNGs are generated), whatever the
  build produced, staged under one root, plus Font/Mirabelto-Regular and Font/Mirabelto-Bold (each
  with its font's own extension): the two faces cut down to the characters of the content's text
  files, the catalogues and the game's sources (the labels and messages), so the page downloads a
  few hundred glyphs instead of the whole Japanese set. Pictures of sets larger than
  --largest-set ("X@3x.png", "InGame@3x.json" past 2) are left out; the page's program is told the
  same number and never asks for them.
- mirabelto.data and mirabelto.data.js (Emscripten's file packager), rewritten only when the
  staged content changed, so an unchanged build leaves the site as it was.
- version.json: the data file's size and SHA-256, which the page checks before it starts the game
  (a truncated or wrong data file gets a message, not a blank canvas), and the site's version,
  which names the offline cache of the service worker.
- The page (index.html, sw.js, manifest.webmanifest) with the version filled in, and the icons.
"""
import argparse
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys

TEXT_SUFFIXES = (".json", ".po", ".pot", ".txt")
SOURCE_SUFFIXES = (".cpp", ".h")
SITE_FILES = ("mirabelto.js", "mirabelto.wasm", "mirabelto.worker.js")
PICTURE_SET = re.compile(r"@(\d+)x\.(png|json)$")


def picture_set(rel):
    """The set a generated picture or atlas belongs to: 2 for "Home/BtnStart@2x.png", else 1."""
    m = PICTURE_SET.search(rel)
    return int(m.group(1)) if m else 1


def files_under(root):
    out = {}
    for folder, dirs, names in os.walk(root):
        dirs.sort()
        for name in sorted(names):
            path = os.path.join(folder, name)
            out[os.path.relpath(path, root)] = path
    return out


def digest(path):
    h = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            h.update(block)
    return h.hexdigest()


def characters(paths):
    chars = set(chr(c) for c in range(0x20, 0x7F))
    for path in paths:
        with open(path, encoding="utf-8", errors="ignore") as f:
            chars.update(c for c in f.read() if ord(c) >= 0x80 and c.isprintable())
    # The full-width forms of digits and Latin letters the labels may format, and the ideographic
    # space and punctuation.
    chars.update(chr(c) for c in range(0x3000, 0x3040))
    chars.update(chr(c) for c in range(0xFF01, 0xFF5F))
    return "".join(sorted(chars))


def subset_font(font, text, out):
    try:
        from fontTools import subset
    except ImportError:
        sys.exit("pack_web.py: fontTools is missing: install the Debian package python3-fonttools")
    options = subset.Options()
    options.layout_features = ["*"]
    options.name_IDs = ["*"]
    options.notdef_outline = True
    f = subset.load_font(font, options)
    s = subset.Subsetter(options)
    s.populate(text=text)
    s.subset(f)
    subset.save_font(f, out, options)


def write_if_changed(path, data):
    if isinstance(data, str):
        data = data.encode("utf-8")
    if os.path.exists(path):
        with open(path, "rb") as f:
            if f.read() == data:
                return
    with open(path + ".tmp", "wb") as f:
        f.write(data)
    os.replace(path + ".tmp", path)


def main():
    ap = argparse.ArgumentParser()
    for name in ("generated", "authored", "font", "font-bold", "packager", "page", "icons", "out", "stage"):
        ap.add_argument("--" + name, required=True)
    ap.add_argument("--texts", required=True, action="append")
    ap.add_argument("--largest-set", type=int, default=1)
    a = ap.parse_args()

    staged = {}
    for rel, path in files_under(a.authored).items():
        if not rel.endswith(".svg"):
            staged[rel] = path
    staged.update({rel: path for rel, path in files_under(a.generated).items()
                   if picture_set(rel) <= a.largest_set})

    root = os.path.join(a.stage, "content")
    texts = [p for rel, p in staged.items() if rel.endswith(TEXT_SUFFIXES)]
    for folder in a.texts:
        texts += [p for p in files_under(folder).values() if p.endswith(SOURCE_SUFFIXES + TEXT_SUFFIXES)]
    glyphs = characters(texts)

    # The staged tree is made afresh each time: a file the build no longer makes must not linger.
    if os.path.isdir(root):
        shutil.rmtree(root)
    os.makedirs(root)
    for rel, path in staged.items():
        dest = os.path.join(root, rel)
        os.makedirs(os.path.dirname(dest), exist_ok=True)
        shutil.copyfile(path, dest)
    os.makedirs(os.path.join(root, "Font"), exist_ok=True)
    for style, font in (("Regular", a.font), ("Bold", a.font_bold)):
        ext = os.path.splitext(font)[1] or ".ttf"
        subset_font(font, glyphs, os.path.join(root, "Font", "Mirabelto-" + style + ext))

    # The content's own digest (paths and bytes), to tell whether the data file must be remade.
    h = hashlib.sha256()
    for rel, path in sorted(files_under(root).items()):
        h.update(rel.encode() + b"\0" + digest(path).encode() + b"\n")
    content_digest = h.hexdigest()
    stamp = os.path.join(a.stage, "content.sha256")
    data = os.path.join(a.out, "mirabelto.data")
    loader = os.path.join(a.out, "mirabelto.data.js")
    old = open(stamp).read() if os.path.exists(stamp) else ""
    if old != content_digest or not os.path.exists(data) or not os.path.exists(loader):
        subprocess.run([sys.executable, a.packager, data, "--preload", root + "@/content",
                        "--js-output=" + loader, "--no-node"], check=True, stdout=subprocess.DEVNULL)
        write_if_changed(stamp, content_digest)

    site = [os.path.join(a.out, n) for n in SITE_FILES if os.path.exists(os.path.join(a.out, n))]
    v = hashlib.sha256()
    for path in site + [data, loader]:
        v.update(digest(path).encode())
    for name in sorted(os.listdir(a.page)):
        v.update(digest(os.path.join(a.page, name)).encode())
    version = v.hexdigest()[:16]
    info = {"version": version, "data": {"file": "mirabelto.data", "size": os.path.getsize(data),
                                         "sha256": digest(data)}}
    write_if_changed(os.path.join(a.out, "version.json"), json.dumps(info, indent=1) + "\n")

    icons = os.path.join(a.out, "icons")
    os.makedirs(icons, exist_ok=True)
    svg = os.path.join(a.icons, "mirabelto.svg")
    for size in (192, 512):
        png = os.path.join(icons, f"icon-{size}.png")
        if not os.path.exists(png) or os.path.getmtime(png) < os.path.getmtime(svg):
            subprocess.run(["rsvg-convert", "-w", str(size), "-h", str(size), "-o", png, svg], check=True)
    for name in sorted(os.listdir(a.page)):
        with open(os.path.join(a.page, name), encoding="utf-8") as f:
            text = f.read().replace("@MIRABELTO_WEB_VERSION@", version)
        write_if_changed(os.path.join(a.out, name), text)


if __name__ == "__main__":
    main()
