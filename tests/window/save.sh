# Save Icon in a real window: two cells painted in red and blue, S, the name typed with
# xdotool into the file selector's name field, Enter; the file Kelta wrote in its current
# directory is then read by an independent reader (Pillow) and must show the painted colours.
# Argument: the kelta executable.
# shellcheck source=tests/window/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
kelta=${1:?usage: save.sh PATH_TO_KELTA}

kelta_require_tools
kelta_require_pillow

work=$KELTA_TMP/work
kelta_start_editor_in "$kelta" "$work"

# F5 chooses red (4), F2 blue (1); a left click paints the cell under the pointer.
kelta_key F5
kelta_click 65 50 # cell (3, 3)
kelta_key F2
kelta_click 163 288 # cell (10, 20)
kelta_move 620 470
kelta_wait_pixel 163 288 "0 0 170" "cell (10, 20) blue" 5

# Saved as FISH.ICO through the selector's name field.
kelta_save_as fish "$work"
file=$work/FISH.ICO
kelta_log "FISH.ICO: $(stat -c %s "$file") bytes"

# Pillow reads the icon in its own way; the file's palette gives dark red and dark blue.
/usr/bin/python3 - "$file" <<'EOF' || kelta_fail "FISH.ICO does not hold the painted icon"
import sys
from PIL import Image
image = Image.open(sys.argv[1])
assert image.size == (32, 32), image.size
rgb = image.convert("RGB")
expect = {(2, 2): (128, 0, 0), (9, 19): (0, 0, 128), (0, 0): (255, 255, 255),
          (31, 31): (255, 255, 255), (3, 2): (255, 255, 255)}
for point, colour in expect.items():
    got = rgb.getpixel(point)
    assert got == colour, f"pixel {point} is {got}, expected {colour}"
painted = sum(1 for x in range(32) for y in range(32) if rgb.getpixel((x, y)) != (255, 255, 255))
assert painted == 2, f"{painted} pixels are not white"
print("-- Pillow reads the two painted pixels in red and blue, the rest white")
EOF

# Saved, the icon counts as unchanged: Esc quits without a question.
kelta_wait_pixel 102 62 "255 255 255" "file selector closed" 5
kelta_key Escape
kelta_expect_exit 0 10
