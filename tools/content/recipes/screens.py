"""Screen backgrounds, the three main characters, the map persons, medals, skins and menu decoration."""
import math
import random

from PIL import Image, ImageDraw

from cb import clipart as C
from cb import style as S
from cb.core import Job, read_list, save_png, save_text, seed_of

W, H = 1024, 768
TITLE = "Vinzor, Marquelle and Pellund"
HOMES = ["buildings/homes/home%d.svg" % i for i in (1, 3, 5, 7, 9, 11)] + ["buildings/homes/pinkhome.svg"]
TREES = ["plants/trees/cartoon_tree_01.svg", "plants/trees/tree_01.svg", "plants/trees/tree_whit_fruits_01.svg",
         "plants/trees/fall_coloured_tree_geral_01.svg", "plants/trees/palmtree_b_r_kessels_.svg"]
PHONE = "office/telephone/red_telephone_mimooh_01.svg"
BULB = "electronics/bulb/lightbulb_lit_benji_park_.svg"


def characters():
    return {row[0]: row[1] for row in read_list("characters.txt")}


def figure(rel, w, h):
    """A clip-art figure in the game's look: ink outline and soft shadow."""
    return S.shadowed(S.outlined(C.render(rel, w, h, 6), 3))


def scenery(img, seed, horizon=560, props=True):
    """Rolling hills, houses and trees along the bottom of a backdrop."""
    rnd = random.Random(seed)
    s, ctx = S.canvas(W, H)
    for i, (col, base) in enumerate(((S.mix(S.LEAF, S.SKY, 0.45), horizon - 30), (S.LEAF, horizon + 40),
                                     (S.darker(S.LEAF, 0.15), horizon + 120))):
        ctx.move_to(0, H)
        ctx.line_to(0, base)
        for x in range(0, W + 64, 64):
            ctx.line_to(x, base + 22 * math.sin(x / 130.0 + i * 2 + rnd.random()))
        ctx.line_to(W, H)
        ctx.close_path()
        ctx.set_source_rgba(*S.rgb(col))
        ctx.fill_preserve()
        ctx.set_source_rgba(*S.rgb(S.darker(col, 0.3), 0.6))
        ctx.set_line_width(3)
        ctx.stroke()
    img.alpha_composite(S.to_pil(s))
    if props:
        for k in range(4):
            x = 40 + k * 260 + rnd.randint(-30, 30)
            home = S.outlined(C.render(HOMES[rnd.randrange(len(HOMES))], 170, 150, 2), 2)
            img.alpha_composite(home, (x, horizon - 120 + rnd.randint(-10, 20)))
            tree = S.outlined(C.render(TREES[rnd.randrange(len(TREES))], 110, 160, 2), 2)
            img.alpha_composite(tree, (x + 150, horizon - 140 + rnd.randint(0, 30)))
    return img


def backdrop(seed, c1, c2, props=True):
    img = S.sunburst(W, H, c1, c2, cy=H * 0.35)
    return scenery(img, seed, props=props)


def title_logo(w=760, h=150):
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    s, ctx = S.canvas(w, h)
    S.panel(ctx, 10, 10, w - 20, h - 30, S.TOMATO, r=40, line=5, shadow=8)
    img.alpha_composite(S.to_pil(s))
    S.label(img, (w // 2, (h - 20) // 2), TITLE, 56, fill=S.BUTTER, stroke=S.INK, stroke_width=5,
            max_width=w - 70)
    return img


def screen(out, name, c1, c2, title, chars, panel_box, seed):
    img = backdrop(seed, c1, c2)
    if chars:
        ch = characters()
        for (cid, x, y, hgt) in chars:
            f = figure(ch[cid], int(hgt * 0.7), hgt)
            img.alpha_composite(f, (x, y))
    if panel_box:
        s, ctx = S.canvas(W, H)
        x, y, w, h = panel_box
        S.panel(ctx, x, y, w, h, S.CREAM, r=30, line=4, shadow=10)
        img.alpha_composite(S.to_pil(s))
    if title:
        S.label(img, (W // 2, 56), title, 52, fill=S.BUTTER, stroke=S.INK, stroke_width=5)
    save_png(out, "backgrounds/" + name, S.vignette(img).convert("RGB"))


def mainmenu(out):
    img = backdrop(7, S.BUTTER, S.ORANGE)
    ch = characters()
    for cid, x, y, hgt in (("vinzor", 30, 300, 400), ("marquelle", 230, 330, 380), ("pellund", 680, 360, 360)):
        img.alpha_composite(figure(ch[cid], int(hgt * 0.7), hgt), (x, y))
    logo = title_logo()
    img.alpha_composite(logo, ((W - logo.width) // 2, 20))
    # A framed owl portrait on the wall; its eyelids are the "eye" blink picture at (868, 289.5).
    s, ctx = S.canvas(W, H)
    S.panel(ctx, 800, 220, 136, 150, S.darker(S.ORANGE, 0.3), r=12, line=4, shadow=6, gloss=False)
    S.round_rect(ctx, 814, 234, 108, 122, 8)
    ctx.set_source_rgba(*S.rgb(S.PLUM))
    ctx.fill()
    ctx.arc(868, 300, 44, 0, 2 * math.pi)
    ctx.set_source_rgba(*S.rgb(S.SAND))
    ctx.fill()
    for ex in (850, 886):
        ctx.arc(ex, 289.5, 15, 0, 2 * math.pi)
        ctx.set_source_rgba(1, 1, 1, 1)
        ctx.fill_preserve()
        ctx.set_source_rgba(*S.rgb(S.INK))
        ctx.set_line_width(2.5)
        ctx.stroke()
        ctx.arc(ex + 3, 291, 6, 0, 2 * math.pi)
        ctx.fill()
    ctx.move_to(862, 312)
    ctx.line_to(874, 312)
    ctx.line_to(868, 324)
    ctx.close_path()
    ctx.set_source_rgba(*S.rgb(S.ORANGE))
    ctx.fill()
    img.alpha_composite(S.to_pil(s))
    save_png(out, "backgrounds/mainmenu", S.vignette(img).convert("RGB"))
    save_png(out, "mainmenu/logo", logo)
    # Eyelids over both eyes, centred on (868, 289.5) -> picture 84 x 36, centre (42, 18).
    s, ctx = S.canvas(84, 36)
    for ex in (24, 60):
        ctx.arc(ex, 18, 16, 0, 2 * math.pi)
        ctx.set_source_rgba(*S.rgb(S.SAND))
        ctx.fill_preserve()
        ctx.set_source_rgba(*S.rgb(S.INK))
        ctx.set_line_width(2.5)
        ctx.stroke()
        ctx.move_to(ex - 12, 20)
        ctx.curve_to(ex - 4, 26, ex + 4, 26, ex + 12, 20)
        ctx.stroke()
    save_png(out, "mainmenu/eye", S.to_pil(s))
    # The ringing phone: 485 x 612 picture whose point (242.5, 306) is its turning centre.
    phone = Image.new("RGBA", (485, 612), (0, 0, 0, 0))
    phone.alpha_composite(figure(PHONE, 260, 220), (242 - 130, 306 - 110))
    save_png(out, "mainmenu/phone", phone)
    # Blinking lights: a garland of coloured bulbs centred at (264, 130).
    s, ctx = S.canvas(460, 70)
    ctx.move_to(10, 14)
    ctx.curve_to(150, 50, 310, 50, 450, 14)
    ctx.set_source_rgba(*S.rgb(S.INK))
    ctx.set_line_width(3)
    ctx.stroke()
    for i in range(11):
        t = (i + 0.5) / 11
        x = 10 + 440 * t
        y = 14 + 36 * 4 * t * (1 - t) * 0.75 + 8
        ctx.arc(x, y + 8, 10, 0, 2 * math.pi)
        ctx.set_source_rgba(*S.rgb(S.PALETTE[i % len(S.PALETTE)]))
        ctx.fill_preserve()
        ctx.set_source_rgba(*S.rgb(S.INK))
        ctx.set_line_width(2)
        ctx.stroke()
        ctx.arc(x - 3, y + 5, 3, 0, 2 * math.pi)
        ctx.set_source_rgba(1, 1, 1, 0.8)
        ctx.fill()
    save_png(out, "mainmenu/lights", S.shadowed(S.to_pil(s), 0, 0, 6, 0.6))


def glow_frames(out, name, frames, size, colour):
    """A pulsing glow as an animation sheet with its XML description."""
    sheet = Image.new("RGBA", (size * frames, size), (0, 0, 0, 0))
    for i in range(frames):
        s, ctx = S.canvas(size, size)
        k = 0.5 + 0.5 * math.sin(2 * math.pi * i / frames)
        import cairo
        g = cairo.RadialGradient(size / 2, size / 2, 2, size / 2, size / 2, size / 2 * (0.7 + 0.3 * k))
        g.add_color_stop_rgba(0, 1, 1, 0.9, 0.95)
        g.add_color_stop_rgba(0.4, *S.rgb(colour, 0.5 + 0.3 * k))
        g.add_color_stop_rgba(1, *S.rgb(colour, 0))
        ctx.rectangle(0, 0, size, size)
        ctx.set_source(g)
        ctx.fill()
        sheet.alpha_composite(S.to_pil(s), (i * size, 0))
    base = name.rsplit("/", 1)[-1]
    save_png(out, name, sheet)
    save_text(out, name + ".xml", anim_xml(base, base + ".png", frames, size, size, size // 2, size // 2, 80))


def anim_xml(seq, image, frames, w, h, px, py, delay):
    lines = ['<?xml version="1.0"?>', '<sequence name="%s" source="%s">' % (seq, image),
             '<img name="%s" w="%d" h="%d"/>' % (image, w * frames, h), "<framelist>"]
    for i in range(frames):
        lines.append('<frame name="f%d" x="%d" y="0" w="%d" h="%d" regx="%d" regy="%d"/>' % (i, i * w, w, h, px, py))
    lines.append("</framelist>")
    lines.append('<script luascript="function DoAnim() delay(%d); frames{%s}; end"/>'
                 % (delay, ",".join(str(i + 1) for i in range(frames))))
    lines.append("</sequence>")
    return "\n".join(lines) + "\n"


def flash(out):
    import cairo
    s, ctx = S.canvas(160, 160)
    for i in range(8):
        a = math.pi * i / 4
        ctx.move_to(80, 80)
        ctx.line_to(80 + 78 * math.cos(a - 0.08), 80 + 78 * math.sin(a - 0.08))
        ctx.line_to(80 + 78 * math.cos(a + 0.08), 80 + 78 * math.sin(a + 0.08))
        ctx.close_path()
    ctx.set_source_rgba(1, 0.95, 0.7, 0.7)
    ctx.fill()
    g = cairo.RadialGradient(80, 80, 0, 80, 80, 60)
    g.add_color_stop_rgba(0, 1, 1, 1, 1)
    g.add_color_stop_rgba(1, 1, 0.85, 0.4, 0)
    ctx.arc(80, 80, 60, 0, 2 * math.pi)
    ctx.set_source(g)
    ctx.fill()
    save_png(out, "scenefx/flash", S.to_pil(s))


def character_pictures(out):
    for cid, rel in characters().items():
        save_png(out, "characters/" + cid, figure(rel, 280, 400))
        save_png(out, "characters/%s_portrait" % cid, portrait(rel, seed_of(cid)))


def portrait(rel, seed, w=150, h=180):
    """A person on a warm card: the look of the map persons and the player pictures."""
    rnd = random.Random(seed)
    colour = S.PALETTE[rnd.randrange(len(S.PALETTE))]
    s, ctx = S.canvas(w, h)
    S.panel(ctx, 6, 4, w - 14, h - 14, S.lighter(colour, 0.2), r=22, line=4, shadow=6)
    img = S.to_pil(s)
    fig = S.outlined(C.render(rel, w - 34, h - 38, 0), 2)
    img.alpha_composite(fig, (14, 14))
    return img


def persons(out, rels):
    for i, rel in enumerate(rels):
        save_png(out, "metamap/persons/person_%d" % (i + 1), portrait(rel, i + 1))


def metamap(out):
    """The level map: five districts along a winding road, one per chapter."""
    rnd = random.Random(42)
    img = S.gradient_image(W, H, S.lighter(S.SKY, 0.2), S.SKY)
    s, ctx = S.canvas(W, H)
    # Land with a shore.
    ctx.move_to(0, 90)
    for x in range(0, W + 32, 32):
        ctx.line_to(x, 90 + 14 * math.sin(x / 70.0))
    ctx.line_to(W, H - 60)
    for x in range(W, -32, -32):
        ctx.line_to(x, H - 60 + 12 * math.sin(x / 55.0))
    ctx.close_path()
    ctx.set_source(S.vgrad(ctx, 90, H, S.lighter(S.LEAF, 0.3), S.LEAF))
    ctx.fill_preserve()
    ctx.set_source_rgba(*S.rgb(S.SAND))
    ctx.set_line_width(14)
    ctx.stroke_preserve()
    ctx.set_source_rgba(*S.rgb(S.INK))
    ctx.set_line_width(3)
    ctx.stroke()
    # District patches in five colours.
    for k, (cx, cy) in enumerate(((170, 560), (380, 330), (600, 560), (800, 300), (900, 600))):
        ctx.save()
        ctx.translate(cx, cy)
        ctx.scale(1.5, 1)
        ctx.arc(0, 0, 85, 0, 2 * math.pi)
        ctx.restore()
        ctx.set_source_rgba(*S.rgb(S.PALETTE[(k * 2 + 1) % len(S.PALETTE)], 0.35))
        ctx.fill()
    # The road.
    pts = [(60, 680), (170, 560), (300, 470), (380, 330), (470, 250), (560, 420), (600, 560), (700, 470),
           (800, 300), (880, 200), (960, 420), (900, 600)]
    for width, col in ((30, S.INK), (24, S.SAND)):
        ctx.move_to(*pts[0])
        for a, b in zip(pts[1::2], pts[2::2]):
            ctx.curve_to(a[0], a[1], a[0], a[1], b[0], b[1])
        ctx.set_line_width(width)
        ctx.set_line_cap(1)
        ctx.set_source_rgba(*S.rgb(col))
        ctx.stroke()
    ctx.set_dash([14, 14])
    ctx.move_to(*pts[0])
    for a, b in zip(pts[1::2], pts[2::2]):
        ctx.curve_to(a[0], a[1], a[0], a[1], b[0], b[1])
    ctx.set_line_width(4)
    ctx.set_source_rgba(1, 1, 1, 0.9)
    ctx.stroke()
    img.alpha_composite(S.to_pil(s))
    for k in range(14):
        x, y = rnd.randint(30, W - 120), rnd.randint(120, H - 180)
        rel = (TREES if k % 2 else HOMES)[rnd.randrange(len(TREES if k % 2 else HOMES))]
        img.alpha_composite(S.outlined(C.render(rel, 80, 80, 2), 2), (x, y))
    save_png(out, "backgrounds/metamap_2", img.convert("RGB"))


def level_badges(out):
    for name, col in (("locked", S.GREY), ("open", S.BUTTER), ("current", S.TOMATO), ("done", S.LEAF)):
        s, ctx = S.canvas(64, 64)
        S.panel(ctx, 6, 4, 50, 50, col, r=25, line=3.5, shadow=5)
        img = S.to_pil(s)
        if name != "locked":  # the button states of a level that can be played: pointer over, pressed
            for state, shade in (("over", S.lighter(col, 0.3)), ("down", S.darker(col, 0.15))):
                s2, ctx2 = S.canvas(64, 64)
                S.panel(ctx2, 6, 4 + (2 if state == "down" else 0), 50, 50, shade, r=25, line=3.5,
                        shadow=3 if state == "down" else 5)
                save_png(out, "metamap/images/level_%s_%s" % (name, state), S.to_pil(s2))
        if name == "locked":  # a small padlock
            s, ctx = S.canvas(64, 64)
            ctx.arc(31, 26, 8, math.pi, 2 * math.pi)
            ctx.set_line_width(4)
            ctx.set_source_rgba(*S.rgb(S.INK))
            ctx.stroke()
            S.round_rect(ctx, 20, 26, 22, 17, 4)
            ctx.fill()
            img.alpha_composite(S.to_pil(s))
        save_png(out, "metamap/images/level_" + name, img)


INFORMER = "people/man_02.svg"


def secret_informer(out):
    """The map's secret-informer button: a shadowy figure on a card, and its hover animation."""
    s, ctx = S.canvas(110, 130)
    S.panel(ctx, 6, 4, 96, 116, S.lighter(S.PLUM, 0.35), r=18, line=4, shadow=6)
    base = S.to_pil(s)
    fig = C.render(INFORMER, 76, 96, 0)
    shadow = Image.new("RGBA", fig.size, S.darker(S.PLUM, 0.45) + (0,))
    shadow.putalpha(fig.getchannel("A"))
    base.alpha_composite(S.outlined(shadow, 2), (17, 14))
    S.label(base, (55, 60), "?", 30, fill=S.BUTTER, stroke=S.INK)
    save_png(out, "metamap/images/secret_informer", base)
    frames = 8
    sheet = Image.new("RGBA", (110 * frames, 130), (0, 0, 0, 0))
    for i in range(frames):
        k = math.sin(math.pi * i / (frames - 1))
        fr = base.rotate(6 * math.sin(2 * math.pi * i / frames), resample=Image.BICUBIC)
        glow = Image.new("RGBA", fr.size, S.BUTTER + (0,))
        glow.putalpha(fr.getchannel("A").point(lambda a, k=k: int(a * 0.18 * k)))
        fr.alpha_composite(glow)
        sheet.alpha_composite(fr, (i * 110, 0))
    save_png(out, "metamap/anim/anim_anim_secret_informer", sheet)
    save_text(out, "metamap/anim/anim_anim_secret_informer.xml",
              anim_xml("anim_secret_informer", "anim_anim_secret_informer.png", frames, 110, 130, 55, 65, 70))


FONT_SYMBOLS = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
# One symbol per trophy number, all in DejaVu Sans: main characters, the five chapters, expert,
# three quick finds, five quick finds, all stars.
MEDAL_SYMBOLS = ["\u2605", "\u2663", "\u2708", "\u2615", "\u260E", "\u265B", "\u2654", "\u270C", "\u26A1", "\u2606"]


def medals(out):
    from PIL import ImageFont
    sym_font = ImageFont.truetype(FONT_SYMBOLS, 64)
    for i in range(10):
        img = medal(S.PALETTE[i % len(S.PALETTE)], S.BUTTER)
        d = ImageDraw.Draw(img)
        d.text((80, 92), MEDAL_SYMBOLS[i], font=sym_font, fill=S.darker(S.ORANGE, 0.35) + (255,), anchor="mm",
               stroke_width=2, stroke_fill=S.CREAM + (255,))
        save_png(out, "medals/medal_%d" % (i + 1), img)
    img = medal(S.GREY, S.lighter(S.GREY, 0.3))
    S.label(img, (80, 92), "?", 60, fill=S.CREAM, stroke=S.INK)
    save_png(out, "medals/medal_locked", img)
    for k, col in ((1, (205, 127, 50)), (2, (200, 200, 210)), (3, S.BUTTER)):  # bronze, silver, gold
        save_png(out, "sceneui/medal%d" % k, medal(S.TEAL, col))


def medal(ribbon, coin):
    s, ctx = S.canvas(160, 170)
    for dx, col in ((-1, ribbon), (1, S.darker(ribbon, 0.2))):
        ctx.move_to(80, 70)
        ctx.line_to(80 + dx * 10, 0)
        ctx.line_to(80 + dx * 50, 0)
        ctx.line_to(80 + dx * 35, 70)
        ctx.close_path()
        ctx.set_source_rgba(*S.rgb(col))
        ctx.fill_preserve()
        ctx.set_source_rgba(*S.rgb(S.INK))
        ctx.set_line_width(3)
        ctx.stroke()
    S.panel(ctx, 22, 34, 116, 116, coin, r=58, line=4, shadow=6)
    ctx.arc(80, 92, 44, 0, 2 * math.pi)
    ctx.set_source_rgba(*S.rgb(S.darker(coin, 0.25), 0.8))
    ctx.set_line_width(3)
    ctx.stroke()
    return S.to_pil(s)


SKIN_FX = ("star", "heart", "leaf", "note", "bubble", "snow")


def skins(out):
    """Three skin categories of the map, six variants each: the mascot, the header, the background effect."""
    ch = characters()
    mascot = S.outlined(C.render(ch["pellund"], 120, 160, 4), 3)
    for v in range(1, 7):
        tint = S.PALETTE[(v * 2) % len(S.PALETTE)]
        s, ctx = S.canvas(150, 190)
        ctx.arc(75, 100, 70, 0, 2 * math.pi)
        ctx.set_source_rgba(*S.rgb(tint, 0.85))
        ctx.fill_preserve()
        ctx.set_source_rgba(*S.rgb(S.INK))
        ctx.set_line_width(4)
        ctx.stroke()
        img = S.to_pil(s)
        img.alpha_composite(mascot, (15, 15))
        save_png(out, "skins/metamap_zude_%d" % v, img)
        header = Image.new("RGBA", (W, 110), (0, 0, 0, 0))
        s, ctx = S.canvas(W, 110)
        S.panel(ctx, 8, 6, W - 16, 86, tint, r=30, line=4, shadow=8)
        for x in range(40, W - 40, 48):  # a scalloped pattern along the bottom
            ctx.arc(x + 24, 88, 10, 0, math.pi)
            ctx.set_source_rgba(*S.rgb(S.darker(tint, 0.2)))
            ctx.fill()
        header.alpha_composite(S.to_pil(s))
        save_png(out, "skins/metamap_header_%d" % v, header)
        save_png(out, "skins/metamap_back_fx_%d" % v, particle(SKIN_FX[v - 1], 48, tint))
        thumb = S.to_pil(S.canvas(120, 90)[0])
        s, ctx = S.canvas(120, 90)
        S.panel(ctx, 4, 4, 110, 80, S.CREAM, r=14, line=3, shadow=4)
        thumb = S.to_pil(s)
        thumb.alpha_composite(particle(SKIN_FX[v - 1], 48, tint), (36, 20))
        save_png(out, "skins/metamap_back_fx_%d_thumb" % v, thumb)


def particle(kind, size, colour):
    s, ctx = S.canvas(size, size)
    c = size / 2
    r = size * 0.42
    ctx.set_source_rgba(*S.rgb(colour))
    if kind == "star":
        for i in range(10):
            rr = r if i % 2 == 0 else r * 0.45
            a = -math.pi / 2 + math.pi * i / 5
            (ctx.line_to if i else ctx.move_to)(c + rr * math.cos(a), c + rr * math.sin(a))
        ctx.close_path()
    elif kind == "heart":
        ctx.move_to(c, c + r * 0.9)
        ctx.curve_to(c - r * 1.4, c - r * 0.1, c - r * 0.5, c - r * 1.1, c, c - r * 0.35)
        ctx.curve_to(c + r * 0.5, c - r * 1.1, c + r * 1.4, c - r * 0.1, c, c + r * 0.9)
    elif kind == "leaf":
        ctx.move_to(c - r, c + r * 0.6)
        ctx.curve_to(c - r * 0.6, c - r, c + r * 0.4, c - r, c + r, c - r * 0.8)
        ctx.curve_to(c + r * 0.8, c + r * 0.2, c, c + r * 0.8, c - r, c + r * 0.6)
    elif kind == "note":
        ctx.arc(c - r * 0.3, c + r * 0.55, r * 0.35, 0, 2 * math.pi)
        ctx.fill()
        ctx.rectangle(c - r * 0.02, c - r, r * 0.18, r * 1.5)
        ctx.fill()
        ctx.move_to(c + r * 0.1, c - r)
        ctx.curve_to(c + r * 0.6, c - r * 0.7, c + r * 0.9, c - r * 0.5, c + r * 0.5, c - r * 0.1)
        ctx.set_line_width(size * 0.08)
        ctx.stroke()
        return S.to_pil(s)
    elif kind == "bubble":
        ctx.arc(c, c, r, 0, 2 * math.pi)
        ctx.set_source_rgba(*S.rgb(colour, 0.35))
        ctx.fill_preserve()
        ctx.set_source_rgba(*S.rgb(S.lighter(colour, 0.5)))
        ctx.set_line_width(size * 0.06)
        ctx.stroke()
        ctx.arc(c - r * 0.35, c - r * 0.35, r * 0.18, 0, 2 * math.pi)
        ctx.set_source_rgba(1, 1, 1, 0.9)
    elif kind == "snow":
        ctx.set_line_width(size * 0.07)
        ctx.set_line_cap(1)
        for i in range(6):
            a = math.pi * i / 3
            ctx.move_to(c, c)
            ctx.line_to(c + r * math.cos(a), c + r * math.sin(a))
        ctx.set_source_rgba(1, 1, 1, 1)
        ctx.stroke()
        return S.to_pil(s)
    ctx.fill_preserve()
    ctx.set_source_rgba(*S.rgb(S.INK, 0.8))
    ctx.set_line_width(max(1.5, size * 0.04))
    ctx.stroke()
    return S.to_pil(s)


SCREENS = [
    # name, sunburst colours, title text, characters (id, x, y, height), centre panel
    ("loading", S.BUTTER, S.ORANGE, None, [("vinzor", 60, 250, 380), ("marquelle", 720, 260, 370)], None),
    ("choose_player", S.SKY, S.lighter(S.TEAL, 0.3), None, [("pellund", 760, 330, 360)], (190, 140, 560, 520)),
    ("options", S.lighter(S.PLUM, 0.4), S.SKY, None, [], (212, 120, 600, 540)),
    ("credits", S.BUTTER, S.SAND, None, [("marquelle", 40, 340, 360)], (280, 100, 560, 580)),
    ("medals", S.lighter(S.TEAL, 0.4), S.BUTTER, None, [], (62, 110, 900, 600)),
    ("skins", S.lighter(S.BERRY, 0.5), S.BUTTER, None, [], (62, 110, 900, 600)),
    ("hiscore", S.SKY, S.BUTTER, None, [("vinzor", 20, 360, 340)], (250, 100, 600, 600)),
    ("scene_transition", S.ORANGE, S.TOMATO, None, [], None),
    ("scene_transition2", S.BUTTER, S.ORANGE, None,
     [("vinzor", 30, 290, 430), ("marquelle", 240, 300, 420), ("pellund", 470, 320, 400)], None),
    ("comics", S.SAND, S.BUTTER, None, [], None),
    ("puzzle", S.lighter(S.TEAL, 0.3), S.SKY, None, [], (40, 40, 944, 688)),
]


def jobs():
    ch = characters()
    clip = lambda rels: [C.source(r) for r in rels]  # noqa: E731
    scen = HOMES + TREES
    js = []
    for name, c1, c2, title, chars, box in SCREENS:
        js.append(Job("screens/bg/" + name, screen, (name, c1, c2, title, tuple(chars), box, seed_of(name)),
                      ["backgrounds/%s.png" % name],
                      sources=clip(scen + [ch[c[0]] for c in chars]) + S.FONT_SOURCES))
    js.append(Job("screens/mainmenu", mainmenu, (), ["backgrounds/mainmenu.png", "mainmenu/logo.png",
                                                   "mainmenu/eye.png", "mainmenu/phone.png", "mainmenu/lights.png"],
                  sources=clip(scen + list(ch.values()) + [PHONE]) + S.FONT_SOURCES))
    js.append(Job("screens/anim_light", glow_frames, ("mainmenu/anim_light", 10, 96, S.BUTTER),
                  ["mainmenu/anim_light.png", "mainmenu/anim_light.xml"]))
    js.append(Job("screens/flash", flash, (), ["scenefx/flash.png"]))
    js.append(Job("screens/characters", character_pictures, (),
                  ["characters/%s.png" % c for c in ch] + ["characters/%s_portrait.png" % c for c in ch],
                  sources=clip(ch.values())))
    rels = [r[0] for r in read_list("persons.txt")]
    for i in range(0, len(rels), 8):
        part = rels[i:i + 8]
        js.append(Job("screens/persons/%d" % (i // 8), persons_part, (i, tuple(part)),
                      ["metamap/persons/person_%d.png" % (i + k + 1) for k in range(len(part))],
                      sources=clip(part)))
    js.append(Job("screens/metamap", metamap, (), ["backgrounds/metamap_2.png"], sources=clip(scen)))
    js.append(Job("screens/levelbadges", level_badges, (), ["metamap/images/level_%s.png" % n
                                                            for n in ("locked", "open", "current", "done")] +
                  ["metamap/images/level_%s_%s.png" % (n, st) for n in ("open", "current", "done")
                   for st in ("over", "down")]))
    js.append(Job("screens/secret_informer", secret_informer, (),
                  ["metamap/images/secret_informer.png", "metamap/anim/anim_anim_secret_informer.png",
                   "metamap/anim/anim_anim_secret_informer.xml"], sources=clip([INFORMER]) + S.FONT_SOURCES))
    js.append(Job("screens/medals", medals, (), ["medals/medal_%d.png" % i for i in range(1, 11)] +
                  ["medals/medal_locked.png"] + ["sceneui/medal%d.png" % k for k in (1, 2, 3)],
                  sources=S.FONT_SOURCES + [(FONT_SYMBOLS, "fonts-dejavu-core")]))
    js.append(Job("screens/skins", skins, (), ["skins/%s_%d.png" % (c, v) for c in
                                              ("metamap_zude", "metamap_header", "metamap_back_fx")
                                              for v in range(1, 7)] +
                  ["skins/metamap_back_fx_%d_thumb.png" % v for v in range(1, 7)], sources=clip([ch["pellund"]])))
    return js


def persons_part(out, start, rels):
    for k, rel in enumerate(rels):
        save_png(out, "metamap/persons/person_%d" % (start + k + 1), portrait(rel, start + k + 1))
