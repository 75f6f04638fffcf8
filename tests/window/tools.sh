# The drawing tools in a real window, as a new user tries them: a rectangle set with two mouse
# clicks (R, first corner, second corner) in red, and a line keyed in with Shift, the Down
# arrow and Shift again in blue; the icon is saved and read back by an independent reader
# (Pillow), which must find the rectangle's border and the line's cells and nothing else.
# Argument: the kelta executable.
# shellcheck source=tests/window/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
kelta=${1:?usage: tools.sh PATH_TO_KELTA}

kelta_require_tools
kelta_require_pillow

work=$KELTA_TMP/work
kelta_start_editor_in "$kelta" "$work"

# The rectangle: F5 is red; R, then a click on cell (3, 4) and one on cell (6, 8).
kelta_key F5
kelta_key r
sleep 0.2
kelta_click 65 64
kelta_click 107 120
kelta_move 620 470
kelta_wait_pixel 65 64 "170 0 0" "rectangle corner (3, 4) red" 5
kelta_expect_pixel "$(kelta_screenshot rectangle.png)" 79 92 "255 255 255" "inside (4, 6) white"

# The line: F2 is blue; D, then Shift with the pointer off the canvas takes the first end
# from the keyboard cursor at (1, 1). The tool reads the keys once per 8 hundredths, so a
# tap may go unseen: once it is seen the band shows at the cursor, (37, 20) turns black.
kelta_key F2
kelta_key d
sleep 0.3
for ((try = 0; try < 5; try++)); do
  kelta_key Shift_L 0.1
  sleep 0.3
  [[ $(kelta_pixel "$(kelta_screenshot band.png)" 37 20) == "0 0 0" ]] && break
done
((try < 5)) || kelta_fail "the line's first end was not taken from Shift"
kelta_log "first end set with Shift"
for ((i = 0; i < 3; i++)); do
  kelta_key Down 0.15
  sleep 0.3
done
kelta_key Shift_L 0.3 # the second end, at the cursor
kelta_wait_pixel 37 36 "0 0 170" "line cell (1, 2) blue" 5

# Save as TOOLS.ICO (the name field is opened with F).
kelta_save_as tools "$work"
file=$work/TOOLS.ICO

/usr/bin/python3 - "$file" <<'EOF' || kelta_fail "TOOLS.ICO does not hold the rectangle and the line"
import sys
from PIL import Image
rgb = Image.open(sys.argv[1]).convert("RGB")
assert rgb.size == (32, 32), rgb.size
red, blue, white = (128, 0, 0), (0, 0, 128), (255, 255, 255)
# Cells (3..6, 4..8): the 14 border cells, as pixels from (0, 0).
border = {(x, y) for x in range(2, 6) for y in range(3, 8) if x in (2, 5) or y in (3, 7)}
assert len(border) == 14
line = sorted(y for y in range(32) if rgb.getpixel((0, y)) == blue)
assert line and line[0] == 0 and line == list(range(len(line))), f"line rows {line}"
assert len(line) >= 3, f"the line is only {len(line)} cells long"
for x in range(32):
    for y in range(32):
        want = red if (x, y) in border else blue if x == 0 and y < len(line) else white
        got = rgb.getpixel((x, y))
        assert got == want, f"pixel ({x}, {y}) is {got}, expected {want}"
print(f"-- Pillow reads the red rectangle border and a blue line of {len(line)} cells")
EOF

# (102, 62) lies in the rectangle's corner cell (6, 4): red again once the canvas is redrawn.
kelta_wait_pixel 102 62 "170 0 0" "file selector closed" 5
kelta_key Escape
kelta_expect_exit 0 10
