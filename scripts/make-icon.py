#!/usr/bin/python3
"""Draws Pellora's desktop icon at the usual sizes: a photo with a pair of scissors over it,
on the blue of the screens' selected rows. Needs python3-pil. The icons are committed, so
the build never runs this.

    scripts/make-icon.py [--out DIR]      # DIR defaults to desktop/icons
"""

import argparse
import math
import os

from PIL import Image, ImageDraw

SIZES = [16, 24, 32, 48, 64, 128, 256, 512]
SS = 8  # supersampling for smooth edges


def gradient(size, top, bottom):
    w, h = size
    im = Image.new("RGBA", size)
    d = ImageDraw.Draw(im)
    for y in range(h):
        t = y / max(1, h - 1)
        d.line([(0, y), (w, y)], fill=tuple(round(a + (b - a) * t) for a, b in zip(top, bottom)) + (255,))
    return im


def icon(size):
    n = size * SS
    u = lambda v: v * n  # unit square to pixels
    out = Image.new("RGBA", (n, n), (0, 0, 0, 0))
    mask = Image.new("L", (n, n), 0)
    ImageDraw.Draw(mask).rounded_rectangle([0, 0, n - 1, n - 1], radius=u(0.2), fill=255)
    out.paste(gradient((n, n), (104, 178, 236), (40, 104, 184)), (0, 0), mask)
    d = ImageDraw.Draw(out)

    # The photo: a white card holding a landscape with a sun.
    x0, y0, x1, y1 = u(0.12), u(0.14), u(0.74), u(0.62)
    d.rounded_rectangle([x0, y0, x1, y1], radius=u(0.03), fill=(255, 255, 255, 255))
    b = u(0.035)
    px0, py0, px1, py1 = x0 + b, y0 + b, x1 - b, y1 - b
    photo = gradient((round(px1 - px0), round(py1 - py0)), (150, 208, 250), (226, 242, 252))
    pd = ImageDraw.Draw(photo)
    w, h = photo.size
    pd.ellipse([w * 0.62, h * 0.14, w * 0.84, h * 0.14 + w * 0.22], fill=(255, 196, 40, 255))
    pd.polygon([(0, h * 0.72)] + [(x, h * 0.62 - h * 0.16 * math.sin(math.pi * x / w)) for x in range(0, w + 1, max(1, w // 32))]
               + [(w, h), (0, h)], fill=(92, 172, 76, 255))
    pd.polygon([(0, h * 0.86), (w * 0.5, h * 0.74), (w, h * 0.9), (w, h), (0, h)], fill=(58, 136, 56, 255))
    out.paste(photo, (round(px0), round(py0)))

    # The scissors, open, blades up and to the left, handles down and to the right.
    white = (255, 255, 255, 255)
    shade = (24, 64, 128, 255)
    pivot = (u(0.58), u(0.58))
    line = max(u(0.045), SS * 1.6)

    def blade(angle, length, width):
        a = math.radians(angle)
        ux, uy = math.cos(a), math.sin(a)
        px, py = -uy, ux
        tip = (pivot[0] + ux * length, pivot[1] + uy * length)
        back = (pivot[0] - ux * u(0.05), pivot[1] - uy * u(0.05))
        return [(back[0] + px * width, back[1] + py * width), tip, (back[0] - px * width, back[1] - py * width)]

    def handle(angle, dist, radius):
        a = math.radians(angle)
        c = (pivot[0] + math.cos(a) * dist, pivot[1] + math.sin(a) * dist)
        return [c[0] - radius, c[1] - radius, c[0] + radius, c[1] + radius], c

    for colour, grow in ((shade, u(0.025)), (white, 0)):
        for angle in (-150, -120):
            d.polygon(blade(angle, u(0.44) + grow, u(0.055) + grow), fill=colour)
        for angle in (30, 60):
            box, c = handle(angle, u(0.2), u(0.1) + grow)
            d.line([pivot, c], fill=colour, width=round(line + 2 * grow))
            d.ellipse(box, outline=colour, width=round(line + 2 * grow))
    d.ellipse([pivot[0] - u(0.025), pivot[1] - u(0.025), pivot[0] + u(0.025), pivot[1] + u(0.025)], fill=shade)
    return out.resize((size, size), Image.LANCZOS)


def main():
    repo = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--out", default=os.path.join(repo, "desktop", "icons"))
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    for size in SIZES:
        icon(size).save(os.path.join(args.out, f"pellora-{size}.png"), "PNG", optimize=True)


if __name__ == "__main__":
    main()
