# Quick DOS where the desktop opens a terminal window for the interpreter (a stand-in
# x-terminal-emulator that runs the interpreter's place with `sleep`): Kelta started with its
# standard output closed comes back from it (its line goes to /dev/null, not into the window
# system's connection, which would have taken that descriptor), and Ctrl+\ on the terminal
# (SIGQUIT to the foreground group) ends the program Kelta runs, not Kelta: the changed icon
# is still there to be asked about. Argument: the kelta executable.
# shellcheck source=tests/window/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
kelta=${1:?usage: quick_dos_desktop.sh PATH_TO_KELTA}

kelta_require_tools
kelta_start_xvfb 640x480x24
mkdir -p "$KELTA_TMP/bin"
cat >"$KELTA_TMP/bin/x-terminal-emulator" <<'SH'
#!/bin/sh
exec sleep "$KELTA_TERMINAL_SECONDS"
SH
chmod +x "$KELTA_TMP/bin/x-terminal-emulator"

# Paints cell (5, 5), runs Quick DOS, and waits until the terminal window's program runs.
paint_and_leave() {
  kelta_wait_window Kelta 10
  kelta_leave_intro "editor ready ($1)"
  kelta_click 93 78
  kelta_move 620 470
  kelta_key q
  local i
  for ((i = 0; i < 50; i++)); do
    pgrep -P "$KELTA_PID" >/dev/null && return 0
    sleep 0.1
  done
  kelta_fail "no terminal window was opened ($1)"
}

# Back in the editor with the painted cell, Esc asks, N ends the program.
expect_editor_back() {
  kelta_wait_window Kelta 10
  kelta_wait_pixel 87 72 "170 170 170" "back in the editor with cell (5, 5) painted ($1)" 10
  kelta_key Escape
  kelta_wait_pixel 155 240 "170 0 0" "the save-changes question ($1)" 5
  kelta_key n
  kelta_expect_exit 0 10
}

export PATH="$KELTA_TMP/bin:$PATH" COMSPEC=/bin/sh

KELTA_TERMINAL_SECONDS=0.5 "$kelta" </dev/null >&- 2>"$KELTA_TMP/stderr" &
KELTA_PID=$!
paint_and_leave "standard output closed"
expect_editor_back "standard output closed"

# In a process group of its own, as a terminal's foreground job is, and with SIGQUIT's default
# action, as a terminal's shell starts it (a script's background job would ignore it).
KELTA_TERMINAL_SECONDS=30 /usr/bin/python3 -c '
import os, signal, sys
signal.signal(signal.SIGQUIT, signal.SIG_DFL)
signal.signal(signal.SIGINT, signal.SIG_DFL)
os.setsid()
os.execv(sys.argv[1], sys.argv[1:])' "$kelta" </dev/null >"$KELTA_TMP/stdout" 2>"$KELTA_TMP/stderr" &
KELTA_PID=$!
paint_and_leave "Ctrl+\\"
kill -s QUIT -- "-$KELTA_PID"
expect_editor_back "Ctrl+\\"
