# The drawing tools in a real window, as a new user tries them: a rectangle set with two mouse
# clicks (R, first corner, second corner) in red, and a line keyed in with Shift, the Down
# arrow three times and Shift again in blue; the icon is saved and read back by an
# independent reader (Pillow), which must find exactly the rectangle's border and the line's
# cells from (1, 1) to the cursor mark where it ended.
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
# from the keyboard cursor at (1, 1). The tool reads the keys once a step (55 to 110 ms), and a
# Shift still held at the step after the one that took the first end ends the line there: so
# the tap is shorter than a step, and tapped again when no step saw it. Once it is seen the
# band shows at the cursor, (37, 20) turns black.
kelta_key F2
kelta_key d
sleep 0.3
shows() { # x y "R G B" seconds: the pixel comes to show the colour within the time
  local deadline=$((SECONDS + $4))
  while ((SECONDS <= deadline)); do
    [[ $(kelta_pixel "$(kelta_screenshot probe.png)" "$1" "$2") == "$3" ]] && return 0
    sleep 0.05
  done
  return 1
}
for ((try = 0; try < 10; try++)); do
  kelta_key Shift_L 0.04
  shows 37 20 "0 0 0" 1 && break
done
((try < 10)) || kelta_fail "the line's first end was not taken from Shift"
kelta_log "first end set with Shift"
# Three steps down, each a tap of no length (xdotool's own `key`; Kelta makes it last as long
# as a quick press, shorter than the tool's step, so that it never steps as a held key does):
# the band growing downwards shows the tap was taken; a tap unseen is tapped again.
band_end() { # the lowest row whose cell middle the band covers (black over white)
  local shot row end=0
  shot=$(kelta_screenshot band.png)
  for ((row = 1; row <= 32; row++)); do
    [[ $(kelta_pixel "$shot" 37 $((14 * row + 8))) == "0 0 0" ]] || break
    end=$row
  done
  echo "$end"
}
band_settled() { # the band's end once it has stopped moving (it may follow the cursor late)
  local was now
  was=$(band_end)
  while :; do
    sleep 0.3
    now=$(band_end)
    [[ $now == "$was" ]] && break
    was=$now
  done
  echo "$now"
}
reached=$(band_settled)
for step in 1 2 3; do
  for ((try = 0; try < 5; try++)); do
    xdotool key Down
    deadline=$((SECONDS + 1))
    while ((SECONDS <= deadline)) && (($(band_end) <= reached)); do sleep 0.05; done
    (($(band_end) > reached)) && break
  done
  ((try < 5)) || kelta_fail "step $step down was not taken"
  reached=$(band_settled)
done
kelta_log "three steps down: the band reaches row $reached"
kelta_key Shift_L 0.3 # the second end, at the cursor
kelta_wait_pixel 37 36 "0 0 170" "line cell (1, 2) blue" 5
# The line ends at the cursor, whose mark (a cross in the colour opposite the cell's) the
# main loop draws there: yellow over the blue of the line's last cell.
sleep 0.3
shot=$(kelta_screenshot line.png)
end_row=0
for ((row = 1; row <= 32; row++)); do
  [[ $(kelta_pixel "$shot" 37 $((14 * row + 8))) == "255 255 85" ]] && end_row=$row && break
done
((end_row >= 4)) || kelta_fail "no cursor mark at the end of a line of three steps (row $end_row)"
kelta_log "the line ends at the cursor mark in cell (1, $end_row)"

# Save as TOOLS.ICO (the name field is opened with F).
kelta_save_as tools "$work"
file=$work/TOOLS.ICO

/usr/bin/python3 - "$file" "$end_row" <<'EOF' || kelta_fail "TOOLS.ICO does not hold the rectangle and the line"
import sys
from PIL import Image
rgb = Image.open(sys.argv[1]).convert("RGB")
assert rgb.size == (32, 32), rgb.size
red, blue, white = (128, 0, 0), (0, 0, 128), (255, 255, 255)
# Cells (3..6, 4..8): the 14 border cells, as pixels from (0, 0).
border = {(x, y) for x in range(2, 6) for y in range(3, 8) if x in (2, 5) or y in (3, 7)}
assert len(border) == 14
# Cells (1, 1) to (1, end row): the line's cells, each of them and no other.
end_row = int(sys.argv[2])
line = {(0, y) for y in range(end_row)}
for x in range(32):
    for y in range(32):
        want = red if (x, y) in border else blue if (x, y) in line else white
        got = rgb.getpixel((x, y))
        assert got == want, f"pixel ({x}, {y}) is {got}, expected {want}"
print(f"-- Pillow reads the red rectangle border and the blue line of cells (1, 1) to (1, {end_row})")
EOF

# (102, 62) lies in the rectangle's corner cell (6, 4): red again once the canvas is redrawn.
kelta_wait_pixel 102 62 "170 0 0" "file selector closed" 5
kelta_key Escape
kelta_expect_exit 0 10
