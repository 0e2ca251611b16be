"""Pictures of the scene screen's play aids and find presentation ("sceneui/", "fx/5starsover",
"buttons/powerup_*"): the special items that fly to their place after a find, the misclick
penalty screen, the expert bar and its frame, the five-star banner and the power-up button."""
import math

from PIL import Image

from cb import style as S
from cb.core import Job, save_png
from recipes import scenefx
from recipes.screens import particle
from recipes.ui import STATES, button_image

# The pictures a found special item shows on its way ("sceneui/" + the name the scene gives).
FLYING = ["star_scene", "clock_scene", "maincharacter"] + ["chapterelement%d" % c for c in range(1, 6)]


def fit(img, size):
    """The picture scaled so its longer side is `size` pixels."""
    k = size / max(img.size)
    return img.resize((max(1, round(img.width * k)), max(1, round(img.height * k))), Image.LANCZOS)


def flying_items(out):
    save_png(out, "sceneui/star_scene", particle("star", 64, S.BUTTER))
    items = scenefx.specials(1)
    save_png(out, "sceneui/clock_scene", fit(items["clock"], 72))
    save_png(out, "sceneui/maincharacter", fit(items["maincharacter"], 96))
    for chapter in range(1, 6):
        save_png(out, "sceneui/chapterelement%d" % chapter, fit(scenefx.specials(chapter)["chapterelement"], 80))


def star_path(ctx, cx, cy, r):
    for k in range(10):
        rr = r if k % 2 == 0 else r * 0.45
        a = -math.pi / 2 + k * math.pi / 5
        ctx.line_to(cx + rr * math.cos(a), cy + rr * math.sin(a))
    ctx.close_path()


def ink_fill(ctx, colour, line=3.0):
    ctx.set_source_rgba(*S.rgb(colour))
    ctx.fill_preserve()
    ctx.set_source_rgba(*S.rgb(S.INK))
    ctx.set_line_width(line)
    ctx.stroke()


def penalty(out):
    """The whole screen while a misclick penalty runs: warning stripes along the edges, a big
    crossed-out magnifier on the left, and a plaque on the right that the penalty text sits on."""
    w, h = 1024, 768
    img = S.gradient_image(w, h, S.CREAM, S.lighter(S.SAND, 0.3))
    img = S.vignette(img, 0.25)
    s, ctx = S.canvas(w, h)
    for y0 in (0, h - 44):  # warning tape
        ctx.rectangle(0, y0, w, 44)
        ctx.set_source_rgba(*S.rgb(S.BUTTER))
        ctx.fill()
        for x in range(-60, w + 60, 60):
            ctx.move_to(x, y0 + 44)
            ctx.line_to(x + 30, y0 + 44)
            ctx.line_to(x + 60, y0)
            ctx.line_to(x + 30, y0)
            ctx.close_path()
        ctx.set_source_rgba(*S.rgb(S.INK, 0.85))
        ctx.fill()
    # The magnifier, its lens crossed out.
    cx, cy = 290, 360
    ctx.move_to(cx + 95, cy + 95)
    ctx.line_to(cx + 200, cy + 200)
    ctx.set_line_cap(1)
    ctx.set_line_width(46)
    ctx.set_source_rgba(*S.rgb(S.INK))
    ctx.stroke()
    ctx.move_to(cx + 95, cy + 95)
    ctx.line_to(cx + 196, cy + 196)
    ctx.set_line_width(34)
    ctx.set_source_rgba(*S.rgb(S.darker(S.ORANGE, 0.25)))
    ctx.stroke()
    ctx.arc(cx, cy, 140, 0, 2 * math.pi)
    ctx.set_source_rgba(*S.rgb(S.lighter(S.SKY, 0.5)))
    ctx.fill_preserve()
    ctx.set_source_rgba(*S.rgb(S.INK))
    ctx.set_line_width(14)
    ctx.stroke()
    ctx.arc(cx, cy, 140, 0, 2 * math.pi)
    ctx.set_source_rgba(*S.rgb(S.darker(S.ORANGE, 0.1)))
    ctx.set_line_width(8)
    ctx.stroke()
    ctx.set_line_width(34)
    for a, b in (((-70, -70), (70, 70)), ((70, -70), (-70, 70))):
        ctx.move_to(cx + a[0], cy + a[1])
        ctx.line_to(cx + b[0], cy + b[1])
    ctx.set_source_rgba(*S.rgb(S.INK))
    ctx.stroke()
    ctx.set_line_width(22)
    for a, b in (((-70, -70), (70, 70)), ((70, -70), (-70, 70))):
        ctx.move_to(cx + a[0], cy + a[1])
        ctx.line_to(cx + b[0], cy + b[1])
    ctx.set_source_rgba(*S.rgb(S.TOMATO))
    ctx.stroke()
    # The plaque under the text, which the game draws centred on (750, 300).
    S.panel(ctx, 520, 190, 460, 220, S.CREAM, r=30, line=5, shadow=8, gloss=False)
    img.alpha_composite(S.to_pil(s))
    save_png(out, "sceneui/penalty", img)


def expert_bar(out):
    """The expert bar: a gold fill that slides out of its frame, and the frame laid over it."""
    w, h = 360, 48
    s, ctx = S.canvas(w, h)
    S.round_rect(ctx, 6, 9, 314, 30, 15)
    ctx.set_source(S.vgrad(ctx, 9, 39, S.lighter(S.BUTTER, 0.35), S.darker(S.BUTTER, 0.1)))
    ctx.fill()
    save_png(out, "sceneui/expertbar", S.to_pil(s))
    s, ctx = S.canvas(w, h)
    ctx.set_fill_rule(1)  # even-odd: the frame keeps a window over the bar
    S.round_rect(ctx, 2, 4, 322, 40, 20)
    S.round_rect(ctx, 7, 10, 312, 28, 14)
    ctx.set_source(S.vgrad(ctx, 4, 44, S.lighter(S.SAND, 0.2), S.darker(S.SAND, 0.15)))
    ctx.fill()
    S.round_rect(ctx, 2, 4, 322, 40, 20)
    S.round_rect(ctx, 7, 10, 312, 28, 14)
    ctx.set_source_rgba(*S.rgb(S.INK))
    ctx.set_line_width(3)
    ctx.stroke()
    # A little clock face at the start of the bar.
    ctx.new_path()
    ctx.arc(22, 24, 15, 0, 2 * math.pi)
    ink_fill(ctx, S.CREAM, 3)
    ctx.move_to(22, 24)
    ctx.line_to(22, 14)
    ctx.move_to(22, 24)
    ctx.line_to(29, 27)
    ctx.set_line_width(3)
    ctx.set_line_cap(1)
    ctx.stroke()
    save_png(out, "sceneui/expertframe", S.to_pil(s))


def five_star_banner(out):
    """The banner over the stars row when the fifth star of a level is found: five stars on a red
    ribbon, narrow enough to stay on the screen around (174, 660)."""
    w, h = 330, 110
    s, ctx = S.canvas(w, h)
    for dx in (-1, 1):  # ribbon tails
        x = w / 2 + dx * 150
        ctx.move_to(x, 46)
        ctx.line_to(x + dx * 14, 46)
        ctx.line_to(x + dx * 6, 66)
        ctx.line_to(x + dx * 14, 86)
        ctx.line_to(x - dx * 24, 86)
        ctx.close_path()
        ink_fill(ctx, S.darker(S.TOMATO, 0.2), 3)
    S.panel(ctx, 22, 30, w - 44, 50, S.TOMATO, r=25, line=4, shadow=5)
    for i in range(5):
        cx = w / 2 + (i - 2) * 52
        cy = 55 - (10 if i == 2 else 4 if i in (1, 3) else 0)
        star_path(ctx, cx, cy, 28 if i == 2 else 23)
        ink_fill(ctx, S.BUTTER, 3)
    save_png(out, "fx/5starsover", S.to_pil(s))


def powerup_button(out, state):
    """The power-up button: a lightning bolt on the round button of the icon buttons."""
    img = button_image(64, 64, S.TEAL, state)
    s, ctx = S.canvas(img.width, img.height)
    dy = 3 if state == "down" else 0
    colour = S.BUTTER if state != "disabled" else S.lighter(S.GREY, 0.4)
    points = [(5, -23), (-12, 3), (-1, 3), (-6, 23), (13, -5), (2, -5), (5, -23)]
    cx, cy = img.width / 2, img.height / 2 + dy - 1
    for ox, oy, col in ((1.5, 1.5, S.INK), (0, 0, colour)):
        ctx.new_path()
        for x, y in points:
            ctx.line_to(cx + ox + x, cy + oy + y)
        ctx.close_path()
        ctx.set_source_rgba(*S.rgb(col))
        ctx.fill_preserve()
        ctx.set_source_rgba(*S.rgb(S.INK))
        ctx.set_line_width(2.5)
        ctx.stroke()
    img.alpha_composite(S.to_pil(s))
    save_png(out, "buttons/powerup_%s" % state, img)


def jobs():
    return [
        Job("scenehelp/flying", flying_items, (), ["sceneui/%s.png" % n for n in FLYING], sources=scenefx.SOURCES),
        Job("scenehelp/penalty", penalty, (), ["sceneui/penalty.png"]),
        Job("scenehelp/expertbar", expert_bar, (), ["sceneui/expertbar.png", "sceneui/expertframe.png"]),
        Job("scenehelp/fivestars", five_star_banner, (), ["fx/5starsover.png"]),
    ] + [Job("scenehelp/powerup_%s" % st, powerup_button, (st,), ["buttons/powerup_%s.png" % st]) for st in STATES]
