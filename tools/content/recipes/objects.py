"""The hidden-object library: each object as a scene picture, an image card and a silhouette card.

  objects/NNNN.png          the object at scene size (longest side 128), transparent
  scenes/cards/in_NNNN.png  its image card picture (76 x 110)
  scenes/cards/sn_NNNN.png  its silhouette card picture (76 x 110)
  objects/library.xml       number, places, kind and name label ("dn_NNNN" in the string table) of every object
"""
import math
import os
import random

import numpy as np
from PIL import Image, ImageDraw, ImageFilter

from cb import clipart as C
from cb import style as S
from cb.core import Job, LISTS, read_list, save_png, save_text

CHUNK = 25
SCENE = 128
CARD_W, CARD_H = 76, 110
# Long things a person puts down flat though their heads are wide, and ones that stand as drawn
# (a broom, drawn leaning, keeps leaning).
LIES = {"brush", "toothbrush"}
STANDS = {"microphone", "broom"}
# A long thin thing lies down in the scenes, propped up at one end when it is to be found: its cards
# show it so, propped up this far (degrees).
CARD_LIFT = 35


def fit(img, w, h):
    scale = min(w / img.width, h / img.height)
    out = img.resize((max(1, round(img.width * scale)), max(1, round(img.height * scale))), Image.LANCZOS)
    canvas = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    canvas.alpha_composite(out, ((w - out.width) // 2, (h - out.height) // 2))
    return canvas


# The colours a library name may state. Black-and-white art of a thing named in one of them takes that
# colour; a thing named black, white, grey or silver keeps the greys it is drawn in.
NAMED = {"red": (214, 52, 44), "orange": S.ORANGE, "yellow": (250, 212, 52), "green": S.LEAF,
         "blue": (70, 124, 214), "purple": S.PLUM, "pink": (240, 140, 184), "brown": (150, 96, 52),
         "gold": (232, 182, 44)}
GREYS = {"black", "white", "grey", "silver"}
_names = {}
# What every picture drawn through colourise depends on besides the code (build.py rebuilds on a change).
READS = [os.path.join(LISTS, "objects.txt")]


def colour_word(name):
    """The first colour a name states, or None."""
    for word in name.replace("-", " ").split():
        if word in NAMED or word in GREYS:
            return word
    return None


def library_name(num):
    if not _names:
        _names.update((int(r[0]), r[-1]) for r in read_list("objects.txt"))
    return _names.get(int(num), "")


def colourise(img, num):
    """Black-and-white art of library object num takes the colour its name states, else a warm palette
    colour drawn from the number: in line art the white parts become the colour and the lines stay
    dark; a dark shape becomes a coloured one (its ink outline comes later)."""
    a = np.asarray(img, dtype=np.float32) / 255.0
    rgb, alpha = a[:, :, :3], a[:, :, 3]
    sat = (rgb.max(axis=2) - rgb.min(axis=2))[alpha > 0.5]
    if sat.size == 0 or float((sat > 0.18).mean()) >= 0.1:
        return img
    word = colour_word(library_name(num))
    if word in GREYS:
        return img
    if word:
        colour = np.array(NAMED[word], dtype=np.float32) / 255.0
    else:
        colour = np.array(S.lighter(random.Random(num).choice(S.PALETTE), 0.25), dtype=np.float32) / 255.0
    lum = rgb.mean(axis=2, keepdims=True)
    if float(lum[alpha > 0.5].mean()) < 0.3:
        lum = 0.75 + 0.25 * lum / max(float(lum.max()), 1e-3)
    out = np.concatenate([lum * colour, alpha[:, :, None]], axis=2)
    return Image.fromarray((out * 255 + 0.5).astype(np.uint8), "RGBA")


def _grown(mask, size):
    img = Image.fromarray(mask.astype(np.uint8) * 255).filter(ImageFilter.MaxFilter(size))
    return np.asarray(img) > 127


def _pieces(mask):
    """Connected pieces of a mask (8-neighbours), as masks, at most 250 of them."""
    labels = Image.fromarray(mask.astype(np.uint8)).copy()    # 1: not yet in a piece
    out = []
    while len(out) < 250:
        todo = np.flatnonzero(np.asarray(labels) == 1)
        if not len(todo):
            break
        y, x = divmod(int(todo[0]), mask.shape[1])
        ImageDraw.floodfill(labels, (x, y), len(out) + 2)
        out.append(np.asarray(labels) == len(out) + 2)
    return out


def without_strays(img, solid=40, least=0.05):
    """The drawing without the stray marks some clip art carries beside it (a letter, dots, the specks of
    a faint guide line): pieces of its solid pixels (alpha above solid; pieces 2 px apart or closer count
    as one) under least times the largest piece, lying mostly outside the outline of the larger pieces.
    Details inside the outline stay."""
    a = np.array(img)
    pieces = _pieces(_grown(a[..., 3] > solid, 3))
    if len(pieces) < 2:
        return img
    mask = a[..., 3] > solid
    sizes = [int((p & mask).sum()) for p in pieces]
    big = [p for p, n in zip(pieces, sizes) if n >= least * max(sizes)]
    # The outline of the large pieces: their gaps closed, their holes filled (what a flood from the
    # border doesn't reach).
    body = _grown(np.any(big, axis=0), 7)
    pad = Image.fromarray(np.pad(body, 1).astype(np.uint8) * 255).copy()
    ImageDraw.floodfill(pad, (0, 0), 128)
    inside = (np.asarray(pad) != 128)[1:-1, 1:-1]
    changed = False
    for p, n in zip(pieces, sizes):
        if n < least * max(sizes) and (p & ~inside).sum() > 0.5 * p.sum():
            a[..., 3][p] = 0
            changed = True
    return Image.fromarray(a, "RGBA") if changed else img


def long_axis(art, limit):
    """The angle (degrees, as PIL turns) that lays a long thin drawing flat, or None when it isn't
    long and thin: the spread of its opaque pixels across their main axis is more than limit times
    the spread along it."""
    ys, xs = np.nonzero(np.asarray(art.getchannel("A")) > 40)
    if len(xs) < 10:
        return None
    values, vectors = np.linalg.eigh(np.cov(np.stack([xs, ys]).astype(np.float64)))
    if values[0] > limit * limit * values[1]:
        return None
    return math.degrees(math.atan2(vectors[1, 1], vectors[0, 1]))


def _trimmed(img):
    return img.crop(img.getchannel("A").point(lambda a: 255 if a > 8 else 0).getbbox())


def laid_down(art, kind, num):
    """A long thin drawing (of kind, library number num) turned to lie flat, its end to the left or the
    right by the number; None when the drawing isn't long and thin or the kind stands as drawn."""
    axis = None if kind in STANDS else long_axis(art, 0.45 if kind in LIES else 0.35)
    if axis is None:
        return None
    return _trimmed(art.rotate(axis + (0 if num % 2 else 180), resample=Image.BICUBIC, expand=True))


def propped(flat, num, angle):
    """A lying thing with one end propped up by angle degrees."""
    return _trimmed(flat.rotate(angle if num % 2 else -angle, resample=Image.BICUBIC, expand=True))


def silhouette(img):
    alpha = img.getchannel("A")
    sil = Image.new("RGBA", img.size, S.INK + (0,))
    sil.putalpha(alpha.point(lambda a: 255 if a > 100 else a * 2))
    return sil


def drawing(rel, num):
    """The object's drawing as its cards show it (the scenes draw it from the same picture)."""
    art = S.outlined(colourise(without_strays(C.render(rel, 2 * SCENE, 2 * SCENE, 8)), int(num)), 4)
    return art.crop(art.getchannel("A").getbbox() or (0, 0, art.width, art.height))


def card_art(art, kind, num):
    """The picture a card shows of an object's drawing: a long thin thing laid down and propped up."""
    flat = laid_down(art, kind, int(num))
    return fit(art if flat is None else propped(flat, int(num), CARD_LIFT), CARD_W - 6, CARD_H - 6)


def build(out, rows):
    for num, places, kind, rel, name in rows:
        art = drawing(rel, num)
        scene = fit(art, SCENE, SCENE)
        save_png(out, "objects/" + num, scene.crop(scene.getchannel("A").getbbox() or (0, 0, SCENE, SCENE)))
        card = card_art(art, kind, num)
        full = Image.new("RGBA", (CARD_W, CARD_H), (0, 0, 0, 0))
        full.alpha_composite(card, (3, 3))
        save_png(out, "scenes/cards/in_" + num, full)
        save_png(out, "scenes/cards/sn_" + num, silhouette(full))


def library(out, rows):
    lines = ['<?xml version="1.0"?>', "<objects>"]
    for num, places, kind, rel, name in rows:
        lines.append('<object id="%s" places="%s" kind="%s" label="dn_%s"/>' % (num, places, kind, num))
    lines.append("</objects>")
    save_text(out, "objects/library.xml", "\n".join(lines) + "\n")


def jobs():
    if not os.path.exists(os.path.join(LISTS, "objects.txt")):
        return []
    rows = [tuple(r) for r in read_list("objects.txt")]
    js = []
    for k in range(0, len(rows), CHUNK):
        part = tuple(rows[k:k + CHUNK])
        outs = []
        for num, *_ in part:
            outs += ["objects/%s.png" % num, "scenes/cards/in_%s.png" % num, "scenes/cards/sn_%s.png" % num]
        js.append(Job("objects/%03d" % (k // CHUNK), build, (part,), outs, sources=[C.source(r[3]) for r in part]))
    js.append(Job("objects/library", library, (tuple(rows),), ["objects/library.xml"],
                  inputs=[os.path.join(LISTS, "objects.txt")]))
    return js


build.weight = 3
