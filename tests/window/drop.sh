# Files dropped on the real window by a drag source of our own speaking XDND (xdotool cannot
# drop): an icon opens as `kelta FILE` opens it; on a changed picture the save-changes question
# comes first and Cancel keeps the picture; two files open the first and say so.
# Argument: the kelta executable; the drag source, xdnd_drop, is built beside it.
# shellcheck source=tests/window/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
kelta=${1:?usage: drop.sh PATH_TO_KELTA}
drop=$(dirname "$kelta")/xdnd_drop

kelta_require_tools
kelta_require_pillow
[[ -x $drop ]] || kelta_fail "$drop is not built"

work=$KELTA_TMP/work
mkdir -p "$work/dropped here"
# The left half red, the right half blue; a file name with a space, as URIs escape it.
/usr/bin/python3 - "$work/halves.png" <<'PY' || kelta_fail "could not make the PNG"
import sys
from PIL import Image
image = Image.new("RGB", (32, 32))
for y in range(32):
    for x in range(32):
        image.putpixel((x, y), (170, 0, 0) if x < 16 else (0, 0, 170))
image.save(sys.argv[1])
PY
icon="$work/dropped here/halves.ico"
"$kelta" import "$work/halves.png" "$icon" || kelta_fail "kelta import failed"

kelta_start_editor_in "$kelta" "$work"

# The picture changed first (cell (3, 3) red): the drop asks, and Esc cancels it.
kelta_key F5
kelta_click 65 50
kelta_move 620 470
"$drop" "$KELTA_WID" 200 200 "$icon" || kelta_fail "the window did not take the drop"
kelta_wait_pixel 155 240 "170 0 0" "the save-changes question" 5
kelta_key Escape
sleep 0.5
shot=$(kelta_screenshot)
kelta_expect_pixel "$shot" 65 50 "170 0 0" "Cancel: the painted cell stays"
kelta_expect_pixel "$shot" 303 36 "255 255 255" "Cancel: the picture stays"

# Dropped again with the pointer resting over the canvas, as a drag leaves it (the editor then
# waits for input without reading the clock), answered No: the icon opens in both views.
kelta_move 250 250
sleep 0.5
"$drop" "$KELTA_WID" 200 200 "$icon" || kelta_fail "the window did not take the second drop"
kelta_wait_pixel 155 240 "170 0 0" "the question again" 5
kelta_key n
kelta_move 620 470
kelta_wait_pixel 303 36 "0 0 170" "the dropped icon: cell (20, 2) blue" 5
shot=$(kelta_screenshot)
kelta_expect_pixel "$shot" 37 36 "170 0 0" "the dropped icon: cell (1, 2) red"
kelta_expect_pixel "$shot" 604 87 "0 0 170" "the dropped icon: real-size pixel (32, 32) blue"

# Two files: the first opens (the PNG, converted) and a box says so until a key.
"$drop" "$KELTA_WID" 100 100 "$work/halves.png" "$icon" || kelta_fail "the two files were not taken"
kelta_wait_pixel 40 230 "255 255 255" "the box about several files" 5
kelta_key space
kelta_wait_pixel 40 230 "170 0 0" "the box gone, the picture under it" 5

# Opened unchanged, then converted: Esc asks before the PNG's picture is lost; N quits.
kelta_key Escape
kelta_wait_pixel 155 240 "170 0 0" "a converted drop counts as changed" 5
kelta_key n
kelta_expect_exit 0 10
