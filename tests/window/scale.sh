# Kelta in a window larger and smaller than 640 x 480: on a screen with room for twice the
# size it opens at scale 2, every screen pixel shown as 2 x 2; a painted cell shows there, and
# after the window is made wider than the picture it stays, letterboxed at scale 1 with black
# around it. Argument: the kelta executable.
# shellcheck source=tests/window/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
kelta=${1:?usage: scale.sh PATH_TO_KELTA}

kelta_require_tools
kelta_start_xvfb 1400x1100x24
kelta_start "$kelta"
kelta_wait_window Kelta 10
[[ $KELTA_WIN_W == 1280 && $KELTA_WIN_H == 960 ]] ||
  kelta_fail "window is ${KELTA_WIN_W}x$KELTA_WIN_H, not 1280x960"

# Screen (x, y) is window (2x, 2x + 1) and so on; each of the four must show the colour.
expect_doubled() { # file x y "R G B" description
  local dx dy
  for dx in 0 1; do
    for dy in 0 1; do
      kelta_expect_pixel "$1" $((2 * $2 + dx)) $((2 * $3 + dy)) "$4" "$5"
    done
  done
}

kelta_move 1240 940 # off the canvas
kelta_key space
kelta_wait_pixel 80 60 "255 255 255" "cell (1, 2) white at scale 2" 15
shot=$(kelta_screenshot blank.png)
expect_doubled "$shot" 30 36 "0 0 0" "grid line x 30"
expect_doubled "$shot" 471 456 "255 255 255" "cell (32, 32) white"

# A left click on cell (5, 5) paints it light grey, in both views.
kelta_click 186 156
kelta_move 1240 940
kelta_wait_pixel 174 144 "170 170 170" "cell (5, 5) painted at scale 2" 5
shot=$(kelta_screenshot painted.png)
expect_doubled "$shot" 87 72 "170 170 170" "cell (5, 5) painted"
expect_doubled "$shot" 577 60 "170 170 170" "real-size pixel (5, 5) painted"
expect_doubled "$shot" 40 30 "255 255 255" "cell (1, 2) still white"

# Wider than the picture and less than twice its height: scale 1, centred.
xdotool windowsize "$KELTA_WID" 900 600
sleep 1
kelta_wait_window Kelta 5
[[ $KELTA_WIN_W == 900 && $KELTA_WIN_H == 600 ]] ||
  kelta_fail "window is ${KELTA_WIN_W}x$KELTA_WIN_H after the resize, not 900x600"
shot=$(kelta_screenshot resized.png)
kelta_expect_pixel "$shot" $((130 + 87)) $((60 + 72)) "170 170 170" "cell (5, 5) after the resize"
kelta_expect_pixel "$shot" $((130 + 30)) $((60 + 36)) "0 0 0" "grid line after the resize"
kelta_expect_pixel "$shot" 60 300 "0 0 0" "letterbox at the left"
kelta_expect_pixel "$shot" 450 30 "0 0 0" "letterbox at the top"

# Esc asks first (the question's grey face, letterboxed); N held past its first 200 ms.
kelta_key Escape
kelta_wait_pixel $((130 + 340)) $((60 + 220)) "170 170 170" "save-changes question" 5
kelta_key n 0.4
kelta_expect_exit 0 10
