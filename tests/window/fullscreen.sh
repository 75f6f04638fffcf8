# Full screen on a 1366 x 768 display, which no whole scale fills, under a window manager
# (which is what grants full screen): --fit fills the height with the picture sharp-scaled to
# 1024 x 768; Alt+Enter toggles full screen and back in the open file selector, which stays
# open and writes nothing; --fullscreen --scale 1
# starts full screen with the picture at scale 1 in the middle.
# Argument: the kelta executable.
# shellcheck source=tests/window/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
kelta=${1:?usage: fullscreen.sh PATH_TO_KELTA}

kelta_require_tools
work=$KELTA_TMP/work
mkdir -p "$work"
# A listed file, which Enter in the selector would take and Save write over.
cp "$(dirname "${BASH_SOURCE[0]}")/../fuzz/seeds/icon_file_fuzz/picture.ico" "$work/a.ico"
sum=$(md5sum <"$work/a.ico")
kelta_start_xvfb 1366x768x24
kelta_start_openbox

alt_enter() {
  xdotool keydown alt keydown Return
  sleep 0.15
  xdotool keyup Return keyup alt
}


kelta_start env -C "$work" "$kelta" --no-intro --fit
kelta_wait_window Kelta 10
alt_enter
kelta_wait_size 1366 768 "full screen"
kelta_move 1300 700
# Cell (1, 2) spans screen x 30..43, y 29..42: at 1.6 its middle is window (171 + 59, 57).
kelta_wait_pixel 230 57 "255 255 255" "white cell (1, 2) at scale 1.6" 10
shot=$(kelta_screenshot fit.png)
kelta_expect_pixel "$shot" 100 384 "0 0 0" "letterbox at the left"
kelta_expect_pixel "$shot" 1300 384 "0 0 0" "letterbox at the right"
# The grid line between cells (1, 2) and (2, 2), screen x 44, is one screen pixel: at 1.6 a
# black column or two with at most one blended column beside it, not a smear.
row=$(/usr/bin/convert "$shot" -crop 12x1+237+57 -depth 8 txt:- | tail -n +2 |
  sed -E 's/.*\(([0-9]+),([0-9]+),([0-9]+).*/\1/' | tr '\n' ' ')
kelta_log "row across the grid line: $row"
blended=0
for value in $row; do
  ((value != 0 && value != 255)) && blended=$((blended + 1))
done
((blended <= 2)) || kelta_fail "the grid line is smeared over $blended columns: $row"

# Alt+Enter in the open file selector: back to the window; the selector stays open, no file.
kelta_key s
kelta_wait_pixel $((171 + 164)) 100 "170 170 170" "file selector open" 5
alt_enter
kelta_wait_size 1024 768 "back in the window"
kelta_wait_pixel 164 100 "170 170 170" "file selector shown in the window" 10
kelta_expect_pixel_stays 164 100 "170 170 170" "file selector still open" 500
[[ $(md5sum <"$work/a.ico") == "$sum" && $(ls "$work") == a.ico ]] ||
  kelta_fail "Alt+Enter reached the selector as Enter: $(ls -l "$work")"
kelta_key Escape
kelta_wait_pixel_not 164 100 "170 170 170" "file selector closed" 10
kelta_key Escape
kelta_expect_exit 0 5

# --fullscreen --scale 1: full screen from the start, the picture at scale 1 in the middle.
kelta_start env -C "$work" "$kelta" --no-intro --fullscreen --scale 1
kelta_wait_window Kelta 10
kelta_wait_size 1366 768 "started full screen"
kelta_move 1300 700
kelta_wait_pixel $((363 + 40)) $((144 + 30)) "255 255 255" "white cell (1, 2) at scale 1" 10
shot=$(kelta_screenshot scale1.png)
kelta_expect_pixel "$shot" $((363 + 30)) $((144 + 36)) "0 0 0" "grid line x 30 at scale 1"
kelta_expect_pixel "$shot" 300 384 "0 0 0" "letterbox at the left"
kelta_key Escape
kelta_expect_exit 0 5
