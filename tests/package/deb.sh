# The Debian package builds from the sources with dpkg-buildpackage (through tools/deb.sh, as
# `make deb` builds it) and holds exactly the files an installed Kelta needs, with its
# library dependencies computed by the tools. The packages stay in OUT_DIR for the tests that
# look at the installed files. Arguments: the source folder, OUT_DIR.
set -euo pipefail
src=${1:?usage: deb.sh SOURCE_DIR OUT_DIR}
out=${2:?usage: deb.sh SOURCE_DIR OUT_DIR}
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

rm -rf "$out"
mkdir -p "$out"
bash "$src/tools/deb.sh" "$src" "$out" 8 || fail "the package did not build"
version=$(dpkg-parsechangelog -l "$src/debian/changelog" -S Version)
deb=$out/kelta_${version}_$(dpkg --print-architecture).deb
[[ -f $deb ]] || fail "no $(basename "$deb") in $out: $(ls "$out")"
ls "$out"/kelta-dbgsym_"$version"_*.deb >/dev/null 2>&1 ||
  fail "no debug-symbols package beside $(basename "$deb")"

# The files, and nothing else (folders aside).
expected="/usr/bin/kelta
/usr/share/applications/kelta.desktop
/usr/share/doc/kelta/NOTICE
/usr/share/doc/kelta/changelog.Debian.gz
/usr/share/doc/kelta/changelog.gz
/usr/share/doc/kelta/copyright
/usr/share/icons/hicolor/128x128/apps/kelta.png
/usr/share/icons/hicolor/16x16/apps/kelta.png
/usr/share/icons/hicolor/22x22/apps/kelta.png
/usr/share/icons/hicolor/24x24/apps/kelta.png
/usr/share/icons/hicolor/256x256/apps/kelta.png
/usr/share/icons/hicolor/32x32/apps/kelta.png
/usr/share/icons/hicolor/48x48/apps/kelta.png
/usr/share/icons/hicolor/64x64/apps/kelta.png
/usr/share/kelta/kelta.ico
/usr/share/man/man1/kelta.1.gz
/usr/share/metainfo/invalid.kelta.Kelta.metainfo.xml"
got=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\./, "", $6); print $6 }' | sort)
[[ $got == "$expected" ]] || fail "$(basename "$deb") holds other files than expected:
$(diff <(echo "$expected") <(echo "$got"))"
echo "-- $(basename "$deb"): the $(echo "$got" | wc -l) expected files"

# dpkg-shlibdeps found the libraries the program links.
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libstdc++6 libsdl2-2.0-0; do
  [[ $depends == *"$lib "* ]] || fail "Depends lacks $lib: $depends"
done
echo "-- Depends: $depends"
