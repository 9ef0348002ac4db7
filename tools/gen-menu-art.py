#!/usr/bin/env python3
"""Writes the main menu's placeholder atlas: the backdrop, the title badge, the selector bar
that slides behind the selected entry, the arrow beside it and a panel for the placeholder pages;
and the in-play picker's atlas: a portrait of every hero variant (head and shoulders in the
variant's colour, read from the heroes' colour sets) and the picker's left and right arrows.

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


HEROES_DIR = os.path.join(os.path.dirname(__file__), "..", "assets", "characters", "heroes")
# Hero -> body colour of its placeholder sprites (tools/gen-character-art.py).
HERO_COLOURS = {"Vava": (220, 60, 60), "Zeziz": (60, 170, 230), "Vedade": (170, 80, 220), "VuzeDad": (240, 190, 40)}
VARIANTS = ("", "Alt", "Gold")
SKIN = (235, 190, 150, 255)


def variant_colour(hero, variant):
    # A variant with a colour set shows the set's first replacement colour, else the hero's own.
    if not variant:
        return HERO_COLOURS[hero]
    with open(os.path.join(HEROES_DIR, hero, hero + variant + "Colors.json")) as f:
        c = json.load(f)["variants"][0]["colorToInsert"]
    return tuple(int(round(v * 255)) for v in c[:3])


def portrait(w, h, colour):
    # A dark frame with a head over shoulders in the variant's colour.
    px = blank(w, h)
    for y in range(h):
        for x in range(w):
            border = x < 2 or y < 2 or x >= w - 2 or y >= h - 2
            px[y][x] = colour + (255,) if border else (28, 22, 44, 255)
    cx = w / 2 - 0.5
    for y in range(h):
        for x in range(2, w - 2):
            if math.hypot(x - cx, y - h * 0.36) <= w * 0.17:
                px[y][x] = SKIN
            elif y >= h * 0.6 and y < h - 2 and abs(x - cx) <= w * 0.36 - (h - 2 - y) * 0.25:
                px[y][x] = colour + (255,)
    return px


def mirrored(px):
    return [list(reversed(row)) for row in px]


def write_atlas(out, name, texture, parts):
    width = sum(len(p[0]) for _, p in parts)
    height = max(len(p) for _, p in parts)
    sheet = blank(width, height)
    sprites = []
    x0 = 0
    for part, p in parts:
        for y, row in enumerate(p):
            for x, c in enumerate(row):
                sheet[y][x0 + x] = c
        sprites.append({"name": part, "rect": [x0, 0, len(p[0]), len(p)]})
        x0 += len(p[0])
    write_png(os.path.join(out, name + ".png"), width, height, [sum(r, ()) for r in sheet])
    with open(os.path.join(out, name + ".json"), "w") as f:
        json.dump({"type": "Engine.SpriteAtlas", "name": name, "texture": texture, "pixelsPerUnit": 32,
                   "sprites": sprites}, f, indent=2)
        f.write("\n")


def picker(out):
    os.makedirs(out, exist_ok=True)
    parts = [(hero + (variant or "Default"), portrait(32, 32, variant_colour(hero, variant)))
             for hero in HERO_COLOURS for variant in VARIANTS]
    parts += [("arrowRight", arrow(12, 16)), ("arrowLeft", mirrored(arrow(12, 16)))]
    write_atlas(out, "picker", "ui/characterselect/picker.png", parts)


def main(out):
    os.makedirs(out, exist_ok=True)
    parts = [("background", backdrop(64, 36)), ("badge", badge(32, 32)), ("selector", bar(64, 16)),
             ("arrow", arrow(12, 16)), ("panel", panel(32, 32))]
    write_atlas(out, "menu", "ui/menu/menu.png", parts)


if __name__ == "__main__":
    ui = os.path.join(os.path.dirname(__file__), "..", "assets", "ui")
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ui, "menu"))
    picker(sys.argv[2] if len(sys.argv) > 2 else os.path.join(ui, "characterselect"))
