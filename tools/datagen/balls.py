"""The four ball sets and the group highlight, rendered 4x and scaled down.

Colour i (file ball{i+1}.png) is the same family in every set:
  1 red, 2 yellow, 3 blue, 4 green, 5 purple,
chosen to differ in lightness as well as hue.  Each colour also carries its
own mark (dot, star, diamond, triangle, ring), and the smiley set gives each
colour its own face, so no one needs to tell the colours apart by hue alone.
"""
import math
import os

import numpy as np
from PIL import Image, ImageDraw, ImageFilter

from .common import col, save_png, smooth_noise

SETS = ("clear", "shiny", "woody", "smiley")
PALETTE = [col(c) for c in ((214, 36, 40), (250, 206, 38), (52, 132, 236),
                            (58, 172, 74), (122, 48, 164))]
# the smiley set is a little brighter so that dark faces stand out
SMILEY_PALETTE = [col(c) for c in ((228, 58, 52), (255, 214, 48), (70, 150, 245),
                                   (80, 190, 90), (160, 92, 214))]
# whether the mark is drawn lighter (+) or darker (-) than the ball
MARK_TONE = [+0.45, -0.38, +0.42, -0.34, +0.45]
RADIUS = 0.955
LIGHT = np.array([-0.45, -0.62, 0.64])
LIGHT /= np.linalg.norm(LIGHT)
HALF = LIGHT + np.array([0, 0, 1.0])
HALF /= np.linalg.norm(HALF)


class Canvas:
    """Coordinates u, v in [-1, 1] over a square supersampled canvas."""

    def __init__(self, size, ss=4):
        self.size, self.ss = size, ss
        self.n = n = size * ss
        c = (np.arange(n) + 0.5) / n * 2 - 1
        self.v, self.u = np.meshgrid(c, c, indexing="ij")
        d2 = (self.u ** 2 + self.v ** 2) / RADIUS ** 2
        self.inside = (d2 < 1.0).astype(np.float64)
        self.nx = self.u / RADIUS
        self.ny = self.v / RADIUS
        self.nz = np.sqrt(np.clip(1 - d2, 0, 1))
        self.ndl = np.clip(self.nx * LIGHT[0] + self.ny * LIGHT[1] + self.nz * LIGHT[2], 0, 1)
        self.ndh = np.clip(self.nx * HALF[0] + self.ny * HALF[1] + self.nz * HALF[2], 0, 1)

    def px(self, x):
        """Canvas units to supersampled pixels."""
        return (x + 1) / 2 * self.n

    def shape(self, draw_fn, blur=0.0):
        m = Image.new("L", (self.n, self.n), 0)
        draw_fn(ImageDraw.Draw(m), self)
        if blur:
            m = m.filter(ImageFilter.GaussianBlur(blur * self.ss))
        return np.asarray(m, dtype=np.float64) / 255.0

    def shifted(self, m, dx, dy):
        return np.roll(np.roll(m, int(round(dy)), axis=0), int(round(dx)), axis=1)

    def finish(self, rgb, alpha):
        """Premultiplied box downscale to the final size."""
        a = np.clip(alpha, 0, 1)
        pre = np.clip(rgb, 0, 1) * a[..., None]
        out = np.zeros((self.size, self.size, 4))
        s = self.ss
        out[..., :3] = pre.reshape(self.size, s, self.size, s, 3).mean(axis=(1, 3))
        out[..., 3] = a.reshape(self.size, s, self.size, s).mean(axis=(1, 3))
        rgb_out = out[..., :3] / np.maximum(out[..., 3:], 1e-6)
        out[..., :3] = np.where(out[..., 3:] > 0, rgb_out, 0)
        img = np.clip(np.round(out * 255), 0, 255).astype(np.uint8)
        return Image.fromarray(img, "RGBA")


# ------------------------------------------------------------------ marks
def _star(cx, cy, r_out, r_in, points=5, rot=-math.pi / 2):
    pts = []
    for k in range(points * 2):
        r = r_out if k % 2 == 0 else r_in
        a = rot + k * math.pi / points
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def mark_mask(cv, index, scale=1.0, cy=0.1):
    """The shape that tells colour `index` apart."""
    def draw(d, c):
        x, y = c.px(0), c.px(cy)
        r = 0.27 * scale * c.n / 2
        if index == 0:                                   # dot
            d.ellipse((x - .72 * r, y - .72 * r, x + .72 * r, y + .72 * r), fill=255)
        elif index == 1:                                 # star
            d.polygon(_star(x, y, 1.08 * r, .46 * r), fill=255)
        elif index == 2:                                 # diamond
            d.polygon([(x, y - r), (x + .85 * r, y), (x, y + r), (x - .85 * r, y)], fill=255)
        elif index == 3:                                 # triangle
            d.polygon(_star(x, y + .12 * r, 1.05 * r, 1.05 * r, 3, -math.pi / 2)[::2], fill=255)
        else:                                            # ring
            d.ellipse((x - .85 * r, y - .85 * r, x + .85 * r, y + .85 * r), fill=255)
            q = .45 * r
            d.ellipse((x - q, y - q, x + q, y + q), fill=0)
    return cv.shape(draw, blur=0.35)


def emboss(cv, m, depth=1.0):
    """Light/dark edges of a raised shape lit from the top left."""
    d = 0.9 * cv.ss * depth
    lx, ly = LIGHT[0] / np.hypot(LIGHT[0], LIGHT[1]), LIGHT[1] / np.hypot(LIGHT[0], LIGHT[1])
    toward = cv.shifted(m, -lx * d, -ly * d)   # mask sampled toward the light
    away = cv.shifted(m, lx * d, ly * d)
    return away - toward   # >0 on edges facing the light


def apply_mark(cv, rgb, base, index, raised=True, strength=1.0):
    m = mark_mask(cv, index)
    tone = MARK_TONE[index] * strength
    target = np.ones(3) if tone > 0 else np.zeros(3)
    tint = rgb + (target - rgb) * abs(tone)
    rgb = rgb * (1 - m[..., None]) + tint * m[..., None]
    e = emboss(cv, m) * (1 if raised else -1)
    rgb = rgb + 0.35 * strength * np.clip(e, 0, 1)[..., None] \
        - 0.35 * strength * np.clip(-e, 0, 1)[..., None] * rgb
    return rgb


# ------------------------------------------------------------------ styles
def gloss_window(cv, cx=-0.30, cy=-0.44, rx=0.42, ry=0.27, angle=-32):
    """A soft, curved reflection of a window at the top left."""
    def draw(d, c):
        d.ellipse((c.px(cx - rx), c.px(cy - ry), c.px(cx + rx), c.px(cy + ry)), fill=255)
    m = cv.shape(draw, blur=1.2)
    img = Image.fromarray((m * 255).astype(np.uint8), "L").rotate(
        angle, resample=Image.BICUBIC, center=(cv.px(cx), cv.px(cy)))
    m = np.asarray(img, dtype=np.float64) / 255.0
    fade = np.clip((cy + ry - cv.v) / (2 * ry), 0, 1) ** 1.3
    return m * fade


def shiny(cv, i):
    base = PALETTE[i]
    shade = 0.26 + 0.82 * cv.ndl ** 0.9
    rgb = base * shade[..., None]
    bounce = np.clip(cv.ny * 0.8 + cv.nx * 0.3, 0, 1) * (1 - cv.nz) ** 1.5
    rgb += base * 0.55 * bounce[..., None]
    rgb *= (0.62 + 0.38 * cv.nz ** 0.35)[..., None]
    rgb = apply_mark(cv, rgb, base, i, raised=True, strength=0.8)
    glint = cv.ndh ** 70
    rgb += 0.95 * glint[..., None]
    g = gloss_window(cv)
    rgb = rgb * (1 - 0.55 * g[..., None]) + 0.55 * g[..., None]
    return rgb, cv.inside


def clear(cv, i):
    base = PALETTE[i]
    nz, u, v = cv.nz, cv.u, cv.v
    # thin at the top, deeper colour through the middle
    body = base * (0.55 + 0.3 * ((v + 1) / 2))[..., None]
    # light focused through the glass lands bottom right
    caustic = np.exp(-(((u - 0.28) / 0.42) ** 2 + ((v - 0.40) / 0.34) ** 2))
    bright = base + (1 - base) * 0.55
    body = body + bright * (0.85 * caustic)[..., None]
    # a darker, saturated rim where the light travels through more glass
    rim = (1 - nz) ** 2.2
    body = body * (1 - 0.5 * rim[..., None])
    edge = np.clip((1 - nz) * 6 - 4.2, 0, 1) * np.clip(1 - ((1 - nz) * 6 - 5), 0, 1)
    body += 0.25 * edge[..., None]
    body = apply_mark(cv, body, base, i, raised=True, strength=0.95)
    # a sharp highlight, a window reflection and a thin crescent on the rim
    glint = cv.ndh ** 160
    body += 1.0 * glint[..., None]
    g = gloss_window(cv, -0.28, -0.46, 0.36, 0.2, -32)
    body = body * (1 - 0.6 * g[..., None]) + 0.6 * g[..., None]
    crescent = np.clip(-(cv.nx * .5 + cv.ny * .85), 0, 1) * np.clip((1 - nz) * 5 - 3.6, 0, 1)
    body += 0.35 * crescent[..., None]
    alpha = cv.inside * (0.86 + 0.14 * rim)
    return body, alpha


def _fibres(n, seed, angle):
    """Fine streaks running along the grain: noise stretched on one axis."""
    noise = smooth_noise(n // 10 + 4, 2 * n, 3, seed, octaves=2)
    img = Image.fromarray((noise * 255).astype(np.uint8), "L").resize(
        (2 * n, 2 * n), Image.BICUBIC).rotate(angle, resample=Image.BICUBIC)
    k = n // 2
    return np.asarray(img, dtype=np.float64)[k:k + n, k:k + n] / 255.0


def woody(cv, i):
    base = PALETTE[i]
    n = cv.n
    angle = 18 + 29 * i
    a = math.radians(angle)
    # across-grain coordinate on the surface, warped a little by noise
    across = -cv.nx * math.sin(a) + cv.ny * math.cos(a)
    warp = smooth_noise(n, n, 40 * cv.ss // 4, seed=100 + i, octaves=2)
    rings = np.sqrt(across ** 2 + (0.55 * cv.nz) ** 2) * 6.0 + 0.9 * warp + 0.37 * i
    frac = rings - np.floor(rings)
    # late wood: darker, narrow bands with a soft edge on one side
    late = np.clip((frac - 0.72) / 0.08, 0, 1) * np.clip((1.0 - frac) / 0.12, 0, 1)
    fib = _fibres(n, 200 + i, -angle)
    grain = 0.92 - 0.34 * late - 0.14 * (fib - 0.5) - 0.06 * warp
    lum = grain[..., None]
    wood = col((226, 184, 132)) * lum
    stained = base * (0.3 + 0.8 * lum)
    rgb = wood * 0.3 + stained * 0.7
    shade = 0.32 + 0.78 * cv.ndl
    rgb = rgb * shade[..., None]
    rgb *= (0.7 + 0.3 * cv.nz ** 0.4)[..., None]
    rgb = apply_mark(cv, rgb, base, i, raised=False, strength=0.9)
    # a satin varnish: broad soft sheen and a small bright spot
    rgb += 0.22 * (cv.ndh ** 18)[..., None] + 0.45 * (cv.ndh ** 180)[..., None]
    return rgb, cv.inside


def _face(d, c, i, ink, light):
    """Draw the face of colour i: each colour has its own expression."""
    n = c.n
    w = max(2, int(0.085 * n / 2))          # stroke width
    ex, ey, er = 0.3, -0.12, 0.1            # eye offset and radius

    def dot(x, y, r, fill=ink):
        d.ellipse((c.px(x - r), c.px(y - r), c.px(x + r), c.px(y + r)), fill=fill)

    def arc(x, y, rx, ry, a0, a1, width=w):
        d.arc((c.px(x - rx), c.px(y - ry), c.px(x + rx), c.px(y + ry)), a0, a1,
              fill=ink, width=width)

    if i == 0:      # surprised
        for sx in (-1, 1):
            dot(sx * ex, ey, er * 1.15, light)
            dot(sx * ex, ey + 0.02, er * 0.65)
        dot(0, 0.38, 0.15)
        for sx in (-1, 1):
            arc(sx * ex, ey - 0.14, 0.13, 0.1, 215, 325)
    elif i == 1:    # big grin
        for sx in (-1, 1):
            dot(sx * ex, ey, er * 0.85)
        d.chord((c.px(-0.45), c.px(-0.05), c.px(0.45), c.px(0.62)), 0, 180, fill=ink)
        d.chord((c.px(-0.3), c.px(0.2), c.px(0.3), c.px(0.55)), 20, 160, fill=light)
    elif i == 2:    # calm, eyes closed in a smile
        for sx in (-1, 1):
            arc(sx * ex, ey + 0.05, 0.13, 0.1, 200, 340)
        arc(0, 0.18, 0.3, 0.24, 25, 155)
    elif i == 3:    # wink
        dot(-ex, ey, er * 0.85)
        arc(ex, ey + 0.02, 0.13, 0.07, 190, 350)
        arc(0, 0.1, 0.4, 0.34, 20, 160)
        dot(0.16, 0.46, 0.08, (230, 90, 100))
    else:           # cool, with sunglasses and a smirk
        for sx in (-1, 1):
            d.rounded_rectangle((c.px(sx * ex - 0.19), c.px(ey - 0.11),
                                 c.px(sx * ex + 0.19), c.px(ey + 0.12)),
                                0.06 * n / 2, fill=ink)
        d.line((c.px(-0.14), c.px(ey - 0.05), c.px(0.14), c.px(ey - 0.05)), fill=ink, width=w)
        d.ellipse((c.px(-ex - 0.12), c.px(ey - 0.07), c.px(-ex - 0.04), c.px(ey - 0.01)), fill=light)
        d.ellipse((c.px(ex - 0.12), c.px(ey - 0.07), c.px(ex - 0.04), c.px(ey - 0.01)), fill=light)
        arc(0.05, 0.12, 0.3, 0.26, 35, 120)


def smiley(cv, i):
    base = SMILEY_PALETTE[i]
    shade = 0.34 + 0.74 * cv.ndl
    rgb = base * shade[..., None]
    bounce = np.clip(cv.ny * 0.8 + cv.nx * 0.3, 0, 1) * (1 - cv.nz) ** 1.5
    rgb += base * 0.45 * bounce[..., None]
    rgb *= (0.7 + 0.3 * cv.nz ** 0.35)[..., None]
    ink = (38, 22, 30)
    # draw into an RGBA layer: ink where dark, cream where light
    layer = Image.new("RGBA", (cv.n, cv.n), (0, 0, 0, 0))
    _face(ImageDraw.Draw(layer), cv, i, ink + (255,), (255, 250, 240, 255))
    layer = layer.filter(ImageFilter.GaussianBlur(0.3 * cv.ss))
    arr = np.asarray(layer, dtype=np.float64) / 255.0
    fa = arr[..., 3:] * 0.94
    # the face follows the curve of the ball: shade it too
    rgb = rgb * (1 - fa) + arr[..., :3] * (0.55 + 0.45 * shade[..., None]) * fa
    rgb += 0.7 * (cv.ndh ** 50)[..., None]
    g = gloss_window(cv, -0.34, -0.5, 0.34, 0.2, -32)
    rgb = rgb * (1 - 0.45 * g[..., None]) + 0.45 * g[..., None]
    return rgb, cv.inside


STYLES = {"clear": clear, "shiny": shiny, "woody": woody, "smiley": smiley}


def make_ball(style, index, size=42, ss=4):
    cv = Canvas(size, ss)
    rgb, alpha = STYLES[style](cv, index)
    return cv.finish(rgb, alpha)


def make_marked(size=42, ss=4):
    """The highlight laid over each ball of the group under the pointer:
    a warm glowing ring and a faint sheen, mostly see-through."""
    cv = Canvas(size, ss)
    r = np.sqrt(cv.u ** 2 + cv.v ** 2)
    ring = np.exp(-((r - 0.9) / 0.055) ** 2)
    glow = np.exp(-((r - 0.9) / 0.16) ** 2) * 0.55
    sheen = np.clip(1 - r / 0.9, 0, 1) ** 0.8 * 0.16
    alpha = np.clip(ring * 0.95 + glow + sheen, 0, 1)
    alpha *= np.clip((1.0 - r) / 0.06, 0, 1)          # keep the corners empty
    warm = np.array([1.0, 0.93, 0.62])
    white = np.ones(3)
    t = np.clip(ring, 0, 1)[..., None]
    rgb = warm * (1 - t) + white * t
    rgb = np.broadcast_to(rgb, cv.u.shape + (3,))
    return cv.finish(rgb, alpha)


def write_all(data_dir):
    for style in SETS:
        for i in range(5):
            save_png(make_ball(style, i),
                     os.path.join(data_dir, "balls", style, "ball%d.png" % (i + 1)))
    save_png(make_marked(), os.path.join(data_dir, "balls", "marked.png"))
