# Save Icon in a real window: two cells painted in red and blue, S, the name typed with
# xdotool into the file selector's name field, Enter; the file Kelta wrote in its current
# directory is then read by an independent reader (Pillow) and must show the painted colours.
# Argument: the kelta executable.
# shellcheck source=tests/window/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
kelta=${1:?usage: save.sh PATH_TO_KELTA}

kelta_require_tools
/usr/bin/python3 -c 'import PIL' 2>/dev/null ||
  kelta_fail "python3-pil is not installed (tools/setup.sh installs it)"

work=$KELTA_TMP/work
mkdir -p "$work"
kelta_start_xvfb 640x480x24
kelta_start env -C "$work" "$kelta"
kelta_wait_window Kelta 10
kelta_expect_scale_one
kelta_move 620 470
# A key ends the intro (Space is no command of the editor, should the intro be over).
sleep 0.5
kelta_key space
kelta_wait_pixel 40 30 "255 255 255" "editor ready" 15

# F5 chooses red (4), F2 blue (1); a left click paints the cell under the pointer.
kelta_key F5
kelta_click 65 50 # cell (3, 3)
kelta_key F2
kelta_click 163 288 # cell (10, 20)
kelta_move 620 470
kelta_wait_pixel 163 288 "0 0 170" "cell (10, 20) blue" 5

# The selector: its grey frame ring shows, then F opens the name field.
kelta_key s
kelta_wait_pixel 102 62 "170 170 170" "file selector open" 5
kelta_key f
sleep 0.3
for key in f i s h; do
  kelta_key "$key" 0.08
  sleep 0.05
done
kelta_key Return

file=$work/FISH.ICO
for ((i = 0; i < 50; i++)); do
  [[ -s $file ]] && break
  sleep 0.1
done
[[ -s $file ]] || kelta_fail "FISH.ICO was not written (directory holds: $(ls "$work"))"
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
