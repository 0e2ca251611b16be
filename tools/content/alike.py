#!/usr/bin/python3
"""Finds the library's look-alikes by the measures of cb/scenerules.py and draws them for a look.

  alike.py [--sheet DIR] [--jobs N]

Every ordered pair of library pictures, each drawn as the scenes show it (60 px), where the second passes
for the first's card is written to lists/alike.txt, which the scene plan reads beside the named groups:
"look" where R.likeness finds it alike to the first's picture card, "outline" where its outline fits the
first's outline card (for a picture that may have one) within R.outline_bound of the first's own drawing
as the scenes draw it.
Both with the room R.PLAN_SLACK adds to the bounds, since a scene draws a thing lit, turned and at its own
size. With --sheet, DIR gets contact sheets of the whole library (library-N.png, numbered) and of the
"look" pairs (alike.png), to set the bounds and the groups by eye."""
import argparse
import os
import sys
from concurrent.futures import ProcessPoolExecutor

from PIL import Image, ImageDraw, ImageFont

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cb import scenerules as R  # noqa: E402
from cb.core import LISTS  # noqa: E402

SIDE = 60
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
_THINGS = {}


def picture(num):
    from recipes import objects as O
    lib = R.library()
    return O.fit(O.drawing(lib[num]["clipart"], num), SIDE, SIDE)


def thing(num):
    if num not in _THINGS:
        _THINGS[num] = R.Thing(picture(num))
    return _THINGS[num]


def measures(num):
    """(num, its picture's bytes, {other: ("look" or "outline", figures)} of the others passing for its
    cards)."""
    from recipes import objects as O
    from recipes.scenes import silhouette_ok
    lib = R.library()
    mine = thing(num)
    card = R.Card(mine.img)
    outline = None
    if silhouette_ok(lib[num]):
        from recipes.scenes import render_object
        art = O.drawing(lib[num]["clipart"], num)
        outline = R.outline_shapes(O.silhouette(O.card_art(art, lib[num]["kind"], num)))
        # Its own fit as the scenes draw it (a long thin thing laid down along its shelf).
        own = max(R.outline_fit(R.outline_of(render_object(dict(lib[num]), 2 * SIDE)), outline), 0.03)
    out = {}
    for b in sorted(lib):
        if b == num:
            continue
        m = R.likeness(card, thing(b), R.PLAN_SLACK)
        if R.alike(*m, slack=R.PLAN_SLACK):
            out[b] = ("look", m)
        elif outline is not None:
            bound = R.outline_bound(own, R.PLAN_SLACK[0])
            fit = R.outline_fit(thing(b).outline(), outline, bound)
            if fit <= bound:
                out[b] = ("outline", (fit, own))
    return num, mine.img.tobytes(), out


def sheet(pics, labels, cols=12):
    font = ImageFont.truetype(FONT, 10)
    rows = (len(pics) + cols - 1) // cols
    out = Image.new("RGB", (cols * 90, max(1, rows) * 84), (235, 235, 225))
    d = ImageDraw.Draw(out)
    for k, (img, label) in enumerate(zip(pics, labels)):
        x, y = (k % cols) * 90, (k // cols) * 84
        out.paste(img, (x + 15, y + 2), img)
        d.text((x + 2, y + 64), label[:17], fill=(0, 0, 0), font=font)
    return out


def main(argv):
    ap = argparse.ArgumentParser()
    ap.add_argument("--sheet")
    ap.add_argument("--jobs", type=int, default=os.cpu_count())
    args = ap.parse_args(argv)
    lib = R.library()
    nums = sorted(lib)
    with ProcessPoolExecutor(args.jobs) as pool:
        got = {n: (Image.frombytes("RGBA", (SIDE, SIDE), b), m) for n, b, m in pool.map(measures, nums)}
    rows = [(a, b) + got[a][1][b] for a in nums for b in sorted(got[a][1])]
    with open(os.path.join(LISTS, "alike.txt"), "w", encoding="utf-8") as f:
        f.write("# Library pictures a player takes for another's card (tools/content/alike.py writes it): the card's\n"
                "# number, the other's, how (look: alike to the picture card, its outline fit, mean colour\n"
                "# distance and picture fit; outline: fitting the outline card, its fit and the card's own\n"
                "# drawing's), the names. The scene plan never puts the two in one scene.\n")
        for a, b, how, m in rows:
            f.write("%s\t%s\t%s\t%s\t%s / %s\n" % (a, b, how, " ".join("%.3f" % v for v in m), lib[a]["name"],
                                                 lib[b]["name"]))
    if args.sheet:
        os.makedirs(args.sheet, exist_ok=True)
        for k in range(0, len(nums), 120):
            part = nums[k:k + 120]
            sheet([got[n][0] for n in part], ["%s %s" % (n, lib[n]["name"]) for n in part]).save(
                os.path.join(args.sheet, "library-%d.png" % (k // 120 + 1)))
        flat = [x for a, b, how, _ in rows if how == "look" and a < b for x in (a, b)]
        sheet([got[n][0] for n in flat], ["%s %s" % (n, lib[n]["name"]) for n in flat], cols=10).save(
            os.path.join(args.sheet, "alike.png"))
    print("%d look pairs, %d outline pairs" % (sum(r[2] == "look" for r in rows), sum(r[2] == "outline" for r in rows)))


if __name__ == "__main__":
    main(sys.argv[1:])
