#!/usr/bin/env python3
"""Writes the placeholder button-icon sets, one atlas per controller kind: a key cap per
keyboard key and a round badge per gamepad control, named as the input system names the
controls (long display names), so a label's <sprite name="..."> tag finds its icon.

Pure Python (zlib only); the outputs under assets/ui/icons/ are committed.
"""
import json
import os
import struct
import sys
import zlib

CELL = 16


def write_png(path, w, h, rows):
    raw = b"".join(b"\x00" + bytes(sum((list(p) for p in r), [])) for r in rows)

    def chunk(tag, data):
        c = struct.pack(">I", len(data)) + tag + data
        return c + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def humanize(name):
    # As the input system spells a control it has no table entry for: words split before
    # capitals, each word's first letter upper-cased.
    out, start = "", True
    for c in name:
        if c == "/":
            out, start = out + " ", True
            continue
        if c.isupper() and out and out[-1] != " ":
            out += " "
        out += c.upper() if start else c
        start = False
    return out


TABLE = {
    "escape": "Escape", "enter": "Enter", "space": "Space", "upArrow": "Up Arrow", "downArrow": "Down Arrow",
    "leftArrow": "Left Arrow", "rightArrow": "Right Arrow", "leftShift": "Left Shift", "rightShift": "Right Shift",
    "leftCtrl": "Left Control", "rightCtrl": "Right Control", "leftAlt": "Left Alt", "rightAlt": "Right Alt",
}


def keyboard_names():
    keys = [chr(c) for c in range(ord("a"), ord("z") + 1)] + [str(d) for d in range(10)]
    keys += ["f%d" % i for i in range(1, 13)]
    keys += ["space", "enter", "tab", "backquote", "quote", "semicolon", "comma", "period", "slash", "backslash",
             "leftBracket", "rightBracket", "minus", "equals", "leftArrow", "rightArrow", "upArrow", "downArrow",
             "escape", "backspace", "leftShift", "rightShift", "leftCtrl", "rightCtrl", "leftAlt", "rightAlt",
             "delete", "home", "end", "pageUp", "pageDown", "insert", "numpadEnter"] + ["numpad%d" % d for d in range(10)]
    return [TABLE.get(k, humanize(k)) for k in keys] + ["Any Key"]


def pad_names():
    names = ["Button South", "Button East", "Button West", "Button North", "Left Shoulder", "Right Shoulder",
             "Start", "Select", "Left Stick Press", "Right Stick Press", "Left Trigger", "Right Trigger",
             "Left Stick", "Right Stick", "D-Pad"]
    for parent in ("Left Stick", "Right Stick", "D-Pad"):
        names += ["%s %s" % (parent, d) for d in ("Up", "Down", "Left", "Right")]
    return names


def cell(shape, fill, mark, seed):
    px = [[(0, 0, 0, 0)] * CELL for _ in range(CELL)]
    for y in range(CELL):
        for x in range(CELL):
            if shape == "key":
                inside = 1 <= x <= 14 and 1 <= y <= 14 and not ((x in (1, 14)) and (y in (1, 14)))
            else:
                inside = (x - 7.5) ** 2 + (y - 7.5) ** 2 <= 49
            if inside:
                px[y][x] = fill + (255,)
    # A small pattern per name, so neighbouring icons differ at a glance.
    for bit in range(9):
        if seed >> bit & 1:
            px[5 + bit // 3 * 2][5 + bit % 3 * 2] = mark + (255,)
    return px


def write_set(root, png_name, rows_of_cells, atlases):
    h = CELL * len(rows_of_cells)
    w = CELL * max(len(r) for r in rows_of_cells)
    img = [[(0, 0, 0, 0)] * w for _ in range(h)]
    for ry, row in enumerate(rows_of_cells):
        for cx, px in enumerate(row):
            for y in range(CELL):
                img[ry * CELL + y][cx * CELL:(cx + 1) * CELL] = px[y]
    write_png(os.path.join(root, png_name), w, h, img)
    for name, row, names in atlases:
        atlas = {"type": "Engine.SpriteAtlas", "name": "icons_" + name, "texture": "ui/icons/" + png_name,
                 "pixelsPerUnit": CELL,
                 "sprites": [{"name": n, "rect": [i * CELL, row * CELL, CELL, CELL]} for i, n in enumerate(names)]}
        with open(os.path.join(root, name + ".json"), "w") as f:
            json.dump(atlas, f, indent=1)
            f.write("\n")


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "assets", "ui", "icons")
    os.makedirs(root, exist_ok=True)
    keys = keyboard_names()
    write_set(root, "keyboard.png", [[cell("key", (230, 230, 230), (40, 40, 40), i + 1) for i in range(len(keys))]],
              [("Keyboard", 0, keys)])
    pads = pad_names()
    kinds = [("Xbox", (60, 160, 60)), ("PS4", (40, 70, 160)), ("PS5", (220, 220, 235)), ("Switch", (200, 40, 40)),
             ("SwitchSingle", (40, 170, 200)), ("SteamDeck", (90, 90, 100)), ("Android", (120, 190, 60))]
    rows = [[cell("pad", colour, (15, 15, 15), i + 1) for i in range(len(pads))] for _, colour in kinds]
    write_set(root, "pads.png", rows, [(k, r, pads) for r, (k, _) in enumerate(kinds)])


if __name__ == "__main__":
    main()
