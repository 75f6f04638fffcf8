# The program as the package installs it (unpacked with dpkg -x into a folder of its own):
# stripped by the packaging, it still carries the intro's pictures, and under Xvfb the intro
# shows both of them pixel for pixel; `kelta --version` prints the package's version; `kelta
# export` turns the installed icon into the PNG that is installed beside it. The same program
# stripped once more by hand (so without its pictures) ends before the intro with its
# message, which shows the picture check can fail. Argument: the folder deb.sh left the
# packages in.
# shellcheck source=tests/window/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../window/lib.sh"
out=${1:?usage: installed.sh PACKAGE_DIR}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
assets=$here/../../assets

kelta_require_tools
kelta_require_pillow
deb=$(echo "$out"/kelta_*.deb)
[[ -f $deb ]] || kelta_fail "no package in $out"
root=$KELTA_TMP/root
dpkg -x "$deb" "$root" || kelta_fail "dpkg -x $deb failed"
kelta=$root/usr/bin/kelta
version=$(dpkg-deb -f "$deb" Version)

# --version
got=$("$kelta" --version 2>&1) || kelta_fail "kelta --version failed: $got"
[[ $got == *"$version"* ]] || kelta_fail "kelta --version printed '$got', not version $version"
kelta_log "kelta --version: $got"

# export of the installed icon: a paletted 64 x 64 PNG, the same picture as the installed one,
# and Kelta's icon in the display's colours at a few cells (column, row from 1), transparent
# round it.
"$kelta" export "$root/usr/share/kelta/kelta.ico" "$KELTA_TMP/icon.png" --scale 2 \
  2>"$KELTA_TMP/export.err" || kelta_fail "kelta export failed: $(cat "$KELTA_TMP/export.err")"
/usr/bin/python3 - "$KELTA_TMP/icon.png" "$root/usr/share/icons/hicolor/64x64/apps/kelta.png" <<'PY' ||
import sys
from PIL import Image
exported, installed = Image.open(sys.argv[1]), Image.open(sys.argv[2])
problems = []
if exported.mode != "P" or exported.size != (64, 64):
    problems.append(f"export wrote a {exported.mode} image of {exported.size}, not P of (64, 64)")
rgba = exported.convert("RGBA")
if list(rgba.getdata()) != list(installed.convert("RGBA").getdata()):
    problems.append("the exported picture differs from the installed 64 x 64 icon")
cells = {(2, 8): (0, 0, 0), (3, 8): (0xFF, 0xFF, 0xFF), (6, 11): (0xAA, 0xAA, 0xAA),
         (8, 12): (0xFF, 0x55, 0x55), (25, 8): (0xFF, 0xFF, 0x55), (30, 3): (0xFF, 0x55, 0xFF)}
for (column, row), want in cells.items():
    got = rgba.getpixel((2 * column - 1, 2 * row - 1))
    if got != want + (255,):
        problems.append(f"cell ({column}, {row}) is {got}, expected {want}")
for column, row in (1, 1), (32, 32), (32, 1), (1, 32):
    got = rgba.getpixel((2 * column - 1, 2 * row - 1))
    if got[3] != 0:
        problems.append(f"cell ({column}, {row}) is {got}, expected transparent")
print("\n".join(problems))
sys.exit(1 if problems else 0)
PY
  kelta_fail "kelta export of usr/share/kelta/kelta.ico"
kelta_log "kelta export --scale 2: the installed icon's picture in the display's colours, transparent round it"

# The intro's two pictures: each found in its band of the screen as its source draws it,
# every character of the source one colour on the screen and different characters different
# colours.
kelta_start_xvfb 640x480x24
kelta_start env -C "$KELTA_TMP" "$kelta"
kelta_wait_window Kelta 10
kelta_expect_scale_one
kelta_move 320 200
found=
for ((try = 0; try < 40; try++)); do
  shot=$(kelta_screenshot intro.png)
  if /usr/bin/python3 - "$shot" "$assets/top_picture.txt" "$assets/bottom_picture.txt" \
    >"$KELTA_TMP/found" <<'PY'; then
import sys
from PIL import Image
shot = Image.open(sys.argv[1]).convert("RGB")
def rows(path):
    lines = open(path).read().split("\n")
    return lines[lines.index("pixels") + 1:][:72]
def find(picture, top):
    width = len(picture[0])
    for left in range(0, 640 - width + 1):
        colour_of, char_of, ok = {}, {}, True
        for y, line in enumerate(picture):
            for x, ch in enumerate(line):
                got = shot.getpixel((left + x, top + y))
                if colour_of.setdefault(ch, got) != got or char_of.setdefault(got, ch) != ch:
                    ok = False
                    break
            if not ok:
                break
        if ok and len(colour_of) > 2 and (0, 0, 0) not in char_of:
            return left
    return None
top, bottom = find(rows(sys.argv[2]), 0), find(rows(sys.argv[3]), 408)
print(f"top picture at x {top}, bottom picture at x {bottom}")
sys.exit(0 if top is not None and bottom is not None else 1)
PY
    found=yes
    break
  fi
  kill -0 "$KELTA_PID" 2>/dev/null || break
  sleep 0.25
done
[[ -n $found ]] || {
  cat "$KELTA_TMP/stdout" "$KELTA_TMP/stderr" >&2
  kelta_fail "the intro of the installed kelta never showed both pictures ($(cat "$KELTA_TMP/found"))"
}
kelta_log "installed kelta's intro: $(cat "$KELTA_TMP/found")"
kelta_key Escape
kelta_expect_exit 0 10

# Without the pictures (stripped again, as a packaging that forgot them would leave it).
strip -o "$KELTA_TMP/stripped" "$kelta"
timeout 20 env -C "$KELTA_TMP" "$KELTA_TMP/stripped" </dev/null >"$KELTA_TMP/stripped.out" 2>&1
grep -q "The name of Kelta file must be KELTA.EXE" "$KELTA_TMP/stripped.out" ||
  kelta_fail "kelta stripped of its pictures did not say so: $(cat "$KELTA_TMP/stripped.out")"
kelta_log "stripped of its pictures, kelta ends before the intro with its message"
