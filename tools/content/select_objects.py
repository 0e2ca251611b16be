#!/usr/bin/python3
"""Chooses the hidden-object library from the clip art and writes lists/objects.txt.

  select_objects.py [--jobs N]

Run by a person when the choice should change (the list is committed; the content build reads it).
A picture is kept when it renders, is an object rather than a scene or a frame (black-and-white
line art is coloured by the build), and
does not look like an object already kept for its theme at card size. Numbers stay stable: an
object already in the list keeps its number; new ones take the next free numbers."""
import argparse
import html
import os
import pickle
import re
import sys
from concurrent.futures import ProcessPoolExecutor

import numpy as np
from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cb import clipart as C  # noqa: E402
from cb.core import LISTS, read_list  # noqa: E402

# Folder (below the clip-art root) -> theme; the longest matching folder wins.
THEMES = {
    "food": "kitchen", "containers": "kitchen",
    "plants": "garden", "animals": "garden", "animals/birds": "garden", "animals/bugs": "garden",
    "animals/amphibian": "garden", "animals/fish": "seaside", "animals/mammals": "zoo",
    "animals/dinosaurs": "zoo", "animals/fantasy": "zoo",
    "transportation": "street", "transportation/vehicles": "street", "transportation/boating": "seaside",
    "buildings": "street", "buildings/furniture": "attic", "unsorted": "attic",
    "tools": "attic", "tools/toys": "toys",
    "office": "office", "office/telephone": "office", "education": "office", "education/books": "office",
    "electronics": "office", "electronics/bulb": "office", "electronics/battery": "office", "science": "office",
    "science/medicine": "office",
    "recreation": "party", "recreation/toys": "toys", "recreation/games": "toys", "recreation/sports": "sports",
    "recreation/music": "party", "recreation/party": "party", "recreation/holiday": "party",
    "recreation/art": "shop", "people/clothing": "shop", "decorations": "party",
    "computer": "office", "computer/hardware": "office", "computer/icons": None, "computer/buttons": None, "computer/network": "office",
    "computer/games": "toys", "computer/connectors": "office", "transportation/roadsigns": "street",
    "signs_and_symbols/hazard": "street", "geography": "office",
    "signs_and_symbols/awards": "party", "signs_and_symbols/clocks": "attic",
    "signs_and_symbols/money": "shop", "signs_and_symbols/weather": "garden", "shapes/stars": "party",
    "shapes/jigsaw": "toys", "geography/astronomy": "office", "science/astronomy": "office",
}
SKIP_WORDS = re.compile(r"(^|_)(bw|silhouette|pattern|background|border|frame|map|flag|logo|text|letter|alphabet|"
                        r"number|scene|landscape|weapon|gun|rifle|pistol|sword|religion|cross|diagram)", re.I)
MAX_BYTES = 250_000
FILL_MIN = 0.03


def theme_of(rel):
    parts = rel.split("/")[:-1]
    for k in range(len(parts), 0, -1):
        key = "/".join(parts[:k])
        if key in THEMES:
            return THEMES[key]  # None: a folder of interface icons, not objects
    return None


def candidates():
    seen, out = set(), []
    for root, dirs, files in os.walk(C.CLIPART):
        dirs.sort()
        for f in sorted(files):
            full = os.path.join(root, f)
            rel = os.path.relpath(full, C.CLIPART)
            theme = theme_of(rel)
            real = os.path.realpath(full)
            if not f.endswith(".svg") or theme is None or real in seen or SKIP_WORDS.search(f):
                continue
            if os.path.islink(full) or os.path.getsize(full) > MAX_BYTES:
                continue
            seen.add(real)
            out.append((rel, theme))
    return out


def measure(item):
    rel, theme = item
    try:
        img = C.render(rel, 64, 64, 0)
    except Exception:
        return None
    a = np.asarray(img, dtype=np.float32) / 255.0
    alpha = a[:, :, 3]
    box = img.getchannel("A").getbbox()
    if not box:
        return None
    bw, bh = box[2] - box[0], box[3] - box[1]
    fill = float((alpha > 0.5).mean())
    rgb = a[:, :, :3]
    sat = (rgb.max(axis=2) - rgb.min(axis=2))[alpha > 0.5]
    colourful = float((sat > 0.18).mean()) if sat.size else 0.0
    # Card-size look: the picture on white at 12 x 12, grey and alpha.
    small = Image.new("RGBA", img.size, (255, 255, 255, 255))
    small.alpha_composite(img)
    vec = np.asarray(small.convert("L").resize((12, 12), Image.BILINEAR), dtype=np.float32).ravel() / 255.0
    title = C.title(rel)
    return rel, theme, bw, bh, fill, colourful, vec, title


def file_words(rel):
    """A name from the file name when the title names a whole collection: its first two words."""
    stem = os.path.basename(rel)[:-4]
    words = [w for w in re.split(r"[_\-\s]+", stem) if w and not re.match(r"^(\d+|r|bw)$", w, re.I)]
    return " ".join(words[:2])


def clean_title(title, rel):
    t = html.unescape(title).replace("_", " ")
    t = re.sub(r"(?i)clipart by [^-]*-\s*", "", t)
    t = re.sub(r"(?<=[A-Za-z])\d+\b", "", t)
    t = " ".join(w for w in t.split() if not re.match(r"^\d+$", w))
    t = re.sub(r"\s*\(.*?\)\s*", " ", t)
    t = re.sub(r"[_\s]+", " ", t).strip()
    t = re.sub(r"[^A-Za-z0-9 '-]", "", t).strip()
    if not t or len(t) > 28 or not re.match(r"^[A-Za-z][A-Za-z0-9 '-]*$", t):
        return None
    return t[0].upper() + t[1:].lower()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--cache", help="a file keeping the measurements between runs")
    a = ap.parse_args()
    items = candidates()
    print("candidates:", len(items), file=sys.stderr)
    cache = {}
    if a.cache and os.path.exists(a.cache):
        with open(a.cache, "rb") as f:
            cache = pickle.load(f)
    todo = [i for i in items if i[0] not in cache]
    with ProcessPoolExecutor(a.jobs) as ex:
        for item, r in zip(todo, ex.map(measure, todo, chunksize=8)):
            cache[item[0]] = r
    if a.cache:
        with open(a.cache, "wb") as f:
            pickle.dump(cache, f)
    results = [(r[0], theme) + tuple(r[2:]) for (rel, theme) in items for r in [cache[rel]] if r]
    shared = {}
    for r in results:
        shared[r[7]] = shared.get(r[7], 0) + 1
    kept, by_theme, names, heads = [], {}, {}, {}
    for rel, theme, bw, bh, fill, colourful, vec, title in results:
        name = clean_title(title if shared[title] < 3 else "", rel) or clean_title(file_words(rel), rel)
        if name is None:
            continue
        if max(bw, bh) / max(1, min(bw, bh)) > 3.5 or fill > 0.9 or fill < FILL_MIN:
            continue
        if fill * 64 * 64 / (bw * bh) >= 0.97:  # a picture in a box (a scene), not an object
            continue
        # Objects of one theme must not look alike on a card, nor share a name, and at most two may
        # start or end with the same word (two pizzas or clocks, not five).
        words = name.lower().split()
        key, ends = "".join(words), {"^" + words[0], words[-1] + "$"}
        counts = heads.setdefault(theme, {})
        if key in names.setdefault(theme, set()) or any(counts.get(e, 0) >= 2 for e in ends):
            continue
        if any(float(np.abs(vec - v).mean()) < 0.042 for v in by_theme.get(theme, [])):
            continue
        by_theme.setdefault(theme, []).append(vec)
        names[theme].add(key)
        for e in ends:
            counts[e] = counts.get(e, 0) + 1
        kept.append((rel, theme, name))
    old = {}
    path = os.path.join(LISTS, "objects.txt")
    if os.path.exists(path):
        old = {row[2]: row[0] for row in read_list("objects.txt")}
    used = set(old.values())
    nxt = 1
    rows = []
    for rel, theme, name in kept:
        num = old.get(rel)
        if num is None:
            while "%04d" % nxt in used:
                nxt += 1
            num = "%04d" % nxt
            used.add(num)
        rows.append((num, theme, rel, name))
    rows.sort()
    with open(path, "w", encoding="utf-8") as f:
        f.write("# The hidden-object library, chosen by select_objects.py from openclipart-svg.\n")
        f.write("# number, theme, clip art (relative to /usr/share/openclipart/svg), name shown on cards\n")
        for row in rows:
            f.write("\t".join(row) + "\n")
    counts = {}
    for r in rows:
        counts[r[1]] = counts.get(r[1], 0) + 1
    print(len(rows), counts, file=sys.stderr)


if __name__ == "__main__":
    main()
