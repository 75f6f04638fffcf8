# Helpers for tests that run Kelta in a real window: a private Xvfb server, the window found
# by its title, screenshots, pixels at window coordinates, keys and clicks by xdotool, and a
# cleanup trap that stops everything the test started. Source it; it is not a test itself.
#
# Exit code 77 means "skipped" (no Xvfb on this machine).

KELTA_SKIP=77
KELTA_TMP=$(mktemp -d "${TMPDIR:-/tmp}/kelta-window.XXXXXX")
# An icon kept by an earlier run on this machine would greet Kelta's start with a notice that
# takes the first key: each run keeps and reads its own.
export XDG_STATE_HOME=$KELTA_TMP/state
KELTA_XVFB_PID=
KELTA_PID=
KELTA_WID=
KELTA_WIN_X=0
KELTA_WIN_Y=0
KELTA_WIN_W=0
KELTA_WIN_H=0

kelta_fail() {
  echo "FAIL: $*" >&2
  exit 1
}

kelta_log() {
  echo "-- $*"
}

kelta_cleanup() {
  if [[ -n $KELTA_PID ]] && kill -0 "$KELTA_PID" 2>/dev/null; then
    kill "$KELTA_PID" 2>/dev/null
    kelta_wait_gone "$KELTA_PID" 2 || kill -9 "$KELTA_PID" 2>/dev/null
  fi
  [[ -z $KELTA_WM_PID ]] || kill "$KELTA_WM_PID" 2>/dev/null
  if [[ -n $KELTA_XVFB_PID ]]; then
    kill "$KELTA_XVFB_PID" 2>/dev/null
    wait "$KELTA_XVFB_PID" 2>/dev/null
  fi
  rm -rf "$KELTA_TMP"
}
trap kelta_cleanup EXIT

# Waits until the process has ended, polling; answers 1 if it still runs after the timeout.
# Arguments: pid, timeout in seconds.
kelta_wait_gone() {
  local pid=$1 seconds=${2:-10} deadline
  deadline=$((SECONDS + seconds))
  while kill -0 "$pid" 2>/dev/null; do
    ((SECONDS < deadline)) || return 1
    sleep 0.05
  done
}
trap 'exit 130' INT TERM

# Skips the test when there is no X server to run; the other tools are part of the set-up,
# so their absence is a failure.
kelta_require_tools() {
  if ! command -v Xvfb >/dev/null; then
    echo "SKIP: Xvfb is not installed"
    exit "$KELTA_SKIP"
  fi
  local tool
  for tool in xdotool /usr/bin/import /usr/bin/convert; do
    command -v "$tool" >/dev/null || kelta_fail "$tool is not installed (tools/setup.sh test installs it)"
  done
}

# Starts Xvfb on a display number it picks itself (so tests and benchmarks running at the
# same time never collide) and exports DISPLAY. Argument: the screen, e.g. 640x480x24.
kelta_start_xvfb() {
  local screen=${1:-640x480x24}
  local fd_file=$KELTA_TMP/display
  : >"$fd_file"
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$fd_file" \
    >"$KELTA_TMP/xvfb.log" 2>&1 &
  KELTA_XVFB_PID=$!
  # Xvfb writes the number once it accepts connections.
  local tries number
  for ((tries = 0; tries < 100; tries++)); do
    number=$(tr -dc '0-9' <"$fd_file")
    if [[ -n $number ]]; then
      export DISPLAY=:$number
      kelta_log "Xvfb on $DISPLAY ($screen)"
      return 0
    fi
    kill -0 "$KELTA_XVFB_PID" 2>/dev/null || break
    sleep 0.1
  done
  cat "$KELTA_TMP/xvfb.log" >&2
  kelta_fail "Xvfb did not start"
}

# Starts openbox on the display, the window manager that grants full screen, and waits until
# it names its check window on the root; KELTA_WM_PID is its pid (the cleanup stops it).
KELTA_WM_PID=
kelta_start_openbox() {
  command -v openbox >/dev/null || kelta_fail "openbox is not installed (tools/setup.sh test installs it)"
  openbox --sm-disable >"$KELTA_TMP/openbox.log" 2>&1 &
  KELTA_WM_PID=$!
  local tries
  for ((tries = 0; ; tries++)); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    ((tries < 100)) || kelta_fail "openbox did not start: $(cat "$KELTA_TMP/openbox.log")"
    kill -0 "$KELTA_WM_PID" 2>/dev/null || kelta_fail "openbox ended: $(cat "$KELTA_TMP/openbox.log")"
    sleep 0.1
  done
  kelta_log "openbox running"
}

# Starts a program in the background (stdout and stderr to files in the temporary folder)
# and remembers its pid in KELTA_PID. Stdin is empty, so a shell it runs ends at once.
kelta_start() {
  "$@" </dev/null >"$KELTA_TMP/stdout" 2>"$KELTA_TMP/stderr" &
  KELTA_PID=$!
}

# Waits for a visible window with exactly this title and takes its geometry into
# KELTA_WID, KELTA_WIN_X/Y/W/H. Arguments: title, timeout in seconds.
kelta_wait_window() {
  local title=${1:-Kelta} seconds=${2:-10}
  KELTA_WID=$(timeout "$seconds" xdotool search --sync --onlyvisible --name "^${title}\$" |
    head -n 1)
  [[ -n $KELTA_WID ]] || kelta_fail "no window titled '$title' within ${seconds}s"
  # shellcheck disable=SC2034 # WINDOW and SCREEN are set by the eval and not needed
  local X Y WIDTH HEIGHT WINDOW SCREEN
  eval "$(xdotool getwindowgeometry --shell "$KELTA_WID")"
  KELTA_WIN_X=$X KELTA_WIN_Y=$Y KELTA_WIN_W=$WIDTH KELTA_WIN_H=$HEIGHT
  kelta_log "window $KELTA_WID at $X,$Y size ${WIDTH}x$HEIGHT"
}

# Waits until the window has this size (a window manager grants a size a moment after it is
# asked), the geometry taken as kelta_wait_window takes it. Arguments: width height
# description.
kelta_wait_size() {
  local i
  for ((i = 0; i < 50; i++)); do
    kelta_wait_window Kelta 5 >/dev/null
    [[ $KELTA_WIN_W == "$1" && $KELTA_WIN_H == "$2" ]] && break
    sleep 0.2
  done
  [[ $KELTA_WIN_W == "$1" && $KELTA_WIN_H == "$2" ]] ||
    kelta_fail "$3: window is ${KELTA_WIN_W}x$KELTA_WIN_H, not $1x$2"
  kelta_log "$3: ${1}x$2"
}

# The window shows the 640 x 480 screen at scale 1 (what a 640 x 480 Xvfb screen gives), so
# window coordinates are screen coordinates.
kelta_expect_scale_one() {
  [[ $KELTA_WIN_W == 640 && $KELTA_WIN_H == 480 ]] ||
    kelta_fail "window is ${KELTA_WIN_W}x$KELTA_WIN_H, not 640x480"
}

# Screenshot of the whole X screen as PNG. Argument: file name inside the temporary folder
# (the full path is printed).
kelta_screenshot() {
  local file=$KELTA_TMP/${1:-shot.png}
  /usr/bin/import -window root "$file" 2>"$KELTA_TMP/import.log" ||
    kelta_fail "screenshot failed: $(cat "$KELTA_TMP/import.log")"
  echo "$file"
}

# "R G B" (0..255) of a screenshot's pixel at window coordinates x, y.
kelta_pixel() {
  local file=$1 x=$((KELTA_WIN_X + $2)) y=$((KELTA_WIN_Y + $3))
  /usr/bin/convert "$file" -format \
    "%[fx:int(255*p{$x,$y}.r+0.5)] %[fx:int(255*p{$x,$y}.g+0.5)] %[fx:int(255*p{$x,$y}.b+0.5)]" \
    info:
}

# Fails unless the pixel at window coordinates x, y of the screenshot is R G B.
# Arguments: file x y "R G B" description.
kelta_expect_pixel() {
  local file=$1 x=$2 y=$3 want=$4 what=$5 got
  got=$(kelta_pixel "$file" "$x" "$y")
  [[ $got == "$want" ]] || kelta_fail "$what: pixel ($x, $y) is ($got), expected ($want)"
  kelta_log "$what: ($x, $y) is ($got)"
}

# Takes screenshots until the pixel at x, y shows R G B or the timeout passes (start-up
# drawing takes a moment). Arguments: x y "R G B" description timeout-seconds.
kelta_wait_pixel() {
  local x=$1 y=$2 want=$3 what=$4 seconds=${5:-10} file got deadline
  deadline=$((SECONDS + seconds))
  while :; do
    file=$(kelta_screenshot wait.png)
    got=$(kelta_pixel "$file" "$x" "$y")
    [[ $got == "$want" ]] && break
    ((SECONDS < deadline)) || kelta_fail "$what: pixel ($x, $y) is ($got), expected ($want)"
    sleep 0.2
  done
  kelta_log "$what: ($x, $y) is ($got)"
}

# Takes screenshots until the pixel at x, y shows another colour than R G B, or fails after
# the timeout. Arguments: x y "R G B" description timeout-seconds.
kelta_wait_pixel_not() {
  local x=$1 y=$2 gone=$3 what=$4 seconds=${5:-10} file got deadline
  deadline=$((SECONDS + seconds))
  while :; do
    file=$(kelta_screenshot wait.png)
    got=$(kelta_pixel "$file" "$x" "$y")
    [[ $got != "$gone" ]] && break
    ((SECONDS < deadline)) || kelta_fail "$what: pixel ($x, $y) is still ($got)"
    sleep 0.1
  done
  kelta_log "$what: ($x, $y) is ($got)"
}

# Takes screenshots until the screen shows at least N colours (the intro's pictures, say), or
# fails after the timeout. Arguments: N, description, timeout in seconds.
kelta_wait_colours() {
  local want=$1 what=$2 seconds=${3:-10} file got deadline
  deadline=$((SECONDS + seconds))
  while :; do
    file=$(kelta_screenshot colours.png)
    got=$(/usr/bin/convert "$file" -format %k info:)
    ((got >= want)) && break
    ((SECONDS < deadline)) || kelta_fail "$what: the screen shows $got colours, not $want"
    sleep 0.1
  done
  kelta_log "$what: $got colours on the screen"
}

# Fails unless the pixel at x, y shows R G B on every screenshot taken over the given time:
# for what must stay on the screen, not appear. Arguments: x y "R G B" description
# milliseconds.
kelta_expect_pixel_stays() {
  local x=$1 y=$2 want=$3 what=$4 ms=${5:-1000} file got end
  end=$(($(date +%s%3N) + ms))
  while :; do
    file=$(kelta_screenshot stays.png)
    got=$(kelta_pixel "$file" "$x" "$y")
    [[ $got == "$want" ]] || kelta_fail "$what: pixel ($x, $y) is ($got), expected ($want)"
    (($(date +%s%3N) < end)) || break
  done
  kelta_log "$what: ($x, $y) stayed ($got) for $ms ms"
}

# Fails unless Pillow, the independent reader of icon files, is there.
kelta_require_pillow() {
  /usr/bin/python3 -c 'import PIL' 2>/dev/null ||
    kelta_fail "python3-pil is not installed (tools/setup.sh test installs it)"
}

# Takes the intro on to the editor: the pointer off the canvas (it is drawn over the picture),
# then Space (no command of the editor, should the intro be over already) until the blank
# icon's white cell (1, 2) shows: a Space that came before the program read its keys is
# pressed again. Argument: description.
kelta_leave_intro() {
  local what=${1:-editor ready} deadline file got
  kelta_move 620 470
  deadline=$((SECONDS + 15))
  while :; do
    kelta_key space
    file=$(kelta_screenshot wait.png)
    got=$(kelta_pixel "$file" 40 30)
    [[ $got == "255 255 255" ]] && break
    ((SECONDS < deadline)) || kelta_fail "$what: pixel (40, 30) is ($got), expected (255 255 255)"
    kill -0 "$KELTA_PID" 2>/dev/null || kelta_fail "$what: the program ended"
    sleep 0.2
  done
  kelta_log "$what: (40, 30) is ($got)"
}

# Kelta started in a folder of its own on a fresh 640 x 480 screen, its window checked to be at
# scale 1, and the intro taken on to the editor. Arguments: the kelta executable, the folder
# (made if need be).
kelta_start_editor_in() {
  local kelta=$1 dir=$2
  mkdir -p "$dir"
  kelta_start_xvfb 640x480x24
  kelta_start env -C "$dir" "$kelta"
  kelta_wait_window Kelta 10
  kelta_expect_scale_one
  kelta_leave_intro "editor ready"
}

# Save Icon: S, F to open the selector's name field, the name typed key by key, Return; then
# waits until NAME.ICO in the folder has content. Arguments: name in lower-case letters, the
# folder Kelta runs in.
kelta_save_as() {
  local name=$1 dir=$2 file i
  kelta_key s
  kelta_wait_pixel 102 62 "170 170 170" "file selector open" 5
  kelta_key f
  # The name field's magenta text cursor.
  kelta_wait_pixel 162 80 "170 0 170" "name field open" 5
  for ((i = 0; i < ${#name}; i++)); do
    kelta_key "${name:i:1}" 0.08
    sleep 0.05 # a typist's gap between keys, not a wait for the program
  done
  kelta_key Return
  file=$dir/${name^^}.ICO
  for ((i = 0; i < 50; i++)); do
    [[ -s $file ]] && break
    sleep 0.1
  done
  [[ -s $file ]] || kelta_fail "${name^^}.ICO was not written (directory holds: $(ls "$dir"))"
}

# A key held long enough for every polling loop to see it (xdotool's own `key` is over in
# microseconds). Arguments: key name as xdotool knows it, hold time in seconds.
kelta_key() {
  local key=$1 hold=${2:-0.1}
  xdotool keydown "$key"
  sleep "$hold"
  xdotool keyup "$key"
}

# Moves the pointer to window coordinates. xdotool ends with a round trip to the server, so
# the pointer is there when it returns, and the motion comes before any later press in the
# program's events.
kelta_move() {
  xdotool mousemove --window "$KELTA_WID" "$1" "$2"
}

# A click at window coordinates as a person makes one: the button held a tenth of a second
# (long enough for every polling loop to see it), then a short gap before whatever comes
# next. Kelta has no double clicks; a test that needs what the click did waits for it on the
# screen. Arguments: x, y, button (1 left, 2 middle, 3 right).
kelta_click() {
  local x=$1 y=$2 button=${3:-1}
  kelta_move "$x" "$y"
  xdotool mousedown "$button"
  sleep 0.1
  xdotool mouseup "$button"
  sleep 0.2
}

# What a window manager sends when the user clicks the window's close button: the
# WM_DELETE_WINDOW protocol message (there is no window manager under Xvfb, and xdotool
# only destroys windows).
kelta_close_window() {
  /usr/bin/python3 - "$KELTA_WID" <<'PY' || kelta_fail "could not send WM_DELETE_WINDOW"
import ctypes, sys
x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XInternAtom.restype = ctypes.c_ulong
x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("l", ctypes.c_long * 5)]

class XEvent(ctypes.Union):
    _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]

x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                           ctypes.POINTER(XEvent)]
display = x11.XOpenDisplay(None)
if not display:
    sys.exit(1)
event = XEvent()
event.xclient.type = 33  # ClientMessage
event.xclient.window = int(sys.argv[1])
event.xclient.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
event.xclient.format = 32
event.xclient.l[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
x11.XSendEvent(display, event.xclient.window, 0, 0, ctypes.byref(event))
x11.XCloseDisplay(display)  # flushes the request
PY
}

# Waits for the program started by kelta_start to end; fails when it is still running after
# the timeout or exits with another code. Arguments: expected code, timeout in seconds.
kelta_expect_exit() {
  local want=${1:-0} seconds=${2:-10} deadline code
  deadline=$((SECONDS + seconds))
  while kill -0 "$KELTA_PID" 2>/dev/null; do
    ((SECONDS < deadline)) || kelta_fail "still running ${seconds}s later"
    sleep 0.1
  done
  wait "$KELTA_PID"
  code=$?
  KELTA_PID=
  [[ $code == "$want" ]] || {
    cat "$KELTA_TMP/stderr" >&2
    kelta_fail "exit code $code, expected $want"
  }
  kelta_log "exited with code $code"
}
