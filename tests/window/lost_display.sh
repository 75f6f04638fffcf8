# No work is lost whichever way the host ends Kelta. SIGHUP (the terminal closed) with a
# changed icon asks the save-changes question in the window, as SIGTERM does. Where no
# question can be shown, because the X server went away or the window was killed from
# outside (xdotool windowkill), the unsaved icon is written to $XDG_STATE_HOME/kelta, stderr
# says where, and the next start says so on the terminal and in a box over the canvas.
# Argument: the kelta executable.
# shellcheck source=tests/window/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
kelta=${1:?usage: lost_display.sh PATH_TO_KELTA}

kelta_require_tools
kelta_require_pillow
export XDG_STATE_HOME=$KELTA_TMP/state
kept_dir=$XDG_STATE_HOME/kelta

# A fresh screen, the editor, cell (5, 5) painted grey.
start_changed() {
  kelta_start_editor_in "$kelta" "$KELTA_TMP/work"
  kelta_click 93 78
  kelta_move 620 470
  kelta_wait_pixel 87 72 "170 170 170" "cell (5, 5) painted" 5
}

# Fails unless the program ended with code 1, said on stderr where it kept the icon, and that
# file holds the grey cell (5, 5) on white. The path goes into kept.
expect_kept() {
  local code path deadline=$((SECONDS + 10))
  while kill -0 "$KELTA_PID" 2>/dev/null; do
    ((SECONDS < deadline)) || kelta_fail "still running after the display went away"
    sleep 0.1
  done
  wait "$KELTA_PID"
  code=$?
  KELTA_PID=
  ((code == 1)) || kelta_fail "exit code $code after the display went away, expected 1"
  path=$(sed -n 's/^kelta: the display went away; the unsaved icon was kept in //p' \
    "$KELTA_TMP/stderr")
  [[ -n $path ]] || kelta_fail "stderr does not say where the icon was kept: $(cat "$KELTA_TMP/stderr")"
  [[ $path == "$kept_dir"/recovered-*.ICO && -f $path ]] || kelta_fail "no kept icon at '$path'"
  /usr/bin/python3 - "$path" <<'PY' || kelta_fail "$path does not hold the painted icon"
import sys
from PIL import Image
rgb = Image.open(sys.argv[1]).convert("RGB")
grey, white = (128, 128, 128), (255, 255, 255)
for x in range(32):
    for y in range(32):
        want = grey if (x, y) == (4, 4) else white
        assert rgb.getpixel((x, y)) == want, (x, y, rgb.getpixel((x, y)))
PY
  kept=$path
}

# SIGHUP with a changed icon: the question (its grey face over the white canvas), N ends.
start_changed
kill -s HUP "$KELTA_PID"
kelta_wait_pixel 340 220 "170 170 170" "save-changes question after SIGHUP" 5
kelta_key n 0.4 # past the question's first 200 ms, which take no answer
kelta_expect_exit 0 10
kill "$KELTA_XVFB_PID"
wait "$KELTA_XVFB_PID" 2>/dev/null

# The X server goes away.
start_changed
kill -9 "$KELTA_XVFB_PID"
wait "$KELTA_XVFB_PID" 2>/dev/null
expect_kept
first=$kept
kelta_log "kept in $first after the X server went away"

# The next start says so, once, on the terminal and in the window; a key closes the box and
# the grid line under it shows again.
kelta_start_xvfb 640x480x24
kelta_start env -C "$KELTA_TMP/work" "$kelta"
kelta_wait_window Kelta 10
kelta_move 620 470
sleep 0.5
kelta_key space
kelta_wait_pixel 44 230 "255 255 255" "notice box over the canvas" 10
grep -qxF "An unsaved icon was kept in $first" "$KELTA_TMP/stdout" ||
  kelta_fail "the terminal was not told: $(cat "$KELTA_TMP/stdout")"
kelta_key space
kelta_wait_pixel 44 230 "0 0 0" "notice box closed" 5

# The window killed from outside while changed (the first start's notice is used up, so
# the editor comes straight up).
kelta_click 93 78
kelta_move 620 470
kelta_wait_pixel 87 72 "170 170 170" "cell (5, 5) painted again" 5
xdotool windowkill "$KELTA_WID"
expect_kept
second=$kept
[[ $second != "$first" && -f $first ]] || kelta_fail "the second kept icon replaced the first"
kelta_log "kept in $second after the window was killed"
