# Without a display Kelta says so in its own words, says on a second line why and what to do,
# and ends with exit code 1, whatever the way the display is missing: no DISPLAY at all, an X
# server that is not there, one that refuses us (no cookie), a video driver that does not
# exist, a display on which SDL makes no window (an X server of 256 colours).
# Argument: the kelta executable.
# shellcheck source=tests/window/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
kelta=${1:?usage: no_display.sh PATH_TO_KELTA}

kelta_require_tools
own="Kelta requires the VGA compatible graphics card."

# Arguments: what the case is, a part of the reason line, then the environment's changes.
expect_no_display() {
  local what=$1 says=$2 code=0
  shift 2
  timeout 20 env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$@" "$kelta" --no-intro </dev/null \
    >"$KELTA_TMP/out" 2>"$KELTA_TMP/err" || code=$?
  ((code == 1)) || kelta_fail "$what: exit code $code, expected 1 ($(cat "$KELTA_TMP/out"))"
  [[ $(sed -n 1p "$KELTA_TMP/out") == "$own" ]] ||
    kelta_fail "$what: the first line is not the program's own: $(cat "$KELTA_TMP/out")"
  [[ $(wc -l <"$KELTA_TMP/out") == 2 && $(sed -n 2p "$KELTA_TMP/out") == *"$says"* ]] ||
    kelta_fail "$what: the second line does not say '$says': $(cat "$KELTA_TMP/out")"
  kelta_log "$what: $(sed -n 2p "$KELTA_TMP/out")"
}

expect_no_display "DISPLAY empty" "DISPLAY and WAYLAND_DISPLAY are not set" DISPLAY=
expect_no_display "DISPLAY unset" "Start Kelta from a desktop session" -u DISPLAY

# A display number no server has.
number=900
while [[ -e /tmp/.X11-unix/X$number || -e /tmp/.X$number-lock ]]; do ((number++)); done
expect_no_display "no X server" "X server of DISPLAY=:$number is not running or refused" \
  DISPLAY=:$number

# An X server that wants a cookie we do not have.
cookie=$(od -An -tx1 -N16 /dev/urandom | tr -d ' \n')
xauth -f "$KELTA_TMP/auth" add :0 MIT-MAGIC-COOKIE-1 "$cookie" 2>/dev/null ||
  kelta_fail "xauth could not write a cookie"
: >"$KELTA_TMP/display"
Xvfb -displayfd 3 -auth "$KELTA_TMP/auth" -screen 0 640x480x24 -nolisten tcp -noreset \
  3>"$KELTA_TMP/display" >"$KELTA_TMP/xvfb.log" 2>&1 &
KELTA_XVFB_PID=$!
for ((tries = 0; tries < 100; tries++)); do
  number=$(tr -dc '0-9' <"$KELTA_TMP/display")
  [[ -n $number ]] && break
  sleep 0.1
done
[[ -n $number ]] || kelta_fail "Xvfb did not start: $(cat "$KELTA_TMP/xvfb.log")"
expect_no_display "X server refuses" "X server of DISPLAY=:$number is not running or refused" \
  DISPLAY=:$number XAUTHORITY="$KELTA_TMP/no-cookies"
# With the cookie the same server opens the window: the refusal was the cookie's doing.
# (The server takes any cookie of its file; a client looks its cookie up by display number.)
xauth -f "$KELTA_TMP/client-auth" add ":$number" MIT-MAGIC-COOKIE-1 "$cookie" 2>/dev/null ||
  kelta_fail "xauth could not write the client's cookie"
export DISPLAY=:$number XAUTHORITY=$KELTA_TMP/client-auth
kelta_start "$kelta" --no-intro
kelta_wait_window Kelta 10
kelta_log "with the cookie, the window opens"

expect_no_display "no such video driver" "SDL_VIDEODRIVER=nowhere names no video driver" \
  SDL_VIDEODRIVER=nowhere

# A display that starts but gives no window: SDL has no window surface for 8-bit visuals.
kill "$KELTA_PID" "$KELTA_XVFB_PID" 2>/dev/null
wait "$KELTA_PID" "$KELTA_XVFB_PID" 2>/dev/null
KELTA_PID=
unset XAUTHORITY
kelta_start_xvfb 640x480x8
expect_no_display "no window on an 8-bit display" "would not give Kelta its window (SDL: " \
  DISPLAY="$DISPLAY"
