#!/usr/bin/env python3
"""Draws the add-in's two 16 x 16 button faces as 24-bit BMP files.

    make_button_faces.py OUT_DIR

record_face.bmp: a red recording dot; config_face.bmp: a grey gear wheel.
Magenta (255, 0, 255) marks the pixels where the button shows through.
"""
import math
import struct
import sys
from pathlib import Path

SIZE = 16
KEY = (255, 0, 255)


def write_bmp(path, pixels):
    """pixels[y][x] = (r, g, b), top row first."""
    stride = (SIZE * 3 + 3) // 4 * 4
    rows = b""
    for y in reversed(range(SIZE)):  # bottom-up
        row = b"".join(bytes((b, g, r)) for (r, g, b) in pixels[y])
        rows += row + b"\0" * (stride - len(row))
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE, 1, 24, 0, len(rows), 2835, 2835, 0, 0)
    file_header = struct.pack("<2sIHHI", b"BM", 14 + len(header) + len(rows), 0, 0, 14 + len(header))
    path.write_bytes(file_header + header + rows)


def record_face():
    pixels = [[KEY] * SIZE for _ in range(SIZE)]
    cx = cy = 7.5
    for y in range(SIZE):
        for x in range(SIZE):
            d = math.hypot(x - cx, y - cy)
            if d <= 6.6:
                pixels[y][x] = (128, 0, 0) if d > 5.6 else (220, 30, 30)
                if math.hypot(x - 5.5, y - 5.5) <= 1.3:
                    pixels[y][x] = (250, 150, 150)
    return pixels


def config_face():
    pixels = [[KEY] * SIZE for _ in range(SIZE)]
    cx = cy = 7.5
    for y in range(SIZE):
        for x in range(SIZE):
            d = math.hypot(x - cx, y - cy)
            angle = math.atan2(y - cy, x - cx)
            tooth = math.cos(angle * 8) > 0.3  # eight teeth
            outer = 7.4 if tooth else 5.4
            if 2.2 < d <= outer:
                pixels[y][x] = (64, 64, 72) if d > outer - 1.0 or d < 3.2 else (150, 150, 160)
    return pixels


def main():
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    write_bmp(out / "record_face.bmp", record_face())
    write_bmp(out / "config_face.bmp", config_face())


if __name__ == "__main__":
    main()
