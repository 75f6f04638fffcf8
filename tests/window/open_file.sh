# Opening a file by name in a real window, as a file manager does: `kelta --no-intro FILE`
# shows the icon at once, without the intro. An icon Kelta wrote opens unchanged, so Esc
# quits without asking; a PNG opens converted, so Esc asks, and No leaves the PNG as it was.
# Argument: the kelta executable.
# shellcheck source=tests/window/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
kelta=${1:?usage: open_file.sh PATH_TO_KELTA}

kelta_require_tools
kelta_require_pillow

work=$KELTA_TMP/work
mkdir -p "$work"
# A picture in display colours: the top row yellow, then red on the left, blue on the right.
/usr/bin/python3 - "$work/picture.png" <<'PY' || kelta_fail "could not make the PNG"
import sys
from PIL import Image
image = Image.new("RGB", (32, 32))
for y in range(32):
    for x in range(32):
        image.putpixel((x, y), (255, 255, 85) if y == 0 else (170, 0, 0) if x < 16 else (0, 0, 170))
image.save(sys.argv[1])
PY
"$kelta" import "$work/picture.png" "$work/some.ico" || kelta_fail "kelta import failed"
png_sum=$(md5sum <"$work/picture.png")
ico_sum=$(md5sum <"$work/some.ico")

kelta_start_xvfb 640x480x24

# Screen points of cell (column, row) and of its real-size pixel.
expect_picture() { # description
  local shot
  kelta_wait_pixel 37 36 "170 0 0" "$1: cell (1, 2) red" 10
  shot=$(kelta_screenshot "picture.png")
  kelta_expect_pixel "$shot" 93 22 "255 255 85" "$1: cell (5, 1) yellow"
  kelta_expect_pixel "$shot" 303 36 "0 0 170" "$1: cell (20, 2) blue"
  kelta_expect_pixel "$shot" 471 456 "0 0 170" "$1: cell (32, 32) blue"
  kelta_expect_pixel "$shot" 573 57 "170 0 0" "$1: real-size pixel (1, 2) red"
  kelta_expect_pixel "$shot" 604 87 "0 0 170" "$1: real-size pixel (32, 32) blue"
}

# The icon in Kelta's layout, named relative to the current directory.
kelta_start env -C "$KELTA_TMP" "$kelta" --no-intro work/some.ico
kelta_wait_window Kelta 10
kelta_expect_scale_one
kelta_move 620 470
expect_picture "some.ico"
kelta_key Escape
kelta_expect_exit 0 5

# The PNG, converted: Quit asks first.
kelta_start env -C "$work" "$kelta" --no-intro picture.png
kelta_wait_window Kelta 10
kelta_move 620 470
expect_picture "picture.png"
kelta_key Escape
kelta_wait_pixel 155 240 "170 0 0" "the save-changes prompt" 5
kill -0 "$KELTA_PID" 2>/dev/null || kelta_fail "quit without asking"
kelta_key n
kelta_expect_exit 0 5

[[ $(md5sum <"$work/picture.png") == "$png_sum" ]] || kelta_fail "picture.png was changed"
[[ $(md5sum <"$work/some.ico") == "$ico_sum" ]] || kelta_fail "some.ico was changed"
[[ $(ls "$work") == $'picture.png\nsome.ico' ]] || kelta_fail "files appeared: $(ls "$work")"
