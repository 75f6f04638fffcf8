#!/usr/bin/env python3
"""How close `kelta import` comes to a picture, beside ImageMagick's -remap onto the same 16
colours: the mean CIEDE2000 of each against the picture area-averaged to 32 x 32, over a corpus
made here (photo-like noise, gradients, icons of 16 to 256 px, outlines, greys), and the time
per file. Usage: color_quality.py KELTA [WORK_DIR]. Prints one figure a line."""
import math
import os
import random
import subprocess
import sys
import tempfile
import time

from PIL import Image, ImageDraw, ImageFilter

DISPLAY = [0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
           0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF]
CONVERT = "/usr/bin/convert"


def lab(rgb):
    def lin(c):
        c /= 255.0
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (lin(float(v)) for v in rgb)
    x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047
    y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b
    z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883

    def f(t):
        return t ** (1 / 3) if t > 216 / 24389 else (24389 / 27 * t + 16) / 116
    fx, fy, fz = f(x), f(y), f(z)
    return 116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)


def ciede2000(p, q):
    l1, a1, b1 = p
    l2, a2, b2 = q
    c1, c2 = math.hypot(a1, b1), math.hypot(a2, b2)
    cm = (c1 + c2) / 2
    g = 0.5 * (1 - math.sqrt(cm ** 7 / (cm ** 7 + 25 ** 7)))
    a1p, a2p = a1 * (1 + g), a2 * (1 + g)
    c1p, c2p = math.hypot(a1p, b1), math.hypot(a2p, b2)
    h1p = math.degrees(math.atan2(b1, a1p)) % 360
    h2p = math.degrees(math.atan2(b2, a2p)) % 360
    dl, dc = l2 - l1, c2p - c1p
    if c1p * c2p == 0:
        dh = 0.0
    else:
        dh = h2p - h1p
        if dh > 180:
            dh -= 360
        elif dh < -180:
            dh += 360
    dhh = 2 * math.sqrt(c1p * c2p) * math.sin(math.radians(dh / 2))
    lm, cmp_ = (l1 + l2) / 2, (c1p + c2p) / 2
    if c1p * c2p == 0:
        hm = h1p + h2p
    elif abs(h1p - h2p) <= 180:
        hm = (h1p + h2p) / 2
    else:
        hm = (h1p + h2p + 360) / 2 if h1p + h2p < 360 else (h1p + h2p - 360) / 2
    t = (1 - 0.17 * math.cos(math.radians(hm - 30)) + 0.24 * math.cos(math.radians(2 * hm))
         + 0.32 * math.cos(math.radians(3 * hm + 6)) - 0.20 * math.cos(math.radians(4 * hm - 63)))
    dtheta = 30 * math.exp(-(((hm - 275) / 25) ** 2))
    rc = 2 * math.sqrt(cmp_ ** 7 / (cmp_ ** 7 + 25 ** 7))
    sl = 1 + 0.015 * (lm - 50) ** 2 / math.sqrt(20 + (lm - 50) ** 2)
    sc = 1 + 0.045 * cmp_
    sh = 1 + 0.015 * cmp_ * t
    rt = -math.sin(math.radians(2 * dtheta)) * rc
    return math.sqrt((dl / sl) ** 2 + (dc / sc) ** 2 + (dhh / sh) ** 2
                     + rt * (dc / sc) * (dhh / sh))


def corpus(rng):
    """(name, picture) pairs, all square and opaque."""
    out = []
    for n in range(6):  # photo-like: smoothed noise in colour
        side = rng.choice([64, 128, 256])
        im = Image.new("RGB", (side // 8, side // 8))
        im.putdata([tuple(rng.randrange(256) for _ in range(3)) for _ in range(side * side // 64)])
        im = im.resize((side, side), Image.BICUBIC).filter(ImageFilter.GaussianBlur(side / 64))
        out.append((f"photo{n}", im))
    for n, (a, b) in enumerate([((0, 0, 0), (255, 255, 255)), ((255, 0, 0), (0, 0, 255)),
                                ((30, 90, 30), (250, 240, 120)), ((0, 60, 120), (200, 220, 255))]):
        side = 128
        im = Image.new("RGB", (side, side))
        im.putdata([tuple(round(a[k] + (b[k] - a[k]) * ((x + y) / (2 * side - 2)))
                          for k in range(3)) for y in range(side) for x in range(side)])
        out.append((f"gradient{n}", im))
    for n, side in enumerate([16, 24, 48, 64, 128, 256]):  # icons: shapes in a few colours
        im = Image.new("RGB", (side, side), (255, 255, 255))
        d = ImageDraw.Draw(im)
        for _ in range(6):
            box = sorted(rng.randrange(side) for _ in range(2)), sorted(rng.randrange(side) for _ in range(2))
            colour = tuple(rng.choice([0, 64, 128, 192, 255]) for _ in range(3))
            shape = rng.choice([d.rectangle, d.ellipse])
            shape([box[0][0], box[1][0], box[0][1], box[1][1]], fill=colour,
                  outline=(0, 0, 0), width=max(1, side // 32))
        out.append((f"icon{side}", im))
    for n, side in enumerate([64, 96, 128]):  # dark outlines on white
        im = Image.new("RGB", (side, side), (255, 255, 255))
        d = ImageDraw.Draw(im)
        d.ellipse([side // 8, side // 8, side - side // 8, side - side // 8], outline=(0, 0, 0),
                  width=side // 32)
        d.line([0, side - 1, side - 1, 0], fill=(40, 40, 40), width=side // 32)
        out.append((f"outline{side}", im))
    for n in range(4):  # greys only
        side = 64
        im = Image.new("L", (side // 4, side // 4))
        im.putdata([rng.randrange(256) for _ in range(side * side // 16)])
        im = im.resize((side, side), Image.BILINEAR).convert("RGB")
        out.append((f"grey{n}", im))
    return out


def mean_delta(reference, result):
    ref = reference.convert("RGB").getdata()
    got = result.convert("RGB").getdata()
    return sum(ciede2000(lab(a), lab(b)) for a, b in zip(ref, got)) / len(ref)


def main():
    kelta = sys.argv[1]
    work = sys.argv[2] if len(sys.argv) > 2 else tempfile.mkdtemp(prefix="kelta-colours-")
    os.makedirs(work, exist_ok=True)
    palette = Image.new("RGB", (16, 1))
    palette.putdata([(c >> 16, c >> 8 & 255, c & 255) for c in DISPLAY])
    palette_path = os.path.join(work, "palette.png")
    palette.save(palette_path)
    totals = {k: 0.0 for k in ("kelta", "kelta --dither", "convert +dither", "convert")}
    seconds = {k: 0.0 for k in totals}
    coloured = {k: 0 for k in totals}  # pixels not grey in the pictures of greys
    greys = {DISPLAY[i] for i in (0, 7, 8, 15)}
    pictures = corpus(random.Random(26))
    for name, picture in pictures:
        source = os.path.join(work, name + ".png")
        picture.save(source)
        reference = picture.resize((32, 32), Image.BOX)
        for key in totals:
            out_png = os.path.join(work, f"{name}.{key.replace(' ', '').replace('-', '')}.png")
            start = time.perf_counter()
            if key.startswith("kelta"):
                icon = out_png + ".ico"
                subprocess.run([kelta, "import", source, icon] + key.split()[1:], check=True)
                subprocess.run([kelta, "export", icon, out_png], check=True)
            else:
                dither = ["+dither"] if "+dither" in key else ["-dither", "FloydSteinberg"]
                subprocess.run([CONVERT, source, "-resize", "32x32!"] + dither +
                               ["-remap", palette_path, out_png], check=True)
            seconds[key] += time.perf_counter() - start
            result = Image.open(out_png).convert("RGB")
            totals[key] += mean_delta(reference, result)
            if name.startswith("grey"):
                coloured[key] += sum(1 for r, g, b in result.getdata()
                                     if (r << 16 | g << 8 | b) not in greys)
    n = len(pictures)
    worse = False
    for key in totals:
        goal = ""
        if key.startswith("kelta"):  # measured against the same dithering, or none
            peer = "convert" if "dither" in key else "convert +dither"
            goal = f", goal <= {peer}'s {totals[peer] / n:.2f} and 0 coloured; < 20 ms"
            worse = worse or totals[key] > totals[peer] or coloured[key] > 0
        print(f"colour error, mean CIEDE2000 over {n} pictures, {key}: {totals[key] / n:.2f}"
              f" ({seconds[key] / n * 1000:.0f} ms a file; {coloured[key]} coloured pixels in"
              f" the pictures of greys{goal})")
    return 1 if worse else 0


if __name__ == "__main__":
    sys.exit(main())
