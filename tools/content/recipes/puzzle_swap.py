"""The swap puzzles' pictures: pieces cut from the game's own pictures (a poster of the three
detectives, the level map, a souvenir stamp sheet, a gallery painting), person, pip, number and
award cards, the order code's digit tiles; for each board the picture lying under its pieces
(what a placed piece leaves behind), the highlight frame, the pulsing selection animation and a
hint sparkle. Places come from assets/scripts/puzzles/swapboards.lua, the boards' one source."""
import math
import os
import re
import tempfile

from PIL import Image

from cb import clipart as C
from cb import style as S
from cb.core import Job, read_list, save_png, save_text
from recipes import screens

W, H = 1024, 640
BOARDS = os.path.join(screens.REPO, "assets", "scripts", "puzzles", "swapboards.lua")


def boards():
    """style -> (cols, x, y, dx, dy, pieces) read from the boards' script."""
    text = open(BOARDS, encoding="utf-8").read()
    out = {}
    for name, body in re.findall(r"^  (\w+) = \{\n(.*?)^  \},", text, re.S | re.M):
        g = re.search(r"cols = (\d+), x = (\d+), y = (\d+), dx = (\d+), dy = (\d+)", body)
        start = re.search(r"start = \{([\d, ]+)\}", body).group(1)
        out[name] = tuple(int(v) for v in g.groups()) + (len(start.split(",")),)
    return out


def slot(board, n):
    cols, x, y, dx, dy, _ = board
    return x + ((n - 1) % cols) * dx, y + ((n - 1) // cols) * dy


def grid_box(board, pw, ph):
    """Left, top of a grid's picture from its first slot's centre."""
    x, y = slot(board, 1)
    return x - pw // 2, y - ph // 2


# ---- shared pieces of every board ------------------------------------------------------------

def bevel(tile):
    """A loose tile: light upper and left edges, dark lower and right edges, an ink rim."""
    s, ctx = S.canvas(*tile.size)
    w, h = tile.size
    for i, (col, a) in enumerate(((S.WHITE, 0.55), (S.INK, 0.5))):
        ctx.set_source_rgba(*S.rgb(col, a))
        ctx.set_line_width(4)
        if i == 0:
            ctx.move_to(2, h - 2)
            ctx.line_to(2, 2)
            ctx.line_to(w - 2, 2)
        else:
            ctx.move_to(w - 2, 2)
            ctx.line_to(w - 2, h - 2)
            ctx.line_to(2, h - 2)
        ctx.stroke()
    ctx.rectangle(0.5, 0.5, w - 1, h - 1)
    ctx.set_source_rgba(*S.rgb(S.INK))
    ctx.set_line_width(1)
    ctx.stroke()
    out = tile.convert("RGBA")
    out.alpha_composite(S.to_pil(s))
    return out


def over(out, folder, w, h):
    """The highlight: a butter frame with an ink edge, open in the middle."""
    s, ctx = S.canvas(w, h)
    for width, col in ((9, S.INK), (5, S.BUTTER)):
        S.round_rect(ctx, 5, 5, w - 10, h - 10, 10)
        ctx.set_source_rgba(*S.rgb(col))
        ctx.set_line_width(width)
        ctx.stroke()
    save_png(out, "puzzles/%s/images/over" % folder, S.to_pil(s))


def selected(out, folder, w, h, frames=8):
    """The selection overlay: a tomato frame pulsing around the piece, as an animation sheet."""
    sheet = Image.new("RGBA", (w * frames, h), (0, 0, 0, 0))
    for i in range(frames):
        k = 0.5 + 0.5 * math.sin(2 * math.pi * i / frames)
        s, ctx = S.canvas(w, h)
        S.round_rect(ctx, 4, 4, w - 8, h - 8, 10)
        ctx.set_source_rgba(*S.rgb(S.TOMATO, 0.12 + 0.18 * k))
        ctx.fill_preserve()
        ctx.set_source_rgba(*S.rgb(S.TOMATO, 0.7 + 0.3 * k))
        ctx.set_line_width(5 + 3 * k)
        ctx.stroke()
        sheet.alpha_composite(S.to_pil(s), (i * w, 0))
    save_png(out, "puzzles/%s/anim/anim_selected" % folder, sheet)
    save_text(out, "puzzles/%s/anim/anim_selected.xml" % folder,
              screens.anim_xml("anim_selected", "anim_selected.png", frames, w, h, w // 2, h // 2, 70))


HINT = """-- A burst of %(tint)s sparkles where the hint points; it runs again whenever the puzzle sets
-- mElapsed to 0, and rests until then.
SetTexture("fx/sparkle")
SetBlendMode(kBlendAdditiveAlpha)
RequireVelocity()
pAge = Allocate(1)
SetNumParticles(120)

pPosition:Init(dLocus + fRange(Vec2(-40, -40), Vec2(40, 40)))
pVelocity:Init(fRange(Vec2(-160, -180), Vec2(160, 120)))
pScale:Init(fRange(Value(0.25), Value(0.55)))
pAge:Init(0)

SetUpGravity(90)
pPosition:Anim(pPosition + fTimeScale(pVelocity))
pAge:Anim(pAge + fAge())
pColor:Anim(Color(%(r)s, %(g)s, %(b)s, fFade(pAge, 1, 700, 0.9, 1200, 0)))
Anim(fExpire(fLess(1300, pAge)))

mElapsed = 10
local emit = NewParticleGenerator()

function Update(dt)
  mElapsed = mElapsed + dt
  if mElapsed < 0.5 then
    CreateParticles(emit(200, dt * 1000))
  end
end
"""


def hint(out, folder, colour):
    r, g, b = (round(c / 255.0, 2) for c in colour)
    tint = {S.BUTTER: "golden", S.SKY: "sky-blue", S.LEAF: "green"}.get(colour, "warm")
    save_text(out, "puzzles/%s/fx/hintparticle.lua" % folder, HINT % {"tint": tint, "r": r, "g": g, "b": b})


def board_canvas():
    return Image.new("RGBA", (W, H), (0, 0, 0, 0))


def framed(img, box, pad=16, colour=S.ORANGE):
    """A wooden frame drawn around a box (x, y, w, h) of the board picture."""
    x, y, w, h = box
    s, ctx = S.canvas(W, H)
    S.panel(ctx, x - pad, y - pad, w + 2 * pad, h + 2 * pad, S.darker(colour, 0.25), r=14, line=4, shadow=10,
            gloss=False)
    img.alpha_composite(S.to_pil(s))


def cut(out, folder, picture, board, name, pw, ph, board_name):
    """A grid picture cut into bevelled pieces name1.. (row by row), and its board."""
    left, top = grid_box(board, pw, ph)
    cols, n = board[0], board[5]
    for i in range(1, n + 1):
        c, r = (i - 1) % cols, (i - 1) // cols
        tile = picture.crop((c * pw, r * ph, (c + 1) * pw, (r + 1) * ph))
        save_png(out, "puzzles/%s/images/%s%d" % (folder, name, i), bevel(tile))
    img = board_canvas()
    framed(img, (left, top, picture.width, picture.height))
    img.alpha_composite(picture.convert("RGBA"), (left, top))
    save_png(out, "puzzles/%s/images/%s" % (folder, board_name), img)


def row_board(out, folder, board_name, board, cards, marks, colour):
    """A tray under a row of cards: each slot shows the card that belongs there, its mark below."""
    img = board_canvas()
    cw, ch = cards[0].size
    x0, y0 = slot(board, 1)
    x1, _ = slot(board, board[5])
    framed(img, (x0 - cw // 2 - 10, y0 - ch // 2 - 10, x1 - x0 + cw + 20, ch + 74), colour=colour)
    for i, card in enumerate(cards, 1):
        x, y = slot(board, i)
        img.alpha_composite(card, (x - cw // 2, y - ch // 2))
        S.label(img, (x, y + ch // 2 + 34), marks[i - 1], 30, fill=S.CREAM, stroke=S.INK, stroke_width=3)
    save_png(out, "puzzles/%s/images/%s" % (folder, board_name), img)


def card_blank(w, h, colour=S.CREAM):
    s, ctx = S.canvas(w, h)
    ctx.rectangle(0, 0, w, h)
    ctx.set_source_rgba(*S.rgb(S.darker(colour, 0.1)))
    ctx.fill()
    S.round_rect(ctx, 5, 5, w - 10, h - 10, 10)
    ctx.set_source(S.vgrad(ctx, 0, h, S.lighter(colour, 0.2), colour))
    ctx.fill_preserve()
    ctx.set_source_rgba(*S.rgb(S.INK))
    ctx.set_line_width(2)
    ctx.stroke()
    return S.to_pil(s)


# ---- the pictures ---------------------------------------------------------------------------

def poster_picture(w, h):
    """The detectives' poster: the three of them on the town's hills under the agency's name."""
    ch = screens.characters()
    img = screens.backdrop(11, S.BUTTER, S.ORANGE, props=True).resize((w, h), Image.LANCZOS).convert("RGBA")
    for cid, x, fh in (("vinzor", 20, 330), ("marquelle", 330, 300), ("pellund", 180, 270)):
        f = screens.figure(ch[cid], int(fh * 0.62), fh)
        img.alpha_composite(f, (x, h - fh - 6))
    S.label(img, (w // 2, 44), "Detective Agency", 46, fill=S.BUTTER, stroke=S.INK, stroke_width=5,
            max_width=w - 30)
    S.label(img, (w // 2, 92), "Vinzor, Marquelle and Pellund", 26, fill=S.CREAM, stroke=S.INK,
            stroke_width=3, max_width=w - 40)
    return img


def gallery_picture(w, h):
    """A painting of the gallery: Marquelle's portrait before an evening landscape."""
    ch = screens.characters()
    img = screens.backdrop(23, S.BERRY, S.PLUM, props=True).resize((w, h), Image.LANCZOS).convert("RGBA")
    f = screens.figure(ch["marquelle"], 250, 400)
    img.alpha_composite(f, (w // 2 - 125, h - 410))
    s, ctx = S.canvas(w, h)
    ctx.rectangle(6, 6, w - 12, h - 12)
    ctx.set_source_rgba(*S.rgb(S.BUTTER))
    ctx.set_line_width(10)
    ctx.stroke()
    img.alpha_composite(S.to_pil(s))
    return img


def map_picture(w, h):
    """A cut of the level map picture, from its middle."""
    with tempfile.TemporaryDirectory() as tmp:
        screens.metamap(tmp)
        full = Image.open(os.path.join(tmp, "backgrounds", "metamap_2.png")).convert("RGBA")
    x0, y0 = (full.width - w) // 2, 150
    return full.crop((x0, y0, x0 + w, y0 + h))


def stamp_picture(w, h):
    """A souvenir stamp sheet: the harbour with Pellund, a perforated edge and the stamp's value."""
    ch = screens.characters()
    img = screens.backdrop(37, S.SKY, S.TEAL, props=True).resize((w, h), Image.LANCZOS).convert("RGBA")
    f = screens.figure(ch["pellund"], 230, 330)
    img.alpha_composite(f, (w - 260, h - 345))
    s, ctx = S.canvas(w, h)
    ctx.rectangle(0, 0, w, h)
    ctx.set_source_rgba(*S.rgb(S.CREAM))
    ctx.set_line_width(36)
    ctx.stroke()
    for x in range(9, w, 22):
        for y in (9, h - 9):
            ctx.arc(x, y, 6, 0, 2 * math.pi)
            ctx.set_source_rgba(*S.rgb(S.darker(S.CREAM, 0.25)))
            ctx.fill()
    for y in range(9, h, 22):
        for x in (9, w - 9):
            ctx.arc(x, y, 6, 0, 2 * math.pi)
            ctx.fill()
    ctx.rectangle(18, 18, w - 36, h - 36)
    ctx.set_source_rgba(*S.rgb(S.INK))
    ctx.set_line_width(3)
    ctx.stroke()
    img.alpha_composite(S.to_pil(s))
    S.label(img, (90, 70), "40c", 48, fill=S.BUTTER, stroke=S.INK, stroke_width=4)
    S.label(img, (w // 2 - 60, h - 60), "Harbour Post", 34, fill=S.CREAM, stroke=S.INK, stroke_width=4)
    return img


def number_badge(img, n, x=28, y=28, colour=S.TOMATO):
    s, ctx = S.canvas(*img.size)
    ctx.arc(x, y, 20, 0, 2 * math.pi)
    ctx.set_source_rgba(*S.rgb(colour))
    ctx.fill_preserve()
    ctx.set_source_rgba(*S.rgb(S.INK))
    ctx.set_line_width(3)
    ctx.stroke()
    img.alpha_composite(S.to_pil(s))
    S.label(img, (x, y - 1), str(n), 26, fill=S.CREAM, stroke=S.INK, stroke_width=2)
    return img


def person_cards(n):
    rows = read_list("persons.txt")
    cards = []
    for i in range(1, n + 1):
        rel, name = rows[i * 3][0], rows[i * 3][1]
        card = card_blank(150, 180, S.lighter(S.PALETTE[i % len(S.PALETTE)], 0.3))
        fig = S.outlined(C.render(rel, 110, 120, 0), 2)
        card.alpha_composite(fig, (20, 12))
        S.label(card, (75, 156), name, 22, fill=S.INK, stroke=None, stroke_width=0, max_width=130)
        cards.append(number_badge(card, i))
    return cards


def pip_card(n, w=110, h=160):
    card = card_blank(w, h)
    s, ctx = S.canvas(w, h)
    cols = 2 if n > 3 else 1
    rows_ = (n + cols - 1) // cols
    for k in range(n):
        c, r = k % cols, k // cols
        x = w / 2 if cols == 1 else w / 2 + (c - 0.5) * 36
        if cols == 2 and n % 2 == 1 and k == n - 1:
            x = w / 2
        y = h / 2 + (r - (rows_ - 1) / 2) * 26
        ctx.arc(x, y, 10, 0, 2 * math.pi)
        ctx.set_source_rgba(*S.rgb(S.TEAL))
        ctx.fill_preserve()
        ctx.set_source_rgba(*S.rgb(S.INK))
        ctx.set_line_width(2)
        ctx.stroke()
    card.alpha_composite(S.to_pil(s))
    S.label(card, (20, 22), str(n), 22, fill=S.TEAL, stroke=S.INK, stroke_width=2)
    return card


def heart_card(n, w=110, h=160):
    card = card_blank(w, h)
    s, ctx = S.canvas(w, h)
    cx, cy, r = w / 2, h / 2 + 34, 13
    ctx.move_to(cx, cy + r * 1.2)
    ctx.curve_to(cx - r * 2.2, cy - r * 0.2, cx - r * 0.9, cy - r * 1.9, cx, cy - r * 0.6)
    ctx.curve_to(cx + r * 0.9, cy - r * 1.9, cx + r * 2.2, cy - r * 0.2, cx, cy + r * 1.2)
    ctx.set_source_rgba(*S.rgb(S.TOMATO))
    ctx.fill_preserve()
    ctx.set_source_rgba(*S.rgb(S.INK))
    ctx.set_line_width(2)
    ctx.stroke()
    card.alpha_composite(S.to_pil(s))
    S.label(card, (w // 2, h // 2 - 14), str(n), 64, fill=S.TOMATO, stroke=S.INK, stroke_width=4)
    return card


AWARDS = (("gold", S.BUTTER), ("gold", S.BUTTER), ("silver", (200, 200, 210)), ("silver", (200, 200, 210)),
          ("bronze", (205, 127, 50)), ("bronze", (205, 127, 50)))


def award_card(coin, w=110, h=160):
    card = card_blank(w, h, S.lighter(S.TEAL, 0.55))
    medal = screens.medal(S.BERRY, coin).resize((100, 106), Image.LANCZOS)
    card.alpha_composite(medal, (5, 28))
    return card


def digit_tile(n, size=120):
    s, ctx = S.canvas(size, size)
    ctx.rectangle(0, 0, size, size)
    ctx.set_source(S.vgrad(ctx, 0, size, S.lighter(S.GREY, 0.35), S.darker(S.GREY, 0.15)))
    ctx.fill()
    for x, y in ((14, 14), (size - 14, 14), (14, size - 14), (size - 14, size - 14)):
        ctx.arc(x, y, 5, 0, 2 * math.pi)
        ctx.set_source_rgba(*S.rgb(S.darker(S.GREY, 0.4)))
        ctx.fill()
    img = S.to_pil(s)
    S.label(img, (size // 2, size // 2 - 4), str(n), 76, fill=S.BUTTER, stroke=S.INK, stroke_width=5)
    return bevel(img)


# ---- the folders ----------------------------------------------------------------------------

def swapjigsaw_1(out):
    b = boards()
    cut(out, "swapjigsaw_1", poster_picture(510, 450), b["swap_poster"], "poster", 170, 150, "board_poster")
    cut(out, "swapjigsaw_1", gallery_picture(680, 450), b["swap_gallery"], "piece_", 170, 150, "board_gallery")
    over(out, "swapjigsaw_1", 170, 150)
    selected(out, "swapjigsaw_1", 170, 150)
    hint(out, "swapjigsaw_1", S.BUTTER)


def swapjigsaw_2(out):
    b = boards()
    cut(out, "swapjigsaw_2", map_picture(680, 420), b["swap_map"], "piece", 170, 140, "board_map")
    over(out, "swapjigsaw_2", 170, 140)
    hint(out, "swapjigsaw_2", S.LEAF)


def swapjigsaw_3(out):
    b = boards()
    cut(out, "swapjigsaw_3", stamp_picture(600, 450), b["swap_stamps"], "piece_", 150, 150, "board_stamps")
    over(out, "swapjigsaw_3", 150, 150)
    selected(out, "swapjigsaw_3", 150, 150)
    hint(out, "swapjigsaw_3", S.SKY)


def swapordering_1(out):
    b = boards()["order_pieces"]
    cards = person_cards(b[5])
    for i, card in enumerate(cards, 1):
        save_png(out, "puzzles/swapordering_1/images/person%d" % i, card)
    row_board(out, "swapordering_1", "board_pieces", b, cards, [str(i) for i in range(1, b[5] + 1)], S.TEAL)
    over(out, "swapordering_1", 150, 180)
    selected(out, "swapordering_1", 150, 180)
    hint(out, "swapordering_1", S.BUTTER)


def swapordering_2(out):
    b = boards()["order_plain"]
    cards = [pip_card(i) for i in range(1, b[5] + 1)]
    for i, card in enumerate(cards, 1):
        save_png(out, "puzzles/swapordering_2/images/card%d" % i, card)
    row_board(out, "swapordering_2", "board_plain", b, cards, [str(i) for i in range(1, b[5] + 1)], S.BERRY)
    over(out, "swapordering_2", 110, 160)
    hint(out, "swapordering_2", S.LEAF)


CARD_VALUES = (1, 2, 2, 3, 4, 4, 5)


def swapordering_3(out):
    bs = boards()
    cards = [heart_card(v) for v in CARD_VALUES]
    for i, card in enumerate(cards, 1):
        save_png(out, "puzzles/swapordering_3/images/card%d" % i, card)
    row_board(out, "swapordering_3", "board_cards", bs["order_cards"], cards, [str(v) for v in CARD_VALUES],
              S.TOMATO)
    awards = [award_card(coin) for _, coin in AWARDS]
    for i, card in enumerate(awards, 1):
        save_png(out, "puzzles/swapordering_3/images/award%d" % i, card)
    row_board(out, "swapordering_3", "board_awards", bs["order_awards"], awards, [a for a, _ in AWARDS], S.PLUM)
    over(out, "swapordering_3", 110, 160)
    selected(out, "swapordering_3", 110, 160)
    hint(out, "swapordering_3", S.BUTTER)


def passwordcrack_4(out):
    b = boards()["code_swaporder"]
    n = b[5]
    for i in range(1, n + 1):
        save_png(out, "puzzles/passwordcrack_4/images/piece_%d" % i, digit_tile(i))
    # The vault door: a steel panel with the row of slots and the place of the test button.
    img = board_canvas()
    x0, y0 = slot(b, 1)
    x1, _ = slot(b, n)
    s, ctx = S.canvas(W, H)
    S.panel(ctx, x0 - 110, y0 - 140, x1 - x0 + 220, 420, S.darker(S.GREY, 0.1), r=30, line=5, shadow=12,
            gloss=False)
    for i in range(1, n + 1):
        x, y = slot(b, i)
        S.round_rect(ctx, x - 66, y - 66, 132, 132, 8)
        ctx.set_source_rgba(*S.rgb(S.darker(S.GREY, 0.45)))
        ctx.fill()
    img.alpha_composite(S.to_pil(s))
    S.label(img, ((x0 + x1) // 2, y0 - 105), "Put the numbers in order", 30, fill=S.CREAM, stroke=S.INK,
            stroke_width=3)
    save_png(out, "puzzles/passwordcrack_4/images/board", img)
    over(out, "passwordcrack_4", 120, 120)
    selected(out, "passwordcrack_4", 120, 120)
    hint(out, "passwordcrack_4", S.BUTTER)


def jobs():
    ch = screens.characters()
    clip = lambda rels: [C.source(r) for r in rels]  # noqa: E731
    scen = screens.HOMES + screens.TREES
    persons = [r[0] for r in read_list("persons.txt")]
    fonts = S.FONT_SOURCES
    n = boards()

    def names(folder, stem, count):
        return ["puzzles/%s/images/%s%d.png" % (folder, stem, i) for i in range(1, count + 1)]

    def common(folder, anim=True):
        outs = ["puzzles/%s/images/over.png" % folder, "puzzles/%s/fx/hintparticle.lua" % folder]
        if anim:
            outs += ["puzzles/%s/anim/anim_selected.png" % folder, "puzzles/%s/anim/anim_selected.xml" % folder]
        return outs

    return [
        Job("puzzle_swap/swapjigsaw_1", swapjigsaw_1, (),
            names("swapjigsaw_1", "poster", n["swap_poster"][5]) + names("swapjigsaw_1", "piece_", n["swap_gallery"][5])
            + ["puzzles/swapjigsaw_1/images/board_poster.png", "puzzles/swapjigsaw_1/images/board_gallery.png"]
            + common("swapjigsaw_1"),
            sources=clip(scen + list(ch.values())) + fonts, inputs=[BOARDS]),
        Job("puzzle_swap/swapjigsaw_2", swapjigsaw_2, (),
            names("swapjigsaw_2", "piece", n["swap_map"][5]) + ["puzzles/swapjigsaw_2/images/board_map.png"]
            + common("swapjigsaw_2", anim=False),
            sources=clip(scen) + fonts, inputs=[BOARDS, screens.MAP_SPOTS]),
        Job("puzzle_swap/swapjigsaw_3", swapjigsaw_3, (),
            names("swapjigsaw_3", "piece_", n["swap_stamps"][5]) + ["puzzles/swapjigsaw_3/images/board_stamps.png"]
            + common("swapjigsaw_3"),
            sources=clip(scen + [ch["pellund"]]) + fonts, inputs=[BOARDS]),
        Job("puzzle_swap/swapordering_1", swapordering_1, (),
            names("swapordering_1", "person", n["order_pieces"][5])
            + ["puzzles/swapordering_1/images/board_pieces.png"] + common("swapordering_1"),
            sources=clip(persons[3:3 * (n["order_pieces"][5] + 1):3]) + fonts, inputs=[BOARDS]),
        Job("puzzle_swap/swapordering_2", swapordering_2, (),
            names("swapordering_2", "card", n["order_plain"][5]) + ["puzzles/swapordering_2/images/board_plain.png"]
            + common("swapordering_2", anim=False), sources=fonts, inputs=[BOARDS]),
        Job("puzzle_swap/swapordering_3", swapordering_3, (),
            names("swapordering_3", "card", len(CARD_VALUES)) + names("swapordering_3", "award", len(AWARDS))
            + ["puzzles/swapordering_3/images/board_cards.png", "puzzles/swapordering_3/images/board_awards.png"]
            + common("swapordering_3"), sources=fonts, inputs=[BOARDS]),
        Job("puzzle_swap/passwordcrack_4", passwordcrack_4, (),
            names("passwordcrack_4", "piece_", n["code_swaporder"][5]) + ["puzzles/passwordcrack_4/images/board.png"]
            + common("passwordcrack_4"), sources=fonts, inputs=[BOARDS]),
    ]
