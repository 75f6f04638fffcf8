# Recording in a real window: a run painted and saved with xdotool, recorded with --record,
# replays with --check (exit 0), makes a timelapse that Pillow and Chromium read and whose last
# frame is the saved icon, and plays in a window of its own until Esc. A recording killed with
# SIGKILL halfway replays up to where it stopped.
# Argument: the kelta executable.
# shellcheck source=tests/window/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
kelta=${1:?usage: replay.sh PATH_TO_KELTA}

kelta_require_tools
kelta_require_pillow

work=$KELTA_TMP/work
run=$KELTA_TMP/run.kelta-rec
mkdir -p "$work"
kelta_start_xvfb 640x480x24
kelta_start env -C "$work" "$kelta" --record "$run"
kelta_wait_window Kelta 10
kelta_expect_scale_one
kelta_leave_intro "editor ready"

kelta_key F5
kelta_click 65 50 # cell (3, 3)
kelta_key r
sleep 0.2
kelta_click 107 120
kelta_click 163 190
kelta_move 620 470
kelta_wait_pixel 163 190 "170 0 0" "rectangle corner red" 5
kelta_save_as lapse "$work"
kelta_key Escape
kelta_expect_exit 0 10
kelta_log "recorded $(stat -c %s "$run") bytes"

"$kelta" replay "$run" --check 2>"$KELTA_TMP/check.txt" ||
  kelta_fail "the replay differs: $(cat "$KELTA_TMP/check.txt")"
[[ ! -s $KELTA_TMP/check.txt ]] || kelta_fail "the check said: $(cat "$KELTA_TMP/check.txt")"
kelta_log "replay --check: exit 0"

# The timelapse, in both formats, against export's PNG of the saved icon.
"$kelta" export "$work/LAPSE.ICO" "$KELTA_TMP/saved.png" --scale 4 || kelta_fail "export failed"
for lapse in "$KELTA_TMP/lapse.png" "$KELTA_TMP/lapse.gif"; do
  "$kelta" replay "$run" --timelapse "$lapse" --scale 4 || kelta_fail "no timelapse $lapse"
  /usr/bin/python3 - "$lapse" "$KELTA_TMP/saved.png" <<'PY' || kelta_fail "Pillow: $lapse"
import sys
from PIL import Image, ImageSequence
frames = [f.convert("RGBA") for f in ImageSequence.Iterator(Image.open(sys.argv[1]))]
assert len(frames) >= 3, len(frames)
want = Image.open(sys.argv[2]).convert("RGBA")
assert frames[-1].tobytes() == want.tobytes(), "the last frame is not the saved icon"
PY
  kelta_log "$(basename "$lapse"): Pillow reads every frame, the last is the saved icon"
done
if command -v chromium >/dev/null; then
  cp "$KELTA_TMP/lapse.png" "$KELTA_TMP/lapse.gif" "$KELTA_TMP/saved.png" "$work/"
  cat >"$work/page.html" <<'HTML'
<body><script>
const out = document.createElement("pre");
document.body.append(out);
Promise.all(["lapse.png", "lapse.gif"].map(async (name) => {
  const img = new Image();
  img.src = name;
  await img.decode();
  return `${name} ${img.naturalWidth}x${img.naturalHeight}`;
})).then((lines) => { out.id = "done"; out.textContent = lines.join("\n"); },
         (e) => { out.id = "done"; out.textContent = "failed " + e; });
</script></body>
HTML
  dom=$(timeout 60 chromium --headless --no-sandbox --disable-gpu --allow-file-access-from-files \
    --virtual-time-budget=5000 --dump-dom "file://$work/page.html" 2>/dev/null)
  [[ $dom == *"lapse.png 128x128"*"lapse.gif 128x128"* ]] ||
    kelta_fail "Chromium does not decode the timelapses: $dom"
  kelta_log "Chromium decodes both timelapses"
fi

# The window replay: it plays, and Esc ends it with exit 0.
kelta_start "$kelta" replay "$run" --speed 4
kelta_wait_window Kelta 10
kelta_wait_pixel 40 30 "255 255 255" "the replayed editor" 15
kelta_key Escape
kelta_expect_exit 0 10

# A run killed halfway: its recording replays up to there.
killed=$KELTA_TMP/killed.kelta-rec
kelta_start env -C "$work" "$kelta" --no-intro --record "$killed"
kelta_wait_window Kelta 10
kelta_wait_pixel 40 30 "255 255 255" "editor ready" 15
kelta_click 65 50
kelta_move 620 470
sleep 0.5
kill -KILL "$KELTA_PID"
wait "$KELTA_PID" 2>/dev/null
KELTA_PID=
"$kelta" replay "$killed" --check 2>"$KELTA_TMP/killed.txt" ||
  kelta_fail "the killed run does not replay: $(cat "$KELTA_TMP/killed.txt")"
grep -q "cut short" "$KELTA_TMP/killed.txt" ||
  kelta_fail "the check does not say the run was cut: $(cat "$KELTA_TMP/killed.txt")"
kelta_log "a run killed with SIGKILL replays up to where it stopped"
