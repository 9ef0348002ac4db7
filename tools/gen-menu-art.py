#!/usr/bin/env python3
"""Writes the main menu's placeholder atlas: the backdrop, the title badge, the selector bar
that slides behind the selected entry, the arrow beside it and a panel for the placeholder pages.

Pure Python (zlib only); the outputs under assets/ui/menu/ are committed.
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


def blank(w, h):
    return [[(0, 0, 0, 0)] * w for _ in range(h)]


def backdrop(w, h):
    # Dusk over a city: a vertical gradient with a row of dark blocks along the bottom.
    px = blank(w, h)
    for y in range(h):
        t = y / (h - 1)
        c = (int(40 + 150 * t), int(20 + 60 * t), int(70 + 20 * (1 - t)))
        for x in range(w):
            px[y][x] = c + (255,)
    for x in range(w):
        top = h - 6 - (3 * math.sin(x * 0.9) + 2 * math.sin(x * 2.3) + 4) // 1
        for y in range(int(top), h):
            px[y][x] = (18, 14, 30, 255)
    return px


def badge(w, h):
    # A fist-coloured disc with a ring: the title's emblem.
    px = blank(w, h)
    cx, cy, r = w / 2 - 0.5, h / 2 - 0.5, min(w, h) / 2 - 1
    for y in range(h):
        for x in range(w):
            d = math.hypot(x - cx, y - cy)
            if d <= r - 3:
                px[y][x] = (230, 120, 40, 255)
            elif d <= r:
                px[y][x] = (255, 220, 90, 255)
    return px


def bar(w, h):
    # The selector: solid with soft ends.
    px = blank(w, h)
    for y in range(h):
        for x in range(w):
            edge = min(x, w - 1 - x)
            a = 255 if edge >= 6 else int(255 * edge / 6)
            px[y][x] = (255, 196, 40, a)
    return px


def arrow(w, h):
    px = blank(w, h)
    for y in range(h):
        half = h / 2 - abs(y - (h - 1) / 2)
        for x in range(w):
            if x <= half * w / (h / 2):
                px[y][x] = (255, 255, 255, 255)
    return px


def panel(w, h):
    px = blank(w, h)
    for y in range(h):
        for x in range(w):
            border = x < 2 or y < 2 or x >= w - 2 or y >= h - 2
            px[y][x] = (255, 220, 90, 255) if border else (20, 16, 36, 220)
    return px


def main(out):
    os.makedirs(out, exist_ok=True)
    parts = [("background", backdrop(64, 36)), ("badge", badge(32, 32)), ("selector", bar(64, 16)),
             ("arrow", arrow(12, 16)), ("panel", panel(32, 32))]
    width = sum(len(p[0]) for _, p in parts)
    height = max(len(p) for _, p in parts)
    sheet = blank(width, height)
    sprites = []
    x0 = 0
    for name, p in parts:
        for y, row in enumerate(p):
            for x, c in enumerate(row):
                sheet[y][x0 + x] = c
        sprites.append({"name": name, "rect": [x0, 0, len(p[0]), len(p)]})
        x0 += len(p[0])
    write_png(os.path.join(out, "menu.png"), width, height, [sum(r, ()) for r in sheet])
    with open(os.path.join(out, "menu.json"), "w") as f:
        json.dump({"type": "Engine.SpriteAtlas", "name": "menu", "texture": "ui/menu/menu.png", "pixelsPerUnit": 32,
                   "sprites": sprites}, f, indent=2)
        f.write("\n")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "assets", "ui", "menu"))
