# Kelta's icon is what its drawings give today: drawing the 32 x 32 size in Kelta
# (tools/draw_icon.cpp, the editor's own tools and Save Icon on the scripted device, checked
# against assets/icon/kelta-32.txt) writes the 766 bytes of assets/kelta.ico, and the contact
# sheet of every size (icongen sheet) is docs/icon-sizes.png pixel for pixel. Round the picture
# is the Screen ink, so that the desktop shows through: in the icon file a mask bit over black
# exactly there, and alpha 0 exactly there in every PNG made of the drawings (Pillow's reading
# of the icon file, the tables' PNGs from icongen, the 32 to 256 px ones from kelta export).
# Arguments: the drawing program, the kelta executable, icongen, the source folder.
set -euo pipefail
usage="usage: icon.sh KELTA_DRAW_ICON KELTA ICONGEN SOURCE_DIR"
draw=${1:?$usage}
kelta=${2:?$usage}
icongen=${3:?$usage}
src=${4:?$usage}
icon=$src/assets/kelta.ico
tmp=$(mktemp -d "${TMPDIR:-/tmp}/kelta-icon.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
"$draw" "$kelta" "$src/assets/icon/kelta-32.txt" "$tmp/kelta.ico" || fail "the drawing did not finish"
[[ $(stat -c %s "$icon") == 766 ]] || fail "$icon is not 766 bytes"
cmp "$tmp/kelta.ico" "$icon" || fail "$icon differs from the drawing (cmake --build build --target icon)"
echo "-- $icon is the drawing, 766 bytes"

tables=()
for size in 16 22 24 48; do tables+=("$src/assets/icon/kelta-$size.txt"); done
"$icongen" sheet "$tmp/sheet.png" "$icon" "${tables[@]}" || fail "icongen sheet failed"
/usr/bin/python3 - "$tmp/sheet.png" "$src/docs/icon-sizes.png" <<'PY' ||
import sys
from PIL import Image
made, kept = (Image.open(p).convert("RGB") for p in sys.argv[1:])
sys.exit(0 if made.size == kept.size and made.tobytes() == kept.tobytes() else 1)
PY
  fail "docs/icon-sizes.png is not the sheet of today's sizes (cmake --build build --target icon)"
echo "-- docs/icon-sizes.png shows today's sizes"

for scale in 1 2 4 8; do
  env --unset=DISPLAY --unset=WAYLAND_DISPLAY "$kelta" export "$icon" "$tmp/x$scale.png" \
    --scale $scale >/dev/null || fail "kelta export --scale $scale failed"
done
for size in 16 22 24 48; do
  "$icongen" png "$src/assets/icon/kelta-$size.txt" "$tmp/t$size.png" || fail "icongen png $size"
done
/usr/bin/python3 - "$src" "$icon" "$tmp" <<'PY' || fail "the icon's transparency"
import sys
from PIL import Image
src, icon, tmp = sys.argv[1:]
sys.path.insert(0, f"{src}/tests/support")
import icon_table
problems = []
def check(what, table, image, scale=1, colors=True):
    problems.extend(f"{what}: {p}" for p in icon_table.differences(table, image, scale, colors))

table32 = f"{src}/assets/icon/kelta-32.txt"
_, rows = icon_table.read(table32)
data = open(icon, "rb").read()
palette = [tuple(data[62 + 4 * i:62 + 4 * i + 3]) for i in range(16)]  # blue, green, red
for y in range(32):
    for x in range(32):
        line = 31 - y  # rows bottom-up
        masked = data[638 + 4 * line + x // 8] >> (7 - x % 8) & 1
        index = data[126 + 16 * line + x // 2] >> (4 if x % 2 == 0 else 0) & 15
        screen = rows[y][x] == icon_table.SCREEN
        if masked != screen or (screen and palette[index] != (0, 0, 0)):
            problems.append(f"kelta.ico: pixel ({x}, {y}) has mask {masked} and colour "
                            f"{palette[index]}, the table {rows[y][x]}")
            break
# The file's own palette is in another order than the display's: its alpha alone.
check("kelta.ico as Pillow reads it", table32, Image.open(icon), colors=False)
for scale in (1, 2, 4, 8):
    check(f"kelta export --scale {scale}", table32, Image.open(f"{tmp}/x{scale}.png"), scale)
for size in (16, 22, 24, 48):
    check(f"icongen png {size}", f"{src}/assets/icon/kelta-{size}.txt",
          Image.open(f"{tmp}/t{size}.png"))
print("\n".join(problems))
sys.exit(1 if problems else 0)
PY
echo "-- the Screen ink round the picture: the icon file's mask, alpha 0 in every PNG, exactly there"
