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
kelta_wait_colours 5 "the intro under way" 10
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
  kelta_click 93 78
  kelta_move 620 470
  kelta_wait_pixel 87 72 "170 170 170" "cell (5, 5) painted ($way)" 10
  if [[ $way == tool ]]; then
    kelta_key r
    kelta_wait_pixel 558 399 "170 170 170" "the Rectangle button pressed" 10
  fi
  for request in 1 2; do
    if [[ $way == window ]]; then kelta_close_window; else kill -s HUP "$KELTA_PID"; fi
    ((request == 2)) || sleep 0.3 # the gap between the two requests, part of what is tested
  done
  kelta_wait_pixel 155 240 "170 0 0" "the question is shown ($way)" 10
  # The second request must not answer it.
  kelta_expect_pixel_stays 155 240 "170 0 0" "the question stays after two requests ($way)" 800
  kelta_key n
  kelta_expect_exit 0 10
done
