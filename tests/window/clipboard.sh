# The X CLIPBOARD with real X clients: a picture copied with Ctrl+C is read out by xclip as
# image/png; a PNG that xclip holds, a large one sent incrementally (INCR), and a file named by
# text/uri-list are pasted with Ctrl+V; and on quitting, a clipboard manager of our own
# (SAVE_TARGETS, then MULTIPLE) keeps the copy, which xclip then reads from it.
# Argument: the kelta executable; the manager, clipboard_keeper, is built beside it.
# shellcheck source=tests/window/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
kelta=${1:?usage: clipboard.sh PATH_TO_KELTA}
keeper=$(dirname "$kelta")/clipboard_keeper

kelta_require_tools
kelta_require_pillow
command -v xclip >/dev/null || kelta_fail "xclip is not installed (tools/setup.sh installs it)"
[[ -x $keeper ]] || kelta_fail "$keeper is not built"

work=$KELTA_TMP/work
mkdir -p "$work"
/usr/bin/python3 - "$work" <<'PY' || kelta_fail "could not make the pictures"
import random, sys
from PIL import Image
work = sys.argv[1]
# 64 x 64: the left half blue.
image = Image.new("RGB", (64, 64), (255, 255, 255))
for y in range(64):
    for x in range(32):
        image.putpixel((x, y), (0, 0, 170))
image.save(work + "/half.png")
# 1200 x 1200 of noise around green above and yellow below: megabytes that do not compress,
# more than one X request carries, so xclip sends them incrementally.
random.seed(1)
noise = bytes(random.randrange(-12, 13) & 0xFF for _ in range(1 << 16))
big = Image.new("RGB", (1200, 1200))
pixels = big.load()
i = 0
for y in range(1200):
    base = (85, 255, 85) if y < 600 else (255, 255, 85)
    for x in range(1200):
        pixels[x, y] = tuple(max(0, min(255, c + ((noise[(i + k) & 0xFFFF] ^ 0x80) - 0x80)))
                             for k, c in enumerate(base))
        i += 3
big.save(work + "/big.png")
# A file for text/uri-list: all white but a red pixel in the top row.
named = Image.new("RGB", (32, 32), (255, 255, 255))
named.putpixel((1, 0), (170, 0, 0))
named.save(work + "/named file.png")
PY
big_size=$(stat -c %s "$work/big.png")
((big_size > 2000000)) || kelta_fail "big.png is only $big_size bytes: too small for INCR"

kelta_start_xvfb 640x480x24
"$keeper" >"$KELTA_TMP/keeper.log" 2>&1 &
keeper_pid=$!
trap 'kill $keeper_pid 2>/dev/null; kelta_cleanup' EXIT
for ((i = 0; i < 50; i++)); do
  grep -q keeping "$KELTA_TMP/keeper.log" && break
  sleep 0.1
done
grep -q keeping "$KELTA_TMP/keeper.log" || kelta_fail "the clipboard manager did not start"

kelta_start env -C "$work" "$kelta"
kelta_wait_window Kelta 10
kelta_expect_scale_one
kelta_leave_intro "editor ready"

ctrl_key() {
  xdotool keydown ctrl
  sleep 0.05
  kelta_key "$1" 0.1
  sleep 0.05
  xdotool keyup ctrl
  sleep 0.3
}

# Copy: a red cell (3, 3) on white.
kelta_key F5
kelta_click 65 50
kelta_move 620 470
ctrl_key c
targets=$(timeout 5 xclip -selection clipboard -t TARGETS -o) || kelta_fail "no TARGETS"
grep -qx image/png <<<"$targets" || kelta_fail "TARGETS lacks image/png: $targets"
timeout 5 xclip -selection clipboard -t image/png -o >"$work/copied.png" ||
  kelta_fail "xclip could not read image/png"
/usr/bin/python3 - "$work/copied.png" <<'PY' || kelta_fail "the copied PNG is not the picture"
import sys
from PIL import Image
rgb = Image.open(sys.argv[1]).convert("RGB")
assert rgb.size == (32, 32), rgb.size
for x in range(32):
    for y in range(32):
        want = (170, 0, 0) if (x, y) == (2, 2) else (255, 255, 255)
        assert rgb.getpixel((x, y)) == want, (x, y, rgb.getpixel((x, y)))
print("-- xclip reads the copied picture: a red cell on white")
PY

# Paste of the PNG xclip holds (xclip serves it and exits after one read).
xclip -selection clipboard -t image/png -i "$work/half.png"
sleep 0.3
ctrl_key v
kelta_wait_pixel 40 30 "0 0 170" "pasted: cell (1, 1) blue" 5
shot=$(kelta_screenshot)
kelta_expect_pixel "$shot" 303 36 "255 255 255" "pasted: cell (20, 2) white"
kelta_expect_pixel "$shot" 573 56 "0 0 170" "pasted: real-size pixel (1, 1) blue"

# The large PNG, which xclip can only send incrementally.
xclip -selection clipboard -t image/png -i "$work/big.png"
sleep 0.3
ctrl_key v
kelta_wait_pixel 40 30 "85 255 85" "pasted incrementally: the top green" 15
kelta_expect_pixel "$(kelta_screenshot)" 443 428 "255 255 85" "pasted incrementally: the bottom yellow"

# A file named by text/uri-list, its name escaped as URIs escape it.
printf 'file://%s\r\n' "${work// /%20}/named%20file.png" |
  xclip -selection clipboard -t text/uri-list -i
sleep 0.3
ctrl_key v
kelta_wait_pixel 443 428 "255 255 255" "pasted from a named file: white" 5
kelta_expect_pixel "$(kelta_screenshot)" 51 22 "170 0 0" "pasted from a named file: cell (2, 1) red"

# Copied, then quit (No to the question): the manager keeps the copy and serves it.
ctrl_key c
kelta_key Escape
kelta_wait_pixel 155 240 "170 0 0" "the save-changes question" 5
kelta_key n
kelta_expect_exit 0 10
grep -q "kept" "$KELTA_TMP/keeper.log" || kelta_fail "the manager was not handed the copy"
kelta_log "$(tail -n 1 "$KELTA_TMP/keeper.log")"
for ((i = 0; i < 30; i++)); do
  timeout 5 xclip -selection clipboard -t image/png -o >"$work/kept.png" 2>/dev/null && break
  sleep 0.1
done
cmp -s "$work/kept.png" "$work/copied.png" && kelta_fail "the kept copy is the old picture"
/usr/bin/python3 - "$work/kept.png" <<'PY' || kelta_fail "the kept copy is not the last picture"
import sys
from PIL import Image
rgb = Image.open(sys.argv[1]).convert("RGB")
assert rgb.size == (32, 32), rgb.size
assert rgb.getpixel((1, 0)) == (170, 0, 0) and rgb.getpixel((31, 31)) == (255, 255, 255)
print("-- after Kelta ended, xclip reads its copy from the clipboard manager")
PY
