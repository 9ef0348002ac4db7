#!/usr/bin/env python3
"""Writes the placeholder sounds.

- assets/tests/audio/blip.wav: the render demo's short rising blip.
- assets/audio/<id>.wav for every clip id the game's content names (sound records, sound tables
  and lists, the sound managers' clips in templates and scenes): a short tone whose pitch,
  shape and length come from the id, and for ids under music/ a soft three-second chord loop.

The output depends on the ids only, so a rerun writes the same bytes. The files are committed;
rerun after naming new clips.
"""
import hashlib
import json
import math
import os
import struct
import sys
import wave

# Fields whose string values name clips.
CLIP_FIELDS = {
    "audioClip", "vantorAudioClip", "FoodPickUpSound", "OtherPickUpSound", "ElevatorOpen", "ElevatorClose",
    "GiloutineUp", "GiloutineDown", "GiloutineHit", "HospitalBedRideSound", "PlaneIntroLV5Sound", "OpenCaseSound",
    "BodyBagFall", "Lightning", "Aura", "AuraReady", "CarriageSound", "buttonSelected", "goodChoice",
    "buttonClicked", "buttonDud", "credits", "afterCredits", "levelComplete", "gameOver", "hits",
}
# Components whose fields of those names hold enum ids, not clips.
ID_COMPONENTS = {"Core.UIButtonSounds", "Core.UICharacterSelectionSounds", "Core.UIPauseMenuSounds"}


def blip(path, seconds=0.35, rate=22050):
    frames = int(seconds * rate)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        data = bytearray()
        phase = 0.0
        for i in range(frames):
            t = i / frames
            freq = 440 + 660 * t
            phase += 2 * math.pi * freq / rate
            env = min(1.0, i / 200) * (1 - t) ** 2
            data += struct.pack("<h", int(math.sin(phase) * env * 12000))
        w.writeframes(bytes(data))


def seed_of(name):
    return int.from_bytes(hashlib.sha256(name.encode()).digest()[:8], "little")


def effect(path, name, rate=11025):
    s = seed_of(name)
    seconds = 0.08 + (s % 9) * 0.02
    base = 180 + (s >> 8) % 700
    sweep = ((s >> 20) % 5 - 2) * 120
    frames = int(seconds * rate)
    data = bytearray()
    phase = 0.0
    for i in range(frames):
        t = i / frames
        phase += 2 * math.pi * (base + sweep * t) / rate
        env = min(1.0, i / 40) * (1 - t) ** 2
        data += struct.pack("<h", int(math.sin(phase) * env * 10000))
    write(path, data, rate)


def music(path, name, rate=11025, seconds=3.0):
    s = seed_of(name)
    root = 110 * 2 ** (((s % 12)) / 12)
    notes = [root, root * 2 ** (((s >> 4) % 2 + 3) / 12), root * 1.5]
    frames = int(seconds * rate)
    data = bytearray()
    for i in range(frames):
        t = i / rate
        # Whole cycles of every note's beat keep the loop seamless enough for a placeholder.
        v = sum(math.sin(2 * math.pi * f * t) for f in notes) / len(notes)
        pulse = 0.6 + 0.4 * math.cos(2 * math.pi * t * 2 / seconds * 2)
        data += struct.pack("<h", int(v * pulse * 6000))
    write(path, data, rate)


def write(path, data, rate):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(bytes(data))


def names_in(node, out, in_id_component=False):
    if isinstance(node, dict):
        ids = in_id_component or node.get("type") in ID_COMPONENTS
        for k, v in node.items():
            if k in CLIP_FIELDS and not ids:
                for n in v if isinstance(v, list) else [v]:
                    if isinstance(n, str) and n and not os.path.splitext(n)[1]:
                        out.add(n)
            names_in(v, out, ids and k == "fields")
    elif isinstance(node, list):
        for v in node:
            names_in(v, out, in_id_component)


def clip_ids(assets):
    out = set()
    for folder, _, files in os.walk(assets):
        if os.path.relpath(folder, assets).split(os.sep)[0] == "tests":
            continue
        for f in files:
            if f.endswith(".json"):
                try:
                    with open(os.path.join(folder, f)) as fh:
                        names_in(json.load(fh), out)
                except (ValueError, OSError):
                    pass
    return sorted(out)


if __name__ == "__main__":
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    assets = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "assets")
    os.makedirs(os.path.join(assets, "tests", "audio"), exist_ok=True)
    blip(os.path.join(assets, "tests", "audio", "blip.wav"))
    for name in clip_ids(assets):
        path = os.path.join(assets, "audio", name + ".wav")
        (music if name.startswith("music/") else effect)(path, name)
    print(f"gen-placeholder-sound: {len(clip_ids(assets))} clips under {os.path.join(assets, 'audio')}")
