#!/usr/bin/env python3
"""Prints how many pixels of an 8-bit RGB/RGBA PNG are within 3 of the colour R,G,B; an optional
X0,Y0,X1,Y1 (pixels from the top left, end excluded) counts only inside that box."""
import struct
import sys
import zlib


def pixels(path):
    data = open(path, 'rb').read()
    assert data[:8] == b'\x89PNG\r\n\x1a\n', 'not a PNG'
    pos, idat, width, height, channels = 8, b'', 0, 0, 0
    while pos < len(data):
        length, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b'IHDR':
            width, height, depth, colour = struct.unpack('>IIBB', body[:10])
            assert depth == 8 and colour in (2, 6), 'only 8-bit RGB or RGBA'
            channels = 3 if colour == 2 else 4
        elif kind == b'IDAT':
            idat += body
        pos += 12 + length
    raw, stride, prev, out = zlib.decompress(idat), width * channels, bytearray(width * channels), []
    for y in range(height):
        f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b, c = prev[i], prev[i - channels] if i >= channels else 0
            if f == 1: line[i] = (line[i] + a) & 255
            elif f == 2: line[i] = (line[i] + b) & 255
            elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        out.append(line)
        prev = line
    return out, width, channels


rows, width, channels = pixels(sys.argv[1])
want = [int(v) for v in sys.argv[2].split(',')]
x0, y0, x1, y1 = [int(v) for v in sys.argv[3].split(',')] if len(sys.argv) > 3 else (0, 0, width, len(rows))
print(sum(1 for row in rows[y0:y1] for x in range(x0, min(x1, width))
          if all(abs(row[x * channels + k] - want[k]) <= 3 for k in range(3))))
