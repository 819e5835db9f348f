#!/usr/bin/env python3
"""Packs PNG sprites into one atlas image plus a JSON index.

    pack_atlas.py --image OUT.png --json OUT.json [--padding N] [--max-width W] IN.png...

Each input becomes a sprite named after its file stem ("normal_1.png" -> "normal_1"). The JSON is
    {"image": "OUT.png", "sprites": {"normal_1": {"x": .., "y": .., "w": .., "h": ..}, ...}}
with rectangles in pixels, origin at the top-left of the image.

Standard library only, so the build needs nothing beyond python3: PNG is decoded and encoded here
with zlib. Inputs must be 8-bit RGB or RGBA, non-interlaced (what rsvg-convert writes).
"""

import argparse
import json
import os
import struct
import sys
import zlib

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


class AtlasError(Exception):
    pass


def read_png(path):
    """Returns (width, height, rows) where rows is a list of bytearrays of RGBA pixels."""
    try:
        with open(path, "rb") as f:
            data = f.read()
    except OSError as e:
        raise AtlasError(f"{path}: cannot read ({e.strerror})")
    if not data.startswith(PNG_SIGNATURE):
        raise AtlasError(f"{path}: not a PNG file")
    pos = len(PNG_SIGNATURE)
    header = None
    idat = []
    while pos + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if len(body) != length:
            raise AtlasError(f"{path}: truncated {kind.decode('latin-1')} chunk")
        pos += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat.append(body)
        elif kind == b"IEND":
            break
    if header is None:
        raise AtlasError(f"{path}: no IHDR chunk")
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace != 0:
        raise AtlasError(f"{path}: only 8-bit non-interlaced RGB/RGBA is supported "
                         f"(depth {depth}, colour type {colour}, interlace {interlace})")
    channels = 4 if colour == 6 else 3
    try:
        raw = zlib.decompress(b"".join(idat))
    except zlib.error as e:
        raise AtlasError(f"{path}: corrupt image data ({e})")
    stride = width * channels
    if len(raw) < height * (stride + 1):
        raise AtlasError(f"{path}: image data shorter than {width}x{height}")
    rows = []
    prev = bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind = raw[start]
        line = bytearray(raw[start + 1:start + 1 + stride])
        unfilter(line, prev, kind, channels, path)
        rows.append(line)
        prev = line
    if channels == 3:
        rows = [rgb_to_rgba(line) for line in rows]
    return width, height, rows


def unfilter(line, prev, kind, bpp, path):
    n = len(line)
    if kind == 0:
        return
    if kind == 1:
        for i in range(bpp, n):
            line[i] = (line[i] + line[i - bpp]) & 0xFF
    elif kind == 2:
        for i in range(n):
            line[i] = (line[i] + prev[i]) & 0xFF
    elif kind == 3:
        for i in range(n):
            left = line[i - bpp] if i >= bpp else 0
            line[i] = (line[i] + ((left + prev[i]) >> 1)) & 0xFF
    elif kind == 4:
        for i in range(n):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
            line[i] = (line[i] + pred) & 0xFF
    else:
        raise AtlasError(f"{path}: unknown scanline filter {kind}")


def rgb_to_rgba(line):
    out = bytearray(len(line) // 3 * 4)
    out[0::4] = line[0::3]
    out[1::4] = line[1::3]
    out[2::4] = line[2::3]
    out[3::4] = b"\xff" * (len(line) // 3)
    return out


def write_png(path, width, height, rows):
    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body
                + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    raw = b"".join(b"\x00" + bytes(line) for line in rows)
    png = (PNG_SIGNATURE
           + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
           + chunk(b"IDAT", zlib.compress(raw, 9))
           + chunk(b"IEND", b""))
    # Write beside the target and rename, so an interrupted build never leaves half an atlas.
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(png)
    os.replace(tmp, path)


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


def pack(inputs, image_path, json_path, padding, max_width):
    names = [os.path.splitext(os.path.basename(p))[0] for p in inputs]
    seen = set()
    for name in names:
        if name in seen:
            raise AtlasError(f"two inputs would both be named '{name}'")
        seen.add(name)
    images = [read_png(p) for p in inputs]
    sizes = [(w, h) for w, h, _ in images]
    width, height, positions = choose_layout(sizes, padding, max_width)

    sheet = [bytearray(width * 4) for _ in range(height)]
    sprites = {}
    for name, (w, h, rows), (x, y) in zip(names, images, positions):
        for dy in range(h):
            sheet[y + dy][x * 4:(x + w) * 4] = rows[dy]
        sprites[name] = {"x": x, "y": y, "w": w, "h": h}

    write_png(image_path, width, height, sheet)
    index = {"image": os.path.basename(image_path), "sprites": sprites}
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
    parser.add_argument("inputs", nargs="+", help="sprite PNGs; each is named after its file stem")
    args = parser.parse_args(argv)
    try:
        pack(args.inputs, args.image, args.json, max(0, args.padding), args.max_width)
    except AtlasError as e:
        print(f"pack_atlas: error: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
