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


def effect_frame(kind, i, n, s):
    """One frame (i of n) of an effect picture, s x s pixels."""
    px = [[(0, 0, 0, 0)] * s for _ in range(s)]
    t = (i + 1) / n
    c = s / 2 - 0.5
    for y in range(s):
        for x in range(s):
            dx, dy = x - c, y - c
            r = (dx * dx + dy * dy) ** 0.5
            if kind == "spark":
                # A bright core with four rays that grow, and thin out at the end.
                core = r <= s * 0.18 * (1.2 - t * 0.6)
                ray = (abs(dx) <= 1.5 or abs(dy) <= 1.5) and r <= s * (0.2 + 0.28 * t)
                diag = abs(abs(dx) - abs(dy)) <= 1.2 and r <= s * (0.12 + 0.2 * t)
                if core or ray or diag:
                    px[y][x] = (255, 250, 120, 255)
            elif kind in ("dust", "smoke"):
                base = (168, 156, 140) if kind == "dust" else (90, 90, 96)
                if r <= s * (0.15 + 0.3 * t) and (x * 7 + y * 3 + i) % 5:
                    px[y][x] = base + (int(230 * (1.1 - t)),)
            elif kind == "blood":
                for k in range(5):
                    bx, by = c + (k - 2) * s * 0.12 * t * 2, c - s * 0.25 * t + abs(k - 2) * s * 0.1 * t
                    if (x - bx) ** 2 + (y - by) ** 2 <= (s * 0.07) ** 2:
                        px[y][x] = (190, 20, 30, 255)
            elif kind == "flash":
                if r <= s * (0.2 + 0.28 * t):
                    px[y][x] = (255, 255, 255, int(255 * (1.05 - t)))
            elif kind == "ring":
                if abs(r - s * (0.2 + 0.25 * t)) <= 1.5:
                    px[y][x] = (90, 170, 255, 255)
            elif kind == "blast":
                # A fireball: a yellow core inside an orange ball that swells and fades.
                if r <= s * (0.12 + 0.34 * t) and (x * 5 + y * 11 + i) % 7:
                    hot = r <= s * (0.08 + 0.16 * (1 - t))
                    px[y][x] = ((255, 235, 120) if hot else (240, 120, 30)) + (int(255 * (1.15 - t * 0.6)),)
            elif kind == "dot":
                if r <= s * 0.45:
                    px[y][x] = (255, 255, 255, int(255 * max(0.0, 1 - r / (s * 0.45))))
    return px


def effects(out):
    """The effects' flip-book frames and the particles' dot, one sheet."""
    os.makedirs(out, exist_ok=True)
    kinds = [("spark", 4), ("dust", 4), ("smoke", 4), ("blood", 4), ("flash", 3), ("ring", 4), ("dot", 1), ("blast", 4)]
    s = 32
    cols = max(n for _, n in kinds)
    sheet = [[(0, 0, 0, 0)] * (s * cols) for _ in range(s * len(kinds))]
    entries = []
    for row, (kind, n) in enumerate(kinds):
        for i in range(n):
            f = effect_frame(kind, i, n, s)
            for y in range(s):
                for x in range(s):
                    sheet[row * s + y][i * s + x] = f[y][x]
            entries.append({"name": "%s_%d" % (kind, i), "rect": [i * s, row * s, s, s]})
    write_png(os.path.join(out, "effects.png"), s * cols, s * len(kinds), [sum(r, ()) for r in sheet])
    with open(os.path.join(out, "effects.json"), "w") as f:
        json.dump({"type": "Engine.SpriteAtlas", "name": "effects", "texture": "effects/art/effects.png",
                   "pixelsPerUnit": 32, "sprites": entries}, f, indent=2)
        f.write("\n")


if __name__ == "__main__":
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    if len(sys.argv) > 1:
        main(sys.argv[1])
    else:
        main(os.path.join(root, "assets", "tests", "render"))
        effects(os.path.join(root, "assets", "effects", "art"))
