#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Prints the version resource of a Windows program, read from the .rsrc section of its file.

Prints "A.B.C.D FileVersion=... ProductVersion=..." (the fixed file version and the two
strings, "missing" for a string that is not there), or "none" when the program has no
version resource. Needs nothing but Python, so it works wherever the .exe was built.
usage: win-version.py PROGRAM.exe
"""
import struct
import sys


def resource_section(data):
    """The raw bytes of the .rsrc section, from the PE section table."""
    if data[:2] != b"MZ":
        sys.exit(f"win-version.py: {sys.argv[1]} is not a Windows program")
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        sys.exit(f"win-version.py: {sys.argv[1]} is not a Windows program")
    sections = struct.unpack_from("<H", data, pe + 6)[0]
    optional_size = struct.unpack_from("<H", data, pe + 20)[0]
    for i in range(sections):
        at = pe + 24 + optional_size + 40 * i
        name = data[at:at + 8].rstrip(b"\0")
        size, offset = struct.unpack_from("<II", data, at + 16)
        if name == b".rsrc":
            return data[offset:offset + size]
    return b""


def string_value(rsrc, key):
    """The value after KEY in the StringFileInfo block: the key, its zero, padding to a
    multiple of four bytes from the block's start, then the value."""
    k = rsrc.find((key + "\0").encode("utf-16-le"))
    if k < 0:
        return "missing"
    v = k + 2 * (len(key) + 1)
    text = rsrc[v:v + 256]
    # Skip the padding zeros, then read up to the value's own zero.
    return text.decode("utf-16-le", errors="replace").lstrip("\0").split("\0", 1)[0]


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: win-version.py PROGRAM.exe")
    with open(sys.argv[1], "rb") as f:
        rsrc = resource_section(f.read())
    # VS_FIXEDFILEINFO starts with its signature; the file version follows the struct version.
    at = rsrc.find(struct.pack("<I", 0xFEEF04BD))
    if at < 0:
        print("none")
        return
    ms, ls = struct.unpack_from("<II", rsrc, at + 8)
    fixed = "%d.%d.%d.%d" % (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)
    print(fixed, *(f"{key}={string_value(rsrc, key)}" for key in ("FileVersion", "ProductVersion")))


if __name__ == "__main__":
    main()
