#!/usr/bin/env python3
"""Writes the placeholder sounds of the render demo (assets/tests/audio): a short rising blip."""
import math
import os
import struct
import sys
import wave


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


if __name__ == "__main__":
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "assets", "tests", "audio")
    os.makedirs(out, exist_ok=True)
    blip(os.path.join(out, "blip.wav"))
