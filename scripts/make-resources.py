#!/usr/bin/python3
"""Makes Pellora's pictures: the scene catalogue (full-size pictures and thumbnails), the
backgrounds, buttons and icons of the screens, and the intro pages.

The scene pictures are derived from freely licensed photos that Debian packages ship: the sample
photos of python3-skimage and the photo wallpapers of mate-backgrounds,
plasma-workspace-wallpapers, lomiri-wallpapers-16.04 and lomiri-wallpapers-20.04 (large
downloads); everything else is drawn here. Needs those packages and python3-pil. The pictures
are committed, so neither the build nor CI runs this.

    scripts/make-resources.py [--out DIR]

DIR defaults to the repository's resources/ folder. The string tables and Info.plist that
live there too are not touched. The output is the same on every run.
"""

import argparse
import math
import os
import random
import subprocess
import sys

import numpy as np
from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont

try:
    import skimage.data
except ImportError:  # the photos are the input, so there is nothing to do without them
    sys.exit("make-resources: needs python3-skimage (apt-get install python3-skimage)")

SAMPLES = os.path.dirname(skimage.data.__file__)
REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

JPEG_QUALITY = 85
THUMB_SIZE = 130



def font_file(pattern):
    """The font file fontconfig picks for `pattern`, or None."""
    try:
        out = subprocess.run(["fc-match", "-f", "%{file}", pattern], capture_output=True,
                             text=True, check=True).stdout.strip()
    except (OSError, subprocess.CalledProcessError):
        return None
    return out or None


CJK_FONT = font_file("WenQuanYi Micro Hei")
LATIN_FONT = font_file("DejaVu Sans:style=Book")
LATIN_BOLD_FONT = font_file("DejaVu Sans:style=Bold")
if not CJK_FONT or "wqy" not in CJK_FONT.lower():
    sys.exit("make-resources: needs the font WenQuanYi Micro Hei (fonts-wqy-microhei)")

# The caption blue of the screens' bar labels.
CAPTION_BLUE = (35, 101, 250)


# ---------------------------------------------------------------------------
# Sources

# Photo files used: the sample photos of scikit-image and the photo wallpapers of desktop
# packages, each with the Debian package that ships it, its credit, its copyright holder (where
# the credit is a caption) and its licence (from the package's copyright file, for scikit-image
# from the documentation of its data functions, for the Plasma wallpapers from their own metadata),
# and the part that every crop for the catalogue keeps (fractions x0, y0, x1, y1 of the photo;
# None where any part will do).
BACKGROUNDS = "/usr/share/backgrounds"
WALLPAPERS = "/usr/share/wallpapers"
SKIMAGE = "python3-skimage"
MATE = "mate-backgrounds"
PLASMA = "plasma-workspace-wallpapers"
LOMIRI = "lomiri-wallpapers-16.04"
LOMIRI20 = "lomiri-wallpapers-20.04"
# Each wallpaper's own metadata.json names its licence ("License": "LGPLv3"), its author's word
# for that picture; the package's copyright file gives GPL-2+ to all its files at once.
PLASMA_LICENCE = "LGPL-3 (the wallpaper's own metadata; the package's copyright file gives GPL-2+ to all its files)"


class Photo:
    def __init__(self, path, package, credit, licence, focus=None, holder=None):
        self.path, self.package, self.credit, self.licence, self.focus = path, package, credit, licence, focus
        self.holder = holder or credit


def sample(name, credit, holder, licence, focus=None):
    return Photo(os.path.join(SAMPLES, name), SKIMAGE, credit, licence, focus, holder)


def mate(name, credit, focus=None):
    return Photo(f"{BACKGROUNDS}/mate/nature/{name}", MATE, credit, "GPL-2+", focus)


def plasma(name, title, author, focus=None):
    return Photo(f"{WALLPAPERS}/{name}/contents/images/2560x1600.jpg", PLASMA, f"\"{title}\", {author}",
                 PLASMA_LICENCE, focus, author)


def lomiri(name, credit, licence, focus=None, package=LOMIRI):
    return Photo(f"{BACKGROUNDS}/{name}", package, credit, licence, focus)


SOURCES = {
    "astronaut.png": sample("astronaut.png", "Eileen Collins, NASA astronaut; NASA Great Images database", "NASA",
                            "No known copyright restrictions, released into the public domain"),
    "chelsea.png": sample("chelsea.png", "Chelsea the cat; photographer Stefan van der Walt", "Stefan van der Walt",
                          "No copyright restrictions, CC0 by the photographer", (0.3, 0.2, 0.8, 0.9)),
    "coffee.png": sample("coffee.png", "Coffee cup, courtesy of Pikolo Espresso Bar; photographer Rachel Michetti",
                         "Rachel Michetti",
                         "No copyright restrictions, CC0 by the photographer", (0.25, 0.03, 0.8, 0.85)),
    "rocket.jpg": sample("rocket.jpg", "Launch of DSCOVR on Falcon 9, SpaceX Photos", "SpaceX",
                         "Captured by SpaceX and released into the public domain", (0.45, 0.28, 0.55, 1.0)),
    "horse.png": sample("horse.png", "Horse silhouette by Andreas Preuss (marauder), openclipart", "Andreas Preuss",
                        "No copyright restrictions, CC0 given by the owner"),
    "camera.png": sample("camera.png", "Photographer with a camera on a tripod; photographer Lav Varshney", "Lav Varshney",
                         "No copyright restrictions, CC0 by the photographer"),
    "coins.png": sample("coins.png", "Greek coins from Pompeii, Brooklyn Museum Collection", "Brooklyn Museum",
                        "No known copyright restrictions"),
    "grass.png": sample("grass.png", "Grass texture, DeviantArt (linolafett), cropped to grey by scikit-image",
                        "linolafett",
                        "Creative Commons CC0"),
    "Blinds.jpg": mate("Blinds.jpg", "Lennart Poettering, Andrea Cimitan (2008)"),
    "Dune.jpg": mate("Dune.jpg", "Marco Cogoni (2007), Hylke Bons (2008)"),
    "FreshFlower.jpg": mate("FreshFlower.jpg", "Jens Ansorg (2005)", (0.35, 0.3, 0.75, 0.9)),
    "Garden.jpg": mate("Garden.jpg", "Charles Barbin (2008)", (0.38, 0.22, 0.98, 0.95)),
    "GreenMeadow.jpg": mate("GreenMeadow.jpg", "Timothy Schellhase (2005), Lapo Calamandrei (2008)"),
    "LadyBird.jpg": mate("LadyBird.jpg", "Charles Barbin (2008)", (0.6, 0.4, 0.74, 0.58)),
    "RainDrops.jpg": mate("RainDrops.jpg", "\"blackcombwhistler07\" (2008)"),
    "Storm.jpg": mate("Storm.jpg", "Sergey Nazarov (2008)"),
    "TwoWings.jpg": mate("TwoWings.jpg", "Charles Barbin, Hylke Bons (2008)", (0.32, 0.38, 0.92, 0.7)),
    "YellowFlower.jpg": mate("YellowFlower.jpg", "Charles Barbin (2008)"),
    "Aqua.jpg": mate("Aqua.jpg", "Charles Barbin (2008)", (0.4, 0.25, 0.75, 0.65)),
    "BytheWater": plasma("BytheWater", "By the water", "Maciej Wiklo"),
    "ColdRipple": plasma("ColdRipple", "Cold Ripple", "Risto Saukonpää", (0.3, 0.35, 0.7, 0.75)),
    "ColorfulCups": plasma("ColorfulCups", "Colorful Cups", "Dmitri Popov"),
    "DarkestHour": plasma("DarkestHour", "Darkest Hour", "Risto Saukonpää"),
    "EveningGlow": plasma("EveningGlow", "Evening Glow", "Ian Hex", (0.0, 0.55, 1.0, 0.9)),
    "FallenLeaf": plasma("FallenLeaf", "Fallen Leaf", "Martin Klapetek", (0.52, 0.32, 0.95, 0.8)),
    "Grey": plasma("Grey", "Grey", "Sigi Sagi"),
    "Kite": plasma("Kite", "Kite", "Risto Saukonpää", (0.62, 0.28, 0.76, 0.44)),
    "OneStandsOut": plasma("OneStandsOut", "One Stands Out", "Risto Saukonpää", (0.52, 0.45, 0.68, 0.65)),
    "Path": plasma("Path", "Path", "Risto Saukonpää", (0.15, 0.55, 0.4, 1.0)),
    "summer_1am": plasma("summer_1am", "summer 1am", "Risto Saukonpää", (0.1, 0.55, 0.9, 0.75)),
    "Bridge_by_Sander_Klootwijk.jpg": lomiri("Bridge_by_Sander_Klootwijk.jpg", "Sander Klootwijk (2018)", "CC-BY-SA-4.0",
                                             (0.35, 0.3, 0.9, 0.95)),
    "Dragonfly_by_Bolly.jpg": lomiri("Dragonfly_by_Bolly.jpg", "\"Bolly\" (2018)", "CC-BY-SA-4.0", (0.42, 0.28, 0.68, 0.55)),
    "Picture_0B_by_freespace.jpg": lomiri("Picture_0B_by_freespace.jpg", "Trevor \"Freespace\" (2018)", "CC-BY-4.0",
                                          (0.4, 0.33, 0.72, 0.74)),
    "Picture_1A_by_freespace.jpg": lomiri("Picture_1A_by_freespace.jpg", "Trevor \"Freespace\" (2018)", "CC-BY-4.0"),
    "Wine_by_Jakkub_Mede.jpg": lomiri("Wine_by_Jakkub_Mede.jpg", "Jakub Mede (2018)", "CC-BY-4.0", (0.4, 0.2, 0.62, 0.48)),
    "aitzgorri_by_Aitzol_Berasategi.jpg": lomiri("aitzgorri_by_Aitzol_Berasategi.jpg", "Aitzol Berasategi (2018)", "CC-BY-4.0"),
    "free_by_Peter_Nerlich.jpg": lomiri("free_by_Peter_Nerlich.jpg", "Peter Nerlich (2018)", "CC-BY-SA-4.0",
                                        (0.25, 0.55, 0.66, 0.92)),
    "friends_by_Aitzol_Berasategi.jpg": lomiri("friends_by_Aitzol_Berasategi.jpg", "Aitzol Berasategi (2018)", "CC-BY-4.0",
                                               (0.22, 0.0, 0.64, 0.62)),
    "greentock_by_Peter_Nerlich.jpg": lomiri("greentock_by_Peter_Nerlich.jpg", "Peter Nerlich (2018)", "CC-BY-SA-4.0",
                                             (0.4, 0.25, 0.8, 0.75)),
    "life_by_Aitzol_Berasategi.jpg": lomiri("life_by_Aitzol_Berasategi.jpg", "Aitzol Berasategi (2018)", "CC-BY-4.0"),
    "picosdeeuropa_by_Aitzol_Berasategi.jpg": lomiri("picosdeeuropa_by_Aitzol_Berasategi.jpg", "Aitzol Berasategi (2018)",
                                                     "CC-BY-4.0"),
    "seeding_by_Clements_Engelhardt.jpg": lomiri("seeding_by_Clements_Engelhardt.jpg", "Clemens Engelhardt (2018)",
                                                 "CC0-1.0", (0.12, 0.05, 0.47, 0.52)),
    "sunset_by_Aitzol_Berasategi.jpg": lomiri("sunset_by_Aitzol_Berasategi.jpg", "Aitzol Berasategi (2018)", "CC-BY-4.0"),
    "Kleiber_by_Lukas_Baubkus.jpg": lomiri("Kleiber_by_Lukas_Baubkus.jpg", "Lukas Baubkus (2021)", "CC-BY-SA-3.0",
                                           (0.37, 0.28, 0.57, 0.68), LOMIRI20),
    "Infinite-Sea_by_Aury88.jpg": lomiri("Infinite-Sea_by_Aury88.jpg", "\"Aury88\" (2019)", "CC-BY-SA-3.0", None, LOMIRI20),
}

_source_cache = {}


def missing_packages():
    """The Debian packages whose photos are missing here."""
    return sorted({p.package for p in SOURCES.values() if not os.path.exists(p.path)})


def source(name):
    """A photo as an RGB (colour photos) or L (grey photos) picture."""
    if name not in _source_cache:
        photo = SOURCES[name]
        if not os.path.exists(photo.path):
            sys.exit(f"make-resources: photo {photo.path} missing (apt-get install {photo.package})")
        im = Image.open(photo.path)
        im.load()
        if im.mode not in ("RGB", "L"):
            im = im.convert("RGB")
        _source_cache[name] = im
    return _source_cache[name]


def horse_alpha():
    """The horse silhouette as an 8-bit coverage mask (255 on the horse)."""
    im = Image.open(os.path.join(SAMPLES, "horse.png")).convert("L")
    return ImageChops.invert(im)


# ---------------------------------------------------------------------------
# Colour helpers (all on float arrays in 0..1)

def to_array(im):
    return np.asarray(im.convert("RGB"), dtype=np.float32) / 255.0


def to_image(a):
    return Image.fromarray(np.clip(a * 255.0 + 0.5, 0, 255).astype(np.uint8), "RGB")


def luminance(a):
    return a[..., 0] * 0.299 + a[..., 1] * 0.587 + a[..., 2] * 0.114


def grade(im, bright=1.0, contrast=1.0, sat=1.0, warm=0.0, gamma=1.0):
    """Mild colour grading: saturation, contrast around mid-grey, brightness, warmth."""
    a = to_array(im)
    lum = luminance(a)[..., None]
    a = lum + (a - lum) * sat
    a = (a - 0.5) * contrast + 0.5
    a = a * bright
    a[..., 0] *= 1.0 + warm
    a[..., 2] *= 1.0 - warm
    a = np.clip(a, 0, 1) ** gamma
    return to_image(a)


def duotone(im, dark, mid, light):
    """Maps the grey levels of a picture onto a dark-mid-light colour ramp."""
    lum = np.asarray(im.convert("L"), dtype=np.float32)[..., None] / 255.0
    d, m, l = (np.array(c, np.float32) / 255.0 for c in (dark, mid, light))
    low = d + (m - d) * np.clip(lum * 2, 0, 1)
    high = m + (l - m) * np.clip(lum * 2 - 1, 0, 1)
    return to_image(np.where(lum < 0.5, low, high))


def posterize(im, levels):
    a = to_array(im)
    return to_image(np.round(a * (levels - 1)) / (levels - 1))


def vertical_gradient(size, top, bottom):
    w, h = size
    t = np.linspace(0, 1, h, dtype=np.float32)[:, None, None]
    a = np.array(top, np.float32) / 255 * (1 - t) + np.array(bottom, np.float32) / 255 * t
    return to_image(np.broadcast_to(a, (h, w, 3)).copy())


def fit_long_side(im, long_side, max_upscale=1.7, min_long_side=400):
    """Scales so the longer side is `long_side`, enlarging by at most max_upscale unless
    that would leave the picture shorter than min_long_side."""
    w, h = im.size
    scale = max(min(long_side / max(w, h), max_upscale), min_long_side / max(w, h))
    size = (max(1, round(w * scale)), max(1, round(h * scale)))
    return im.resize(size, Image.LANCZOS) if size != im.size else im.copy()


def sample_bilinear(a, xs, ys):
    """Samples an HxWxC array at float coordinates (edge-clamped)."""
    h, w = a.shape[:2]
    xs = np.clip(xs, 0, w - 1.001)
    ys = np.clip(ys, 0, h - 1.001)
    x0 = xs.astype(np.int32)
    y0 = ys.astype(np.int32)
    fx = (xs - x0)[..., None]
    fy = (ys - y0)[..., None]
    top = a[y0, x0] * (1 - fx) + a[y0, x0 + 1] * fx
    bottom = a[y0 + 1, x0] * (1 - fx) + a[y0 + 1, x0 + 1] * fx
    return top * (1 - fy) + bottom * fy


# ---------------------------------------------------------------------------
# Scene pictures

LOOKS = [
    ("natural", {}),
    ("warm", dict(warm=0.06)),
    ("cool", dict(warm=-0.06)),
    ("bright", dict(bright=1.08, contrast=0.97)),
    ("soft", dict(contrast=0.9, sat=0.9, bright=1.03)),
    ("vivid", dict(sat=1.2, contrast=1.06)),
    ("golden", dict(warm=0.09, bright=1.03, sat=1.05)),
    ("evening", dict(warm=-0.07, bright=0.93)),
    ("muted", dict(sat=0.75)),
    ("crisp", dict(contrast=1.12)),
]

# Duotone ramps for the grey photos (dark, mid, light).
TONES = [
    ("sepia", (40, 26, 14), (150, 112, 74), (250, 238, 214)),
    ("blue tone", (14, 24, 48), (84, 118, 168), (232, 240, 250)),
    ("green tone", (18, 34, 22), (104, 140, 96), (238, 246, 226)),
    ("rose tone", (42, 16, 26), (170, 104, 120), (252, 236, 236)),
    ("gold tone", (36, 26, 6), (176, 136, 52), (254, 244, 204)),
    ("slate tone", (22, 24, 30), (112, 118, 128), (242, 242, 240)),
    ("plum tone", (30, 16, 40), (128, 92, 150), (244, 234, 250)),
    ("teal tone", (8, 34, 38), (70, 142, 146), (226, 248, 246)),
]

ASPECTS = [4 / 3, 3 / 4, 1.0, 3 / 2, 5 / 4, 2 / 3, 16 / 10, 4 / 5]
LONG_SIDES = [480, 560, 640, 720, 800, 600, 680, 520]


class Scene:
    def __init__(self, name, image, sources, made):
        self.name = name
        self.image = image
        self.sources = sources
        self.made = made


def pick_crop(rng, size, box, aspect, zoom, room=1.08):
    """A crop of the given aspect that contains `box` with a little room around it.
    zoom 0 is the tightest such crop, 1 the largest that fits the picture."""
    W, H = size
    ox0, oy0, ox1, oy1 = box
    ow, oh = ox1 - ox0, oy1 - oy0
    cw_max = min(W, H * aspect)
    cw_min = min(max(ow * room, oh * room * aspect), cw_max + 1e-6 if room == 1.0 else 1e9)
    if cw_min > cw_max:
        return None
    cw = cw_min + (cw_max - cw_min) * zoom
    ch = cw / aspect
    # Keep the object near the middle so the square thumbnail shows it too.
    cx = (ox0 + ox1) / 2 + rng.uniform(-0.2, 0.2) * (cw - ow)
    cy = (oy0 + oy1) / 2 + rng.uniform(-0.2, 0.2) * (ch - oh)
    x0 = min(max(cx - cw / 2, max(0, ox1 - cw)), min(ox0, W - cw))
    y0 = min(max(cy - ch / 2, max(0, oy1 - ch)), min(oy0, H - ch))
    x0, y0 = max(0, x0), max(0, y0)
    return (round(x0), round(y0), round(min(W, x0 + cw)), round(min(H, y0 + ch)))


def quarter_turns(im, box, turns):
    """Turns a picture and a box in it by `turns` quarter turns clockwise."""
    for _ in range(turns % 4):
        h = im.size[1]
        im = im.transpose(Image.ROTATE_270)
        x0, y0, x1, y1 = box
        box = (h - y1, x0, h - y0, x1)
    return im, box


def photo_variants(src, focus, count, seed, tones=False, first_natural=True, turns=0):
    """`count` different pictures of one photo: crops around the object in `focus`
    (x0, y0, x1, y1 in source pixels), mirror images, scalings and mild colour grading
    (a duotone for grey photos); a photo taken from straight above may also be turned."""
    rng = random.Random(seed)
    im0, focus = quarter_turns(source(src), focus, turns)
    out = []
    for i in range(count):
        aspect = ASPECTS[(i * 3 + seed) % len(ASPECTS)]
        zoom = ((i * 0.61803) + rng.random() * 0.2) % 1.0
        crop = pick_crop(rng, im0.size, focus, aspect, zoom)
        if crop is None:  # the object does not fit this shape: keep the photo's own shape
            aspect = im0.size[0] / im0.size[1]
            crop = pick_crop(rng, im0.size, focus, aspect, zoom, room=1.0)
        im = im0.crop(crop)
        steps = [f"crop {crop[0]},{crop[1]}-{crop[2]},{crop[3]}"]
        if turns:
            steps.insert(0, f"turned {90 * turns} degrees clockwise")
        flip = i % 2 == 1
        if flip:
            im = im.transpose(Image.FLIP_LEFT_RIGHT)
            steps.append("mirrored")
        if tones:
            name, dark, mid, light = TONES[(i + seed) % len(TONES)]
            im = duotone(im, dark, mid, light)
            steps.append(name)
        else:
            name, params = LOOKS[0] if (i == 0 and first_natural) else LOOKS[(i * 7 + seed) % len(LOOKS)]
            params = dict(params)
            params["bright"] = params.get("bright", 1.0) * rng.uniform(0.97, 1.03)
            im = grade(im, **params)
            if name != "natural":
                steps.append(f"{name} grading")
        long_side = LONG_SIDES[(i + seed) % len(LONG_SIDES)]
        im = fit_long_side(im, long_side)
        steps.append(f"scaled to {im.size[0]}x{im.size[1]}")
        out.append((im, [src], ", ".join(steps)))
    return out


# Horse in a meadow: the silhouette from the sample data, coloured, on a drawn landscape
# whose ground is the grass sample texture.

SKIES = [
    ("day", (96, 154, 222), (206, 228, 246)),
    ("morning", (140, 178, 228), (246, 226, 200)),
    ("sunset", (92, 96, 170), (250, 176, 112)),
    ("overcast", (150, 164, 180), (220, 226, 232)),
    ("dusk", (50, 62, 120), (214, 150, 150)),
    ("clear", (60, 130, 216), (176, 214, 244)),
]
COATS = [
    ("bay", (110, 62, 32)),
    ("black", (34, 30, 30)),
    ("chestnut", (150, 78, 36)),
    ("grey", (170, 168, 164)),
    ("dun", (186, 146, 92)),
    ("white", (232, 228, 218)),
    ("dark brown", (70, 44, 28)),
]


def clouds(rng, size, amount):
    """Soft cloud coverage 0..1 from blurred random blobs."""
    w, h = size
    layer = Image.new("L", size, 0)
    d = ImageDraw.Draw(layer)
    for _ in range(int(amount * 14)):
        cx, cy = rng.uniform(0, w), rng.uniform(0, h * 0.45)
        rx, ry = rng.uniform(w * 0.06, w * 0.16), rng.uniform(h * 0.02, h * 0.05)
        for _ in range(4):
            ox, oy = rng.uniform(-rx, rx), rng.uniform(-ry, ry * 0.5)
            d.ellipse([cx + ox - rx, cy + oy - ry, cx + ox + rx, cy + oy + ry], fill=200)
    return layer.filter(ImageFilter.GaussianBlur(radius=w / 60))


def meadow(rng, size, sky, horizon):
    """A landscape: sky gradient with clouds, distant hills, grass in the foreground."""
    w, h = size
    _, top, bottom = sky
    im = vertical_gradient(size, top, bottom)
    white = Image.new("RGB", size, (250, 250, 252))
    im = Image.composite(white, im, clouds(rng, size, rng.uniform(0.4, 1.0)))
    # Distant hills: two smooth ridges.
    for k, shade in enumerate([(104, 136, 120), (84, 126, 76)]):
        ridge = Image.new("L", size, 0)
        d = ImageDraw.Draw(ridge)
        phase = rng.uniform(0, 6.3)
        base = horizon - h * (0.09 - 0.04 * k)
        pts = [(x, base - h * 0.035 * math.sin(x / w * (3 + k) + phase)
                - h * 0.02 * math.sin(x / w * 7.3 + phase * 2)) for x in range(0, w + 8, 8)]
        d.polygon(pts + [(w, h), (0, h)], fill=255)
        im = Image.composite(Image.new("RGB", size, shade), im, ridge.filter(ImageFilter.GaussianBlur(1.5)))
    # Grass ground from the texture, tiled and tinted green, darker towards the front.
    tex = source("grass.png")
    ground = Image.new("L", (w, h - int(horizon)))
    for y in range(0, ground.size[1], tex.size[1]):
        for x in range(0, w, tex.size[0]):
            ground.paste(tex, (x, y))
    ground = duotone(ground, (26, 52, 16), (98, 142, 52), (204, 226, 120))
    shade = vertical_gradient(ground.size, (255, 255, 255), (170, 170, 170))
    ground = ImageChops.multiply(ground, shade)
    im.paste(ground, (0, int(horizon)))
    return im


def horse_scene(rng, size, sky, coat, flip, scale, xpos, stripes=False, spots=False):
    w, h = size
    horizon = h * rng.uniform(0.5, 0.6)
    im = meadow(rng, size, sky, horizon)
    alpha = horse_alpha()
    if flip:
        alpha = alpha.transpose(Image.FLIP_LEFT_RIGHT)
    hw = int(w * scale)
    hh = int(alpha.size[1] * hw / alpha.size[0])
    if hh > h * 0.8:
        hh = int(h * 0.8)
        hw = int(alpha.size[0] * hh / alpha.size[1])
    alpha = alpha.resize((hw, hh), Image.LANCZOS)
    feet = int(min(h - 6, horizon + (h - horizon) * rng.uniform(0.55, 0.8)))
    x = int((w - hw) * xpos)
    y = feet - hh
    # Soft shadow on the grass under the hooves.
    shadow = Image.new("L", size, 0)
    ImageDraw.Draw(shadow).ellipse([x + hw * 0.1, feet - hh * 0.05, x + hw * 0.9, feet + hh * 0.05], fill=150)
    im = Image.composite(Image.new("RGB", size, (20, 30, 10)), im, shadow.filter(ImageFilter.GaussianBlur(hw / 40)))
    # Coat: lit from above, a little darker below.
    body = vertical_gradient((hw, hh), tuple(min(255, int(c * 1.18 + 12)) for c in coat),
                             tuple(int(c * 0.7) for c in coat))
    if stripes:
        sd = ImageDraw.Draw(body)
        step = max(6, hw // 22)
        for k in range(-hh // step - 2, hw // step + 2):
            x0 = k * step * 2
            sd.polygon([(x0, 0), (x0 + step, 0), (x0 + step + hh * 0.35, hh), (x0 + hh * 0.35, hh)], fill=(20, 18, 18))
    if spots:
        sd = ImageDraw.Draw(body)
        r = max(4, hw // 28)
        palette = [(240, 60, 90), (40, 150, 230), (250, 190, 30), (60, 180, 90), (150, 80, 200)]
        for row, sy in enumerate(range(r, hh, r * 3)):
            for col, sx in enumerate(range(r + (row % 2) * r * 3 // 2, hw, r * 3)):
                sd.ellipse([sx - r, sy - r, sx + r, sy + r], fill=palette[(row + col) % len(palette)])
    im.paste(body, (x, y), alpha)
    return im


def horse_variants(count, seed):
    rng = random.Random(seed)
    shapes = [(640, 480), (600, 600), (720, 480), (480, 600), (800, 560), (560, 420), (680, 510)]
    out = []
    for i in range(count):
        sky = SKIES[i % len(SKIES)]
        coat = COATS[(i * 3) % len(COATS)]
        size = shapes[i % len(shapes)]
        flip = i % 2 == 1
        scale = rng.uniform(0.45, 0.7)
        xpos = rng.uniform(0.2, 0.8)
        im = horse_scene(rng, size, sky, coat[1], flip, scale, xpos)
        made = (f"{coat[0]} horse silhouette{' (mirrored)' if flip else ''} on a drawn {sky[0]} "
                f"landscape whose ground is the grass texture tinted green, {size[0]}x{size[1]}")
        out.append((im, ["horse.png", "grass.png"], made))
    return out


# Humor: playful treatments of the same photos.

def mirror_half(im, left=True):
    w, h = im.size
    half = im.crop((0, 0, w // 2, h) if left else (w - w // 2, 0, w, h))
    out = Image.new("RGB", (w // 2 * 2, h))
    if left:
        out.paste(half, (0, 0))
        out.paste(half.transpose(Image.FLIP_LEFT_RIGHT), (w // 2, 0))
    else:
        out.paste(half.transpose(Image.FLIP_LEFT_RIGHT), (0, 0))
        out.paste(half, (w // 2, 0))
    return out


def pop_art(im, tints):
    """Four copies in flat poster colours, two by two."""
    w, h = im.size
    out = Image.new("RGB", (w * 2, h * 2))
    for k, (dark, light) in enumerate(tints):
        p = posterize(im, 4)
        p = duotone(p, dark, tuple((a + b) // 2 for a, b in zip(dark, light)), light)
        out.paste(p, ((k % 2) * w, (k // 2) * h))
    return out


def bulge(im, centre, radius, strength):
    """Magnifies the area around `centre` like a fish-eye lens."""
    a = to_array(im)
    h, w = a.shape[:2]
    ys, xs = np.mgrid[0:h, 0:w].astype(np.float32)
    dx, dy = xs - centre[0], ys - centre[1]
    r = np.sqrt(dx * dx + dy * dy) / radius
    f = np.where(r < 1, (1 - strength) + strength * r * r, 1.0)  # pull samples inward
    return to_image(sample_bilinear(a, centre[0] + dx * f, centre[1] + dy * f))


def humor_scenes(crops):
    cat = source("chelsea.png")
    astro = source("astronaut.png")
    rng = random.Random(77)
    out = []

    def add(im, srcs, made, centre=None):
        out.append((im, srcs, made, centre))

    face = cat.crop((70, 0, 430, 300))
    add(fit_long_side(mirror_half(face, True), 640), ["chelsea.png"],
        "cat's face, crop 70,0-430,300, left half mirrored onto the right, 640 wide")
    out += crops.take("Kite", 1)
    tints = [((20, 10, 80), (255, 220, 60)), ((90, 0, 40), (120, 240, 250)),
             ((0, 60, 40), (255, 150, 200)), ((60, 30, 0), (180, 255, 120))]
    add(fit_long_side(pop_art(cat.crop((100, 10, 400, 300)), tints), 640), ["chelsea.png"],
        "cat's face, crop 100,10-400,300, four posterized copies in poster colours")
    out += crops.take("free_by_Peter_Nerlich.jpg", 1)
    astro_head = astro.crop((130, 0, 330, 200))
    tints2 = [((10, 40, 110), (255, 200, 80)), ((110, 0, 60), (255, 255, 150)),
              ((0, 80, 60), (250, 170, 120)), ((50, 0, 90), (150, 230, 255))]
    add(fit_long_side(pop_art(astro_head, tints2), 600, 2.0), ["astronaut.png"],
        "astronaut's head, crop 130,0-330,200, four posterized copies in poster colours")
    out += crops.take("ColorfulCups", 1)
    out += crops.take("friends_by_Aitzol_Berasategi.jpg", 1)
    add(horse_scene(rng, (600, 520), SKIES[2], (250, 240, 226), False, 0.62, 0.5, spots=True),
        ["horse.png", "grass.png"], "horse silhouette with bright polka dots on a drawn sunset "
        "landscape whose ground is the grass texture tinted green, 600x520")
    out += crops.take("Picture_1A_by_freespace.jpg", 1)
    out += crops.take("Kite", 1)
    out += crops.take("greentock_by_Peter_Nerlich.jpg", 1)
    out += crops.take("free_by_Peter_Nerlich.jpg", 1)
    out += crops.take("Aqua.jpg", 1)
    out += crops.take("ColorfulCups", 1)
    add(bulge(cat, (262, 235), 120, 0.6), ["chelsea.png"],
        "whole cat photo with a fish-eye bulge on the nose (big-nosed cat)")
    return out


class Crops:
    """Crops of the photos for the catalogue. Each further crop of one photo takes the next of
    the framings below, so two scenes from one photo show different parts of it, not the same
    picture twice."""

    # zoom (0 the tightest crop that keeps the photo's focus, 1 the largest), where the crop
    # sits in the room left for it (0 left or top, 1 right or bottom), aspect.
    FRAMINGS = [
        (0.9, 0.5, 0.5, 3 / 2),
        (0.0, 0.5, 0.4, 3 / 4),
        (0.45, 0.1, 0.6, 1.0),
        (0.45, 0.9, 0.4, 4 / 3),
        (0.3, 0.3, 0.1, 16 / 10),
        (0.3, 0.7, 0.9, 4 / 5),
    ]
    LONG_SIDES = [960, 800, 1024, 720, 880, 1000]

    def __init__(self):
        self.used = {}

    def take(self, name, count):
        out = []
        for _ in range(count):
            k = self.used.get(name, 0)
            self.used[name] = k + 1
            out.append(self.crop(name, k))
        return out

    def crop(self, name, k):
        photo = SOURCES[name]
        im = source(name)
        W, H = im.size
        # A photo without a subject starts with parts of its left and right, not its whole.
        slot = k if photo.focus else k + 2
        zoom, ax, ay, aspect = self.FRAMINGS[slot % len(self.FRAMINGS)]
        if photo.focus:
            fx0, fy0, fx1, fy1 = photo.focus[0] * W, photo.focus[1] * H, photo.focus[2] * W, photo.focus[3] * H
        else:  # no subject: any part will do
            fx0, fy0, fx1, fy1 = W, H, 0, 0
        if photo.focus and (fy1 - fy0) * 1.05 * aspect > min(W, H * aspect):
            aspect = W / H  # the subject does not fit this shape: keep the photo's own
        cw_max = min(W, H * aspect)
        cw_min = min(cw_max, max((fx1 - fx0) * 1.15, (fy1 - fy0) * 1.15 * aspect, cw_max * 0.4))
        cw = cw_min + (cw_max - cw_min) * zoom
        ch = cw / aspect
        x_lo, x_hi = max(0.0, fx1 - cw), min(fx0, W - cw)
        y_lo, y_hi = max(0.0, fy1 - ch), min(fy0, H - ch)
        x0 = x_lo + (x_hi - x_lo) * ax if x_hi >= x_lo else (W - cw) / 2
        y0 = y_lo + (y_hi - y_lo) * ay if y_hi >= y_lo else (H - ch) / 2
        box = (round(x0), round(y0), round(x0 + cw), round(y0 + ch))
        long_side = self.LONG_SIDES[(len(self.used) + k) % len(self.LONG_SIDES)]
        picture = fit_long_side(im.crop(box).convert("RGB"), long_side, max_upscale=1.25, min_long_side=480)
        # The thumbnail keeps the subject.
        centre = (((fx0 + fx1) / 2 - box[0]) / cw, ((fy0 + fy1) / 2 - box[1]) / ch) if photo.focus else None
        made = f"crop {box[0]},{box[1]}-{box[2]},{box[3]}, scaled to {picture.size[0]}x{picture.size[1]}"
        return picture, [name], made, centre


def spread(items, seed, gap=6):
    """The scenes in a shuffled order in which a photo comes back no sooner than `gap` places
    later, so that neighbouring cells of a grid show different photos."""
    rng = random.Random(seed)
    left = list(items)
    rng.shuffle(left)
    out = []
    while left:
        recent = {src for item in out[-gap:] for src in item[1]}
        pick = next((i for i, item in enumerate(left) if not recent & set(item[1])), 0)
        out.append(left.pop(pick))
    return out


def from_photos(crops, uses, seed):
    return spread([item for name, count in uses for item in crops.take(name, count)], seed)


def kept(items):
    return [(im, srcs, made, None) for im, srcs, made in items]


def landmark_scenes(crops):
    # The first scene is the launch pad the example cuts its rocket from.
    first = kept(photo_variants("rocket.jpg", (290, 118, 350, 427), 1, 1))
    return first + from_photos(crops, [
        ("Grey", 3), ("aitzgorri_by_Aitzol_Berasategi.jpg", 3), ("Bridge_by_Sander_Klootwijk.jpg", 3),
        ("EveningGlow", 3), ("picosdeeuropa_by_Aitzol_Berasategi.jpg", 3), ("sunset_by_Aitzol_Berasategi.jpg", 3),
        ("rocket.jpg", 1), ("camera.png", 2), ("Infinite-Sea_by_Aury88.jpg", 2), ("life_by_Aitzol_Berasategi.jpg", 2),
        ("DarkestHour", 2), ("summer_1am", 2), ("BytheWater", 2), ("ColdRipple", 2), ("Dune.jpg", 2),
        ("Storm.jpg", 2)], 1)


def animal_scenes(crops):
    animals = from_photos(crops, [
        ("chelsea.png", 3), ("friends_by_Aitzol_Berasategi.jpg", 3), ("Kleiber_by_Lukas_Baubkus.jpg", 3),
        ("LadyBird.jpg", 3), ("Dragonfly_by_Bolly.jpg", 3), ("free_by_Peter_Nerlich.jpg", 1)], 2)
    # Places for an animal to go (meadow and forest) after the first rows of animals.
    places = [item for name, count in (("GreenMeadow.jpg", 3), ("Path", 2), ("OneStandsOut", 2))
              for item in crops.take(name, count)]
    photos = animals[:8] + spread(animals[8:] + places, 3)
    # The drawn horses keep their places: the example blends its rocket beside the horse of
    # aniamal16.jpg, and the editor's tests cut the horse of aniamal13.jpg.
    horses = kept(horse_variants(4, 7))
    out = photos[:13] + [horses[0]] + photos[13:15] + [horses[3]] + photos[15:20] + [horses[1]] + photos[20:]
    return out


def occasion_scenes(crops):
    # The first scene is the coffee cup that the start-up road test cuts.
    first = kept(photo_variants("coffee.png", (150, 10, 480, 340), 1, 8))
    return first + from_photos(crops, [
        ("Picture_0B_by_freespace.jpg", 3), ("FreshFlower.jpg", 3), ("Wine_by_Jakkub_Mede.jpg", 3),
        ("Garden.jpg", 3), ("ColorfulCups", 3), ("YellowFlower.jpg", 3), ("seeding_by_Clements_Engelhardt.jpg", 3),
        ("TwoWings.jpg", 3), ("FallenLeaf", 3), ("Picture_1A_by_freespace.jpg", 3), ("coffee.png", 2),
        ("coins.png", 2), ("RainDrops.jpg", 2), ("Blinds.jpg", 2)], 4)


CATEGORIES = [
    # full-size pattern, first number, thumbnail pattern, builder, expected count
    ("logo%d.jpg", 1, "slogo%d.jpg", landmark_scenes, 38),
    ("aniamal%d.jpg", 0, "saniamal%d.jpg", animal_scenes, 26),
    ("humor%d.jpg", 0, "shumor%d.jpg", humor_scenes, 15),
    ("occaion%d.jpg", 0, "soccaion%d.jpg", occasion_scenes, 39),
]
# A photo appears at most this often in one category.
MAX_USES_PER_CATEGORY = 3


def thumbnail(im, subject=None):
    """The square of the picture nearest its middle that still has `subject` (a point, fractions of
    the picture) well inside, scaled to the catalogue's cell picture."""
    w, h = im.size
    side = min(w, h)

    def start(length, at):
        lo, hi = 0, length - side
        x = (length - side) / 2
        if at is not None:
            x = min(max(x, at * length - side * 0.8), at * length - side * 0.2)
        return round(min(max(x, lo), hi))

    x0 = start(w, subject and subject[0])
    y0 = start(h, subject and subject[1])
    return im.crop((x0, y0, x0 + side, y0 + side)).resize((THUMB_SIZE, THUMB_SIZE), Image.LANCZOS)


def signature(im):
    return np.asarray(im.convert("RGB").resize((24, 24), Image.BILINEAR), np.float32)


def save_jpeg(im, path):
    im.convert("RGB").save(path, "JPEG", quality=JPEG_QUALITY, optimize=True)


def make_scenes(out_dir):
    missing = missing_packages()
    if missing:
        sys.exit("make-resources: the scene photos come from Debian packages; apt-get install " + " ".join(missing))
    crops = Crops()
    scenes = []
    for pattern, first, thumb_pattern, build, count in CATEGORIES:
        items = build(crops)
        if len(items) != count:
            sys.exit(f"make-resources: {pattern} has {len(items)} pictures, expected {count}")
        uses = {}
        for im, srcs, made, centre in items:
            for src in set(srcs):
                uses[src] = uses.get(src, 0) + 1
        overused = [src for src, n in uses.items() if n > MAX_USES_PER_CATEGORY]
        if overused:
            sys.exit(f"make-resources: {pattern} uses {', '.join(overused)} more than {MAX_USES_PER_CATEGORY} times")
        for k, (im, srcs, made, centre) in enumerate(items):
            if max(im.size) > 1600:
                sys.exit(f"make-resources: {pattern % (k + first)} too large: {im.size}")
            name = pattern % (k + first)
            save_jpeg(im, os.path.join(out_dir, name))
            save_jpeg(thumbnail(im, centre), os.path.join(out_dir, thumb_pattern % k))
            scenes.append(Scene(name, im, srcs, made))
    # Every scene must be a picture of its own, not a near copy of another.
    sigs = [signature(s.image) for s in scenes]
    shapes = [math.log(s.image.size[0] / s.image.size[1]) for s in scenes]
    for i in range(len(sigs)):
        for j in range(i):
            diff = float(np.mean(np.abs(sigs[i] - sigs[j])))
            if diff < 6.0 and abs(shapes[i] - shapes[j]) < 0.1:
                sys.exit(f"make-resources: {scenes[i].name} is too close to {scenes[j].name} ({diff:.1f})")
    return scenes


# ---------------------------------------------------------------------------
# Drawing helpers for the screens' pictures

SS = 4  # supersampling factor for smooth edges


def canvas(size, colour=(0, 0, 0, 0)):
    return Image.new("RGBA", (size[0] * SS, size[1] * SS), colour)


def finish(big, size):
    return big.resize(size, Image.LANCZOS)


def s(v):
    """Scales a coordinate or a box to the supersampled canvas."""
    if isinstance(v, (tuple, list)):
        return [x * SS for x in v]
    return v * SS


def rounded_gradient(size, radius, top, bottom, border=None, border_width=1, highlight=True):
    """A rounded rectangle filled with a vertical gradient (RGBA)."""
    w, h = size
    big = canvas(size)
    fill = vertical_gradient((w * SS, h * SS), top, bottom).convert("RGBA")
    mask = Image.new("L", big.size, 0)
    ImageDraw.Draw(mask).rounded_rectangle([0, 0, w * SS - 1, h * SS - 1], radius=radius * SS, fill=255)
    big.paste(fill, (0, 0), mask)
    d = ImageDraw.Draw(big)
    if highlight:  # a soft light band on the upper half
        band = Image.new("L", big.size, 0)
        ImageDraw.Draw(band).rounded_rectangle([s(2), s(2), w * SS - s(2), h * SS // 2],
                                               radius=max(1, radius - 2) * SS, fill=46)
        band = ImageChops.multiply(band, mask)
        big = Image.composite(Image.new("RGBA", big.size, (255, 255, 255, 255)), big, band)
        d = ImageDraw.Draw(big)
    if border:
        d.rounded_rectangle([0, 0, w * SS - 1, h * SS - 1], radius=radius * SS,
                            outline=border, width=border_width * SS)
    return finish(big, size)


def bar_background(size, bottom_line=True):
    """The light bar look shared by the toolbars and navigation bars."""
    w, h = size
    im = vertical_gradient(size, (252, 253, 255), (226, 233, 243))
    d = ImageDraw.Draw(im)
    line = max(1, h // 44)
    d.rectangle([0, 0, w, line - 1], fill=(255, 255, 255))
    if bottom_line:
        d.rectangle([0, h - line, w, h], fill=(184, 196, 214))
    return im


def dot_pattern(size, base, dot, pitch, radius):
    """A seamless tile of soft dots on a plain colour (dots never cross the tile edge)."""
    w, h = size
    big = Image.new("RGB", (w * SS, h * SS), base)
    d = ImageDraw.Draw(big)
    for y in range(0, h, pitch):
        for x in range(0, w, pitch):
            for cx, cy in ((x + pitch * 0.25, y + pitch * 0.25), (x + pitch * 0.75, y + pitch * 0.75)):
                d.ellipse([s(cx - radius), s(cy - radius), s(cx + radius), s(cy + radius)], fill=dot)
    return big.resize(size, Image.LANCZOS)


def font(size, cjk=False, bold=False):
    if not cjk:
        path = LATIN_BOLD_FONT if bold else LATIN_FONT
        if path and "dejavu" in path.lower():
            return ImageFont.truetype(path, size)
    return ImageFont.truetype(CJK_FONT, size, index=0)


def draw_star(d, cx, cy, r_out, r_in, fill, points=5):
    pts = []
    for k in range(points * 2):
        r = r_out if k % 2 == 0 else r_in
        a = -math.pi / 2 + k * math.pi / points
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    d.polygon(pts, fill=fill)


def icon_badge(size, colour):
    """A round-cornered badge in `colour` on which an icon glyph is drawn (in white)."""
    big = canvas((size, size))
    top = tuple(min(255, c + 40) for c in colour)
    fill = vertical_gradient((size * SS, size * SS), top, colour).convert("RGBA")
    mask = Image.new("L", big.size, 0)
    ImageDraw.Draw(mask).rounded_rectangle([0, 0, size * SS - 1, size * SS - 1], radius=s(size * 0.22), fill=255)
    big.paste(fill, (0, 0), mask)
    return big, ImageDraw.Draw(big)


def speech_bubble(d, box, fill, tail_left=True):
    x0, y0, x1, y1 = box
    d.ellipse([x0, y0, x1, y1], fill=fill)
    w, h = x1 - x0, y1 - y0
    if tail_left:
        d.polygon([(x0 + w * 0.18, y0 + h * 0.7), (x0 + w * 0.05, y1 + h * 0.12), (x0 + w * 0.42, y0 + h * 0.9)], fill=fill)
    else:
        d.polygon([(x1 - w * 0.18, y0 + h * 0.7), (x1 - w * 0.05, y1 + h * 0.12), (x1 - w * 0.42, y0 + h * 0.9)], fill=fill)


# ---------------------------------------------------------------------------
# Bar icons: one picture per bar item of the editor and the picture-source screen, named after
# the item's outlet. Caption blue line glyphs with a light fill, in the bars' light style; the
# glyph fills the upper 24 of the icon's 32 points, so that, centred in a 44-point bar, it stands
# clear of the caption the screen lays under it. The toolkit fades an icon while its item is off.

BAR_ICON_SIZE = (30, 32)  # points; drawn at scale 2
BAR_ICON_FILL = (214, 228, 252)


def bar_icon(draw_glyph):
    """A bar icon (@2x, RGBA): draw_glyph(d, p, line) draws on a 24 x 24-point grid, where p maps
    grid points to canvas pixels and line is the stroke width in canvas pixels."""
    w, h = BAR_ICON_SIZE
    big = Image.new("RGBA", (w * 2 * SS, h * 2 * SS), (0, 0, 0, 0))
    d = ImageDraw.Draw(big)
    k = 2 * SS

    def p(*xy):
        pts = [((x + (w - 24) / 2) * k, y * k) for x, y in zip(xy[0::2], xy[1::2])]
        return pts[0] if len(pts) == 1 else pts

    draw_glyph(d, p, round(1.8 * k))
    return big.resize((w * 2, h * 2), Image.LANCZOS)


def bar_icon_glyphs():
    blue, fill = CAPTION_BLUE, BAR_ICON_FILL

    def box(d, p, line, x0, y0, x1, y1, r=2.5, filled=True):
        (a, b), (c, e) = p(x0, y0, x1, y1)
        d.rounded_rectangle([a, b, c, e], radius=r * 2 * SS, fill=fill if filled else None,
                            outline=blue, width=line)

    def circle(d, p, line, cx, cy, r, filled=True, solid=False):
        (a, b), (c, e) = p(cx - r, cy - r, cx + r, cy + r)
        d.ellipse([a, b, c, e], fill=blue if solid else (fill if filled else None), outline=blue, width=line)

    def polyline(d, p, line, *xy):
        pts = p(*xy)
        d.line(pts, fill=blue, width=line, joint="curve")
        for x, y in (pts[0], pts[-1]):  # round ends
            d.ellipse([x - line / 2, y - line / 2, x + line / 2, y + line / 2], fill=blue)

    def front(d, p, line):  # a picture with a figure in front
        box(d, p, line, 2, 3, 22, 21)
        circle(d, p, line, 12, 9.5, 3, solid=True)
        d.pieslice([*p(5.5, 14), *p(18.5, 27)], 180, 360, fill=blue)

    def back(d, p, line):  # a landscape picture
        box(d, p, line, 2, 3, 22, 21)
        d.polygon(p(4, 19.5, 10, 11, 14, 16, 16.5, 13, 20, 19.5), fill=blue)
        circle(d, p, line, 17, 7.5, 2, solid=True)

    def cut(d, p, line):  # scissors
        circle(d, p, line, 6.5, 17.5, 3.5)
        circle(d, p, line, 17.5, 17.5, 3.5)
        polyline(d, p, line, 8.5, 14.5, 18, 2.5)
        polyline(d, p, line, 15.5, 14.5, 6, 2.5)

    def brush(d, p, line):  # a brush for the strokes
        d.line(p(20.5, 3.5, 11, 13), fill=blue, width=round(line * 1.6))
        d.polygon(p(9, 11.5, 12.5, 15, 9, 19.5, 3, 21, 4.5, 15.5), fill=blue)

    def blend(d, p, line):  # two pictures merging
        circle(d, p, line, 9, 12, 7)
        (a, b), (c, e) = p(8, 5, 22, 19)
        d.ellipse([a, b, c, e], outline=blue, width=line)

    def edit(d, p, line):  # sliders
        for y, x in ((6, 15.5), (12, 7.5), (18, 13)):
            polyline(d, p, line, 3, y, 21, y)
            circle(d, p, line, x, y, 2.6, filled=True)

    def done(d, p, line):  # a tick
        d.line(p(4, 12.5, 9.5, 18, 20.5, 5.5), fill=blue, width=round(line * 1.3), joint="curve")

    def undo(d, p, line):  # an arrow turning back
        (a, b), (c, e) = p(5, 5, 21, 21)
        d.arc([a, b, c, e], 200, 90, fill=blue, width=line)
        d.polygon(p(2.5, 6, 9, 6.5, 5, 12.5), fill=blue)

    def help_(d, p, line):  # a question mark in a circle
        circle(d, p, line, 12, 12, 9.5)
        (a, b), (c, e) = p(8.5, 6, 15.5, 13)
        d.arc([a, b, c, e], 180, 90, fill=blue, width=line)
        polyline(d, p, line, 12, 13, 12, 14.5)
        circle(d, p, line, 12, 17.5, 1.1, solid=True)

    def share(d, p, line):  # an arrow out of a tray
        d.line(p(7, 10, 4, 10, 4, 21, 20, 21, 20, 10, 17, 10), fill=blue, width=line, joint="curve")
        polyline(d, p, line, 12, 15, 12, 3)
        d.polygon(p(7.5, 7, 12, 2, 16.5, 7), fill=blue)

    def camera(d, p, line):
        box(d, p, line, 2, 7, 22, 20)
        d.polygon(p(8, 7, 9.5, 4, 14.5, 4, 16, 7), fill=blue)
        circle(d, p, line, 12, 13.5, 3.8, filled=False)

    def album(d, p, line):  # a stack of photos
        box(d, p, line, 6, 2.5, 22, 16, filled=False)
        box(d, p, line, 2, 7, 18, 21)
        d.polygon(p(4, 19.5, 8.5, 13, 11.5, 17, 13, 15, 16, 19.5), fill=blue)

    def scene(d, p, line):  # a grid of pictures
        for x, y in ((2, 2), (13, 2), (2, 13), (13, 13)):
            box(d, p, line, x, y, x + 9, y + 9, r=1.5)

    return {
        "imageOneButton": front, "cutImageButton": cut, "settingButton": brush,
        "imageTwoButton": back, "blendImageButton": blend, "EditImageButton": edit,
        "doneButton": done, "restoreButton": undo, "helpButton": help_, "shareButton": share,
        "cameraButton": camera, "albumButton": album, "sceneButton": scene,
    }


def make_bar_icons(out_dir):
    """Writes bar_<outlet>@2x.png for each bar item; returns the names."""
    names = []
    for outlet, glyph in bar_icon_glyphs().items():
        name = f"bar_{outlet}@2x.png"
        bar_icon(glyph).save(os.path.join(out_dir, name), "PNG", optimize=True)
        names.append(name)
    return names


# ---------------------------------------------------------------------------
# Pictures the screens name

def make_ui(out_dir):
    made = []

    def save(im, name):
        path = os.path.join(out_dir, name)
        if name.endswith(".jpg"):
            save_jpeg(im, path)
        else:
            im.save(path, "PNG", optimize=True)
        made.append(name)

    # Screen background: a faint dot pattern, tiled by the screens (64 x 64 points).
    save(dot_pattern((128, 128), (238, 243, 249), (222, 230, 241), 32, 3), "bg_home@2x.jpg")
    # Share screen background, one 320 x 568-point screen.
    home = vertical_gradient((320, 568), (232, 241, 251), (250, 252, 255))
    dots = dot_pattern((320, 568), (0, 0, 0), (255, 255, 255), 32, 2).convert("L")
    home = Image.composite(Image.new("RGB", home.size, (220, 230, 242)), home,
                           dots.point(lambda v: v * 0.6))
    save(home, "home_bg-5682.png")

    # Bars: 320 x 44 points at scale 2, and the sharing screens' navigation bars at scale 1.
    save(bar_background((640, 88)), "help04@2x.jpg")
    save(bar_background((320, 44)), "iPhoneNavigationBarBG.png")
    save(bar_background((480, 32)), "iPhoneLandscapeNavigationBarBG.png")
    save(bar_background((568, 32)), "iPhoneLandscapeNavigationBarBG-568h.png")
    save(bar_background((768, 44)), "iPadNavigationBarBG.png")
    save(bar_background((1024, 44)), "iPadLandscapeNavigationBarBG.png")

    # Bar-button background behind the foreground-picture button.
    save(rounded_gradient((60, 30), 6, (250, 252, 255), (214, 224, 238), border=(150, 168, 196)),
         "btn_backgrounds.png")

    # Magnifier mask: opaque disc, transparent outside.
    big = canvas((70, 70))
    ImageDraw.Draw(big).ellipse([0, 0, 70 * SS - 1, 70 * SS - 1], fill=(255, 255, 255, 255))
    save(finish(big, (70, 70)), "mask.png")

    # Selection rectangle fill: a light veil with bright dashed lines on the tile's top and
    # left edges (a dark shadow line beside each keeps them visible on light pictures).
    # The tile is 50 x 50 points, so the default 200 x 150-point rectangle shows a 4 x 3 grid.
    tile = Image.new("RGBA", (100, 100), (255, 255, 255, 44))
    d = ImageDraw.Draw(tile)
    for k in range(0, 100, 10):
        d.rectangle([k, 0, k + 5, 1], fill=(255, 255, 255, 230))
        d.rectangle([0, k, 1, k + 5], fill=(255, 255, 255, 230))
        d.rectangle([k, 2, k + 5, 2], fill=(0, 40, 110, 110))
        d.rectangle([2, k, 2, k + 5], fill=(0, 40, 110, 110))
    save(tile, "photo_cropper_rect@2x.png")

    # Brush list pictures: a brush tip drawing a stroke, blue (background) and red (foreground).
    for name, colour in (("ScribbleTip4Gus.png", (30, 80, 240)), ("ScribbleTip2Gus.png", (230, 36, 36))):
        big = canvas((48, 48))
        d = ImageDraw.Draw(big)
        pts = [(s(6 + t * 1.3), s(36 - 6 * math.sin(t / 3.2))) for t in range(0, 22)]
        d.line(pts, fill=colour + (255,), width=int(s(4)), joint="curve")
        # The brush: a handle and a ferrule, at a slant, tip at the stroke's end.
        tip = pts[-1]
        ang = math.radians(-50)
        ux, uy = math.cos(ang), math.sin(ang)
        px, py = -uy, ux

        def quad(a, b, half):
            return [(tip[0] + ux * s(a) + px * s(half), tip[1] + uy * s(a) + py * s(half)),
                    (tip[0] + ux * s(b) + px * s(half), tip[1] + uy * s(b) + py * s(half)),
                    (tip[0] + ux * s(b) - px * s(half), tip[1] + uy * s(b) - py * s(half)),
                    (tip[0] + ux * s(a) - px * s(half), tip[1] + uy * s(a) - py * s(half))]
        d.polygon([tip] + quad(7, 7, 3)[:2] + quad(7, 7, -3)[:1], fill=colour + (255,))
        d.polygon(quad(6, 14, 3.2), fill=(176, 182, 192, 255))
        d.polygon(quad(14, 34, 3.6), fill=(132, 84, 44, 255))
        save(finish(big, (48, 48)), name)

    # Filter strip thumbnails: the astronaut's portrait in seven looks.
    head = source("astronaut.png").crop((140, 10, 320, 190)).resize((120, 120), Image.LANCZOS)
    looks = [head, head.convert("L").convert("RGB"), duotone(head, *TONES[0][1:]),
             grade(head, warm=-0.12, bright=1.02), grade(head, warm=0.12, sat=1.1),
             grade(head, sat=1.45, contrast=1.15), grade(head, contrast=0.75, sat=0.6, bright=1.12)]
    for k, im in enumerate(looks):
        save(im, f"face{k}.jpg")

    # Sliding list and grid pictures.
    save(rounded_gradient((300, 60), 8, (255, 255, 255), (240, 244, 250), border=(200, 210, 224), highlight=False),
         "ipad-list-element.png")
    save(rounded_gradient((300, 60), 8, (96, 170, 228), (48, 118, 196), border=(36, 96, 168)),
         "ipad-list-item-selected.png")
    save(rounded_gradient((300, 60), 8, (40, 96, 166), (26, 70, 130), border=(20, 56, 110), highlight=False),
         "tabbar.png")
    for name, colour in (("refresh.png", (56, 132, 214)), ("refresh_h.png", (28, 84, 150))):
        big = canvas((68, 68))
        d = ImageDraw.Draw(big)
        d.ellipse([s(2), s(2), s(66), s(66)], fill=colour + (255,))
        c, r = s(34), s(17)
        for start in (200, 20):  # two arcs with arrow heads: the usual "refresh" glyph
            d.arc([c - r, c - r, c + r, c + r], start, start + 140, fill=(255, 255, 255, 255), width=int(s(4)))
            a = math.radians(start + 140)
            hx, hy = c + r * math.cos(a), c + r * math.sin(a)
            tx, ty = -math.sin(a), math.cos(a)  # direction of travel
            nx, ny = math.cos(a), math.sin(a)
            d.polygon([(hx + tx * s(7), hy + ty * s(7)), (hx + nx * s(6), hy + ny * s(6)),
                       (hx - nx * s(6), hy - ny * s(6))], fill=(255, 255, 255, 255))
        save(finish(big, (68, 68)), name)
    big = canvas((12, 20))
    ImageDraw.Draw(big).line([(s(2), s(2)), (s(9), s(10)), (s(2), s(18))], fill=(150, 156, 166, 255),
                             width=int(s(2.5)), joint="curve")
    save(finish(big, (12, 20)), "arrow.png")
    big = canvas((40, 40))
    d = ImageDraw.Draw(big)
    for k in range(12):  # twelve strokes fading round the circle
        a = math.radians(k * 30)
        alpha = int(50 + 205 * k / 11)
        d.line([(s(20 + 9 * math.cos(a)), s(20 + 9 * math.sin(a))),
                (s(20 + 17 * math.cos(a)), s(20 + 17 * math.sin(a)))],
               fill=(110, 120, 136, alpha), width=int(s(3.5)))
    save(finish(big, (40, 40)), "grid-cell-spinner.png")

    # Share screen row backgrounds (drawn stretched over 200 x 48-point buttons).
    for name, top, bottom in (("bj_btn.png", (112, 182, 236), (58, 132, 204)),
                              ("xg_btn.png", (240, 112, 104), (204, 58, 52)),
                              ("xc_btn.png", (106, 200, 116), (52, 152, 70)),
                              ("xp_btn.png", (252, 182, 70), (228, 132, 12)),
                              ("xc_btn1.png", (86, 196, 200), (30, 146, 156))):
        save(rounded_gradient((400, 96), 14, top, bottom, border=tuple(int(c * 0.8) for c in bottom),
                              border_width=2), name)

    # Share row icons, 30 x 30 points: plain glyphs, no network's own mark.
    white = (255, 255, 255, 255)
    big, d = icon_badge(30, (70, 130, 210))  # album: a framed landscape
    d.rounded_rectangle([s(5), s(8), s(25), s(23)], radius=s(2), outline=white, width=int(s(2)))
    d.polygon([(s(7), s(21)), (s(13), s(13)), (s(17), s(18)), (s(20), s(15)), (s(24), s(21))], fill=white)
    d.ellipse([s(18), s(10), s(22), s(14)], fill=white)
    save(finish(big, (30, 30)), "album.png")
    big, d = icon_badge(30, (238, 150, 20))  # rate: a star
    draw_star(d, s(15), s(15.8), s(11), s(4.6), white)
    save(finish(big, (30, 30)), "rate.png")
    big, d = icon_badge(30, (120, 110, 200))  # feedback: an envelope
    d.rectangle([s(5), s(9), s(25), s(22)], outline=white, width=int(s(2)))
    d.line([(s(5), s(9)), (s(15), s(17)), (s(25), s(9))], fill=white, width=int(s(2)))
    save(finish(big, (30, 30)), "feedback.png")
    big, d = icon_badge(30, (40, 150, 230))  # more apps: a grid of tiles
    for gx in (0, 1):
        for gy in (0, 1):
            d.rounded_rectangle([s(7 + gx * 9), s(7 + gy * 9), s(14 + gx * 9), s(14 + gy * 9)], radius=s(1.5), fill=white)
    save(finish(big, (30, 30)), "appstore.png")
    for name, colour, double in (("SHKSinaWeibo_icon.png", (224, 60, 50), False),
                                 ("Sharing-FollowMe-Facebook.png", (60, 90, 160), False),
                                 ("mini_icon_qqweibo.png", (40, 140, 220), False),
                                 ("Sharing-FollowMe-Twitter.png", (60, 170, 230), False),
                                 ("mini_icon_weixin.png", (60, 180, 70), True)):
        big, d = icon_badge(30, colour)
        if double:
            speech_bubble(d, (s(4), s(6), s(19), s(18)), white)
            speech_bubble(d, (s(12), s(12), s(26), s(23)), (235, 245, 235, 255), tail_left=False)
        else:
            speech_bubble(d, (s(5), s(7), s(25), s(21)), white)
            for k in range(3):
                d.ellipse([s(9.5 + k * 4.5), s(13), s(11.5 + k * 4.5), s(15)], fill=colour + (255,))
        save(finish(big, (30, 30)), name)
    sample_gif(os.path.join(out_dir, "res6.gif"))
    made.append("res6.gif")
    return made


def sample_gif(path):
    """The sample GIF share's picture: a square sliding through a ring, three frames."""
    palette = [255, 255, 255, 86, 161, 217, 243, 152, 0] + [0, 0, 0] * 253
    frames = []
    for step in range(3):
        im = Image.new("P", (48, 48), 0)
        im.putpalette(palette)
        d = ImageDraw.Draw(im)
        d.ellipse([2, 2, 46, 46], outline=1, width=3)
        d.rectangle([8 + step * 12, 16, 23 + step * 12, 31], fill=2)
        frames.append(im)
    frames[0].save(path, "GIF", save_all=True, append_images=frames[1:], duration=400, loop=0)


# ---------------------------------------------------------------------------
# Intro pages

INTRO_SIZE = (640, 1136)

BOTTOM_ZH = ["前景图", "抠图", "修复", "背景图", "融合", "编辑"]
BOTTOM_EN = ["Front Pic", "Cut out", "Inpainting", "Back Pic", "Blend", "Edit"]
TOP_ZH = ["确定", "上一步", "帮助", "分享"]
TOP_EN = ["Done", "Redo", "Help", "Share"]

STEPS_ZH = [
    ("选择前景图", "点“前景图”，拍一张照片、从相册选取，或在“场景”里挑一张图片，再点“选定”。"),
    ("框住物体", "拖动和拉伸矩形框，把要抠出的物体框在里面，然后点“抠图”。"),
    ("修一修边缘", "点“修复”，用背景笔（蓝）涂掉多余的部分，用前景笔（红）补回缺的部分，再点“抠图”。"),
    ("放进新背景", "满意后点“确定”，再点“背景图”选一张背景，拖动、缩放抠出的物体到合适的位置。"),
    ("融合与分享", "点“融合”，物体就自然地融进背景。保存到相册，或分享给朋友吧！"),
]
STEPS_EN = [
    ("Pick a picture", "Tap \u201cFront Pic\u201d: take a photo, choose one from your album, or pick a "
                       "scene. Then tap \u201cSelected\u201d."),
    ("Frame the object", "Drag and stretch the rectangle until the object you want sits inside it, "
                         "then tap \u201cCut out\u201d."),
    ("Touch up the edges", "Tap \u201cInpainting\u201d: paint unwanted parts with the background "
                           "brush (blue), missing parts with the foreground brush (red), then tap "
                           "\u201cCut out\u201d again."),
    ("Place it", "Happy with the cut? Tap \u201cDone\u201d, choose a background with "
                 "\u201cBack Pic\u201d, then move and scale the piece."),
    ("Blend and share", "Tap \u201cBlend\u201d and the piece melts into the background. "
                        "Save it to your album or share it with friends!"),
]

# Which bar items each page points at: (bar, index).
STEP_MARKS = [[("bottom", 0)], [("bottom", 1)], [("bottom", 2), ("bottom", 1)],
              [("top", 0), ("bottom", 3)], [("bottom", 4), ("top", 3)]]


def wrap(draw, text, fnt, width, cjk):
    """Breaks text into lines no wider than `width`: by word for English, by character for Chinese."""
    lines, line = [], ""
    units = list(text) if cjk else text.split(" ")
    for u in units:
        trial = (line + u) if cjk else (u if not line else line + " " + u)
        if draw.textlength(trial, font=fnt) <= width or not line:
            line = trial
        else:
            lines.append(line)
            line = u
    if line:
        lines.append(line)
    # Keep closing punctuation off the start of a line.
    for k in range(1, len(lines)):
        while lines[k] and lines[k][0] in "，。！、：”）":
            lines[k - 1] += lines[k][0]
            lines[k] = lines[k][1:]
    return [l for l in lines if l]


def intro_pictures():
    """The pictures the intro pages show: a horse scene, its cut and the blends."""
    rng = random.Random(2024)
    size = (480, 360)
    sky = SKIES[0]
    horizon = size[1] * 0.55
    land = meadow(rng, size, sky, horizon)
    alpha = horse_alpha().resize((262, 215), Image.LANCZOS)
    pos = (110, 110)
    scene = land.copy()
    coat = (110, 62, 32)
    body = vertical_gradient(alpha.size, tuple(min(255, int(c * 1.18 + 12)) for c in coat),
                             tuple(int(c * 0.7) for c in coat))
    shadow = Image.new("L", size, 0)
    ImageDraw.Draw(shadow).ellipse([pos[0] + 26, pos[1] + 205, pos[0] + 236, pos[1] + 224], fill=150)
    scene = Image.composite(Image.new("RGB", size, (20, 30, 10)), scene, shadow.filter(ImageFilter.GaussianBlur(6)))
    scene.paste(body, pos, alpha)
    # The cut result: black outside the object, with a rough edge left to refine.
    full_alpha = Image.new("L", size, 0)
    full_alpha.paste(alpha, pos)
    rough = full_alpha.filter(ImageFilter.MaxFilter(9))
    cut = Image.composite(scene, Image.new("RGB", size, (0, 0, 0)), rough)
    piece = Image.new("RGBA", alpha.size)
    piece.paste(body, (0, 0), alpha)
    background = source("rocket.jpg").crop((80, 20, 560, 380)).resize(size, Image.LANCZOS)
    blended = background.copy()
    small = piece.resize((170, 140), Image.LANCZOS)
    glow = small.split()[3].filter(ImageFilter.GaussianBlur(1.2))
    blended.paste(grade(small.convert("RGB"), bright=0.8, warm=-0.05), (40, 200), glow)
    return scene, cut, piece, background, blended, (pos, alpha.size)


def draw_mock(page, step, pics, cjk):
    """A phone-screen sketch of the step: bars with the real captions, the work area."""
    scene, cut, piece, background, blended, (hpos, hsize) = pics
    W = 480
    H = 600
    ox, oy = 80, 232
    # Phone body with a soft shadow.
    shadow = Image.new("L", (INTRO_SIZE[0], INTRO_SIZE[1]), 0)
    ImageDraw.Draw(shadow).rounded_rectangle([ox - 18, oy - 14, ox + W + 18, oy + H + 30], radius=40, fill=90)
    page.paste((40, 60, 100), (0, 0), shadow.filter(ImageFilter.GaussianBlur(14)))
    d = ImageDraw.Draw(page)
    d.rounded_rectangle([ox - 16, oy - 20, ox + W + 16, oy + H + 20], radius=36, fill=(38, 44, 56))
    screen = Image.new("RGB", (W, H))
    screen.paste(dot_pattern((W, H), (238, 243, 249), (222, 230, 241), 32, 3), (0, 0))
    bar_h = 66
    screen.paste(bar_background((W, bar_h)), (0, 0))
    screen.paste(bar_background((W, bar_h)), (0, H - bar_h))
    sd = ImageDraw.Draw(screen)
    cap_font = font(17 if cjk else 14, cjk=cjk, bold=False)
    marks = STEP_MARKS[step]
    area = (0, bar_h, W, H - bar_h)

    def bar_items(labels, y0, which):
        n = len(labels)
        slot = W / n
        for k, text in enumerate(labels):
            cx = slot * k + slot / 2
            marked = (which, k) in marks
            if marked:
                sd.rounded_rectangle([cx - slot / 2 + 4, y0 + 5, cx + slot / 2 - 4, y0 + bar_h - 5], radius=10,
                                     fill=(255, 226, 120), outline=(240, 160, 20), width=2)
            # A small glyph above the caption.
            sd.rounded_rectangle([cx - 11, y0 + 11, cx + 11, y0 + 33], radius=5,
                                 outline=CAPTION_BLUE, width=2)
            tw = sd.textlength(text, font=cap_font)
            sd.text((cx - tw / 2, y0 + 38), text, font=cap_font, fill=CAPTION_BLUE)

    if step == 0:
        # The picture-source screen: the chosen scene shown, camera/album/scene at the bottom.
        labels = ["拍照", "相册", "场景"] if cjk else ["Camera", "Album", "Scene"]
        marks = [("bottom", 2)]
        title = "前景图" if cjk else "Foreground"
        tf = font(24, cjk=cjk, bold=True)
        sd.text(((W - sd.textlength(title, font=tf)) / 2, 18), title, font=tf, fill=(0, 0, 255))
        sel = "选定" if cjk else "Selected"
        sd.rounded_rectangle([W - 120, 12, W - 12, 54], radius=10, fill=(255, 226, 120), outline=(240, 160, 20), width=2)
        sd.text((W - 66 - sd.textlength(sel, font=cap_font) / 2, 22), sel, font=cap_font, fill=CAPTION_BLUE)
        n = 3
        slot = W / n
        for k, text in enumerate(labels):
            cx = slot * k + slot / 2
            y0 = H - bar_h
            if ("bottom", k) in marks:
                sd.rounded_rectangle([cx - slot / 2 + 8, y0 + 5, cx + slot / 2 - 8, y0 + bar_h - 5], radius=10,
                                     fill=(255, 226, 120), outline=(240, 160, 20), width=2)
            sd.rounded_rectangle([cx - 11, y0 + 11, cx + 11, y0 + 33], radius=5, outline=CAPTION_BLUE, width=2)
            sd.text((cx - sd.textlength(text, font=cap_font) / 2, y0 + 38), text, font=cap_font, fill=CAPTION_BLUE)
        shown = scene
    else:
        bar_items(TOP_ZH if cjk else TOP_EN, 0, "top")
        bar_items(BOTTOM_ZH if cjk else BOTTOM_EN, H - bar_h, "bottom")
        shown = [None, scene, cut, background, blended][step]
    # The work area: the picture fitted in.
    aw, ah = area[2] - area[0], area[3] - area[1]
    scale = min(aw / shown.size[0], ah / shown.size[1])
    pw, ph = int(shown.size[0] * scale), int(shown.size[1] * scale)
    px, py = (aw - pw) // 2, area[1] + (ah - ph) // 2
    screen.paste(shown.resize((pw, ph), Image.LANCZOS), (px, py))
    k = scale

    def to_screen(x, y):
        return px + x * k, py + y * k

    if step == 1:
        # The selection rectangle around the horse, with its handles.
        x0, y0 = to_screen(hpos[0] - 14, hpos[1] - 12)
        x1, y1 = to_screen(hpos[0] + hsize[0] + 14, hpos[1] + hsize[1] + 12)
        veil = Image.new("RGBA", (W, H), (0, 0, 0, 0))
        ImageDraw.Draw(veil).rectangle([x0, y0, x1, y1], fill=(255, 255, 255, 50))
        screen.paste(veil, (0, 0), veil)
        for xa, ya, xb, yb in ((x0, y0, x1, y0), (x1, y0, x1, y1), (x0, y1, x1, y1), (x0, y0, x0, y1)):
            length = math.hypot(xb - xa, yb - ya)
            steps = int(length // 12)
            for t in range(steps):
                fa, fb = t * 12 / length, min(1, (t * 12 + 7) / length)
                sd.line([(xa + (xb - xa) * fa, ya + (yb - ya) * fa), (xa + (xb - xa) * fb, ya + (yb - ya) * fb)],
                        fill=(255, 255, 255), width=3)
        for hx, hy in ((x0, y0), (x1, y0), (x0, y1), (x1, y1), ((x0 + x1) / 2, y0), ((x0 + x1) / 2, y1),
                       (x0, (y0 + y1) / 2), (x1, (y0 + y1) / 2)):
            sd.ellipse([hx - 7, hy - 7, hx + 7, hy + 7], fill=(255, 255, 255), outline=(40, 110, 230), width=3)
    elif step == 2:
        # Brush strokes: blue over leftover grass, red on the horse.
        blue = [to_screen(hpos[0] + 20 + t * 9, hpos[1] + 232 - 5 * math.sin(t / 2.0)) for t in range(22)]
        red = [to_screen(hpos[0] + 150 + t * 6, hpos[1] + 70 + 4 * math.sin(t / 1.7)) for t in range(14)]
        for pts, col in ((blue, (0, 0, 255)), (red, (255, 0, 0))):
            for x, y in pts:
                sd.ellipse([x - 4, y - 4, x + 4, y + 4], fill=col)
        # The brush list, as it pops up.
        lx, ly = 70, bar_h + 10
        sd.rounded_rectangle([lx, ly, W - 70, ly + 112], radius=14, fill=(255, 255, 255), outline=(190, 200, 215), width=2)
        lf = font(20, cjk=cjk)
        rows = [("背景笔", (30, 80, 240)), ("前景笔", (230, 36, 36))] if cjk else \
            [("Background brush", (30, 80, 240)), ("Foreground brush", (230, 36, 36))]
        for r, (text, col) in enumerate(rows):
            y = ly + 8 + r * 52
            sd.ellipse([lx + 20, y + 8, lx + 46, y + 34], fill=col)
            sd.text((lx + 62, y + 9), text, font=lf, fill=(220, 30, 30))
            if r == 0:
                sd.line([(lx + 12, y + 48), (W - 82, y + 48)], fill=(225, 230, 238), width=2)
    elif step == 3:
        # The lifted piece on the new background, with its resize handles and a move hint.
        pw2 = int(150 * k * 1.4)
        ph2 = int(pw2 * piece.size[1] / piece.size[0])
        small = piece.resize((pw2, ph2), Image.LANCZOS)
        bx, by = int(px + pw * 0.12), int(py + ph * 0.42)
        screen.paste(small, (bx, by), small)
        sd.rectangle([bx - 4, by - 4, bx + pw2 + 4, by + ph2 + 4], outline=(255, 255, 255), width=2)
        for hx, hy in ((bx - 4, by - 4), (bx + pw2 + 4, by - 4), (bx - 4, by + ph2 + 4), (bx + pw2 + 4, by + ph2 + 4)):
            sd.ellipse([hx - 7, hy - 7, hx + 7, hy + 7], fill=(255, 255, 255), outline=(40, 110, 230), width=3)
        ax, ay = bx + pw2 + 30, by + ph2 / 2
        sd.line([(ax, ay), (ax + 70, ay - 40)], fill=(255, 255, 255), width=5)
        sd.polygon([(ax + 82, ay - 47), (ax + 58, ay - 45), (ax + 72, ay - 25)], fill=(255, 255, 255))
    elif step == 4:
        # Save and share badges over the result.
        for j, (icon, colour) in enumerate((("album", (70, 130, 210)), ("share", (60, 180, 70)))):
            cx, cy = W - 70 - j * 80, area[3] - 60
            sd.ellipse([cx - 30, cy - 30, cx + 30, cy + 30], fill=colour, outline=(255, 255, 255), width=3)
            if icon == "album":
                sd.rectangle([cx - 14, cy - 10, cx + 14, cy + 12], outline=(255, 255, 255), width=3)
                sd.polygon([(cx - 11, cy + 10), (cx - 2, cy - 2), (cx + 4, cy + 5), (cx + 11, cy + 10)], fill=(255, 255, 255))
            else:
                pts = [(cx - 12, cy), (cx + 10, cy - 12), (cx + 10, cy + 12)]
                sd.line([pts[0], pts[1]], fill=(255, 255, 255), width=3)
                sd.line([pts[0], pts[2]], fill=(255, 255, 255), width=3)
                for x, y in pts:
                    sd.ellipse([x - 6, y - 6, x + 6, y + 6], fill=(255, 255, 255))
    # Rounded screen corners.
    mask = Image.new("L", (W * SS, H * SS), 0)
    ImageDraw.Draw(mask).rounded_rectangle([0, 0, W * SS - 1, H * SS - 1], radius=22 * SS, fill=255)
    page.paste(screen, (ox, oy), mask.resize((W, H), Image.LANCZOS))


def centred_text(d, cx, cy, text, fnt, fill):
    """Draws one line of text centred on (cx, cy)."""
    d.text((cx, cy), text, font=fnt, fill=fill, anchor="mm")


def intro_page(step, cjk, pics):
    page = vertical_gradient(INTRO_SIZE, (214, 234, 252), (255, 255, 255))
    d = ImageDraw.Draw(page)
    # Step badge and heading.
    title, text = (STEPS_ZH if cjk else STEPS_EN)[step]
    d.ellipse([278, 32, 362, 116], fill=(56, 132, 214), outline=(255, 255, 255), width=5)
    nf = font(50, bold=True)
    num = str(step + 1)
    centred_text(d, 320, 74, num, nf, (255, 255, 255))
    tf = font(46 if cjk else 42, cjk=cjk, bold=True)
    centred_text(d, 320, 158, title, tf, (28, 52, 92))
    draw_mock(page, step, pics, cjk)
    d = ImageDraw.Draw(page)
    bf = font(31 if cjk else 27, cjk=cjk)
    lines = wrap(d, text, bf, 560, cjk)
    line_h = 46 if cjk else 40
    if len(lines) > 4:
        sys.exit(f"make-resources: intro text of step {step + 1} needs {len(lines)} lines")
    y = 980 - (len(lines) - 1) * line_h / 2
    for line in lines:
        centred_text(d, 320, y, line, bf, (50, 60, 78))
        y += line_h
    # Page dots.
    for k in range(5):
        cx = 320 + (k - 2) * 30
        colour = (56, 132, 214) if k == step else (190, 204, 222)
        d.ellipse([cx - 7, 1100 - 7, cx + 7, 1100 + 7], fill=colour)
    return page


def make_intro(out_dir):
    pics = intro_pictures()
    made = []
    for step in range(5):
        for cjk, name in ((True, f"{step + 1}.png"), (False, f"{(step + 1) * 111}.png")):
            page = intro_page(step, cjk, pics)
            page.save(os.path.join(out_dir, name), "PNG", optimize=True)
            made.append(name)
            # The first-run guide names its English pages 111, 112, ... 115.
            if not cjk and step > 0:
                alias = f"{111 + step}.png"
                page.save(os.path.join(out_dir, alias), "PNG", optimize=True)
                made.append(alias)
    return made


# ---------------------------------------------------------------------------
# Licence notes

def write_licenses(out_dir, scenes, ui_names, intro_names):
    lines = [
        "# Pictures: sources and licences",
        "",
        "Made by `scripts/make-resources.py` from photos that Debian packages ship: the sample",
        "photos of scikit-image (python3-skimage; the package is BSD-3-Clause, Copyright 2009-2018 the",
        "scikit-image team, and each photo's own licence is the one scikit-image's documentation of",
        "its data functions gives) and the photo wallpapers of desktop packages (licence and credit as",
        "the package's copyright file gives them, or the wallpaper's own metadata where it names its",
        "own licence). A picture made from a photo keeps that photo's licence: the scenes from GPL-2+",
        "photos are GPL-2+, those from LGPL-3 photos LGPL-3, those from CC-BY-SA photos CC-BY-SA",
        "(same version), and the credit and copyright holder below go with each.",
        "",
        "| photo | package, file | credit | copyright holder | licence |",
        "|---|---|---|---|---|",
    ]
    used = {src for sc in scenes for src in sc.sources} | {"astronaut.png", "rocket.jpg", "horse.png", "grass.png"}
    for name, photo in SOURCES.items():
        if name in used:
            lines.append(f"| {name} | {photo.package}, `{photo.path}` | {photo.credit} | {photo.holder} | {photo.licence} |")
    lines += [
        "",
        "Everything else (bar and button backgrounds, patterns, masks, icons, the landscape",
        "drawings around the horse, the intro pages' layout) is drawn by the script itself from",
        "no outside artwork. The icons are plain glyphs, not any network's own mark. Text on the",
        "intro pages is rendered with WenQuanYi Micro Hei (Debian fonts-wqy-microhei: Apache-2.0 or",
        "GPL-3+ with font exception) and DejaVu Sans (fonts-dejavu-core: Bitstream Vera licence);",
        "the pictures carry rendered text only, no font files.",
        "",
        "## Scene pictures",
        "",
        "Each scene's thumbnail (`s` + name, 0-based: `slogo0.jpg` belongs to `logo1.jpg`) is a",
        f"square of the picture around its subject scaled to {THUMB_SIZE} x {THUMB_SIZE} pixels. All are JPEG,",
        f"quality {JPEG_QUALITY}. Crops are in source pixels (x0,y0-x1,y1).",
        "",
        "| picture | size | from | what was done |",
        "|---|---|---|---|",
    ]
    for sc in scenes:
        lines.append(f"| {sc.name} | {sc.image.size[0]}x{sc.image.size[1]} | {', '.join(sc.sources)} | {sc.made} |")
    lines += [
        "",
        "## Drawn pictures",
        "",
        "Derived from the photos as well:",
        "",
        "| pictures | from | what was done |",
        "|---|---|---|",
        "| " + ", ".join(n for n in ui_names if n.startswith("face"))
        + " | astronaut.png | crop 140,10-320,190 in seven colour looks |",
        "| " + ", ".join(intro_names) + " | horse.png, grass.png, rocket.jpg | intro pages, 640 x 1136 pixels: "
        "horse.png and grass.png in a drawn landscape, rocket.jpg as the background |",
        "",
        "Drawn from nothing:",
        "",
        ", ".join(f"`{n}`" for n in ui_names if not n.startswith("face")),
        "",
    ]
    with open(os.path.join(out_dir, "LICENSES.md"), "w", encoding="utf-8") as f:
        f.write("\n".join(lines))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--out", default=os.path.join(REPO, "resources"))
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    scenes = make_scenes(args.out)
    ui_names = make_ui(args.out)
    ui_names += make_bar_icons(args.out)
    intro_names = make_intro(args.out)
    write_licenses(args.out, scenes, ui_names, intro_names)
    total = sum(os.path.getsize(os.path.join(args.out, f)) for f in os.listdir(args.out)
                if os.path.isfile(os.path.join(args.out, f)))
    print(f"make-resources: {len(scenes)} scenes, {len(ui_names)} screen pictures, "
          f"{len(intro_names)} intro pages; folder {total / 1e6:.1f} MB")


if __name__ == "__main__":
    main()
