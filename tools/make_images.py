#!/usr/bin/python3
"""Draws every picture the game ships into assets/images/ (and assets/Icon-152.png).

Needs only Debian's python3-pil. Run from anywhere:

    /usr/bin/python3 tools/make_images.py            # all pictures
    /usr/bin/python3 tools/make_images.py logo heart # only those whose name contains a word

Each picture is drawn at a multiple of its final size (supersampling) and scaled
down at the end, which gives smooth edges without relying on PIL's aliased shape
drawing. Coordinates below are always in final pixels; Pic scales them.

The look: the Quibbly palette (blue 73,100,216; orange 255,102,45; green
139,197,63; purplish blue 205,217,247), glossy rounded shapes with a darker rim,
a white highlight on the upper half and a soft drop shadow, and Amatic SC Bold for
every word. Pictures that lie over something else keep a transparent background;
the two backgrounds are JPEG.
"""

import math
import os
import random
import sys

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ASSETS = os.path.join(ROOT, "assets")
IMAGES = os.path.join(ASSETS, "images")
TITLE_FONT = os.path.join(ASSETS, "fonts", "AmaticSC-Bold.ttf")

# Palette (the game's named colours).
BLUE = (73, 100, 216)
ORANGE = (255, 102, 45)
GREEN = (139, 197, 63)
PURPLISHBLUE = (205, 217, 247)
HEART_RED = (232, 48, 72)
GOLD = (255, 196, 40)
DARKGRAY = (64, 64, 64)
GRAY = (128, 128, 128)
WHITE = (255, 255, 255)
CROSS_RED = (236, 70, 70)


def lighter(c, f):
    return tuple(min(255, int(round(v + (255 - v) * f))) for v in c[:3])


def darker(c, f):
    return tuple(max(0, int(round(v * (1 - f)))) for v in c[:3])


def mixc(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


def rgba(c, a=255):
    return (c[0], c[1], c[2], int(a))


class Pic:
    """A supersampled RGBA canvas; every coordinate is given in final pixels."""

    def __init__(self, w, h, ss=4, bg=(0, 0, 0, 0)):
        self.w, self.h, self.ss = w, h, ss
        self.size = (w * ss, h * ss)
        self.im = Image.new("RGBA", self.size, bg)

    def s(self, v):
        return v * self.ss

    def box(self, b):
        return [v * self.ss for v in b]

    def pts(self, pts):
        return [(x * self.ss, y * self.ss) for x, y in pts]

    def mask(self):
        return Image.new("L", self.size, 0)

    def over(self, layer):
        self.im = Image.alpha_composite(self.im, layer)

    def final(self):
        return self.im.resize((self.w, self.h), Image.LANCZOS)


# ---------------------------------------------------------------- masks

def m_rrect(p, box, r):
    m = p.mask()
    ImageDraw.Draw(m).rounded_rectangle(p.box(box), radius=p.s(r), fill=255)
    return m


def m_ellipse(p, box):
    m = p.mask()
    ImageDraw.Draw(m).ellipse(p.box(box), fill=255)
    return m


def m_circle(p, cx, cy, r):
    return m_ellipse(p, (cx - r, cy - r, cx + r, cy + r))


def m_poly(p, pts):
    m = p.mask()
    ImageDraw.Draw(m).polygon(p.pts(pts), fill=255)
    return m


def m_lines(p, pts, width):
    """A polyline with round caps and joints."""
    m = p.mask()
    d = ImageDraw.Draw(m)
    sp = p.pts(pts)
    w = p.s(width)
    d.line(sp, fill=255, width=int(w), joint="curve")
    for x, y in sp:
        d.ellipse((x - w / 2, y - w / 2, x + w / 2, y + w / 2), fill=255)
    return m


def m_arc(p, box, start, end, width):
    m = p.mask()
    ImageDraw.Draw(m).arc(p.box(box), start, end, fill=255, width=int(p.s(width)))
    return m


def heart_points(cx, cy, w, h, n=200):
    pts = []
    for i in range(n):
        t = 2 * math.pi * i / n
        x = 16 * math.sin(t) ** 3
        y = 13 * math.cos(t) - 5 * math.cos(2 * t) - 2 * math.cos(3 * t) - math.cos(4 * t)
        pts.append((x, -y))
    xs = [q[0] for q in pts]
    ys = [q[1] for q in pts]
    x0, x1, y0, y1 = min(xs), max(xs), min(ys), max(ys)
    return [(cx + (x - (x0 + x1) / 2) / (x1 - x0) * w, cy + (y - (y0 + y1) / 2) / (y1 - y0) * h) for x, y in pts]


def m_heart(p, cx, cy, w, h):
    return m_poly(p, heart_points(cx, cy, w, h))


def star_points(cx, cy, ro, ri, n=5, rot=-90):
    pts = []
    for i in range(2 * n):
        a = math.radians(rot + i * 180 / n)
        r = ro if i % 2 == 0 else ri
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def m_star(p, cx, cy, ro, ri, n=5, rot=-90):
    return m_poly(p, star_points(cx, cy, ro, ri, n, rot))


_fonts = {}


def font(size):
    key = int(size)
    if key not in _fonts:
        _fonts[key] = ImageFont.truetype(TITLE_FONT, key)
    return _fonts[key]


def text_size(p, text, size):
    f = font(p.s(size))
    b = f.getbbox(text)
    return (b[2] - b[0]) / p.ss, (b[3] - b[1]) / p.ss


def m_text(p, text, size, cx, cy, align="center", stroke=0):
    """Text whose inked box is centred on (cx, cy); align 'left' puts its left edge at cx."""
    m = p.mask()
    f = font(p.s(size))
    d = ImageDraw.Draw(m)
    b = d.textbbox((0, 0), text, font=f, stroke_width=int(p.s(stroke)))
    tw, th = b[2] - b[0], b[3] - b[1]
    x = p.s(cx) - (tw / 2 if align == "center" else 0) - b[0]
    y = p.s(cy) - th / 2 - b[1]
    d.text((x, y), text, font=f, fill=255, stroke_width=int(p.s(stroke)), stroke_fill=255)
    return m


def union(*ms):
    out = ms[0]
    for m in ms[1:]:
        out = ImageChops.lighter(out, m)
    return out


def intersect(a, b):
    return ImageChops.multiply(a, b)


def subtract(a, b):
    return ImageChops.subtract(a, b)


def scale_mask(m, f):
    return m.point(lambda v: int(v * f))


def blur(m, r):
    return m.filter(ImageFilter.GaussianBlur(r))


def shift(m, dx, dy):
    return ImageChops.offset(m, int(dx), int(dy))


# ---------------------------------------------------------------- paint

def grad_v(p, y0, y1, c0, c1, a0=255, a1=255):
    """A vertical gradient over the whole canvas width, constant outside y0..y1."""
    strip = Image.new("RGBA", (1, 256))
    for i in range(256):
        t = i / 255
        c = mixc(c0, c1, t)
        strip.putpixel((0, i), (c[0], c[1], c[2], int(a0 + (a1 - a0) * t)))
    h = max(1, int(p.s(y1 - y0)))
    g = strip.resize((p.size[0], h), Image.BILINEAR)
    out = Image.new("RGBA", p.size, rgba(c0, a0))
    bottom = Image.new("RGBA", (p.size[0], max(0, p.size[1] - int(p.s(y1)))), rgba(c1, a1))
    out.paste(g, (0, int(p.s(y0))))
    if bottom.size[1] > 0:
        out.paste(bottom, (0, int(p.s(y1))))
    return out


def grad_radial(p, cx, cy, r, c0, c1, a0=255, a1=255):
    """A radial gradient from c0 at the centre to c1 at radius r and beyond."""
    # PIL's radial gradient is 0 at the centre and reaches 255 only in the corners (radius
    # 128 * sqrt 2); stretch it so that 255 is reached at radius 128, the rim of the square.
    base = Image.radial_gradient("L").point(lambda v: min(255, int(v * math.sqrt(2) + 0.5)))
    size = int(p.s(2 * r))
    t = base.resize((size, size), Image.BILINEAR)
    full = Image.new("L", p.size, 255)
    full.paste(t, (int(p.s(cx - r)), int(p.s(cy - r))))
    c0l = Image.new("RGBA", p.size, rgba(c0, a0))
    c1l = Image.new("RGBA", p.size, rgba(c1, a1))
    return Image.composite(c1l, c0l, full)


def paint(p, mask, fill, alpha=1.0):
    """Lays colour or an RGBA image over the canvas through the mask."""
    if isinstance(fill, tuple):
        layer = Image.new("RGBA", p.size, rgba(fill, fill[3] if len(fill) > 3 else 255))
    else:
        layer = fill
    a = layer.getchannel("A")
    a = ImageChops.multiply(a, mask)
    if alpha != 1.0:
        a = scale_mask(a, alpha)
    layer = layer.copy()
    layer.putalpha(a)
    p.over(layer)


def drop_shadow(p, mask, dx=0, dy=3, radius=4, alpha=0.35, color=(0, 0, 0)):
    sh = blur(shift(mask, p.s(dx), p.s(dy)), p.s(radius))
    paint(p, sh, color, alpha)


def glow(p, mask, radius, alpha, color=WHITE):
    paint(p, blur(mask, p.s(radius)), color, alpha)


def gloss(p, body_mask, top, bottom, alpha=0.55):
    """White highlight fading downwards over the upper part of a shape."""
    g = grad_v(p, top, bottom, WHITE, WHITE, int(255 * alpha), 0)
    band = m_rrect(p, (0, top, p.w, bottom), 0)
    paint(p, intersect(body_mask, band), g)


def glossy_shape(p, mask, inner_mask, top, bottom, color, rim=None, shadow=True, gloss_alpha=0.55,
                 gloss_bottom=None, shade=0.22):
    """The house style for a solid shape: shadow, darker rim, gradient body, highlight."""
    if shadow:
        drop_shadow(p, mask, dy=(bottom - top) * 0.05 + 1, radius=(bottom - top) * 0.06 + 1, alpha=0.35)
    paint(p, mask, rim or darker(color, 0.3))
    paint(p, inner_mask, grad_v(p, top, bottom, lighter(color, 0.25), darker(color, shade)))
    # A lighter line along the lower inner edge reads as reflected light.
    gloss(p, inner_mask, top, gloss_bottom if gloss_bottom is not None else top + (bottom - top) * 0.55, gloss_alpha)


def glossy_rrect(p, box, r, color, rim_w=None, **kw):
    x0, y0, x1, y1 = box
    h = y1 - y0
    rw = rim_w if rim_w is not None else max(1.5, h * 0.045)
    outer = m_rrect(p, box, r)
    inner = m_rrect(p, (x0 + rw, y0 + rw, x1 - rw, y1 - rw), max(0, r - rw))
    kw.setdefault("gloss_bottom", y0 + h * 0.52)
    glossy_shape(p, outer, inner, y0, y1, color, **kw)
    return outer, inner


def glossy_circle(p, cx, cy, r, color, rim_w=None, **kw):
    rw = rim_w if rim_w is not None else r * 0.07
    outer = m_circle(p, cx, cy, r)
    inner = m_circle(p, cx, cy, r - rw)
    # The highlight is an ellipse over the top half, inset from the rim.
    glossy_shape(p, outer, inner, cy - r, cy + r, color, gloss_alpha=0, **kw)
    hl = m_ellipse(p, (cx - r * 0.72, cy - r * 0.9, cx + r * 0.72, cy + r * 0.05))
    paint(p, intersect(hl, inner), grad_v(p, cy - r * 0.9, cy + r * 0.05, WHITE, WHITE, 150, 8))
    return outer, inner


def emboss_text(p, text, size, cx, cy, fill, outline=None, stroke=0, shadow=0.45, align="center",
                fill_bottom=None):
    """Title-font words with an outline, a soft shadow and an optional vertical gradient."""
    tm = m_text(p, text, size, cx, cy, align=align)
    om = m_text(p, text, size, cx, cy, align=align, stroke=stroke) if stroke else tm
    if shadow:
        drop_shadow(p, om, dy=size * 0.05, radius=size * 0.04, alpha=shadow)
    if outline is not None and stroke:
        paint(p, om, outline)
    if fill_bottom is not None:
        _, th = text_size(p, text, size)
        paint(p, tm, grad_v(p, cy - th / 2, cy + th / 2, fill, fill_bottom))
    else:
        paint(p, tm, fill)
    return tm


# ---------------------------------------------------------------- glyphs (as masks)

def g_check(p, cx, cy, s, width=0.15):
    return m_lines(p, [(cx - 0.30 * s, cy + 0.02 * s), (cx - 0.09 * s, cy + 0.23 * s),
                       (cx + 0.31 * s, cy - 0.22 * s)], width * s)


def g_cross(p, cx, cy, s, width=0.15):
    a = 0.22 * s
    return union(m_lines(p, [(cx - a, cy - a), (cx + a, cy + a)], width * s),
                 m_lines(p, [(cx - a, cy + a), (cx + a, cy - a)], width * s))


def g_person(p, cx, cy, s):
    """A head-and-shoulders silhouette in a box of size s centred on (cx, cy)."""
    head = m_circle(p, cx, cy - 0.2 * s, 0.19 * s)
    shoulders = m_ellipse(p, (cx - 0.36 * s, cy + 0.04 * s, cx + 0.36 * s, cy + 0.75 * s))
    clip = m_rrect(p, (cx - s, cy - s, cx + s, cy + 0.46 * s), 0)
    return union(head, intersect(shoulders, clip))


def g_speaker(p, cx, cy, s):
    body = m_rrect(p, (cx - 0.36 * s, cy - 0.13 * s, cx - 0.16 * s, cy + 0.13 * s), 0.03 * s)
    cone = m_poly(p, [(cx - 0.2 * s, cy - 0.13 * s), (cx + 0.02 * s, cy - 0.33 * s),
                      (cx + 0.02 * s, cy + 0.33 * s), (cx - 0.2 * s, cy + 0.13 * s)])
    return union(body, cone)


def g_waves(p, cx, cy, s):
    w1 = m_arc(p, (cx - 0.12 * s, cy - 0.2 * s, cx + 0.28 * s, cy + 0.2 * s), -50, 50, 0.07 * s)
    w2 = m_arc(p, (cx - 0.14 * s, cy - 0.36 * s, cx + 0.44 * s, cy + 0.36 * s), -50, 50, 0.07 * s)
    return union(w1, w2)


def g_note(p, cx, cy, s):
    """Two beamed eighth notes."""
    h1 = m_ellipse(p, (cx - 0.32 * s, cy + 0.12 * s, cx - 0.06 * s, cy + 0.32 * s))
    h2 = m_ellipse(p, (cx + 0.06 * s, cy + 0.04 * s, cx + 0.32 * s, cy + 0.24 * s))
    st1 = m_rrect(p, (cx - 0.13 * s, cy - 0.28 * s, cx - 0.06 * s, cy + 0.22 * s), 0)
    st2 = m_rrect(p, (cx + 0.25 * s, cy - 0.36 * s, cx + 0.32 * s, cy + 0.14 * s), 0)
    beam = m_poly(p, [(cx - 0.13 * s, cy - 0.28 * s), (cx + 0.32 * s, cy - 0.36 * s),
                      (cx + 0.32 * s, cy - 0.22 * s), (cx - 0.13 * s, cy - 0.14 * s)])
    return union(h1, h2, st1, st2, beam)


def g_trophy(p, cx, cy, s):
    cup = m_poly(p, [(cx - 0.26 * s, cy - 0.34 * s), (cx + 0.26 * s, cy - 0.34 * s),
                     (cx + 0.22 * s, cy - 0.02 * s), (cx - 0.22 * s, cy - 0.02 * s)])
    bowl = m_ellipse(p, (cx - 0.22 * s, cy - 0.2 * s, cx + 0.22 * s, cy + 0.16 * s))
    hl = m_arc(p, (cx - 0.4 * s, cy - 0.3 * s, cx - 0.1 * s, cy + 0.02 * s), 90, 270, 0.06 * s)
    hr = m_arc(p, (cx + 0.1 * s, cy - 0.3 * s, cx + 0.4 * s, cy + 0.02 * s), -90, 90, 0.06 * s)
    stem = m_rrect(p, (cx - 0.05 * s, cy + 0.1 * s, cx + 0.05 * s, cy + 0.28 * s), 0)
    base = m_rrect(p, (cx - 0.2 * s, cy + 0.26 * s, cx + 0.2 * s, cy + 0.38 * s), 0.03 * s)
    return union(cup, bowl, hl, hr, stem, base)


def g_podium(p, cx, cy, s):
    b1 = m_rrect(p, (cx - 0.12 * s, cy - 0.1 * s, cx + 0.12 * s, cy + 0.36 * s), 0.03 * s)
    b2 = m_rrect(p, (cx - 0.38 * s, cy + 0.04 * s, cx - 0.14 * s, cy + 0.36 * s), 0.03 * s)
    b3 = m_rrect(p, (cx + 0.14 * s, cy + 0.12 * s, cx + 0.38 * s, cy + 0.36 * s), 0.03 * s)
    st = m_star(p, cx, cy - 0.28 * s, 0.15 * s, 0.065 * s)
    return union(b1, b2, b3, st)


def g_share(p, cx, cy, s):
    a = (cx + 0.22 * s, cy - 0.24 * s)
    b = (cx - 0.22 * s, cy)
    c = (cx + 0.22 * s, cy + 0.24 * s)
    lines = union(m_lines(p, [a, b], 0.07 * s), m_lines(p, [b, c], 0.07 * s))
    dots = union(*[m_circle(p, q[0], q[1], 0.11 * s) for q in (a, b, c)])
    return union(lines, dots)


def g_bubbles(p, cx, cy, s):
    """Four overlapping rings: a generic game-network badge."""
    rings = []
    for dx, dy, r in ((-0.14, -0.12, 0.17), (0.15, -0.15, 0.14), (-0.12, 0.17, 0.14), (0.15, 0.14, 0.17)):
        x, y = cx + dx * s, cy + dy * s
        rings.append(subtract(m_circle(p, x, y, r * s), m_circle(p, x, y, r * s - 0.055 * s)))
    return union(*rings)


def g_arrow_left(p, cx, cy, s):
    head = m_lines(p, [(cx - 0.02 * s, cy - 0.26 * s), (cx - 0.28 * s, cy), (cx - 0.02 * s, cy + 0.26 * s)],
                   0.14 * s)
    shaft = m_lines(p, [(cx - 0.24 * s, cy), (cx + 0.28 * s, cy)], 0.14 * s)
    return union(head, shaft)


def g_envelope(p, cx, cy, w, h):
    body = m_rrect(p, (cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2), h * 0.1)
    return body


def g_slash(p, cx, cy, s, width=0.1):
    return m_lines(p, [(cx - 0.32 * s, cy + 0.32 * s), (cx + 0.32 * s, cy - 0.32 * s)], width * s)


# ---------------------------------------------------------------- composite pieces

def badge(p, cx, cy, r, color, glyph, glyph_color=WHITE, glyph_size=1.0, shadow=True):
    """A glossy round badge with a white glyph (check, cross, number, ...)."""
    _, inner = glossy_circle(p, cx, cy, r, color, shadow=shadow)
    gm = glyph(p, cx, cy, 2 * r * glyph_size)
    drop_shadow(p, gm, dy=r * 0.05, radius=r * 0.05, alpha=0.35, color=darker(color, 0.6))
    paint(p, gm, glyph_color)


def number_badge(p, cx, cy, r, color, n):
    glossy_circle(p, cx, cy, r, color)
    emboss_text(p, str(n), r * 1.5, cx, cy, WHITE, shadow=0.35)


def statement_bar(p, box, text=None, text_size=None, text_color=DARKGRAY, border=PURPLISHBLUE):
    """The rounded white bar behind a statement, as on the play screen."""
    x0, y0, x1, y1 = box
    r = (y1 - y0) * 0.3
    outer = m_rrect(p, box, r)
    drop_shadow(p, outer, dy=2, radius=3, alpha=0.18)
    paint(p, outer, lighter(border, 0.1) if border else WHITE)
    bw = max(1.5, (y1 - y0) * 0.05)
    inner = m_rrect(p, (x0 + bw, y0 + bw, x1 - bw, y1 - bw), r - bw)
    paint(p, inner, grad_v(p, y0, y1, WHITE, (246, 248, 255)))
    if text:
        ts = text_size or (y1 - y0) * 0.62
        paint(p, m_text(p, text, ts, x0 + (y1 - y0) * 0.35, (y0 + y1) / 2, align="left"), text_color)


def dither(img, seed):
    """Adds +-1 of noise per channel, which hides the banding of wide, gentle gradients."""
    rng = random.Random(seed)
    rgb = img.convert("RGB")
    n = rgb.size[0] * rgb.size[1]
    bands = [Image.frombytes("L", rgb.size, rng.randbytes(n)).point(lambda v: v * 3 // 256) for _ in range(3)]
    return ImageChops.add(rgb, Image.merge("RGB", bands), 1.0, -1)


def save(img, name, jpeg=False):
    path = os.path.join(IMAGES, name) if not name.startswith("/") else name
    os.makedirs(os.path.dirname(path), exist_ok=True)
    if jpeg:
        img.convert("RGB").save(path, "JPEG", quality=88, optimize=True, progressive=False)
    else:
        img.save(path, "PNG", optimize=True)
    print("wrote", os.path.relpath(path, ROOT), img.size)


# ---------------------------------------------------------------- backgrounds

def scatter_icons(p, rng, count, kinds, size_range, alpha_range, color, area=None, avoid=None):
    x0, y0, x1, y1 = area or (0, 0, p.w, p.h)
    for _ in range(count):
        s = rng.uniform(*size_range)
        x = rng.uniform(x0, x1)
        y = rng.uniform(y0, y1)
        if avoid and avoid(x, y):
            continue
        kind = rng.choice(kinds)
        if kind == "check":
            m = g_check(p, x, y, s, 0.16)
        elif kind == "cross":
            m = g_cross(p, x, y, s, 0.16)
        elif kind == "q":
            m = m_text(p, "?", s, x, y)
        elif kind == "heart":
            m = m_heart(p, x, y, s * 0.6, s * 0.52)
        elif kind == "star":
            m = m_star(p, x, y, s * 0.32, s * 0.14, rot=rng.uniform(-110, -70))
        else:
            m = m_circle(p, x, y, s / 2)
        paint(p, m, color, rng.uniform(*alpha_range))


def make_background():
    """Title and board screens: a sky-blue gradient with soft rays and floating quiz marks."""
    p = Pic(720, 1280, ss=2)
    paint(p, p.mask().point(lambda v: 255), grad_v(p, 0, 1280, (86, 118, 226), (176, 196, 246)))
    # Soft rays from behind the logo.
    cx, cy = 360, 300
    rays = p.mask()
    d = ImageDraw.Draw(rays)
    for i in range(18):
        a0 = math.radians(i * 20)
        a1 = math.radians(i * 20 + 9)
        R = 2000
        d.polygon([(p.s(cx), p.s(cy)), (p.s(cx + R * math.cos(a0)), p.s(cy + R * math.sin(a0))),
                   (p.s(cx + R * math.cos(a1)), p.s(cy + R * math.sin(a1)))], fill=255)
    fade = grad_radial(p, cx, cy, 900, WHITE, WHITE, 255, 0).getchannel("A")
    paint(p, intersect(blur(rays, p.s(3)), fade), WHITE, 0.10)
    paint(p, p.mask().point(lambda v: 255), grad_radial(p, cx, cy, 420, WHITE, WHITE, 90, 0))
    rng = random.Random(7)
    # Bokeh.
    for _ in range(26):
        r = rng.uniform(14, 60)
        paint(p, blur(m_circle(p, rng.uniform(0, 720), rng.uniform(0, 1280), r), p.s(r * 0.25)),
              WHITE, rng.uniform(0.05, 0.14))
    scatter_icons(p, rng, 60, ["check", "cross", "heart", "star"], (34, 80), (0.05, 0.11), WHITE)
    # A gentle darker floor so the buttons at the bottom stand out.
    paint(p, p.mask().point(lambda v: 255), grad_v(p, 900, 1280, BLUE, darker(BLUE, 0.2), 0, 90))
    return dither(p.final(), 1)


def make_background2():
    """Play, quiz-making and list screens: calm and light, so dark statement text reads well."""
    p = Pic(720, 1280, ss=2)
    paint(p, p.mask().point(lambda v: 255), grad_v(p, 0, 1280, (208, 219, 248), (240, 243, 252)))
    rng = random.Random(11)
    # A diagonal lattice of faint quiz marks.
    kinds = ["check", "cross", "heart"]
    step = 120
    for row in range(-1, 13):
        for col in range(-1, 8):
            x = col * step + (step / 2 if row % 2 else 0) + rng.uniform(-10, 10)
            y = row * step + rng.uniform(-10, 10)
            k = kinds[(row + col) % 3]
            s = 46
            if k == "check":
                m = g_check(p, x, y, s, 0.14)
            elif k == "cross":
                m = g_cross(p, x, y, s, 0.14)
            else:
                m = m_heart(p, x, y, s * 0.6, s * 0.52)
            paint(p, m, BLUE, 0.045)
    # Soft light in the upper middle, where the photo sits.
    paint(p, p.mask().point(lambda v: 255), grad_radial(p, 360, 380, 520, WHITE, WHITE, 150, 0))
    # Two flowing bands at the bottom.
    for i, (col, a, off) in enumerate(((PURPLISHBLUE, 0.9, 0), (lighter(BLUE, 0.55), 0.35, 40))):
        pts = [(0, 1280)]
        for x in range(0, 721, 10):
            pts.append((x, 1160 + off + 28 * math.sin(x / 720 * 2 * math.pi + i * 1.7)))
        pts.append((720, 1280))
        paint(p, m_poly(p, pts), col, a)
    return dither(p.final(), 2)


# ---------------------------------------------------------------- title screen

def title_button(w, h, color, label, icon):
    p = Pic(w, h)
    pad = 6
    box = (pad, pad * 0.6, w - pad, h - pad * 1.4)
    bh = box[3] - box[1]
    outer, inner = glossy_rrect(p, box, bh / 2, color, rim_w=bh * 0.06, rim=darker(color, 0.35))
    # White inner ring gives the sticker look of casual games.
    ring_o = m_rrect(p, (box[0] + bh * 0.09, box[1] + bh * 0.09, box[2] - bh * 0.09, box[3] - bh * 0.09),
                     bh / 2 - bh * 0.09)
    ring_i = m_rrect(p, (box[0] + bh * 0.125, box[1] + bh * 0.125, box[2] - bh * 0.125, box[3] - bh * 0.125),
                     bh / 2 - bh * 0.125)
    paint(p, subtract(ring_o, ring_i), WHITE, 0.35)
    # Icon in a white disc at the left.
    icx = box[0] + bh * 0.62
    icy = (box[1] + box[3]) / 2
    ir = bh * 0.34
    disc = m_circle(p, icx, icy, ir)
    drop_shadow(p, disc, dy=1.5, radius=2, alpha=0.3)
    paint(p, disc, WHITE)
    paint(p, icon(p, icx, icy, ir * 1.6), color)
    # Label centred in the space right of the icon.
    tx = (icx + ir + box[2] - bh * 0.35) / 2
    emboss_text(p, label, bh * 0.78, tx, icy + bh * 0.02, WHITE, outline=darker(color, 0.45),
                stroke=bh * 0.035, shadow=0.4, fill_bottom=(255, 250, 235))
    return p.final()


def g_two_people(p, cx, cy, s):
    a = g_person(p, cx - 0.17 * s, cy + 0.02 * s, s * 0.78)
    b = g_person(p, cx + 0.2 * s, cy - 0.06 * s, s * 0.85)
    return union(a, b)


def make_btn_friends():
    return title_button(516, 118, GREEN, "Friends", g_two_people)


def make_btn_celebrities():
    return title_button(516, 117, ORANGE, "Celebrities",
                        lambda p, cx, cy, s: m_star(p, cx, cy + 0.03 * s, 0.48 * s, 0.21 * s))


def make_btn_leaderboards():
    return title_button(410, 93, BLUE, "Leaderboards", g_podium)


def make_logo():
    w, h = 545, 548
    p = Pic(w, h)
    cx, cy = w / 2, h / 2 - 10
    bw, bh = 500, 300
    box = (cx - bw / 2, cy - bh / 2, cx + bw / 2, cy + bh / 2)
    bubble = union(m_rrect(p, box, 120),
                   m_poly(p, [(cx - 120, cy + bh / 2 - 30), (cx - 160, cy + bh / 2 + 80), (cx - 40, cy + bh / 2 - 20)]))
    drop_shadow(p, bubble, dy=10, radius=10, alpha=0.35)
    paint(p, bubble, darker(BLUE, 0.25))
    inner = union(m_rrect(p, (box[0] + 10, box[1] + 10, box[2] - 10, box[3] - 10), 110),
                  m_poly(p, [(cx - 116, cy + bh / 2 - 36), (cx - 146, cy + bh / 2 + 58), (cx - 52, cy + bh / 2 - 26)]))
    paint(p, inner, grad_v(p, box[1], box[3] + 60, WHITE, (222, 230, 252)))
    gloss(p, inner, box[1] + 10, cy - 30, 0.5)
    # The name.
    emboss_text(p, "Quibbly", 205, cx, cy - 8, ORANGE, outline=darker(ORANGE, 0.45), stroke=7, shadow=0.35,
                fill_bottom=(255, 150, 40))
    # Highlight on the letters.
    tm = m_text(p, "Quibbly", 205, cx, cy - 8)
    paint(p, intersect(tm, m_rrect(p, (0, 0, w, cy - 40), 0)), WHITE, 0.25)
    # Small marks around the bubble: two checks and a cross, as on the band.
    badge(p, box[2] - 96, box[1] - 4, 34, GREEN, g_check)
    badge(p, box[2] - 26, box[1] + 22, 34, GREEN, g_check)
    badge(p, box[0] + 36, box[1] + 10, 34, CROSS_RED, g_cross)
    # Sparkles.
    for sx, sy, r in ((box[0] + 90, box[3] + 50, 16), (box[2] - 60, box[3] + 38, 22), (box[2] - 10, box[3] - 10, 12)):
        st = m_star(p, sx, sy, r, r * 0.35, n=4)
        glow(p, st, 6, 0.6, (255, 240, 180))
        paint(p, st, GOLD)
    return p.final()


def make_band():
    """The band across the title screen: two checks and a cross on a ribbon."""
    w, h = 719, 82
    p = Pic(w, h)
    cy = h / 2
    # Ribbon with folded ends.
    for side in (-1, 1):
        ex = w / 2 + side * (w / 2 - 4)
        tail = m_poly(p, [(ex, cy - 22), (ex - side * 70, cy - 22), (ex - side * 70, cy + 22), (ex, cy + 22),
                          (ex - side * 22, cy)])
        paint(p, tail, darker(BLUE, 0.2))
    body_box = (54, cy - 27, w - 54, cy + 27)
    body = m_rrect(p, body_box, 6)
    drop_shadow(p, body, dy=3, radius=4, alpha=0.35)
    paint(p, body, grad_v(p, body_box[1], body_box[3], lighter(BLUE, 0.2), darker(BLUE, 0.12)))
    gloss(p, body, body_box[1], cy, 0.35)
    # Stitch lines.
    for y in (body_box[1] + 6, body_box[3] - 6):
        for x in range(70, w - 70, 18):
            paint(p, m_lines(p, [(x, y), (x + 8, y)], 2), WHITE, 0.45)
    # Three badges.
    xs = (w / 2 - 190, w / 2, w / 2 + 190)
    for x, (col, g) in zip(xs, ((GREEN, g_check), (GREEN, g_check), (CROSS_RED, g_cross))):
        badge(p, x, cy, 36, col, g)
    # Dots between the badges.
    for a, b in ((xs[0], xs[1]), (xs[1], xs[2])):
        for i in range(4):
            x = (a + b) / 2 + (i - 1.5) * 26
            paint(p, m_circle(p, x, cy, 4), WHITE, 0.7)
    return p.final()


def round_switch(icon_fn, off):
    p = Pic(120, 120)
    color = BLUE if not off else (150, 156, 176)
    glossy_circle(p, 60, 57, 52, color)
    gm = icon_fn(p, 60, 57, 80)
    drop_shadow(p, gm, dy=2, radius=2, alpha=0.3, color=darker(color, 0.6))
    paint(p, gm, WHITE)
    if off:
        sl = g_slash(p, 60, 57, 90, 0.11)
        paint(p, g_slash(p, 60, 57, 90, 0.19), WHITE)
        paint(p, sl, CROSS_RED)
    return p.final()


def make_sound(off):
    return round_switch(lambda p, cx, cy, s: union(g_speaker(p, cx - 0.06 * s, cy, s),
                                                   g_waves(p, cx - 0.02 * s, cy, s)) if not off
                        else g_speaker(p, cx + 0.06 * s, cy, s), off)


def make_music(off):
    return round_switch(g_note, off)


def gray_button(glyph):
    """The small gray corner buttons of the title screen."""
    p = Pic(128, 128)
    color = (120, 126, 140)
    glossy_circle(p, 64, 61, 56, color)
    gm = glyph(p, 64, 61, 78)
    drop_shadow(p, gm, dy=2, radius=2, alpha=0.35, color=(40, 40, 50))
    paint(p, gm, (248, 248, 252))
    return p.final()


def make_gamecenter():
    return gray_button(g_bubbles)


def make_gpgs():
    return gray_button(g_trophy)


def make_share():
    return gray_button(g_share)


# ---------------------------------------------------------------- kit pieces

def neutral_button(w, h):
    """A white glossy pill: the kit tints it with a button's fill colour."""
    p = Pic(w, h)
    pad = h * 0.05
    box = (pad, pad * 0.6, w - pad, h - pad * 1.5)
    bh = box[3] - box[1]
    drop_shadow(p, m_rrect(p, box, bh / 2), dy=bh * 0.05, radius=bh * 0.06, alpha=0.3)
    outer = m_rrect(p, box, bh / 2)
    rw = bh * 0.05
    inner = m_rrect(p, (box[0] + rw, box[1] + rw, box[2] - rw, box[3] - rw), bh / 2 - rw)
    paint(p, outer, (150, 154, 166))
    paint(p, inner, grad_v(p, box[1], box[3], WHITE, (206, 210, 222)))
    gloss(p, inner, box[1] + rw, box[1] + bh * 0.5, 0.8)
    # A soft lighter edge at the bottom, inside.
    low = subtract(inner, shift(inner, 0, -p.s(bh * 0.06)))
    paint(p, low, WHITE, 0.6)
    return p.final()


def make_btn1():
    return neutral_button(516, 118)


def make_btn2():
    return neutral_button(641, 165)


def toggle(kind, selected, color=None):
    p = Pic(110, 110)
    cx, cy, r = 55, 53, 48
    glyph = g_check if kind == "check" else g_cross
    if selected:
        badge(p, cx, cy, r, color, glyph, glyph_size=0.95)
    else:
        # An empty ring with a faint mark; the game draws it at one third opacity.
        ring = subtract(m_circle(p, cx, cy, r), m_circle(p, cx, cy, r - 7))
        disc = m_circle(p, cx, cy, r - 7)
        drop_shadow(p, m_circle(p, cx, cy, r), dy=2, radius=3, alpha=0.2)
        paint(p, disc, grad_v(p, cy - r, cy + r, WHITE, (232, 234, 240)))
        paint(p, ring, (110, 114, 126))
        paint(p, glyph(p, cx, cy, 2 * r * 0.95), (110, 114, 126), 0.85)
    return p.final()


def make_fact_bg():
    w, h = 612, 82
    p = Pic(w, h)
    box = (3, 2, w - 3, h - 5)
    r = 22
    outer = m_rrect(p, box, r)
    drop_shadow(p, outer, dy=2, radius=2.5, alpha=0.22)
    paint(p, outer, (184, 198, 240))
    inner = m_rrect(p, (box[0] + 3, box[1] + 3, box[2] - 3, box[3] - 3), r - 3)
    paint(p, inner, grad_v(p, box[1], box[3], WHITE, (243, 246, 255)))
    gloss(p, inner, box[1] + 3, box[1] + 30, 0.6)
    return p.final()


def make_divider():
    w, h = 338, 13
    p = Pic(w, h)
    strip = Image.new("RGBA", (256, 1))
    for i in range(256):
        t = i / 255
        a = int(255 * min(1.0, math.sin(math.pi * t) * 1.6))
        strip.putpixel((i, 0), (96, 96, 104, a))
    layer = strip.resize((p.size[0], p.size[1]), Image.BILINEAR)
    paint(p, m_rrect(p, (2, 4, w - 2, h - 4), 2.5), layer)
    return p.final()


def heart_picture(w, h, outline=True):
    p = Pic(w, h)
    cx, cy = w / 2, h / 2 - h * 0.02
    hw, hh = w * 0.94, h * 0.9
    outer = m_heart(p, cx, cy, hw, hh)
    inner = m_heart(p, cx, cy + h * 0.005, hw - w * 0.11, hh - h * 0.13)
    drop_shadow(p, outer, dy=h * 0.04, radius=h * 0.04, alpha=0.35)
    paint(p, outer, WHITE if outline else darker(HEART_RED, 0.3))
    paint(p, inner, grad_v(p, cy - hh / 2, cy + hh / 2, lighter(HEART_RED, 0.18), darker(HEART_RED, 0.25)))
    hl = m_ellipse(p, (cx - hw * 0.36, cy - hh * 0.42, cx - hw * 0.08, cy - hh * 0.12))
    paint(p, intersect(blur(hl, p.s(1.5)), inner), WHITE, 0.55)
    return p.final()


def make_heart():
    return heart_picture(86, 68)


def make_pimsel_heart():
    return heart_picture(82, 69)


def make_heart_mail():
    w, h = 110, 89
    p = Pic(w, h)
    ex0, ey0, ex1, ey1 = 6, 24, 98, 84
    env = m_rrect(p, (ex0, ey0, ex1, ey1), 8)
    drop_shadow(p, env, dy=2, radius=2.5, alpha=0.3)
    paint(p, env, (170, 178, 204))
    env_in = m_rrect(p, (ex0 + 2.5, ey0 + 2.5, ex1 - 2.5, ey1 - 2.5), 6)
    paint(p, env_in, grad_v(p, ey0, ey1, WHITE, (226, 232, 248)))
    midx = (ex0 + ex1) / 2
    paint(p, m_lines(p, [(ex0 + 6, ey1 - 6), (midx, ey0 + 36), (ex1 - 6, ey1 - 6)], 2.5), (178, 186, 212))
    flap = m_poly(p, [(ex0 + 3, ey0 + 3), (midx, ey0 + 38), (ex1 - 3, ey0 + 3)])
    drop_shadow(p, flap, dy=1.5, radius=1.5, alpha=0.25)
    paint(p, flap, grad_v(p, ey0, ey0 + 38, (240, 244, 255), (214, 222, 246)))
    # The heart stands on the flap.
    hx, hy = 66, 30
    hm = m_heart(p, hx, hy, 50, 42)
    drop_shadow(p, hm, dy=2, radius=2, alpha=0.35)
    paint(p, hm, WHITE)
    hi = m_heart(p, hx, hy, 43, 35)
    paint(p, hi, grad_v(p, hy - 18, hy + 18, lighter(HEART_RED, 0.2), darker(HEART_RED, 0.25)))
    paint(p, intersect(m_ellipse(p, (hx - 16, hy - 14, hx - 5, hy - 4)), hi), WHITE, 0.5)
    # Motion lines: the life is on its way.
    for i, y in enumerate((18, 30, 42)):
        paint(p, m_lines(p, [(hx + 28 + i * 2, y), (hx + 40 + i * 2, y)], 3), HEART_RED, 0.6)
    return p.final()


def make_ticket():
    w, h = 132, 72
    p = Pic(w, h)
    box = (5, 5, w - 5, h - 8)
    cy = (box[1] + box[3]) / 2
    notch_r = 9
    body = m_rrect(p, box, 9)
    notches = union(m_circle(p, box[0], cy, notch_r), m_circle(p, box[2], cy, notch_r))
    shape = subtract(body, notches)
    drop_shadow(p, shape, dy=2, radius=2.5, alpha=0.35)
    paint(p, shape, darker(GOLD, 0.35))
    inner = subtract(m_rrect(p, (box[0] + 3, box[1] + 3, box[2] - 3, box[3] - 3), 7),
                     union(m_circle(p, box[0], cy, notch_r + 3), m_circle(p, box[2], cy, notch_r + 3)))
    paint(p, inner, grad_v(p, box[1], box[3], (255, 226, 110), (250, 166, 20)))
    gloss(p, inner, box[1], cy, 0.45)
    # Perforation and a star.
    px = box[0] + 38
    for y in range(int(box[1] + 8), int(box[3] - 6), 7):
        paint(p, m_lines(p, [(px, y), (px, y + 3)], 2), darker(GOLD, 0.4), 0.8)
    st = m_star(p, px - 17, cy, 12, 5)
    paint(p, st, WHITE)
    emboss_text(p, "Ticket", 30, (px + box[2]) / 2 + 2, cy, WHITE, outline=darker(GOLD, 0.5), stroke=1.6,
                shadow=0.25)
    return p.final()


def make_back():
    w, h = 107, 96
    p = Pic(w, h)
    box = (6, 6, w - 6, h - 10)
    bh = box[3] - box[1]
    glossy_rrect(p, box, bh * 0.3, ORANGE, rim_w=4)
    gm = g_arrow_left(p, w / 2, (box[1] + box[3]) / 2, bh * 0.85)
    drop_shadow(p, gm, dy=2, radius=2, alpha=0.3, color=darker(ORANGE, 0.6))
    paint(p, gm, WHITE)
    return p.final()


# ---------------------------------------------------------------- results

def burst(p, cx, cy, r_out, r_in, n, color, rot=0):
    m = m_poly(p, star_points(cx, cy, r_out, r_in, n, rot))
    return m


def ribbon(p, c, y0, y1, half, color, text, size):
    """A banner across the lower part of a result picture, with folded tails."""
    tail_w = 46
    for side in (-1, 1):
        ex = c + side * (half + 26)
        paint(p, m_poly(p, [(ex, y0 + 12), (ex - side * tail_w, y0 + 12), (ex - side * tail_w, y1 + 8), (ex, y1 + 8),
                            (ex - side * 16, (y0 + y1) / 2 + 10)]), darker(color, 0.32))
    rb = (c - half, y0, c + half, y1)
    body = m_rrect(p, rb, 10)
    drop_shadow(p, body, dy=4, radius=5, alpha=0.35)
    paint(p, body, grad_v(p, y0, y1, lighter(color, 0.18), darker(color, 0.12)))
    gloss(p, body, y0, y0 + (y1 - y0) * 0.45, 0.35)
    emboss_text(p, text, size, c, (y0 + y1) / 2 + 1, WHITE, outline=darker(color, 0.5), stroke=2.5, shadow=0.3)


def make_result_correct():
    s = 384
    p = Pic(s, s, ss=3)
    c = s / 2
    cy = c - 14
    rays = m_poly(p, star_points(c, cy, 176, 144, 18, 0))
    glow(p, rays, 8, 0.5, (255, 255, 220))
    paint(p, rays, grad_radial(p, c, cy, 176, (255, 240, 150), (255, 192, 50)))
    badge(p, c, cy, 126, GREEN, lambda pp, x, y, sz: g_check(pp, x, y + 4, sz, 0.17), glyph_size=0.95)
    ribbon(p, c, 282, 342, 142, ORANGE, "Correct!", 62)
    return p.final()


def make_result_streak():
    s = 384
    p = Pic(s, s, ss=3)
    c = s / 2
    cy = c - 14
    rays = m_poly(p, star_points(c, cy, 176, 134, 16, 0))
    glow(p, rays, 8, 0.5, (255, 250, 210))
    paint(p, rays, grad_radial(p, c, cy, 176, (255, 246, 170), (255, 204, 64)))
    star = m_star(p, c, cy + 6, 146, 66)
    drop_shadow(p, star, dy=5, radius=6, alpha=0.35)
    paint(p, star, WHITE)
    star_in = m_star(p, c, cy + 8, 130, 57)
    paint(p, star_in, grad_v(p, cy - 120, cy + 110, (255, 150, 70), darker(ORANGE, 0.12)))
    gloss(p, star_in, cy - 120, cy, 0.4)
    # "+1" and a heart in the middle of the star: the bonus life.
    hm = m_heart(p, c + 30, cy + 14, 64, 54)
    drop_shadow(p, hm, dy=2, radius=2, alpha=0.3)
    paint(p, hm, WHITE)
    paint(p, m_heart(p, c + 30, cy + 14, 52, 43), HEART_RED)
    emboss_text(p, "+1", 84, c - 30, cy + 14, WHITE, outline=darker(ORANGE, 0.55), stroke=3, shadow=0.3)
    ribbon(p, c, 282, 342, 150, BLUE, "Streak Bonus!", 56)
    return p.final()


# ---------------------------------------------------------------- friends menu steps

def fit_size(p, text, size, max_width):
    """The largest size up to `size` at which the text is at most max_width wide."""
    while size > 8 and text_size(p, text, size)[0] > max_width:
        size -= 1
    return size


def step_picture(w, h, n, title, line, drawing):
    """A step of the friends menu: number, words and a small drawing on transparent ground."""
    p = Pic(w, h)
    cy = h / 2
    number_badge(p, 46, cy, 36, ORANGE, n)
    tx = 96
    text_w = w - tx - 128
    emboss_text(p, title, fit_size(p, title, 54, text_w), tx, cy - 20, BLUE, shadow=0, align="left")
    paint(p, m_text(p, line, fit_size(p, line, 40, text_w), tx, cy + 28, align="left"), (96, 100, 118))
    drawing(p, w - 60, cy)
    return p.final()


def draw_quiz_card(p, cx, cy):
    """A little card about 'me' with one statement checked and one crossed."""
    card = m_rrect(p, (cx - 50, cy - 42, cx + 50, cy + 42), 10)
    drop_shadow(p, card, dy=2, radius=3, alpha=0.3)
    paint(p, card, (190, 202, 238))
    inner = m_rrect(p, (cx - 47, cy - 39, cx + 47, cy + 39), 8)
    paint(p, inner, WHITE)
    paint(p, g_person(p, cx - 24, cy - 16, 30), BLUE)
    for i, (col, g) in enumerate(((GREEN, g_check), (CROSS_RED, g_cross))):
        y = cy + 8 + i * 18
        paint(p, g(p, cx - 33, y, 22, 0.2), col)
        paint(p, m_rrect(p, (cx - 20, y - 3, cx + 36, y + 3), 3), (170, 176, 196))
    paint(p, m_rrect(p, (cx - 4, cy - 26, cx + 36, cy - 20), 3), (170, 176, 196))
    paint(p, m_rrect(p, (cx - 4, cy - 14, cx + 26, cy - 8), 3), (170, 176, 196))


def draw_invite(p, cx, cy):
    """An envelope with a heart on its way to a friend."""
    ex, ey = cx - 8, cy + 12
    env = m_rrect(p, (ex - 36, ey - 25, ex + 36, ey + 25), 6)
    drop_shadow(p, env, dy=2, radius=3, alpha=0.3)
    paint(p, env, (170, 180, 210))
    paint(p, m_rrect(p, (ex - 34, ey - 23, ex + 34, ey + 23), 5), WHITE)
    paint(p, m_lines(p, [(ex - 31, ey - 20), (ex, ey + 4), (ex + 31, ey - 20)], 3), (170, 180, 210))
    paint(p, m_heart(p, ex, ey + 11, 18, 15), HEART_RED)
    for i in range(3):
        paint(p, m_lines(p, [(ex - 54, ey - 14 + i * 14), (ex - 42, ey - 14 + i * 14)], 3), BLUE, 0.5)
    fm = g_person(p, cx + 34, cy - 26, 36)
    drop_shadow(p, fm, dy=1.5, radius=2, alpha=0.25)
    paint(p, fm, GREEN)


def draw_play(p, cx, cy):
    """A friend's photo with two truths checked and the lie crossed."""
    ph = m_rrect(p, (cx - 50, cy - 42, cx + 2, cy + 10), 9)
    drop_shadow(p, ph, dy=2, radius=3, alpha=0.3)
    paint(p, ph, grad_v(p, cy - 42, cy + 10, lighter(GREEN, 0.35), darker(GREEN, 0.1)))
    paint(p, intersect(g_person(p, cx - 24, cy - 12, 46), ph), WHITE)
    marks = ((GREEN, g_check), (GREEN, g_check), (CROSS_RED, g_cross))
    for i, (col, g) in enumerate(marks):
        badge(p, cx + 30, cy - 30 + i * 27, 12, col, g, shadow=False)
    for i in range(2):
        paint(p, m_rrect(p, (cx - 50, cy + 22 + i * 12, cx - 6 - i * 14, cy + 28 + i * 12), 3), (170, 176, 196))


def make_step1():
    return step_picture(549, 117, 1, "Make quizzes about you",
                        "Mark what's true and what's not", draw_quiz_card)


def make_step2():
    return step_picture(562, 117, 2, "Invite your friends",
                        "They guess what's true about you", draw_invite)


def make_step3():
    return step_picture(567, 117, 3, "Play your friends' quizzes",
                        "Spot the lie among the truths", draw_play)


# ---------------------------------------------------------------- instructions

def mini_row(p, y, x0, x1, text, mark, text_color=DARKGRAY, h=50, mark_r=20):
    """A row as on the play screen: check at the left, the statement, cross at the right."""
    cl = x0 + mark_r + 2
    cr = x1 - mark_r - 2
    statement_bar(p, (cl + mark_r + 10, y - h / 2, cr - mark_r - 10, y + h / 2), text, h * 0.64, text_color)
    if mark == "check":
        badge(p, cl, y, mark_r, GREEN, g_check, shadow=False)
        paint(p, subtract(m_circle(p, cr, y, mark_r), m_circle(p, cr, y, mark_r - 3)), (150, 154, 166), 0.6)
        paint(p, g_cross(p, cr, y, mark_r * 1.8), (150, 154, 166), 0.5)
    elif mark == "cross":
        paint(p, subtract(m_circle(p, cl, y, mark_r), m_circle(p, cl, y, mark_r - 3)), (150, 154, 166), 0.6)
        paint(p, g_check(p, cl, y, mark_r * 1.8), (150, 154, 166), 0.5)
        badge(p, cr, y, mark_r, CROSS_RED, g_cross, shadow=False)


def make_playing_instructions():
    w, h = 671, 569
    p = Pic(w, h, ss=3)
    # A person card at the top.
    ph = m_rrect(p, (22, 14, 138, 130), 16)
    drop_shadow(p, ph, dy=3, radius=4, alpha=0.3)
    paint(p, ph, grad_v(p, 14, 130, lighter(BLUE, 0.45), BLUE))
    paint(p, intersect(g_person(p, 80, 76, 110), ph), WHITE)
    gloss(p, ph, 14, 70, 0.3)
    paint(p, m_text(p, "Every person comes with", 46, 162, 44, align="left"), DARKGRAY)
    tx = 162
    t1 = "2 truths"
    paint(p, m_text(p, t1, 54, tx, 102, align="left"), (92, 150, 30))
    tw, _ = text_size(p, t1 + " ", 54)
    paint(p, m_text(p, "and", 46, tx + tw, 102, align="left"), DARKGRAY)
    tw2, _ = text_size(p, "and ", 46)
    paint(p, m_text(p, "1 lie", 54, tx + tw + tw2, 102, align="left"), CROSS_RED)
    # The three rows.
    rows = (("Was born in 1879", "check"), ("Played the violin", "check"), ("Won two gold medals", "cross"))
    for i, (t, mark) in enumerate(rows):
        mini_row(p, 186 + i * 66, 20, w - 20, t, mark, h=54, mark_r=24)
    # How to answer.
    y = 398
    badge(p, 44, y, 22, GREEN, g_check, shadow=False)
    paint(p, m_text(p, "the two truths", 46, 76, y, align="left"), DARKGRAY)
    badge(p, 356, y, 22, CROSS_RED, g_cross, shadow=False)
    paint(p, m_text(p, "the lie", 46, 388, y, align="left"), DARKGRAY)
    # Submit, and the cost of a wrong guess.
    y2 = 494
    sb = (22, y2 - 34, 236, y2 + 34)
    glossy_rrect(p, sb, 34, (100, 128, 255), rim_w=3)
    emboss_text(p, "Submit!", 50, (sb[0] + sb[2]) / 2, y2, (20, 20, 40), shadow=0)
    hx = 300
    hm = m_heart(p, hx, y2, 62, 52)
    drop_shadow(p, hm, dy=2, radius=2, alpha=0.3)
    paint(p, hm, HEART_RED)
    paint(p, m_text(p, "-1", 36, hx, y2 - 3), WHITE)
    paint(p, m_text(p, "A wrong guess", 42, hx + 46, y2 - 22, align="left"), DARKGRAY)
    paint(p, m_text(p, "costs a life", 42, hx + 46, y2 + 24, align="left"), DARKGRAY)
    return p.final()


def make_template_instructions():
    w, h = 507, 334
    p = Pic(w, h, ss=3)
    paint(p, m_text(p, "Mark what is true about you", 46, w / 2, 34), DARKGRAY)
    mini_row(p, 106, 12, w - 12, "I have been to Paris", "check", text_color=(92, 150, 30), h=52, mark_r=23)
    mini_row(p, 176, 12, w - 12, "I have been to Tokyo", "cross", text_color=CROSS_RED, h=52, mark_r=23)
    # Friends then guess.
    fm = union(g_person(p, 52, 268, 56), g_person(p, 92, 262, 62))
    drop_shadow(p, fm, dy=2, radius=2, alpha=0.25)
    paint(p, fm, GREEN)
    bubble = union(m_rrect(p, (116, 222, 170, 262), 14), m_poly(p, [(124, 254), (112, 272), (140, 258)]))
    paint(p, bubble, BLUE)
    paint(p, m_text(p, "?", 34, 143, 242), WHITE)
    paint(p, m_text(p, "Your friends guess", 42, 190, 250, align="left"), DARKGRAY)
    paint(p, m_text(p, "which ones are true!", 42, 190, 296, align="left"), DARKGRAY)
    return p.final()


# ---------------------------------------------------------------- app icon

def make_icon():
    """The app icon: a speech bubble holding the three marked statements of a question."""
    s = 152
    p = Pic(s, s)
    full = p.mask().point(lambda v: 255)
    paint(p, full, grad_v(p, 0, s, (104, 134, 240), darker(BLUE, 0.18)))
    paint(p, full, grad_radial(p, s / 2, s * 0.3, s * 0.75, WHITE, WHITE, 80, 0))
    bx = (20, 22, s - 20, s - 40)
    bubble = union(m_rrect(p, bx, 26), m_poly(p, [(44, bx[3] - 10), (36, s - 16), (74, bx[3] - 4)]))
    drop_shadow(p, bubble, dy=4, radius=4, alpha=0.35)
    paint(p, bubble, grad_v(p, bx[1], s - 16, WHITE, (218, 226, 252)))
    marks = ((GREEN, g_check), (GREEN, g_check), (ORANGE, g_cross))
    for i, (col, g) in enumerate(marks):
        y = bx[1] + 20 + i * 25
        badge(p, bx[0] + 20, y, 10.5, col, g, shadow=False)
        paint(p, m_rrect(p, (bx[0] + 38, y - 4, bx[2] - 14 - (i % 2) * 16, y + 4), 4), (176, 186, 216))
    return p.final()


# ---------------------------------------------------------------- table

PICTURES = [
    ("background_720x1280.jpg", make_background, True),
    ("background2_720x1280.jpg", make_background2, True),
    ("logo_545x548.png", make_logo, False),
    ("truetruefalse_719x82.png", make_band, False),
    ("btn_friends_516x118.png", make_btn_friends, False),
    ("btn_celebrities_516x117.png", make_btn_celebrities, False),
    ("btn_leaderboards_410x93.png", make_btn_leaderboards, False),
    ("btn1_background_516x118.png", make_btn1, False),
    ("btn2_background_641x165.png", make_btn2, False),
    ("sound_on_pimsel_120.png", lambda: make_sound(False), False),
    ("sound_off_pimsel_120.png", lambda: make_sound(True), False),
    ("music_on_pimsel_120.png", lambda: make_music(False), False),
    ("music_off_pimsel_120.png", lambda: make_music(True), False),
    ("gamecenter_gray_128.png", make_gamecenter, False),
    ("gpgs_achievements_gray_128.png", make_gpgs, False),
    ("share_gray_128.png", make_share, False),
    ("checkmark_selected_110.png", lambda: toggle("check", True, GREEN), False),
    ("checkmark_unselected_110.png", lambda: toggle("check", False), False),
    ("x_selected_110.png", lambda: toggle("cross", True, CROSS_RED), False),
    ("x_unselected_110.png", lambda: toggle("cross", False), False),
    ("x_selected_orange_110.png", lambda: toggle("cross", True, ORANGE), False),
    ("fact_bg_612x82.png", make_fact_bg, False),
    ("gray_divider_338x13.png", make_divider, False),
    ("heart_86x68.png", make_heart, False),
    ("pimsel_heart_82x69.png", make_pimsel_heart, False),
    ("pimsel_heart_mail_110x89.png", make_heart_mail, False),
    ("ticket_132x72.png", make_ticket, False),
    ("back_107x96.png", make_back, False),
    ("result_correct_384x384.png", make_result_correct, False),
    ("result_streakbonus_384x384.png", make_result_streak, False),
    ("friends_menu_step_1_549x117.png", make_step1, False),
    ("friends_menu_step_2_562x117.png", make_step2, False),
    ("friends_menu_step_3_567x117.png", make_step3, False),
    ("playing_instructions_671x569.png", make_playing_instructions, False),
    ("template_instructions_507x334.png", make_template_instructions, False),
    (os.path.join(ASSETS, "Icon-152.png"), make_icon, False),
]


def main(argv):
    words = argv[1:]
    for name, fn, jpeg in PICTURES:
        if words and not any(w in os.path.basename(name) for w in words):
            continue
        save(fn(), name, jpeg)


if __name__ == "__main__":
    main(sys.argv)
