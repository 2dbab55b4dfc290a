#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks every place a user reads the version against the one source, the project()
# line of CMakeLists.txt (scripts/version.sh): each built program's --version, the
# header of each manual page, the newest entry of CHANGELOG.md, and the version
# resources of the Windows programs when the tree has them and build-win/ holds a build.
# usage: check-version.sh [BUILD_DIR [WINDOWS_BUILD_DIR]]   (default build, build-win)
set -euo pipefail
cd "$(dirname "$0")/.."
version=$(bash scripts/version.sh)
build=${1:-build}
build_win=${2:-build-win}
failures=0
fail() {
    echo "check-version: $*"
    failures=$((failures + 1))
}
echo "check-version: the version is $version"

# The programs. The tools are always built; the viewer and the editor where their
# libraries are installed.
for program in taruk-replay taruk-level taruk-pack taruk-preview taruk taruk-edit; do
    exe=$build/$program
    if [ ! -x "$exe" ]; then
        case "$program" in
        taruk | taruk-edit) echo "check-version: $exe is not built; its --version is not checked" ;;
        *) fail "$exe is not built" ;;
        esac
        continue
    fi
    said=$("$exe" --version 2>&1) || fail "$program --version exits with $?"
    [ "$said" = "$program $version" ] || fail "$program --version says '$said', not '$program $version'"
done

# The manual pages: .TH NAME SECTION DATE "taruk VERSION" MANUAL.
for page in docs/man/*.[1-9]; do
    header=$(grep -m1 '^\.TH ' "$page" || true)
    source_field=$(printf '%s\n' "$header" | awk -F'"' '{ print $4 }')
    [ "$source_field" = "taruk $version" ] ||
        fail "$page: the .TH line gives '$source_field', not 'taruk $version'"
done

# The changelog: the newest released entry, "## [VERSION] - YYYY-MM-DD" (an
# "## [Unreleased]" heading above it is allowed).
newest=$(grep -E '^## \[' CHANGELOG.md | grep -v '^## \[Unreleased\]' | head -1 || true)
if ! printf '%s\n' "$newest" | grep -Eq '^## \[[^]]+\] - [0-9]{4}-[0-9]{2}-[0-9]{2}$'; then
    fail "CHANGELOG.md: the newest entry's heading '$newest' is not '## [VERSION] - YYYY-MM-DD'"
elif [ "$newest" = "${newest#"## [$version] "}" ]; then
    fail "CHANGELOG.md: the newest entry is '$newest', not $version"
fi

# The Windows programs' version resources: the fixed file version (major.minor.patch
# and a fourth number) and the FileVersion and ProductVersion strings, of taruk.exe
# and of every other program that has one (scripts/win-version.py reads them).
if ! git grep -q VERSIONINFO -- '*.rc' '*.rc.in' '*.cmake' 'CMakeLists.txt' 2>/dev/null; then
    echo "check-version: no Windows version resource in this tree; nothing to check there"
elif [ ! -f "$build_win/taruk.exe" ]; then
    echo "check-version: no Windows build in $build_win/; its version resources are not checked"
else
    for exe in "$build_win"/taruk*.exe; do
        said=$(python3 scripts/win-version.py "$exe") || {
            fail "$exe: the version resource cannot be read"
            continue
        }
        if [ "$said" = none ]; then
            # The viewer must carry one; the other programs are checked where they do.
            if [ "$exe" = "$build_win/taruk.exe" ]; then fail "$exe has no version resource"; fi
            continue
        fi
        expected="$version.0 FileVersion=$version ProductVersion=$version"
        # The strings may carry the fourth number too.
        expected4="$version.0 FileVersion=$version.0 ProductVersion=$version.0"
        if [ "$said" != "$expected" ] && [ "$said" != "$expected4" ]; then
            fail "$exe: version resource '$said', expected '$expected'"
        fi
    done
fi

if [ "$failures" -gt 0 ]; then
    echo "check-version: $failures place(s) disagree with $version (CMakeLists.txt)"
    exit 1
fi
echo "check-version: every program, manual page and the changelog say $version"
