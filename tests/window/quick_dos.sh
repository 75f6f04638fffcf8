# Quick DOS in a Kelta started from a menu: no terminal on standard input and no terminal
# window to open (PATH holds no x-terminal-emulator). The editor shows a box saying Quick DOS
# needs a terminal, a key takes it away, and the editor goes on. Argument: the kelta
# executable.
# shellcheck source=tests/window/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
kelta=${1:?usage: quick_dos.sh PATH_TO_KELTA}

kelta_require_tools
kelta_start_xvfb 640x480x24
mkdir -p "$KELTA_TMP/empty"
kelta_start env PATH="$KELTA_TMP/empty" COMSPEC=/bin/sh "$kelta"
kelta_wait_window Kelta 10
kelta_expect_scale_one
kelta_leave_intro "editor ready"

kelta_key q
# The box's red frame, then its white face, over the canvas (the cells under the face are
# white already, so only the frame tells that the box is there).
kelta_wait_pixel 31 240 "170 0 0" "box frame" 5
kelta_expect_pixel "$(kelta_screenshot box.png)" 40 230 "255 255 255" "box face"
kelta_key space
kelta_wait_pixel 31 240 "255 255 255" "box gone: its frame is a white cell again" 5

# The editor goes on: a click paints cell (5, 5).
kelta_click 93 78
kelta_move 620 470
kelta_wait_pixel 87 72 "170 170 170" "cell (5, 5) painted" 5
kelta_key Escape
sleep 0.5
kelta_key n
kelta_expect_exit 0 10
