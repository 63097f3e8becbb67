"""Backgrounds, panels, the studio logo, the Okay button and the icon.

One style throughout: a deep blue-teal night with warm gold highlights, and
light, calm places wherever the game draws dark text.
"""
import math
import os

import numpy as np
from PIL import Image, ImageDraw, ImageFilter

from . import balls
from .common import (blur, col, font, grid, over, rng, rounded_rect_mask,
                     save_bmp, save_jpg, save_png, smooth_noise, text_mask,
                     to_img)

W, H = 800, 600
GOLD = col((236, 190, 96))
GOLD_DARK = col((150, 104, 40))
CREAM = col((246, 238, 220))
NIGHT_TOP = col((8, 16, 40))
NIGHT_MID = col((16, 52, 78))
NIGHT_LOW = col((10, 30, 50))


def night_sky(w=W, h=H, seed=1, stars=160):
    """Vertical gradient, faint haze and a sprinkle of stars."""
    xs, ys = grid(w, h)
    t = ys / h
    top = np.clip(t / 0.6, 0, 1)[..., None]
    low = np.clip((t - 0.6) / 0.4, 0, 1)[..., None]
    sky = NIGHT_TOP + (NIGHT_MID - NIGHT_TOP) * top
    sky = sky + (NIGHT_LOW - sky) * low
    haze = smooth_noise(w, h, 160, seed, octaves=3)
    sky = sky * (0.85 + 0.3 * haze[..., None])
    r = rng(seed)
    star = np.zeros((h, w))
    for _ in range(stars):
        x, y = r.randint(0, w), r.randint(0, int(h * 0.7))
        b = r.rand() ** 2
        star[y, x] = max(star[y, x], 0.35 + 0.65 * b)
        if b > 0.75:
            for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                if 0 <= x + dx < w and 0 <= y + dy < h:
                    star[y + dy, x + dx] = max(star[y + dy, x + dx], 0.4 * b)
    star = np.maximum(star, blur(star, 1.2) * 2.0)
    sky = sky + col((255, 244, 220)) * np.clip(star, 0, 1)[..., None] * 0.9
    return sky


def paste_rgba(dst, img, x, y):
    """Composite a PIL RGBA image onto an RGB float array."""
    a = np.asarray(img, dtype=np.float64) / 255.0
    h, w = a.shape[:2]
    x0, y0 = max(0, x), max(0, y)
    x1, y1 = min(dst.shape[1], x + w), min(dst.shape[0], y + h)
    if x1 <= x0 or y1 <= y0:
        return
    sub = a[y0 - y:y1 - y, x0 - x:x1 - x]
    over(dst[y0:y1, x0:x1], sub[..., :3], sub[..., 3])


def glow_text(dst, text, fnt, xy, fill_top, fill_low, outline=col((60, 30, 8)),
              glow=col((255, 200, 110)), glow_radius=10, glow_strength=0.55,
              anchor="mm", stroke=3):
    """Text with a vertical gradient fill, a dark outline and a soft glow."""
    h, w = dst.shape[:2]
    m = Image.new("L", (w, h), 0)
    ImageDraw.Draw(m).text(xy, text, font=fnt, fill=255, anchor=anchor)
    ms = Image.new("L", (w, h), 0)
    ImageDraw.Draw(ms).text(xy, text, font=fnt, fill=255, anchor=anchor,
                            stroke_width=stroke, stroke_fill=255)
    body = np.asarray(m, dtype=np.float64) / 255.0
    edge = np.asarray(ms, dtype=np.float64) / 255.0
    g = blur(edge, glow_radius) * glow_strength
    over(dst, glow, np.clip(g, 0, 1))
    shadow = np.roll(np.roll(blur(edge, 3), 4, 0), 3, 1) * 0.6
    over(dst, col((0, 0, 0)), shadow)
    over(dst, outline, edge)
    ys = np.nonzero(body.max(axis=1) > 0)[0]
    y0, y1 = (ys[0], ys[-1]) if len(ys) else (0, h)
    t = np.clip((np.arange(h) - y0) / max(1, y1 - y0), 0, 1)[:, None, None]
    fill = fill_top + (fill_low - fill_top) * t
    fill = np.broadcast_to(fill, (h, w, 3))
    over(dst, fill, body)
    # a thin light line along the upper edges of the letters
    hl = np.clip(body - np.roll(body, 2, 0), 0, 1) * 0.5
    over(dst, col((255, 250, 225)), hl)


def frosted_panel(dst, box, radius, tint=CREAM, opacity=0.9, border=GOLD,
                  border_width=2, shadow=True):
    h, w = dst.shape[:2]
    m = rounded_rect_mask(w, h, box, radius)
    if shadow:
        sh = np.roll(np.roll(blur(m, 8), 6, 0), 4, 1)
        over(dst, col((0, 0, 0)), sh * 0.55)
    # a very light vertical sheen so the panel is not flat
    xs, ys = grid(w, h)
    y0, y1 = box[1], box[3]
    t = np.clip((ys - y0) / (y1 - y0), 0, 1)[..., None]
    panel = tint * (1.02 - 0.06 * t)
    over(dst, np.clip(panel, 0, 1), m * opacity)
    if border_width:
        inner = rounded_rect_mask(w, h, (box[0] + border_width, box[1] + border_width,
                                         box[2] - border_width, box[3] - border_width),
                                  max(1, radius - border_width))
        over(dst, border, np.clip(m - inner, 0, 1))
    return m


# ------------------------------------------------------------------ menu
def ball_cluster(dst, spots, style="shiny"):
    for x, y, size, index in spots:
        b = balls.make_ball(style, index, size=size, ss=2)
        sh = Image.new("RGBA", b.size, (0, 0, 0, 0))
        sh.putalpha(b.getchannel("A").filter(ImageFilter.GaussianBlur(size / 10)).point(
            lambda v: v * 6 // 10))
        paste_rgba(dst, sh, x + size // 12, y + size // 8)
        paste_rgba(dst, b, x, y)


def menu_picture():
    img = night_sky(seed=3)
    # a low glowing horizon behind the panel
    xs, ys = grid(W, H)
    glow = np.exp(-(((xs - 410) / 330) ** 2 + ((ys - 360) / 220) ** 2))
    over(img, col((60, 130, 150)), glow * 0.45)
    # heaps of balls in the lower corners, as on a finished board
    left = [(-18, 470, 92, 0), (58, 500, 86, 2), (10, 396, 80, 1), (130, 520, 78, 3),
            (84, 428, 72, 4), (150, 452, 64, 1), (-10, 540, 70, 4), (204, 532, 62, 0)]
    right = [(728, 462, 92, 3), (650, 492, 86, 1), (700, 390, 80, 4), (584, 514, 78, 0),
             (640, 426, 70, 2), (580, 452, 60, 3), (532, 536, 56, 2)]
    ball_cluster(img, left)
    ball_cluster(img, right)
    # a few loose balls drifting in the sky like lanterns
    ball_cluster(img, [(70, 230, 46, 2), (96, 300, 34, 0), (700, 250, 42, 1),
                       (664, 316, 30, 4), (40, 150, 28, 3), (744, 170, 30, 0)],
                 style="clear")
    # the calm, light place where the menu items are written
    frosted_panel(img, (282, 226, 540, 488), 22, opacity=0.93)
    # the corner for the version number
    frosted_panel(img, (632, 554, 812, 612), 14, opacity=0.93)
    # the title
    glow_text(img, "Corrivane", font("FreeSerifBold.ttf", 112), (410, 122),
              col((255, 236, 170)), col((222, 150, 52)), glow_radius=14)
    sub = font("FreeSerifItalic.ttf", 22)
    m = text_mask(W, H, "a game of falling colours", sub, (410, 196), anchor="mm")
    over(img, col((190, 225, 230)), m * 0.85)
    return to_img(img)


# ------------------------------------------------------------------ game
BOARD = (78, 65, 78 + 15 * 42, 65 + 10 * 42)


def game_picture():
    img = night_sky(seed=5, stars=90)
    xs, ys = grid(W, H)
    # the light header where the score labels stand (dark blue text)
    head = rounded_rect_mask(W, H, (6, 2, 794, 64), 12)
    over(img, col((0, 0, 0)), np.roll(blur(head, 5), 3, 0) * 0.5)
    t = np.clip((ys - 2) / 62, 0, 1)[..., None]
    head_col = col((230, 238, 248)) * (1 - t) + col((196, 214, 234)) * t
    over(img, head_col, head)
    edge = np.clip(head - rounded_rect_mask(W, H, (8, 4, 792, 62), 10), 0, 1)
    over(img, GOLD, edge)
    # the dark footer where the cyan texts stand
    foot = rounded_rect_mask(W, H, (14, 500, 786, 582), 14)
    over(img, col((4, 12, 26)), foot * 0.85)
    fedge = np.clip(foot - rounded_rect_mask(W, H, (16, 502, 784, 580), 12), 0, 1)
    over(img, col((40, 120, 130)), fedge * 0.9)
    # the tray: a gold-rimmed frame around a recessed well
    x0, y0, x1, y1 = BOARD
    frame = rounded_rect_mask(W, H, (x0 - 9, y0 - 1, x1 + 9, y1 + 9), 10)
    over(img, col((0, 0, 0)), np.roll(blur(frame, 7), 5, 0) * 0.6)
    ft = np.clip((ys - y0) / (y1 - y0), 0, 1)[..., None]
    over(img, GOLD * (1.05 - 0.45 * ft), frame)
    inner_frame = rounded_rect_mask(W, H, (x0 - 6, y0 + 0, x1 + 6, y1 + 6), 8)
    over(img, col((40, 30, 20)) * 1.0 + col((60, 50, 40)) * (1 - ft), inner_frame)
    well = np.zeros((H, W))
    well[y0:y1, x0:x1] = 1
    wt = np.clip((ys - y0) / (y1 - y0), 0, 1)[..., None]
    well_col = col((20, 52, 70)) * (1 - wt) + col((12, 36, 54)) * wt
    # cell hollows: a faint dimple where each ball sits
    cx = ((xs - x0) % 42) - 21
    cy = ((ys - y0) % 42) - 21
    r = np.sqrt(cx ** 2 + cy ** 2) / 21
    dimple = np.clip(1 - r, 0, 1)
    light = np.clip((cx + cy) / 30, -1, 1) * np.clip(1 - np.abs(r - 0.85) / 0.15, 0, 1)
    shade = 1 - 0.22 * dimple ** 0.7 + 0.16 * light
    tex = smooth_noise(W, H, 40, 9, octaves=3)
    well_col = well_col * (shade * (0.92 + 0.16 * tex))[..., None]
    over(img, np.clip(well_col, 0, 1), well)
    # inner shadow from the rim onto the well
    rim_shadow = np.zeros((H, W))
    inside = well > 0
    dist_top = np.clip((ys - y0) / 14, 0, 1)
    dist_left = np.clip((xs - x0) / 10, 0, 1)
    rim_shadow = (1 - dist_top * dist_left) * inside
    over(img, col((0, 0, 0)), rim_shadow * 0.45)
    return to_img(img)


# ------------------------------------------------------------------ panels
def panel_rgba(w, h, fill_top, fill_low, border, radius=26, margin=10,
               ornament=None):
    """A rounded panel with a soft drop shadow, as an RGBA image."""
    xs, ys = grid(w, h)
    box = (margin, margin, w - margin, h - margin)
    m = rounded_rect_mask(w, h, box, radius)
    shadow = np.roll(np.roll(blur(m, 6), 4, 0), 3, 1) * 0.55
    t = np.clip((ys - margin) / (h - 2 * margin), 0, 1)[..., None]
    rgb = fill_top * (1 - t) + fill_low * t
    inner = rounded_rect_mask(w, h, (box[0] + 3, box[1] + 3, box[2] - 3, box[3] - 3),
                              radius - 3)
    inner2 = rounded_rect_mask(w, h, (box[0] + 8, box[1] + 8, box[2] - 8, box[3] - 8),
                               radius - 8)
    inner3 = rounded_rect_mask(w, h, (box[0] + 9, box[1] + 9, box[2] - 9, box[3] - 9),
                               radius - 9)
    rgb = rgb * (1 - (m - inner)[..., None]) + border * (m - inner)[..., None]
    line = np.clip(inner2 - inner3, 0, 1)[..., None]
    rgb = rgb * (1 - 0.7 * line) + border * 0.7 * line
    if ornament is not None:
        rgb = ornament(rgb, xs, ys)
    alpha = np.clip(m + shadow * (1 - m), 0, 1)
    rgb = np.where(m[..., None] > 0, rgb, 0.0)
    rgb = rgb * m[..., None] / np.maximum(alpha, 1e-6)[..., None]
    out = np.concatenate([np.clip(rgb, 0, 1), alpha[..., None]], axis=2)
    return to_img(out)


def jewels(img, y, colours, size=22, gap=28):
    """A row of small balls set into the top edge of a panel."""
    x0 = img.width // 2 - (len(colours) - 1) * gap // 2 - size // 2
    for k, index in enumerate(colours):
        b = balls.make_ball("shiny", index, size=size, ss=4)
        sh = Image.new("RGBA", b.size, (0, 0, 0, 0))
        sh.putalpha(b.getchannel("A").filter(ImageFilter.GaussianBlur(2)).point(
            lambda v: v // 2))
        img.alpha_composite(sh, (x0 + k * gap + 1, y + 2))
        img.alpha_composite(b, (x0 + k * gap, y))
    return img


def finish_picture():
    def orn(rgb, xs, ys):
        glow = np.exp(-(((xs - 270) / 260) ** 2 + ((ys - 40) / 120) ** 2))
        rgb = rgb + col((40, 70, 90)) * glow[..., None] * 0.6
        tex = smooth_noise(rgb.shape[1], rgb.shape[0], 50, 31, octaves=2)
        return rgb * (0.95 + 0.08 * tex[..., None])
    img = panel_rgba(540, 300, col((18, 40, 70)), col((8, 20, 40)), GOLD,
                     ornament=orn)
    return jewels(img, 1, [1, 2, 0])


def highscore_picture():
    def orn(rgb, xs, ys):
        tex = smooth_noise(rgb.shape[1], rgb.shape[0], 60, 41, octaves=3)
        rgb = rgb * (0.97 + 0.05 * tex[..., None])
        # faint ruled lines behind the score rows
        rule = ((ys - 108) % 30 < 1.0) & (ys > 130) & (ys < 392) & (xs > 40) & (xs < 480)
        return rgb * (1 - 0.05 * rule[..., None])
    img = panel_rgba(520, 420, col((250, 244, 228)), col((232, 222, 198)),
                     col((26, 110, 120)), ornament=orn)
    return jewels(img, 1, [0, 1, 2, 3, 4])


# ------------------------------------------------------------------ logo
def lorvent_picture():
    w, h = 300, 200
    img = np.zeros((h, w, 3))
    xs, ys = grid(w, h)
    # a deep blue disc that fades into the black screen
    r = np.sqrt(((xs - 150) / 150) ** 2 + ((ys - 100) / 100) ** 2)
    halo = np.clip(1 - r, 0, 1) ** 1.4
    img += col((20, 50, 90)) * halo[..., None]
    # the emblem: a lantern flame in a gold ring
    cx, cy = 150, 64
    d = np.sqrt((xs - cx) ** 2 + (ys - cy) ** 2)
    ring = np.clip(1 - np.abs(d - 40) / 3.2, 0, 1)
    over(img, GOLD, ring)
    flame = Image.new("L", (w * 4, h * 4), 0)
    fd = ImageDraw.Draw(flame)
    pts = []
    for k in range(64):
        a = 2 * math.pi * k / 64
        rr = 22 * (1 - 0.55 * math.sin(a)) if math.sin(a) < 0 else 22
        x = cx + 0.72 * rr * math.cos(a) * (1 - 0.35 * max(0, -math.sin(a)))
        y = cy + 6 + rr * math.sin(a) * (1.5 if math.sin(a) < 0 else 0.75)
        pts.append((x * 4, y * 4))
    fd.polygon(pts, fill=255)
    fm = np.asarray(flame.resize((w, h), Image.LANCZOS), dtype=np.float64) / 255.0
    over(img, col((255, 170, 60)), blur(fm, 6) * 0.8)
    ft = np.clip((ys - (cy - 26)) / 44, 0, 1)[..., None]
    over(img, col((255, 246, 200)) * (1 - ft) + col((255, 140, 40)) * ft, fm)
    glow_text(img, "LORVENT", font("FreeSerifBold.ttf", 46), (150, 138),
              col((255, 240, 190)), col((214, 150, 60)), glow_radius=6,
              glow_strength=0.35, stroke=2)
    m = text_mask(w, h, "E N T E R T A I N M E N T", font("FreeSans.ttf", 13),
                  (150, 176), anchor="mm")
    over(img, col((170, 210, 225)), m)
    lines = np.zeros((h, w))
    lines[167, 60:240] = 1
    lines[185, 60:240] = 1
    fade = np.clip(1 - np.abs(xs - 150) / 90, 0, 1)
    over(img, GOLD, lines * fade * 0.8)
    return to_img(img)


# ------------------------------------------------------------------ button
def okay_button(pressed):
    w, h, ss = 101, 31, 4
    big = Image.new("RGBA", (w * ss, h * ss), (0, 0, 0, 0))
    d = ImageDraw.Draw(big)
    d.rounded_rectangle((0, 0, w * ss - 1, h * ss - 1), 8 * ss, fill=(40, 24, 8, 255))
    grad = np.zeros((h * ss, w * ss, 3))
    t = np.linspace(0, 1, h * ss)[:, None, None]
    if pressed:
        top, low, ink = col((30, 40, 80)), col((10, 20, 50)), (255, 226, 150)
        t = 1 - t
    else:
        top, low, ink = col((255, 240, 200)), col((226, 176, 90)), (60, 30, 10)
    grad[...] = top * (1 - t) + low * t
    inner = Image.new("L", (w * ss, h * ss), 0)
    ImageDraw.Draw(inner).rounded_rectangle((2 * ss, 2 * ss, (w - 2) * ss - 1, (h - 2) * ss - 1),
                                            6 * ss, fill=255)
    face = to_img(grad).convert("RGBA")
    face.putalpha(inner)
    big.alpha_composite(face)
    ImageDraw.Draw(big).text((w * ss // 2, h * ss // 2 + (2 * ss if pressed else ss)), "Okay",
                             font=font("FreeSerifBold.ttf", 20 * ss), fill=ink + (255,),
                             anchor="mm")
    return big.resize((w, h), Image.LANCZOS)


# ------------------------------------------------------------------ icon
def icon_picture():
    size = 32
    img = np.zeros((size, size, 3))
    img[...] = col((12, 30, 54))
    for x, y, s, i in ((1, 15, 16, 0), (15, 15, 16, 2), (8, 3, 16, 1)):
        b = balls.make_ball("shiny", i, size=s, ss=8)
        paste_rgba(img, b, x, y)
    return to_img(img)


def write_all(data_dir):
    pics = os.path.join(data_dir, "pics")
    save_jpg(menu_picture(), os.path.join(pics, "MenuePic.jpg"))
    save_jpg(game_picture(), os.path.join(pics, "GamePic.jpg"))
    save_png(finish_picture(), os.path.join(pics, "FinishPic.png"))
    save_png(highscore_picture(), os.path.join(pics, "HighscorePic.png"))
    save_jpg(lorvent_picture(), os.path.join(pics, "LorventPic.jpg"), quality=94)
    save_png(okay_button(False), os.path.join(pics, "okay.png"))
    save_png(okay_button(True), os.path.join(pics, "okay-inverse.png"))
    save_bmp(icon_picture(), os.path.join(pics, "icon.bmp"))
