#!/usr/bin/python3
"""Finds the library's look-alikes by the likeness measure of cb/scenerules.py and draws them for a look.

  alike.py [--sheet DIR] [--jobs N]

Every pair of library pictures, each drawn as the scenes show it (60 px), that R.likeness finds alike (the
first's card against the second) is written to lists/alike.txt (number, number, the
two names, shape, colour), which the scene plan reads beside the named groups. With --sheet, DIR gets
contact sheets of the whole library (library-N.png, numbered) and of the pairs found (alike.png), to set
the bounds and the groups by eye."""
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


def picture(num):
    from recipes import objects as O
    lib = R.library()
    return O.fit(O.drawing(lib[num]["clipart"], num), SIDE, SIDE)


def measures(num):
    """(num, picture bytes, (shape, colour, picture) against every later number's card)."""
    lib = R.library()
    nums = sorted(lib)
    img = picture(num)
    card = R.Card(img)
    out = {}
    for b in nums[nums.index(num) + 1:]:
        if b not in _THINGS:
            _THINGS[b] = R.Thing(picture(b))
        out[b] = R.likeness(card, _THINGS[b])
    return num, img.tobytes(), out


_THINGS = {}


def pairs_of(nums, jobs):
    with ProcessPoolExecutor(jobs) as pool:
        got = {n: (Image.frombytes("RGBA", (SIDE, SIDE), b), m) for n, b, m in pool.map(measures, nums)}
    out = []
    for a in nums:
        for b, m in sorted(got[a][1].items()):
            if R.alike(*m):
                out.append((a, b) + m)
    return out, {n: v[0] for n, v in got.items()}


def sheet(pics, labels, cols=12):
    font = ImageFont.truetype(FONT, 10)
    rows = (len(pics) + cols - 1) // cols
    out = Image.new("RGB", (cols * 90, rows * 84), (235, 235, 225))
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
    found, pics = pairs_of(nums, args.jobs)
    with open(os.path.join(LISTS, "alike.txt"), "w", encoding="utf-8") as f:
        f.write("# Library pictures a player takes for one another by their look (tools/content/alike.py writes it):\n"
                "# number, number, names, outline fit, mean colour distance, picture fit (the card of the first against the\n# second). Two of a pair never share a scene.\n")
        for a, b, shape, colour, pic in found:
            f.write("%s\t%s\t%s / %s\t%.3f\t%.1f\t%.3f\n" % (a, b, lib[a]["name"], lib[b]["name"], shape, colour, pic))
    if args.sheet:
        os.makedirs(args.sheet, exist_ok=True)
        for k in range(0, len(nums), 120):
            part = nums[k:k + 120]
            sheet([pics[n] for n in part], ["%s %s" % (n, lib[n]["name"]) for n in part]).save(
                os.path.join(args.sheet, "library-%d.png" % (k // 120 + 1)))
        flat = [x for a, b, _, _, _ in found for x in (a, b)]
        sheet([pics[n] for n in flat], ["%s %s" % (n, lib[n]["name"]) for n in flat], cols=10).save(
            os.path.join(args.sheet, "alike.png"))
    print("%d pairs" % len(found))


if __name__ == "__main__":
    main(sys.argv[1:])
