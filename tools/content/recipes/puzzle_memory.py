"""The memory puzzles' cards (assets/scripts/puzzles/memory.lua): for each deck a back and one front
per pair, each an animation of the card turning about its upright middle line. The back's frames
go from flat to edge-on ("DoAnim" turns it away, "DoAnimBackwards" back), the front's from edge-on
to flat, so its last frame is the whole face.

Decks and card sizes follow the styles of memory.lua: party (level 1, 140 x 180), photos (level 11,
130 x 170, a snapshot of a townsperson), gadgets (level 28, 116 x 140)."""
import math

from PIL import Image

from cb import clipart as C
from cb import style as S
from cb.core import Job, save_png, save_text

FOLDER = "puzzles/memory_1/anim/"
# The card's width at each frame of a half turn, flat first.
SQUASH = (1.0, 0.8, 0.52, 0.24, 0.06)
FRAME_MS = 30

PARTY = [
    "recreation/holiday/gift01.svg",  # pair 1: the winning card
    "food/desserts/birthday_cake.svg",
    "recreation/party/balloon-red-aj.svg",
    "people/clothing/hats/hat_01.svg",
    "recreation/music/trumpet_b_flat_colour_ganso.svg",
    "food/desserts/muffin_jean_victor_balin_.svg",
]
PHOTOS = [
    "people/people_juliane_krug_01a.svg",
    "people/people_juliane_krug_02b.svg",
    "people/people_juliane_krug_03c.svg",
    "people/people_juliane_krug_04a.svg",
    "people/people_juliane_krug_05b.svg",
    "people/people_juliane_krug_06c.svg",
    "people/people_juliane_krug_07a.svg",
    "people/people_juliane_krug_08b.svg",
    "people/people_juliane_krug_09c.svg",
]
GADGETS = [
    "computer/hardware/digital-camera_aj_ashton_01.svg",
    "tools/telescope_01.svg",
    "signs_and_symbols/padlock_aj_ashton_01.svg",
    "computer/icons/key_juliane_krug_01.svg",
    "office/telephone/red_telephone_mimooh_01.svg",
    "office/slim_cell_phone_israel_c_01.svg",
    "office/calculator.svg",
    "tools/hurricane_lamp_ganson.svg",
    "people/clothing/sunglasses_01.svg",
    "recreation/sports/binoculars_vladimir_hern_01.svg",
    "signs_and_symbols/clocks/alarm_clock_mike_powers_.svg",
    "tools/magnifying_glass_01.svg",
]
# name: (card width, height, colour of the back, clip art of the pairs, snapshot fronts)
DECKS = {
    "party": (140, 180, S.BERRY, PARTY, False),
    "photos": (130, 170, S.TEAL, PHOTOS, True),
    "gadgets": (116, 140, S.PLUM, GADGETS, False),
}
# One tint per pair, far enough apart to tell the pairs by colour too.
TINTS = [S.BUTTER, S.SKY, S.LEAF, S.TOMATO, S.PLUM, S.ORANGE, S.TEAL, S.BERRY, S.SAND,
         S.mix(S.SKY, S.LEAF, 0.5), S.mix(S.TOMATO, S.BUTTER, 0.5), S.mix(S.PLUM, S.SKY, 0.5)]


def body(w, h):
    """The card's outline: the cell less room for the shadow."""
    return 3, 3, w - 10, h - 11


def back(w, h, colour):
    """The back: a lattice in the deck's colour around a medallion with the detectives' magnifier."""
    s, ctx = S.canvas(w, h)
    x, y, bw, bh = body(w, h)
    S.panel(ctx, x, y, bw, bh, colour, r=14, line=3, shadow=6, gloss=False)
    S.round_rect(ctx, x + 9, y + 9, bw - 18, bh - 18, 8)
    ctx.save()
    ctx.clip_preserve()
    ctx.set_source_rgba(*S.rgb(S.darker(colour, 0.25)))
    ctx.fill()
    ctx.set_source_rgba(*S.rgb(S.lighter(colour, 0.35), 0.7))
    ctx.set_line_width(2)
    for k in range(-h, w + h, 16):
        ctx.move_to(k, 0)
        ctx.line_to(k + h, h)
        ctx.move_to(k + h, 0)
        ctx.line_to(k, h)
    ctx.stroke()
    ctx.restore()
    S.round_rect(ctx, x + 9, y + 9, bw - 18, bh - 18, 8)
    ctx.set_source_rgba(*S.rgb(S.BUTTER))
    ctx.set_line_width(2.5)
    ctx.stroke()
    cx, cy, r = x + bw / 2, y + bh / 2, min(bw, bh) * 0.26
    ctx.arc(cx, cy, r + 4, 0, 2 * math.pi)
    ctx.set_source_rgba(*S.rgb(S.INK))
    ctx.fill()
    ctx.arc(cx, cy, r, 0, 2 * math.pi)
    ctx.set_source(S.vgrad(ctx, cy - r, cy + r, S.lighter(S.BUTTER, 0.3), S.ORANGE))
    ctx.fill()
    # The magnifier: a ring and its handle.
    g = r * 0.42
    ctx.set_source_rgba(*S.rgb(S.INK))
    ctx.set_line_width(max(3, r * 0.16))
    ctx.arc(cx - g * 0.25, cy - g * 0.25, g, 0, 2 * math.pi)
    ctx.stroke()
    ctx.set_line_width(max(4, r * 0.22))
    ctx.move_to(cx + g * 0.45, cy + g * 0.45)
    ctx.line_to(cx + g * 1.25, cy + g * 1.25)
    ctx.stroke()
    return S.to_pil(s)


def front(w, h, rel, tint, snapshot):
    """A face: the picture on a cream card with a tinted field; a snapshot has a wider bottom edge."""
    s, ctx = S.canvas(w, h)
    x, y, bw, bh = body(w, h)
    S.panel(ctx, x, y, bw, bh, S.CREAM, r=14, line=3, shadow=6, gloss=False)
    m = 9
    fx, fy, fw, fh = x + m, y + m, bw - 2 * m, bh - 2 * m - (18 if snapshot else 0)
    S.round_rect(ctx, fx, fy, fw, fh, 4 if snapshot else 8)
    ctx.set_source(S.vgrad(ctx, fy, fy + fh, S.lighter(tint, 0.6), S.lighter(tint, 0.25)))
    ctx.fill_preserve()
    ctx.set_source_rgba(*S.rgb(S.darker(tint, 0.35)))
    ctx.set_line_width(2)
    ctx.stroke()
    img = S.to_pil(s)
    pad = 4 if snapshot else 8
    art = S.outlined(C.render(rel, int(fw) - 2 * pad, int(fh) - 2 * pad), 2)
    img.alpha_composite(art, (int(fx) + pad, int(fy) + pad))
    return img


def squashed(card, k):
    """The card turned so that it shows k of its width, darker as it turns away."""
    w, h = card.size
    nw = max(2, round(w * k))
    thin = card.resize((nw, h), Image.LANCZOS)
    shade = 0.7 + 0.3 * k
    r, g, b, a = thin.split()
    thin = Image.merge("RGBA", [c.point(lambda v: int(v * shade)) for c in (r, g, b)] + [a])
    cell = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    cell.alpha_composite(thin, ((w - nw) // 2, 0))
    return cell


def anim_xml(name, w, h, frames):
    lines = ['<?xml version="1.0"?>', '<sequence name="%s" source="%s.png">' % (name, name),
             '<img name="%s.png" w="%d" h="%d"/>' % (name, w * frames, h), "<framelist>"]
    for i in range(frames):
        lines.append('<frame name="f%d" x="%d" y="0" w="%d" h="%d" regx="%d" regy="%d"/>'
                     % (i, i * w, w, h, w // 2, h // 2))
    lines.append("</framelist>")
    order = ",".join(str(i + 1) for i in range(frames))
    back_order = ",".join(str(frames - i) for i in range(frames))
    lines.append('<script luascript="function DoAnim() delay(%d); frames{%s}; end '
                 'function DoAnimBackwards() delay(%d); frames{%s}; end"/>'
                 % (FRAME_MS, order, FRAME_MS, back_order))
    lines.append("</sequence>")
    return "\n".join(lines) + "\n"


def save_turn(out, name, card, widths):
    w, h = card.size
    sheet = Image.new("RGBA", (w * len(widths), h), (0, 0, 0, 0))
    for i, k in enumerate(widths):
        sheet.alpha_composite(squashed(card, k), (i * w, 0))
    base = name.rsplit("/", 1)[-1]
    save_png(out, name, sheet)
    save_text(out, name + ".xml", anim_xml(base, w, h, len(widths)))


def deck(out, name):
    w, h, colour, arts, snapshot = DECKS[name]
    save_turn(out, FOLDER + name + "_back", back(w, h, colour), SQUASH)
    for i, rel in enumerate(arts):
        save_turn(out, FOLDER + "%s_front_%d" % (name, i + 1), front(w, h, rel, TINTS[i], snapshot),
                  tuple(reversed(SQUASH)))


def outputs(name):
    names = [name + "_back"] + ["%s_front_%d" % (name, i + 1) for i in range(len(DECKS[name][3]))]
    return [FOLDER + n + ext for n in names for ext in (".png", ".xml")]


def jobs():
    return [Job("puzzle_memory/" + name, deck, (name,), outputs(name), sources=[C.source(r) for r in DECKS[name][3]])
            for name in sorted(DECKS)]
