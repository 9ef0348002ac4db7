#!/usr/bin/env python3
"""Writes the placeholder sprite sheet and icon sheet used by the render demo and its tests.

Pure Python (zlib only) so it runs anywhere; the outputs are committed.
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


def fighter(body, w=32, h=48):
    """A simple standing figure: head, torso, legs; transparent around it."""
    px = [[(0, 0, 0, 0)] * w for _ in range(h)]
    dark = tuple(int(c * 0.55) for c in body)
    skin = (236, 188, 150)
    for y in range(h):
        for x in range(w):
            cx = x - w / 2 + 0.5
            if 2 <= y < 12 and cx * cx + (y - 7) ** 2 <= 25:
                px[y][x] = skin + (255,)
            elif 12 <= y < 30 and abs(cx) <= 8:
                px[y][x] = body + (255,)
            elif 30 <= y < 46 and 2 <= abs(cx) <= 7:
                px[y][x] = dark + (255,)
    return px


def main(out):
    os.makedirs(out, exist_ok=True)
    colours = {"red": (220, 40, 40), "green": (40, 200, 60), "blue": (40, 80, 230), "yellow": (240, 210, 30)}
    w, h = 32, 48
    sheet = [[(0, 0, 0, 0)] * (w * len(colours)) for _ in range(h)]
    sprites = []
    for i, (name, c) in enumerate(colours.items()):
        f = fighter(c, w, h)
        for y in range(h):
            for x in range(w):
                sheet[y][i * w + x] = f[y][x]
        sprites.append({"name": "fighter_" + name, "rect": [i * w, 0, w, h], "pivot": [0.5, 0.0]})
    write_png(os.path.join(out, "fighters.png"), w * len(colours), h, [sum(r, ()) for r in sheet])
    with open(os.path.join(out, "fighters.json"), "w") as f:
        json.dump({"type": "Engine.SpriteAtlas", "name": "fighters", "texture": "tests/render/fighters.png",
                   "pixelsPerUnit": 32, "sprites": sprites}, f, indent=2)
        f.write("\n")

    # Button icons: a filled circle per face button.
    icons = {"button_a": (60, 200, 60), "button_b": (220, 50, 50), "button_x": (50, 90, 230), "button_y": (240, 200, 30)}
    s = 32
    sheet = [[(0, 0, 0, 0)] * (s * len(icons)) for _ in range(s)]
    entries = []
    for i, (name, c) in enumerate(icons.items()):
        for y in range(s):
            for x in range(s):
                d = (x - s / 2 + 0.5) ** 2 + (y - s / 2 + 0.5) ** 2
                if d <= (s / 2 - 1) ** 2:
                    sheet[y][i * s + x] = c + (255,)
        entries.append({"name": name, "rect": [i * s, 0, s, s]})
    write_png(os.path.join(out, "icons.png"), s * len(icons), s, [sum(r, ()) for r in sheet])
    with open(os.path.join(out, "icons.json"), "w") as f:
        json.dump({"type": "Engine.SpriteAtlas", "name": "icons", "texture": "tests/render/icons.png",
                   "pixelsPerUnit": 32, "sprites": entries}, f, indent=2)
        f.write("\n")


if __name__ == "__main__":
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "assets", "tests", "render"))
