"""The pictures of the puzzles' shared frame: the bottom bar, the hint button's recharge bar, the
dimming layer under pop-ups and the empty star places of the end pop-up."""
from cb import style as S
from cb.core import Job, save_png
from recipes.screens import particle


def bar(out):
    # The bottom bar under the play area, 1024 x 128: a wooden shelf with a lighter rim.
    s, ctx = S.canvas(1024, 128)
    ctx.rectangle(0, 0, 1024, 128)
    ctx.set_source(S.vgrad(ctx, 0, 128, S.darker(S.ORANGE, 0.35), S.darker(S.ORANGE, 0.6)))
    ctx.fill()
    ctx.rectangle(0, 0, 1024, 6)
    ctx.set_source_rgba(*S.rgb(S.INK))
    ctx.fill()
    ctx.rectangle(0, 6, 1024, 4)
    ctx.set_source_rgba(*S.rgb(S.SAND, 0.8))
    ctx.fill()
    for x in (190, 834):
        S.round_rect(ctx, x, 18, 4, 92, 2)
        ctx.set_source_rgba(*S.rgb(S.INK, 0.5))
        ctx.fill()
    save_png(out, "puzzles/common/bar", S.to_pil(s))


def hint_over(out):
    # Drawn over the hint button while it recharges, filling from the left: a green disc the size
    # of the round button, clearly apart from the button's own colours.
    s, ctx = S.canvas(80, 80)
    S.round_rect(ctx, 7, 5, 66, 66, 33)
    ctx.set_source(S.vgrad(ctx, 5, 71, S.lighter(S.LEAF, 0.3), S.LEAF, 0.85))
    ctx.fill_preserve()
    ctx.set_source_rgba(*S.rgb(S.INK, 0.8))
    ctx.set_line_width(3)
    ctx.stroke()
    save_png(out, "sceneui/si_hint_over", S.to_pil(s))


def dim(out):
    s, ctx = S.canvas(1024, 768)
    ctx.rectangle(0, 0, 1024, 768)
    ctx.set_source_rgba(0.08, 0.05, 0.03, 0.6)
    ctx.fill()
    save_png(out, "backgrounds/dim", S.to_pil(s))


def star_empty(out):
    # The place of a star not found, under the end pop-up's stars.
    save_png(out, "puzzles/common/star_empty", particle("star", 64, S.lighter(S.GREY, 0.4)))


def jobs():
    return [
        Job("puzzleframe/bar", bar, (), ["puzzles/common/bar.png"]),
        Job("puzzleframe/hint_over", hint_over, (), ["sceneui/si_hint_over.png"]),
        Job("puzzleframe/dim", dim, (), ["backgrounds/dim.png"]),
        Job("puzzleframe/star_empty", star_empty, (), ["puzzles/common/star_empty.png"]),
    ]
