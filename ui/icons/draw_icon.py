#!/usr/bin/env python3
"""Draws the calculator's icon: a shell striking an armour plate, 32 by 32
pixels in the classic 16-colour palette, written as a 4-bit palette PNG with a
transparent background. Run it to regenerate demarre.png beside it; only the
Python standard library is needed."""
import os
import struct
import zlib

# The 16 colours, in the usual order. The picture does not use magenta, so its
# index stands for the transparent background.
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, MAROON, OLIVE, SILVER, GRAY, RED, YELLOW, CLEAR, WHITE = 0, 1, 3, 7, 8, 9, 11, 13, 15
SIZE = 32
img = [[CLEAR] * SIZE for _ in range(SIZE)]


def put(x, y, c):
    if 0 <= x < SIZE and 0 <= y < SIZE:
        img[y][x] = c


def rect(x0, y0, x1, y1, c):
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            put(x, y, c)


# The armour plate: a thick slab, lit from the left, with a dark outline.
rect(20, 2, 27, 29, SILVER)
rect(20, 2, 20, 29, WHITE)
rect(26, 2, 27, 29, GRAY)
for x in range(19, 29):
    put(x, 1, BLACK)
    put(x, 30, BLACK)
for y in range(1, 31):
    put(19, y, BLACK)
    put(28, y, BLACK)
# Cracks running from the point of impact.
for x, y in [(21, 14), (22, 13), (23, 12), (24, 11), (22, 17), (23, 18), (24, 19), (25, 20)]:
    put(x, y, GRAY)

# The shell: a brass case body, a copper band and a pointed steel nose,
# touching the plate at its tip.
rect(4, 13, 12, 17, OLIVE)
rect(4, 13, 12, 13, YELLOW)
rect(9, 13, 10, 17, MAROON)
rect(3, 13, 3, 17, BLACK)
for x, half in [(13, 2), (14, 2), (15, 1), (16, 1), (17, 0), (18, 0)]:
    rect(x, 15 - half, x, 15 + half, GRAY if x < 17 else BLACK)
put(13, 13, SILVER)
put(14, 13, SILVER)

# Motion streaks behind it and sparks at the impact.
for y, x0, x1 in [(11, 0, 5), (15, 0, 1), (19, 0, 5)]:
    rect(x0, y, x1, y, GRAY)
for x, y in [(17, 11), (16, 9), (18, 19), (16, 21)]:
    put(x, y, YELLOW)
for x, y in [(18, 12), (17, 18)]:
    put(x, y, RED)


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


rows = b""
for row in img:
    rows += b"\0" + bytes((row[i] << 4) | row[i + 1] for i in range(0, SIZE, 2))
png = b"\x89PNG\r\n\x1a\n"
png += chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 4, 3, 0, 0, 0))
png += chunk(b"PLTE", b"".join(bytes(c) for c in PALETTE))
png += chunk(b"tRNS", bytes([255] * CLEAR + [0]))  # only the background is transparent
png += chunk(b"IDAT", zlib.compress(rows, 9))
png += chunk(b"IEND", b"")
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "demarre.png"), "wb") as f:
    f.write(png)
