"""Particle pictures ("fx/"), scene effect pictures ("scenefx/") and scene interface pictures ("sceneui/")."""
import math

import cairo
from PIL import Image

from cb import scenerules as R
from cb import style as S
from cb.core import Job, save_png
from recipes.screens import particle

PARTICLES = [("star", S.BUTTER, 48), ("heart", S.BERRY, 48), ("leaf", S.ORANGE, 48), ("note", S.PLUM, 48),
             ("bubble", S.SKY, 48), ("snow", S.WHITE, 48)]


def glow(size, colour, core=0.2):
    s, ctx = S.canvas(size, size)
    c = size / 2
    g = cairo.RadialGradient(c, c, 0, c, c, c)
    g.add_color_stop_rgba(0, 1, 1, 1, 1)
    g.add_color_stop_rgba(core, *S.rgb(colour, 0.9))
    g.add_color_stop_rgba(1, *S.rgb(colour, 0))
    ctx.rectangle(0, 0, size, size)
    ctx.set_source(g)
    ctx.fill()
    return S.to_pil(s)


def sparkle(size):
    s, ctx = S.canvas(size, size)
    c = size / 2
    for a, length in ((0, 0.5), (math.pi / 2, 0.5), (math.pi / 4, 0.3), (3 * math.pi / 4, 0.3)):
        for sign in (1, -1):
            ctx.move_to(c, c)
            ctx.line_to(c + sign * size * length * math.cos(a - 0.12), c + sign * size * length * math.sin(a - 0.12))
            ctx.line_to(c + sign * size * length * math.cos(a + 0.12), c + sign * size * length * math.sin(a + 0.12))
            ctx.close_path()
    ctx.set_source_rgba(1, 0.97, 0.8, 1)
    ctx.fill()
    img = glow(size, S.BUTTER, 0.1)
    img.alpha_composite(S.to_pil(s))
    return img


def fx_pictures(out):
    for name, col, size in PARTICLES:
        save_png(out, "fx/" + name, particle(name, size, col))
    save_png(out, "fx/glow", glow(64, S.BUTTER))
    save_png(out, "fx/dot", glow(16, S.WHITE, 0.5))
    save_png(out, "fx/sparkle", sparkle(64))
    for i, col in enumerate((S.TOMATO, S.TEAL, S.BUTTER, S.PLUM, S.LEAF)):
        s, ctx = S.canvas(20, 12)
        S.round_rect(ctx, 1, 1, 18, 10, 3)
        ctx.set_source_rgba(*S.rgb(col))
        ctx.fill()
        save_png(out, "fx/confetti%d" % (i + 1), S.to_pil(s))


def scenefx(out):
    # Two frames of a twinkle animation.
    save_png(out, "scenefx/anim1", sparkle(96))
    img = sparkle(96).rotate(45, resample=Image.BICUBIC)
    save_png(out, "scenefx/anim2", img)
    # A conveyor belt tile. The belt lays its tiles one after another, each half a tile right and half
    # a tile down from the last: the tile holds one diagonal stretch of the band, from a quarter to three
    # quarters of its width, so the stretches join into one straight belt; the scene draws its frame and legs.
    w, h = R.BELT_TILE
    s, ctx = S.canvas(w, h)
    x0, x1 = w / 4 - 2, 3 * w / 4 + 2
    slope = h / w

    def edge(x, dy):
        return (x, (x - w / 4) * slope + dy)

    ctx.move_to(*edge(x0, 0))
    ctx.line_to(*edge(x1, 0))
    ctx.line_to(*edge(x1, h / 2))
    ctx.line_to(*edge(x0, h / 2))
    ctx.close_path()
    # Shaded across the band, so the stretches meet without a seam.
    across = (h / 2) / (1 + slope * slope)
    top = edge(w / 2, 0)
    g = cairo.LinearGradient(top[0], top[1], top[0] - slope * across, top[1] + across)
    g.add_color_stop_rgba(0, *S.rgb(S.lighter(S.GREY, 0.3)))
    g.add_color_stop_rgba(1, *S.rgb(S.darker(S.GREY, 0.3)))
    ctx.set_source(g)
    ctx.fill()
    # The rubber's ribs across the band, evenly spaced from one stretch to the next, and its two rims.
    ctx.set_source_rgba(*S.rgb(S.INK, 0.45))
    ctx.set_line_width(3)
    for k in range(4):
        x = w / 4 + (k + 0.5) * w / 8
        ctx.move_to(*edge(x, 5))
        ctx.line_to(*edge(x, h / 2 - 6))
    ctx.stroke()
    ctx.set_source_rgba(*S.rgb(S.INK))
    ctx.set_line_width(3)
    for dy in (1.5, h / 2 - 1.5):
        ctx.move_to(*edge(x0, dy))
        ctx.line_to(*edge(x1, dy))
    ctx.stroke()
    save_png(out, "scenefx/belttile", S.to_pil(s))
    # The curtains of a small stage (a puppet theatre's 300 x 200 opening), one per side.
    for side in ("left", "right"):
        s, ctx = S.canvas(150, 200)
        for k in range(5):
            x = k * 30
            g = cairo.LinearGradient(x, 0, x + 30, 0)
            g.add_color_stop_rgba(0, *S.rgb(S.darker(S.BERRY, 0.35)))
            g.add_color_stop_rgba(0.5, *S.rgb(S.lighter(S.BERRY, 0.1)))
            g.add_color_stop_rgba(1, *S.rgb(S.darker(S.BERRY, 0.35)))
            ctx.rectangle(x, 0, 31, 200)
            ctx.set_source(g)
            ctx.fill()
        ctx.rectangle(0, 0, 150, 16)
        ctx.set_source(S.vgrad(ctx, 0, 16, S.BUTTER, S.ORANGE))
        ctx.fill()
        img = S.to_pil(s)
        if side == "right":
            img = img.transpose(Image.FLIP_LEFT_RIGHT)
        save_png(out, "scenefx/curtain_" + side, img)
    # A flour bag on a rope: it comes down from the top of the screen, and the rope keeps the bag itself
    # below the scene's timer bar there.
    s, ctx = S.canvas(120, 280)
    ctx.move_to(60, 0)
    ctx.line_to(60, 150)
    ctx.set_source_rgba(*S.rgb(S.darker(S.SAND, 0.35)))
    ctx.set_line_width(5)
    ctx.stroke_preserve()
    ctx.set_source_rgba(*S.rgb(S.INK))
    ctx.set_line_width(1.5)
    ctx.stroke()
    ctx.translate(0, 130)
    ctx.move_to(20, 40)
    ctx.curve_to(10, 90, 10, 130, 30, 140)
    ctx.line_to(90, 140)
    ctx.curve_to(110, 130, 110, 90, 100, 40)
    ctx.curve_to(80, 30, 40, 30, 20, 40)
    ctx.close_path()
    ctx.set_source(S.vgrad(ctx, 30, 140, S.CREAM, S.SAND))
    ctx.fill_preserve()
    ctx.set_source_rgba(*S.rgb(S.INK))
    ctx.set_line_width(4)
    ctx.stroke()
    ctx.move_to(30, 38)
    ctx.curve_to(45, 15, 75, 15, 90, 38)
    ctx.stroke()
    img = S.to_pil(s)
    S.label(img, (60, 222), "FLOUR", 22, fill=S.TOMATO, stroke=S.CREAM, stroke_width=1)
    save_png(out, "scenefx/flour_bag", img)
    # The keyhole view: a dark frame with a keyhole-shaped opening, its round part centred on the
    # pointer (the picture is drawn centred there), so a pointer resting on the card bar opens no view.
    s, ctx = S.canvas(400, 400)
    ctx.rectangle(0, 0, 400, 400)
    ctx.set_source_rgba(0, 0, 0, 1)
    ctx.fill()
    ctx.set_operator(cairo.OPERATOR_CLEAR)
    ctx.arc(200, 200, 110, 0, 2 * math.pi)
    ctx.fill()
    ctx.move_to(150, 270)
    ctx.line_to(110, 396)
    ctx.line_to(290, 396)
    ctx.line_to(250, 270)
    ctx.close_path()
    ctx.fill()
    save_png(out, "scenefx/keyhole", S.to_pil(s))
    # Particles of the rain, smoke and flour effects.
    s, ctx = S.canvas(8, 32)
    ctx.move_to(4, 0)
    ctx.curve_to(8, 20, 8, 30, 4, 32)
    ctx.curve_to(0, 30, 0, 20, 4, 0)
    ctx.set_source(S.vgrad(ctx, 0, 32, S.WHITE, S.SKY, 0.8))
    ctx.fill()
    save_png(out, "scenefx/raindrop", S.to_pil(s))
    save_png(out, "scenefx/smokepuff", glow(96, S.lighter(S.GREY, 0.4), 0.05))
    save_png(out, "scenefx/flourdust", glow(32, S.CREAM, 0.3))


def sceneui(out):
    # Countdown picture of a broken distracter: a clock face.
    s, ctx = S.canvas(96, 96)
    S.panel(ctx, 8, 6, 78, 78, S.CREAM, r=39, line=4, shadow=5)
    ctx.set_source_rgba(*S.rgb(S.INK))
    ctx.set_line_width(5)
    ctx.set_line_cap(1)
    ctx.move_to(47, 45)
    ctx.line_to(47, 22)
    ctx.move_to(47, 45)
    ctx.line_to(64, 52)
    ctx.stroke()
    save_png(out, "sceneui/distracter_timeout", S.to_pil(s))
    # The gossip bubble (the icon and text go on top).
    s, ctx = S.canvas(300, 130)
    S.panel(ctx, 6, 6, 280, 104, S.CREAM, r=40, line=4, shadow=6)
    ctx.move_to(40, 106)
    ctx.line_to(30, 126)
    ctx.line_to(70, 106)
    ctx.set_source_rgba(*S.rgb(S.CREAM))
    ctx.fill_preserve()
    ctx.set_source_rgba(*S.rgb(S.INK))
    ctx.set_line_width(4)
    ctx.stroke()
    save_png(out, "sceneui/message", S.to_pil(s))
    # The card background of the card bar (cards are at most 76 x 110).
    s, ctx = S.canvas(88, 122)
    S.panel(ctx, 4, 4, 78, 112, S.CREAM, r=12, line=3, shadow=4, gloss=False)
    save_png(out, "sceneui/plaque_background", S.to_pil(s))
    save_png(out, "sceneui/si_hint_up", glow(128, S.BUTTER, 0.15))
    save_png(out, "sceneui/star", particle("star", 64, S.BUTTER))
    s, ctx = S.canvas(360, 48)
    S.panel(ctx, 4, 4, 350, 36, S.SAND, r=18, line=3, shadow=4, gloss=False)
    save_png(out, "sceneui/hintbar_back", S.to_pil(s))
    s, ctx = S.canvas(340, 24)
    S.round_rect(ctx, 2, 2, 336, 20, 10)
    ctx.set_source(S.vgrad(ctx, 2, 22, S.lighter(S.LEAF, 0.3), S.LEAF))
    ctx.fill()
    save_png(out, "sceneui/hintbar_fill", S.to_pil(s))
    # The tray under the card bar along the bottom of the scene screen (y 638 to 768).
    s, ctx = S.canvas(1024, 134)
    S.panel(ctx, -24, 8, 1072, 160, S.SAND, r=28, line=4, shadow=6, gloss=False)
    S.round_rect(ctx, 150, 20, 724, 140, 18)
    ctx.set_source_rgba(*S.rgb(S.darker(S.SAND, 0.18), 0.55))
    ctx.fill()
    save_png(out, "sceneui/cardbar", S.to_pil(s))


def jobs():
    fx_out = ["fx/%s.png" % p[0] for p in PARTICLES] + ["fx/glow.png", "fx/dot.png", "fx/sparkle.png"]
    fx_out += ["fx/confetti%d.png" % i for i in range(1, 6)]
    return [
        Job("fx/particles", fx_pictures, (), fx_out, sources=S.FONT_SOURCES),
        Job("fx/scenefx", scenefx, (), ["scenefx/%s.png" % n for n in (
            "anim1", "anim2", "belttile", "curtain_left", "curtain_right", "flour_bag", "keyhole", "raindrop",
            "smokepuff", "flourdust")], sources=S.FONT_SOURCES),
        Job("fx/sceneui", sceneui, (), ["sceneui/%s.png" % n for n in (
            "distracter_timeout", "message", "plaque_background", "si_hint_up", "star",
            "hintbar_back", "hintbar_fill", "cardbar")]),
    ]
