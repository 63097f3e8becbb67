"""Shared helpers: deterministic file writers, noise and simple image maths."""
import os
import wave

import numpy as np
from PIL import Image, ImageDraw, ImageFilter, ImageFont

FONT_DIR = "/usr/share/fonts/truetype/freefont"


def font(name, size):
    return ImageFont.truetype(os.path.join(FONT_DIR, name), size)


def ensure_dir(path):
    os.makedirs(os.path.dirname(path), exist_ok=True)


def save_png(img, path):
    """PNG without text chunks or timestamps, so reruns are byte-identical."""
    ensure_dir(path)
    img.save(path, format="PNG", optimize=False, compress_level=9)


def save_jpg(img, path, quality=92):
    """Baseline JPEG, fixed quality, no EXIF."""
    ensure_dir(path)
    img.convert("RGB").save(path, format="JPEG", quality=quality,
                            optimize=False, progressive=False, subsampling=0)


def save_bmp(img, path):
    ensure_dir(path)
    img.convert("RGB").save(path, format="BMP")


def save_wav(samples, path, rate=22050):
    """Float samples in [-1, 1] (1-D mono or N x 2 stereo) to 16-bit PCM."""
    ensure_dir(path)
    data = np.asarray(samples, dtype=np.float64)
    channels = 1 if data.ndim == 1 else data.shape[1]
    pcm = np.clip(np.round(data * 32767.0), -32767, 32767).astype("<i2")
    with wave.open(path, "wb") as w:
        w.setnchannels(channels)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(pcm.tobytes())


def rng(seed):
    return np.random.RandomState(seed)


def smooth_noise(w, h, cell, seed, octaves=1):
    """Value noise in [0, 1] made by upscaling random grids (bicubic)."""
    r = rng(seed)
    acc = np.zeros((h, w))
    amp, total = 1.0, 0.0
    for o in range(octaves):
        c = max(1, cell >> o)
        gw, gh = w // c + 3, h // c + 3
        grid = (r.rand(gh, gw) * 255).astype(np.uint8)
        big = Image.fromarray(grid, "L").resize((gw * c, gh * c), Image.BICUBIC)
        acc += amp * np.asarray(big, dtype=np.float64)[c:c + h, c:c + w] / 255.0
        total += amp
        amp *= 0.5
    acc /= total
    lo, hi = acc.min(), acc.max()
    return (acc - lo) / (hi - lo + 1e-9)


def to_img(arr):
    """Float RGB(A) array in [0, 1] to a PIL image."""
    a = np.clip(np.round(arr * 255.0), 0, 255).astype(np.uint8)
    return Image.fromarray(a, "RGBA" if a.shape[2] == 4 else "RGB")


def from_img(img):
    return np.asarray(img, dtype=np.float64) / 255.0


def over(dst, src_rgb, alpha):
    """Alpha-composite src over an RGB float array in place; alpha is HxW."""
    a = alpha[..., None]
    dst[...] = dst * (1.0 - a) + src_rgb * a
    return dst


def grid(w, h):
    ys, xs = np.mgrid[0:h, 0:w].astype(np.float64)
    return xs + 0.5, ys + 0.5


def rounded_rect_mask(w, h, box, radius, ss=4):
    """Antialiased rounded rectangle mask (float HxW) via supersampling."""
    m = Image.new("L", (w * ss, h * ss), 0)
    x0, y0, x1, y1 = box
    ImageDraw.Draw(m).rounded_rectangle(
        (x0 * ss, y0 * ss, x1 * ss - 1, y1 * ss - 1), radius * ss, fill=255)
    return np.asarray(m.resize((w, h), Image.LANCZOS), dtype=np.float64) / 255.0


def blur(mask, radius):
    img = Image.fromarray(np.clip(mask * 255, 0, 255).astype(np.uint8), "L")
    return np.asarray(img.filter(ImageFilter.GaussianBlur(radius)),
                      dtype=np.float64) / 255.0


def text_mask(w, h, text, fnt, xy, anchor="la", ss=1):
    m = Image.new("L", (w, h), 0)
    ImageDraw.Draw(m).text(xy, text, font=fnt, fill=255, anchor=anchor)
    return np.asarray(m, dtype=np.float64) / 255.0


def lerp(a, b, t):
    return a + (b - a) * t


def col(rgb):
    return np.array(rgb, dtype=np.float64) / 255.0
