#!/usr/bin/env python3
"""Draws the application icon (the mark of ui/static/favicon.svg: a blue rounded square with a
white ring) as RGBA PNG files at the hicolor theme's sizes, so the package needs no image tools.

Usage: render-icons.py OUTPUT_DIR SIZE...   writes OUTPUT_DIR/<size>x<size>/apps/ostrel.png
"""
import math
import struct
import sys
import zlib
from pathlib import Path

BLUE = (0x1D, 0x4E, 0xD8)
WHITE = (0xFF, 0xFF, 0xFF)
SAMPLES = 4  # per axis, for smooth edges


def cover(x: float, y: float) -> tuple[bool, bool]:
    """In the 32-unit design space: (inside the rounded square, on the ring)."""
    r = 6.0
    cx = min(max(x, r), 32 - r)
    cy = min(max(y, r), 32 - r)
    in_square = 0 <= x <= 32 and 0 <= y <= 32 and (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    d = math.hypot(x - 16, y - 16)
    return in_square, abs(d - 7) <= 1.5


def render(size: int) -> bytes:
    rows = []
    scale = 32 / size
    for py in range(size):
        row = bytearray([0])
        for px in range(size):
            square = ring = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = (px + (sx + 0.5) / SAMPLES) * scale
                    y = (py + (sy + 0.5) / SAMPLES) * scale
                    s, g = cover(x, y)
                    square += s
                    ring += s and g
            n = SAMPLES * SAMPLES
            alpha = square / n
            if square:
                w = ring / square
                colour = [round(b * (1 - w) + c * w) for b, c in zip(BLUE, WHITE)]
            else:
                colour = [0, 0, 0]
            row += bytes(colour) + bytes([round(alpha * 255)])
        rows.append(bytes(row))
    raw = b"".join(rows)

    def chunk(kind: bytes, data: bytes) -> bytes:
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def main() -> None:
    out = Path(sys.argv[1])
    for size in map(int, sys.argv[2:]):
        target = out / f"{size}x{size}" / "apps" / "ostrel.png"
        target.parent.mkdir(parents=True, exist_ok=True)
        target.write_bytes(render(size))


if __name__ == "__main__":
    main()
