"""Comic pages (1024 x 768): four panels with the characters, scenery and speech balloons."""
import random

from PIL import Image

from cb import style as S
from cb.core import Job, read_list, save_png, seed_of
from cb import clipart as C
from recipes.screens import HOMES, TREES, characters, figure, scenery

W, H = 1024, 768
# Four panels above a strip of paper at the bottom, where the viewer's buttons sit (y 676 and below).
PANELS = [(24, 18, 480, 318), (520, 18, 480, 318), (24, 350, 480, 318), (520, 350, 480, 318)]
HUES = [(S.BUTTER, S.ORANGE), (S.SKY, S.lighter(S.TEAL, 0.3)), (S.lighter(S.BERRY, 0.5), S.BUTTER),
        (S.SAND, S.LEAF), (S.lighter(S.PLUM, 0.4), S.SKY)]


def pages():
    out = {}
    for page, panel, speaker, text in read_list("comics.txt"):
        out.setdefault(page, []).append((int(panel), speaker, text))
    return out


def string_key(page, panel):
    return "comic_%s_%d" % (page.replace("/", "_"), panel)


def balanced_lines(text, size, width):
    """The text wrapped into as few lines as fit width, then as narrow as that line count allows:
    the lines come out even and no line is left with a single word when the text has more."""
    lines = S.wrap(text, size, width, bold=True)
    best = width
    while best > width // 3 and len(S.wrap(text, size, best - 4, bold=True)) == len(lines):
        best -= 4
    return S.wrap(text, size, best, bold=True)


def balloon(img, box, text, caption, towards=0):
    """A caption box, or a speech balloon whose tail leans towards the speaker (towards: the speaker's
    offset from the panel's middle)."""
    x, y, w, h = box
    size = 22
    lines = balanced_lines(text, size, w - 60)
    bh = 24 + len(lines) * (size + 6)
    s, ctx = S.canvas(W, H)
    if caption:
        S.panel(ctx, x + 14, y + 14, w - 28, bh, S.BUTTER, r=8, line=3, shadow=3, gloss=False)
    else:
        S.panel(ctx, x + 20, y + 14, w - 40, bh, S.WHITE, r=30, line=3, shadow=3, gloss=False)
        tx = x + w / 2 + towards * 0.6
        lean = 14 if towards > 0 else -14
        ctx.move_to(tx - 20, y + 12 + bh)
        ctx.line_to(tx + lean, y + 40 + bh)
        ctx.line_to(tx + 10, y + 12 + bh)
        ctx.set_source_rgba(1, 1, 1, 1)
        ctx.fill_preserve()
        ctx.set_source_rgba(*S.rgb(S.INK))
        ctx.set_line_width(3)
        ctx.stroke()
        ctx.rectangle(tx - 22, y + 10 + bh, 34, 4)
        ctx.set_source_rgba(1, 1, 1, 1)
        ctx.fill()
    img.alpha_composite(S.to_pil(s))
    for i, line in enumerate(lines):
        S.label(img, (x + w // 2, y + 14 + 14 + i * (size + 6)), line, size, fill=S.INK, stroke=None,
                stroke_width=0, anchor="mt")


def page_image(out, page, panels):
    rnd = random.Random(seed_of(page))
    ch = characters()
    img = Image.new("RGBA", (W, H), S.CREAM + (255,))
    for (panel, speaker, text), box in zip(sorted(panels), PANELS):
        x, y, w, h = box
        c1, c2 = HUES[rnd.randrange(len(HUES))]
        bg = S.sunburst(W, H, c1, c2, cy=H * 0.4)
        # Hills only behind the people: houses and trees stand in a corner of the panel, away from heads.
        bg = scenery(bg, rnd.randrange(1 << 30), horizon=520, props=False)
        bg = bg.resize((w, int(w * H / W)), Image.LANCZOS).crop((0, 0, w, h))
        panel_img = bg.copy()
        if speaker == "caption":
            cast = list(ch)
            for k, cid in enumerate(cast):
                f = figure(ch[cid], 120, 180)
                panel_img.alpha_composite(f, (40 + k * 140, h - 190))
        else:
            # The speaker stands left or right of the middle; a house or a tree on the other side.
            shift = rnd.randint(40, 90) * (1 if rnd.random() < 0.5 else -1)
            prop = S.outlined(C.render((HOMES + TREES)[rnd.randrange(len(HOMES) + 3)], 120, 110, 2), 2)
            panel_img.alpha_composite(prop, (16 if shift > 0 else w - 136, h - 150))
            f = figure(ch[speaker], 150, 200)
            panel_img.alpha_composite(f, ((w - 150) // 2 + shift, h - 204))
        img.alpha_composite(panel_img, (x, y))
        balloon(img, box, text, speaker == "caption", 0 if speaker == "caption" else shift)
        frame = S.canvas(W, H)
        s, ctx = frame
        S.round_rect(ctx, x, y, w, h, 10)
        ctx.set_source_rgba(*S.rgb(S.INK))
        ctx.set_line_width(5)
        ctx.stroke()
        img.alpha_composite(S.to_pil(s))
    save_png(out, "comics/" + page, img.convert("RGB"))


def jobs():
    srcs = [C.source(r) for r in HOMES + TREES + list(characters().values())] + S.FONT_SOURCES
    return [Job("comics/" + page, page_image, (page, tuple(panels)), ["comics/%s.png" % page], sources=srcs)
            for page, panels in sorted(pages().items())]
