#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks that every tracked source file opens with the project's licence line: C++ and
# JavaScript files with "// SPDX-License-Identifier: MIT" as their first line; shell and
# Python scripts, CMake files and any other tracked script that starts with "#!" with
# "# SPDX-License-Identifier: MIT" as their first line, or their second after the "#!"
# line. Data (levels, sounds, pictures, fuzz corpora), documents and configuration files
# are covered by LICENSE and the copyright file without a line of their own.
# Lists every file without the line and fails. With --add, writes the line into each file
# that lacks it (the same line misplaced among the first lines is moved to its place); running
# it again changes nothing. A file naming another licence is listed, never rewritten.
# usage: check-spdx.sh [--add] [DIR]   (DIR: a git work tree, default this repository)
set -euo pipefail

add=false
if [ "${1:-}" = --add ]; then
    add=true
    shift
fi
if [ $# -gt 1 ] || [[ "${1:-}" == -* ]]; then
    echo "usage: check-spdx.sh [--add] [DIR]" >&2
    exit 2
fi
cd "${1:-$(dirname "$0")/..}"
cd "$(git rev-parse --show-toplevel)"

tag="SPDX-License-Identifier: MIT"

# The comment that starts a line in FILE's language; nothing for a file that is not a source.
comment_of() {
    case "$1" in
    fuzz/corpus/* | */testdata/* | tests/data/*) return 0 ;;
    *.cpp | *.h | *.c | *.cc | *.hpp | *.js | *.mjs) echo "//" ;;
    *.sh | *.py | *.cmake | CMakeLists.txt | */CMakeLists.txt) echo "#" ;;
    *)
        # Extensionless scripts such as .ci/run.
        if [ "$(head -c 2 "$1" 2>/dev/null | tr -d '\0')" = "#!" ]; then echo "#"; fi
        ;;
    esac
}

# The line number the licence line belongs on: after a "#!" line, else the first.
expected_line() {
    if [ "$(head -c 2 "$1")" = "#!" ]; then echo 2; else echo 1; fi
}

missing=()
foreign=()
while IFS= read -r -d '' file; do
    [ -f "$file" ] && [ ! -L "$file" ] || continue
    comment=$(comment_of "$file")
    [ -n "$comment" ] || continue
    want="$comment $tag"
    at=$(expected_line "$file")
    if [ "$(sed -n "${at}p" "$file")" = "$want" ]; then continue; fi
    if head -n "$at" "$file" | tail -n 1 | grep -Eq '^(//|#|/\*) *SPDX-License-Identifier:'; then
        foreign+=("$file")
        continue
    fi
    missing+=("$file")
    if $add; then
        # Drop a licence line found among the first lines, then put it in its place.
        # cat > keeps the file's mode and inode.
        tmp=$(mktemp)
        awk -v want="$want" -v at="$at" '
            NR <= 5 && $0 == want { next }
            { lines[++n] = $0 }
            END {
                if (at == 2 && n >= 1) { print lines[1]; first = 2 } else { first = 1 }
                print want
                for (i = first; i <= n; i++) print lines[i]
            }' "$file" >"$tmp"
        cat "$tmp" >"$file"
        rm -f "$tmp"
    fi
done < <(git ls-files -z)

status=0
if [ ${#foreign[@]} -gt 0 ]; then
    echo "check-spdx: ${#foreign[@]} file(s) name a licence other than MIT (left as they are):"
    printf '  %s\n' "${foreign[@]}"
    status=1
fi
if [ ${#missing[@]} -gt 0 ]; then
    if $add; then
        echo "check-spdx: added the licence line to ${#missing[@]} file(s):"
        printf '  %s\n' "${missing[@]}"
    else
        echo "check-spdx: ${#missing[@]} file(s) do not open with the line '// $tag'" \
            "(or '# $tag' in scripts, after the #! line); 'bash scripts/check-spdx.sh --add' adds it:"
        printf '  %s\n' "${missing[@]}"
        status=1
    fi
fi
if [ $status -eq 0 ] && [ ${#missing[@]} -eq 0 ]; then
    echo "check-spdx: every source file carries the licence line"
fi
exit $status
