# The host's ways of closing Kelta reach it as Esc, so they go the program's own way out:
# the window's close button during the intro, and SIGTERM and SIGINT on the main screen,
# each ends the program with exit code 0. Argument: the kelta executable.
# shellcheck source=tests/window/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
kelta=${1:?usage: close.sh PATH_TO_KELTA}

kelta_require_tools
kelta_start_xvfb 640x480x24

kelta_start "$kelta"
kelta_wait_window Kelta 10
sleep 1 # the intro is under way
kelta_close_window
kelta_expect_exit 0 10

for signal in TERM INT; do
  kelta_start "$kelta"
  kelta_wait_window Kelta 10
  kelta_leave_intro "main screen shown"
  kill -s "$signal" "$KELTA_PID"
  kelta_expect_exit 0 10
done
