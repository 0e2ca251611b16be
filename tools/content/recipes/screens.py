"""Screen backgrounds, the three main characters, the map persons, medals, skins and menu decoration."""
import math
import os
import random
import re

from PIL import Image, ImageDraw

from cb import clipart as C
from cb import style as S
from cb.core import Job, read_list, save_png, save_text, seed_of

W, H = 1024, 768
TITLE = "Vinzor, Marquelle and Pellund"
HOMES = ["buildings/homes/home%d.svg" % i for i in (1, 3, 5, 7, 9, 11)] + ["buildings/homes/pinkhome.svg"]
# Trees in colour (dark silhouettes clash with the drawn look).
TREES = ["plants/trees/cartoon_tree_01.svg", "plants/trees/tree_whit_fruits_01.svg",
         "plants/trees/fall_coloured_tree_geral_01.svg"]
PHONE = "office/telephone/red_telephone_mimooh_01.svg"
BULB = "electronics/bulb/lightbulb_lit_benji_park_.svg"


def characters():
    return {row[0]: row[1] for row in read_list("characters.txt")}


def figure(rel, w, h):
    """A clip-art figure in the game's look: ink outline and soft shadow."""
    return S.shadowed(S.outlined(C.render(rel, w, h, 6), 3))


def scenery(img, seed, horizon=560, props=True, avoid=()):
    """Rolling hills, houses and trees along the bottom of a backdrop; no house or tree is drawn where
    it would meet one of the avoid boxes (x, y, w, h), so people stand in front of open hills."""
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
    def clear(x, y, w, h):
        return all(x + w <= ax or ax + aw <= x or y + h <= ay or ay + ah <= y for ax, ay, aw, ah in avoid)

    if props:
        for k in range(4):
            x = 40 + k * 260 + rnd.randint(-30, 30)
            home_rel, hy = HOMES[rnd.randrange(len(HOMES))], horizon - 120 + rnd.randint(-10, 20)
            tree_rel, ty = TREES[rnd.randrange(len(TREES))], horizon - 140 + rnd.randint(0, 30)
            if clear(x, hy, 170, 150):
                img.alpha_composite(S.outlined(C.render(home_rel, 170, 150, 2), 2), (x, hy))
            if clear(x + 150, ty, 110, 160):
                img.alpha_composite(S.outlined(C.render(tree_rel, 110, 160, 2), 2), (x + 150, ty))
    return img


def backdrop(seed, c1, c2, props=True, avoid=()):
    img = S.sunburst(W, H, c1, c2, cy=H * 0.35)
    return scenery(img, seed, props=props, avoid=avoid)


def title_logo(w=760, h=150):
    """The game's title art: the three names on a ribbon banner with folded ends."""
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    s, ctx = S.canvas(w, h)
    # The folded ends behind the banner.
    for side in (-1, 1):
        x0 = w / 2 + side * (w / 2 - 8)
        x1 = w / 2 + side * (w / 2 - 80)
        ctx.move_to(x0, 50)
        ctx.line_to(x1, 50)
        ctx.line_to(x1, 130)
        ctx.line_to(x0, 130)
        ctx.line_to(x0 - side * 26, 90)
        ctx.close_path()
        ctx.set_source_rgba(*S.rgb(S.darker(S.TOMATO, 0.25)))
        ctx.fill_preserve()
        ctx.set_source_rgba(*S.rgb(S.INK))
        ctx.set_line_width(4)
        ctx.set_line_join(1)
        ctx.stroke()
    S.panel(ctx, 52, 12, w - 104, h - 40, S.TOMATO, r=22, line=5, shadow=8)
    img.alpha_composite(S.to_pil(s))
    S.label(img, (w // 2, 52), "Vinzor, Marquelle", 60, fill=S.BUTTER, stroke=S.INK, stroke_width=5,
            max_width=w - 150)
    S.label(img, (w // 2, 98), "and Pellund", 40, fill=S.CREAM, stroke=S.INK, stroke_width=4, max_width=w - 150)
    return img


def screen(out, name, c1, c2, title, chars, panel_box, seed):
    img = backdrop(seed, c1, c2, avoid=[(x - 10, y, int(h * 0.7) + 20, h) for _, x, y, h in chars])
    if chars:
        ch = characters()
        for (cid, x, y, hgt) in chars:
            f = figure(ch[cid], int(hgt * 0.7), hgt)
            img.alpha_composite(f, (x, y))
    if panel_box and name in CARD_WINDOWS:
        # The screen draws this card itself, over its falling stars: "backgrounds/panel_<name>", the
        # panel at (6, 4) of the picture like every panel picture.
        x, y, w, h = panel_box
        s, ctx = S.canvas(w + 16, h + 16)
        S.panel(ctx, 6, 4, w, h, S.CREAM, r=30, line=4, shadow=10)
        save_png(out, "backgrounds/panel_" + name, S.to_pil(s))
    elif panel_box:
        s, ctx = S.canvas(W, H)
        x, y, w, h = panel_box
        S.panel(ctx, x, y, w, h, S.CREAM, r=30, line=4, shadow=10)
        img.alpha_composite(S.to_pil(s))
    if title:
        S.label(img, (W // 2, 56), title, 52, fill=S.BUTTER, stroke=S.INK, stroke_width=5)
    save_png(out, "backgrounds/" + name, S.vignette(img).convert("RGB"))


# The menu's people and its phone: clip-art fit boxes (x, y, w, h) on the 1024 x 768 screen, left,
# right and below the buttons (255..769 x 196..412) and clear of the title and the owl portrait.
MENU_FIGURES = (("vinzor", 4, 396, 266, 320), ("pellund", 300, 436, 200, 290), ("marquelle", 796, 386, 216, 300))
# The phone is drawn around its turning point (652.5, 628): it stands on a little table.
MENU_PHONE = (592, 584, 122, 96)


def mainmenu(out):
    img = S.sunburst(W, H, S.BUTTER, S.ORANGE, cy=H * 0.35)
    img = scenery(img, 7, props=False)
    ch = characters()
    rects = []
    for cid, x, y, w, h in MENU_FIGURES:
        f = figure(ch[cid], w, h)
        img.alpha_composite(f, (x, y))
        bx = f.getchannel("A").point(lambda a: 255 if a > 60 else 0).getbbox()
        rects.append(("figure", cid, x + bx[0], y + bx[1], bx[2] - bx[0], bx[3] - bx[1]))
    # The phone's little table.
    s, ctx = S.canvas(W, H)
    px, py, pw, ph = MENU_PHONE
    for lx in (px + 14, px + pw - 24):
        S.round_rect(ctx, lx, py + ph - 6, 10, 50, 3)
        ctx.set_source_rgba(*S.rgb(S.darker(S.ORANGE, 0.45)))
        ctx.fill_preserve()
        ctx.set_source_rgba(*S.rgb(S.INK))
        ctx.set_line_width(2.5)
        ctx.stroke()
    S.panel(ctx, px - 10, py + ph - 14, pw + 20, 16, S.darker(S.ORANGE, 0.3), r=6, line=3, shadow=4, gloss=False)
    img.alpha_composite(S.to_pil(s))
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
    art = figure(PHONE, pw, ph)
    phone.alpha_composite(art, (px - 410, py - 322))
    save_png(out, "mainmenu/phone", phone)
    bx = art.getchannel("A").point(lambda a: 255 if a > 60 else 0).getbbox()
    rects.append(("phone", "phone", px + bx[0], py + bx[1], bx[2] - bx[0], bx[3] - bx[1]))
    rects.append(("portrait", "owl", 800, 220, 136, 150))
    lines = ["# The main menu picture's people, phone and portrait: kind name x y w h (screen pixels)."]
    lines += ["%s %s %d %d %d %d" % r for r in rects]
    save_text(out, "mainmenu/layout.txt", "\n".join(lines) + "\n")
    # Blinking lights: a string of coloured bulbs from the top-left corner to the banner's folded end.
    # The picture is centred at (264, 130): its (0, 0) is the screen's (34, 95).
    s, ctx = S.canvas(460, 70)
    ctx.move_to(0, 4)
    ctx.curve_to(30, 60, 80, 62, 112, 8)
    ctx.set_source_rgba(*S.rgb(S.INK))
    ctx.set_line_width(3)
    ctx.stroke()
    for i in range(5):
        t = (i + 0.5) / 5
        x = 3 * (1 - t) ** 2 * t * 30 + 3 * (1 - t) * t * t * 80 + t ** 3 * 112
        y = (1 - t) ** 3 * 4 + 3 * (1 - t) ** 2 * t * 60 + 3 * (1 - t) * t * t * 62 + t ** 3 * 8
        ctx.arc(x, y + 8, 8, 0, 2 * math.pi)
        ctx.set_source_rgba(*S.rgb(S.PALETTE[(i * 2) % len(S.PALETTE)]))
        ctx.fill_preserve()
        ctx.set_source_rgba(*S.rgb(S.INK))
        ctx.set_line_width(2)
        ctx.stroke()
        ctx.arc(x - 2, y + 5, 2.5, 0, 2 * math.pi)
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


def person_card(rel, name, mirror, seed, w=150, h=180):
    """A townsperson of the map on a warm card, with the name on a plaque."""
    rnd = random.Random(seed)
    colour = S.PALETTE[rnd.randrange(len(S.PALETTE))]
    s, ctx = S.canvas(w, h)
    S.panel(ctx, 6, 4, w - 14, h - 14, S.lighter(colour, 0.3), r=22, line=4, shadow=6)
    img = S.to_pil(s)
    fig = S.outlined(C.render(rel, w - 40, h - 64, 0), 2)
    if mirror:
        fig = fig.transpose(Image.FLIP_LEFT_RIGHT)
    img.alpha_composite(fig, (17, 12))
    s, ctx = S.canvas(w, h)
    S.panel(ctx, 16, h - 52, w - 34, 32, S.BUTTER, r=12, line=3, shadow=3, gloss=False)
    img.alpha_composite(S.to_pil(s))
    S.label(img, ((w - 2) // 2, h - 36), name, 20, fill=S.INK, stroke=None, stroke_width=0, max_width=w - 44)
    return img


REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
MAP_SPOTS = os.path.join(REPO, "assets", "scripts", "mapspots.lua")
# The map's scenery: (clip art, box x, y, w, h). Kept clear of the road and its badges, of the
# header, the person card (24, 118, 150 x 180), the secret informer (908, 110) and the mascot (872, 556).
MAP_SCENERY = [
    (TREES[0], 30, 316, 110, 140), (HOMES[2], 200, 128, 120, 104), (TREES[2], 330, 126, 80, 110),
    (HOMES[5], 470, 132, 124, 100), (HOMES[0], 650, 124, 130, 108), (TREES[1], 800, 116, 90, 120),
    (HOMES[1], 14, 560, 150, 130), (TREES[1], 176, 576, 90, 124), (HOMES[3], 286, 556, 150, 130),
    (TREES[2], 448, 566, 90, 130), (HOMES[6], 550, 562, 140, 124), (TREES[0], 700, 572, 90, 124),
    (HOMES[4], 790, 616, 76, 70),
]
CHAPTER_COLOURS = [S.BUTTER, S.SKY, S.BERRY, S.PLUM, S.TOMATO]


def level_spots(path=MAP_SPOTS):
    """The badge centres of the map script, in level order."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    body = text[text.index("kLevelSpots"):]
    return [(int(x), int(y)) for x, y in re.findall(r"\{\s*(-?\d+)\s*,\s*(-?\d+)\s*\}", body)]


def road_points(spots, steps=24, tail=0.25):
    """A smooth road through the spots (Catmull-Rom), from a step before the first to a short stub
    (tail of a step) after the last: the road ends at the last level, inside the land's frame."""
    first = (2 * spots[0][0] - spots[1][0], 2 * spots[0][1] - spots[1][1])
    last = (spots[-1][0] + tail * (spots[-1][0] - spots[-2][0]), spots[-1][1] + tail * (spots[-1][1] - spots[-2][1]))
    pts = [first] + list(spots) + [last]
    ext = [pts[0]] + pts + [pts[-1]]
    out = []
    for i in range(1, len(ext) - 2):
        p0, p1, p2, p3 = ext[i - 1], ext[i], ext[i + 1], ext[i + 2]
        for k in range(steps):
            t = k / steps
            out.append(tuple(0.5 * (2 * p1[j] + (-p0[j] + p2[j]) * t + (2 * p0[j] - 5 * p1[j] + 4 * p2[j] - p3[j]) * t * t
                                    + (-p0[j] + 3 * p1[j] - 3 * p2[j] + p3[j]) * t ** 3) for j in (0, 1)))
    out.append(pts[-1])
    return out


def stroke_path(ctx, pts):
    ctx.move_to(*pts[0])
    for p in pts[1:]:
        ctx.line_to(*p)


def metamap(out):
    """The level map: a village with a road winding up from level 1 to level 40, the sea below."""
    spots = level_spots()
    img = S.gradient_image(W, H, S.lighter(S.SKY, 0.2), S.SKY)
    s, ctx = S.canvas(W, H)
    shore = H - 30
    ctx.move_to(0, 96)
    for x in range(0, W + 32, 32):
        ctx.line_to(x, 96 + 6 * math.sin(x / 70.0))
    ctx.line_to(W, shore)
    for x in range(W, -32, -32):
        ctx.line_to(x, shore + 8 * math.sin(x / 55.0))
    ctx.close_path()
    ctx.set_source(S.vgrad(ctx, 96, H, S.lighter(S.LEAF, 0.35), S.LEAF))
    ctx.fill_preserve()
    ctx.set_source_rgba(*S.rgb(S.SAND))
    ctx.set_line_width(14)
    ctx.stroke_preserve()
    ctx.set_source_rgba(*S.rgb(S.INK))
    ctx.set_line_width(3)
    ctx.stroke()
    # Each chapter's stretch of road glows in its district colour.
    road = road_points(spots)
    per = (len(road) - 1) / (len(spots) + 1)
    for k, col in enumerate(CHAPTER_COLOURS):
        a = int(per * (8 * k + 0.5))
        b = int(per * (8 * k + 8.5)) + 1
        stroke_path(ctx, road[a:b + 1])
        ctx.set_line_width(74)
        ctx.set_line_cap(1)
        ctx.set_line_join(1)
        ctx.set_source_rgba(*S.rgb(S.mix(S.lighter(S.LEAF, 0.3), col, 0.6)))
        ctx.stroke()
    for width, col in ((32, S.INK), (26, S.SAND)):
        stroke_path(ctx, road)
        ctx.set_line_width(width)
        ctx.set_line_cap(1)
        ctx.set_line_join(1)
        ctx.set_source_rgba(*S.rgb(col))
        ctx.stroke()
    # A chevron between each two levels points the way from 1 to 40.
    for (x0, y0), (x1, y1) in zip(spots, spots[1:]):
        mx, my = (x0 + x1) / 2, (y0 + y1) / 2
        a = math.atan2(y1 - y0, x1 - x0)
        ctx.save()
        ctx.translate(mx, my)
        ctx.rotate(a)
        ctx.move_to(-4, -7)
        ctx.line_to(4, 0)
        ctx.line_to(-4, 7)
        ctx.set_line_width(3.5)
        ctx.set_line_cap(1)
        ctx.set_line_join(1)
        ctx.set_source_rgba(*S.rgb(S.darker(S.SAND, 0.45)))
        ctx.stroke()
        ctx.restore()
    # Waves on the sea.
    for k in range(14):
        x = 30 + k * 74
        y = shore + 18 + 6 * (k % 2)
        ctx.move_to(x, y)
        ctx.curve_to(x + 8, y - 6, x + 16, y - 6, x + 24, y)
        ctx.set_line_width(2.5)
        ctx.set_source_rgba(1, 1, 1, 0.7)
        ctx.stroke()
    img.alpha_composite(S.to_pil(s))
    rects = []
    for rel, x, y, w, h in MAP_SCENERY:
        art = S.outlined(C.render(rel, w, h, 2), 2)
        img.alpha_composite(art, (x, y))
        bx = art.getchannel("A").point(lambda a: 255 if a > 24 else 0).getbbox()
        rects.append((x + bx[0], y + bx[1], bx[2] - bx[0], bx[3] - bx[1]))
    save_png(out, "backgrounds/metamap_2", img.convert("RGB"))
    lines = ["# The level map picture's scenery: x y w h of each drawn item."]
    lines += ["scenery %d %d %d %d" % r for r in rects]
    save_text(out, "metamap/layout.txt", "\n".join(lines) + "\n")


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


def _star(ctx, cx, cy, r):
    for i in range(10):
        rr = r if i % 2 == 0 else r * 0.45
        a = -math.pi / 2 + math.pi * i / 5
        (ctx.line_to if i else ctx.move_to)(cx + rr * math.cos(a), cy + rr * math.sin(a))
    ctx.close_path()


def _eye(ctx, cx, cy, w, h):
    ctx.move_to(cx - w, cy)
    ctx.curve_to(cx - w / 2, cy - h, cx + w / 2, cy - h, cx + w, cy)
    ctx.curve_to(cx + w / 2, cy + h, cx - w / 2, cy + h, cx - w, cy)
    ctx.close_path()


def medal_icon(ctx, k, cx=80, cy=92):
    """The picture on trophy k (1-10), drawn to match its name: the trio, the old town, the harbour's
    anchor, the funfair's big wheel, the manor, the party's balloons, the expert's stopwatch, the quick
    eye, the eagle eye's binoculars, all stars."""
    ink, cream = S.darker(S.ORANGE, 0.45), S.CREAM
    ctx.set_line_join(1)
    ctx.set_line_cap(1)

    def fill_stroke(col=cream, width=3):
        ctx.set_source_rgba(*S.rgb(col))
        ctx.fill_preserve()
        ctx.set_source_rgba(*S.rgb(ink))
        ctx.set_line_width(width)
        ctx.stroke()

    if k == 1:  # three heads and shoulders
        for dx, r, col in ((-22, 11, S.SKY), (22, 11, S.LEAF), (0, 13, S.TOMATO)):
            ctx.arc(cx + dx, cy + 22, r + 9, math.pi, 2 * math.pi)
            ctx.close_path()
            fill_stroke(col)
            ctx.arc(cx + dx, cy - 4 + (0 if dx else -4), r, 0, 2 * math.pi)
            fill_stroke(cream)
    elif k == 2:  # a house with a tall roof and a door
        ctx.rectangle(cx - 22, cy - 6, 44, 34)
        fill_stroke(cream)
        ctx.move_to(cx - 30, cy - 4)
        ctx.line_to(cx, cy - 32)
        ctx.line_to(cx + 30, cy - 4)
        ctx.close_path()
        fill_stroke(S.TOMATO)
        ctx.rectangle(cx - 7, cy + 10, 14, 18)
        fill_stroke(S.darker(S.ORANGE, 0.2))
    elif k == 3:  # an anchor
        ctx.set_source_rgba(*S.rgb(ink))
        ctx.set_line_width(7)
        ctx.move_to(cx, cy - 22)
        ctx.line_to(cx, cy + 28)
        ctx.move_to(cx - 16, cy - 12)
        ctx.line_to(cx + 16, cy - 12)
        ctx.stroke()
        ctx.arc(cx, cy + 4, 26, 0.25 * math.pi, 0.75 * math.pi)
        ctx.stroke()
        ctx.arc(cx, cy - 28, 7, 0, 2 * math.pi)
        ctx.set_line_width(5)
        ctx.stroke()
    elif k == 4:  # a big wheel
        ctx.set_source_rgba(*S.rgb(ink))
        ctx.set_line_width(3)
        for i in range(8):
            a = math.pi * i / 4
            ctx.move_to(cx, cy - 4)
            ctx.line_to(cx + 28 * math.cos(a), cy - 4 + 28 * math.sin(a))
        ctx.stroke()
        ctx.arc(cx, cy - 4, 28, 0, 2 * math.pi)
        ctx.set_line_width(4)
        ctx.stroke()
        for i in range(8):
            a = math.pi * i / 4
            ctx.arc(cx + 28 * math.cos(a), cy - 4 + 28 * math.sin(a), 5, 0, 2 * math.pi)
            fill_stroke(S.PALETTE[i % len(S.PALETTE)], 2)
        ctx.move_to(cx - 18, cy + 34)
        ctx.line_to(cx, cy - 4)
        ctx.line_to(cx + 18, cy + 34)
        ctx.set_line_width(4)
        ctx.stroke()
    elif k == 5:  # a manor with two towers
        for tx in (-26, 18):
            ctx.rectangle(cx + tx, cy - 18, 8 + 0, 46)
        ctx.rectangle(cx - 20, cy - 6, 40, 34)
        fill_stroke(cream)
        for tx in (-22, 22):
            ctx.move_to(cx + tx - 8, cy - 18)
            ctx.line_to(cx + tx, cy - 34)
            ctx.line_to(cx + tx + 8, cy - 18)
            ctx.close_path()
            fill_stroke(S.PLUM)
        ctx.arc(cx, cy + 28, 8, math.pi, 2 * math.pi)
        ctx.close_path()
        fill_stroke(S.darker(S.ORANGE, 0.2))
    elif k == 6:  # three party balloons
        for dx, dy, col in ((-16, -8, S.TOMATO), (16, -10, S.SKY), (0, -20, S.LEAF)):
            ctx.move_to(cx + dx, cy + dy + 16)
            ctx.curve_to(cx + dx * 0.6, cy + 20, cx + 4, cy + 24, cx, cy + 34)
            ctx.set_source_rgba(*S.rgb(ink))
            ctx.set_line_width(2)
            ctx.stroke()
        for dx, dy, col in ((-16, -8, S.TOMATO), (16, -10, S.SKY), (0, -20, S.LEAF)):
            ctx.save()
            ctx.translate(cx + dx, cy + dy)
            ctx.scale(1, 1.2)
            ctx.arc(0, 0, 13, 0, 2 * math.pi)
            ctx.restore()
            fill_stroke(col)
    elif k == 7:  # a stopwatch
        ctx.rectangle(cx - 6, cy - 36, 12, 8)
        fill_stroke(cream)
        ctx.arc(cx, cy + 2, 28, 0, 2 * math.pi)
        fill_stroke(cream, 4)
        ctx.move_to(cx, cy + 2)
        ctx.line_to(cx, cy - 18)
        ctx.move_to(cx, cy + 2)
        ctx.line_to(cx + 14, cy + 8)
        ctx.set_line_width(4)
        ctx.stroke()
    elif k == 8:  # a wide-open eye
        _eye(ctx, cx, cy, 32, 26)
        fill_stroke(cream, 3.5)
        ctx.arc(cx, cy, 12, 0, 2 * math.pi)
        fill_stroke(S.TEAL)
        ctx.arc(cx, cy, 5, 0, 2 * math.pi)
        ctx.set_source_rgba(*S.rgb(ink))
        ctx.fill()
    elif k == 9:  # binoculars
        for dx in (-15, 15):
            ctx.arc(cx + dx, cy + 8, 14, 0, 2 * math.pi)
            fill_stroke(S.darker(S.TEAL, 0.1), 3.5)
            ctx.arc(cx + dx, cy + 8, 7, 0, 2 * math.pi)
            fill_stroke(S.lighter(S.SKY, 0.4), 2.5)
            ctx.rectangle(cx + dx - 8, cy - 22, 16, 20)
            fill_stroke(S.darker(S.TEAL, 0.1), 3)
        ctx.rectangle(cx - 4, cy - 14, 8, 10)
        fill_stroke(cream, 2.5)
    else:  # five stars
        for i in range(5):
            a = -math.pi / 2 + 2 * math.pi * i / 5
            _star(ctx, cx + 22 * math.cos(a), cy + 22 * math.sin(a), 12)
            fill_stroke(S.BUTTER, 2.5)
        _star(ctx, cx, cy, 9)
        fill_stroke(S.TOMATO, 2)


def medals(out):
    for i in range(10):
        img = medal(S.PALETTE[i % len(S.PALETTE)], S.BUTTER)
        s, ctx = S.canvas(160, 170)
        medal_icon(ctx, i + 1)
        img.alpha_composite(S.to_pil(s))
        save_png(out, "medals/medal_%d" % (i + 1), img)
        save_png(out, "sceneui/medal%d" % (i + 1), img)  # the scene's medal window shows the same
    img = medal(S.GREY, S.lighter(S.GREY, 0.3))
    S.label(img, (80, 92), "?", 60, fill=S.CREAM, stroke=S.INK)
    save_png(out, "medals/medal_locked", img)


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


# The six map mascots: kind and fur colour.
MASCOTS = (("cat", S.ORANGE), ("bear", S.darker(S.SAND, 0.25)), ("bunny", S.lighter(S.GREY, 0.55)),
           ("owl", S.lighter(S.PLUM, 0.15)), ("frog", S.LEAF), ("chick", S.BUTTER))


def mascot(kind, fur):
    """A little animal in the game's drawn style, standing: 150 x 190."""
    s, ctx = S.canvas(150, 190)
    belly = S.lighter(fur, 0.55)

    def blob(x, y, rx, ry, col, line=4):
        ctx.save()
        ctx.translate(x, y)
        ctx.scale(rx, ry)
        ctx.arc(0, 0, 1, 0, 2 * math.pi)
        ctx.restore()
        ctx.set_source_rgba(*S.rgb(col))
        ctx.fill_preserve()
        ctx.set_source_rgba(*S.rgb(S.INK))
        ctx.set_line_width(line)
        ctx.stroke()

    ctx.save()  # ground shadow
    ctx.translate(75, 178)
    ctx.scale(48, 8)
    ctx.arc(0, 0, 1, 0, 2 * math.pi)
    ctx.restore()
    ctx.set_source_rgba(0, 0, 0, 0.18)
    ctx.fill()
    for fx in (52, 98):  # feet
        blob(fx, 170, 16, 9, S.darker(fur, 0.15), 3)
    blob(75, 132, 44, 42, fur)  # body
    blob(75, 140, 26, 28, belly, 3)
    head_y = 70
    if kind == "cat":
        for side in (-1, 1):
            ctx.move_to(75 + side * 16, head_y - 30)
            ctx.line_to(75 + side * 40, head_y - 58)
            ctx.line_to(75 + side * 44, head_y - 14)
            ctx.close_path()
            ctx.set_source_rgba(*S.rgb(fur))
            ctx.fill_preserve()
            ctx.set_source_rgba(*S.rgb(S.INK))
            ctx.set_line_width(4)
            ctx.stroke()
    elif kind == "bear":
        for side in (-1, 1):
            blob(75 + side * 34, head_y - 30, 15, 15, fur)
            blob(75 + side * 34, head_y - 30, 7, 7, belly, 2)
    elif kind == "bunny":
        for side in (-1, 1):
            blob(75 + side * 16, head_y - 40, 11, 28, fur)
            blob(75 + side * 16, head_y - 38, 5, 19, S.lighter(S.BERRY, 0.6), 0)
    elif kind == "owl":
        for side in (-1, 1):
            ctx.move_to(75 + side * 22, head_y - 34)
            ctx.line_to(75 + side * 40, head_y - 56)
            ctx.line_to(75 + side * 42, head_y - 22)
            ctx.close_path()
            ctx.set_source_rgba(*S.rgb(fur))
            ctx.fill_preserve()
            ctx.set_source_rgba(*S.rgb(S.INK))
            ctx.set_line_width(4)
            ctx.stroke()
    elif kind == "frog":
        for side in (-1, 1):
            blob(75 + side * 24, head_y - 30, 16, 16, fur)
    elif kind == "chick":
        ctx.move_to(70, head_y - 38)
        ctx.curve_to(64, head_y - 58, 84, head_y - 60, 78, head_y - 38)
        ctx.set_source_rgba(*S.rgb(S.INK))
        ctx.set_line_width(4)
        ctx.stroke()
    blob(75, head_y, 46, 40, fur)  # head
    eye_r = 11 if kind in ("owl", "frog") else 8
    eye_y = head_y - 30 if kind == "frog" else head_y - 6
    for side in (-1, 1):
        blob(75 + side * (24 if kind == "frog" else 17), eye_y, eye_r, eye_r, S.WHITE, 2.5)
        ctx.arc(75 + side * (24 if kind == "frog" else 17) + 2, eye_y + 1, eye_r * 0.5, 0, 2 * math.pi)
        ctx.set_source_rgba(*S.rgb(S.INK))
        ctx.fill()
    if kind in ("owl", "chick"):  # a beak
        ctx.move_to(68, head_y + 8)
        ctx.line_to(82, head_y + 8)
        ctx.line_to(75, head_y + 20)
        ctx.close_path()
        ctx.set_source_rgba(*S.rgb(S.ORANGE))
        ctx.fill_preserve()
        ctx.set_source_rgba(*S.rgb(S.INK))
        ctx.set_line_width(2.5)
        ctx.stroke()
    else:  # a nose and a smile
        blob(75, head_y + 10, 5, 4, S.darker(S.BERRY, 0.2) if kind != "frog" else S.darker(S.LEAF, 0.4), 0)
        ctx.move_to(64, head_y + 18)
        ctx.curve_to(70, head_y + 26, 80, head_y + 26, 86, head_y + 18)
        ctx.set_source_rgba(*S.rgb(S.INK))
        ctx.set_line_width(3)
        ctx.stroke()
    for side in (-1, 1):  # cheeks
        ctx.arc(75 + side * 30, head_y + 12, 6, 0, 2 * math.pi)
        ctx.set_source_rgba(*S.rgb(S.TOMATO, 0.35))
        ctx.fill()
    return S.shadowed(S.to_pil(s), 2, 3, 2, 0.25)


def skins(out):
    """Three skin categories of the map, six variants each: the mascot, the header, the background effect."""
    for v in range(1, 7):
        tint = S.PALETTE[(v * 2) % len(S.PALETTE)]
        kind, fur = MASCOTS[v - 1]
        save_png(out, "skins/metamap_zude_%d" % v, mascot(kind, fur))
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


# Screens whose card is a window of its own above a particle background, not part of the picture.
CARD_WINDOWS = {"credits"}

SCREENS = [
    # name, sunburst colours, title text, characters (id, x, y, height), centre panel
    ("loading", S.BUTTER, S.ORANGE, None, [("vinzor", 60, 250, 380), ("marquelle", 720, 260, 370)], None),
    ("choose_player", S.SKY, S.lighter(S.TEAL, 0.3), None, [("pellund", 822, 400, 280)], (212, 124, 600, 520)),
    ("options", S.lighter(S.PLUM, 0.4), S.SKY, None, [], (212, 120, 600, 540)),
    ("credits", S.BUTTER, S.SAND, None, [("marquelle", 800, 380, 320)], (232, 96, 560, 576)),
    ("medals", S.lighter(S.TEAL, 0.4), S.BUTTER, None, [], (62, 100, 900, 570)),
    ("skins", S.lighter(S.BERRY, 0.5), S.BUTTER, None, [], (62, 100, 900, 570)),
    ("hiscore", S.SKY, S.BUTTER, None, [("vinzor", 20, 360, 340)], (250, 100, 600, 600)),
    ("scene_transition", S.ORANGE, S.TOMATO, None, [], None),
    ("scene_transition2", S.BUTTER, S.ORANGE, None,
     [("vinzor", 30, 290, 430), ("marquelle", 240, 300, 420), ("pellund", 470, 320, 400)], None),
    ("comics", S.SAND, S.BUTTER, None, [], None),
    ("puzzle", S.lighter(S.TEAL, 0.3), S.SKY, None, [], (40, 40, 944, 688)),
]


def cards(out, boxes):
    """Where each screen background's card lies, for the layout checks: card NAME x y w h (boxes: SCREENS' cards,
    an argument so that a moved card rebuilds the file)."""
    lines = ["# The cards drawn on the screen backgrounds: card name x y w h (screen pixels)."]
    lines += ["card %s %d %d %d %d" % ((name,) + tuple(box)) for name, _, _, _, _, box in SCREENS if box]
    save_text(out, "backgrounds/layout.txt", "\n".join(lines) + "\n")


def jobs():
    ch = characters()
    clip = lambda rels: [C.source(r) for r in rels]  # noqa: E731
    scen = HOMES + TREES
    js = []
    for name, c1, c2, title, chars, box in SCREENS:
        js.append(Job("screens/bg/" + name, screen, (name, c1, c2, title, tuple(chars), box, seed_of(name)),
                      ["backgrounds/%s.png" % name] + (["backgrounds/panel_%s.png" % name] if name in CARD_WINDOWS else []),
                      sources=clip(scen + [ch[c[0]] for c in chars]) + S.FONT_SOURCES))
    js.append(Job("screens/mainmenu", mainmenu, (), ["backgrounds/mainmenu.png", "mainmenu/logo.png",
                                                   "mainmenu/eye.png", "mainmenu/phone.png", "mainmenu/lights.png",
                                                   "mainmenu/layout.txt"],
                  sources=clip(scen + list(ch.values()) + [PHONE]) + S.FONT_SOURCES))
    js.append(Job("screens/cards", cards, (tuple(tuple(r[5]) for r in SCREENS if r[5]),), ["backgrounds/layout.txt"]))
    js.append(Job("screens/anim_light", glow_frames, ("mainmenu/anim_light", 10, 96, S.BUTTER),
                  ["mainmenu/anim_light.png", "mainmenu/anim_light.xml"]))
    js.append(Job("screens/flash", flash, (), ["scenefx/flash.png"]))
    js.append(Job("screens/characters", character_pictures, (),
                  ["characters/%s.png" % c for c in ch] + ["characters/%s_portrait.png" % c for c in ch],
                  sources=clip(ch.values())))
    rows = [(r[0], r[1], len(r) > 2 and r[2] == "mirror") for r in read_list("persons.txt")]
    for i in range(0, len(rows), 8):
        part = rows[i:i + 8]
        js.append(Job("screens/persons/%d" % (i // 8), persons_part, (i, tuple(part)),
                      ["metamap/persons/person_%d.png" % (i + k + 1) for k in range(len(part))],
                      sources=clip([r[0] for r in part]) + S.FONT_SOURCES))
    js.append(Job("screens/metamap", metamap, (), ["backgrounds/metamap_2.png", "metamap/layout.txt"],
                  sources=clip(scen), inputs=[MAP_SPOTS]))
    js.append(Job("screens/levelbadges", level_badges, (), ["metamap/images/level_%s.png" % n
                                                            for n in ("locked", "open", "current", "done")] +
                  ["metamap/images/level_%s_%s.png" % (n, st) for n in ("open", "current", "done")
                   for st in ("over", "down")]))
    js.append(Job("screens/secret_informer", secret_informer, (),
                  ["metamap/images/secret_informer.png", "metamap/anim/anim_anim_secret_informer.png",
                   "metamap/anim/anim_anim_secret_informer.xml"], sources=clip([INFORMER]) + S.FONT_SOURCES))
    js.append(Job("screens/medals", medals, (), ["medals/medal_%d.png" % i for i in range(1, 11)] +
                  ["medals/medal_locked.png"] + ["sceneui/medal%d.png" % k for k in range(1, 11)],
                  sources=S.FONT_SOURCES))
    js.append(Job("screens/skins", skins, (), ["skins/%s_%d.png" % (c, v) for c in
                                              ("metamap_zude", "metamap_header", "metamap_back_fx")
                                              for v in range(1, 7)] +
                  ["skins/metamap_back_fx_%d_thumb.png" % v for v in range(1, 7)]))
    return js


def persons_part(out, start, rows):
    for k, (rel, name, mirror) in enumerate(rows):
        save_png(out, "metamap/persons/person_%d" % (start + k + 1), person_card(rel, name, mirror, start + k + 1))
