#!/usr/bin/env python3
"""Writes the placeholder art of the stage scenery: the backdrop layers (sky, a skyline strip that
tiles, street lamps in front), the falling body bag and its animation frames, the depot's freight
lift door (shut and open) and the street sign that lights up when the level is won.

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


def bag_frame(w, h, tilt=0, squash=0, opened=0):
    """The bag leaning by `tilt` pixels at the top, flattened by `squash` rows, its zip `opened`
    rows wide open (the zombie's grey hand showing)."""
    px = [[CLEAR] * w for _ in range(h)]
    top = squash
    hh = h - squash
    for y in range(top, h):
        shift = int(round(tilt * (h - y) / h))
        for x in range(w):
            dx = (x - shift - w / 2 + 0.5) / (w / 2)
            dy = (y - top - hh / 2 + 0.5) / (hh / 2)
            if dx * dx + dy * dy <= 1:
                on_zip = abs(x - shift - w / 2 + 0.5) < 1 + opened and top + 3 < y < h - 3
                colour = (200, 200, 200, 255) if on_zip and not opened else (30, 30, 30, 255)
                if on_zip and opened:
                    colour = (120, 150, 110, 255)
                px[y][x] = colour
    return px


def lift_door(w, h, open_px):
    """A grey frame with two sliding leaves; `open_px` is how far each leaf has slid away."""
    px = [[(70, 70, 78, 255)] * w for _ in range(h)]
    inner = [(x, y) for y in range(2, h) for x in range(2, w - 2)]
    mid = w // 2
    for x, y in inner:
        leaf_left = x < mid - open_px
        leaf_right = x >= mid + open_px
        px[y][x] = (150, 150, 160, 255) if leaf_left or leaf_right else (15, 15, 20, 255)
    return px


def sign(w, h, lit):
    """A street sign board: dark at night, bright with a check mark once the level is won."""
    board = (235, 200, 60, 255) if lit else (60, 55, 70, 255)
    px = [[board] * w for _ in range(h)]
    for x in range(w):
        px[0][x] = px[h - 1][x] = (30, 30, 30, 255)
    if lit:
        for i in range(5):
            px[h // 2 + i - 1][4 + i] = (40, 140, 60, 255)
        for i in range(9):
            px[h // 2 + 3 - i][8 + i] = (40, 140, 60, 255)
    return px


def main(out):
    os.makedirs(out, exist_ok=True)
    cells = [
        ("Sky", sky(64, 32), [0.5, 0.0]),
        ("Skyline", skyline(96, 24), [0.0, 0.0]),
        ("Lamp", lamp(8, 40), [0.5, 0.0]),
        ("Bag", bag(12, 20), [0.5, 0.0]),
        ("Bag_Sway_0", bag_frame(12, 20, tilt=2), [0.5, 0.0]),
        ("Bag_Sway_1", bag_frame(12, 20, tilt=-2), [0.5, 0.0]),
        ("Bag_Slide_0", bag_frame(12, 20, squash=3), [0.5, 0.0]),
        ("Bag_Slide_1", bag_frame(12, 20, squash=4), [0.5, 0.0]),
        ("Bag_Open_0", bag_frame(12, 20, squash=4, opened=1), [0.5, 0.0]),
        ("Bag_Open_1", bag_frame(12, 20, squash=5, opened=2), [0.5, 0.0]),
        ("Lift_Closed", lift_door(12, 16, 0), [0.5, 0.0]),
        ("Lift_Open_0", lift_door(12, 16, 2), [0.5, 0.0]),
        ("Lift_Open_1", lift_door(12, 16, 5), [0.5, 0.0]),
        ("Sign_Night", sign(20, 10, False), [0.5, 0.0]),
        ("Sign_Clear", sign(20, 10, True), [0.5, 0.0]),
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
