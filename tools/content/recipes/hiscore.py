"""Pictures of the high-score screen: the mark beside a player's own world score."""
import math

from cb import style as S
from cb.core import Job, save_png


def player_mark(out):
    """A small teal badge with a cream figure: the row belongs to a score account."""
    size = 26
    s, ctx = S.canvas(size, size)
    c = size / 2
    ctx.arc(c, c, c - 1.5, 0, 2 * math.pi)
    ctx.set_source_rgba(*S.rgb(S.TEAL))
    ctx.fill_preserve()
    ctx.set_source_rgba(*S.rgb(S.INK))
    ctx.set_line_width(2)
    ctx.stroke()
    ctx.set_source_rgba(*S.rgb(S.CREAM))
    ctx.arc(c, c - 3.5, 4.2, 0, 2 * math.pi)
    ctx.fill()
    ctx.move_to(c - 7, c + 8)
    ctx.curve_to(c - 6, c + 1, c + 6, c + 1, c + 7, c + 8)
    ctx.close_path()
    ctx.fill()
    save_png(out, "hiscore/player_mark", S.to_pil(s))


def jobs():
    return [Job("hiscore/player_mark", player_mark, (), ["hiscore/player_mark.png"])]
