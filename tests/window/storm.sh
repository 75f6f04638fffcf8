# A storm of clicks on the canvas, as fast as xdotool sends them, must not freeze Kelta:
# SIGTERM right after it brings the save-changes question within a few seconds (it came over
# a minute late when every click was queued; `make bench` measures the time and the CPU
# after the storm), and N ends the program. Argument: the kelta executable.
# shellcheck source=tests/window/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
kelta=${1:?usage: storm.sh PATH_TO_KELTA}

kelta_require_tools
kelta_start_editor_in "$kelta" "$KELTA_TMP/work"
kelta_move 93 78 # cell (5, 5)
timeout 5 xdotool click --repeat 1000000 --delay 0 1
xdotool mouseup 1 # the storm may have been stopped between a press and its release
kelta_log "5 s of clicks"
kill -s TERM "$KELTA_PID"
kelta_wait_pixel 340 220 "170 170 170" "save-changes question after the storm" 5
kelta_key n 0.4 # past the question's first 200 ms, which take no answer
kelta_expect_exit 0 10
