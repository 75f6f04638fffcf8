#!/usr/bin/env bash
# Builds Kelta's Debian package with dpkg-buildpackage on a copy of the sources, so that the
# build leaves nothing in the source tree (dpkg-buildpackage writes its results into the
# parent folder of the tree it builds). The .deb files land in OUT_DIR.
# Usage: tools/deb.sh SOURCE_DIR OUT_DIR [JOBS]
set -euo pipefail
src=$(cd "${1:?usage: deb.sh SOURCE_DIR OUT_DIR [JOBS]}" && pwd)
mkdir -p "${2:?usage: deb.sh SOURCE_DIR OUT_DIR [JOBS]}"
out=$(cd "$2" && pwd)
jobs=${3:-$(nproc)}

version=$(dpkg-parsechangelog -l "$src/debian/changelog" -S Version)
stage=$(mktemp -d "${TMPDIR:-/tmp}/kelta-deb.XXXXXX")
trap 'rm -rf "$stage"' EXIT
tree=$stage/kelta-$version
mkdir -p "$tree"

# The sources as git sees them (tracked files and new ones it does not ignore, so build
# folders stay out); without git, the tree less its build folders.
if git -C "$src" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  # Files deleted but not yet committed are still listed: only those that exist are copied.
  (cd "$src" && git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' f; do [[ -e $f ]] && printf '%s\0' "$f"; done |
    xargs -0 cp --parents -t "$tree")
else
  tar -C "$src" --exclude='./build*' --exclude=./web --exclude=./.git \
    --exclude='./tests/web/node_modules' -cf - . | tar -C "$tree" -xf -
fi

echo "-- building kelta $version in $tree"
# Our own package builds treat warnings as errors (debian/rules leaves that off by default).
export KELTA_WERROR=${KELTA_WERROR:-ON}
(cd "$tree" && dpkg-buildpackage -us -uc -b -j"$jobs") >"$stage/build.log" 2>&1 || {
  tail -n 60 "$stage/build.log" >&2
  echo "deb.sh: dpkg-buildpackage failed (the end of its log is above)" >&2
  exit 1
}
# Earlier packages of the same version are replaced.
cp "$stage"/*.deb "$out/"
ls "$out"/kelta*_"$version"_*.deb
