# The inks in a real window, as a new user tries them: 7 and a click paint Screen, 8 and a
# click Inverse, clicks on the pen-colour box step back to light grey and on to Screen; the
# canvas shows the hatch and the white-over-black split, Pillow reads the saved icon as
# transparent exactly there, and the icon opened by name shows them again, unchanged.
# Argument: the kelta executable.
# shellcheck source=tests/window/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
kelta=${1:?usage: inks.sh PATH_TO_KELTA}

kelta_require_tools
kelta_require_pillow

work=$KELTA_TMP/work
kelta_start_editor_in "$kelta" "$work"

# Cells (3, 4) to (6, 4): Screen, Inverse, light grey, Screen.
kelta_key 7
kelta_click 65 64
kelta_key 8
kelta_click 79 64
kelta_click 525 71 # the pen-colour box: from Inverse back to the colour before the inks
kelta_click 93 64
kelta_click 525 71 # and on to Screen
kelta_click 107 64
kelta_move 620 470

# Screen shows the hatch above the canvas at the same place in its 8-pixel repeat; Inverse is
# white at its inside's top left and black at its bottom right.
expect_inks() { # description
  local shot x y hatch
  kelta_wait_pixel 93 64 "170 170 170" "$1: cell (5, 4) light grey" 10
  shot=$(kelta_screenshot inks.png)
  for x in 63 66 107 110; do
    for y in 62 64; do
      hatch=$(kelta_pixel "$shot" $((400 + x % 8)) $((6 + (y - 6) % 8)))
      kelta_expect_pixel "$shot" "$x" "$y" "$hatch" "$1: Screen shows the hatch"
    done
  done
  kelta_expect_pixel "$shot" 73 58 "255 255 255" "$1: Inverse white at the top left"
  kelta_expect_pixel "$shot" 85 70 "0 0 0" "$1: Inverse black at the bottom right"
  hatch=$(kelta_pixel "$shot" $((400 + 575 % 8)) $((6 + (59 - 6) % 8)))
  kelta_expect_pixel "$shot" 575 59 "$hatch" "$1: the real-size view shows the hatch at Screen"
}
expect_inks "painted"

kelta_save_as inkw "$work"
/usr/bin/python3 - "$work/INKW.ICO" <<'EOF' || kelta_fail "INKW.ICO is not transparent at the inks"
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert("RGBA")
for x in range(32):
    for y in range(32):
        alpha = im.getpixel((x, y))[3]
        want = 0 if y == 3 and x in (2, 3, 5) else 255
        assert alpha == want, f"pixel ({x}, {y}) has alpha {alpha}, expected {want}"
print("-- Pillow reads alpha 0 at the three ink pixels and nowhere else")
EOF
# (102, 62), inside the selector's grey ring, is a light blue pixel of the Screen cell (6, 4).
kelta_wait_pixel 102 62 "85 85 255" "file selector closed" 5
kelta_key Escape
kelta_expect_exit 0 10

# Opened by name it shows the same, and is unchanged: Esc quits without asking.
kelta_start env -C "$work" "$kelta" --no-intro INKW.ICO
kelta_wait_window Kelta 10
kelta_expect_scale_one
kelta_move 620 470
expect_inks "opened by name"
kelta_key Escape
kelta_expect_exit 0 5
