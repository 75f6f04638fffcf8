# assets/kelta.ico is what drawing Kelta's icon in Kelta gives today: the drawing program
# (tools/draw_icon.cpp, the editor's own tools and Save Icon on the scripted device) writes
# the same 766 bytes. Arguments: the drawing program, the kelta executable, the committed icon.
set -euo pipefail
draw=${1:?usage: icon.sh KELTA_DRAW_ICON KELTA ICON}
kelta=${2:?usage: icon.sh KELTA_DRAW_ICON KELTA ICON}
icon=${3:?usage: icon.sh KELTA_DRAW_ICON KELTA ICON}
tmp=$(mktemp -d "${TMPDIR:-/tmp}/kelta-icon.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
"$draw" "$kelta" "$tmp/kelta.ico" || { echo "FAIL: the drawing did not finish" >&2; exit 1; }
[[ $(stat -c %s "$icon") == 766 ]] || { echo "FAIL: $icon is not 766 bytes" >&2; exit 1; }
cmp "$tmp/kelta.ico" "$icon" ||
  { echo "FAIL: $icon differs from the drawing (cmake --build build --target icon)" >&2; exit 1; }
echo "-- $icon is the drawing, 766 bytes"
