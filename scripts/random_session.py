#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Random level sources and key scripts for replay comparisons and soaks.

  random_session.py level SEED > level.txt     a level source that taruk-level builds
  random_session.py keys SEED FRAMES > keys    a key script for taruk-replay

Both are a pure function of SEED, so two builds (or two machines) given the same seed
replay exactly the same session.
"""
import random
import sys

WALLS = "123479BCDEF"
KEYS = ["W", "A", "S", "D", "UP", "DOWN", "LEFT", "RIGHT", "SHIFT", "E", "SPACE"]
RARE = ["M", "F12", "C", "TAB", "UNFOCUS"]


def level(seed):
    r = random.Random(seed)
    rows = []
    for y in range(32):
        row = []
        for x in range(32):
            if x in (0, 31) or y in (0, 31):
                row.append(r.choice(WALLS))
                continue
            p = r.random()
            if p < 0.70:
                row.append(".")
            elif p < 0.80:
                row.append(r.choice(WALLS))
            elif p < 0.86:
                row.append("5")
            elif p < 0.90:
                row.append("6")
            else:
                row.append("8")
        rows.append(row)
    sx, sy = r.randrange(2, 30), r.randrange(2, 30)
    rows[sy][sx] = "."
    portals = []
    for i in range(r.randrange(0, 5)):
        px, py = r.randrange(1, 31), r.randrange(1, 31)
        if any(p[0] == px and p[1] == py for p in portals):
            continue
        rows[py][px] = r.choice(".6A")
        dest = r.choice(["map.dat", "gallery.dat", "missing.dat"])
        portals.append((px, py, dest, r.randrange(1, 31), r.randrange(1, 31), r.randrange(512), r.randrange(2)))
    out = [f"# random level, seed {seed}", "version 4",
           f"start {sx} {sy} {r.randrange(512)}",
           f"ceiling 0x{r.randrange(1 << 24):06X}", f"floor 0x{r.randrange(1 << 24):06X}",
           f"flags {r.randrange(2)}", "", "map"]
    out += ["".join(row) for row in rows]
    out.append("")
    for _ in range(r.randrange(0, 33)):
        out.append(f"sprite {r.randrange(64, 1984)} {r.randrange(64, 1984)} {r.choice([10, 11, 12, r.randrange(16)])} "
                   f"0x{r.choice([0x10000, 0x8000, 0xC000, 0x18000, r.randrange(0x100001)]):X}")
    for p in portals:
        out.append(f'portal {p[0]} {p[1]} "{p[2]}" {p[3]} {p[4]} {p[5]} {p[6]}')
    # A scene that only moves onto the start tile, turns, fades and shows a caption, so
    # that it is valid whatever the map holds.
    cx, cy = sx * 64 + 32, sy * 64 + 32
    out += ["", "event 0 fade 16 0", "event 0 sound 1 once", f"event 0 move {cx} {cy} 0",
            "event 1 fade 0 20", "event 5 caption 0 60", f"event 20 turn {r.randrange(512)} 40",
            "event 70 hidecaption", "event 80 fade 8 10", "event 100 end", "",
            'message 0 "A random level.\\nIts scene only turns."', 'message 1 "door.wav"']
    return "\n".join(out) + "\n"


def keys(seed, frames):
    r = random.Random(seed)
    out = [f"# random key script, seed {seed}"]
    f = 0
    while f < frames:
        length = r.randrange(1, 40)
        held = r.sample(KEYS, r.randrange(0, 3))
        if r.random() < 0.08:
            held.append(r.choice(RARE))
        if held:
            out.append(f"{f}-{min(frames - 1, f + length - 1)} {'+'.join(held)}")
        f += length
    return "\n".join(out) + "\n"


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "level":
        sys.stdout.write(level(int(sys.argv[2])))
    elif len(sys.argv) == 4 and sys.argv[1] == "keys":
        sys.stdout.write(keys(int(sys.argv[2]), int(sys.argv[3])))
    else:
        sys.stderr.write(__doc__)
        sys.exit(2)


if __name__ == "__main__":
    main()
