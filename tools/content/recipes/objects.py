"""The hidden-object library: each object as a scene picture, an image card and a silhouette card.

  objects/NNNN.png          the object at scene size (longest side 128), transparent
  scenes/cards/in_NNNN.png  its image card picture (76 x 110)
  scenes/cards/sn_NNNN.png  its silhouette card picture (76 x 110)
  objects/library.xml       number, places, kind and name label ("dn_NNNN" in the string table) of every object
"""
import os
import random

import numpy as np
from PIL import Image

from cb import clipart as C
from cb import style as S
from cb.core import Job, LISTS, read_list, save_png, save_text

CHUNK = 25
SCENE = 128
CARD_W, CARD_H = 76, 110


def fit(img, w, h):
    scale = min(w / img.width, h / img.height)
    out = img.resize((max(1, round(img.width * scale)), max(1, round(img.height * scale))), Image.LANCZOS)
    canvas = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    canvas.alpha_composite(out, ((w - out.width) // 2, (h - out.height) // 2))
    return canvas


def colourise(img, seed):
    """Black-and-white art takes a warm palette colour: in line art the white parts become the colour and
    the lines stay dark; a dark shape becomes a coloured one (its ink outline comes later)."""
    a = np.asarray(img, dtype=np.float32) / 255.0
    rgb, alpha = a[:, :, :3], a[:, :, 3]
    sat = (rgb.max(axis=2) - rgb.min(axis=2))[alpha > 0.5]
    if sat.size == 0 or float((sat > 0.18).mean()) >= 0.1:
        return img
    colour = np.array(S.lighter(random.Random(seed).choice(S.PALETTE), 0.25), dtype=np.float32) / 255.0
    lum = rgb.mean(axis=2, keepdims=True)
    if float(lum[alpha > 0.5].mean()) < 0.3:
        lum = 0.75 + 0.25 * lum / max(float(lum.max()), 1e-3)
    out = np.concatenate([lum * colour, alpha[:, :, None]], axis=2)
    return Image.fromarray((out * 255 + 0.5).astype(np.uint8), "RGBA")


def silhouette(img):
    alpha = img.getchannel("A")
    sil = Image.new("RGBA", img.size, S.INK + (0,))
    sil.putalpha(alpha.point(lambda a: 255 if a > 100 else a * 2))
    return sil


def build(out, rows):
    for num, places, kind, rel, name in rows:
        art = S.outlined(colourise(C.render(rel, 2 * SCENE, 2 * SCENE, 8), int(num)), 4)
        box = art.getchannel("A").getbbox() or (0, 0, art.width, art.height)
        art = art.crop(box)
        scene = fit(art, SCENE, SCENE)
        save_png(out, "objects/" + num, scene.crop(scene.getchannel("A").getbbox() or (0, 0, SCENE, SCENE)))
        card = fit(art, CARD_W - 6, CARD_H - 6)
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
