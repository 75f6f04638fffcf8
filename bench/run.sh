# Kelta's benchmarks in a real window: `make bench` runs `bash bench/run.sh BUILD_DIR`. Starts
# a private Xvfb, runs every kelta_bench subcommand, drives the input-latency one with
# xdotool, and measures the idle main loop of the program itself. Prints one figure a line.
set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=$(cd "${1:-build}" && pwd) || exit 1
bench=$build/kelta_bench
kelta=$build/kelta

# shellcheck source=tests/window/lib.sh
source "$here/../tests/window/lib.sh"
if ! command -v Xvfb >/dev/null; then
  echo "benchmarks skipped: Xvfb is not installed (tools/setup.sh installs it)"
  exit 0
fi
kelta_require_tools
[[ -x $bench ]] || kelta_fail "$bench is missing: build first"
kelta_start_xvfb 640x480x24 >/dev/null
status=0

# Every benchmark that needs no input from outside.
for name in $("$bench" list); do
  [[ $name == latency ]] && continue
  "$bench" "$name" || status=1
done

# Key presses and clicks at random moments (a present waits for the next display refresh, so
# the phase matters), none on canvas cell (1, 1) where the benchmark paints.
kelta_start "$bench" latency
kelta_wait_window Kelta 10 >/dev/null
for ((i = 0; i < 120; i++)); do
  if ((i % 4 == 3)); then
    kelta_move $((200 + RANDOM % 200)) $((100 + RANDOM % 300)) >/dev/null
    xdotool mousedown 1
    sleep 0.05
    xdotool mouseup 1
    sleep 0.55 # no double clicks
  else
    keys=(a s d f j k l space Up Left)
    key=${keys[RANDOM % ${#keys[@]}]}
    xdotool keydown "$key"
    sleep 0.03
    xdotool keyup "$key"
  fi
  sleep "0.0$((RANDOM % 10))$((RANDOM % 10))"
done
kelta_key Escape >/dev/null
kelta_expect_exit 0 10 >/dev/null # a failure ends the script here
cat "$KELTA_TMP/stdout"

# The program's own main loop, idle on its main screen, over 10 s (from the kernel's account
# of its CPU time: its own figure would disturb what it measures).
cpu_ticks() {
  local stat
  stat=$(<"/proc/$1/stat") || return 1
  stat=${stat##*) }
  read -r -a fields <<<"$stat"
  echo $((fields[11] + fields[12])) # utime and stime, after the name field
}
if [[ -x $kelta ]]; then
  kelta_start "$kelta"
  kelta_wait_window Kelta 10 >/dev/null
  kelta_move 620 470 >/dev/null # off the canvas
  kelta_key space >/dev/null    # on from the intro to the editor
  sleep 3                       # past the fade-in and the drawing of the main screen
  hz=$(getconf CLK_TCK)
  before=$(cpu_ticks "$KELTA_PID")
  start=$(date +%s%N)
  sleep 10
  after=$(cpu_ticks "$KELTA_PID")
  end=$(date +%s%N)
  awk -v t=$((after - before)) -v hz="$hz" -v ns=$((end - start)) 'BEGIN {
    printf "idle main loop, real window: %.2f %% of one core (goal <= 2 %%)\n", 100 * t / hz / (ns / 1e9)
  }'
  kelta_key Escape >/dev/null
  kelta_expect_exit 0 10 >/dev/null
fi
exit $status
