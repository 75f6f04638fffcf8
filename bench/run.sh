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
  echo "benchmarks skipped: Xvfb is not installed (tools/setup.sh test installs it)"
  exit 0
fi
kelta_require_tools
[[ -x $bench ]] || kelta_fail "$bench is missing: build first"
kelta_start_xvfb 640x480x24 >/dev/null
status=0

# Every benchmark that needs no input from outside.
for name in $("$bench" list); do
  case $name in latency*| startup | drawing | recording-size) continue ;; esac # run below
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

# The program itself, idle in each of its polling loops for 10 s: the intro, the main loop,
# PickPoint (the rectangle tool waiting for its first corner, the pointer off the canvas so
# that its paced keyboard step runs) and the file selector. CPU from the kernel's account of
# the process (its own figure would disturb what it measures); peak memory from its VmHWM.
# The kernel's account of the time on a CPU, in nanoseconds, summed over the threads; from
# the 10 ms ticks of utime and stime where the kernel keeps no schedstat.
cpu_ns() {
  local total=0 found=0 task on_cpu rest
  for task in /proc/"$1"/task/*; do
    [[ -r $task/schedstat ]] || continue
    read -r on_cpu rest <"$task/schedstat" || continue
    total=$((total + on_cpu))
    found=1
  done
  if ((found)); then
    echo "$total"
    return 0
  fi
  local stat
  stat=$(<"/proc/$1/stat") || return 1
  stat=${stat##*) }
  read -r -a fields <<<"$stat"
  # utime and stime, after the name field
  echo $(((fields[11] + fields[12]) * 1000000000 / $(getconf CLK_TCK)))
}
# The times the process's threads went to sleep of their own accord: each one a wake-up.
wakeups() {
  local total=0 task count
  for task in /proc/"$1"/task/*; do
    count=$(sed -n 's/^voluntary_ctxt_switches:[[:space:]]*//p' "$task/status" 2>/dev/null)
    total=$((total + ${count:-0}))
  done
  echo "$total"
}
idle_cpu() { # name [goal in % of one core] [goal in wake-ups a second]
  local before after start end woke_before woke_after goal=${2:-0.25} wake_goal=${3:-}
  before=$(cpu_ns "$KELTA_PID")
  woke_before=$(wakeups "$KELTA_PID")
  start=$(date +%s%N)
  sleep 10
  after=$(cpu_ns "$KELTA_PID")
  woke_after=$(wakeups "$KELTA_PID")
  end=$(date +%s%N)
  awk -v t=$((after - before)) -v ns=$((end - start)) -v name="$1" -v goal="$goal" \
    -v woke=$((woke_after - woke_before)) -v wake_goal="$wake_goal" 'BEGIN {
    printf "%s, real window: %.3f %% of one core (goal <= %s %%), %.1f wake-ups a second%s\n",
           name, 100 * t / ns, goal, woke / (ns / 1e9),
           wake_goal == "" ? "" : " (goal " wake_goal ")"
  }'
}
if [[ -x $kelta ]]; then
  kelta_start "$kelta"
  kelta_wait_window Kelta 10 >/dev/null
  kelta_move 620 470 >/dev/null # off the canvas, where the pointer covers nothing
  sleep 1
  idle_cpu "intro, animating" 2 || status=1 # the pictures glide and sparkles twinkle: drawing
  kelta_key space >/dev/null # on from the intro to the editor
  sleep 3                    # past the fade-in and the drawing of the main screen
  idle_cpu "idle main loop" 0.02 0 || status=1
  kelta_key r >/dev/null
  sleep 1
  idle_cpu "idle PickPoint" 0.02 0 || status=1
  kelta_key Escape 0.3 >/dev/null # the tool ends
  sleep 1
  kelta_key l >/dev/null # the icon is unchanged: no question first
  sleep 1
  idle_cpu "idle file selector" 0.02 0 || status=1
  kelta_key Escape 0.3 >/dev/null
  sleep 1
  awk '/^VmHWM/ { printf "peak memory, real window: %.1f MB (goal < 64 MB)\n", $2 / 1024 }' \
    "/proc/$KELTA_PID/status"
  kelta_key Escape 0.3 >/dev/null
  kelta_expect_exit 0 10 >/dev/null || status=1

  # The idle main loop again, the run recorded: recording costs no visible time.
  kelta_start "$kelta" --record "$KELTA_TMP/idle.kelta-rec"
  kelta_wait_window Kelta 10 >/dev/null
  kelta_leave_intro "editor ready" 0.5 >/dev/null
  sleep 2
  idle_cpu "idle main loop, recording" || status=1
  kelta_key Escape 0.3 >/dev/null
  kelta_expect_exit 0 10 >/dev/null || status=1

  # A storm of clicks on the canvas, as fast as xdotool sends them, for 10 s, then SIGTERM:
  # how long the save-changes question takes, and the CPU in the second after the first
  # second from the storm's end (the question waits then, idle).
  kelta_start "$kelta"
  kelta_wait_window Kelta 10 >/dev/null
  kelta_leave_intro "editor ready" 0.5 >/dev/null
  kelta_move 93 78 >/dev/null
  timeout 10 xdotool click --repeat 10000000 --delay 0 1
  xdotool mouseup 1 # the storm may have been stopped between a press and its release
  storm_end=$(date +%s%N)
  kill -s TERM "$KELTA_PID"
  asked=
  while (($(date +%s%N) - storm_end < 20000000000)); do
    shot=$(kelta_screenshot storm.png)
    if [[ $(kelta_pixel "$shot" 340 220) == "170 170 170" ]]; then
      asked=$(date +%s%N)
      break
    fi
  done
  if [[ -n $asked ]]; then
    awk -v ns=$((asked - storm_end)) 'BEGIN {
      printf "click storm, real window: question %.2f s after SIGTERM (goal <= 1 s)\n", ns / 1e9
    }'
  else
    echo "click storm, real window: no question within 20 s of SIGTERM (goal <= 1 s)"
    status=1
  fi
  now=$(date +%s%N)
  ((now - storm_end < 1000000000)) &&
    sleep "$(awk -v ns=$((1000000000 - (now - storm_end))) 'BEGIN { printf "%.3f", ns / 1e9 }')"
  before=$(cpu_ns "$KELTA_PID")
  start=$(date +%s%N)
  sleep 1
  after=$(cpu_ns "$KELTA_PID")
  end=$(date +%s%N)
  awk -v t=$((after - before)) -v ns=$((end - start)) 'BEGIN {
    printf "click storm, real window: %.2f %% of one core from 1 s after it (goal < 1 %%)\n",
           100 * t / ns
  }'
  kelta_key n 0.4 >/dev/null # past the question's first 200 ms, which take no answer
  kelta_expect_exit 0 10 >/dev/null || status=1

  # Start-up: from just before the launch to the first frame in the window, five times.
  for ((i = 0; i < 5; i++)); do
    "$bench" startup "$kelta" "$(date +%s%N)" || status=1
  done | sort -t: -k2 -n | sed -n 3p | sed 's/first frame,/first frame (median of 5),/'

  # The program's own latency: colour keys (each another colour than the last) and clicks on
  # the palette, at random moments, the pen colour box watched; once as it is and once
  # recorded.
  for record in "" "$KELTA_TMP/latency.kelta-rec"; do
    kelta_start "$bench" latency-program "$kelta" ${record:+"$record"}
    kelta_wait_window Kelta 10 >/dev/null
    kelta_move 620 470 >/dev/null
    kelta_key space >/dev/null
    sleep 3
    last=7 # the pen colour at start: choosing it again would change nothing on screen
    for ((i = 0; i < 100; i++)); do
      color=$((RANDOM % 10))
      ((color == last)) && color=$(((color + 1) % 10))
      last=$color
      if ((i % 5 == 4)); then # a palette cell: 30 pixels apart from (510, 272)
        kelta_move $((510 + 30 * (color % 4))) $((272 + 30 * (color / 4))) >/dev/null
        xdotool mousedown 1
        sleep 0.05
        xdotool mouseup 1
        sleep 0.55 # no double clicks
        kelta_move 620 470 >/dev/null
      else
        xdotool keydown "F$((color + 1))"
        sleep 0.04
        xdotool keyup "F$((color + 1))"
      fi
      sleep "0.$((1 + RANDOM % 3))$((RANDOM % 10))"
  done
  kelta_key Escape 0.3 >/dev/null
  kelta_expect_exit 0 15 >/dev/null || status=1
  cat "$KELTA_TMP/stdout"
  done

  # The size of a recording of ten minutes of steady drawing (scripted, in virtual time).
  "$bench" recording-size "$kelta" || status=1

  # Drawing speed, in the virtual time of the scripted device.
  "$bench" drawing "$kelta" || status=1

  # How near import's colours come to a picture, beside ImageMagick's on the same corpus.
  if /usr/bin/python3 -c 'import PIL' 2>/dev/null && [[ -x /usr/bin/convert ]]; then
    /usr/bin/python3 "$here/color_quality.py" "$kelta" "$KELTA_TMP/colours" || status=1
  fi
fi

# The browser version (built as the browser test builds it, into BUILD_DIR/web-build): the
# size of the program a browser downloads, then what a tab costs, side by side in one run
# with a blank page and a page of our own drawing 18 full frames a second.
web_build=$build/web-build
if command -v emcmake >/dev/null && command -v chromium >/dev/null &&
  [[ -d $here/../tests/web/node_modules/playwright-core ]]; then
  if emcmake cmake -S "$here/.." -B "$web_build" -DKELTA_NATIVE_BUILD="$build" -DKELTA_WERROR=ON \
    >/dev/null && cmake --build "$web_build" -j 4 >/dev/null; then
    wasm=$web_build/web/kelta.wasm
    awk -v raw="$(stat -c %s "$wasm")" -v gz="$(gzip -9c "$wasm" | wc -c)" 'BEGIN {
      printf "browser, kelta.wasm: %.0f KB, %.0f KB gzipped (goal < 150 KB gzipped)\n", raw / 1024, gz / 1024
    }'
    node "$here/../tests/web/measure_idle.js" "$web_build/web" 10 2>/dev/null || status=1
  else
    echo "browser benchmarks: the browser build failed"
    status=1
  fi
else
  echo "browser benchmarks skipped: emscripten, chromium or playwright-core is not installed"
fi
exit $status
