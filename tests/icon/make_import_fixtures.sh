#!/usr/bin/env bash
# Import fixtures made by other programs: `make_import_fixtures.sh DIR` writes them into DIR
# and prints one line for each: FILE PICTURE CONVENTION. PICTURE is the picture the file
# shows (full: every colour; clear: the same with its top-left 4 x 4 transparent; mono: black
# and white), CONVENTION the 16-colour convention of its colours. The sources are drawn with
# Pillow; then Pillow, ImageMagick and icotool each write them in the layouts they know. A
# missing program makes no fixtures.
set -u
dir=$1
python=/usr/bin/python3
magick=/usr/bin/convert
icotool=/usr/bin/icotool
cd "$dir" || exit 1
"$python" -c 'import PIL' 2>/dev/null || exit 0

# Sources, and what Pillow itself writes.
"$python" - <<'PY' || exit 1
from PIL import Image

conventions = {
    "display": [0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF],
    "windows": [0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0xC0C0C0,
                0x808080, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF],
    "kelta":   [0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0x808080,
                0x404040, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF],
}

def full(c, r):
    return (c + 2 * r + r // 16) % 16

def mono(c, r):
    return 15 if (c // 3 + r // 5) % 2 else 0

def paletted(colors, cell):
    im = Image.new("P", (32, 32))
    im.putpalette([v for rgb in colors for v in (rgb >> 16, (rgb >> 8) & 255, rgb & 255)])
    im.putdata([cell(c, r) for r in range(32) for c in range(32)])
    return im

def say(name, picture, convention):
    print(name, picture, convention)

for name, colors in conventions.items():
    p = paletted(colors, full)
    p.save(f"src-{name}-p.png")
    p.resize((16, 16), Image.NEAREST).save(f"src-{name}-16.png")
    p.resize((64, 64), Image.NEAREST).save(f"src-{name}-64.png")
    say(f"src-{name}-p.png", "full", name)
    p.save(f"pil-{name}-bmp.ico", bitmap_format="bmp", sizes=[(16, 16), (32, 32)])
    say(f"pil-{name}-bmp.ico", "full", name)
    if name == "kelta":
        continue  # without a palette, Kelta's own greys read as nearest colours
    rgb = p.convert("RGB")
    rgb.save(f"src-{name}-rgb.png")
    say(f"src-{name}-rgb.png", "full", name)
    rgb.save(f"pil-{name}-png.ico", sizes=[(32, 32)])
    say(f"pil-{name}-png.ico", "full", name)
    rgba = p.convert("RGBA")
    for r in range(4):
        for c in range(4):
            rgba.putpixel((c, r), (12, 34, 56, 0))
    rgba.save(f"src-{name}-rgba.png")
    say(f"src-{name}-rgba.png", "clear", name)
    rgba.save(f"pil-{name}-rgba.ico", bitmap_format="bmp", sizes=[(32, 32)])
    say(f"pil-{name}-rgba.ico", "clear", name)
m = paletted(conventions["display"], mono).convert("1")
m.save("src-mono.png")
say("src-mono.png", "mono", "display")
PY

make() { # OUT PICTURE CONVENTION COMMAND...
  local out=$1 picture=$2 convention=$3
  shift 3
  "$@" >/dev/null 2>&1 && [[ -s $out ]] && echo "$out $picture $convention"
}

if [[ -x $magick ]]; then
  for name in display windows kelta; do
    make "im-$name-4.ico" full "$name" "$magick" "src-$name-p.png" "im-$name-4.ico"
    make "im-$name-png8.png" full "$name" "$magick" "src-$name-p.png" "PNG8:im-$name-png8.png"
    [[ $name == kelta ]] && continue
    make "im-$name-32.ico" full "$name" "$magick" "src-$name-rgb.png" -type truecolormatte \
      "im-$name-32.ico"
    make "im-$name-clear.ico" clear "$name" "$magick" "src-$name-rgba.png" "im-$name-clear.ico"
    make "im-$name-sizes.ico" full "$name" "$magick" "src-$name-16.png" "src-$name-rgb.png" \
      "src-$name-64.png" "im-$name-sizes.ico"
  done
  make im-mono.ico mono display "$magick" src-mono.png -monochrome im-mono.ico
fi

if [[ -x $icotool ]]; then
  for name in display windows kelta; do
    for bits in 4 8 24 32; do
      [[ $name == kelta && $bits -gt 8 ]] && continue
      make "ico-$name-$bits.ico" full "$name" "$icotool" -c -b "$bits" -o "ico-$name-$bits.ico" \
        "src-$name-p.png"
    done
    [[ $name == kelta ]] && continue
    make "ico-$name-raw.ico" full "$name" "$icotool" -c -o "ico-$name-raw.ico" \
      -r "src-$name-rgb.png"
    # No 32 x 32 image: the 64 x 64 one is taken and halved.
    make "ico-$name-16-64.ico" full "$name" "$icotool" -c -o "ico-$name-16-64.ico" \
      "src-$name-16.png" "src-$name-64.png"
    make "ico-$name-clear.ico" clear "$name" "$icotool" -c -o "ico-$name-clear.ico" \
      "src-$name-rgba.png"
    make "ico-$name-clear-4.ico" clear "$name" "$icotool" -c -b 4 -o "ico-$name-clear-4.ico" \
      "src-$name-rgba.png"
  done
  make ico-mono-1.ico mono display "$icotool" -c -b 1 -o ico-mono-1.ico src-mono.png
fi
exit 0
