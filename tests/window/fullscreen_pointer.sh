# Alt+Enter under a window manager keeps the pointer on the program's point: the host pointer
# does not move on the desktop while the picture does, so without care a click after the
# switch lands elsewhere. A click without a move paints the cell the pointer was on before
# the switch, full screen and back in the window (at scale 1, where the window is smaller
# than the screen and could leave the pointer outside it).
# Argument: the kelta executable.
# shellcheck source=tests/window/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
kelta=${1:?usage: fullscreen_pointer.sh PATH_TO_KELTA}

kelta_require_tools
kelta_start_xvfb 1024x768x24
kelta_start_openbox

alt_enter() {
  xdotool keydown alt keydown Return
  sleep 0.15
  xdotool keyup Return keyup alt
}
click_here() {
  xdotool mousedown 1
  sleep 0.1
  xdotool mouseup 1
  sleep 0.2
}
# The window's place on the screen from the X server itself (xdotool's geometry counts the
# window manager's frame twice), into KELTA_WIN_X and KELTA_WIN_Y.
window_place() {
  sleep 0.5 # the window manager may move the window after sizing it
  KELTA_WIN_X=$(xwininfo -id "$KELTA_WID" | sed -n 's/.*Absolute upper-left X: *//p')
  KELTA_WIN_Y=$(xwininfo -id "$KELTA_WID" | sed -n 's/.*Absolute upper-left Y: *//p')
  kelta_log "window's picture at $KELTA_WIN_X,$KELTA_WIN_Y"
}
# The middle of canvas cell (column, row) in screen pixels.
cell_x() { echo $((30 + 14 * ($1 - 1) + 7)); }
cell_y() { echo $((15 + 14 * ($1 - 1) + 7)); }

kelta_start "$kelta" --no-intro
kelta_wait_window Kelta 10
kelta_expect_scale_one
kelta_move 620 470
kelta_wait_pixel 40 30 "255 255 255" "editor ready" 10

# Cell (5, 5), then full screen (scale 1 in the middle of 1024 x 768) and a click.
kelta_move "$(cell_x 5)" "$(cell_y 5)"
sleep 0.3
alt_enter
kelta_wait_size 1024 768 "full screen granted"
window_place
click_here
kelta_wait_pixel $((192 + $(cell_x 5) - 3)) $((144 + $(cell_y 5) - 3)) "170 170 170" \
  "full screen: cell (5, 5) painted" 10
shot=$(kelta_screenshot full.png)
kelta_expect_pixel "$shot" $((192 + $(cell_x 1))) $((144 + $(cell_y 2))) "255 255 255" \
  "full screen: cell (1, 2) untouched"

# Cell (9, 3) in full screen, back to the window and a click.
kelta_move $((192 + $(cell_x 9))) $((144 + $(cell_y 3)))
sleep 0.3
alt_enter
kelta_wait_size 640 480 "back in the window at scale 1"
window_place
click_here
kelta_move 620 470
kelta_wait_pixel $(($(cell_x 9) - 3)) $(($(cell_y 3) - 3)) "170 170 170" \
  "back in the window: cell (9, 3) painted" 10

kelta_key Escape
kelta_wait_pixel 155 240 "170 0 0" "the question before quitting a changed icon" 10
kelta_key n 0.4
kelta_expect_exit 0 5
