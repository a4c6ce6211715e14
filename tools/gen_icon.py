#!/usr/bin/env python3
"""Draws the game's icon: a khaki shuttle bus seen from the side on an olive rounded tile.
content/icon.png (256x256) is the window's title-bar icon; content/icons/NxN.png (16 to 512 px)
are the desktop icons the install puts under share/icons/hicolor. Each size is drawn from the
same shapes, averaged over sub-pixels so the small ones stay crisp. The PNGs carry the
generatedBy note as a text chunk, which image readers skip.

Run: python3 tools/gen_icon.py [content-dir]"""
import os
import struct
import zlib

import generated

N = 256  # the shapes below are drawn in a 256-unit square
SIZES = (16, 24, 32, 48, 64, 128, 256, 512)
OLIVE = (86, 98, 52, 255)
KHAKI = (214, 196, 138, 255)
DARK = (38, 42, 30, 255)
GLASS = (150, 190, 205, 255)
RED = (190, 50, 40, 255)


def inside_rounded(x, y, x0, y0, x1, y1, r):
    if not (x0 <= x <= x1 and y0 <= y <= y1):
        return False
    cx = min(max(x, x0 + r), x1 - r)
    cy = min(max(y, y0 + r), y1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def pixel(x, y):
    px, py = x + 0.5, y + 0.5
    if not inside_rounded(px, py, 8, 8, 248, 248, 40):
        return (0, 0, 0, 0)
    for cx in (78, 182):  # wheels over the body's lower edge
        d = (px - cx) ** 2 + (py - 178) ** 2
        if d <= 11 ** 2:
            return KHAKI
        if d <= 24 ** 2:
            return DARK
    if 60 <= py <= 150:  # windows: a row of panes and the windscreen
        for wx in range(36, 190, 38):
            if inside_rounded(px, py, wx, 66, wx + 28, 104, 5):
                return GLASS
        if inside_rounded(px, py, 196, 66, 222, 118, 5):
            return GLASS
    if 128 <= py <= 136 and 30 <= px <= 190:
        return RED
    if inside_rounded(px, py, 28, 54, 230, 180, 18):
        return KHAKI
    return OLIVE


def icon_rows(size):
    """The icon at `size` pixels: each pixel the average of sub-pixel samples of the 256 design."""
    sub = 4 if size < 128 else 2 if size < 512 else 1
    step = N / (size * sub)
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            acc = [0, 0, 0, 0]
            for j in range(sub):
                for i in range(sub):
                    c = pixel(int((x * sub + i + 0.5) * step), int((y * sub + j + 0.5) * step))
                    for k in range(3):
                        acc[k] += c[k] * c[3]  # colour weighted by coverage, so edges do not darken
                    acc[3] += c[3]
            a = acc[3]
            row.append(tuple(int(round(acc[k] / a)) if a else 0 for k in range(3)) + (int(round(a / (sub * sub))),))
        rows.append(row)
    return rows


def png(rows):
    raw = b"".join(b"\x00" + bytes(c for p in row for c in p) for row in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    head = struct.pack(">IIBBBBB", len(rows[0]), len(rows), 8, 6, 0, 0, 0)
    note = chunk(b"tEXt", generated.KEY.encode() + b"\0" + generated.note(__file__).encode())
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", head) + note + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


if __name__ == "__main__":
    out = os.path.join(generated.out_dir(), "icon.png")
    os.makedirs(os.path.dirname(out), exist_ok=True)
    with open(out, "wb") as f:
        f.write(png([[pixel(x, y) for x in range(N)] for y in range(N)]))
    icons = os.path.join(generated.out_dir(), "icons")
    os.makedirs(icons, exist_ok=True)
    for size in SIZES:
        with open(os.path.join(icons, "%dx%d.png" % (size, size)), "wb") as f:
            f.write(png(icon_rows(size)))
