"""The pictures of the spot-the-difference and jigsaw puzzles, from the rows of
assets/scripts/puzzles/spotjigsaw_levels.lua.

  puzzles/spotdif_N/images/<picture>_left, _right   500 x 572: a level's place with objects; in each
                                                    difference area one of them is gone, recoloured,
                                                    moved or turned in one of the two pictures
  puzzles/spotdif_1/images/alpha_block2             64 x 64, transparent: the area of a TSpotDif_1 point
  puzzles/spotdif_1/images/counter                  the plaque under the count of differences found
  puzzles/spotdif_N/anim/anim_spot_pencil           a pencil circling a difference ("DoAnim")
  puzzles/jigsaw_N/images/<picture>_pK              piece K cut from the picture, tabs and all, with alpha
  puzzles/jigsaw_N/images/<picture>_full, _board    the whole picture, and its faint guide under the pieces

A build fails when a difference is too faint to see, the two pictures differ outside the areas, or
the ring round an area of the rows would cross the picture's frame."""
import math
import os
import random
import re

import cairo
import numpy as np
from PIL import Image

from cb import clipart as C
from cb import scenerules as R
from cb import style as S
from cb.core import Job, ROOT, save_png, save_text, seed_of
from recipes import scenes
from recipes.objects import colourise
from recipes.screens import anim_xml

LEVELS_FILE = os.path.normpath(os.path.join(ROOT, "..", "..", "assets", "scripts", "puzzles",
                                            "spotjigsaw_levels.lua"))
PIC_W, PIC_H = 500, 572
LEFT_X, RIGHT_X, PIC_Y = 6, 518, 8
MARKER = 64
# The seven points of TSpotDif_1 in the right half; their twins lie 512 to the left.
POINTS_1 = [(927, 81), (532, 185), (638, 187), (765, 208), (996, 223), (672, 538), (986, 393)]
# A difference must change this many pixels clearly (any channel by more than 48).
MIN_CHANGED = 260
# TSpotDif_1 keeps its pencil ring this far from its picture's edges (kRingReach of
# game/puzzles/families/spotjigsaw.h), moving it inward from a point nearer an edge; the difference
# lies inside the ring, within RING_INSIDE of its centre.
RING_REACH = 48
RING_INSIDE = 30
# The frame drawn round each picture (pixels).
FRAME = 3


# The rows file ---------------------------------------------------------------------------------

def _tokens(text):
    text = re.sub(r"--[^\n]*", "", text)
    return re.findall(r'"[^"]*"|-?\d+(?:\.\d+)?|[A-Za-z_]\w*|[{}=,]', text)


def read_levels(path=LEVELS_FILE):
    """SpotJigsawLevels as a dict: style -> row."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    start = text.index("SpotJigsawLevels")
    tok = _tokens(text[start:])
    return _table(tok, 2)[0]


def _table(tok, i):
    """A Lua table constructor at tok[i] == "{": a dict when it has keys, else a list."""
    assert tok[i] == "{", tok[i]
    items, keys = [], {}
    i += 1
    while tok[i] != "}":
        if tok[i + 1] == "=" and re.match(r"[A-Za-z_]", tok[i]):
            key = tok[i]
            v, i = _item(tok, i + 2)
            keys[key] = v
        else:
            v, i = _item(tok, i)
            items.append(v)
        if tok[i] == ",":
            i += 1
    return (keys if keys else items), i + 1


def _item(tok, i):
    t = tok[i]
    if t == "{":
        return _table(tok, i)
    if t.startswith('"'):
        return t[1:-1], i + 1
    return (float(t) if "." in t else int(t)), i + 1


def tab_of(cell):
    # JigsawTab of the rows file.
    return int(math.floor(cell * 0.22 + 0.5))


# Drawing helpers ---------------------------------------------------------------------------------

def place_picture(level, w, h):
    """The level's drawn place, cut to w x h (aspect kept, from the middle of the play area)."""
    pl = scenes.plan(level)
    rnd = random.Random(seed_of("scene-layout/%d" % level))
    img = scenes.paint(pl, rnd).image().convert("RGBA")
    area_h = R.BAR_Y
    cw = min(img.width, round(area_h * w / h))
    ch = round(cw * h / w)
    x0 = (img.width - cw) // 2
    y0 = max(0, area_h - ch)
    return img.crop((x0, y0, x0 + cw, y0 + ch)).resize((w, h), Image.LANCZOS)


def candidates(level, seed):
    """Library objects that suit the level's place, in a fixed shuffled order, one of each kind."""
    places = scenes.LEVELS[level][2]
    lib = R.library()
    suited = [lib[n] for n in sorted(lib) if any(p in lib[n]["places"] for p in places)]
    others = [lib[n] for n in sorted(lib) if not any(p in lib[n]["places"] for p in places)]
    rnd = random.Random(seed)
    rnd.shuffle(suited)
    rnd.shuffle(others)
    rows = suited + others
    seen, out = set(), []
    for r in rows:
        if r["kind"] in seen:
            continue
        seen.add(r["kind"])
        out.append(r)
    return out


def art(obj, w, h):
    """The object in the game's look (coloured, ink outline), fitted into w x h and trimmed."""
    img = S.outlined(colourise(C.render(obj["clipart"], 2 * w, 2 * h, 4), int(obj["num"])), 4)
    img = img.resize((max(1, w), max(1, h)), Image.LANCZOS)
    box = img.getchannel("A").getbbox()
    return img.crop(box) if box else img


def recolour(img, seed):
    """The same object in another colour: hues turned half way round, greys given a strong tint."""
    a = np.asarray(img, dtype=np.float32) / 255.0
    rgb, alpha = a[:, :, :3], a[:, :, 3:]
    mx, mn = rgb.max(axis=2), rgb.min(axis=2)
    grey = float(((mx - mn) > 0.15)[alpha[:, :, 0] > 0.5].mean() or 0) < 0.3
    if grey:
        colour = np.array(random.Random(seed).choice([S.TOMATO, S.TEAL, S.PLUM, S.LEAF]), np.float32) / 255.0
        lum = rgb.mean(axis=2, keepdims=True)
        out = np.clip(lum * 0.5 + colour * 0.7 * (lum > 0.25), 0, 1)
    else:
        # Swap the channels round: red things turn blue-green, green things red, and so on.
        out = np.stack([rgb[:, :, 2], rgb[:, :, 0], rgb[:, :, 1]], axis=2)
    res = np.concatenate([out, alpha], axis=2)
    return Image.fromarray((res * 255 + 0.5).astype(np.uint8), "RGBA")


def paste_centred(img, obj, cx, cy):
    img.alpha_composite(obj, (int(round(cx - obj.width / 2)), int(round(cy - obj.height / 2))))


def frame(img, width=FRAME):
    s, ctx = S.canvas(img.width, img.height)
    ctx.rectangle(width / 2, width / 2, img.width - width, img.height - width)
    ctx.set_source_rgba(*S.rgb(S.INK))
    ctx.set_line_width(width)
    ctx.stroke()
    out = img.copy()
    out.alpha_composite(S.to_pil(s))
    return out


# Spot the difference ----------------------------------------------------------------------------

def spot_areas(row):
    """(name, box, change) per difference, boxes in picture pixels (x0, y0, x1, y1)."""
    if "differences" not in row:
        out = []
        for k, (x, y) in enumerate(POINTS_1):
            lx, ly = x - RIGHT_X, y - PIC_Y
            cx, cy = min(max(lx, RING_REACH), PIC_W - RING_REACH), min(max(ly, RING_REACH), PIC_H - RING_REACH)
            box = (max(4, lx - MARKER // 2 + 4, cx - RING_INSIDE), max(4, ly - MARKER // 2 + 4, cy - RING_INSIDE),
                   min(PIC_W - 4, lx + MARKER // 2 - 4, cx + RING_INSIDE),
                   min(PIC_H - 4, ly + MARKER // 2 - 4, cy + RING_INSIDE))
            out.append(("p%d" % (k + 1), box, row["changes"][k]))
        return out
    return [(n, (x - LEFT_X + 3, y - PIC_Y + 3, x - LEFT_X + w - 3, y - PIC_Y + h - 3), change)
            for n, x, y, w, h, change in row["differences"]]


def check_rings(style, row):
    """The ring round each area of the rows (centred on it) stays inside the picture's frame."""
    pencil = PENCILS[row["folder"]]
    reach_x, reach_y = pencil["r"][0] + PENCIL_EDGE, pencil["r"][1] + PENCIL_EDGE
    for name, x, y, w, h, change in row.get("differences", []):
        cx, cy = x - LEFT_X + w / 2, y - PIC_Y + h / 2
        if not (FRAME + reach_x <= cx <= PIC_W - FRAME - reach_x and FRAME + reach_y <= cy <= PIC_H - FRAME - reach_y):
            raise ValueError("%s: the ring round %s at (%d, %d) would cross the picture's frame" % (style, name, x, y))


def spot_pair(row, style):
    check_rings(style, row)
    level = row["place"]
    left = place_picture(level, PIC_W, PIC_H)
    right = left.copy()
    objs = candidates(level, seed_of("spot/" + style))
    rnd = random.Random(seed_of("spot-layout/" + style))
    areas = spot_areas(row)
    chosen = {}
    used = 0
    for k, (name, box, change) in enumerate(areas):
        bw, bh = box[2] - box[0], box[3] - box[1]
        cx, cy = (box[0] + box[2]) / 2, (box[1] + box[3]) / 2
        on_right = k % 2 == 0
        while True:
            if name in chosen:
                obj = chosen[name]
            else:
                obj = objs[used]
                used += 1
            size = (round(bw * 0.62), round(bh * 0.62)) if change == "moved" else (bw, bh)
            a = art(obj, *size)
            before, after = left.copy(), right.copy()
            if change == "moved":
                # To the area's opposite corners.
                dx, dy = (bw - a.width) / 2, (bh - a.height) / 2
                paste_centred(before, a, cx - dx, cy - dy)
                paste_centred(after, a, cx + dx, cy + dy)
            else:
                paste_centred(before, a, cx, cy)
                if change == "colour":
                    paste_centred(after, recolour(a, seed_of(name + style)), cx, cy)
                elif change == "turned":
                    paste_centred(after, a.transpose(Image.FLIP_TOP_BOTTOM), cx, cy)
                elif change != "gone":
                    raise ValueError("%s: unknown change %r" % (style, change))
            if not on_right:
                before, after = after, before
            if name in chosen or changed_pixels(before, after, box) >= MIN_CHANGED:
                chosen[name] = obj
                left, right = before, after
                break
            if used >= len(objs):
                raise ValueError("%s: no object shows the change %r at %s" % (style, change, name))
    # Objects only for show, the same in both pictures, clear of every area.
    taken = [a[1] for a in areas]
    tries = 0
    extra = 0
    while extra < 7 and tries < 200 and used < len(objs):
        tries += 1
        w = rnd.randrange(56, 96)
        x, y = rnd.randrange(10, PIC_W - 10 - w), rnd.randrange(60, PIC_H - 10 - w)
        box = (x, y, x + w, y + w)
        if any(overlaps(box, t, 10) for t in taken):
            continue
        a = art(objs[used], w, w)
        used += 1
        paste_centred(left, a, x + w / 2, y + w / 2)
        paste_centred(right, a, x + w / 2, y + w / 2)
        taken.append(box)
        extra += 1
    left, right = frame(left), frame(right)
    check_pair(style, left, right, [a[1] for a in areas])
    return left, right


def overlaps(a, b, margin=0):
    return not (a[2] + margin <= b[0] or b[2] + margin <= a[0] or a[3] + margin <= b[1] or b[3] + margin <= a[1])


def changed_mask(a, b):
    d = np.abs(np.asarray(a, np.int16)[:, :, :3] - np.asarray(b, np.int16)[:, :, :3]).max(axis=2)
    return d > 48


def changed_pixels(a, b, box):
    m = changed_mask(a, b)
    return int(m[box[1]:box[3], box[0]:box[2]].sum())


def check_pair(style, left, right, boxes):
    """Every area changes clearly; nothing changes outside the areas (their border of 3 pixels aside)."""
    m = changed_mask(left, right)
    inside = np.zeros(m.shape, bool)
    for box in boxes:
        inside[max(0, box[1] - 3):box[3] + 3, max(0, box[0] - 3):box[2] + 3] = True
        n = int(m[box[1]:box[3], box[0]:box[2]].sum())
        if n < MIN_CHANGED:
            raise ValueError("%s: the difference at %s changes only %d pixels" % (style, box, n))
    stray = int((m & ~inside).sum())
    if stray:
        raise ValueError("%s: the pictures differ in %d pixels outside the areas" % (style, stray))


def spot_job(out, style, row):
    left, right = spot_pair(row, style)
    base = "puzzles/" + row["folder"] + "/images/" + row["picture"]
    save_png(out, base + "_left", left.convert("RGB"))
    save_png(out, base + "_right", right.convert("RGB"))


def marker(out):
    save_png(out, "puzzles/spotdif_1/images/alpha_block2", Image.new("RGBA", (MARKER, MARKER), (0, 0, 0, 0)))


def counter(out):
    s, ctx = S.canvas(380, 50)
    S.round_rect(ctx, 3, 3, 374, 44, 20)
    ctx.set_source(S.vgrad(ctx, 3, 47, S.lighter(S.SAND, 0.45), S.SAND))
    ctx.fill_preserve()
    ctx.set_source_rgba(*S.rgb(S.INK))
    ctx.set_line_width(3)
    ctx.stroke()
    save_png(out, "puzzles/spotdif_1/images/counter", S.to_pil(s))


# The pencil: the ring around a difference drawn in 10 steps, then the ring alone. `centre` is the
# ring's middle in the frame, `reg` the frame's registration point (where the puzzle puts it).
PENCILS = {
    "spotdif_1": dict(w=150, h=160, centre=(62, 92), r=(40, 37), reg=(72, 72)),
    "spotdif_2": dict(w=170, h=170, centre=(75, 102), r=(52, 48), reg=(75, 102)),
    "spotdif_3": dict(w=170, h=170, centre=(75, 102), r=(52, 48), reg=(75, 102)),
}
PENCIL_STEPS = 10
# Half the width of the ring's white edge: how far it reaches past its radius.
PENCIL_EDGE = 4


def pencil_frame(spec, progress, with_pencil):
    s, ctx = S.canvas(spec["w"], spec["h"])
    (cx, cy), (rx, ry) = spec["centre"], spec["r"]
    start = -2.2
    end = start + 2 * math.pi * 1.08 * progress
    for width, colour, alpha in ((2 * PENCIL_EDGE, S.WHITE, 0.7), (5, S.TOMATO, 1.0)):
        ctx.save()
        ctx.translate(cx, cy)
        ctx.scale(rx, ry)
        ctx.new_path()
        if progress > 0:
            ctx.arc(0, 0, 1, start, end)
        ctx.restore()
        ctx.set_source_rgba(*S.rgb(colour, alpha))
        ctx.set_line_width(width)
        ctx.set_line_cap(cairo.LINE_CAP_ROUND)
        ctx.stroke()
    if with_pencil:
        tx, ty = cx + rx * math.cos(end), cy + ry * math.sin(end)
        ctx.save()
        ctx.translate(tx, ty)
        ctx.rotate(-0.9)
        # Tip, wooden cone, yellow body, eraser: pointing down-left from its tip.
        ctx.move_to(0, 0)
        ctx.line_to(12, -6)
        ctx.line_to(12, 6)
        ctx.close_path()
        scenes.fill_stroke(ctx, S.lighter(S.SAND, 0.3), line=1.5)
        ctx.move_to(0, 0)
        ctx.line_to(4, -2)
        ctx.line_to(4, 2)
        ctx.close_path()
        scenes.fill_stroke(ctx, S.INK, line=1)
        ctx.rectangle(12, -6, 40, 12)
        scenes.fill_stroke(ctx, S.BUTTER, line=1.5)
        ctx.rectangle(52, -6, 9, 12)
        scenes.fill_stroke(ctx, S.BERRY, line=1.5)
        ctx.restore()
    return S.to_pil(s)


# Frames a row of the pencil's sheet: the engine refuses pictures wider or taller than 1024 once
# rounded up to powers of two.
PENCIL_COLS = 6


def pencil(out, variant):
    spec = PENCILS[variant]
    w, h = spec["w"], spec["h"]
    frames = [pencil_frame(spec, k / PENCIL_STEPS, True) for k in range(PENCIL_STEPS + 1)]
    frames.append(pencil_frame(spec, 1.0, False))
    rows = (len(frames) + PENCIL_COLS - 1) // PENCIL_COLS
    sheet = Image.new("RGBA", (w * PENCIL_COLS, h * rows), (0, 0, 0, 0))
    places = [((k % PENCIL_COLS) * w, (k // PENCIL_COLS) * h) for k in range(len(frames))]
    for f, at in zip(frames, places):
        sheet.alpha_composite(f, at)
    assert sheet.width <= 1024 and sheet.height <= 1024
    name = "puzzles/%s/anim/anim_spot_pencil" % variant
    save_png(out, name, sheet)
    xml = anim_xml("anim_spot_pencil", "anim_spot_pencil.png", len(frames), w, h, spec["reg"][0], spec["reg"][1], 45)
    # anim_xml lays the frames in one row: move each to its place in the grid.
    xml = xml.replace('w="%d" h="%d"/>' % (w * len(frames), h), 'w="%d" h="%d"/>' % (sheet.width, sheet.height), 1)
    for k, (x, y) in enumerate(places):
        xml = xml.replace('<frame name="f%d" x="%d" y="0"' % (k, k * w), '<frame name="f%d" x="%d" y="%d"' % (k, x, y))
    save_text(out, name + ".xml", xml)


# Jigsaw --------------------------------------------------------------------------------------------

def jigsaw_picture(row, style):
    w, h = row["cols"] * row["cell"], row["rows"] * row["cell"]
    img = place_picture(row["place"], w, h)
    objs = candidates(row["place"], seed_of("jigsaw/" + style))
    rnd = random.Random(seed_of("jigsaw-layout/" + style))
    taken = []
    k = 0
    while len(taken) < 5 and k < len(objs):
        size = rnd.randrange(row["cell"] * 6 // 10, row["cell"])
        x, y = rnd.randrange(8, w - 8 - size), rnd.randrange(h // 3, h - 8 - size)
        box = (x, y, x + size, y + size)
        if any(overlaps(box, t, 6) for t in taken):
            continue
        paste_centred(img, art(objs[k], size, size), x + size / 2, y + size / 2)
        taken.append(box)
        k += 1
    return img


def edges(row, style):
    """Tab directions: right[r][c] of the edge right of cell (r, c), down[r][c] below it (1 out of the cell)."""
    rnd = random.Random(seed_of("jigsaw-edges/" + style))
    right = [[rnd.choice((-1, 1)) for _ in range(row["cols"] - 1)] for _ in range(row["rows"])]
    down = [[rnd.choice((-1, 1)) for _ in range(row["cols"])] for _ in range(row["rows"] - 1)]
    return right, down


def piece_sides(row, right, down, r, c):
    """Top, right, bottom, left: 1 tab out, -1 tab in, 0 flat."""
    top = -down[r - 1][c] if r > 0 else 0
    rt = right[r][c] if c < row["cols"] - 1 else 0
    bottom = down[r][c] if r < row["rows"] - 1 else 0
    lf = -right[r][c - 1] if c > 0 else 0
    return top, rt, bottom, lf


def outline(ctx, x, y, cell, tab, sides):
    """The piece's outline, clockwise from its cell's top-left corner (x, y)."""
    corners = [(x, y), (x + cell, y), (x + cell, y + cell), (x, y + cell)]
    normals = [(0, -1), (1, 0), (0, 1), (-1, 0)]
    ctx.move_to(*corners[0])
    r = tab * 0.52
    neck = r * 0.62
    for k in range(4):
        p0, p1 = corners[k], corners[(k + 1) % 4]
        s = sides[k]
        if s:
            d = ((p1[0] - p0[0]) / cell, (p1[1] - p0[1]) / cell)
            n = (normals[k][0] * s, normals[k][1] * s)
            mid = ((p0[0] + p1[0]) / 2, (p0[1] + p1[1]) / 2)
            c = (mid[0] + n[0] * (tab - r), mid[1] + n[1] * (tab - r))
            ta = math.atan2(-(tab - r), -neck)
            tb = math.atan2(-(tab - r), neck) - 2 * math.pi
            ctx.line_to(mid[0] - d[0] * neck, mid[1] - d[1] * neck)
            steps = 28
            for i in range(steps + 1):
                t = ta + (tb - ta) * i / steps
                ctx.line_to(c[0] + r * (math.cos(t) * d[0] + math.sin(t) * n[0]),
                            c[1] + r * (math.cos(t) * d[1] + math.sin(t) * n[1]))
            ctx.line_to(mid[0] + d[0] * neck, mid[1] + d[1] * neck)
        ctx.line_to(*p1)
    ctx.close_path()


def surface_of(img):
    a = np.asarray(img.convert("RGBA"), np.uint8)
    bgra = np.ascontiguousarray(a[:, :, [2, 1, 0, 3]])
    return cairo.ImageSurface.create_for_data(bytearray(bgra.tobytes()), cairo.FORMAT_ARGB32, img.width, img.height)


def jigsaw_job(out, style, row):
    picture = jigsaw_picture(row, style)
    cell, tab = row["cell"], tab_of(row["cell"])
    base = "puzzles/" + row["folder"] + "/images/" + row["picture"]
    right, down = edges(row, style)
    source = surface_of(picture)
    size = cell + 2 * tab
    k = 0
    guide_s, guide = S.canvas(picture.width, picture.height)
    for r in range(row["rows"]):
        for c in range(row["cols"]):
            k += 1
            sides = piece_sides(row, right, down, r, c)
            s, ctx = S.canvas(size, size)
            outline(ctx, tab, tab, cell, tab, sides)
            ctx.set_source_surface(source, tab - c * cell, tab - r * cell)
            ctx.fill_preserve()
            # A light rim inside a dark edge: each piece stands apart from the ones below it.
            ctx.set_source_rgba(1, 1, 1, 0.55)
            ctx.set_line_width(3)
            ctx.stroke_preserve()
            ctx.set_source_rgba(*S.rgb(S.INK, 0.9))
            ctx.set_line_width(1.2)
            ctx.stroke()
            save_png(out, "%s_p%d" % (base, k), S.to_pil(s))
            outline(guide, c * cell, r * cell, cell, tab, sides)
    # The guide: the picture faded into the cream of the paper, every piece's outline drawn in.
    faded = Image.blend(picture.convert("RGB"), Image.new("RGB", picture.size, S.CREAM), 0.72).convert("RGBA")
    guide.set_source_rgba(*S.rgb(S.INK, 0.35))
    guide.set_line_width(1.5)
    guide.stroke()
    faded.alpha_composite(S.to_pil(guide_s))
    save_png(out, base + "_board", frame(faded, 4).convert("RGB"))
    save_png(out, base + "_full", frame(picture, 4).convert("RGB"))


def jigsaw_outputs(row):
    base = "puzzles/" + row["folder"] + "/images/" + row["picture"]
    n = row["rows"] * row["cols"]
    return ["%s_p%d.png" % (base, k + 1) for k in range(n)] + [base + "_board.png", base + "_full.png"]


def sources_for(level, seed):
    return [C.source(o["clipart"]) for o in candidates(level, seed)[:40]]


def jobs():
    rows = read_levels()
    js = [Job("puzzle_spotjigsaw/marker", marker, (), ["puzzles/spotdif_1/images/alpha_block2.png"]),
          Job("puzzle_spotjigsaw/counter", counter, (), ["puzzles/spotdif_1/images/counter.png"])]
    for variant in sorted(PENCILS):
        name = "puzzles/%s/anim/anim_spot_pencil" % variant
        js.append(Job("puzzle_spotjigsaw/pencil_" + variant, pencil, (variant,), [name + ".png", name + ".xml"]))
    for style in sorted(rows):
        row = rows[style]
        base = "puzzles/" + row["folder"] + "/images/" + row["picture"]
        if style.startswith("spot_"):
            js.append(Job("puzzle_spotjigsaw/" + style, spot_job, (style, row), [base + "_left.png", base + "_right.png"],
                          sources=sources_for(row["place"], seed_of("spot/" + style)), inputs=[LEVELS_FILE]))
        else:
            js.append(Job("puzzle_spotjigsaw/" + style, jigsaw_job, (style, row), jigsaw_outputs(row),
                          sources=sources_for(row["place"], seed_of("jigsaw/" + style)), inputs=[LEVELS_FILE]))
    return js


spot_job.weight = 3
jigsaw_job.weight = 3
