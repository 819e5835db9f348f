#!/usr/bin/env python3
"""Packs PNG sprites into one atlas image plus a JSON index.

    pack_atlas.py --image OUT.png --json OUT.json [--scale S] [--padding N] [--max-width W] IN.png...

Each input becomes a sprite named after its file stem ("normal_1.png" -> "normal_1"; a picture of
a larger set, "normal_1@2x.png", keeps the same name). The JSON is
    {"image": "OUT.png", "sprites": {"normal_1": {"x": .., "y": .., "w": .., "h": ..}, ...}}
with rectangles in pixels, origin at the top-left of the image; a sheet of the S-times set
(--scale S, its pictures S pixels a game unit) also says "scale": S, and its padding is S times
as wide, so filtering never bleeds at any set.

PNG is read and written with Pillow (Debian's python3-pil); any PNG it reads will do, and every
sprite is copied into the sheet as RGBA, pixel for pixel.
"""

import argparse
import json
import os
import sys

from PIL import Image


class AtlasError(Exception):
    pass


def open_rgba(path):
    """The PNG at `path` as an RGBA image."""
    try:
        with Image.open(path) as image:
            if image.format != "PNG":
                raise AtlasError(f"{path}: not a PNG file")
            return image.convert("RGBA")
    except (OSError, SyntaxError, ValueError) as e:
        raise AtlasError(f"{path}: cannot read ({e})")


def read_png(path):
    """Returns (width, height, rows) where rows is a list of bytes objects of RGBA pixels."""
    image = open_rgba(path)
    width, height = image.size
    data = image.tobytes()
    stride = width * 4
    return width, height, [data[y * stride:(y + 1) * stride] for y in range(height)]


def write_png(path, image):
    # Write beside the target and rename, so an interrupted build never leaves half an atlas.
    tmp = path + ".tmp"
    try:
        image.save(tmp, format="PNG", compress_level=9)
        os.replace(tmp, path)
    except OSError as e:
        raise AtlasError(f"{path}: cannot write ({e})")


def shelf_pack(sizes, width, padding):
    """Places rectangles (tallest first) on shelves of the given width; returns (positions, height)
    or None when a sprite is wider than the sheet."""
    order = sorted(range(len(sizes)), key=lambda i: (-sizes[i][1], -sizes[i][0], i))
    positions = [None] * len(sizes)
    x = y = shelf_h = 0
    for i in order:
        w, h = sizes[i]
        if w > width:
            return None
        if x > 0 and x + w > width:
            y += shelf_h + padding
            x = shelf_h = 0
        positions[i] = (x, y)
        x += w + padding
        shelf_h = max(shelf_h, h)
    return positions, y + shelf_h


def choose_layout(sizes, padding, max_width):
    """Tries power-of-two sheet widths and keeps the one with the shortest longest side, then the
    smallest area: a near-square sheet fits the texture limits of small devices best."""
    best = None
    width = 64
    while width <= max_width:
        packed = shelf_pack(sizes, width, padding)
        if packed is not None:
            positions, height = packed
            key = (max(width, height), width * height)
            if best is None or key < best[0]:
                best = (key, width, height, positions)
        width *= 2
    if best is None:
        raise AtlasError(f"a sprite is wider than the largest sheet ({max_width} px)")
    _, width, height, positions = best
    return width, height, positions


def sprite_name(path, scale):
    stem = os.path.splitext(os.path.basename(path))[0]
    suffix = f"@{scale}x"
    if scale > 1 and stem.endswith(suffix):
        stem = stem[:-len(suffix)]
    return stem


def pack(inputs, image_path, json_path, padding, max_width, scale=1):
    names = [sprite_name(p, scale) for p in inputs]
    seen = set()
    for name in names:
        if name in seen:
            raise AtlasError(f"two inputs would both be named '{name}'")
        seen.add(name)
    images = [open_rgba(p) for p in inputs]
    sizes = [image.size for image in images]
    width, height, positions = choose_layout(sizes, padding, max_width)

    # Transparent where no sprite lies; paste without a mask copies each sprite's pixels exactly.
    sheet = Image.new("RGBA", (width, height), (0, 0, 0, 0))
    sprites = {}
    for name, image, (x, y) in zip(names, images, positions):
        sheet.paste(image, (x, y))
        w, h = image.size
        sprites[name] = {"x": x, "y": y, "w": w, "h": h}

    write_png(image_path, sheet)
    index = {"image": os.path.basename(image_path), "sprites": sprites}
    if scale > 1:
        index["scale"] = scale
    tmp = json_path + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        json.dump(index, f, indent=2)
        f.write("\n")
    os.replace(tmp, json_path)


def main(argv):
    parser = argparse.ArgumentParser(description="Pack PNG sprites into one atlas image and a JSON index.")
    parser.add_argument("--image", required=True, help="atlas PNG to write")
    parser.add_argument("--json", required=True, help="sprite index to write")
    parser.add_argument("--padding", type=int, default=2,
                        help="transparent pixels between sprites, so filtering never bleeds (default 2)")
    parser.add_argument("--max-width", type=int, default=4096)
    parser.add_argument("--scale", type=int, default=1,
                        help="pixels a game unit of the pictures' set (default 1)")
    parser.add_argument("inputs", nargs="+", help="sprite PNGs; each is named after its file stem")
    args = parser.parse_args(argv)
    try:
        if args.scale < 1:
            raise AtlasError("--scale must be 1 or more")
        pack(args.inputs, args.image, args.json, max(0, args.padding) * args.scale, args.max_width, args.scale)
    except AtlasError as e:
        print(f"pack_atlas: error: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
