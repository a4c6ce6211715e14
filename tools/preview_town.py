#!/usr/bin/env python3
"""Draws content/town.json top-down into a PNG (north up, 1 px = SCALE m) for a quick look.

Run: python3 tools/preview_town.py [town.json] [out.png]
Roads grey, pavements light, buildings brown, water blue, bays yellow, pumps green,
checkposts red, rain zones outlined cyan, trees dark green.
"""
import json
import math
import struct
import sys
import zlib

SCALE = 1.5


def main():
    src = sys.argv[1] if len(sys.argv) > 1 else "content/town.json"
    out = sys.argv[2] if len(sys.argv) > 2 else "/tmp/town.png"
    t = json.load(open(src))
    x0, z0 = t["bounds"]["min"]
    x1, z1 = t["bounds"]["max"]
    w, h = int((x1 - x0) / SCALE), int((z1 - z0) / SCALE)
    img = bytearray([118, 140, 92] * w * h)

    def px(x, z):
        return int((x - x0) / SCALE), int((z1 - z) / SCALE)

    def dot(x, z, r, col):
        cx, cy = px(x, z)
        rr = max(1, int(r / SCALE))
        for yy in range(cy - rr, cy + rr + 1):
            for xx in range(cx - rr, cx + rr + 1):
                if 0 <= xx < w and 0 <= yy < h and (xx - cx) ** 2 + (yy - cy) ** 2 <= rr * rr:
                    img[(yy * w + xx) * 3:(yy * w + xx) * 3 + 3] = bytes(col)

    def line(pts, width, col):
        for a, b in zip(pts, pts[1:]):
            n = int(math.hypot(b[0] - a[0], b[1] - a[1]) / SCALE) + 1
            for i in range(n + 1):
                dot(a[0] + (b[0] - a[0]) * i / n, a[1] + (b[1] - a[1]) * i / n, width / 2, col)

    def rect(c, size, heading, col):
        hd = math.radians(heading)
        f, r = (math.sin(hd), math.cos(hd)), (math.cos(hd), -math.sin(hd))
        for i in range(-int(size[0]), int(size[0]) + 1):
            for j in range(-int(size[1]), int(size[1]) + 1):
                u, v = i * 0.5, j * 0.5
                if abs(u) <= size[0] / 2 and abs(v) <= size[1] / 2:
                    dot(c[0] + r[0] * u + f[0] * v, c[1] + r[1] * u + f[1] * v, 0.5, col)

    for wb in t["water"]:
        if wb["kind"] == "river":
            line(wb["points"], wb["width"], (70, 110, 190))
        else:
            cx = sum(p[0] for p in wb["points"]) / len(wb["points"])
            cz = sum(p[1] for p in wb["points"]) / len(wb["points"])
            for p in wb["points"]:
                line([(cx, cz), p], 6, (70, 110, 190))
    for rd in t["roads"]:
        line(rd["points"], rd["lanes"] * rd["laneWidth"] + 2 * rd["pavementWidth"], (200, 200, 190))
    for rd in t["roads"]:
        line(rd["points"], rd["lanes"] * rd["laneWidth"], (80, 80, 80))
    for b in t["bridges"]:
        line([b["from"], b["to"]], b["width"], (150, 120, 90))
    for p in t["pavements"]:
        if p["kind"] == "paradeGround":
            (ax, az), (bx, bz) = p["polygon"][0], p["polygon"][2]
            rect(((ax + bx) / 2, (az + bz) / 2), (abs(bx - ax), abs(bz - az)), 0, (190, 180, 150))
    for b in t["buildings"]:
        rect(b["pos"], b["size"], b["heading"], (150, 90, 60))
    for tr in t["trees"]:
        dot(tr["pos"][0], tr["pos"][1], 2.5, (40, 80, 40))
    for s in t["busStops"]:
        rect(s["pos"], (s["bay"]["width"], s["bay"]["length"]), s["heading"], (240, 210, 40))
    for f in t["fuelStations"]:
        rect((f["pump"]["pos"][0], f["pump"]["pos"][2]), (f["pump"]["size"][0], f["pump"]["size"][2]), f["heading"], (40, 200, 60))
    for c in t["checkposts"]:
        dot(c["volume"]["pos"][0], c["volume"]["pos"][2], 6, (220, 30, 30))
    for z in t["rainZones"]:
        (cx, _, cz), (sx, _, sz) = z["volume"]["pos"], z["volume"]["size"]
        line([(cx - sx / 2, cz - sz / 2), (cx + sx / 2, cz - sz / 2), (cx + sx / 2, cz + sz / 2),
              (cx - sx / 2, cz + sz / 2), (cx - sx / 2, cz - sz / 2)], 2, (60, 220, 230))
    raw = b"".join(b"\0" + bytes(img[y * w * 3:(y + 1) * w * 3]) for y in range(h))

    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xffffffff)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b"")
    open(out, "wb").write(png)
    print("wrote", out, w, "x", h)


if __name__ == "__main__":
    main()
