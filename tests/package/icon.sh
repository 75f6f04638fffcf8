# Kelta's icon is what its drawings give today: drawing the 32 x 32 size in Kelta
# (tools/draw_icon.cpp, the editor's own tools and Save Icon on the scripted device, checked
# against assets/icon/kelta-32.txt) writes the 766 bytes of assets/kelta.ico, and the contact
# sheet of every size (icongen sheet) is docs/icon-sizes.png pixel for pixel.
# Arguments: the drawing program, the kelta executable, icongen, the source folder.
set -euo pipefail
usage="usage: icon.sh KELTA_DRAW_ICON KELTA ICONGEN SOURCE_DIR"
draw=${1:?$usage}
kelta=${2:?$usage}
icongen=${3:?$usage}
src=${4:?$usage}
icon=$src/assets/kelta.ico
tmp=$(mktemp -d "${TMPDIR:-/tmp}/kelta-icon.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
"$draw" "$kelta" "$src/assets/icon/kelta-32.txt" "$tmp/kelta.ico" || fail "the drawing did not finish"
[[ $(stat -c %s "$icon") == 766 ]] || fail "$icon is not 766 bytes"
cmp "$tmp/kelta.ico" "$icon" || fail "$icon differs from the drawing (cmake --build build --target icon)"
echo "-- $icon is the drawing, 766 bytes"

tables=()
for size in 16 22 24 48; do tables+=("$src/assets/icon/kelta-$size.txt"); done
"$icongen" sheet "$tmp/sheet.png" "$icon" "${tables[@]}" || fail "icongen sheet failed"
/usr/bin/python3 - "$tmp/sheet.png" "$src/docs/icon-sizes.png" <<'PY' ||
import sys
from PIL import Image
made, kept = (Image.open(p).convert("RGB") for p in sys.argv[1:])
sys.exit(0 if made.size == kept.size and made.tobytes() == kept.tobytes() else 1)
PY
  fail "docs/icon-sizes.png is not the sheet of today's sizes (cmake --build build --target icon)"
echo "-- docs/icon-sizes.png shows today's sizes"
