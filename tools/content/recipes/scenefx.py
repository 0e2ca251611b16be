"""Pictures of the scene effects ("scenefx/") and the pictures a scene's effect containers and special
items show (drawn here, saved by recipes/scenes.py into each scene's folder)."""
import math

import cairo
from PIL import Image

from cb import clipart as C
from cb import style as S
from cb.core import Job, save_png

CHEF = "food/chef_jarno_vasamaa_.svg"
CLOWN = "people/brozo_the_clown_enrique__01.svg"
LEAVES = ["plants/fall_coloured_leaf_geral_01.svg", "plants/fall_coloured_leaf_geral_02.svg", "plants/leaf_01.svg"]
GULL = "animals/birds/seagull_nicu_buculei_01.svg"
MAIN_CHARACTER = "people/backpacker_ganson.svg"
SOURCES = [C.source(r) for r in [CHEF, CLOWN, GULL, MAIN_CHARACTER] + LEAVES] + S.FONT_SOURCES
SWITCH_FRAMES = 2


def ink(ctx, colour, line=3.0):
    ctx.set_source_rgba(*S.rgb(colour))
    ctx.fill_preserve()
    ctx.set_source_rgba(*S.rgb(S.INK))
    ctx.set_line_width(line)
    ctx.stroke()


def sign(text, colour, w=220, h=150):
    """A board on a post, seen from the edge it peeks in from."""
    s, ctx = S.canvas(w, h)
    ctx.rectangle(w / 2 - 8, h - 50, 16, 50)
    ink(ctx, S.darker(S.SAND, 0.3))
    S.panel(ctx, 8, 8, w - 16, h - 60, colour, r=14, line=4, shadow=4)
    img = S.to_pil(s)
    S.label(img, (w / 2, 8 + (h - 60) / 2), text, 34, fill=S.CREAM, max_width=w - 36)
    return img


def flame(phase, w=120, h=120):
    s, ctx = S.canvas(w, h)
    for k, (col, scale) in enumerate(((S.TOMATO, 1.0), (S.ORANGE, 0.75), (S.BUTTER, 0.5))):
        for j in range(3):
            cx = w / 2 + (j - 1) * 26 * scale
            top = h - (h - 10) * scale * (0.75 + 0.25 * math.sin(phase * 2.1 + j * 1.7 + k))
            ctx.move_to(cx - 24 * scale, h - 4)
            ctx.curve_to(cx - 30 * scale, h - 40 * scale, cx - 6, top + 30, cx + 4 * math.sin(phase + j), top)
            ctx.curve_to(cx + 8, top + 30, cx + 30 * scale, h - 40 * scale, cx + 24 * scale, h - 4)
            ctx.close_path()
            ctx.set_source_rgba(*S.rgb(col, 0.95))
            ctx.fill()
    return S.to_pil(s)


def glow(size, colour, strength=0.8):
    s, ctx = S.canvas(size, size)
    c = size / 2
    g = cairo.RadialGradient(c, c, 0, c, c, c)
    g.add_color_stop_rgba(0, *S.rgb(S.WHITE, strength))
    g.add_color_stop_rgba(0.3, *S.rgb(colour, strength * 0.7))
    g.add_color_stop_rgba(1, *S.rgb(colour, 0))
    ctx.rectangle(0, 0, size, size)
    ctx.set_source(g)
    ctx.fill()
    return S.to_pil(s)


def luggage(k):
    cols = (S.TOMATO, S.TEAL, S.PLUM, S.ORANGE)
    w, h = (90, 64) if k % 2 else (76, 56)
    s, ctx = S.canvas(w + 10, h + 24)
    ctx.rectangle(w / 2 - 14, 4, 38, 20)
    ctx.set_source_rgba(*S.rgb(S.INK))
    ctx.set_line_width(5)
    ctx.stroke()
    S.panel(ctx, 5, 18, w, h, cols[k], r=10, line=3, shadow=0)
    for x in (20, w - 16):
        ctx.rectangle(x, 20, 6, h - 4)
    ctx.set_source_rgba(*S.rgb(S.darker(cols[k], 0.3)))
    ctx.fill()
    return S.to_pil(s)


def dish(k):
    food = (S.BERRY, S.BUTTER, S.LEAF, S.ORANGE)
    s, ctx = S.canvas(96, 60)
    ctx.save()
    ctx.translate(48, 38)
    ctx.scale(1, 0.45)
    ctx.arc(0, 0, 44, 0, 2 * math.pi)
    ctx.restore()
    ink(ctx, S.WHITE)
    for j in range(3 + k % 2):
        ctx.arc(30 + j * 14, 30 - (j % 2) * 6, 11, 0, 2 * math.pi)
        ink(ctx, food[(k + j) % 4], 2)
    return S.to_pil(s)


def effect_pictures(out):
    for i, rel in enumerate(LEAVES):
        save_png(out, "scenefx/leaf%d" % (i + 1), S.outlined(C.render(rel, 56, 56, 4), 2))
    for i, (text, col) in enumerate((("FRESH FISH", S.TEAL), ("SALE!", S.TOMATO), ("SWEETS", S.BERRY),
                                     ("2 FOR 1", S.PLUM))):
        save_png(out, "scenefx/sign%d" % (i + 1), sign(text, col))
    chef = S.outlined(C.render(CHEF, 260, 320, 4), 3)
    save_png(out, "scenefx/chef1", chef)
    save_png(out, "scenefx/chef2", chef.transpose(Image.FLIP_LEFT_RIGHT))
    clown = S.outlined(C.render(CLOWN, 260, 320, 4), 3)
    save_png(out, "scenefx/clown1", clown)
    save_png(out, "scenefx/clown2", clown.transpose(Image.FLIP_LEFT_RIGHT))
    for k in range(3):
        save_png(out, "scenefx/fire%d" % (k + 1), flame(k * 2.1))
    save_png(out, "scenefx/glow_warm", glow(260, S.BUTTER))
    for k in range(4):
        save_png(out, "scenefx/luggage%d" % (k + 1), luggage(k))
        save_png(out, "scenefx/dishes%d" % (k + 1), dish(k))


def boat(w, h, level):
    """A fishing boat seen from the side, for the boat effect's container."""
    s, ctx = S.canvas(w, h)
    hull = S.PALETTE[level % len(S.PALETTE)]
    ctx.move_to(w * 0.55, 10)
    ctx.line_to(w * 0.55, h * 0.6)
    ctx.set_source_rgba(*S.rgb(S.INK))
    ctx.set_line_width(6)
    ctx.stroke()
    ctx.move_to(w * 0.58, 20)
    ctx.line_to(w * 0.9, h * 0.55)
    ctx.line_to(w * 0.58, h * 0.55)
    ctx.close_path()
    ink(ctx, S.CREAM)
    ctx.move_to(4, h * 0.55)
    ctx.line_to(w - 4, h * 0.55)
    ctx.line_to(w * 0.85, h - 6)
    ctx.line_to(w * 0.12, h - 6)
    ctx.close_path()
    ink(ctx, hull, 4)
    ctx.rectangle(w * 0.1, h * 0.62, w * 0.78, 10)
    ctx.set_source_rgba(*S.rgb(S.CREAM))
    ctx.fill()
    box_ = (w * 0.15, h * 0.32, w * 0.28, h * 0.23)
    ctx.rectangle(*box_)
    ink(ctx, S.SAND)
    return S.to_pil(s)


def flyer(kind):
    if kind == "gull":
        return S.outlined(C.render(GULL, 150, 110, 4), 3)
    # A hot-air balloon.
    s, ctx = S.canvas(130, 180)
    cols = (S.TOMATO, S.BUTTER, S.TEAL, S.BUTTER, S.TOMATO)
    for k, col in enumerate(cols):
        ctx.save()
        ctx.move_to(65, 6)
        x0 = 8 + k * 114 / 5
        ctx.curve_to(x0 - 10, 20, x0 - 6, 90, 45 + k * 8, 122)
        ctx.line_to(45 + (k + 1) * 8, 122)
        ctx.curve_to(x0 + 114 / 5 + 6, 90, x0 + 114 / 5 + 10, 20, 65, 6)
        ctx.close_path()
        ink(ctx, col, 2.5)
        ctx.restore()
    for x in (50, 80):
        ctx.move_to(x, 122)
        ctx.line_to(x + (5 if x < 65 else -5), 148)
    ctx.set_source_rgba(*S.rgb(S.INK))
    ctx.set_line_width(2)
    ctx.stroke()
    ctx.rectangle(50, 148, 30, 26)
    ink(ctx, (176, 118, 70))
    return S.to_pil(s)


def switch_frames(kind, level):
    """Frames shown in turn by switched containers: a row of party bulbs lighting by turns, or a lamp's
    light cone on and off."""
    frames = []
    for k in range(SWITCH_FRAMES):
        s, ctx = S.canvas(1024, 768)
        if kind == "bulbs":
            for i, x in enumerate(range(60, 1000, 70)):
                y = 100 + 18 * math.sin(x / 160.0)
                lit = (i + k) % 2 == 0
                col = S.PALETTE[i % len(S.PALETTE)]
                if lit:
                    g = cairo.RadialGradient(x, y, 0, x, y, 34)
                    g.add_color_stop_rgba(0, *S.rgb(S.WHITE, 0.9))
                    g.add_color_stop_rgba(1, *S.rgb(col, 0))
                    ctx.arc(x, y, 34, 0, 2 * math.pi)
                    ctx.set_source(g)
                    ctx.fill()
                ctx.arc(x, y, 11, 0, 2 * math.pi)
                ink(ctx, S.lighter(col, 0.4) if lit else S.darker(col, 0.35), 2)
        else:
            if k == 0:
                ctx.move_to(512 - 40, 230)
                ctx.line_to(512 + 40, 230)
                ctx.line_to(512 + 190, 520)
                ctx.line_to(512 - 190, 520)
                ctx.close_path()
                g = cairo.LinearGradient(0, 230, 0, 520)
                g.add_color_stop_rgba(0, *S.rgb(S.BUTTER, 0.45))
                g.add_color_stop_rgba(1, *S.rgb(S.BUTTER, 0))
                ctx.set_source(g)
                ctx.fill()
        img = S.to_pil(s)
        box = img.getchannel("A").getbbox()
        if box is None:  # a dark frame still needs a picture: one clear pixel
            img = Image.new("RGBA", (1, 1), (0, 0, 0, 0))
        else:
            img = img.crop((0, 0, box[2], box[3]))
        frames.append(img)
    return frames


def bobblehead():
    s, ctx = S.canvas(46, 60)
    ctx.rectangle(10, 48, 26, 10)
    ink(ctx, S.PLUM)
    ctx.rectangle(15, 30, 16, 20)
    ink(ctx, S.TEAL)
    ctx.arc(23, 18, 15, 0, 2 * math.pi)
    ink(ctx, S.lighter(S.SAND, 0.3))
    for x in (18, 28):
        ctx.arc(x, 16, 2.2, 0, 2 * math.pi)
        ctx.set_source_rgba(*S.rgb(S.INK))
        ctx.fill()
    ctx.arc(23, 21, 5, 0.2, math.pi - 0.2)
    ctx.set_line_width(2)
    ctx.stroke()
    return S.to_pil(s)


def toy_car():
    s, ctx = S.canvas(64, 40)
    ctx.move_to(4, 28)
    ctx.line_to(8, 16)
    ctx.line_to(20, 14)
    ctx.line_to(28, 4)
    ctx.line_to(46, 4)
    ctx.line_to(54, 15)
    ctx.line_to(60, 18)
    ctx.line_to(60, 28)
    ctx.close_path()
    ink(ctx, S.SKY)
    for x in (17, 48):
        ctx.arc(x, 29, 7, 0, 2 * math.pi)
        ink(ctx, S.INK, 2)
    return S.to_pil(s)


def feeding_bottle():
    s, ctx = S.canvas(30, 64)
    ctx.move_to(11, 14)
    ctx.curve_to(11, 2, 19, 2, 19, 14)
    ctx.close_path()
    ink(ctx, S.BUTTER, 2)
    ctx.rectangle(7, 13, 16, 7)
    ink(ctx, S.SKY, 2)
    S.round_rect(ctx, 5, 19, 20, 42, 6)
    ink(ctx, S.WHITE, 2.5)
    for y in (30, 38, 46):
        ctx.move_to(7, y)
        ctx.line_to(13, y)
    ctx.stroke()
    return S.to_pil(s)


def cd():
    s, ctx = S.canvas(52, 52)
    g = cairo.LinearGradient(0, 0, 52, 52)
    for t, col in ((0, S.SKY), (0.35, S.WHITE), (0.6, S.BERRY), (1, S.BUTTER)):
        g.add_color_stop_rgba(t, *S.rgb(S.lighter(col, 0.3)))
    ctx.arc(26, 26, 23, 0, 2 * math.pi)
    ctx.set_source(g)
    ctx.fill_preserve()
    ctx.set_source_rgba(*S.rgb(S.INK))
    ctx.set_line_width(2.5)
    ctx.stroke()
    ctx.arc(26, 26, 6, 0, 2 * math.pi)
    ink(ctx, S.CREAM, 2)
    return S.to_pil(s)


def statue():
    s, ctx = S.canvas(40, 66)
    gold = (230, 180, 40)
    ctx.rectangle(6, 52, 28, 12)
    ink(ctx, S.darker(gold, 0.25), 2)
    ctx.move_to(12, 52)
    ctx.line_to(15, 24)
    ctx.line_to(4, 10)
    ctx.line_to(8, 7)
    ctx.line_to(17, 18)
    ctx.line_to(23, 18)
    ctx.line_to(32, 7)
    ctx.line_to(36, 10)
    ctx.line_to(25, 24)
    ctx.line_to(28, 52)
    ctx.close_path()
    ink(ctx, gold, 2)
    ctx.arc(20, 12, 6, 0, 2 * math.pi)
    ink(ctx, gold, 2)
    return S.to_pil(s)


def star():
    s, ctx = S.canvas(34, 34)
    for k in range(10):
        r = 16 if k % 2 == 0 else 7
        a = -math.pi / 2 + k * math.pi / 5
        ctx.line_to(17 + r * math.cos(a), 17 + r * math.sin(a))
    ctx.close_path()
    ink(ctx, S.BUTTER, 2)
    return S.to_pil(s)


def badge(colour, draw):
    s, ctx = S.canvas(46, 46)
    ctx.arc(23, 23, 20, 0, 2 * math.pi)
    ink(ctx, colour, 3)
    draw(ctx)
    return S.to_pil(s)


def bolt(ctx):
    for (x, y) in ((26, 8), (15, 25), (23, 25), (19, 38), (32, 19), (24, 19), (26, 8)):
        ctx.line_to(x, y)
    ink(ctx, S.BUTTER, 2)


def hands(ctx):
    ctx.arc(23, 23, 13, 0, 2 * math.pi)
    ink(ctx, S.WHITE, 2)
    ctx.move_to(23, 23)
    ctx.line_to(23, 13)
    ctx.move_to(23, 23)
    ctx.line_to(31, 27)
    ctx.set_line_width(3)
    ctx.stroke()


def specials(chapter):
    main = S.outlined(C.render(MAIN_CHARACTER, 56, 80, 2), 2)
    element = (bobblehead, toy_car, feeding_bottle, cd, statue)[chapter - 1]()
    return {"star": star(), "maincharacter": main, "chapterelement": element,
            "powerup": badge(S.TEAL, bolt), "clock": badge(S.ORANGE, hands)}


def jobs():
    outs = ["scenefx/leaf%d.png" % i for i in (1, 2, 3)] + ["scenefx/sign%d.png" % i for i in (1, 2, 3, 4)]
    outs += ["scenefx/chef1.png", "scenefx/chef2.png", "scenefx/clown1.png", "scenefx/clown2.png"]
    outs += ["scenefx/fire%d.png" % i for i in (1, 2, 3)] + ["scenefx/glow_warm.png"]
    outs += ["scenefx/luggage%d.png" % i for i in range(1, 5)] + ["scenefx/dishes%d.png" % i for i in range(1, 5)]
    return [Job("scenefx/pictures", effect_pictures, (), outs, sources=SOURCES)]
