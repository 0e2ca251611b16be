#!/usr/bin/python3
"""Helps curate the hidden-object library: contact sheets of clip-art candidates for some words.

  select_objects.py --out DIR WORD [WORD ...]
  select_objects.py --out DIR --folder FOLDER [FOLDER ...]

Each sheet shows up to 80 pictures whose file names hold one of the words (or that lie in one of the
folders, relative to the clip art's root, not below), numbered, with the list of
their paths in DIR/candidates.txt. Clip art already in lists/objects.txt is left out. A person looks,
then adds the chosen ones to lists/objects.txt with a plain name, the places they suit and their kind."""
import argparse
import io
import os
import re
import subprocess
import sys
from concurrent.futures import ProcessPoolExecutor

from PIL import Image, ImageDraw, ImageFont

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cb import clipart as C  # noqa: E402
from cb.core import read_list  # noqa: E402

# Folders of symbols, logos and interface pictures, and words of things that are not objects to hide.
SKIP_FOLDERS = ("logos", "computer/icons", "buttons", "signs_and_symbols", "geography", "special")
SKIP_WORDS = re.compile(r"(^|_)(bw|silhouette|pattern|background|border|frame|map|flag|logo|text|letter|"
                        r"number|scene|landscape|weapon|gun|rifle|sword|icon|button|symbol|sign|label|"
                        r"diagram|man|woman|girl|boy)", re.I)
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"


def candidates(words, folders=()):
    have = {row[3] for row in read_list("objects.txt")}
    out, seen = [], set()
    for root, dirs, files in os.walk(C.CLIPART):
        dirs.sort()
        for f in sorted(files):
            full = os.path.join(root, f)
            rel = os.path.relpath(full, C.CLIPART)
            real = os.path.realpath(full)
            if (not f.endswith(".svg") or os.path.islink(full) or rel in have or real in seen
                    or rel.startswith(SKIP_FOLDERS) or SKIP_WORDS.search(f) or os.path.getsize(full) > 300000):
                continue
            if folders and os.path.dirname(rel) in folders:
                seen.add(real)
                out.append(rel)
            elif not folders and any(re.search(r"(^|[_\-])%s(s|es)?([_\-.0-9]|$)" % re.escape(w), f.lower()) for w in words):
                seen.add(real)
                out.append(rel)
    return out


def thumb(rel):
    try:
        data = subprocess.run(["rsvg-convert", "-w", "96", "-h", "96", "-a", C.path(rel)],
                              capture_output=True, timeout=20, check=True).stdout
        return Image.open(io.BytesIO(data)).convert("RGBA")
    except (subprocess.SubprocessError, OSError):
        return None


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", required=True)
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--folder", action="store_true", help="the words are folders of the clip art")
    ap.add_argument("words", nargs="+")
    a = ap.parse_args()
    os.makedirs(a.out, exist_ok=True)
    rels = candidates(a.words, tuple(a.words)) if a.folder else candidates([w.lower() for w in a.words])
    with ProcessPoolExecutor(a.jobs) as ex:
        pics = list(ex.map(thumb, rels))
    with open(os.path.join(a.out, "candidates.txt"), "w", encoding="utf-8") as f:
        for i, rel in enumerate(rels):
            f.write("%d\t%s\n" % (i, rel))
    font = ImageFont.truetype(FONT, 10)
    for start in range(0, len(rels), 80):
        sheet = Image.new("RGB", (1040, 928), (255, 255, 255))
        d = ImageDraw.Draw(sheet)
        for k, i in enumerate(range(start, min(start + 80, len(rels)))):
            x, y = (k % 10) * 104, (k // 10) * 116
            if pics[i] is not None:
                sheet.paste(pics[i], (x + 4 + (96 - pics[i].width) // 2, y + 2 + (96 - pics[i].height) // 2), pics[i])
            d.text((x + 2, y + 100), "%d %s" % (i, os.path.basename(rels[i])[:14]), font=font, fill=(0, 0, 0))
        sheet.save(os.path.join(a.out, "candidates_%d.png" % (start // 80)))
    print("%d candidates in %s" % (len(rels), a.out))


if __name__ == "__main__":
    main()
