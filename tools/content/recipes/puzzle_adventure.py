"""The adventure puzzles' pictures, all drawn here: the kitchen (puzzles/aventure_1) with its baker,
stove, mixer, pan, oven knob, tiered cake and the four things on the table; the child's room
(puzzles/adventure_2) with the cage and its hamster, the girl behind her armchair, the box with its
four shaped slots, the key and the four pieces; the gears indicator and a hint sparkle for each.

Every picture is centred on the place the puzzle gives its object, and the overlays that the
puzzle adds at offsets (the chocolate in the pan, the roses and the couple on the cake, the open lid
and the pieces on the box, the mixer's whisk) are drawn to line up with them at those offsets. The
working animations show the whole object, as the puzzle shows only them while an object works."""
import math

from PIL import Image

from cb import style as S
from cb.core import Job, save_png, save_text
from recipes import puzzle_swap, screens

A = "puzzles/aventure_1/"
B = "puzzles/adventure_2/"
W, H = 1024, 640

CHOCO = (110, 62, 38)
CHOCO_LIGHT = (150, 92, 58)
SPONGE = (240, 214, 160)
STEEL = (196, 200, 206)
WOOD = (176, 118, 70)
ROSE = (222, 84, 112)


def draw(w, h, paint):
    s, ctx = S.canvas(w, h)
    paint(ctx)
    return S.to_pil(s)


def ink(ctx, width=3.0):
    ctx.set_source_rgba(*S.rgb(S.INK))
    ctx.set_line_width(width)
    ctx.stroke()


def shape(ctx, colour, width=3.0, alpha=1.0):
    ctx.set_source_rgba(*S.rgb(colour, alpha))
    ctx.fill_preserve()
    ink(ctx, width)


def rect(ctx, x, y, w, h, colour, r=6, width=3.0):
    S.round_rect(ctx, x, y, w, h, r)
    shape(ctx, colour, width)


def ellipse(ctx, cx, cy, rx, ry):
    ctx.save()
    ctx.translate(cx, cy)
    ctx.scale(rx, ry)
    ctx.new_sub_path()
    ctx.arc(0, 0, 1, 0, 2 * math.pi)
    ctx.restore()


def oval(ctx, cx, cy, rx, ry, colour, width=3.0):
    ellipse(ctx, cx, cy, rx, ry)
    shape(ctx, colour, width)


def poly(ctx, points, colour, width=3.0):
    ctx.move_to(*points[0])
    for p in points[1:]:
        ctx.line_to(*p)
    ctx.close_path()
    shape(ctx, colour, width)


def star(ctx, cx, cy, r, colour, inner=0.45):
    pts = []
    for i in range(10):
        rr = r if i % 2 == 0 else r * inner
        a = -math.pi / 2 + math.pi * i / 5
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    poly(ctx, pts, colour, 2.5)


def face(ctx, cx, cy, r, skin, hair, mood="smile"):
    """A round cartoon head: hair cap, eyes, mouth by mood ("smile", "cross", "scared")."""
    oval(ctx, cx, cy, r, r * 1.05, skin)
    ctx.arc(cx, cy - r * 0.15, r * 1.02, math.pi, 2 * math.pi)
    ctx.close_path()
    shape(ctx, hair)
    for dx in (-0.38, 0.38):
        oval(ctx, cx + dx * r, cy + 0.15 * r, r * (0.13 if mood == "scared" else 0.09), r * 0.14, S.INK, 1)
        if mood == "cross":
            ctx.move_to(cx + dx * r - 0.2 * r, cy - 0.12 * r + (0.08 * r if dx < 0 else -0.04 * r))
            ctx.line_to(cx + dx * r + 0.2 * r, cy - 0.12 * r + (-0.04 * r if dx < 0 else 0.08 * r))
            ink(ctx, 2.5)
    if mood == "smile":
        ctx.arc(cx, cy + 0.35 * r, 0.35 * r, 0.15 * math.pi, 0.85 * math.pi)
        ink(ctx, 2.5)
    elif mood == "cross":
        ctx.arc(cx, cy + 0.7 * r, 0.3 * r, 1.2 * math.pi, 1.8 * math.pi)
        ink(ctx, 2.5)
    else:
        oval(ctx, cx, cy + 0.55 * r, 0.16 * r, 0.22 * r, S.darker(S.TOMATO, 0.3), 2)


def bubble(ctx, x, y, w, h, tail):
    """A speech bubble whose tail leaves its left or right side towards tail (x, y)."""
    side = x if tail[0] < x else x + w
    by = min(max(tail[1], y + 28), y + h - 28)
    ctx.move_to(side, by - 14)
    ctx.line_to(tail[0], tail[1])
    ctx.line_to(side, by + 14)
    ctx.set_source_rgba(*S.rgb(S.WHITE))
    ctx.fill_preserve()
    ink(ctx, 3)
    S.round_rect(ctx, x, y, w, h, 26)
    ctx.set_source_rgba(*S.rgb(S.WHITE))
    ctx.fill_preserve()
    ink(ctx, 3)
    ctx.move_to(side, by - 12)
    ctx.line_to(side, by + 12)
    ctx.set_source_rgba(*S.rgb(S.WHITE))
    ctx.set_line_width(5)
    ctx.stroke()


def gears_anim(out, folder):
    """The gears indicator: two small turning gears, a quarter of a tooth per frame."""
    frames, w, h = 8, 48, 40
    sheet = Image.new("RGBA", (w * frames, h), (0, 0, 0, 0))
    for i in range(frames):
        def paint(ctx, i=i):
            for cx, cy, r, teeth, turn, colour in ((18, 22, 14, 8, 1, S.BUTTER), (36, 14, 10, 6, -1.4, S.ORANGE)):
                a0 = turn * 2 * math.pi * i / (frames * teeth)
                pts = []
                for k in range(teeth * 2):
                    rr = r if k % 2 == 0 else r * 0.72
                    a = a0 + math.pi * k / teeth
                    pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
                poly(ctx, pts, colour, 2)
                oval(ctx, cx, cy, r * 0.28, r * 0.28, S.CREAM, 1.5)
        sheet.alpha_composite(draw(w, h, paint), (i * w, 0))
    save_png(out, folder + "anim/anim_gears", sheet)
    save_text(out, folder + "anim/anim_gears.xml",
              screens.anim_xml("anim_gears", "anim_gears.png", frames, w, h, w // 2, h // 2, 60))


def sheet_anim(out, path, frames, w, h, paint, px=None, py=None, delay=90):
    sheet = Image.new("RGBA", (w * frames, h), (0, 0, 0, 0))
    for i in range(frames):
        sheet.alpha_composite(draw(w, h, lambda ctx, i=i: paint(ctx, i)), (i * w, 0))
    name = path.rsplit("/", 1)[1]
    save_png(out, path, sheet)
    save_text(out, path + ".xml", screens.anim_xml(name, name + ".png", frames, w, h,
                                                   w // 2 if px is None else px, h // 2 if py is None else py, delay))


# ---------------------------------------------------------------------------------------------
# The kitchen

def kitchen_background(out):
    def paint(ctx):
        # Tiled wall, a window, a shelf for the mixer, the stove, the counter and the table in front.
        ctx.rectangle(0, 0, W, 420)
        ctx.set_source(S.vgrad(ctx, 0, 420, S.lighter(S.BUTTER, 0.55), S.lighter(S.SAND, 0.2)))
        ctx.fill()
        ctx.set_source_rgba(*S.rgb(S.darker(S.SAND, 0.1), 0.35))
        ctx.set_line_width(1.5)
        for x in range(0, W, 48):
            ctx.move_to(x, 0)
            ctx.line_to(x, 420)
        for y in range(0, 420, 48):
            ctx.move_to(0, y)
            ctx.line_to(W, y)
        ctx.stroke()
        rect(ctx, 520, 30, 130, 110, S.lighter(S.SKY, 0.3), 8)
        ctx.move_to(585, 30)
        ctx.line_to(585, 140)
        ctx.move_to(520, 85)
        ctx.line_to(650, 85)
        ink(ctx, 4)
        rect(ctx, 612, 200, 170, 14, WOOD, 4)
        # The stove: hob, burner under the pan, front with the knob's ring.
        rect(ctx, 726, 226, 246, 194, STEEL, 10)
        rect(ctx, 718, 214, 262, 22, S.darker(STEEL, 0.25), 6)
        oval(ctx, 820, 226, 58, 8, S.darker(S.INK, 0.1), 2)
        rect(ctx, 812, 262, 140, 110, S.darker(STEEL, 0.35), 8)
        ctx.set_source_rgba(*S.rgb(S.ORANGE, 0.35))
        S.round_rect(ctx, 822, 272, 120, 90, 6)
        ctx.fill()
        oval(ctx, 775, 293, 32, 32, S.lighter(STEEL, 0.3), 2.5)
        for k in range(5):
            a = -math.pi / 2 + k * math.pi / 4
            ctx.move_to(775 + 34 * math.cos(a), 293 + 34 * math.sin(a))
            ctx.line_to(775 + 40 * math.cos(a), 293 + 40 * math.sin(a))
        ink(ctx, 2.5)
        # The counter the cake stands on.
        rect(ctx, -10, 420, W + 20, 26, S.lighter(WOOD, 0.2), 4)
        ctx.rectangle(0, 446, W, 60)
        ctx.set_source(S.vgrad(ctx, 446, 506, WOOD, S.darker(WOOD, 0.25)))
        ctx.fill()
        # The table in front, where the things lie.
        ctx.rectangle(0, 500, W, 140)
        ctx.set_source(S.vgrad(ctx, 500, 640, S.lighter(WOOD, 0.35), S.darker(WOOD, 0.05)))
        ctx.fill()
        ctx.move_to(0, 500)
        ctx.line_to(W, 500)
        ink(ctx, 3)
        ctx.set_source_rgba(*S.rgb(S.darker(WOOD, 0.2), 0.4))
        ctx.set_line_width(2)
        for y in (545, 592):
            ctx.move_to(0, y)
            ctx.curve_to(300, y + 6, 700, y - 6, W, y + 2)
        ctx.stroke()
        # The baker behind the counter, and his bubble.
        body = S.WHITE
        rect(ctx, 30, 200, 140, 230, body, 30)
        ctx.move_to(100, 230)
        ctx.line_to(100, 420)
        ink(ctx, 2)
        for y in (270, 320, 370):
            oval(ctx, 115, y, 5, 5, S.lighter(S.GREY, 0.3), 1.5)
        face(ctx, 100, 150, 52, (248, 208, 170), S.darker(WOOD, 0.3))
        ctx.move_to(78, 180)
        ctx.curve_to(90, 170, 110, 170, 122, 180)
        ink(ctx, 3)
        oval(ctx, 100, 80, 50, 26, S.WHITE)
        for dx in (-28, 0, 28):
            oval(ctx, 100 + dx, 62, 22, 22, S.WHITE)
        rect(ctx, 62, 86, 76, 24, S.WHITE, 6)
        bubble(ctx, 175, 15, 300, 140, (148, 118))

    save_png(out, A + "images/background", draw(W, H, paint))


def kitchen_tiers(ctx, cx, icing):
    """The cake's three tiers on the stand, in a 240 x 320 canvas (the stand's foot at the bottom)."""
    oval(ctx, cx, 304, 110, 12, S.lighter(STEEL, 0.2))
    rect(ctx, cx - 20, 290, 40, 16, S.lighter(STEEL, 0.2), 4)
    for top, bottom, half in ((180, 292, 112), (92, 182, 84), (10, 94, 56)):
        rect(ctx, cx - half, top, 2 * half, bottom - top, icing, 12)


def cake(out, name, icing):
    def paint(ctx):
        kitchen_tiers(ctx, 120, icing)
        if icing == CHOCO:
            ctx.set_source_rgba(*S.rgb(CHOCO_LIGHT))
            for top, half in ((180, 112), (92, 84), (10, 56)):
                for k in range(6):
                    x = 120 - half + 12 + k * (2 * half - 24) / 5
                    ellipse(ctx, x, top + 14, 7, 12)
                    ctx.fill()
    save_png(out, A + "images/" + name, draw(240, 320, paint))


def cakes(out):
    cake(out, "cake-empty", SPONGE)
    cake(out, "cake-chocolate", CHOCO)
    cake_cream(out)


def cake_cream(out):
    def paint(ctx):
        for top, half in ((180, 112), (92, 84), (10, 56)):
            n = max(4, half // 14)
            for k in range(n + 1):
                x = 120 - half + 6 + k * (2 * half - 12) / n
                oval(ctx, x, top + 2, 11, 9, S.WHITE, 2)
    save_png(out, A + "images/cake-chantilly", draw(240, 320, paint))


def rose(ctx, cx, cy, r, colour=ROSE):
    oval(ctx, cx, cy, r, r, colour, 2)
    ctx.arc(cx, cy, r * 0.55, 0.3, 2 * math.pi - 0.6)
    ink(ctx, 1.5)
    ctx.arc(cx + 1, cy, r * 0.25, 0, 2 * math.pi - 1)
    ink(ctx, 1.5)


def roses(ctx, w, cy, n, r):
    for k in range(n):
        x = r + 4 + k * (w - 2 * r - 8) / max(1, n - 1)
        poly(ctx, [(x - r * 1.2, cy + r * 0.3), (x - r * 0.2, cy + r * 1.1), (x + r * 0.2, cy + r * 0.2)], S.LEAF, 1.5)
        rose(ctx, x, cy, r, ROSE if k % 2 == 0 else S.lighter(ROSE, 0.25))


def couple(ctx, cx, bottom, h):
    """The bride and groom figurine: two standing figures on a round plinth."""
    s = h / 130.0
    oval(ctx, cx, bottom - 6 * s, 34 * s, 7 * s, S.CREAM, 2)
    # Groom.
    rect(ctx, cx - 28 * s, bottom - 70 * s, 24 * s, 62 * s, S.INK, 5, 2)
    poly(ctx, [(cx - 20 * s, bottom - 70 * s), (cx - 16 * s, bottom - 58 * s), (cx - 12 * s, bottom - 70 * s)], S.WHITE, 1)
    face(ctx, cx - 16 * s, bottom - 84 * s, 13 * s, (248, 208, 170), S.darker(WOOD, 0.4))
    # Bride.
    poly(ctx, [(cx + 4 * s, bottom - 8 * s), (cx + 16 * s, bottom - 70 * s), (cx + 28 * s, bottom - 8 * s)], S.WHITE, 2)
    face(ctx, cx + 16 * s, bottom - 84 * s, 13 * s, (248, 208, 170), S.BUTTER)
    poly(ctx, [(cx + 4 * s, bottom - 92 * s), (cx + 16 * s, bottom - 102 * s), (cx + 34 * s, bottom - 60 * s)],
         S.lighter(S.SKY, 0.6), 1.5)


def kitchen_items(out):
    save_png(out, A + "images/cake-roses", draw(230, 50, lambda ctx: roses(ctx, 230, 25, 7, 14)))
    save_png(out, A + "images/cake-couple", draw(80, 130, lambda ctx: couple(ctx, 40, 128, 128)))
    save_png(out, A + "images/couple-table", draw(80, 104, lambda ctx: couple(ctx, 40, 102, 100)))

    def bunch(ctx):
        poly(ctx, [(10, 44), (70, 30), (72, 40), (14, 54)], S.LEAF, 2)
        roses(ctx, 120, 22, 4, 13)
    save_png(out, A + "images/roses-table", draw(124, 60, bunch))

    def bar(ctx):
        rect(ctx, 6, 10, 108, 40, CHOCO, 5)
        ctx.set_source_rgba(*S.rgb(CHOCO_LIGHT))
        for k in range(4):
            S.round_rect(ctx, 12 + k * 26, 16, 22, 28, 3)
            ctx.fill()
        rect(ctx, 60, 6, 58, 48, S.TOMATO, 4)
    save_png(out, A + "images/chocolate-table", draw(124, 58, bar))

    def pieces(ctx):
        for k, (x, y, a) in enumerate(((14, 18, -0.3), (34, 12, 0.2), (52, 20, -0.1))):
            ctx.save()
            ctx.translate(x, y)
            ctx.rotate(a)
            rect(ctx, -11, -8, 22, 16, CHOCO if k % 2 == 0 else CHOCO_LIGHT, 3, 2)
            ctx.restore()
    save_png(out, A + "images/chocolate-inside", draw(68, 34, pieces))

    def sugar(ctx):
        poly(ctx, [(14, 24), (70, 24), (78, 100), (6, 100)], S.lighter(S.SKY, 0.45))
        poly(ctx, [(14, 24), (24, 6), (60, 6), (70, 24)], S.WHITE)
        rect(ctx, 18, 50, 48, 30, S.WHITE, 6, 2)
        for k in range(5):
            oval(ctx, 26 + k * 8, 65 + (k % 2) * 4, 3, 3, S.lighter(S.SKY, 0.2), 1)
    save_png(out, A + "images/chantilly-table", draw(84, 104, sugar))

    def knob(ctx):
        oval(ctx, 28, 28, 24, 24, S.TOMATO)
        oval(ctx, 28, 28, 14, 14, S.lighter(S.TOMATO, 0.3), 2)
        rect(ctx, 25, 4, 6, 24, S.WHITE, 3, 2)
    save_png(out, A + "images/fire_button", draw(56, 56, knob))


# The mixer: a 140 x 160 canvas centred on the mixer; the bowl sits low in the middle.
def mixer_body(ctx):
    rect(ctx, 14, 136, 112, 18, S.TOMATO, 6)
    rect(ctx, 96, 40, 26, 100, S.TOMATO, 10)
    rect(ctx, 18, 20, 108, 40, S.TOMATO, 18)
    oval(ctx, 112, 40, 7, 7, S.CREAM, 2)
    rect(ctx, 52, 58, 10, 26, STEEL, 3, 2)


def mixer_bowl(ctx, cx, top, full):
    if full:
        for k in range(5):
            oval(ctx, cx - 32 + k * 16, top + 2 - (k % 2) * 6, 14, 12, S.WHITE, 2)
    ctx.move_to(cx - 44, top)
    ctx.curve_to(cx - 40, top + 44, cx + 40, top + 44, cx + 44, top)
    ctx.close_path()
    shape(ctx, STEEL)
    oval(ctx, cx, top, 44, 6, S.lighter(STEEL, 0.3), 2)


def mixer(out):
    save_png(out, A + "images/mixer", draw(140, 160, mixer_body))
    for name, full in (("mixer-open", False), ("mixer-full", True)):
        def paint(ctx, full=full):
            mixer_body(ctx)
            mixer_bowl(ctx, 57, 96, full)
        save_png(out, A + "images/" + name, draw(140, 160, paint))
    save_png(out, A + "images/chantilly-full", draw(100, 64, lambda ctx: mixer_bowl(ctx, 50, 20, True)))

    def working(ctx, i):
        mixer_body(ctx)
        mixer_bowl(ctx, 57, 96, i >= 3)
        a = 2 * math.pi * i / 6
        for k in range(3):
            dx = 12 * math.cos(a + k * 2 * math.pi / 3)
            ctx.move_to(57, 84)
            ctx.curve_to(57 + dx, 96, 57 + dx, 108, 57, 112)
        ink(ctx, 2)
        ctx.set_source_rgba(*S.rgb(S.WHITE, 0.8))
        for k in range(4):
            ellipse(ctx, 57 + 30 * math.cos(a * 1.5 + k * 1.6), 98 + 6 * math.sin(a * 1.5 + k * 1.6), 4, 3)
            ctx.fill()
    # The puzzle adds the animation at (-1, 15): the pivot moves with it so the frames line up.
    sheet_anim(out, A + "anim/anim_mixer", 6, 140, 160, working, px=70 - 1, py=80 + 15, delay=80)


# The pan: a 160 x 90 canvas centred on the pan; the pot's opening is where the chocolate lands
# (-24, -29.5 from the centre), the handle on the right.
def pot(ctx, fill):
    rect(ctx, 104, 30, 54, 12, S.INK, 5, 2)
    ctx.move_to(2, 22)
    ctx.line_to(6, 76)
    ctx.curve_to(12, 86, 100, 86, 106, 76)
    ctx.line_to(110, 22)
    ctx.close_path()
    shape(ctx, S.darker(STEEL, 0.15))
    oval(ctx, 56, 22, 54, 10, fill, 3)


def pan(out):
    save_png(out, A + "images/pan_empty", draw(160, 90, lambda ctx: pot(ctx, S.darker(S.INK, 0.1))))
    save_png(out, A + "images/pan_full", draw(160, 90, lambda ctx: pot(ctx, CHOCO)))

    def cooking(ctx, i):
        pot(ctx, CHOCO if i >= 2 else CHOCO_LIGHT)
        for k in range(3):
            x = 32 + k * 24
            y = 20 - ((i + k * 2) % 6) * 3
            oval(ctx, x, y, 4 + (i + k) % 3, 3 + (i + k) % 3, CHOCO_LIGHT, 1.5)
        ctx.set_source_rgba(1, 1, 1, 0.5)
        ctx.set_line_width(4)
        for k in range(2):
            x = 40 + k * 30
            ctx.move_to(x, 8)
            ctx.curve_to(x - 8, 2 - i, x + 8, -4 - i, x, -10)
            ctx.stroke()
    sheet_anim(out, A + "anim/anim_pan", 6, 160, 90, cooking)


# ---------------------------------------------------------------------------------------------
# The child's room

BOX = (372, 294)
BOX_SIZE = (170, 110)
PIECES = [("piece1", "triangle", (-48.5, 2), S.TOMATO), ("piece2", "square", (19.5, 7), S.SKY),
          ("piece3", "circle", (-16.5, 10), S.LEAF), ("piece4", "star", (54.5, -6), S.BUTTER)]
PIECE = 30


def piece_path(ctx, kind, cx, cy, r, colour):
    if kind == "triangle":
        poly(ctx, [(cx, cy - r), (cx + r, cy + r * 0.8), (cx - r, cy + r * 0.8)], colour, 2.5)
    elif kind == "square":
        rect(ctx, cx - r * 0.85, cy - r * 0.85, r * 1.7, r * 1.7, colour, 3, 2.5)
    elif kind == "circle":
        oval(ctx, cx, cy, r * 0.9, r * 0.9, colour, 2.5)
    else:
        star(ctx, cx, cy, r * 1.05, colour)


def room_background(out):
    def paint(ctx):
        ctx.rectangle(0, 0, W, 440)
        ctx.set_source(S.vgrad(ctx, 0, 440, S.lighter(S.TEAL, 0.6), S.lighter(S.TEAL, 0.35)))
        ctx.fill()
        ctx.set_source_rgba(*S.rgb(S.WHITE, 0.45))
        for y in range(30, 440, 70):
            for x in range(20 + (y // 70 % 2) * 35, W, 70):
                ellipse(ctx, x, y, 5, 5)
                ctx.fill()
        ctx.rectangle(0, 440, W, 200)
        ctx.set_source(S.vgrad(ctx, 440, 640, S.lighter(WOOD, 0.25), S.darker(WOOD, 0.1)))
        ctx.fill()
        ctx.set_source_rgba(*S.rgb(S.darker(WOOD, 0.3), 0.5))
        ctx.set_line_width(2)
        for y in (480, 530, 590):
            ctx.move_to(0, y)
            ctx.line_to(W, y)
        ctx.stroke()
        rect(ctx, -10, 428, W + 20, 16, S.CREAM, 3)
        # The hole at the end of the hamster's run.
        ctx.arc(905, 440, 26, math.pi, 2 * math.pi)
        ctx.close_path()
        shape(ctx, S.darker(S.INK, 0.2))
        # Shelves (the circle and the star lie on them), the stool (the square).
        rect(ctx, 30, 244, 130, 12, WOOD, 3)
        rect(ctx, 810, 337, 150, 12, WOOD, 3)
        rect(ctx, 716, 408, 80, 14, S.PLUM, 4)
        rect(ctx, 726, 420, 10, 60, S.darker(S.PLUM, 0.2), 3, 2)
        rect(ctx, 776, 420, 10, 60, S.darker(S.PLUM, 0.2), 3, 2)
        # The little table under the box.
        rect(ctx, 250, 346, 240, 16, S.lighter(WOOD, 0.2), 4)
        rect(ctx, 266, 360, 14, 110, WOOD, 3, 2)
        rect(ctx, 460, 360, 14, 110, WOOD, 3, 2)
        # A picture on the wall.
        rect(ctx, 640, 60, 150, 110, S.lighter(S.BUTTER, 0.3), 8)
        ctx.arc(715, 150, 40, math.pi, 2 * math.pi)
        shape(ctx, S.LEAF, 2)
        oval(ctx, 760, 90, 14, 14, S.ORANGE, 2)
    save_png(out, B + "images/background", draw(W, H, paint))


def girl(ctx, mood, arms_up=False, speech=False):
    """The girl in a 260 x 264 canvas centred on her place (469, 169); her figure stands right of
    the centre, the bubble (when she speaks) upper left, where the puzzle writes her words."""
    cx = 210
    skin = (248, 208, 170)
    rect(ctx, cx - 32, 148, 64, 116, S.BERRY, 18)
    if arms_up:
        for side in (-1, 1):
            ctx.move_to(cx + side * 26, 160)
            ctx.line_to(cx + side * 46, 110)
            ink(ctx, 9)
            oval(ctx, cx + side * 47, 106, 8, 8, skin, 2)
    else:
        for side in (-1, 1):
            ctx.move_to(cx + side * 30, 162)
            ctx.line_to(cx + side * 40, 220)
            ink(ctx, 9)
    oval(ctx, cx - 40, 104, 14, 22, S.darker(S.ORANGE, 0.2), 2.5)
    oval(ctx, cx + 40, 104, 14, 22, S.darker(S.ORANGE, 0.2), 2.5)
    face(ctx, cx, 110, 36, skin, S.darker(S.ORANGE, 0.2), mood)
    if speech:
        bubble(ctx, 16, 12, 152, 92, (cx - 44, 92))


def room_items(out):
    save_png(out, B + "images/girl_up", draw(260, 264, lambda ctx: girl(ctx, "smile")))
    save_png(out, B + "images/girl_bad", draw(260, 264, lambda ctx: girl(ctx, "cross", speech=True)))
    save_png(out, B + "images/girl_scared", draw(260, 264, lambda ctx: girl(ctx, "scared", arms_up=True)))

    # The armchair the girl stands behind, 220 x 250 centred on (543, 378.5).
    def armchair(ctx):
        rect(ctx, 40, 6, 140, 150, S.ORANGE, 30)
        for x in (70, 110, 150):
            oval(ctx, x, 60, 4, 4, S.darker(S.ORANGE, 0.3), 1.5)
        rect(ctx, 4, 110, 60, 110, S.darker(S.ORANGE, 0.1), 22)
        rect(ctx, 156, 110, 60, 110, S.darker(S.ORANGE, 0.1), 22)
        rect(ctx, 50, 150, 120, 70, S.lighter(S.ORANGE, 0.2), 14)
        rect(ctx, 20, 218, 14, 28, S.INK, 3, 2)
        rect(ctx, 186, 218, 14, 28, S.INK, 3, 2)
    save_png(out, B + "images/mask_girl", draw(220, 250, armchair))

    # The toy chest the hamster runs behind, 190 x 96 centred on (619.5, 440.5).
    def chest(ctx):
        rect(ctx, 6, 16, 178, 76, S.SKY, 10)
        rect(ctx, 2, 6, 186, 22, S.darker(S.SKY, 0.15), 8)
        for k, colour in enumerate((S.TOMATO, S.BUTTER, S.LEAF)):
            star(ctx, 46 + k * 48, 58, 14, colour)
    save_png(out, B + "images/mask_hamster", draw(190, 96, chest))

    def key(ctx):
        oval(ctx, 16, 18, 12, 12, S.BUTTER)
        oval(ctx, 16, 18, 5, 5, S.CREAM, 2)
        rect(ctx, 26, 14, 30, 8, S.BUTTER, 3, 2.5)
        rect(ctx, 46, 20, 6, 10, S.BUTTER, 2, 2)
        rect(ctx, 38, 20, 5, 8, S.BUTTER, 2, 2)
    save_png(out, B + "images/key", draw(62, 36, key))

    for image, kind, _, colour in PIECES:
        save_png(out, B + "images/" + image,
                 draw(PIECE, PIECE, lambda ctx, k=kind, c=colour: piece_path(ctx, k, PIECE / 2, PIECE / 2, 12, c)))


def cage(ctx, open_door):
    """The cage, 150 x 130 centred on (131.5, 416): the hamster's wooden house on the left (its
    doorway where the hamster sits, at (80, 437)), bars and the door on the right."""
    rect(ctx, 4, 112, 142, 14, S.darker(STEEL, 0.2), 4)
    ctx.move_to(4, 114)
    ctx.line_to(4, 40)
    ctx.curve_to(10, 4, 140, 4, 146, 40)
    ctx.line_to(146, 114)
    ink(ctx, 4)
    for x in range(66, 146, 12):
        if open_door and 94 <= x <= 134:
            continue
        ctx.move_to(x, 16 if 40 < x < 110 else 24)
        ctx.line_to(x, 112)
    ink(ctx, 2.5)
    rect(ctx, 6, 46, 56, 66, WOOD, 4)
    poly(ctx, [(2, 50), (34, 26), (66, 50)], S.TOMATO)
    ctx.arc(34, 112, 22, math.pi, 2 * math.pi)
    ctx.close_path()
    shape(ctx, S.darker(S.INK, 0.2), 2)
    if open_door:
        rect(ctx, 138, 40, 10, 72, STEEL, 2, 2)
        poly(ctx, [(146, 40), (200 - 50, 40), (148, 112)], STEEL, 1)
    else:
        rect(ctx, 96, 40, 40, 72, S.lighter(STEEL, 0.2), 3, 2)
        oval(ctx, 116, 78, 8, 10, S.BUTTER, 2)


def box(ctx, lid_open=False):
    w, h = BOX_SIZE
    rect(ctx, 4, 18, w - 8, h - 22, S.darker(S.PLUM, 0.05), 10)
    rect(ctx, 0, 6, w, 22, S.PLUM, 8)
    for image, kind, (dx, dy), colour in PIECES:
        piece_path(ctx, kind, w / 2 + dx, h / 2 + dy, 12, S.darker(S.PLUM, 0.45))
    rect(ctx, w / 2 - 10, 22, 20, 16, S.BUTTER, 3, 2)


def room_box(out):
    save_png(out, B + "images/jailclosed", draw(150, 130, lambda ctx: cage(ctx, False)))
    save_png(out, B + "images/jailopen", draw(150, 130, lambda ctx: cage(ctx, True)))
    save_png(out, B + "images/boxclosed", draw(BOX_SIZE[0], BOX_SIZE[1], box))

    # The open lid, 170 x 72 at (-14.5, -57) from the box: raised behind the box, a glow inside.
    def lid(ctx):
        ctx.set_source_rgba(*S.rgb(S.BUTTER, 0.7))
        ellipse(ctx, 100, 60, 70, 14)
        ctx.fill()
        poly(ctx, [(22, 62), (40, 4), (176, 4), (168, 62)], S.PLUM, 3)
        rect(ctx, 90, 20, 24, 16, S.BUTTER, 3, 2)
        for k in range(5):
            star(ctx, 50 + k * 26, 56 - (k % 2) * 10, 7, S.BUTTER)
    save_png(out, B + "images/boxopen", draw(190, 72, lid))

    def hamster(ctx, i, running):
        bob = (i % 2) * 2 if running else 0
        oval(ctx, 30, 24 - bob, 22, 14, S.lighter(S.ORANGE, 0.3), 2.5)
        oval(ctx, 22, 27 - bob, 10, 7, S.CREAM, 1.5)
        oval(ctx, 48, 20 - bob, 10, 9, S.lighter(S.ORANGE, 0.3), 2.5)
        oval(ctx, 44, 12 - bob, 4, 4, S.lighter(ROSE, 0.4), 1.5)
        oval(ctx, 52, 18 - bob, 1.8, 2, S.INK, 1)
        oval(ctx, 57, 22 - bob + (i % 2 if not running else 0), 2, 2, ROSE, 1)
        for k, x in enumerate((18, 28, 38, 44)):
            dx = (4 if (i + k) % 2 else -4) if running else 0
            ctx.move_to(x, 34 - bob)
            ctx.line_to(x + dx, 38)
        ink(ctx, 3)
    sheet_anim(out, B + "anim/anim_hamster", 2, 62, 40, lambda ctx, i: hamster(ctx, i, False), delay=400)
    sheet_anim(out, B + "anim/anim_hamsterrun", 4, 62, 40, lambda ctx, i: hamster(ctx, i, True), delay=70)


def jobs():
    return [
        Job("puzzle_adventure/kitchen", kitchen_background, (), [A + "images/background.png"]),
        Job("puzzle_adventure/cakes", cakes, (),
            [A + "images/cake-empty.png", A + "images/cake-chocolate.png", A + "images/cake-chantilly.png"]),
        Job("puzzle_adventure/kitchen_items", kitchen_items, (),
            [A + "images/%s.png" % n for n in ("cake-roses", "cake-couple", "couple-table", "roses-table",
                                                 "chocolate-table", "chocolate-inside", "chantilly-table",
                                                 "fire_button")]),
        Job("puzzle_adventure/mixer", mixer, (),
            [A + "images/%s.png" % n for n in ("mixer", "mixer-open", "mixer-full", "chantilly-full")]
            + [A + "anim/anim_mixer.png", A + "anim/anim_mixer.xml"]),
        Job("puzzle_adventure/pan", pan, (),
            [A + "images/pan_empty.png", A + "images/pan_full.png", A + "anim/anim_pan.png", A + "anim/anim_pan.xml"]),
        Job("puzzle_adventure/room", room_background, (), [B + "images/background.png"]),
        Job("puzzle_adventure/room_items", room_items, (),
            [B + "images/%s.png" % n for n in ("girl_up", "girl_bad", "girl_scared", "mask_girl", "mask_hamster",
                                                 "key", "piece1", "piece2", "piece3", "piece4")]),
        Job("puzzle_adventure/room_box", room_box, (),
            [B + "images/%s.png" % n for n in ("jailclosed", "jailopen", "boxclosed", "boxopen")]
            + [B + "anim/anim_hamster.png", B + "anim/anim_hamster.xml", B + "anim/anim_hamsterrun.png",
               B + "anim/anim_hamsterrun.xml"]),
    ] + [Job("puzzle_adventure/extras_" + folder.split("/")[1], extras, (folder, colour),
             [folder + "anim/anim_gears.png", folder + "anim/anim_gears.xml", folder + "fx/hintparticle.lua"])
         for folder, colour in ((A, S.BUTTER), (B, S.SKY))]


def extras(out, folder, colour):
    gears_anim(out, folder)
    puzzle_swap.hint(out, folder.split("/")[1], colour)
