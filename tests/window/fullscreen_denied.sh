# On a desktop with no window manager, which grants no full screen: --fullscreen and Alt+Enter
# leave the window as it is, and the picture still fits it (grid line x 30 at window x 30, not
# moved to the middle of the screen it asked for), however often Alt+Enter is pressed. And
# --scale larger than the screen opens the largest window that fits, not one beyond it.
# Argument: the kelta executable.
# shellcheck source=tests/window/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
kelta=${1:?usage: fullscreen_denied.sh PATH_TO_KELTA}

kelta_require_tools
kelta_start_xvfb 1024x768x24

alt_enter() {
  xdotool keydown alt keydown Return
  sleep 0.15
  xdotool keyup Return keyup alt
  sleep 1
}

# The picture at scale 1 from the window's corner: the canvas's black left edge at x 30 and
# its white cell (1, 2), in a window of 640 x 480. Argument: description.
expect_picture_fits() {
  kelta_wait_window Kelta 5 >/dev/null
  kelta_expect_scale_one
  kelta_wait_pixel 40 30 "255 255 255" "$1: white cell (1, 2)" 5
  kelta_expect_pixel "$(kelta_screenshot fits.png)" 30 36 "0 0 0" "$1: grid line x 30"
}

kelta_start "$kelta" --no-intro --fullscreen
kelta_wait_window Kelta 10
kelta_move 620 470
expect_picture_fits "started full screen, not granted"
alt_enter
expect_picture_fits "Alt+Enter"
alt_enter
expect_picture_fits "Alt+Enter again"
kelta_key Escape
kelta_expect_exit 0 5

for scale in 2 16; do
  kelta_start "$kelta" --no-intro --scale "$scale"
  kelta_wait_window Kelta 10
  kelta_log "--scale $scale: window at $KELTA_WIN_X,$KELTA_WIN_Y"
  kelta_expect_scale_one
  ((KELTA_WIN_X >= 0 && KELTA_WIN_Y >= 0)) ||
    kelta_fail "--scale $scale: the window starts off the screen at $KELTA_WIN_X,$KELTA_WIN_Y"
  kelta_move 620 470
  kelta_wait_pixel 40 30 "255 255 255" "--scale $scale: white cell (1, 2)" 5
  kelta_key Escape
  kelta_expect_exit 0 5
done
