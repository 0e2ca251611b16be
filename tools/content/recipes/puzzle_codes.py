"""The code puzzles' pictures, all drawn here: the safe with its four symbol pieces (passwordcrack_1),
the door, wall, storeroom and keypad (passwordcrack_2), the chips and casino boards with their chips
and lamps (passwordcrack_3), the dining rooms, chairs and error pop-up (passwordcrack_5).

Sizes follow the puzzles' coordinates: the safe's panel is the drag area (328, 127)-(892, 396) with
the slots and homes at the centres the puzzle fixes; the boards' sockets, spots and places sit at the
target(...) centres of assets/scripts/puzzles/codes.lua, whose piece sizes the pieces here have."""
import math

import cairo

from cb import style as S
from cb.core import Job, save_png

F1 = "puzzles/passwordcrack_1/images/"
F2 = "puzzles/passwordcrack_2/images/"
F3 = "puzzles/passwordcrack_3/images/"
F5 = "puzzles/passwordcrack_5/images/"

# passwordcrack_1: the puzzle's fixed layout.
SAFE_HOMES = [(431.5, 192.5), (551.5, 192.5), (671.5, 192.5), (791.5, 192.5)]
SAFE_SLOTS = [(454.5, 341.5), (557.5, 341.5), (661.5, 341.5), (764.5, 341.5)]
SAFE_PIECE = (97, 105)
SAFE_PANEL = (328, 127, 892, 396)

# The boards' targets and homes (codes.lua).
CHIP_TARGETS = {3: (312, 170), 2: (512, 170), 6: (712, 170), 4: (712, 320), 1: (512, 320), 5: (312, 320)}
CHIP_HOMES = [182, 314, 446, 578, 710, 842]
CHIP_SIZE = (92, 70)
CASINO_TARGETS = {3: (312, 346), 2: (312, 196), 6: (512, 196), 4: (512, 346), 1: (712, 346), 5: (712, 196)}
CASINO_HOMES = [232, 344, 456, 568, 680, 792]
TOKEN = 78
CHAIN = [3, 2, 6, 4, 1, 5]
CHAIR = (96, 140)
MANOR_PLACES = [232, 372, 512, 652, 792]
BANQUET_PLACES = [197, 323, 449, 575, 701, 827]
PLACE_Y = 330

# Colours of the six chips, tokens and chairs: apart in hue and in shape.
SIX = [S.TOMATO, S.SKY, S.LEAF, S.BUTTER, S.PLUM, S.TEAL]


def ink(ctx, width=3.0, alpha=1.0):
    ctx.set_source_rgba(*S.rgb(S.INK, alpha))
    ctx.set_line_width(width)
    ctx.stroke()


def fill(ctx, colour, alpha=1.0, keep=False):
    ctx.set_source_rgba(*S.rgb(colour, alpha))
    ctx.fill_preserve() if keep else ctx.fill()


def shape(ctx, colour, width=3.0, grad=None):
    """Fills the current path (flat or with a gradient) and outlines it in ink."""
    if grad is not None:
        ctx.set_source(grad)
    else:
        ctx.set_source_rgba(*S.rgb(colour))
    ctx.fill_preserve()
    ink(ctx, width)


def circle(ctx, x, y, r):
    ctx.new_sub_path()
    ctx.arc(x, y, r, 0, 2 * math.pi)


def star_path(ctx, cx, cy, r, points=5, inner=0.45, turn=-math.pi / 2):
    for i in range(points * 2):
        rr = r if i % 2 == 0 else r * inner
        a = turn + math.pi * i / points
        (ctx.line_to if i else ctx.move_to)(cx + rr * math.cos(a), cy + rr * math.sin(a))
    ctx.close_path()


def heart_path(ctx, cx, cy, r):
    ctx.move_to(cx, cy + r * 0.95)
    ctx.curve_to(cx - r * 1.45, cy - r * 0.05, cx - r * 0.55, cy - r * 1.15, cx, cy - r * 0.38)
    ctx.curve_to(cx + r * 0.55, cy - r * 1.15, cx + r * 1.45, cy - r * 0.05, cx, cy + r * 0.95)
    ctx.close_path()


def moon_path(ctx, cx, cy, r):
    ctx.arc(cx, cy, r, math.radians(-60), math.radians(240))
    ctx.arc_negative(cx + r * 0.45, cy - r * 0.22, r * 0.78, math.radians(200), math.radians(-80))
    ctx.close_path()


def clover(ctx, cx, cy, r, colour):
    ctx.move_to(cx, cy + r * 0.1)
    ctx.curve_to(cx + r * 0.1, cy + r * 0.6, cx + r * 0.35, cy + r * 0.9, cx + r * 0.45, cy + r * 1.05)
    ink(ctx, 5)
    ctx.move_to(cx, cy + r * 0.1)
    ctx.curve_to(cx + r * 0.1, cy + r * 0.6, cx + r * 0.35, cy + r * 0.9, cx + r * 0.45, cy + r * 1.05)
    ctx.set_source_rgba(*S.rgb(S.darker(colour, 0.2)))
    ctx.set_line_width(2.5)
    ctx.stroke()
    for k in range(3):
        a = -math.pi / 2 + 2 * math.pi * k / 3
        heart_path(ctx, cx + r * 0.42 * math.cos(a), cy + r * 0.42 * math.sin(a), r * 0.5)
        shape(ctx, colour, 2.5)


def rivet(ctx, x, y, r=4):
    circle(ctx, x, y, r)
    g = cairo.RadialGradient(x - r / 3, y - r / 3, 0, x, y, r)
    g.add_color_stop_rgba(0, 1, 1, 1, 0.9)
    g.add_color_stop_rgba(1, *S.rgb(S.GREY))
    shape(ctx, S.GREY, 1.5, g)


def recess(ctx, x, y, w, h, r, base, depth=0.35):
    """A hollow in a surface: darker, with an inner shadow along its top edge."""
    S.round_rect(ctx, x, y, w, h, r)
    ctx.set_source(S.vgrad(ctx, y, y + h, S.darker(base, depth), S.darker(base, depth * 0.45)))
    ctx.fill_preserve()
    ink(ctx, 2.5)
    S.round_rect(ctx, x + 3, y + 3, w - 6, 8, max(2, r - 3))
    ctx.set_source_rgba(0, 0, 0, 0.18)
    ctx.fill()


def note_paper(ctx, x, y, w, h, colour=S.CREAM, pin=S.TOMATO):
    for i in range(5, 0, -1):
        ctx.rectangle(x + i * 0.6, y + i, w, h)
        ctx.set_source_rgba(0, 0, 0, 0.05)
        ctx.fill()
    ctx.rectangle(x, y, w, h)
    ctx.set_source(S.vgrad(ctx, y, y + h, S.lighter(colour, 0.3), colour))
    ctx.fill_preserve()
    ink(ctx, 2.5)
    for ly in range(int(y + 40), int(y + h - 12), 28):
        ctx.move_to(x + 10, ly)
        ctx.line_to(x + w - 10, ly)
        ctx.set_source_rgba(*S.rgb(S.SKY, 0.45))
        ctx.set_line_width(1.5)
        ctx.stroke()
    circle(ctx, x + w / 2, y + 12, 7)
    shape(ctx, pin, 2)


def glow_spot(ctx, x, y, r, colour, alpha=0.6):
    g = cairo.RadialGradient(x, y, 0, x, y, r)
    g.add_color_stop_rgba(0, *S.rgb(colour, alpha))
    g.add_color_stop_rgba(1, *S.rgb(colour, 0))
    ctx.set_source(g)
    circle(ctx, x, y, r)
    ctx.fill()


def bulb(ctx, x, y, r, lit):
    if lit:
        glow_spot(ctx, x, y, r * 2, S.BUTTER, 0.85)
    circle(ctx, x, y, r)
    if lit:
        g = cairo.RadialGradient(x - r / 3, y - r / 3, 0, x, y, r)
        g.add_color_stop_rgba(0, 1, 1, 0.92, 1)
        g.add_color_stop_rgba(1, *S.rgb(S.BUTTER))
    else:
        g = cairo.RadialGradient(x - r / 3, y - r / 3, 0, x, y, r)
        g.add_color_stop_rgba(0, *S.rgb(S.lighter(S.GREY, 0.4)))
        g.add_color_stop_rgba(1, *S.rgb(S.darker(S.GREY, 0.3)))
    shape(ctx, S.GREY, 2, g)
    circle(ctx, x - r * 0.35, y - r * 0.35, r * 0.25)
    fill(ctx, S.WHITE, 0.8)


def lamp(out, name, size=32):
    s, ctx = S.canvas(size, size)
    bulb(ctx, size / 2, size / 2, size * 0.3, True)
    save_png(out, name, S.to_pil(s))


# ----------------------------------------------------------------------------------------------
# passwordcrack_1: the safe


def safe_board(out):
    s, ctx = S.canvas(1024, 640)
    steel = S.mix(S.TEAL, S.GREY, 0.45)
    # The safe's door with hinges and rivets.
    for i in range(8, 0, -1):
        S.round_rect(ctx, 300 + i * 0.6, 64 + i, 620, 548, 28)
        ctx.set_source_rgba(0, 0, 0, 0.05)
        ctx.fill()
    S.round_rect(ctx, 300, 64, 620, 548, 28)
    ctx.set_source(S.vgrad(ctx, 64, 612, S.lighter(steel, 0.25), S.darker(steel, 0.25)))
    ctx.fill_preserve()
    ink(ctx, 4)
    S.round_rect(ctx, 314, 78, 592, 520, 20)
    ctx.set_source_rgba(*S.rgb(S.darker(steel, 0.35)))
    ctx.set_line_width(3)
    ctx.stroke()
    for y in (120, 520):
        S.round_rect(ctx, 286, y - 30, 22, 60, 8)
        shape(ctx, S.GREY, 3, S.vgrad(ctx, y - 30, y + 30, S.lighter(S.GREY, 0.4), S.darker(S.GREY, 0.2)))
    for x, y in ((330, 96), (890, 96), (330, 594), (890, 594)):
        rivet(ctx, x, y, 6)
    # The brass code panel: the drag area.
    x0, y0, x1, y1 = SAFE_PANEL
    S.panel(ctx, x0, y0, x1 - x0, y1 - y0, S.SAND, r=16, line=3.5, shadow=5, gloss=False)
    for x, y in SAFE_HOMES:
        recess(ctx, x - 52.5, y - 56.5, 105, 113, 14, S.SAND, 0.18)
    # Engraved arrows from the piece row down to the slots.
    for x, _ in SAFE_SLOTS:
        ctx.move_to(x - 9, 258)
        ctx.line_to(x + 9, 258)
        ctx.line_to(x, 272)
        ctx.close_path()
        fill(ctx, S.darker(S.SAND, 0.35))
    ctx.move_to(x0 + 22, 252)
    ctx.line_to(x1 - 22, 252)
    ctx.set_source_rgba(*S.rgb(S.darker(S.SAND, 0.3)))
    ctx.set_line_width(2)
    ctx.stroke()
    for x, y in SAFE_SLOTS:
        S.round_rect(ctx, x - 51.5, y - 55.5, 103, 111, 12)
        ctx.set_source(S.vgrad(ctx, y - 55, y + 55, S.darker(steel, 0.6), S.darker(steel, 0.35)))
        ctx.fill_preserve()
        ink(ctx, 3)
        S.round_rect(ctx, x - 44, y - 48, 88, 96, 9)
        ctx.set_source_rgba(*S.rgb(S.lighter(steel, 0.2), 0.35))
        ctx.set_line_width(2)
        ctx.set_dash([6, 5])
        ctx.stroke()
        ctx.set_dash([])
    # The count's little screen beside the Test button.
    S.round_rect(ctx, 700, 412, 168, 86, 12)
    ctx.set_source(S.vgrad(ctx, 412, 498, S.darker(S.INK, 0.2), S.darker(S.INK, 0.5)))
    ctx.fill_preserve()
    ink(ctx, 3)
    S.round_rect(ctx, 708, 446, 152, 44, 6)
    ctx.set_source_rgba(*S.rgb(S.darker(S.LEAF, 0.75)))
    ctx.fill()
    # The dial and the handle.
    cx, cy = 610, 556
    circle(ctx, cx, cy, 40)
    shape(ctx, S.GREY, 3.5, S.vgrad(ctx, cy - 40, cy + 40, S.lighter(S.GREY, 0.5), S.darker(S.GREY, 0.25)))
    for k in range(12):
        a = 2 * math.pi * k / 12
        ctx.move_to(cx + 30 * math.cos(a), cy + 30 * math.sin(a))
        ctx.line_to(cx + 37 * math.cos(a), cy + 37 * math.sin(a))
        ctx.set_source_rgba(*S.rgb(S.INK))
        ctx.set_line_width(2)
        ctx.stroke()
    circle(ctx, cx, cy, 14)
    shape(ctx, S.SAND, 2.5)
    for dx in (-1, 1):
        S.round_rect(ctx, cx + dx * 150 - 48, cy - 9, 96, 18, 9)
        shape(ctx, S.GREY, 3, S.vgrad(ctx, cy - 9, cy + 9, S.lighter(S.GREY, 0.5), S.darker(S.GREY, 0.2)))
    # The note on the left, under the puzzle's instructions.
    note_paper(ctx, 64, 148, 224, 292)
    save_png(out, F1 + "board", S.to_pil(s))


def safe_open(out):
    """The safe once its code is right, laid over the board: the door swung out to the left on its
    hinges, the dark inside with two shelves and a glint of gold on them."""
    s, ctx = S.canvas(1024, 640)
    steel = S.mix(S.TEAL, S.GREY, 0.45)
    # The body's frame and its dark inside, where the door stood.
    S.round_rect(ctx, 300, 64, 620, 548, 28)
    ctx.set_source(S.vgrad(ctx, 64, 612, S.darker(steel, 0.2), S.darker(steel, 0.45)))
    ctx.fill_preserve()
    ink(ctx, 4)
    S.round_rect(ctx, 336, 98, 548, 480, 16)
    ctx.set_source(S.vgrad(ctx, 98, 578, S.darker(S.INK, 0.35), S.darker(S.INK, 0.6)))
    ctx.fill_preserve()
    ink(ctx, 3)
    for y in (260, 420):
        S.round_rect(ctx, 344, y, 532, 14, 4)
        shape(ctx, S.GREY, 2.5, S.vgrad(ctx, y, y + 14, S.lighter(S.GREY, 0.3), S.darker(S.GREY, 0.3)))
    # Gold bars on the shelves.
    for x, y in ((420, 222), (500, 222), (460, 190), (660, 382), (740, 382)):
        ctx.move_to(x, y + 38)
        ctx.line_to(x + 70, y + 38)
        ctx.line_to(x + 60, y)
        ctx.line_to(x + 10, y)
        ctx.close_path()
        shape(ctx, S.SAND, 2.5, S.vgrad(ctx, y, y + 38, S.lighter(S.SAND, 0.45), S.darker(S.SAND, 0.15)))
    glow_spot(ctx, 500, 230, 90, S.SAND, 0.35)
    # The door seen edge-on, swung out to the left of the hinges.
    ctx.move_to(300, 70)
    ctx.line_to(206, 30)
    ctx.line_to(206, 640)
    ctx.line_to(300, 606)
    ctx.close_path()
    edge = cairo.LinearGradient(206, 0, 300, 0)
    edge.add_color_stop_rgba(0, *S.rgb(S.darker(steel, 0.3)))
    edge.add_color_stop_rgba(1, *S.rgb(S.lighter(steel, 0.2)))
    shape(ctx, steel, 4, edge)
    for y in (120, 520):
        S.round_rect(ctx, 288, y - 30, 22, 60, 8)
        shape(ctx, S.GREY, 3, S.vgrad(ctx, y - 30, y + 30, S.lighter(S.GREY, 0.4), S.darker(S.GREY, 0.2)))
    save_png(out, F1 + "open", S.to_pil(s))


SAFE_SYMBOLS = [("star", S.TOMATO), ("moon", S.darker(S.SKY, 0.25)), ("heart", S.BERRY), ("clover", S.LEAF)]


def safe_piece(out, index):
    w, h = SAFE_PIECE
    s, ctx = S.canvas(w, h)
    S.round_rect(ctx, 2, 2, w - 4, h - 4, 14)
    ctx.set_source(S.vgrad(ctx, 2, h - 2, S.lighter(S.BUTTER, 0.35), S.darker(S.ORANGE, 0.05)))
    ctx.fill_preserve()
    ink(ctx, 3)
    S.round_rect(ctx, 9, 9, w - 18, h - 18, 9)
    ctx.set_source_rgba(*S.rgb(S.darker(S.ORANGE, 0.25), 0.7))
    ctx.set_line_width(2)
    ctx.stroke()
    kind, colour = SAFE_SYMBOLS[index]
    cx, cy, r = w / 2, h / 2 + 1, 30
    if kind == "star":
        star_path(ctx, cx, cy, r + 2)
        shape(ctx, colour, 3)
    elif kind == "moon":
        moon_path(ctx, cx - 3, cy, r)
        shape(ctx, colour, 3)
    elif kind == "heart":
        heart_path(ctx, cx, cy + 2, r)
        shape(ctx, colour, 3)
    else:
        clover(ctx, cx, cy - 4, r, colour)
    # Gloss along the top.
    S.round_rect(ctx, 6, 6, w - 12, 24, 10)
    g = cairo.LinearGradient(0, 6, 0, 30)
    g.add_color_stop_rgba(0, 1, 1, 1, 0.5)
    g.add_color_stop_rgba(1, 1, 1, 1, 0)
    ctx.set_source(g)
    ctx.fill()
    save_png(out, F1 + "piece%d" % (index + 1), S.to_pil(s))


def safe_test_flash(out):
    """Shown over every slot after a wrong test: a red glowing frame, open in the middle."""
    w, h = 109, 117
    s, ctx = S.canvas(w, h)
    for width, a in ((14, 0.18), (10, 0.3), (6, 0.6)):
        S.round_rect(ctx, 8, 8, w - 16, h - 16, 12)
        ctx.set_source_rgba(*S.rgb(S.TOMATO, a))
        ctx.set_line_width(width)
        ctx.stroke()
    S.round_rect(ctx, 8, 8, w - 16, h - 16, 12)
    ctx.set_source_rgba(*S.rgb(S.lighter(S.TOMATO, 0.3)))
    ctx.set_line_width(3)
    ctx.stroke()
    save_png(out, F1 + "test", S.to_pil(s))


# ----------------------------------------------------------------------------------------------
# passwordcrack_2: the door

DOOR = (360, 110, 323, 480)


def bricks(ctx, x0, y0, x1, y1, base):
    ctx.rectangle(x0, y0, x1 - x0, y1 - y0)
    fill(ctx, S.darker(base, 0.35))
    bh, bw = 30, 64
    row = 0
    y = y0
    while y < y1:
        x = x0 - (bw / 2 if row % 2 else 0)
        k = 0
        while x < x1:
            tone = S.mix(base, S.darker(base, 0.2), ((row * 7 + k * 3) % 5) / 5.0)
            S.round_rect(ctx, x + 2, y + 2, bw - 4, bh - 4, 4)
            fill(ctx, tone)
            x += bw
            k += 1
        y += bh
        row += 1


def door_wall(out):
    """The wall in front of the door's pocket, with the doorway cut out and its frame."""
    s, ctx = S.canvas(1024, 640)
    dx, dy, dw, dh = DOOR
    S.round_rect(ctx, 44, 44, 660, 640, 18)
    ctx.rectangle(dx, dy, dw, dh)
    ctx.set_fill_rule(cairo.FILL_RULE_EVEN_ODD)
    ctx.save()
    ctx.clip()
    bricks(ctx, 44, 44, 704, 640, S.mix(S.TOMATO, S.SAND, 0.35))
    ctx.restore()
    ctx.set_fill_rule(cairo.FILL_RULE_WINDING)
    ctx.move_to(704, 44)
    ctx.line_to(704, 640)
    ink(ctx, 4)
    # The doorway's frame and the lamp above it.
    for i, c in ((16, S.darker(S.ORANGE, 0.45)), (8, S.darker(S.ORANGE, 0.25))):
        ctx.rectangle(dx - i, dy - i, dw + 2 * i, dh + i)
        ctx.rectangle(dx, dy, dw, dh)
        ctx.set_fill_rule(cairo.FILL_RULE_EVEN_ODD)
        fill(ctx, c)
        ctx.set_fill_rule(cairo.FILL_RULE_WINDING)
    ctx.rectangle(dx - 16, dy - 16, dw + 32, dh + 16)
    ink(ctx, 3)
    ctx.rectangle(dx, dy, dw, dh)
    ink(ctx, 3)
    # The plaque behind the instructions.
    S.round_rect(ctx, 80, 46, 596, 58, 12)
    shape(ctx, S.INK, 3, S.vgrad(ctx, 46, 104, S.darker(S.PLUM, 0.2), S.darker(S.PLUM, 0.45)))
    save_png(out, F2 + "wall", S.to_pil(s))


def door(out):
    _, _, w, h = DOOR
    s, ctx = S.canvas(w, h)
    wood = S.mix(S.ORANGE, S.INK, 0.25)
    ctx.rectangle(0, 0, w, h)
    fill(ctx, wood)
    for k in range(6):
        x = k * w / 6
        ctx.rectangle(x + 2, 2, w / 6 - 4, h - 4)
        ctx.set_source(S.vgrad(ctx, 0, h, S.lighter(wood, 0.12 + 0.04 * (k % 2)), S.darker(wood, 0.1)))
        ctx.fill()
        ctx.move_to(x, 0)
        ctx.line_to(x, h)
        ink(ctx, 2, 0.7)
    for y in (70, h - 90):
        ctx.rectangle(0, y, w, 34)
        shape(ctx, S.GREY, 3, S.vgrad(ctx, y, y + 34, S.lighter(S.GREY, 0.3), S.darker(S.GREY, 0.3)))
        for x in range(18, w, 48):
            rivet(ctx, x, y + 17, 4)
    # The handle on the edge that opens first.
    S.round_rect(ctx, w - 44, h / 2 - 60, 22, 120, 10)
    shape(ctx, S.GREY, 3, S.vgrad(ctx, h / 2 - 60, h / 2 + 60, S.lighter(S.GREY, 0.5), S.darker(S.GREY, 0.2)))
    ctx.rectangle(0, 0, w, h)
    ink(ctx, 4)
    save_png(out, F2 + "door", S.to_pil(s))


def storeroom(out):
    """What the door hides: a warm storeroom and, on a crate, the stolen golden cup."""
    _, _, w, h = DOOR
    s, ctx = S.canvas(w, h)
    ctx.rectangle(0, 0, w, h)
    ctx.set_source(S.vgrad(ctx, 0, h, S.darker(S.ORANGE, 0.55), S.darker(S.ORANGE, 0.75)))
    ctx.fill()
    glow_spot(ctx, w / 2, h * 0.55, 200, S.BUTTER, 0.45)
    ctx.rectangle(0, h * 0.78, w, h * 0.22)
    fill(ctx, S.darker(S.SAND, 0.55))
    for x, y, cw, ch in ((20, 300, 110, 100), (160, 330, 130, 72), (40, 230, 80, 70)):
        ctx.rectangle(x, y, cw, ch)
        shape(ctx, S.SAND, 3, S.vgrad(ctx, y, y + ch, S.darker(S.SAND, 0.05), S.darker(S.SAND, 0.35)))
        ctx.move_to(x, y)
        ctx.line_to(x + cw, y + ch)
        ctx.move_to(x + cw, y)
        ctx.line_to(x, y + ch)
        ink(ctx, 2, 0.6)
    # The cup on the right crate.
    cx, cy = 225, 330
    ctx.move_to(cx - 34, cy - 92)
    ctx.curve_to(cx - 34, cy - 40, cx - 10, cy - 30, cx - 6, cy - 26)
    ctx.line_to(cx - 6, cy - 14)
    ctx.line_to(cx - 22, cy - 6)
    ctx.line_to(cx + 22, cy - 6)
    ctx.line_to(cx + 6, cy - 14)
    ctx.line_to(cx + 6, cy - 26)
    ctx.curve_to(cx + 10, cy - 30, cx + 34, cy - 40, cx + 34, cy - 92)
    ctx.close_path()
    shape(ctx, S.BUTTER, 3, S.vgrad(ctx, cy - 92, cy, S.lighter(S.BUTTER, 0.4), S.darker(S.ORANGE, 0.1)))
    for side in (-1, 1):
        ctx.arc(cx + side * 40, cy - 70, 14, math.pi / 2 if side > 0 else -math.pi / 2,
                3 * math.pi / 2 if side > 0 else math.pi / 2)
        ctx.set_source_rgba(*S.rgb(S.INK))
        ctx.set_line_width(7)
        ctx.stroke_preserve()
        ctx.set_source_rgba(*S.rgb(S.BUTTER))
        ctx.set_line_width(3)
        ctx.stroke()
    star_path(ctx, cx, cy - 62, 12)
    shape(ctx, S.WHITE, 2)
    save_png(out, F2 + "room", S.to_pil(s))


def keypad(out):
    w, h = 236, 370
    s, ctx = S.canvas(w, h)
    S.panel(ctx, 4, 2, w - 10, h - 8, S.mix(S.GREY, S.TEAL, 0.3), r=18, line=3.5, shadow=5)
    S.round_rect(ctx, 18, 14, w - 38, 56, 8)
    ctx.set_source(S.vgrad(ctx, 14, 70, S.darker(S.INK, 0.45), S.darker(S.LEAF, 0.8)))
    ctx.fill_preserve()
    ink(ctx, 3)
    for x, y in ((14, h - 16), (w - 20, h - 16)):
        rivet(ctx, x, y, 4)
    save_png(out, F2 + "keypad", S.to_pil(s))


def key(out, name, w, h, state):
    s, ctx = S.canvas(w, h)
    base = {"up": S.CREAM, "down": S.darker(S.SAND, 0.1), "over": S.lighter(S.BUTTER, 0.4)}[state]
    dy = 3 if state == "down" else 0
    if state != "down":
        S.round_rect(ctx, 3, 7, w - 6, h - 9, 10)
        fill(ctx, S.darker(S.GREY, 0.35))
    S.round_rect(ctx, 3, 2 + dy, w - 6, h - 10, 10)
    ctx.set_source(S.vgrad(ctx, 2 + dy, h - 8 + dy, S.lighter(base, 0.3), S.darker(base, 0.08)))
    ctx.fill_preserve()
    ink(ctx, 2.5)
    save_png(out, F2 + "%s_%s" % (name, state), S.to_pil(s))


def hint_note(out):
    w, h = 136, 98
    s, ctx = S.canvas(w, h)
    ctx.move_to(4, 6)
    ctx.line_to(w - 4, 4)
    ctx.line_to(w - 6, h - 6)
    ctx.line_to(6, h - 4)
    ctx.close_path()
    shape(ctx, S.BUTTER, 2.5, S.vgrad(ctx, 4, h, S.lighter(S.BUTTER, 0.45), S.BUTTER))
    save_png(out, F2 + "note", S.to_pil(s))


# ----------------------------------------------------------------------------------------------
# passwordcrack_3: chips and casino


def chain_line(ctx, points, colour, width):
    ctx.move_to(*points[0])
    for p in points[1:]:
        ctx.line_to(*p)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.set_source_rgba(*S.rgb(S.INK))
    ctx.set_line_width(width + 5)
    ctx.stroke_preserve()
    ctx.set_source_rgba(*S.rgb(colour))
    ctx.set_line_width(width)
    ctx.stroke()


def arrow_head(ctx, x, y, angle, size, colour):
    ctx.move_to(x + size * math.cos(angle), y + size * math.sin(angle))
    ctx.line_to(x + size * math.cos(angle + 2.5), y + size * math.sin(angle + 2.5))
    ctx.line_to(x + size * math.cos(angle - 2.5), y + size * math.sin(angle - 2.5))
    ctx.close_path()
    shape(ctx, colour, 2.5)


def chips_board(out):
    """A funfair ride's control cabinet: the circuit board with six sockets joined by a golden wire
    in the order the power takes, a lamp by each socket, and the tray of loose chips below."""
    s, ctx = S.canvas(1024, 640)
    cab = S.mix(S.BERRY, S.PLUM, 0.5)
    S.round_rect(ctx, 52, 52, 920, 576, 26)
    shape(ctx, cab, 4, S.vgrad(ctx, 52, 628, S.lighter(cab, 0.1), S.darker(cab, 0.35)))
    for k in range(22):
        x = 76 + k * (872 / 21.0)
        bulb(ctx, x, 70, 6, k % 2 == 0)
        bulb(ctx, x, 610, 6, k % 2 == 1)
    pcb = S.darker(S.LEAF, 0.45)
    S.round_rect(ctx, 160, 92, 704, 306, 14)
    shape(ctx, pcb, 3.5, S.vgrad(ctx, 92, 398, S.lighter(pcb, 0.12), S.darker(pcb, 0.2)))
    for y in range(110, 390, 22):
        ctx.move_to(176, y)
        ctx.line_to(848, y)
        ctx.set_source_rgba(*S.rgb(S.lighter(pcb, 0.15), 0.35))
        ctx.set_line_width(1.5)
        ctx.stroke()
    # The wire: from the plug, through the sockets in the power's order, to the ride's big lamp.
    start = (200, CHIP_TARGETS[CHAIN[0]][1])
    end = (200, CHIP_TARGETS[CHAIN[-1]][1])
    points = [start] + [CHIP_TARGETS[n] for n in CHAIN] + [end]
    chain_line(ctx, points, S.BUTTER, 7)
    for a, b in zip(points[:-1], points[1:]):
        mx, my = (a[0] + b[0]) / 2, (a[1] + b[1]) / 2
        arrow_head(ctx, mx, my, math.atan2(b[1] - a[1], b[0] - a[0]), 13, S.BUTTER)
    # The plug (a bolt) and the ride's lamp at the wire's ends.
    circle(ctx, start[0], start[1], 24)
    shape(ctx, S.TOMATO, 3)
    ctx.move_to(start[0] + 4, start[1] - 16)
    ctx.line_to(start[0] - 8, start[1] + 3)
    ctx.line_to(start[0] + 1, start[1] + 3)
    ctx.line_to(start[0] - 4, start[1] + 16)
    ctx.line_to(start[0] + 8, start[1] - 3)
    ctx.line_to(start[0] - 1, start[1] - 3)
    ctx.close_path()
    shape(ctx, S.BUTTER, 2)
    bulb(ctx, end[0], end[1], 20, False)
    # The sockets and their lamps (off; the lit lamp is drawn over it).
    w, h = CHIP_SIZE
    for n, (x, y) in CHIP_TARGETS.items():
        S.round_rect(ctx, x - w / 2 - 6, y - h / 2 - 4, w + 12, h + 8, 8)
        shape(ctx, S.INK, 3, S.vgrad(ctx, y - h / 2, y + h / 2, S.darker(S.INK, 0.3), S.darker(S.INK, 0.55)))
        for side in (-1, 1):
            for k in range(6):
                circle(ctx, x - 35 + k * 14, y + side * (h / 2 - 6), 2.5)
                fill(ctx, S.GREY)
        bulb(ctx, x + 56, y - 42, 10, False)
    # The tray of loose chips.
    S.round_rect(ctx, 110, 478, 804, 110, 18)
    shape(ctx, S.INK, 3.5, S.vgrad(ctx, 478, 588, S.darker(cab, 0.45), S.darker(cab, 0.65)))
    for x in CHIP_HOMES:
        recess(ctx, x - w / 2 - 6, 532 - h / 2 - 6, w + 12, h + 12, 10, S.darker(cab, 0.4), 0.3)
    save_png(out, F3 + "chips_board", S.to_pil(s))


CHIP_MARKS = ["circle", "triangle", "square", "diamond", "star", "cross"]


def mark(ctx, kind, cx, cy, r, colour):
    if kind == "circle":
        circle(ctx, cx, cy, r)
    elif kind == "triangle":
        ctx.move_to(cx, cy - r)
        ctx.line_to(cx + r * 1.05, cy + r * 0.8)
        ctx.line_to(cx - r * 1.05, cy + r * 0.8)
        ctx.close_path()
    elif kind == "square":
        ctx.rectangle(cx - r * 0.85, cy - r * 0.85, r * 1.7, r * 1.7)
    elif kind == "diamond":
        ctx.move_to(cx, cy - r * 1.1)
        ctx.line_to(cx + r, cy)
        ctx.line_to(cx, cy + r * 1.1)
        ctx.line_to(cx - r, cy)
        ctx.close_path()
    elif kind == "star":
        star_path(ctx, cx, cy, r * 1.15)
    else:
        t = r * 0.38
        ctx.move_to(cx - t, cy - r)
        for px, py in ((t, -r), (t, -t), (r, -t), (r, t), (t, t), (t, r), (-t, r), (-t, t), (-r, t), (-r, -t),
                       (-t, -t)):
            ctx.line_to(cx + px, cy + py)
        ctx.close_path()
    shape(ctx, colour, 2.5)


def chip(out, n):
    w, h = CHIP_SIZE
    s, ctx = S.canvas(w, h)
    for side in (0, 1):
        for k in range(6):
            x = 10 + k * 14.4
            y = 1 if side == 0 else h - 12
            ctx.rectangle(x, y, 7, 11)
            shape(ctx, S.GREY, 1.5, S.vgrad(ctx, y, y + 11, S.lighter(S.GREY, 0.5), S.GREY))
    S.round_rect(ctx, 2, 10, w - 4, h - 20, 6)
    shape(ctx, S.INK, 3, S.vgrad(ctx, 10, h - 10, S.mix(S.INK, S.GREY, 0.25), S.darker(S.INK, 0.4)))
    circle(ctx, 12, 20, 3)
    fill(ctx, S.GREY)
    colour = SIX[n - 1]
    S.round_rect(ctx, w / 2 - 24, 16, 48, h - 32, 6)
    shape(ctx, S.CREAM, 2)
    mark(ctx, CHIP_MARKS[n - 1], w / 2, h / 2, 12, colour)
    save_png(out, F3 + "chip%d" % n, S.to_pil(s))


def casino_board(out):
    """A gaming table: six betting spots joined by golden arrows in the bulbs' order, a bulb over
    each spot, and the chip rack below."""
    s, ctx = S.canvas(1024, 640)
    S.round_rect(ctx, 52, 52, 920, 576, 60)
    shape(ctx, S.ORANGE, 4, S.vgrad(ctx, 52, 628, S.darker(S.ORANGE, 0.3), S.darker(S.ORANGE, 0.55)))
    felt = S.darker(S.TEAL, 0.25)
    S.round_rect(ctx, 76, 76, 872, 528, 44)
    shape(ctx, felt, 3, S.vgrad(ctx, 76, 604, S.lighter(felt, 0.1), S.darker(felt, 0.2)))
    glow_spot(ctx, 512, 300, 420, S.lighter(felt, 0.35), 0.35)
    S.round_rect(ctx, 200, 116, 624, 286, 24)
    ctx.set_source_rgba(*S.rgb(S.CREAM, 0.85))
    ctx.set_line_width(4)
    ctx.stroke()
    points = [CASINO_TARGETS[n] for n in CHAIN]
    for a, b in zip(points[:-1], points[1:]):
        ang = math.atan2(b[1] - a[1], b[0] - a[0])
        sx, sy = a[0] + 52 * math.cos(ang), a[1] + 52 * math.sin(ang)
        ex, ey = b[0] - 58 * math.cos(ang), b[1] - 58 * math.sin(ang)
        chain_line(ctx, [(sx, sy), (ex, ey)], S.BUTTER, 6)
        arrow_head(ctx, ex + 4 * math.cos(ang), ey + 4 * math.sin(ang), ang, 14, S.BUTTER)
    first = CASINO_TARGETS[CHAIN[0]]
    star_path(ctx, first[0] - 72, first[1], 16)
    shape(ctx, S.BUTTER, 2.5)
    for n, (x, y) in CASINO_TARGETS.items():
        circle(ctx, x, y, 46)
        ctx.set_source_rgba(*S.rgb(S.darker(felt, 0.25)))
        ctx.fill_preserve()
        ctx.set_source_rgba(*S.rgb(S.CREAM))
        ctx.set_line_width(4)
        ctx.stroke()
        circle(ctx, x, y, 38)
        ctx.set_source_rgba(*S.rgb(S.CREAM, 0.5))
        ctx.set_line_width(2)
        ctx.set_dash([5, 5])
        ctx.stroke()
        ctx.set_dash([])
        bulb(ctx, x, y - 64, 10, False)
    S.round_rect(ctx, 170, 494, 684, 92, 20)
    shape(ctx, S.INK, 3.5, S.vgrad(ctx, 494, 586, S.darker(S.ORANGE, 0.45), S.darker(S.ORANGE, 0.65)))
    for x in CASINO_HOMES:
        circle(ctx, x, 540, TOKEN / 2 + 3)
        ctx.set_source_rgba(0, 0, 0, 0.3)
        ctx.fill()
    save_png(out, F3 + "casino_board", S.to_pil(s))


def token_face(ctx, cx, cy, r, colour, pips):
    circle(ctx, cx, cy, r)
    shape(ctx, colour, 3, S.vgrad(ctx, cy - r, cy + r, S.lighter(colour, 0.2), S.darker(colour, 0.15)))
    for k in range(8):
        a0 = 2 * math.pi * k / 8
        ctx.new_sub_path()
        ctx.arc(cx, cy, r - 5, a0, a0 + 0.32)
        ctx.set_source_rgba(*S.rgb(S.WHITE, 0.95))
        ctx.set_line_width(7)
        ctx.stroke()
    circle(ctx, cx, cy, r * 0.58)
    shape(ctx, S.CREAM, 2.5)
    if pips == 1:
        spots = [(0, 0)]
    else:
        spots = [(0.55 * math.cos(-math.pi / 2 + 2 * math.pi * k / pips), 0.55 * math.sin(-math.pi / 2 + 2 * math.pi * k / pips))
                 for k in range(pips)]
    for px, py in spots:
        circle(ctx, cx + px * r * 0.36, cy + py * r * 0.36, r * 0.1)
        fill(ctx, S.darker(colour, 0.2))


TOKEN_COLOURS = [S.TOMATO, S.darker(S.SKY, 0.35), S.LEAF, S.mix(S.INK, S.GREY, 0.2), S.PLUM, S.ORANGE]


def token(out, n):
    s, ctx = S.canvas(TOKEN, TOKEN)
    token_face(ctx, TOKEN / 2, TOKEN / 2, TOKEN / 2 - 2, TOKEN_COLOURS[n - 1], n)
    save_png(out, F3 + "token%d" % n, S.to_pil(s))


def token_stack(out):
    """Decoration: a stack of chips on the table, seen from the side (it can't be moved)."""
    w, h = TOKEN, 96
    s, ctx = S.canvas(w, h)
    for k in range(6):
        y = h - 16 - k * 12
        colour = TOKEN_COLOURS[(k * 2) % 6]
        ctx.save()
        ctx.translate(w / 2, y)
        ctx.scale(1, 0.35)
        circle(ctx, 0, 0, w / 2 - 3)
        ctx.restore()
        shape(ctx, colour, 2.5)
        ctx.rectangle(3, y - 6, w - 6, 6)
        fill(ctx, S.darker(colour, 0.2))
    ctx.save()
    ctx.translate(w / 2, h - 16 - 5 * 12 - 6)
    ctx.scale(1, 0.35)
    circle(ctx, 0, 0, w / 2 - 3)
    ctx.restore()
    shape(ctx, TOKEN_COLOURS[4], 2.5)
    save_png(out, F3 + "token_stack", S.to_pil(s))


# ----------------------------------------------------------------------------------------------
# passwordcrack_5: chairs


def room(ctx, wall, floor, wall_bottom=300):
    S.round_rect(ctx, 44, 44, 936, 640, 18)
    ctx.save()
    ctx.clip()
    ctx.rectangle(44, 44, 936, wall_bottom - 44)
    ctx.set_source(S.vgrad(ctx, 44, wall_bottom, S.lighter(wall, 0.08), S.darker(wall, 0.12)))
    ctx.fill()
    ctx.rectangle(44, wall_bottom, 936, 640 - wall_bottom)
    ctx.set_source(S.vgrad(ctx, wall_bottom, 640, S.lighter(floor, 0.05), S.darker(floor, 0.15)))
    ctx.fill()
    for k in range(12):
        y = wall_bottom + 18 + k * k * 3.2
        ctx.move_to(44, y)
        ctx.line_to(980, y)
        ctx.set_source_rgba(*S.rgb(S.darker(floor, 0.3), 0.5))
        ctx.set_line_width(1.5)
        ctx.stroke()
    ctx.rectangle(44, wall_bottom - 14, 936, 14)
    shape(ctx, S.darker(floor, 0.25), 2.5)
    ctx.restore()


def table(ctx, x0, x1, top, cloth, places, plate=S.WHITE):
    """A long table seen from the front: its top, the cloth's hem and a plate at each place."""
    ctx.move_to(x0 + 30, top)
    ctx.line_to(x1 - 30, top)
    ctx.line_to(x1, top + 70)
    ctx.line_to(x0, top + 70)
    ctx.close_path()
    shape(ctx, cloth, 3, S.vgrad(ctx, top, top + 70, S.lighter(cloth, 0.3), cloth))
    ctx.move_to(x0, top + 70)
    ctx.line_to(x1, top + 70)
    for k in range(int((x1 - x0) / 36), -1, -1):
        ctx.line_to(x0 + k * 36, top + 70 + (12 if k % 2 else 26))
    ctx.close_path()
    shape(ctx, cloth, 3, S.vgrad(ctx, top + 70, top + 96, S.darker(cloth, 0.05), S.darker(cloth, 0.2)))
    for x in places:
        ctx.save()
        ctx.translate(x, top + 44)
        ctx.scale(1, 0.42)
        circle(ctx, 0, 0, 30)
        ctx.restore()
        shape(ctx, plate, 2.5)
        ctx.save()
        ctx.translate(x, top + 44)
        ctx.scale(1, 0.42)
        circle(ctx, 0, 0, 18)
        ctx.restore()
        ctx.set_source_rgba(*S.rgb(S.GREY, 0.6))
        ctx.set_line_width(1.5)
        ctx.stroke()


def place_marks(ctx, places, colour):
    for x in places:
        ctx.save()
        ctx.translate(x, PLACE_Y + 58)
        ctx.scale(1, 0.3)
        circle(ctx, 0, 0, 62)
        ctx.restore()
        ctx.set_source_rgba(*S.rgb(colour, 0.55))
        ctx.fill_preserve()
        ctx.set_source_rgba(*S.rgb(S.INK, 0.6))
        ctx.set_line_width(2)
        ctx.set_dash([7, 6])
        ctx.stroke()
        ctx.set_dash([])


def portrait(ctx, x, y, w, h, colour):
    ctx.rectangle(x, y, w, h)
    shape(ctx, S.BUTTER, 4, S.vgrad(ctx, y, y + h, S.lighter(S.BUTTER, 0.2), S.darker(S.ORANGE, 0.2)))
    ctx.rectangle(x + 10, y + 10, w - 20, h - 20)
    shape(ctx, colour, 2, S.vgrad(ctx, y, y + h, S.lighter(colour, 0.2), S.darker(colour, 0.3)))
    circle(ctx, x + w / 2, y + h * 0.42, w * 0.16)
    shape(ctx, S.SAND, 2)
    ctx.move_to(x + w * 0.22, y + h - 10)
    ctx.curve_to(x + w * 0.25, y + h * 0.6, x + w * 0.75, y + h * 0.6, x + w * 0.78, y + h - 10)
    shape(ctx, S.darker(colour, 0.4), 2)


def manor_board(out):
    s, ctx = S.canvas(1024, 640)
    wall = S.mix(S.BERRY, S.INK, 0.35)
    room(ctx, wall, S.mix(S.ORANGE, S.INK, 0.35))
    for x in range(70, 980, 52):
        for y in range(70, 270, 52):
            ctx.save()
            ctx.translate(x + (26 if (y // 52) % 2 else 0), y)
            circle(ctx, 0, 0, 6)
            ctx.restore()
            fill(ctx, S.lighter(wall, 0.15), 0.6)
    portrait(ctx, 96, 64, 112, 130, S.TEAL)
    portrait(ctx, 816, 64, 112, 130, S.PLUM)
    place_marks(ctx, MANOR_PLACES, S.darker(S.BERRY, 0.2))
    table(ctx, 150, 874, 196, S.CREAM, MANOR_PLACES)
    for x in (190, 834):
        ctx.rectangle(x - 6, 150, 12, 46)
        shape(ctx, S.BUTTER, 2.5)
        glow_spot(ctx, x, 140, 30, S.BUTTER, 0.8)
        ctx.move_to(x, 150)
        ctx.curve_to(x - 8, 140, x - 2, 128, x, 122)
        ctx.curve_to(x + 2, 128, x + 8, 140, x, 150)
        shape(ctx, S.ORANGE, 1.5)
    save_png(out, F5 + "manor_board", S.to_pil(s))


def banquet_board(out):
    s, ctx = S.canvas(1024, 640)
    wall = S.mix(S.PLUM, S.SKY, 0.25)
    room(ctx, wall, S.mix(S.SAND, S.ORANGE, 0.4))
    # Garlands and little flags across the wall.
    for k in range(4):
        x0 = 44 + k * 234
        ctx.move_to(x0, 70)
        ctx.curve_to(x0 + 60, 140, x0 + 174, 140, x0 + 234, 70)
        ink(ctx, 2.5)
        for j in range(1, 6):
            t = j / 6.0
            px = x0 + 234 * t
            py = 70 + 70 * 4 * t * (1 - t) * 0.75
            ctx.move_to(px - 11, py)
            ctx.line_to(px + 11, py)
            ctx.line_to(px, py + 24)
            ctx.close_path()
            shape(ctx, S.PALETTE[(k * 5 + j) % len(S.PALETTE)], 2)
    place_marks(ctx, BANQUET_PLACES, S.darker(S.PLUM, 0.1))
    table(ctx, 120, 904, 196, S.lighter(S.BUTTER, 0.5), BANQUET_PLACES)
    for x in (300, 512, 724):
        ctx.move_to(x - 10, 206)
        ctx.line_to(x + 10, 206)
        ctx.line_to(x + 6, 170)
        ctx.line_to(x - 6, 170)
        ctx.close_path()
        shape(ctx, S.SKY, 2)
        for j, c in enumerate((S.TOMATO, S.BUTTER, S.BERRY)):
            circle(ctx, x - 12 + j * 12, 160 - (j % 2) * 8, 9)
            shape(ctx, c, 2)
    save_png(out, F5 + "banquet_board", S.to_pil(s))


CHAIR_KINDS = ["tall", "round", "heart", "stripes", "wing", "star"]


def chair(out, n):
    """A chair seen from behind: a solid back of its own shape and colour, the seat's edge, legs."""
    w, h = CHAIR
    s, ctx = S.canvas(w, h)
    colour = SIX[n - 1]
    wood = S.mix(S.ORANGE, S.INK, 0.4)
    for x in (14, w - 22):
        ctx.rectangle(x, 92, 8, h - 96)
        shape(ctx, wood, 2.5)
    for x in (26, w - 34):
        ctx.rectangle(x, 96, 7, h - 108)
        shape(ctx, S.darker(wood, 0.3), 2)
    ctx.rectangle(8, 86, w - 16, 14)
    shape(ctx, wood, 2.5, S.vgrad(ctx, 86, 100, S.lighter(wood, 0.2), wood))
    kind = CHAIR_KINDS[n - 1]
    top = {"tall": 2, "round": 10, "heart": 8, "stripes": 12, "wing": 4, "star": 8}[kind]
    if kind == "round":
        ctx.move_to(14, 90)
        ctx.line_to(14, 46)
        ctx.arc(w / 2, 46, w / 2 - 14, math.pi, 2 * math.pi)
        ctx.line_to(w - 14, 90)
        ctx.close_path()
    elif kind == "wing":
        ctx.move_to(16, 90)
        ctx.curve_to(2, 70, 2, 30, 14, 18)
        ctx.curve_to(30, top, w - 30, top, w - 14, 18)
        ctx.curve_to(w - 2, 30, w - 2, 70, w - 16, 90)
        ctx.close_path()
    else:
        r = 10 if kind != "tall" else 6
        S.round_rect(ctx, 16, top, w - 32, 92 - top, r)
    shape(ctx, colour, 3, S.vgrad(ctx, top, 92, S.lighter(colour, 0.25), S.darker(colour, 0.15)))
    cx, cy = w / 2, (top + 90) / 2
    if kind == "tall":
        S.round_rect(ctx, 26, top + 10, w - 52, 92 - top - 22, 6)
        ctx.set_source_rgba(*S.rgb(S.BUTTER))
        ctx.set_line_width(3)
        ctx.stroke()
        circle(ctx, w / 2, top + 10, 9)
        shape(ctx, S.BUTTER, 2)
    elif kind == "round":
        circle(ctx, cx, cy + 4, 16)
        shape(ctx, S.lighter(colour, 0.45), 2.5)
    elif kind == "heart":
        heart_path(ctx, cx, cy + 2, 20)
        shape(ctx, S.BERRY, 2.5)
    elif kind == "stripes":
        for k in range(4):
            x = 24 + k * 13
            ctx.rectangle(x, top + 6, 6, 92 - top - 14)
            fill(ctx, S.darker(colour, 0.3))
    elif kind == "wing":
        for k in range(3):
            circle(ctx, cx - 18 + k * 18, cy, 4)
            fill(ctx, S.lighter(colour, 0.5))
    else:
        star_path(ctx, cx, cy + 2, 19)
        shape(ctx, S.BUTTER, 2.5)
    save_png(out, F5 + "chair%d" % n, S.to_pil(s))


def error_pop(out):
    w, h = 500, 92
    s, ctx = S.canvas(w, h)
    S.panel(ctx, 4, 4, w - 12, h - 12, S.CREAM, r=18, line=3.5, shadow=5)
    S.round_rect(ctx, 4, 4, w - 12, h - 12, 18)
    ctx.set_source_rgba(*S.rgb(S.TOMATO))
    ctx.set_line_width(3)
    ctx.stroke()
    save_png(out, F5 + "error_pop", S.to_pil(s))


def jobs():
    jobs = [
        Job("puzzle_codes/safe_board", safe_board, (), [F1 + "board.png"]),
        Job("puzzle_codes/safe_test", safe_test_flash, (), [F1 + "test.png"]),
        Job("puzzle_codes/safe_open", safe_open, (), [F1 + "open.png"]),
        Job("puzzle_codes/door_wall", door_wall, (), [F2 + "wall.png"]),
        Job("puzzle_codes/door", door, (), [F2 + "door.png"]),
        Job("puzzle_codes/storeroom", storeroom, (), [F2 + "room.png"]),
        Job("puzzle_codes/keypad", keypad, (), [F2 + "keypad.png"]),
        Job("puzzle_codes/note", hint_note, (), [F2 + "note.png"]),
        Job("puzzle_codes/chips_board", chips_board, (), [F3 + "chips_board.png"]),
        Job("puzzle_codes/lamp", lamp, (F3 + "lamp_on",), [F3 + "lamp_on.png"]),
        Job("puzzle_codes/casino_board", casino_board, (), [F3 + "casino_board.png"]),
        Job("puzzle_codes/bulb", lamp, (F3 + "bulb_on",), [F3 + "bulb_on.png"]),
        Job("puzzle_codes/token_stack", token_stack, (), [F3 + "token_stack.png"]),
        Job("puzzle_codes/manor_board", manor_board, (), [F5 + "manor_board.png"]),
        Job("puzzle_codes/banquet_board", banquet_board, (), [F5 + "banquet_board.png"]),
        Job("puzzle_codes/error_pop", error_pop, (), [F5 + "error_pop.png"]),
    ]
    for i in range(4):
        jobs.append(Job("puzzle_codes/safe_piece%d" % (i + 1), safe_piece, (i,), [F1 + "piece%d.png" % (i + 1)]))
    for name, w in (("key", 64), ("wide", 98)):
        for state in ("up", "down", "over"):
            jobs.append(Job("puzzle_codes/%s_%s" % (name, state), key, (name, w, 58, state),
                            [F2 + "%s_%s.png" % (name, state)]))
    for n in range(1, 7):
        jobs.append(Job("puzzle_codes/chip%d" % n, chip, (n,), [F3 + "chip%d.png" % n]))
        jobs.append(Job("puzzle_codes/token%d" % n, token, (n,), [F3 + "token%d.png" % n]))
        jobs.append(Job("puzzle_codes/chair%d" % n, chair, (n,), [F5 + "chair%d.png" % n]))
    return jobs
