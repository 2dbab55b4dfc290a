#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# scripts/check-spdx.sh on a scratch repository: the check lists exactly the sources
# without the licence line (in each language's comment, after a #! line), --add writes
# it where it belongs, keeps modes and moves a misplaced one, a second --add changes
# nothing, and a file naming another licence is reported and left alone.
# usage: check_spdx_test.sh SOURCE_DIR
set -euo pipefail
script=$(realpath "$1")/scripts/check-spdx.sh
command -v git >/dev/null || {
    echo "git missing: skipped"
    exit 77
}
work=$(mktemp -d /tmp/taruk-spdx-test-XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*"
    exit 1
}

repo=$work/repo
mkdir -p "$repo/src" "$repo/scripts" "$repo/fuzz/corpus/t" "$repo/.ci"
cd "$repo"
git init -q
printf '// What a.cpp holds.\n#include "a.h"\n' >src/a.cpp
printf '// SPDX-License-Identifier: MIT\n// What b.h holds.\n#pragma once\n' >src/b.h
printf '// What m.cpp holds.\n\n// SPDX-License-Identifier: MIT\nint x;\n' >src/m.cpp
printf '// SPDX-License-Identifier: GPL-2.0-only\nint y;\n' >src/g.cpp
printf '#!/usr/bin/env bash\n# What run.sh does.\necho hi\n' >scripts/run.sh
printf '# Sourced by the others.\nx=1\n' >scripts/lib.sh
printf '#!/usr/bin/env python3\n"""Docs."""\n' >scripts/tool.py
printf 'cmake_minimum_required(VERSION 3.20)\n' >CMakeLists.txt
printf '#!/bin/sh\nexit 0\n' >.ci/run
printf '# A title\n' >README.md
printf 'not a source' >fuzz/corpus/t/a.cpp
chmod 755 scripts/run.sh .ci/run
git add -A

status=0
out=$(bash "$script" "$repo") || status=$?
[ "$status" -eq 1 ] || fail "the check exits with $status on a repository lacking lines"
listed=$(grep '^  ' <<<"$out" | sed 's/^  //' | LC_ALL=C sort | tr '\n' ' ')
[ "$listed" = ".ci/run CMakeLists.txt scripts/lib.sh scripts/run.sh scripts/tool.py src/a.cpp src/g.cpp src/m.cpp " ] ||
    fail "the check listed: $listed"
grep -A1 'other than MIT' <<<"$out" | grep -q 'src/g.cpp' || fail "src/g.cpp is not reported as another licence"

status=0
bash "$script" --add "$repo" >/dev/null || status=$?
[ "$status" -eq 1 ] || fail "--add exits with $status while a file names another licence"
[ "$(head -2 scripts/run.sh)" = $'#!/usr/bin/env bash\n# SPDX-License-Identifier: MIT' ] ||
    fail "run.sh starts: $(head -2 scripts/run.sh)"
[ "$(head -1 scripts/lib.sh)" = '# SPDX-License-Identifier: MIT' ] || fail "lib.sh starts: $(head -1 scripts/lib.sh)"
[ "$(sed -n 2p scripts/tool.py)" = '# SPDX-License-Identifier: MIT' ] || fail "tool.py: $(head -2 scripts/tool.py)"
[ "$(head -1 CMakeLists.txt)" = '# SPDX-License-Identifier: MIT' ] || fail "CMakeLists.txt: $(head -1 CMakeLists.txt)"
[ "$(sed -n 2p .ci/run)" = '# SPDX-License-Identifier: MIT' ] || fail ".ci/run: $(head -2 .ci/run)"
[ "$(cat src/a.cpp)" = $'// SPDX-License-Identifier: MIT\n// What a.cpp holds.\n#include "a.h"' ] ||
    fail "a.cpp: $(cat src/a.cpp)"
[ "$(cat src/m.cpp)" = $'// SPDX-License-Identifier: MIT\n// What m.cpp holds.\n\nint x;' ] ||
    fail "the misplaced line of m.cpp: $(cat src/m.cpp)"
[ "$(head -1 src/g.cpp)" = '// SPDX-License-Identifier: GPL-2.0-only' ] && [ "$(wc -l <src/g.cpp)" -eq 2 ] ||
    fail "g.cpp was rewritten"
[ -x scripts/run.sh ] && [ -x .ci/run ] || fail "--add lost the executable bit"
[ "$(cat README.md)" = '# A title' ] && [ "$(cat fuzz/corpus/t/a.cpp)" = 'not a source' ] ||
    fail "--add touched a file that is not a source"

before=$(git ls-files -z | xargs -0 md5sum)
bash "$script" --add "$repo" >/dev/null || true
[ "$(git ls-files -z | xargs -0 md5sum)" = "$before" ] || fail "a second --add changed files"
out=$(bash "$script" "$repo") && fail "the check passes with g.cpp naming another licence"
grep -q '^  src/' <<<"$(sed -n '/do not open/,$p' <<<"$out")" && fail "still lacking: $out"
git rm -q --cached src/g.cpp
out=$(bash "$script" "$repo") || fail "the check fails after --add: $out"
echo "check-spdx: lists, adds and keeps the licence line as it should"
