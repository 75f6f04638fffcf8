# The window carries Kelta's icon in every size drawn for it (16, 22, 24, 32, 48 and 64), each
# pixel for pixel the hicolor PNG the build installs for that size, opaque, so that a task
# bar shows the picture drawn for its size. Argument: the kelta executable (its build folder
# holds the PNGs in share/icons/hicolor).
# shellcheck source=tests/window/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
kelta=${1:?usage: window_icon.sh PATH_TO_KELTA}
hicolor=$(dirname "$kelta")/share/icons/hicolor

kelta_require_tools
kelta_require_pillow
command -v xprop >/dev/null || kelta_fail "xprop is not installed (tools/setup.sh test installs it)"
[[ -f $hicolor/16x16/apps/kelta.png ]] || kelta_fail "no icons built in $hicolor"
kelta_start_xvfb 640x480x24
kelta_start "$kelta" --no-intro
kelta_wait_window Kelta 10
xprop -id "$KELTA_WID" -notype 32c _NET_WM_ICON >"$KELTA_TMP/icon.txt" ||
  kelta_fail "xprop could not read _NET_WM_ICON"
/usr/bin/python3 - "$KELTA_TMP/icon.txt" "$hicolor" <<'PY' || kelta_fail "the window's icon"
import sys
from PIL import Image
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
    want = Image.open(f"{sys.argv[2]}/{width}x{height}/apps/kelta.png").convert("RGB")
    for n, argb in enumerate(pixels):
        x, y = n % width, n // width
        got = ((argb >> 16) & 255, (argb >> 8) & 255, argb & 255)
        if argb >> 24 != 255 or got != want.getpixel((x, y)):
            problems.append(f"{width} px: pixel ({x}, {y}) is {argb:08X}, not {want.getpixel((x, y))}")
            break
if sizes != [16, 22, 24, 32, 48, 64]:
    problems.append(f"sizes {sizes}, not 16, 22, 24, 32, 48, 64")
print("\n".join(problems) or f"sizes {sizes}, each as installed")
sys.exit(1 if problems else 0)
PY
kelta_log "_NET_WM_ICON: 16, 22, 24, 32, 48 and 64 px, each the installed PNG"
