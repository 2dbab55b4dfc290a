# SPDX-License-Identifier: MIT
# Prints "COLUMN ROW" of an empty tile well inside a level's map (its eight neighbours
# empty too), in rows 20..27 and columns 6..19, where the editor's tests paint; exits 1
# when the level has none. usage: python3 empty_tile.py LEVEL.dat
import sys

tiles = open(sys.argv[1], "rb").read()[38:38 + 1024]
for r in range(20, 28):
    for c in range(6, 20):
        if all(tiles[(r + dr) * 32 + c + dc] == 0 for dr in (-1, 0, 1) for dc in (-1, 0, 1)):
            print(c, r)
            sys.exit(0)
sys.exit(1)
