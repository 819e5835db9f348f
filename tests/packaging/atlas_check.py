#!/usr/bin/env python3
"""Checks a packed atlas against its sources: every sprite's rectangle lies inside the image, no
two rectangles overlap, and the pixels inside each rectangle are exactly the source PNG's.
    atlas_check.py ATLAS.json SOURCE.png...   (sources named by file stem, as the packer names them)
A sheet of a larger set ("scale": S) is checked against that set's pictures ("normal_1@2x.png").
"""
import json
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tools", "art"))
import pack_atlas  # noqa: E402


def main(index_path, sources):
    with open(index_path, encoding="utf-8") as f:
        index = json.load(f)
    image = os.path.join(os.path.dirname(index_path), index["image"])
    width, height, sheet = pack_atlas.read_png(image)
    sprites = index["sprites"]
    errors = []
    expected = {pack_atlas.sprite_name(p, index.get("scale", 1)): p for p in sources}
    if set(sprites) != set(expected):
        errors.append(f"sprite names {sorted(sprites)} differ from sources {sorted(expected)}")
    rects = []
    for name, r in sprites.items():
        x, y, w, h = r["x"], r["y"], r["w"], r["h"]
        if x < 0 or y < 0 or x + w > width or y + h > height:
            errors.append(f"{name}: {r} leaves the {width}x{height} image")
            continue
        for other, (ox, oy, ow, oh) in rects:
            if x < ox + ow and ox < x + w and y < oy + oh and oy < y + h:
                errors.append(f"{name} overlaps {other}")
        rects.append((name, (x, y, w, h)))
        if name in expected:
            sw, sh, rows = pack_atlas.read_png(expected[name])
            if (sw, sh) != (w, h):
                errors.append(f"{name}: rectangle {w}x{h}, source {sw}x{sh}")
            elif any(sheet[y + dy][x * 4:(x + w) * 4] != rows[dy] for dy in range(h)):
                errors.append(f"{name}: atlas pixels differ from {expected[name]}")
    for e in errors:
        print("FAIL:", e, file=sys.stderr)
    return 1 if errors else 0


if __name__ == "__main__":
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    sys.exit(main(sys.argv[1], sys.argv[2:]))
