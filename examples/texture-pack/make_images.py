#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Draws the example texture pack's pictures: 128x128 BMP images for slots 0..5.

Slot 0 stays black (it is never drawn on a wall); 1 is a green hedge, 2 sandstone blocks,
3 grey cobblestones, 4 a riveted copper panel with verdigris, 5 an oak plank door with iron
bands and a ring handle. Every picture is computed from its texel's row and column alone
(with a fixed integer hash for the noise), so running this again gives the same files.
The textures wrap left to right, as walls place them side by side.

usage: make_images.py [OUTDIR]   (default: the images/ folder beside this script)
"""
import math
import os
import struct
import sys

SIZE = 128


def hash2(x, y, seed):
    """A fixed pseudo-random value 0..1 for an integer lattice point."""
    h = (x * 374761393 + y * 668265263 + seed * 2147483647) & 0xFFFFFFFF
    h = ((h ^ (h >> 13)) * 1274126177) & 0xFFFFFFFF
    h ^= h >> 16
    return (h & 0xFFFF) / 65535.0


def value_noise(r, c, cell, seed):
    """Smooth noise on a lattice of `cell` texels that wraps at the texture's edges."""
    n = SIZE // cell
    fy, fx = r / cell, c / cell
    y0, x0 = int(fy), int(fx)
    ty, tx = fy - y0, fx - x0
    ty, tx = ty * ty * (3 - 2 * ty), tx * tx * (3 - 2 * tx)

    def at(y, x):
        return hash2(x % n, y % n, seed)

    top = at(y0, x0) * (1 - tx) + at(y0, x0 + 1) * tx
    bottom = at(y0 + 1, x0) * (1 - tx) + at(y0 + 1, x0 + 1) * tx
    return top * (1 - ty) + bottom * ty


def rgb(r, g, b):
    clamp = lambda v: max(0, min(255, int(round(v))))
    return (clamp(r), clamp(g), clamp(b))


def black(r, c):
    return (0, 0, 0)


def hedge(r, c):
    # Leaf clusters at two sizes; the darkest hollows read as gaps between the leaves.
    leaves = 0.55 * value_noise(r, c, 16, 1) + 0.3 * value_noise(r, c, 4, 2)
    leaves += 0.15 * hash2(c, r, 3)
    if leaves < 0.32:
        return rgb(10, 28 + 40 * leaves, 8)
    glint = 30 if hash2(c, r, 4) > 0.97 else 0
    return rgb(25 + 60 * leaves + glint, 70 + 120 * leaves + glint, 20 + 35 * leaves)


def sandstone(r, c):
    course_height, block_width, mortar = 32, 64, 3
    course = r // course_height
    shifted = (c + (block_width // 2 if course % 2 else 0)) % SIZE
    block = shifted // block_width
    y, x = r % course_height, shifted % block_width
    if y < mortar or x < mortar:
        return rgb(*(v - 20 * hash2(c, r, 5) for v in (196, 184, 160)))
    tone = 0.85 + 0.3 * hash2(block, course, 6)  # each block cut from its own stone
    strata = 0.04 * math.sin((r + 6 * value_noise(r, c, 32, 7)) * 0.45)
    speck = 0.16 * (hash2(c, r, 8) - 0.5) + 0.08 * (value_noise(r, c, 8, 20) - 0.5)
    bevel = 0.12 if y < mortar + 2 or x < mortar + 2 else 0.0
    if y >= course_height - 2 or x >= block_width - 2:
        bevel = -0.15
    k = tone + strata + speck + bevel
    return rgb(206 * k, 164 * k, 104 * k)


def cobbles_points():
    """Stone centres, jittered on a 4x4 grid so that every stone is about the same size."""
    points = []
    for gy in range(4):
        for gx in range(4):
            points.append((gy * 32 + 4 + 24 * hash2(gx, gy, 9),
                           gx * 32 + 4 + 24 * hash2(gx, gy, 10), gy * 4 + gx))
    return points


COBBLES = cobbles_points()


def cobblestones(r, c):
    nearest = []
    for (py, px, index) in COBBLES:
        dy = min(abs(r - py), SIZE - abs(r - py))
        dx = min(abs(c - px), SIZE - abs(c - px))
        nearest.append((math.sqrt(dy * dy + dx * dx), index))
    nearest.sort()
    (d1, stone), (d2, _) = nearest[0], nearest[1]
    if d2 - d1 < 2.5:
        return rgb(40, 38, 36)
    tone = 0.8 + 0.35 * hash2(stone, 0, 11)
    dome = max(0.0, 1.0 - d1 / 26.0) * 0.25  # rounded tops catch the light
    grit = 0.12 * (hash2(c, r, 12) - 0.5)
    k = tone + dome + grit
    return rgb(112 * k, 110 * k, 104 * k)


def copper(r, c):
    for (ry, rx) in ((10, 10), (10, 117), (117, 10), (117, 117), (64, 10), (64, 117)):
        d = (r - ry) ** 2 + (c - rx) ** 2
        if d <= 12:
            return rgb(240, 190, 140) if d <= 3 else rgb(150, 80, 40)
    if r in (20, 107) or c in (20, 107):
        return rgb(90, 45, 25)  # the pressed lines of the panel
    brushed = 0.08 * (hash2(c, 0, 13) - 0.5) + 0.05 * value_noise(r, c, 32, 14)
    patina = value_noise(r, c, 16, 15) * 0.7 + value_noise(r, c, 4, 16) * 0.3
    if patina > 0.62:
        k = min(1.0, (patina - 0.62) * 6)
        return rgb(184 - 110 * k, 104 + 60 * k, 56 + 70 * k)
    k = 1.0 + brushed
    return rgb(184 * k, 104 * k, 56 * k)


def oak_door(r, c):
    frame = 8
    if c < frame or c >= SIZE - frame or r < frame:
        return rgb(*(v - 25 * hash2(c // 4, r // 4, 17) for v in (105, 100, 95)))
    ring = math.sqrt((c - 100) ** 2 + (r - 70) ** 2)
    if 5.0 <= ring <= 7.5:
        return rgb(40, 40, 44)
    if (c - 100) ** 2 + (r - 62) ** 2 <= 4:
        return rgb(70, 70, 76)  # the ring's mount
    for band in (26, 98):
        if band <= r < band + 8:
            bolt = (c - frame - 7) % 16 < 3 and band + 2 <= r < band + 5
            return rgb(120, 120, 128) if bolt else rgb(55, 55, 60)
    plank = (c - frame) // 16
    if (c - frame) % 16 == 0:
        return rgb(30, 18, 10)  # the joint between planks
    grain = 0.1 * math.sin(c * 0.8 + 4 * value_noise(r, c, 16, 18 + plank))
    tone = 0.9 + 0.2 * hash2(plank, 0, 19)
    k = tone + grain
    return rgb(120 * k, 72 * k, 36 * k)


PICTURES = [black, hedge, sandstone, cobblestones, copper, oak_door]


def bmp24(pixel):
    """A bottom-up 24-bit BMP, the form most painting programs save."""
    stride = (SIZE * 3 + 3) & ~3
    rows = []
    for r in reversed(range(SIZE)):
        row = bytearray()
        for c in range(SIZE):
            red, green, blue = pixel(r, c)
            row += bytes((blue, green, red))
        rows.append(bytes(row) + b"\0" * (stride - len(row)))
    data = b"".join(rows)
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    return header + info + data


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "images")
    os.makedirs(out, exist_ok=True)
    for slot, picture in enumerate(PICTURES):
        path = os.path.join(out, "slot-%02d.bmp" % slot)
        with open(path, "wb") as f:
            f.write(bmp24(picture))
        print(path)


if __name__ == "__main__":
    main()
