"""Pictures of the skins screen and the find pop-up: selection frames, banner thumbnails, statue pieces."""
import math
import random

from cb import style as S
from cb.core import Job, save_png, seed_of

HEADER_THUMB = (120, 90)
FRAMES = {"mark_mascot": (100, 124), "mark_thumb": (130, 100)}


def frame(out, name, w, h):
    """A glowing rounded frame, open in the middle: drawn around the selected variant."""
    s, ctx = S.canvas(w, h)
    for i, a in ((7, 0.18), (5, 0.3)):
        S.round_rect(ctx, 6 - i / 2, 6 - i / 2, w - 12 + i, h - 12 + i, 16)
        ctx.set_source_rgba(*S.rgb(S.BUTTER, a))
        ctx.set_line_width(i)
        ctx.stroke()
    S.round_rect(ctx, 6, 6, w - 12, h - 12, 14)
    ctx.set_source_rgba(*S.rgb(S.INK))
    ctx.set_line_width(6)
    ctx.stroke_preserve()
    ctx.set_source_rgba(*S.rgb(S.ORANGE))
    ctx.set_line_width(3)
    ctx.stroke()
    save_png(out, "skins/" + name, S.to_pil(s))


def lock(out):
    """The padlock on a skin the player can't buy yet: 40 x 46."""
    s, ctx = S.canvas(40, 46)
    ctx.arc(20, 18, 10, math.pi, 2 * math.pi)
    ctx.line_to(30, 24)
    ctx.move_to(10, 24)
    ctx.line_to(10, 18)
    ctx.set_source_rgba(*S.rgb(S.INK))
    ctx.set_line_width(5)
    ctx.stroke()
    S.panel(ctx, 4, 20, 32, 22, S.darker(S.SAND, 0.1), r=6, line=3, shadow=3, gloss=False)
    ctx.arc(20, 30, 3.5, 0, 2 * math.pi)
    ctx.set_source_rgba(*S.rgb(S.INK))
    ctx.fill()
    ctx.rectangle(18.5, 31, 3, 6)
    ctx.fill()
    save_png(out, "skins/lock", S.to_pil(s))


def header_thumbs(out):
    """The map banners in small, on the same card as the sparkle thumbnails."""
    w, h = HEADER_THUMB
    for v in range(1, 7):
        tint = S.PALETTE[(v * 2) % len(S.PALETTE)]
        s, ctx = S.canvas(w, h)
        S.panel(ctx, 4, 4, w - 10, h - 10, S.CREAM, r=14, line=3, shadow=4)
        S.panel(ctx, 14, 30, w - 30, 24, tint, r=8, line=2, shadow=0, gloss=False)
        for x in range(20, w - 24, 12):
            ctx.arc(x + 6, 54, 3, 0, math.pi)
            ctx.set_source_rgba(*S.rgb(S.darker(tint, 0.2)))
            ctx.fill()
        save_png(out, "skins/metamap_header_%d_thumb" % v, S.to_pil(s))


def piece(out, level):
    """A golden shard of the statue, a different outline for every level."""
    rnd = random.Random(seed_of("piece%d" % level))
    size = 56
    s, ctx = S.canvas(size, size)
    c = size / 2
    corners = rnd.randint(5, 7)
    for i in range(corners):
        a = 2 * math.pi * i / corners + rnd.uniform(-0.25, 0.25)
        r = rnd.uniform(17, 24)
        (ctx.line_to if i else ctx.move_to)(c + r * math.cos(a), c + r * math.sin(a))
    ctx.close_path()
    ctx.set_source(S.vgrad(ctx, 6, size - 6, S.lighter(S.BUTTER, 0.4), S.darker(S.ORANGE, 0.1)))
    ctx.fill_preserve()
    ctx.set_source_rgba(*S.rgb(S.INK))
    ctx.set_line_width(3)
    ctx.stroke()
    ctx.arc(c - 6, c - 7, 4, 0, 2 * math.pi)
    ctx.set_source_rgba(1, 1, 1, 0.7)
    ctx.fill()
    save_png(out, "pieces/%d" % level, S.to_pil(s))


def pieces(out):
    for level in range(1, 41):
        piece(out, level)


def jobs():
    js = [Job("popups/" + name, frame, (name, w, h), ["skins/%s.png" % name]) for name, (w, h) in FRAMES.items()]
    js.append(Job("popups/header_thumbs", header_thumbs, (),
                  ["skins/metamap_header_%d_thumb.png" % v for v in range(1, 7)]))
    js.append(Job("popups/lock", lock, (), ["skins/lock.png"]))
    js.append(Job("popups/pieces", pieces, (), ["pieces/%d.png" % level for level in range(1, 41)]))
    return js
