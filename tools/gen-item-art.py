#!/usr/bin/env python3
"""Writes the placeholder sprite sheet of the stage items (food, weapons, projectiles, props).

Pure Python (zlib only); the outputs are committed: assets/items/art/Items.png and its atlas.
"""
import json
import os
import struct
import sys
import zlib

CELL = 16


def write_png(path, w, h, rows):
    raw = b"".join(b"\x00" + bytes(r) for r in rows)
    def chunk(tag, data):
        c = struct.pack(">I", len(data)) + tag + data
        return c + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def shape(inside, colour):
    """A cell filled with `colour` where inside(x, y) holds, y up from the bottom row."""
    px = [[(0, 0, 0, 0)] * CELL for _ in range(CELL)]
    for y in range(CELL):
        for x in range(CELL):
            if inside(x, CELL - 1 - y):
                px[y][x] = colour + (255,)
    return px


ITEMS = {
    # a drumstick: a round brown piece with a bone
    "Chicken": shape(lambda x, y: (x - 7) ** 2 + (y - 6) ** 2 <= 20 or (10 <= x <= 13 and 9 <= y <= 10), (170, 100, 40)),
    # a wooden crate
    "Crate": shape(lambda x, y: 1 <= x <= 14 and 0 <= y <= 12, (150, 110, 60)),
    # a pistol: barrel and grip
    "Gun": shape(lambda x, y: (3 <= x <= 14 and 8 <= y <= 10) or (3 <= x <= 6 and 3 <= y <= 8), (70, 70, 80)),
    "Bullet": shape(lambda x, y: 5 <= x <= 10 and 7 <= y <= 8, (250, 220, 60)),
    # a red stick with a fuse
    "Dynamite": shape(lambda x, y: (4 <= x <= 11 and 5 <= y <= 9) or (x == 12 and 9 <= y <= 11), (210, 40, 40)),
    # a bent wooden boomerang: two arms meeting at a corner
    "Boomerang": shape(lambda x, y: (2 <= x <= 13 and 10 <= y <= 12) or (2 <= x <= 4 and 2 <= y <= 12), (190, 140, 70)),
    # a forked slingshot with its band
    "Slingshot": shape(lambda x, y: (7 <= x <= 8 and 1 <= y <= 7) or (4 <= x <= 5 and 7 <= y <= 13)
                       or (10 <= x <= 11 and 7 <= y <= 13) or (4 <= x <= 11 and y == 7), (120, 80, 50)),
    "Pebble": shape(lambda x, y: (x - 7.5) ** 2 + (y - 7.5) ** 2 <= 5, (140, 140, 140)),
    # a double-barrelled gun: two barrels over a stock
    "Shotgun": shape(lambda x, y: (2 <= x <= 15 and 9 <= y <= 11) or (1 <= x <= 5 and 4 <= y <= 9), (90, 60, 50)),
    # a briefcase with its handle, carried upright and lying flat
    "Briefcase": shape(lambda x, y: (2 <= x <= 13 and 1 <= y <= 10) or ((x in (6, 9) and 11 <= y <= 12) or (6 <= x <= 9 and y == 12)),
                       (60, 40, 30)),
    "BriefcaseGround": shape(lambda x, y: 1 <= x <= 14 and 0 <= y <= 4, (60, 40, 30)),
    # breakable scenery: a banded barrel
    "Barrel": shape(lambda x, y: 2 <= x <= 13 and 0 <= y <= 14 and not (y in (3, 11) and 3 <= x <= 12), (120, 60, 30)),
    # a dented trash can to pick up and throw
    "TrashCan": shape(lambda x, y: (3 <= x <= 12 and 0 <= y <= 11) or (2 <= x <= 13 and y == 12), (120, 130, 130)),
    # a treasure case, shut and open
    "CaseClosed": shape(lambda x, y: 1 <= x <= 14 and 0 <= y <= 9, (200, 160, 40)),
    "CaseOpen": shape(lambda x, y: (1 <= x <= 14 and 0 <= y <= 5) or (1 <= x <= 14 and 12 <= y <= 13), (230, 190, 60)),
    # a plate of food: a flat white dish with a brown roast on it
    "FoodPlate": shape(lambda x, y: (1 <= x <= 14 and 0 <= y <= 1) or ((x - 7.5) ** 2 / 20 + (y - 3.5) ** 2 / 4 <= 1),
                       (235, 225, 200)),
    "Shadow": shape(lambda x, y: ((x - 7.5) / 6) ** 2 + ((y - 1) / 1.2) ** 2 <= 1, (0, 0, 0)),
    # a red box: the critical-strike power-up
    "PowerBox": shape(lambda x, y: 2 <= x <= 13 and 0 <= y <= 11, (200, 30, 60)),
    # a standing coffin: its open body, and the lid that comes off when it breaks
    "Coffin": shape(lambda x, y: 3 <= x <= 12 and 0 <= y <= 15 and not (5 <= x <= 10 and 2 <= y <= 13), (70, 40, 80)),
    "CoffinLid": shape(lambda x, y: 4 <= x <= 11 and 1 <= y <= 14, (120, 80, 140)),
    # a tyre a hero grabs like an enemy and hurls
    "Tire": shape(lambda x, y: 9 <= (x - 7.5) ** 2 + (y - 7.5) ** 2 <= 49, (40, 40, 45)),
}


def main(root):
    out = os.path.join(root, "assets", "items", "art")
    os.makedirs(out, exist_ok=True)
    names = list(ITEMS)
    w, h = CELL * len(names), CELL
    sheet = [[(0, 0, 0, 0)] * w for _ in range(h)]
    sprites = []
    for i, name in enumerate(names):
        cell = ITEMS[name]
        for y in range(h):
            for x in range(CELL):
                sheet[y][i * CELL + x] = cell[y][x]
        sprites.append({"name": name, "rect": [i * CELL, 0, CELL, CELL], "pivot": [0.5, 0.0]})
    write_png(os.path.join(out, "Items.png"), w, h, [sum(r, ()) for r in sheet])
    with open(os.path.join(out, "Items.atlas.json"), "w") as f:
        json.dump({"type": "Engine.SpriteAtlas", "name": "Items", "texture": "items/art/Items.png",
                   "pixelsPerUnit": 24, "sprites": sprites}, f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
