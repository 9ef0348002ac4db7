#!/usr/bin/env python3
"""Writes the loading canvas's placeholder atlas: two backgrounds, the city strip that slides,
a glow that pulses and the pictures of the animated element (a wheel that spins, a fist).

Pure Python (zlib only); the outputs under assets/ui/loading/ are committed.
"""
import json
import math
import os
import struct
import sys
import zlib


def write_png(path, w, h, rows):
    raw = b"".join(b"\x00" + bytes(r) for r in rows)

    def chunk(tag, data):
        c = struct.pack(">I", len(data)) + tag + data
        return c + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def gradient(w, h, top, bottom):
    return [[tuple(int(top[i] + (bottom[i] - top[i]) * y / (h - 1)) for i in range(3)) + (255,) for _ in range(w)]
            for y in range(h)]


def city(w, h):
    px = [[(0, 0, 0, 0)] * w for _ in range(h)]
    x = 0
    k = 0
    while x < w:
        bw = 6 + (k * 7) % 9
        bh = 12 + (k * 13) % (h - 14)
        for yy in range(h - bh, h):
            for xx in range(x, min(w, x + bw)):
                lit = (xx % 3 == 1) and (yy % 4 == 1) and ((xx + yy + k) % 5 != 0)
                px[yy][xx] = (250, 210, 90, 255) if lit else (28, 30, 48, 255)
        x += bw + 1
        k += 1
    return px


def disc(s, colour, inner=0.0, spokes=0):
    px = [[(0, 0, 0, 0)] * s for _ in range(s)]
    r = s / 2 - 1
    for y in range(s):
        for x in range(s):
            dx, dy = x - s / 2 + 0.5, y - s / 2 + 0.5
            d = math.hypot(dx, dy)
            if d > r:
                continue
            a = max(0.0, 1.0 - d / r) if inner < 0 else 1.0
            if inner > 0 and d < r * inner:
                if spokes and int((math.atan2(dy, dx) + math.pi) / (2 * math.pi) * spokes * 2) % 2 == 0:
                    px[y][x] = colour + (255,)
                continue
            px[y][x] = colour + (int(255 * a),)
    return px


def fist(s):
    px = [[(0, 0, 0, 0)] * s for _ in range(s)]
    skin, dark = (236, 188, 150), (160, 110, 80)
    for y in range(s):
        for x in range(s):
            if 6 <= x < s - 6 and 8 <= y < s - 10:
                edge = (y - 8) % 8 == 0 and y < s - 18
                px[y][x] = (dark if edge else skin) + (255,)
            elif 12 <= x < s - 12 and s - 10 <= y < s - 2:
                px[y][x] = (200, 40, 40, 255)
    return px


def main(out):
    parts = [
        ("background_dusk", gradient(64, 36, (70, 40, 90), (230, 120, 60))),
        ("background_night", gradient(64, 36, (10, 12, 40), (60, 50, 110))),
        ("city", city(128, 32)),
        ("glow", disc(32, (255, 230, 160), inner=-1)),
        ("wheel", disc(32, (230, 230, 240), inner=0.7, spokes=4)),
        ("fist", fist(32)),
    ]
    width = sum(len(p[0]) for _, p in parts)
    height = max(len(p) for _, p in parts)
    sheet = [[(0, 0, 0, 0)] * width for _ in range(height)]
    entries = []
    x0 = 0
    for name, p in parts:
        for y, row in enumerate(p):
            sheet[y][x0:x0 + len(row)] = row
        entries.append({"name": name, "rect": [x0, 0, len(p[0]), len(p)]})
        x0 += len(p[0])
    os.makedirs(out, exist_ok=True)
    write_png(os.path.join(out, "loading.png"), width, height, [sum(r, ()) for r in sheet])
    with open(os.path.join(out, "loading.json"), "w") as f:
        json.dump({"type": "Engine.SpriteAtlas", "name": "loading", "texture": "ui/loading/loading.png",
                   "pixelsPerUnit": 32, "sprites": entries}, f, indent=2)
        f.write("\n")


if __name__ == "__main__":
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "assets", "ui", "loading"))
