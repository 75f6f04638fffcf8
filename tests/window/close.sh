# The host's ways of closing Kelta reach it as Esc, so they go the program's own way out:
# the window's close button during the intro, and SIGTERM and SIGINT on the main screen,
# each ends the program with exit code 0; with a changed icon, requests that follow the first
# leave its question shown. Argument: the kelta executable.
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

# One request to close is one request to quit: with a changed icon, two requests 0.3 s apart
# (two SIGHUPs, two clicks on the close button) leave the question shown, also when the first
# came inside a tool; N then ends the program.
for way in hup window tool; do
  kelta_start "$kelta"
  kelta_wait_window Kelta 10
  kelta_leave_intro "main screen shown ($way)"
  kelta_click 93 78 # paints cell (5, 5)
  kelta_move 620 470
  if [[ $way == tool ]]; then
    kelta_key r
    sleep 0.5
  fi
  for _ in 1 2; do
    if [[ $way == window ]]; then kelta_close_window; else kill -s HUP "$KELTA_PID"; fi
    sleep 0.3
  done
  sleep 0.5
  kelta_expect_pixel "$(kelta_screenshot "asked-$way.png")" 155 240 "170 0 0" \
    "the question is shown after two requests ($way)"
  kelta_key n
  kelta_expect_exit 0 10
done
