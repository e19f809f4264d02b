#!/usr/bin/env python3
"""Draws the application icon and writes it as a macOS icon file.

    python3 scripts/make_app_icon.py [--icns runner/macos/AppIcon.icns] [--png-dir DIR]

The icon is a rounded square in the app's first palette (guinda, as the
title bars) with a white "Q" whose tail is the palette's gold. It is drawn
from distance functions, one sample a pixel with the edge shaded by its
distance, so every size is sharp without a drawing library; the .icns holds
one PNG per size macOS asks for (16 to 1024 pixels). Needs nothing but
Python 3. The result is kept in the repository: a build only copies it.
"""

import argparse
import math
import os
import struct
import zlib

GUINDA_TOP = (0x8B, 0x2B, 0x3F)
GUINDA_BOTTOM = (0x6E, 0x18, 0x2A)
GOLD = (0xD6, 0xA0, 0x33)
WHITE = (0xFF, 0xFF, 0xFF)

# (icns type, pixel size): what the system picks from, 1x and 2x.
ICNS_ENTRIES = [
    (b"icp4", 16), (b"icp5", 32), (b"ic11", 32), (b"ic12", 64), (b"ic07", 128),
    (b"ic13", 256), (b"ic08", 256), (b"ic14", 512), (b"ic09", 512), (b"ic10", 1024),
]


def rounded_box(x, y, half, radius):
    """Signed distance from (x, y) to a square of half-width `half` centred at 0."""
    qx = abs(x) - half + radius
    qy = abs(y) - half + radius
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - radius


def segment(x, y, ax, ay, bx, by):
    """Distance from (x, y) to the segment a-b."""
    px, py = x - ax, y - ay
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, (px * dx + py * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - t * dx, py - t * dy)


def coverage(distance, pixel):
    """How much of a pixel a shape covers, from the pixel's signed distance."""
    return max(0.0, min(1.0, 0.5 - distance / pixel))


def over(dst, src, alpha):
    return tuple(s * alpha + d * (1.0 - alpha) for s, d in zip(src, dst))


def draw(size):
    """RGBA rows of the icon at `size` x `size` pixels."""
    pixel = 2.0 / size  # the icon spans -1..1
    rows = []
    for j in range(size):
        y = -1.0 + (j + 0.5) * pixel
        row = bytearray()
        for i in range(size):
            x = -1.0 + (i + 0.5) * pixel
            # The tile: macOS icons leave a margin around a rounded square.
            tile = coverage(rounded_box(x, y, 0.80, 0.18), pixel)
            if tile <= 0.0:
                row += b"\0\0\0\0"
                continue
            t = (y + 0.8) / 1.6
            colour = tuple(a + (b - a) * t for a, b in zip(GUINDA_TOP, GUINDA_BOTTOM))
            # The letter: a ring and a tail across its lower right.
            ring = abs(math.hypot(x, y + 0.04) - 0.38) - 0.085
            colour = over(colour, WHITE, coverage(ring, pixel))
            tail = segment(x, y, 0.12, 0.20, 0.44, 0.52) - 0.085
            colour = over(colour, GOLD, coverage(tail, pixel))
            row += bytes(int(round(c)) for c in colour) + bytes([int(round(tile * 255))])
        rows.append(bytes(row))
    return rows


def png(size, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\0" + row for row in rows)
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
            chunk(b"IEND", b""))


def icns(images):
    body = b"".join(kind + struct.pack(">I", len(data) + 8) + data for kind, data in images)
    return b"icns" + struct.pack(">I", len(body) + 8) + body


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("--icns", default=os.path.join(here, "..", "runner", "macos", "AppIcon.icns"))
    parser.add_argument("--png-dir", help="also write each size as icon_<size>.png here")
    args = parser.parse_args()

    pngs = {}
    for _, size in ICNS_ENTRIES:
        if size not in pngs:
            pngs[size] = png(size, draw(size))
    with open(args.icns, "wb") as out:
        out.write(icns([(kind, pngs[size]) for kind, size in ICNS_ENTRIES]))
    if args.png_dir:
        os.makedirs(args.png_dir, exist_ok=True)
        for size, data in pngs.items():
            with open(os.path.join(args.png_dir, "icon_%d.png" % size), "wb") as out:
                out.write(data)


if __name__ == "__main__":
    main()
