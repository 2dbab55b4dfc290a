#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes the demo's sounds into assets/sounds as 16-bit mono WAV files.

Every sample comes from the formulas below, so the files can be rebuilt exactly:
    python3 scripts/make-sounds.py
"""
import math
import os
import struct

RATE = 22050


def write_wav(path, samples):
    data = b"".join(struct.pack("<h", max(-32767, min(32767, int(round(s * 32767))))) for s in samples)
    header = b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVE"
    fmt = b"fmt " + struct.pack("<IHHIIHH", 16, 1, 1, RATE, RATE * 2, 2, 16)
    with open(path, "wb") as f:
        f.write(header + fmt + b"data" + struct.pack("<I", len(data)) + data)


def chime():
    """Three falling bell notes with exponential decay."""
    out = []
    for freq in (880.0, 659.25, 523.25):
        n = int(RATE * 0.35)
        for i in range(n):
            t = i / RATE
            env = math.exp(-t * 7.0)
            s = math.sin(2 * math.pi * freq * t) + 0.3 * math.sin(2 * math.pi * freq * 2.01 * t)
            out.append(0.45 * env * s)
    return out


def hum():
    """A two-second drone whose length holds whole periods, so it loops without a click."""
    n = RATE * 2
    out = []
    for i in range(n):
        t = i / RATE
        s = (math.sin(2 * math.pi * 55.0 * t) + 0.5 * math.sin(2 * math.pi * 110.0 * t)
             + 0.25 * math.sin(2 * math.pi * 165.5 * t) * math.sin(2 * math.pi * 0.5 * t))
        out.append(0.22 * s)
    return out


def door():
    """A short low thud: a falling tone under a burst of deterministic noise."""
    out = []
    n = int(RATE * 0.3)
    seed = 12345
    for i in range(n):
        t = i / RATE
        seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
        noise = (seed / 0x7FFFFFFF) * 2 - 1
        env = math.exp(-t * 18.0)
        freq = 120.0 - 60.0 * t / 0.3
        out.append(env * (0.6 * math.sin(2 * math.pi * freq * t) + 0.25 * noise))
    return out


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "sounds")
    os.makedirs(root, exist_ok=True)
    for name, gen in (("chime.wav", chime), ("hum.wav", hum), ("door.wav", door)):
        write_wav(os.path.join(root, name), gen())


if __name__ == "__main__":
    main()
