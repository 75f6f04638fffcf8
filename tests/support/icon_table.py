# Kelta's icon tables (assets/icon/kelta-N.txt) read independently of tools/icon_table.h, for
# the tests that check the pictures made from them: each pixel as the RGBA a PNG reader should
# give for it, the Screen ink as fully transparent.
DISPLAY = [
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
]
SCREEN = "screen"


def read(path):
    """The table's side and its rows of values: a colour 0..15 or SCREEN."""
    legend, side, rows, in_pixels = {}, 0, [], False
    for line in open(path).read().splitlines():
        if in_pixels:
            if line:
                rows.append([legend[ch] for ch in line])
            continue
        if not line or line.startswith("#"):
            continue
        words = line.split()
        if words[0] == "size":
            side = int(words[1])
        elif words[0] == "color":
            legend[words[1]] = SCREEN if words[2] == SCREEN else int(words[2])
        elif words[0] == "pixels":
            in_pixels = True
    assert side and len(rows) == side and all(len(r) == side for r in rows), path
    return side, rows


def rgba(value):
    if value == SCREEN:
        return None  # any colour, alpha 0
    c = DISPLAY[value]
    return (c >> 16, (c >> 8) & 255, c & 255, 255)


def differences(path, image, scale=1, colors=True, limit=3):
    """Where an RGBA picture differs from the table enlarged scale times: alpha 0 exactly at
    the Screen ink, the display colour (or without colors any colour), opaque, everywhere
    else."""
    side, rows = read(path)
    if image.size != (side * scale, side * scale):
        return [f"{image.size[0]} x {image.size[1]}, not {side * scale} x {side * scale}"]
    problems = []
    pixels = image.convert("RGBA").load()
    for y in range(side * scale):
        for x in range(side * scale):
            want, got = rgba(rows[y // scale][x // scale]), pixels[x, y]
            if not colors and want is not None:
                want = got[:3] + (255,)
            if (got[3] != 0) if want is None else (got != want):
                shown = "transparent" if want is None else want
                problems.append(f"pixel ({x}, {y}) is {got}, not {shown}")
                if len(problems) == limit:
                    return problems
    return problems
