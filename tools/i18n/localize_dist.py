#!/usr/bin/env python3
"""Fills the desktop entry and the metainfo from the game's catalogues.

  localize_dist.py PO_DIR FILE...    rewrite each FILE in place

A value written as {{key}} takes the English text of that key. In a desktop entry, each
"Name={{key}}" line is followed by "Name[code]=..." for every other language of PO_DIR/LINGUAS; in
a metainfo file each element holding {{key}} alone is followed by a copy with xml:lang="code".
The catalogues are compiled with msgfmt and read with Python's own gettext module. A key missing
from the English catalogue is an error (exit 1), so no placeholder reaches an installed file.
"""
import gettext
import os
import re
import subprocess
import sys
import tempfile
from xml.sax.saxutils import escape

KEY = re.compile(r"\{\{([A-Za-z0-9_.]+)\}\}")


def catalogues(po_dir):
    with open(os.path.join(po_dir, "LINGUAS"), encoding="utf-8") as f:
        codes = [line.strip() for line in f if line.strip() and not line.startswith("#")]
    out = {}
    with tempfile.TemporaryDirectory() as tmp:
        for code in codes:
            mo = os.path.join(tmp, code + ".mo")
            subprocess.run(["msgfmt", "-o", mo, os.path.join(po_dir, code + ".po")], check=True)
            with open(mo, "rb") as f:
                out[code] = gettext.GNUTranslations(f)
    return out


def text(cats, code, key):
    t = cats[code].gettext(key)
    if t == key:
        if code == "en":
            raise KeyError(f"the English catalogue has no {key}")
        return None  # untranslated: that language gets no line of its own
    return t


def desktop(lines, cats):
    out = []
    for line in lines:
        m = re.match(r"^([A-Za-z]+)=(.*)$", line.rstrip("\n"))
        keys = KEY.findall(m.group(2)) if m else []
        if not keys:
            out.append(line)
            continue
        name = m.group(1)
        out.append(f"{name}={KEY.sub(lambda k: text(cats, 'en', k.group(1)), m.group(2))}\n")
        for code in sorted(cats):
            if code == "en":
                continue
            values = [text(cats, code, k) for k in keys]
            if None in values:
                continue
            it = iter(values)
            out.append(f"{name}[{code}]={KEY.sub(lambda _: next(it), m.group(2))}\n")
    return out


def metainfo(lines, cats):
    out = []
    element = re.compile(r"^(\s*)<([a-z_]+)([^>]*)>\{\{([A-Za-z0-9_.]+)\}\}</\2>\s*$")
    for line in lines:
        m = element.match(line)
        if not m:
            if KEY.search(line):
                raise ValueError(f"a key outside an element of its own: {line.strip()}")
            out.append(line)
            continue
        indent, tag, attrs, key = m.groups()
        out.append(f"{indent}<{tag}{attrs}>{escape(text(cats, 'en', key))}</{tag}>\n")
        for code in sorted(cats):
            t = text(cats, code, key) if code != "en" else None
            if t is not None:
                out.append(f'{indent}<{tag}{attrs} xml:lang="{code}">{escape(t)}</{tag}>\n')
    return out


def main(argv):
    if len(argv) < 3:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    cats = catalogues(argv[1])
    for path in argv[2:]:
        with open(path, encoding="utf-8") as f:
            lines = f.readlines()
        try:
            done = desktop(lines, cats) if path.endswith(".desktop") else metainfo(lines, cats)
        except (KeyError, ValueError) as e:
            print(f"{path}: {e}", file=sys.stderr)
            return 1
        with open(path, "w", encoding="utf-8") as f:
            f.writelines(done)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
