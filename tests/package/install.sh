# `cmake --install` (what `make install` runs) puts the files where a desktop looks for them
# under DESTDIR and the prefix, and the installed program keeps the intro's pictures appended
# to it, stripped (--strip) or not. Argument: the build folder.
set -euo pipefail
build=${1:?usage: install.sh BUILD_DIR}
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
tmp=$(mktemp -d "${TMPDIR:-/tmp}/kelta-install.XXXXXX")
trap 'rm -rf "$tmp"' EXIT

expected="/opt/kelta/bin/kelta
/opt/kelta/share/applications/kelta.desktop
/opt/kelta/share/doc/kelta/LICENSE
/opt/kelta/share/doc/kelta/NEWS.md
/opt/kelta/share/doc/kelta/NOTICE
/opt/kelta/share/icons/hicolor/128x128/apps/kelta.png
/opt/kelta/share/icons/hicolor/16x16/apps/kelta.png
/opt/kelta/share/icons/hicolor/22x22/apps/kelta.png
/opt/kelta/share/icons/hicolor/24x24/apps/kelta.png
/opt/kelta/share/icons/hicolor/256x256/apps/kelta.png
/opt/kelta/share/icons/hicolor/32x32/apps/kelta.png
/opt/kelta/share/icons/hicolor/48x48/apps/kelta.png
/opt/kelta/share/icons/hicolor/64x64/apps/kelta.png
/opt/kelta/share/kelta/kelta.ico
/opt/kelta/share/man/man1/kelta.1
/opt/kelta/share/metainfo/invalid.kelta.Kelta.metainfo.xml"
# The pictures: 64 zero bytes and two of 2,304 at the end of the built program.
trailer=$((64 + 2 * 2304))
for strip in "" --strip; do
  dest=$tmp/dest$strip
  DESTDIR=$dest cmake --install "$build" --prefix /opt/kelta $strip >"$tmp/log" 2>&1 ||
    fail "cmake --install $strip: $(tail -n 20 "$tmp/log")"
  got=$(cd "$dest" && find . -type f | sed 's/^\.//' | sort)
  [[ $got == "$expected" ]] || fail "cmake --install $strip installed other files:
$(diff <(echo "$expected") <(echo "$got"))"
  cmp -s <(tail -c "$trailer" "$dest/opt/kelta/bin/kelta") <(tail -c "$trailer" "$build/kelta") ||
    fail "the program installed by cmake --install $strip lacks the intro's pictures"
  echo "-- cmake --install $strip: the expected files; the program ends with its pictures"
done
# --strip really stripped (else the second round proves nothing).
file "$tmp/dest--strip/opt/kelta/bin/kelta" | grep -q ', stripped' ||
  fail "cmake --install --strip left the program unstripped"
