#!/usr/bin/env python3
"""Writes the placeholder art of the stage scenery: the backdrop layers (sky, a skyline strip that
tiles, street lamps in front) and the falling body bag.

Pure Python (zlib only); the outputs are committed: assets/stages/art/StageArt.png and its atlas.
"""
import json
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


CLEAR = (0, 0, 0, 0)


def sky(w, h):
    """Dusk gradient, dark at the top (row 0 is the top of the image)."""
    return [[(int(40 + 120 * y / h), int(30 + 60 * y / h), int(90 + 80 * y / h), 255) for _ in range(w)] for y in range(h)]


def skyline(w, h):
    """Building silhouettes with lit windows; the strip tiles seamlessly (widths divide w)."""
    px = [[CLEAR] * w for _ in range(h)]
    heights = [14, 20, 10, 17, 22, 12, 18, 9]
    bw = w // len(heights)
    for i, bh in enumerate(heights):
        for x in range(i * bw, (i + 1) * bw - 1):
            for y in range(h - bh, h):
                lit = (x % 4 == 1) and (y % 4 == 2) and y < h - 2 and (x * 7 + y * 3 + i) % 5 != 0
                px[y][x] = (235, 210, 110, 255) if lit else (35, 30, 55, 255)
    return px


def lamp(w, h):
    px = [[CLEAR] * w for _ in range(h)]
    cx = w // 2
    for y in range(4, h):
        for x in (cx - 1, cx):
            px[y][x] = (45, 45, 50, 255)
    for y in range(0, 4):
        for x in range(cx - 3, cx + 3):
            px[y][x] = (255, 236, 150, 255) if y > 0 else (45, 45, 50, 255)
    return px


def bag(w, h):
    px = [[CLEAR] * w for _ in range(h)]
    for y in range(h):
        for x in range(w):
            dx = (x - w / 2 + 0.5) / (w / 2)
            dy = (y - h / 2 + 0.5) / (h / 2)
            if dx * dx + dy * dy <= 1:
                zip_line = abs(x - w / 2 + 0.5) < 1 and 3 < y < h - 3
                px[y][x] = (200, 200, 200, 255) if zip_line else (30, 30, 30, 255)
    return px


def main(out):
    os.makedirs(out, exist_ok=True)
    cells = [
        ("Sky", sky(64, 32), [0.5, 0.0]),
        ("Skyline", skyline(96, 24), [0.0, 0.0]),
        ("Lamp", lamp(8, 40), [0.5, 0.0]),
        ("Bag", bag(12, 20), [0.5, 0.0]),
    ]
    width = sum(len(c[1][0]) for c in cells)
    height = max(len(c[1]) for c in cells)
    sheet = [[CLEAR] * width for _ in range(height)]
    sprites = []
    x0 = 0
    for name, px, pivot in cells:
        h, w = len(px), len(px[0])
        for y in range(h):
            for x in range(w):
                sheet[y][x0 + x] = px[y][x]
        sprites.append({"name": name, "rect": [x0, 0, w, h], "pivot": pivot})
        x0 += w
    write_png(os.path.join(out, "StageArt.png"), width, height, [sum(r, ()) for r in sheet])
    with open(os.path.join(out, "StageArt.atlas.json"), "w") as f:
        json.dump({"type": "Engine.SpriteAtlas", "name": "StageArt", "texture": "stages/art/StageArt.png",
                   "pixelsPerUnit": 5, "sprites": sprites}, f, indent=2)
        f.write("\n")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "assets", "stages", "art"))
