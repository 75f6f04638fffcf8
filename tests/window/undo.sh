# Undo and redo in a real window: two cells painted (red, then blue), a fill in yellow, Ctrl+Z
# twice (the fill and the blue cell go), Ctrl+Y once (the blue cell comes back), then Save;
# Pillow, reading the file Kelta wrote, must find the red and the blue cell on white.
# Argument: the kelta executable.
# shellcheck source=tests/window/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
kelta=${1:?usage: undo.sh PATH_TO_KELTA}

kelta_require_tools
kelta_require_pillow

work=$KELTA_TMP/work
kelta_start_editor_in "$kelta" "$work"

# Ctrl with a key, each held as a person holds them.
ctrl_key() {
  xdotool keydown ctrl
  sleep 0.05
  kelta_key "$1" 0.1
  sleep 0.05
  xdotool keyup ctrl
  sleep 0.2
}

kelta_key F5        # red
kelta_click 65 50   # cell (3, 3)
kelta_key F2        # blue
kelta_click 163 288 # cell (10, 20)
kelta_key 5         # yellow
kelta_move 443 428  # cell (30, 30)
kelta_key f         # the white around both cells turns yellow
kelta_move 620 470
kelta_wait_pixel 443 428 "255 255 85" "filled in yellow" 5

ctrl_key z
kelta_wait_pixel 443 428 "255 255 255" "first Ctrl+Z: the fill is gone" 5
kelta_expect_pixel "$(kelta_screenshot)" 163 288 "0 0 170" "the blue cell stays"
ctrl_key z
kelta_wait_pixel 163 288 "255 255 255" "second Ctrl+Z: the blue cell is gone" 5
kelta_expect_pixel "$(kelta_screenshot)" 65 50 "170 0 0" "the red cell stays"
ctrl_key y
kelta_wait_pixel 163 288 "0 0 170" "Ctrl+Y: the blue cell is back" 5
kelta_expect_pixel "$(kelta_screenshot)" 443 428 "255 255 255" "the fill stays undone"

kelta_save_as undone "$work"
file=$work/UNDONE.ICO
/usr/bin/python3 - "$file" <<'PY' || kelta_fail "UNDONE.ICO does not hold the picture after the undo"
import sys
from PIL import Image
rgb = Image.open(sys.argv[1]).convert("RGB")
assert rgb.size == (32, 32), rgb.size
expect = {(2, 2): (128, 0, 0), (9, 19): (0, 0, 128)}
for x in range(32):
    for y in range(32):
        want = expect.get((x, y), (255, 255, 255))
        got = rgb.getpixel((x, y))
        assert got == want, f"pixel {(x, y)} is {got}, expected {want}"
print("-- Pillow reads the red and the blue cell on white: two undos and one redo")
PY

kelta_wait_pixel 102 62 "255 255 255" "file selector closed" 5
kelta_key Escape # saved: no question
kelta_expect_exit 0 10
