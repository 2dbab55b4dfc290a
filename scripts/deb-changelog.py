#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes CHANGELOG.md as a Debian changelog, the form the package's changelog.gz takes.

Each released entry ("## [VERSION] - YYYY-MM-DD") becomes a Debian entry of that version
and date; its lines before the first "###" heading become the first item, and each
bullet under "### Added", "### Changed" or "### Fixed" an item that starts with that
heading, the Markdown marks dropped and the text wrapped to 80 columns.
usage: deb-changelog.py CHANGELOG.md MAINTAINER > changelog
"""
import datetime
import re
import sys
import textwrap

ENTRY = re.compile(r"^## \[([^\]]+)\] - (\d{4})-(\d{2})-(\d{2})\s*$")


def plain(text):
    """The text without Markdown emphasis, code marks or links."""
    text = re.sub(r"\[([^\]]+)\]\([^)]*\)", r"\1", text)
    return text.replace("**", "").replace("`", "")


def items_of(lines):
    """The entry's items: its opening paragraph, then one per bullet, named by section."""
    items = []
    section = None
    current = None
    for line in lines:
        if line.startswith("### "):
            section = line[4:].strip()
            current = None
        elif line.startswith("- "):
            current = [f"{section}:" if section else "", line[2:].strip()]
            items.append(current)
        elif line.startswith("  ") and current is not None:
            current.append(line.strip())
        elif line.strip() and section is None:
            if current is None:
                current = [line.strip()]
                items.append(current)
            else:
                current.append(line.strip())
        elif not line.strip() and section is None:
            current = None
    return [plain(" ".join(part for part in item if part)) for item in items]


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: deb-changelog.py CHANGELOG.md MAINTAINER")
    with open(sys.argv[1], encoding="utf-8") as f:
        lines = f.read().splitlines()
    maintainer = sys.argv[2]
    entries = []
    for i, line in enumerate(lines):
        m = ENTRY.match(line)
        if m:
            entries.append((i, m))
    if not entries:
        sys.exit(f"deb-changelog.py: {sys.argv[1]} has no '## [VERSION] - YYYY-MM-DD' entry")
    out = []
    for n, (start, m) in enumerate(entries):
        end = entries[n + 1][0] if n + 1 < len(entries) else len(lines)
        # Link definitions at the end ("[1.0.0]: ...") are not part of the last entry.
        body = [l for l in lines[start + 1:end] if not re.match(r"^\[[^\]]+\]: ", l)]
        version = m.group(1)
        date = datetime.datetime(int(m.group(2)), int(m.group(3)), int(m.group(4)),
                                 tzinfo=datetime.timezone.utc)
        out.append(f"taruk ({version}) unstable; urgency=medium")
        out.append("")
        for item in items_of(body):
            out.extend(textwrap.wrap(item, width=80, initial_indent="  * ",
                                     subsequent_indent="    ", break_on_hyphens=False))
        out.append("")
        out.append(f" -- {maintainer}  {date.strftime('%a, %d %b %Y %H:%M:%S +0000')}")
        out.append("")
    sys.stdout.write("\n".join(out[:-1]) + "\n")


if __name__ == "__main__":
    main()
