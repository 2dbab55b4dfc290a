#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes a release of the commit checked out, into dist/ (emptied first):
#   taruk-VERSION.tar.gz         the source (git archive, under taruk-VERSION/)
#   taruk_VERSION_ARCH.deb       the Debian package, checked by scripts/test-deb.sh
#   taruk-windows-x64.zip        the Windows programs and demo (scripts/package-windows.sh)
#   taruk-setup.exe              the Windows installer (the same script)
#   SHA256SUMS                   the checksums of the four
# It refuses a tree with changes or files git does not know, and a CHANGELOG.md without
# an entry for the version of CMakeLists.txt. It builds and runs the tests as the README
# says (scripts/run-tests.sh), checks every place the version is written
# (scripts/check-version.sh) and that every source carries the licence line.
# usage: release.sh
set -euo pipefail
cd "$(dirname "$0")/.."

die() {
    echo "release.sh: $*" >&2
    exit 1
}
version=$(bash scripts/version.sh)
dirty=$(git status --porcelain --untracked-files=normal)
[ -z "$dirty" ] || die "the tree has changes or untracked files; commit or remove them first:
$dirty"
grep -Eq "^## \[$(sed 's/\./\\./g' <<<"$version")\] - [0-9]{4}-[0-9]{2}-[0-9]{2}$" CHANGELOG.md ||
    die "CHANGELOG.md has no entry '## [$version] - YYYY-MM-DD' for the version in CMakeLists.txt"
commit=$(git rev-parse HEAD)
echo "== release $version of $commit"

rm -rf dist
mkdir dist

echo "== the licence line"
bash scripts/check-spdx.sh

echo "== build and tests"
bash scripts/run-tests.sh

echo "== source archive"
source_archive=dist/taruk-$version.tar.gz
git archive --format=tar.gz --prefix="taruk-$version/" -o "$source_archive" "$commit"

echo "== Debian package"
bash scripts/test-deb.sh build
deb=dist/taruk_${version}_$(dpkg --print-architecture).deb

echo "== Windows zip and installer"
bash scripts/package-windows.sh
windows=(dist/taruk-windows-x64.zip dist/taruk-setup.exe)
for f in "${windows[@]}"; do
    [ -s "$f" ] || die "scripts/package-windows.sh did not write $f"
done

echo "== versions"
bash scripts/check-version.sh build build-win

# Nothing the build or the tests did may have changed the tree the artifacts come from.
dirty=$(git status --porcelain --untracked-files=normal)
[ -z "$dirty" ] || die "the build changed the tree; the artifacts may not be $commit's:
$dirty"

names=()
for f in "$source_archive" "$deb" "${windows[@]}"; do names+=("${f#dist/}"); done
(cd dist && sha256sum "${names[@]}" >SHA256SUMS && sha256sum --quiet -c SHA256SUMS)
echo "== release $version written to dist/:"
(cd dist && ls -l "${names[@]}" SHA256SUMS | awk '{ printf "  %-28s %10d bytes\n", $9, $5 }')
others=$(comm -23 <(ls -A dist | LC_ALL=C sort) <(printf '%s\n' SHA256SUMS "${names[@]}" | LC_ALL=C sort))
if [ -n "$others" ]; then
    echo "release.sh: dist/ also holds $(tr '\n' ' ' <<<"$others")(not part of the release)"
fi
