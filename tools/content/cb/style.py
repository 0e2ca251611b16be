"""The one look of the game: palette, rounded panels and buttons, labels, soft backgrounds."""
import math

import cairo
import numpy as np
from PIL import Image, ImageDraw, ImageFilter, ImageFont

# Warm cartoon palette (r, g, b in 0-255).
INK = (74, 44, 26)          # outlines and dark text
CREAM = (255, 243, 214)
BUTTER = (255, 209, 102)
ORANGE = (244, 163, 64)
TOMATO = (232, 96, 60)
BERRY = (184, 59, 94)
TEAL = (42, 157, 143)
SKY = (142, 202, 230)
LEAF = (124, 181, 24)
PLUM = (106, 76, 147)
SAND = (233, 196, 106)
GREY = (170, 160, 150)
WHITE = (255, 255, 255)
PALETTE = [BUTTER, ORANGE, TOMATO, BERRY, TEAL, SKY, LEAF, PLUM, SAND]

FONT_BOLD = "/usr/share/fonts/opentype/comic-neue/ComicNeue-Bold.otf"
FONT_REGULAR = "/usr/share/fonts/opentype/comic-neue/ComicNeue-Regular.otf"
FONT_SANS = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
FONT_SOURCES = [(FONT_BOLD, "fonts-comic-neue"), (FONT_REGULAR, "fonts-comic-neue"),
                (FONT_SANS, "fonts-dejavu-core")]


def mix(a, b, t):
    return tuple(round(a[i] + (b[i] - a[i]) * t) for i in range(3))


def lighter(c, t=0.35):
    return mix(c, WHITE, t)


def darker(c, t=0.3):
    return mix(c, (0, 0, 0), t)


def rgb(c, a=1.0):
    return (c[0] / 255.0, c[1] / 255.0, c[2] / 255.0, a)


def canvas(w, h):
    s = cairo.ImageSurface(cairo.FORMAT_ARGB32, w, h)
    return s, cairo.Context(s)


def to_pil(surface):
    """Cairo's premultiplied BGRA to a straight-alpha RGBA picture."""
    surface.flush()
    w, h, stride = surface.get_width(), surface.get_height(), surface.get_stride()
    a = np.ndarray((h, stride // 4, 4), np.uint8, surface.get_data())[:, :w, :].astype(np.uint32)
    alpha = a[:, :, 3]
    out = np.zeros((h, w, 4), np.uint8)
    nz = alpha > 0
    for dst, src in ((0, 2), (1, 1), (2, 0)):
        ch = np.zeros((h, w), np.uint32)
        ch[nz] = (a[:, :, src][nz] * 255 + alpha[nz] // 2) // alpha[nz]
        out[:, :, dst] = np.minimum(ch, 255)
    out[:, :, 3] = alpha
    return Image.fromarray(out, "RGBA")


def round_rect(ctx, x, y, w, h, r):
    r = min(r, w / 2, h / 2)
    ctx.new_sub_path()
    ctx.arc(x + w - r, y + r, r, -math.pi / 2, 0)
    ctx.arc(x + w - r, y + h - r, r, 0, math.pi / 2)
    ctx.arc(x + r, y + h - r, r, math.pi / 2, math.pi)
    ctx.arc(x + r, y + r, r, math.pi, 1.5 * math.pi)
    ctx.close_path()


def vgrad(ctx, y0, y1, top, bottom, alpha=1.0):
    g = cairo.LinearGradient(0, y0, 0, y1)
    g.add_color_stop_rgba(0, *rgb(top, alpha))
    g.add_color_stop_rgba(1, *rgb(bottom, alpha))
    return g


def panel(ctx, x, y, w, h, base, r=18, line=3.0, shadow=6, gloss=True):
    """A rounded panel: soft shadow, vertical gradient, ink outline, glossy top highlight."""
    if shadow:
        for i in range(shadow, 0, -1):
            round_rect(ctx, x + i * 0.5, y + i, w, h, r)
            ctx.set_source_rgba(0, 0, 0, 0.05)
            ctx.fill()
    round_rect(ctx, x, y, w, h, r)
    ctx.set_source(vgrad(ctx, y, y + h, lighter(base, 0.3), darker(base, 0.12)))
    ctx.fill_preserve()
    ctx.set_source_rgba(*rgb(INK))
    ctx.set_line_width(line)
    ctx.stroke()
    if gloss and h > 12:
        inset = line + 2
        round_rect(ctx, x + inset, y + inset, w - 2 * inset, (h - 2 * inset) * 0.45, max(2, r - inset))
        ctx.set_source(vgrad(ctx, y + inset, y + h * 0.5, WHITE, WHITE, 0.0))
        g = cairo.LinearGradient(0, y + inset, 0, y + h * 0.5)
        g.add_color_stop_rgba(0, 1, 1, 1, 0.55)
        g.add_color_stop_rgba(1, 1, 1, 1, 0.05)
        ctx.set_source(g)
        ctx.fill()


def font(size, bold=True):
    return ImageFont.truetype(FONT_BOLD if bold else FONT_REGULAR, size)


def label(img, xy, text, size, fill=CREAM, stroke=INK, stroke_width=None, bold=True, anchor="mm",
          max_width=None):
    """Draws text centred on xy (by default) with an ink outline; shrinks it to fit max_width."""
    if stroke_width is None:
        stroke_width = max(1, size // 12)
    f = font(size, bold)
    d = ImageDraw.Draw(img)
    while max_width and size > 8 and d.textlength(text, font=f) + 2 * stroke_width > max_width:
        size -= 1
        f = font(size, bold)
    d.text(xy, text, font=f, fill=fill + (255,), stroke_width=stroke_width,
           stroke_fill=(stroke + (255,)) if stroke else None, anchor=anchor)
    return img


def wrap(text, size, width, bold=False):
    f = font(size, bold)
    d = ImageDraw.Draw(Image.new("L", (1, 1)))
    lines, line = [], ""
    for word in text.split():
        trial = (line + " " + word).strip()
        if d.textlength(trial, font=f) <= width or not line:
            line = trial
        else:
            lines.append(line)
            line = word
    if line:
        lines.append(line)
    return lines


def gradient_image(w, h, top, bottom):
    s, ctx = canvas(w, h)
    ctx.rectangle(0, 0, w, h)
    ctx.set_source(vgrad(ctx, 0, h, top, bottom))
    ctx.fill()
    return to_pil(s)


def sunburst(w, h, c1, c2, rays=18, cx=None, cy=None):
    """Soft rays around a point: the warm backdrop of title screens."""
    s, ctx = canvas(w, h)
    cx = w / 2 if cx is None else cx
    cy = h / 2 if cy is None else cy
    ctx.rectangle(0, 0, w, h)
    ctx.set_source_rgba(*rgb(c1))
    ctx.fill()
    rr = math.hypot(w, h)
    for i in range(rays):
        a0 = 2 * math.pi * i / rays
        a1 = a0 + math.pi / rays
        ctx.move_to(cx, cy)
        ctx.line_to(cx + rr * math.cos(a0), cy + rr * math.sin(a0))
        ctx.line_to(cx + rr * math.cos(a1), cy + rr * math.sin(a1))
        ctx.close_path()
        ctx.set_source_rgba(*rgb(c2, 0.55))
        ctx.fill()
    g = cairo.RadialGradient(cx, cy, 0, cx, cy, rr * 0.6)
    g.add_color_stop_rgba(0, 1, 1, 0.9, 0.5)
    g.add_color_stop_rgba(1, 0, 0, 0, 0.25)
    ctx.rectangle(0, 0, w, h)
    ctx.set_source(g)
    ctx.fill()
    return to_pil(s)


def vignette(img, strength=0.35):
    w, h = img.size
    s, ctx = canvas(w, h)
    g = cairo.RadialGradient(w / 2, h / 2, min(w, h) * 0.35, w / 2, h / 2, math.hypot(w, h) / 2)
    g.add_color_stop_rgba(0, 0, 0, 0, 0)
    g.add_color_stop_rgba(1, *rgb(darker(INK, 0.3), strength))
    ctx.rectangle(0, 0, w, h)
    ctx.set_source(g)
    ctx.fill()
    out = img.convert("RGBA")
    out.alpha_composite(to_pil(s))
    return out


def outlined(img, width=3, color=INK):
    """Clip art with a cartoon ink outline around its shape (ties different artists together)."""
    pad = width + 2
    w, h = img.size
    base = Image.new("RGBA", (w + 2 * pad, h + 2 * pad), (0, 0, 0, 0))
    base.alpha_composite(img, (pad, pad))
    alpha = base.getchannel("A").point(lambda a: 255 if a > 40 else 0)
    grown = alpha.filter(ImageFilter.MaxFilter(2 * width + 1)).filter(ImageFilter.GaussianBlur(0.8))
    ring = Image.new("RGBA", base.size, color + (0,))
    ring.putalpha(grown)
    ring.alpha_composite(base)
    return ring.crop((pad - width, pad - width, pad + w + width, pad + h + width)).resize((w, h), Image.LANCZOS)


def shadowed(img, dx=4, dy=6, blur=4, alpha=0.35):
    w, h = img.size
    sh = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    a = img.getchannel("A").point(lambda v: int(v * alpha))
    dark = Image.new("RGBA", (w, h), darker(INK, 0.4) + (0,))
    dark.putalpha(a)
    sh.alpha_composite(dark, (dx, dy))
    sh = sh.filter(ImageFilter.GaussianBlur(blur))
    sh.alpha_composite(img)
    return sh
