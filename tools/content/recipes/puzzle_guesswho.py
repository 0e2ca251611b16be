"""The guess-who and face-building puzzles' pictures. Every person is drawn here from a list of looks
(hat, hair colour, scarf colour, glasses, moustache), so each one differs from the wanted one in
something the questions or clues ask about: the twelve portraits of guesswho_1 (p7 the thief), its
board, question bars, answer cards with the witness (clip art) and the wrong-person panel; the
guests of guesswho_2 from the P(...) lines of assets/scripts/puzzles/guesswho.lua; the face parts
of swapfaces_1 (four hairs, eyes, noses, mouths, as single pictures and as animation sheets), the
grid's thumbnails and frames, the marks, and a wanted poster per face of FaceLevels."""
import math
import os
import random
import re

from PIL import Image

from cb import clipart as C
from cb import style as S
from cb.core import Job, read_list, save_png, save_text, seed_of
from recipes import puzzle_swap, screens

W, H = 1024, 640
SCRIPT = os.path.join(screens.REPO, "assets", "scripts", "puzzles", "guesswho.lua")

SKINS = [(248, 214, 180), (236, 192, 150), (205, 150, 110), (160, 110, 75), (120, 80, 55), (252, 225, 200)]
HAIR = {"black": (45, 38, 34), "brown": (120, 72, 38), "blonde": (240, 200, 100), "red": (205, 85, 40),
        "grey": (185, 185, 190)}
SCARF = {"red": (215, 40, 40), "green": (60, 160, 70), "blue": (50, 100, 210), "yellow": (250, 210, 40)}
HATS = {"cap": S.TEAL, "top": (60, 50, 60), "beret": S.PLUM}

# The portraits of guesswho_1: the thief (p7) has no hat, no glasses, a red scarf, no moustache and
# no grey hair; every other one differs from it in one of those.
PORTRAITS = [
    "hat=cap hair=brown scarf=blue glasses",
    "hair=blonde scarf=red glasses",
    "hair=black scarf=red moustache",
    "hair=grey scarf=red",
    "hat=beret hair=red scarf=red",
    "hair=blonde scarf=green",
    "hair=brown scarf=red",
    "hat=top hair=black scarf=red",
    "hair=grey scarf=yellow glasses",
    "hair=brown scarf=red moustache glasses",
    "hat=cap hair=grey scarf=red",
    "hair=red scarf=blue moustache",
]
WANTED_PORTRAIT = 7


def looks_of(text):
    out = {"hat": None, "hair": "brown", "scarf": None, "glasses": False, "moustache": False}
    for word in text.split():
        if "=" in word:
            k, v = word.split("=", 1)
            out[k] = v
        else:
            out[word] = True
    return out


def people():
    """style -> [(name, x, y, looks, wanted)] from the P(...) lines of the family's script."""
    text = open(SCRIPT, encoding="utf-8").read()
    out = {}
    for style, body in re.findall(r"^  (guess_\w+) = \{\n(.*?)^  \},", text, re.S | re.M):
        out[style] = [(n, int(x), int(y), lk, w == ", true")
                      for n, x, y, lk, w in re.findall(r'P\("(\w+)", (\d+), (\d+), "([^"]*)"(, true)?\)', body)]
    return out


def face_levels():
    text = open(SCRIPT, encoding="utf-8").read()
    out = {}
    for style, h, e, n, m in re.findall(
            r"(faces_\w+) = \{ hair = (\d), eye = (\d), nose = (\d), mouth = (\d)", text):
        out[style] = (int(h), int(e), int(n), int(m))
    return out


# ---- a person, drawn on a 100 x 125 unit canvas ---------------------------------------------------

def ellipse(ctx, cx, cy, rx, ry):
    ctx.save()
    ctx.translate(cx, cy)
    ctx.scale(rx, ry)
    ctx.arc(0, 0, 1, 0, 2 * math.pi)
    ctx.restore()


def fill_ink(ctx, colour, line=1.6):
    ctx.set_source_rgba(*S.rgb(colour))
    ctx.fill_preserve()
    ctx.set_source_rgba(*S.rgb(S.INK))
    ctx.set_line_width(line)
    ctx.stroke()


def person(ctx, looks, rnd):
    skin = rnd.choice(SKINS)
    shirt = rnd.choice([S.ORANGE, S.SKY, S.SAND, S.BERRY, S.LEAF, S.GREY, S.CREAM])
    hair = HAIR[looks["hair"]]
    long_hair = rnd.random() < 0.35 and not looks["moustache"]
    # Shoulders and neck.
    ctx.move_to(6, 125)
    ctx.curve_to(8, 98, 30, 90, 50, 90)
    ctx.curve_to(70, 90, 92, 98, 94, 125)
    ctx.close_path()
    fill_ink(ctx, shirt)
    ctx.rectangle(41, 66, 18, 28)
    fill_ink(ctx, S.darker(skin, 0.08))
    if long_hair:
        S.round_rect(ctx, 22, 26, 56, 66, 14)
        fill_ink(ctx, hair)
    # Head and ears.
    for ex in (25, 75):
        ellipse(ctx, ex, 50, 5, 7)
        fill_ink(ctx, skin)
    ellipse(ctx, 50, 48, 24, 28)
    fill_ink(ctx, skin)
    # Hair on top (none on a bald head under a hat).
    ctx.move_to(25, 46)
    ctx.curve_to(22, 22, 40, 16, 50, 17)
    ctx.curve_to(62, 16, 79, 22, 75, 46)
    ctx.curve_to(68, 34, 58, 30, 50, 32)
    ctx.curve_to(40, 30, 31, 35, 25, 46)
    ctx.close_path()
    fill_ink(ctx, hair)
    # Side locks, so the hair's colour shows under any hat.
    for x0 in (22, 70):
        S.round_rect(ctx, x0, 30, 8, 26, 4)
        fill_ink(ctx, hair, 1.2)
    # Eyes, nose, mouth.
    for ex in (41, 59):
        ellipse(ctx, ex, 48, 3.2, 3.6)
        ctx.set_source_rgba(*S.rgb(S.INK))
        ctx.fill()
    ctx.move_to(50, 51)
    ctx.curve_to(47, 57, 49, 59, 53, 58)
    ctx.set_source_rgba(*S.rgb(S.darker(skin, 0.35)))
    ctx.set_line_width(1.6)
    ctx.stroke()
    ctx.arc(50, 61, 7, 0.25 * math.pi, 0.75 * math.pi)
    ctx.set_source_rgba(*S.rgb(S.INK))
    ctx.set_line_width(1.8)
    ctx.stroke()
    if looks["moustache"]:
        ctx.move_to(38, 62)
        ctx.curve_to(42, 55, 48, 56, 50, 59)
        ctx.curve_to(52, 56, 58, 55, 62, 62)
        ctx.curve_to(56, 60, 52, 62, 50, 62)
        ctx.curve_to(48, 62, 44, 60, 38, 62)
        ctx.close_path()
        fill_ink(ctx, S.darker(hair, 0.1) if looks["hair"] != "grey" else (150, 150, 155), 1.2)
    if looks["glasses"]:
        for ex in (41, 59):
            ctx.arc(ex, 48, 7.5, 0, 2 * math.pi)
            ctx.set_source_rgba(1, 1, 1, 0.25)
            ctx.fill_preserve()
            ctx.set_source_rgba(*S.rgb((30, 30, 40)))
            ctx.set_line_width(2.4)
            ctx.stroke()
        ctx.move_to(48.5, 47)
        ctx.line_to(51.5, 47)
        ctx.stroke()
    # The scarf: a wrapped band and a hanging end.
    if looks["scarf"]:
        colour = SCARF[looks["scarf"]]
        S.round_rect(ctx, 33, 80, 34, 12, 5)
        fill_ink(ctx, colour)
        ctx.move_to(56, 88)
        ctx.line_to(66, 88)
        ctx.line_to(68, 112)
        ctx.line_to(57, 110)
        ctx.close_path()
        fill_ink(ctx, S.darker(colour, 0.12))
    hat = looks["hat"]
    if hat == "cap":
        ctx.move_to(24, 34)
        ctx.curve_to(24, 12, 76, 12, 76, 34)
        ctx.close_path()
        fill_ink(ctx, HATS["cap"])
        S.round_rect(ctx, 16, 31, 44, 7, 3)
        fill_ink(ctx, S.darker(HATS["cap"], 0.2))
    elif hat == "top":
        S.round_rect(ctx, 18, 26, 64, 8, 3)
        fill_ink(ctx, HATS["top"])
        ctx.rectangle(30, 2, 40, 26)
        fill_ink(ctx, HATS["top"])
        ctx.rectangle(30, 20, 40, 5)
        ctx.set_source_rgba(*S.rgb(S.TOMATO))
        ctx.fill()
    elif hat == "beret":
        ellipse(ctx, 46, 24, 30, 10)
        fill_ink(ctx, HATS["beret"])
        ellipse(ctx, 46, 13, 3, 3)
        fill_ink(ctx, HATS["beret"])


def bust(w, h, looks_text, seed, card=None):
    """A person fitted into w x h; on a rounded card of that colour when one is given."""
    s, ctx = S.canvas(w, h)
    if card:
        S.panel(ctx, 3, 3, w - 6, h - 6, card, r=12, line=2.5, shadow=0)
    scale = min(w / 100.0, h / 125.0) * (0.86 if card else 1.0)
    ctx.save()
    ctx.translate((w - 100 * scale) / 2, h - 125 * scale - (5 if card else 0))
    ctx.scale(scale, scale)
    if card:
        ctx.rectangle(0, 0, 100, 125)
        ctx.clip()
    person(ctx, looks_of(looks_text), random.Random(seed_of(seed)))
    ctx.restore()
    return S.to_pil(s)


# ---- guesswho_1 -------------------------------------------------------------------------------

COLUMNS = (329, 447, 565, 682)
ROWS = (321, 436, 551)


def gw1_board():
    img = S.gradient_image(W, H, (118, 70, 48), (70, 40, 30))
    s, ctx = S.canvas(W, H)
    # The portrait wall behind the grid, the title plaque and the instructions band.
    S.panel(ctx, 256, 256, 500, 356, (150, 96, 60), r=22, line=3, shadow=6, gloss=False)
    S.panel(ctx, 212, 8, 226, 166, S.BERRY, r=18, line=3, shadow=4)
    S.panel(ctx, 462, 4, 436, 170, (96, 58, 40), r=16, line=3, shadow=4, gloss=False)
    S.round_rect(ctx, 270, 218, 470, 54, 14)
    ctx.set_source_rgba(0, 0, 0, 0.35)
    ctx.fill()
    for y in ROWS:
        for x in COLUMNS:
            S.round_rect(ctx, x - 54, y - 54, 108, 108, 12)
            ctx.set_source_rgba(*S.rgb((60, 36, 26)))
            ctx.fill_preserve()
            ctx.set_source_rgba(*S.rgb(S.INK))
            ctx.set_line_width(2)
            ctx.stroke()
            ctx.set_source_rgba(*S.rgb(S.CREAM, 0.18))
            ctx.set_line_width(6)
            for dx in (-1, 1):
                ctx.move_to(x - 24 * dx, y - 24)
                ctx.line_to(x + 24 * dx, y + 24)
                ctx.stroke()
    img.alpha_composite(S.to_pil(s))
    return S.vignette(img, 0.25)


def question_bar(over):
    s, ctx = S.canvas(420, 30)
    S.round_rect(ctx, 2, 2, 416, 26, 12)
    ctx.set_source_rgba(*S.rgb(S.BUTTER if over else S.CREAM))
    ctx.fill_preserve()
    ctx.set_source_rgba(*S.rgb(S.ORANGE if over else S.INK))
    ctx.set_line_width(2.5 if over else 1.8)
    ctx.stroke()
    return S.to_pil(s)


# Where each answer's text goes (the bubble), as the puzzle paints it.
ANSWER_TEXT = [(12, 22), (170, 10), (35, 10), (170, 10), (180, 10)]


def answer_card(witness, n):
    tx, ty = ANSWER_TEXT[n]
    s, ctx = S.canvas(353, 327)
    S.panel(ctx, 6, 6, 341, 315, S.SKY, r=22, line=3, shadow=0)
    bx, by = tx - 4, ty - 2
    S.round_rect(ctx, bx, by, 142, 96, 20)
    ctx.set_source_rgba(*S.rgb(S.WHITE))
    ctx.fill_preserve()
    ctx.set_source_rgba(*S.rgb(S.INK))
    ctx.set_line_width(2.5)
    ctx.stroke()
    # The bubble's tail towards the witness.
    left = tx < 100
    x0 = bx + (110 if left else 30)
    ctx.move_to(x0, by + 94)
    ctx.line_to(x0 + (34 if left else -34), by + 140)
    ctx.line_to(x0 + (-20 if left else 20), by + 94)
    ctx.set_source_rgba(*S.rgb(S.WHITE))
    ctx.fill_preserve()
    ctx.set_source_rgba(*S.rgb(S.INK))
    ctx.stroke()
    img = S.to_pil(s)
    fig = screens.figure(witness, 160, 230)
    img.alpha_composite(fig, (180 if left else 12, 88))
    return img


def wrong_panel():
    s, ctx = S.canvas(522, 396)
    S.panel(ctx, 8, 8, 506, 380, S.BERRY, r=30, line=4, shadow=6)
    img = S.to_pil(s)
    S.label(img, (261, 70), "!", 70, fill=S.BUTTER, stroke=S.INK)
    return img


def hand():
    """The detective's pointing hand: its fingertip lies 304 right and 330 up of the picture's centre."""
    w, h = 640, 700
    tip = (w // 2 + 304, h // 2 - 330)
    s, ctx = S.canvas(w, h)
    ang = math.atan2(tip[1] - h, tip[0] - 0)
    ctx.save()
    ctx.translate(*tip)
    ctx.rotate(ang + math.pi / 2)
    # The finger, the fist and a short sleeve: the rest of the arm would hide the portraits.
    S.round_rect(ctx, -9, 0, 18, 58, 9)
    fill_ink(ctx, SKINS[0], 3)
    S.round_rect(ctx, -30, 44, 56, 70, 20)
    fill_ink(ctx, SKINS[0], 3)
    S.round_rect(ctx, -34, 108, 66, 70, 16)
    fill_ink(ctx, (150, 110, 70), 3)
    ctx.rectangle(-34, 108, 66, 14)
    fill_ink(ctx, S.CREAM, 3)
    ctx.restore()
    return S.to_pil(s)


def reveal(looks):
    img = bust(240, 300, looks, "guesswho_1/p%d" % WANTED_PORTRAIT, card=S.BUTTER)
    S.label(img, (120, 30), "Got you!", 34, fill=S.CREAM, stroke=S.INK)
    return img


def selection():
    s, ctx = S.canvas(116, 116)
    S.round_rect(ctx, 3, 3, 110, 110, 14)
    ctx.set_source_rgba(*S.rgb(S.BUTTER))
    ctx.set_line_width(6)
    ctx.stroke()
    return S.to_pil(s)


def cover():
    img = Image.new("RGBA", (1036, 17), (0, 0, 0, 0))
    for y in range(17):
        for x in range(1036):
            img.putpixel((x, y), S.INK + (int(90 * (1 - y / 17.0)),))
    return img


def guesswho_1(out, witness):
    folder = "puzzles/guesswho_1/images/"
    save_png(out, folder + "board", gw1_board())
    for i, looks in enumerate(PORTRAITS, 1):
        card = S.lighter(S.PALETTE[(i * 5) % len(S.PALETTE)], 0.35)
        save_png(out, folder + "p%d" % i, bust(108, 108, looks, "guesswho_1/p%d" % i, card=card))
    save_png(out, folder + "tolvane", reveal(PORTRAITS[WANTED_PORTRAIT - 1]))
    save_png(out, folder + "coverlayer", cover())
    save_png(out, folder + "selectpiece", selection())
    save_png(out, folder + "hand", hand())
    save_png(out, folder + "resetactionbackground", wrong_panel())
    save_png(out, folder + "questionbackground", question_bar(False))
    save_png(out, folder + "questionbackgroundover", question_bar(True))
    for n in range(5):
        save_png(out, folder + ("answer" if n == 0 else "answer%d" % (n + 1)), answer_card(witness, n))


# ---- guesswho_2 -------------------------------------------------------------------------------

def gw2_board():
    img = S.sunburst(W, H, (150, 60, 80), (120, 45, 65), rays=22, cx=380, cy=-80)
    s, ctx = S.canvas(W, H)
    S.panel(ctx, 782, 28, 226, 404, (70, 45, 40), r=20, line=3, shadow=6, gloss=False)
    for y in (248, 508):
        ctx.rectangle(0, y, 776, 14)
        ctx.set_source_rgba(*S.rgb((90, 50, 40)))
        ctx.fill()
    ctx.rectangle(0, 566, 776, 74)
    ctx.set_source_rgba(0, 0, 0, 0.35)
    ctx.fill()
    img.alpha_composite(S.to_pil(s))
    return img


def oops():
    s, ctx = S.canvas(222, 150)
    S.panel(ctx, 4, 4, 214, 142, S.TOMATO, r=18, line=3, shadow=0)
    return S.to_pil(s)


def guesswho_2(out):
    folder = "puzzles/guesswho_2/images/"
    save_png(out, folder + "board", gw2_board())
    save_png(out, folder + "oops", oops())
    for style, guests in sorted(people().items()):
        for name, _, _, looks, _ in guests:
            save_png(out, folder + name, bust(150, 200, looks, "guesswho_2/" + name))
    puzzle_swap.hint(out, "guesswho_2", S.BUTTER)


# ---- swapfaces_1 --------------------------------------------------------------------------------
# The head lies at (290, 160) on the screen; the parts' centres in its own pixels, and their sizes,
# match FaceAnchors and FacePartSizes of the script.

HEAD = (320, 400)
PART_AT = {"hair": (160, 76), "eye": (160, 158), "nose": (160, 212), "mouth": (160, 270)}
PART_SIZE = {"hair": (300, 220), "eye": (180, 64), "nose": (64, 76), "mouth": (140, 64)}
FACE_SKIN = (246, 208, 170)


def head():
    s, ctx = S.canvas(*HEAD)
    ctx.move_to(20, 400)
    ctx.curve_to(30, 330, 100, 318, 160, 318)
    ctx.curve_to(220, 318, 290, 330, 300, 400)
    ctx.close_path()
    fill_ink(ctx, S.SKY, 3)
    ctx.rectangle(128, 270, 64, 60)
    fill_ink(ctx, S.darker(FACE_SKIN, 0.08), 3)
    for ex in (55, 265):
        ellipse(ctx, ex, 175, 16, 24)
        fill_ink(ctx, FACE_SKIN, 3)
    ellipse(ctx, 160, 170, 105, 130)
    fill_ink(ctx, FACE_SKIN, 3)
    return S.to_pil(s)


def hair_part(n):
    w, h = PART_SIZE["hair"]
    s, ctx = S.canvas(w, h)
    # Face top in these pixels: the oval's top at y 74, its sides at x 45 and 255.
    if n == 1:
        ctx.move_to(40, 150)
        ctx.curve_to(30, 60, 90, 55, 150, 55)
        ctx.curve_to(210, 55, 270, 60, 260, 150)
        ctx.curve_to(240, 110, 200, 100, 150, 104)
        ctx.curve_to(100, 100, 60, 110, 40, 150)
        ctx.close_path()
        fill_ink(ctx, HAIR["black"], 3)
    elif n == 2:
        rnd = random.Random(7)
        for k in range(26):
            a = math.pi * (1.0 + k / 25.0)
            cx, cy = 150 + 112 * math.cos(a), 150 + 96 * math.sin(a)
            ctx.arc(cx, cy, 24 + rnd.random() * 6, 0, 2 * math.pi)
            fill_ink(ctx, HAIR["red"], 2.5)
    elif n == 3:
        for x0 in (22, 232):
            S.round_rect(ctx, x0, 80, 46, 138, 20)
            fill_ink(ctx, HAIR["blonde"], 3)
        ctx.move_to(30, 140)
        ctx.curve_to(24, 40, 100, 48, 150, 48)
        ctx.curve_to(200, 48, 276, 40, 270, 140)
        ctx.curve_to(220, 90, 180, 96, 150, 110)
        ctx.curve_to(120, 96, 80, 90, 30, 140)
        ctx.close_path()
        fill_ink(ctx, HAIR["blonde"], 3)
    else:
        ctx.arc(150, 34, 30, 0, 2 * math.pi)
        fill_ink(ctx, HAIR["grey"], 3)
        ctx.move_to(44, 130)
        ctx.curve_to(40, 60, 100, 58, 150, 58)
        ctx.curve_to(200, 58, 260, 60, 256, 130)
        ctx.curve_to(230, 100, 190, 92, 150, 92)
        ctx.curve_to(110, 92, 70, 100, 44, 130)
        ctx.close_path()
        fill_ink(ctx, HAIR["grey"], 3)
    return S.to_pil(s)


def eye_part(n):
    w, h = PART_SIZE["eye"]
    s, ctx = S.canvas(w, h)
    for ex in (52, 128):
        if n in (1, 3):
            ellipse(ctx, ex, 32, 16, 14)
            fill_ink(ctx, S.WHITE, 2.5)
            ctx.arc(ex, 33, 7, 0, 2 * math.pi)
            ctx.set_source_rgba(*S.rgb((70, 50, 30)))
            ctx.fill()
        elif n == 2:
            ellipse(ctx, ex, 34, 16, 9)
            fill_ink(ctx, S.WHITE, 2.5)
            ctx.arc(ex, 37, 6, 0, 2 * math.pi)
            ctx.set_source_rgba(*S.rgb((70, 50, 30)))
            ctx.fill()
            ctx.rectangle(ex - 18, 22, 36, 11)
            fill_ink(ctx, S.darker(FACE_SKIN, 0.1), 2.5)
        if n == 3:
            ctx.arc(ex, 32, 25, 0, 2 * math.pi)
            ctx.set_source_rgba(*S.rgb((40, 30, 30)))
            ctx.set_line_width(5)
            ctx.stroke()
        if n == 4:
            S.round_rect(ctx, ex - 30, 12, 60, 38, 14)
            fill_ink(ctx, (30, 30, 40), 3)
            ctx.move_to(ex - 20, 20)
            ctx.line_to(ex - 6, 20)
            ctx.set_source_rgba(1, 1, 1, 0.5)
            ctx.set_line_width(4)
            ctx.stroke()
    if n in (3, 4):
        ctx.move_to(77, 30)
        ctx.line_to(103, 30)
        ctx.set_source_rgba(*S.rgb((40, 30, 30)))
        ctx.set_line_width(5)
        ctx.stroke()
    return S.to_pil(s)


def nose_part(n):
    w, h = PART_SIZE["nose"]
    s, ctx = S.canvas(w, h)
    shade = S.darker(FACE_SKIN, 0.18)
    if n == 1:
        ctx.move_to(30, 30)
        ctx.curve_to(24, 50, 28, 56, 38, 54)
        ctx.set_source_rgba(*S.rgb(S.INK))
        ctx.set_line_width(3)
        ctx.stroke()
    elif n == 2:
        ellipse(ctx, 32, 46, 17, 15)
        fill_ink(ctx, shade, 3)
    elif n == 3:
        ctx.move_to(30, 4)
        ctx.line_to(14, 70)
        ctx.line_to(42, 70)
        ctx.close_path()
        fill_ink(ctx, shade, 3)
    else:
        ctx.arc(32, 44, 18, 0, 2 * math.pi)
        fill_ink(ctx, (220, 40, 40), 3)
        ctx.arc(26, 38, 5, 0, 2 * math.pi)
        ctx.set_source_rgba(1, 1, 1, 0.6)
        ctx.fill()
    return S.to_pil(s)


def mouth_part(n):
    w, h = PART_SIZE["mouth"]
    s, ctx = S.canvas(w, h)
    if n == 1:
        ctx.move_to(24, 18)
        ctx.curve_to(40, 60, 100, 60, 116, 18)
        ctx.close_path()
        fill_ink(ctx, (150, 40, 50), 3)
        ctx.rectangle(40, 19, 60, 9)
        ctx.set_source_rgba(*S.rgb(S.WHITE))
        ctx.fill()
    elif n == 2:
        ctx.move_to(36, 46)
        ctx.curve_to(54, 26, 86, 26, 104, 46)
        ctx.set_source_rgba(*S.rgb(S.INK))
        ctx.set_line_width(5)
        ctx.stroke()
    elif n == 3:
        ctx.move_to(50, 48)
        ctx.line_to(90, 48)
        ctx.set_source_rgba(*S.rgb(S.INK))
        ctx.set_line_width(4)
        ctx.stroke()
        ctx.move_to(14, 40)
        ctx.curve_to(30, 6, 62, 10, 70, 26)
        ctx.curve_to(78, 10, 110, 6, 126, 40)
        ctx.curve_to(100, 30, 80, 34, 70, 36)
        ctx.curve_to(60, 34, 40, 30, 14, 40)
        ctx.close_path()
        fill_ink(ctx, (110, 65, 35), 2.5)
    else:
        S.round_rect(ctx, 16, 14, 108, 36, 16)
        fill_ink(ctx, (150, 40, 50), 3)
        for k in range(6):
            if k == 2:
                continue
            ctx.rectangle(26 + k * 15, 16, 13, 16)
            fill_ink(ctx, S.WHITE, 1.5)
    return S.to_pil(s)


PART_DRAW = {"hair": hair_part, "eye": eye_part, "nose": nose_part, "mouth": mouth_part}


def face(elements):
    """The whole face in the head's pixels: elements (hair, eye, nose, mouth) counted from 0."""
    img = head()
    for part, e in (("eye", elements[1]), ("hair", elements[0]), ("nose", elements[2]), ("mouth", elements[3])):
        pic = PART_DRAW[part](e + 1)
        cx, cy = PART_AT[part]
        img.alpha_composite(pic, (cx - pic.width // 2, cy - pic.height // 2))
    return img


def thumb(part, n, size=88):
    img = Image.new("RGBA", (size, size), S.CREAM + (255,))
    pic = PART_DRAW[part](n)
    k = min((size - 10) / pic.width, (size - 10) / pic.height, 1.0)
    pic = pic.resize((max(1, round(pic.width * k)), max(1, round(pic.height * k))), Image.LANCZOS)
    img.alpha_composite(pic, ((size - pic.width) // 2, (size - pic.height) // 2))
    return img


def slot(state, size=88):
    """The grid button's frame: open in the middle, so the thumbnail under it shows."""
    s, ctx = S.canvas(size, size)
    col = {"up": S.INK, "over": S.ORANGE, "down": S.TOMATO}[state]
    S.round_rect(ctx, 2, 2, size - 4, size - 4, 10)
    ctx.set_source_rgba(*S.rgb(col))
    ctx.set_line_width(4 if state == "up" else 7)
    ctx.stroke()
    return S.to_pil(s)


def mark(size=88):
    s, ctx = S.canvas(size, size)
    S.round_rect(ctx, 4, 4, size - 8, size - 8, 12)
    ctx.set_source_rgba(*S.rgb(S.LEAF))
    ctx.set_line_width(8)
    ctx.stroke()
    ctx.arc(size - 16, 16, 12, 0, 2 * math.pi)
    fill_ink(ctx, S.LEAF, 2)
    ctx.move_to(size - 22, 16)
    ctx.line_to(size - 17, 21)
    ctx.line_to(size - 9, 10)
    ctx.set_source_rgba(*S.rgb(S.WHITE))
    ctx.set_line_width(3)
    ctx.stroke()
    return S.to_pil(s)


def faces_board():
    img = S.gradient_image(W, H, (92, 110, 140), (60, 70, 96))
    s, ctx = S.canvas(W, H)
    S.panel(ctx, 612, 36, 404, 480, (54, 48, 64), r=22, line=3, shadow=6, gloss=False)
    S.panel(ctx, 270, 140, 360, 440, (210, 190, 160), r=24, line=3, shadow=6, gloss=False)
    ctx.rectangle(0, 576, 640, 64)
    ctx.set_source_rgba(0, 0, 0, 0.3)
    ctx.fill()
    img.alpha_composite(S.to_pil(s))
    return S.vignette(img, 0.25)


def paper(w, h):
    s, ctx = S.canvas(w, h)
    S.panel(ctx, 4, 4, w - 8, h - 8, (238, 222, 186), r=8, line=3, shadow=4, gloss=False)
    return S.to_pil(s)


def poster(elements):
    img = paper(240, 330)
    S.label(img, (120, 36), "WANTED", 40, fill=S.TOMATO, stroke=S.INK)
    f = face(elements)
    f = f.resize((208, 260), Image.LANCZOS)
    img.alpha_composite(f, (16, 64))
    return img


def hintnote():
    s, ctx = S.canvas(328, 76)
    S.panel(ctx, 4, 4, 320, 68, S.BUTTER, r=16, line=3, shadow=0)
    return S.to_pil(s)


def swapfaces_1(out):
    folder = "puzzles/swapfaces_1/images/"
    save_png(out, folder + "board", faces_board())
    save_png(out, folder + "head", head())
    for part, draw in PART_DRAW.items():
        w, h = PART_SIZE[part]
        sheet = Image.new("RGBA", (w * 4, h), (0, 0, 0, 0))
        for n in range(1, 5):
            pic = draw(n)
            save_png(out, folder + "%s%d" % (part, n), pic)
            save_png(out, folder + "thumb_%s%d" % (part, n), thumb(part, n))
            sheet.alpha_composite(pic, ((n - 1) * w, 0))
        if part != "hair":
            name = "anim_" + {"eye": "eyes"}.get(part, part)
            save_png(out, folder + name, sheet)
            save_text(out, folder + name + ".xml", screens.anim_xml(name, name + ".png", 4, w, h, w // 2, h // 2, 100))
    for state in ("up", "over", "down"):
        save_png(out, folder + "slot_" + state, slot(state))
    save_png(out, folder + "mark", mark())
    save_png(out, folder + "mark_frame", mark())
    save_png(out, folder + "note", paper(240, 330))
    save_png(out, folder + "hintnote", hintnote())
    for style, elements in sorted(face_levels().items()):
        save_png(out, folder + "wanted_" + style, poster(elements))
    puzzle_swap.hint(out, "swapfaces_1", S.LEAF)


def jobs():
    witness = read_list("persons.txt")[10][0]
    fonts = S.FONT_SOURCES
    g1 = "puzzles/guesswho_1/images/"
    g1_out = [g1 + n + ".png" for n in
              ["board", "tolvane", "coverlayer", "selectpiece", "hand", "resetactionbackground",
               "questionbackground", "questionbackgroundover", "answer", "answer2", "answer3", "answer4", "answer5"]
              + ["p%d" % i for i in range(1, 13)]]
    g2 = "puzzles/guesswho_2/images/"
    g2_out = [g2 + "board.png", g2 + "oops.png", "puzzles/guesswho_2/fx/hintparticle.lua"]
    for guests in people().values():
        g2_out += [g2 + g[0] + ".png" for g in guests]
    f1 = "puzzles/swapfaces_1/images/"
    f1_out = [f1 + n + ".png" for n in ["board", "head", "mark", "mark_frame", "note", "hintnote",
                                         "slot_up", "slot_over", "slot_down"]]
    for part in PART_DRAW:
        f1_out += [f1 + "%s%d.png" % (part, n) for n in range(1, 5)]
        f1_out += [f1 + "thumb_%s%d.png" % (part, n) for n in range(1, 5)]
    for name in ("anim_eyes", "anim_nose", "anim_mouth"):
        f1_out += [f1 + name + ".png", f1 + name + ".xml"]
    f1_out += [f1 + "wanted_%s.png" % style for style in face_levels()]
    f1_out.append("puzzles/swapfaces_1/fx/hintparticle.lua")
    return [
        Job("puzzle_guesswho/guesswho_1", guesswho_1, (witness,), g1_out, sources=[C.source(witness)] + fonts),
        Job("puzzle_guesswho/guesswho_2", guesswho_2, (), g2_out, sources=fonts, inputs=[SCRIPT]),
        Job("puzzle_guesswho/swapfaces_1", swapfaces_1, (), f1_out, sources=fonts, inputs=[SCRIPT]),
    ]
