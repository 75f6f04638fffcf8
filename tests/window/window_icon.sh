# The window carries Kelta's icon in every size drawn for it (16, 22, 24, 32, 48 and 64), each
# pixel for pixel the hicolor PNG the build installs for that size, so that a task bar shows the
# picture drawn for its size; round the picture fully transparent (alpha 0) exactly where its
# table in assets/icon has the Screen ink, the rest opaque. Argument: the kelta executable
# (its build folder holds the PNGs in share/icons/hicolor).
# shellcheck source=tests/window/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
kelta=${1:?usage: window_icon.sh PATH_TO_KELTA}
hicolor=$(dirname "$kelta")/share/icons/hicolor
src=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

kelta_require_tools
kelta_require_pillow
command -v xprop >/dev/null || kelta_fail "xprop is not installed (tools/setup.sh test installs it)"
[[ -f $hicolor/16x16/apps/kelta.png ]] || kelta_fail "no icons built in $hicolor"
kelta_start_xvfb 640x480x24
kelta_start "$kelta" --no-intro
kelta_wait_window Kelta 10
xprop -id "$KELTA_WID" -notype 32c _NET_WM_ICON >"$KELTA_TMP/icon.txt" ||
  kelta_fail "xprop could not read _NET_WM_ICON"
/usr/bin/python3 - "$KELTA_TMP/icon.txt" "$hicolor" "$src" <<'PY' || kelta_fail "the window's icon"
import sys
from PIL import Image
sys.path.insert(0, f"{sys.argv[3]}/tests/support")
import icon_table
text = open(sys.argv[1]).read()
if "=" not in text:
    sys.exit(f"the window has no _NET_WM_ICON: {text.strip()}")
items = [int(v) for v in text.split("=", 1)[1].replace(",", " ").split()]
sizes, i, problems = [], 0, []
while i + 2 <= len(items):
    width, height = items[i], items[i + 1]
    pixels = items[i + 2:i + 2 + width * height]
    i += 2 + width * height
    sizes.append(width)
    got = Image.new("RGBA", (width, height))
    got.putdata([((v >> 16) & 255, (v >> 8) & 255, v & 255, v >> 24) for v in pixels])
    want = Image.open(f"{sys.argv[2]}/{width}x{height}/apps/kelta.png").convert("RGBA")
    if got.tobytes() != want.tobytes():
        problems.append(f"{width} px differs from the installed PNG")
    table, scale = (width, 1) if width in (16, 22, 24, 48) else (32, width // 32)
    problems.extend(f"{width} px: {p}" for p in icon_table.differences(
        f"{sys.argv[3]}/assets/icon/kelta-{table}.txt", got, scale, limit=1))
if sizes != [16, 22, 24, 32, 48, 64]:
    problems.append(f"sizes {sizes}, not 16, 22, 24, 32, 48, 64")
print("\n".join(problems) or f"sizes {sizes}, each as installed, transparent round the picture")
sys.exit(1 if problems else 0)
PY
kelta_log "_NET_WM_ICON: 16, 22, 24, 32, 48 and 64 px, each the installed PNG, alpha 0 round it"
