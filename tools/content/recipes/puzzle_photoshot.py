"""The photo-shot puzzles' pictures (puzzles/pictureshot_1..5): the camera's viewfinder, the photo
frame, flash, burned photo and miss plaque, and per variant the scene, the figures that peek out
(subjects, decoys, cut-outs) and the foreground that hides them (the mask).

The figures' paths are the ones the puzzle classes use; each mask is built from them: every figure
sits behind a piece of scenery at its hiding place, and the build checks that every subject still
shows enough of itself at its peak. Each variant also gets "layout.txt" for the end-to-end solver:
one row per subject state, "state N aim X Y colour RRGGBB", the point to shoot and the colour the
subject shows there at its peak, and "park X Y", where the pointer rests without hiding any aim
point behind the viewfinder."""
import math
import random

from PIL import Image, ImageDraw, ImageFilter

from cb import clipart as C
from cb import style as S
from cb.core import Job, save_png, save_text, seed_of
from recipes import screens

W, H, PLAY_H = 1024, 768, 640
MAX_SIDE = 1024
P1 = "puzzles/pictureshot_1/images/"
CAMERA = (196, 204)

# Clip art of the figures (openclipart-svg).
ART = {
    "bride": "people/bride1_jarno_vasamaa_01.svg",
    "groom": "people/groom1_jarno_vasamaa_01.svg",
    "guest": "people/woman_01.svg",
    "model1": "people/woman_fashion_01_gerald__01.svg",
    "model2": "people/woman_fashion_02_gerald__01.svg",
    "model3": "people/woman_police_01_gerald_g_01.svg",
    "model4": "people/woman_nurse_gerald_g._01.svg",
    "model5": "people/ballerina_architetto_fra_01.svg",
    "baby1": "people/baby_anthony_liekens_01.svg",
    "baby2": "people/my_lovely_baby_enrique_m_01.svg",
    "baby3": "people/my_lovely_baby_enrique_m_02.svg",
    "boy": "people/kid_01.svg",
    "kid1": "people/io_bambina_architetto_fr_01.svg",
    "kid2": "people/chibi_character_rick_.svg",
    "kid3": "people/a_boy_plays_soccer_01.svg",
    "kid4": "people/pattinatrice_architetto__01.svg",
    "kid5": "people/fitness_architetto_franc_01.svg",
    "fight1": "people/water_fight__ganson.svg",
    "fight2": "people/water_fight_ganson1.svg",
    "man": "people/man_01.svg",
    "woman": "people/woman_01.svg",
    "nurse": "people/woman_nurse_gerald_g._01.svg",
}
SOURCES = sorted({C.source(rel) for rel in ART.values()})


# ---- drawing helpers ---------------------------------------------------------------------------

def person(key, w, h, mirror=False):
    img = S.outlined(C.render(ART[key], w, h, 2), 2)
    return img.transpose(Image.FLIP_LEFT_RIGHT) if mirror else img


def cutout(img, tint):
    """A look-alike: the figure's shape as a flat cut-out in one colour, shaded by the original."""
    grey = img.convert("L").point(lambda v: 150 + v * 105 // 255)
    base = Image.new("RGBA", img.size, tint + (255,))
    shade = Image.merge("RGBA", [grey.point(lambda v, c=c: v * c // 255) for c in tint] + [img.getchannel("A")])
    base.putalpha(img.getchannel("A"))
    return S.outlined(Image.blend(base, shade, 0.6), 2, S.darker(tint, 0.55))


def rr(ctx, box, r, colour, line=3.0, rim=True):
    x, y, w, h = box
    S.round_rect(ctx, x, y, w, h, r)
    ctx.set_source(S.vgrad(ctx, y, y + h, S.lighter(colour, 0.15), S.darker(colour, 0.2)))
    ctx.fill_preserve()
    ctx.set_source_rgba(*S.rgb(S.INK))
    ctx.set_line_width(line)
    ctx.stroke()
    if rim:
        S.round_rect(ctx, x + 6, y + 5, w - 12, 8, 4)
        ctx.set_source_rgba(*S.rgb(S.lighter(colour, 0.45), 0.8))
        ctx.fill()


def hedge_top(ctx, box, colour, rnd):
    """Leafy bumps along the top edge of a box, inside it."""
    x, y, w, h = box
    n = max(2, int(w // 34))
    for i in range(n):
        cx = x + (i + 0.5) * w / n
        r = w / n * 0.62
        ctx.arc(cx, y + r * 0.9, r, 0, 2 * math.pi)
        ctx.set_source_rgba(*S.rgb(S.lighter(colour, 0.1 + 0.1 * rnd.random())))
        ctx.fill_preserve()
        ctx.set_source_rgba(*S.rgb(S.INK, 0.7))
        ctx.set_line_width(2)
        ctx.stroke()


# ---- the shared pictures -----------------------------------------------------------------------

def camera():
    """The viewfinder: corner brackets, a centre cross and a thin frame; see-through inside."""
    w, h = CAMERA
    s, ctx = S.canvas(w, h)
    ctx.set_line_width(5)
    for colour, width in ((S.INK, 9), (S.CREAM, 5)):
        ctx.set_source_rgba(*S.rgb(colour))
        ctx.set_line_width(width)
        for (x, y, dx, dy) in ((8, 8, 1, 1), (w - 8, 8, -1, 1), (8, h - 8, 1, -1), (w - 8, h - 8, -1, -1)):
            ctx.move_to(x, y + dy * 40)
            ctx.line_to(x, y)
            ctx.line_to(x + dx * 40, y)
            ctx.stroke()
        for (x0, y0, x1, y1) in ((w / 2 - 14, h / 2, w / 2 - 5, h / 2), (w / 2 + 5, h / 2, w / 2 + 14, h / 2),
                                 (w / 2, h / 2 - 14, w / 2, h / 2 - 5), (w / 2, h / 2 + 5, w / 2, h / 2 + 14)):
            ctx.move_to(x0, y0)
            ctx.line_to(x1, y1)
            ctx.stroke()
    S.round_rect(ctx, 11, 11, w - 22, h - 22, 10)
    ctx.set_source_rgba(*S.rgb(S.CREAM, 0.55))
    ctx.set_line_width(1.5)
    ctx.stroke()
    # A red dot: recording.
    ctx.arc(w - 30, 28, 6, 0, 2 * math.pi)
    ctx.set_source_rgba(*S.rgb(S.TOMATO))
    ctx.fill()
    return S.to_pil(s)


def photo_frame():
    """A 256 x 256 instant photo: a cream card whose window (42, 30, 174 x 181) holds the picture."""
    s, ctx = S.canvas(256, 256)
    S.round_rect(ctx, 30, 18, 198, 232, 6)
    ctx.set_source_rgba(*S.rgb(S.INK, 0.35))
    ctx.fill()
    S.round_rect(ctx, 26, 14, 198, 232, 6)
    ctx.set_source(S.vgrad(ctx, 14, 246, S.WHITE, S.CREAM))
    ctx.fill_preserve()
    ctx.set_source_rgba(*S.rgb(S.INK))
    ctx.set_line_width(2.5)
    ctx.stroke()
    ctx.rectangle(42, 30, 174, 181)
    ctx.set_source_rgba(*S.rgb(S.darker(S.SAND, 0.3)))
    ctx.fill()
    return S.to_pil(s)


def flash():
    s, ctx = S.canvas(W, PLAY_H)
    ctx.rectangle(0, 0, W, PLAY_H)
    ctx.set_source_rgba(1, 0.97, 0.9, 0.85)
    ctx.fill()
    return S.to_pil(s)


def burned():
    """Laid over a missed photo: scorched edges and a dark smudge, see-through in the middle."""
    rnd = random.Random(seed_of("burned_photo"))
    img = Image.new("RGBA", (256, 256), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    for _ in range(160):
        edge = rnd.randrange(4)
        t = rnd.uniform(26, 224)
        x, y = [(t, 16), (t, 244), (28, t), (222, t)][edge]
        r = rnd.uniform(6, 22)
        c = rnd.choice([(40, 24, 14), (70, 40, 20), (20, 14, 10)])
        d.ellipse((x - r, y - r, x + r, y + r), fill=c + (rnd.randrange(120, 220),))
    for _ in range(30):
        x, y, r = rnd.uniform(60, 190), rnd.uniform(60, 200), rnd.uniform(10, 30)
        d.ellipse((x - r, y - r, x + r, y + r), fill=(30, 20, 12, rnd.randrange(40, 110)))
    return img.filter(ImageFilter.GaussianBlur(2.5))


def misstag():
    s, ctx = S.canvas(240, 84)
    S.panel(ctx, 6, 6, 226, 70, S.TOMATO, r=20, line=4, shadow=5)
    return S.to_pil(s)


# ---- the variants ------------------------------------------------------------------------------

class Path:
    """One run of a figure: its picture, hiding place and peak (centres), and whether it counts."""

    def __init__(self, image, home, peak, subject, state=None):
        self.image, self.home, self.peak, self.subject, self.state = image, home, peak, subject, state


def corner_path(pictures, image, frm, to, subject, state=None):
    w, h = pictures[image].size
    return Path(image, (frm[0] + w / 2, frm[1] + h / 2), (to[0] + w / 2, to[1] + h / 2), subject, state)


def box_of(pictures, image, centre, grow=0):
    w, h = pictures[image].size
    return (centre[0] - w / 2 - grow, centre[1] - h / 2 - grow, w + 2 * grow, h + 2 * grow)


def overlaps(a, b):
    return a[0] < b[0] + b[2] and b[0] < a[0] + a[2] and a[1] < b[1] + b[3] and b[1] < a[1] + a[3]


def occluders(pictures, paths):
    """A box over each hiding place, grown down toward the floor until it would hide another
    figure's peak."""
    peaks = [(p, box_of(pictures, p.image, p.peak)) for p in paths]
    boxes = []
    for p in paths:
        x, y, w, h = box_of(pictures, p.image, p.home, 5)
        while y + h < PLAY_H + 8:
            grown = (x, y, w, h + 4)
            if any(q is not p and overlaps(grown, pb) and not overlaps(grown, box_of(pictures, q.image, q.home))
                   for q, pb in peaks):
                break
            h += 4
        boxes.append([x, y, w, h])
    return sorted(boxes, key=lambda b: (b[1], b[0]))


def skyline(boxes, ground):
    """Top of the foreground row at each column: the boxes that stand on the floor, else the low
    ground row; a column never rises above the boxes it holds."""
    tops = []
    for x in range(W):
        held = [b[1] for b in boxes if b[1] + b[3] >= PLAY_H and b[0] <= x < b[0] + b[2]]
        tops.append(min(held) if held else ground)
    return tops


def paint_mask(boxes, size, at, kind, colour, seed, ground=600):
    """The foreground, on a canvas of `size` centred at `at`: one row along the floor whose top
    follows the hiding places that stand on it, and a bush or crate for each one that floats."""
    mw, mh = size
    ox, oy = at[0] - mw / 2, at[1] - mh / 2
    rnd = random.Random(seed)
    s, ctx = S.canvas(mw, mh)
    tops = skyline(boxes, ground)
    ctx.move_to(0 - ox, PLAY_H + 40 - oy)
    for x in range(W):
        ctx.line_to(x - ox, tops[x] - oy)
    ctx.line_to(W - ox, PLAY_H + 40 - oy)
    ctx.close_path()
    ctx.set_source(S.vgrad(ctx, min(tops) - oy, PLAY_H - oy, S.lighter(colour, 0.1), S.darker(colour, 0.3)))
    ctx.fill_preserve()
    ctx.set_source_rgba(*S.rgb(S.INK))
    ctx.set_line_width(3)
    ctx.stroke()
    # Texture inside the row: leaves, folds or planks, kept below its top.
    for k in range(260):
        x = rnd.uniform(0, W)
        top = tops[min(W - 1, int(x))]
        y = rnd.uniform(top + 14, PLAY_H)
        if kind == "hedge":
            ctx.arc(x - ox, y - oy, rnd.uniform(5, 10), 0, 2 * math.pi)
            ctx.set_source_rgba(*S.rgb(S.lighter(colour, 0.25), 0.5))
            ctx.fill()
        elif kind == "curtain" and k % 4 == 0:
            ctx.move_to(x - ox, top + 10 - oy)
            ctx.line_to(x - ox, PLAY_H - oy)
            ctx.set_source_rgba(*S.rgb(S.darker(colour, 0.35), 0.5))
            ctx.set_line_width(3)
            ctx.stroke()
        elif kind == "box" and k % 5 == 0:
            ctx.move_to(x - 30 - ox, y - oy)
            ctx.line_to(x + 30 - ox, y - oy)
            ctx.set_source_rgba(*S.rgb(S.darker(colour, 0.35), 0.5))
            ctx.set_line_width(2)
            ctx.stroke()
    for (x, y, w, h) in boxes:
        if y + h >= PLAY_H:
            continue
        box = (x - ox, y - oy, w, h)
        c = S.mix(colour, S.PALETTE[rnd.randrange(len(S.PALETTE))], 0.2)
        if kind == "hedge":
            rr(ctx, box, min(w, h) / 3, c, rim=False)
            for _ in range(int(w * h / 500)):
                ctx.arc(box[0] + rnd.uniform(10, w - 10), box[1] + rnd.uniform(10, h - 10), rnd.uniform(5, 9), 0,
                        2 * math.pi)
                ctx.set_source_rgba(*S.rgb(S.lighter(c, 0.25), 0.5))
                ctx.fill()
        else:
            rr(ctx, box, 12, c)
    return S.to_pil(s), (ox, oy)


def mask_alpha_at(mask, origin, x, y):
    mx, my = int(round(x - origin[0])), int(round(y - origin[1]))
    if 0 <= mx < mask.width and 0 <= my < mask.height:
        return mask.getpixel((mx, my))[3]
    return 0


def aim(pictures, path, mask, origin):
    """The point to shoot a subject at its peak and its colour there: a visible pixel of the figure
    whose colour holds along the way back (so it reads the same a little before and after the
    peak) and that the figure keeps covering longest as it sinks back."""
    img = pictures[path.image]
    w, h = img.size
    left, top = path.peak[0] - w / 2, path.peak[1] - h / 2
    dx, dy = path.home[0] - path.peak[0], path.home[1] - path.peak[1]
    dist = math.hypot(dx, dy) or 1.0
    ux, uy = dx / dist, dy / dist
    px = img.load()
    best, visible, total = None, 0, 0
    for iy in range(2, h - 2, 2):
        for ix in range(2, w - 2, 2):
            if px[ix, iy][3] < 250:
                continue
            total += 1
            sx, sy = left + ix, top + iy
            if not (4 <= sx < W - 4 and 4 <= sy < PLAY_H - 4) or mask_alpha_at(mask, origin, sx, sy) > 0:
                continue
            visible += 1
            c0 = px[ix, iy]
            run = 0
            for t in range(1, 40):
                jx, jy = int(ix - ux * t), int(iy - uy * t)
                if not (0 <= jx < w and 0 <= jy < h) or px[jx, jy][3] < 250:
                    break
                if max(abs(px[jx, jy][k] - c0[k]) for k in range(3)) > 12:
                    break
                run = t
            cover = 0
            for t in range(1, int(dist)):
                jx, jy = int(ix - ux * t), int(iy - uy * t)
                if not (0 <= jx < w and 0 <= jy < h) or px[jx, jy][3] < 128:
                    break
                cover = t
            score = min(run, 24) * 4 + min(cover, 60)
            if best is None or score > best[0]:
                best = (score, int(sx), int(sy), c0)
    return best, (visible / total if total else 0.0)


def check_and_layout(name, pictures, paths, mask, origin):
    rows, aims = [], []
    for p in paths:
        if not p.subject:
            continue
        best, seen = aim(pictures, p, mask, origin)
        if best is None or seen < 0.12:
            raise ValueError("%s: %s shows too little at its peak (%.0f%%)" % (name, p.state, seen * 100))
        _, x, y, c = best
        aims.append((x, y))
        rows.append("state %s aim %d %d colour %02X%02X%02X" % (p.state, x, y, c[0], c[1], c[2]))
    # The resting pointer: the viewfinder's brackets and the hand must leave every aim point free.
    park = None
    cw, ch = CAMERA
    for y in range(PLAY_H - ch // 2 - 1, ch // 2, -8):
        for x in range(cw // 2 + 140, W - cw // 2, 8):
            if all(abs(ax - x) > cw / 2 + 6 or abs(ay - y) > ch / 2 + 6 for ax, ay in aims):
                park = (x, y)
                break
        if park:
            break
    if park is None:
        raise ValueError("%s: no resting place for the pointer" % name)
    rows.append("park %d %d" % park)
    return "\n".join(rows) + "\n"


def render_variant(out, folder, pictures, paths, mask_size, mask_at, kind, colour, background):
    mask, origin = paint_mask(occluders(pictures, paths), mask_size, mask_at, kind, colour, seed_of(folder))
    # The game loads no picture wider or taller than 1024 pixels: the scenery is painted into the
    # background too, and the mask keeps the part about its centre that holds the hiding places.
    ox, oy = int(origin[0]), int(origin[1])
    background.alpha_composite(mask, (max(ox, 0), max(oy, 0)), (max(-ox, 0), max(-oy, 0)))
    cw, ch = min(mask.width, MAX_SIDE), min(mask.height, MAX_SIDE)
    cx, cy = (mask.width - cw) // 2, (mask.height - ch) // 2
    mask = mask.crop((cx, cy, cx + cw, cy + ch))
    origin = (origin[0] + cx, origin[1] + cy)
    for p in paths:
        x, y, w, h = box_of(pictures, p.image, p.home)
        if max(x, 0) < max(origin[0], 0) or min(x + w, W) > min(origin[0] + cw, W):
            raise ValueError("%s: %s hides outside the mask" % (folder, p.image))
    for name, img in pictures.items():
        save_png(out, "puzzles/%s/images/%s" % (folder, name), img)
    save_png(out, "puzzles/%s/images/mask" % folder, mask)
    save_png(out, "puzzles/%s/images/background" % folder, background)
    save_text(out, "puzzles/%s/layout.txt" % folder, check_and_layout(folder, pictures, paths, mask, origin))


def bunting(img, y, colours, seed):
    rnd = random.Random(seed)
    d = ImageDraw.Draw(img)
    d.line([(0, y), (W, y + 20)], fill=S.INK + (255,), width=3)
    for k in range(0, W, 44):
        yy = y + 20 * k / W
        d.polygon([(k + 4, yy), (k + 36, yy + 1), (k + 20, yy + 34)], fill=colours[rnd.randrange(len(colours))] + (255,),
                  outline=S.INK + (255,))


def room(top, bottom, floor_y, floor, seed, stripes=True):
    img = S.gradient_image(W, H, top, bottom)
    d = ImageDraw.Draw(img)
    if stripes:
        for x in range(0, W, 64):
            d.rectangle((x, 0, x + 28, floor_y), fill=S.lighter(top, 0.12) + (255,))
    d.rectangle((0, floor_y, W, H), fill=floor + (255,))
    for x in range(-40, W, 90):
        d.line([(x, floor_y), (x + 60, H)], fill=S.darker(floor, 0.15) + (255,), width=3)
    d.line([(0, floor_y), (W, floor_y)], fill=S.INK + (255,), width=4)
    return S.vignette(img, 0.25)


# ---- the jobs ---------------------------------------------------------------------------------

def common(out):
    save_png(out, P1 + "camera", camera())
    save_png(out, P1 + "photo_background", photo_frame())
    save_png(out, P1 + "flasheffect", flash())
    save_png(out, P1 + "burned_photo", burned())
    save_png(out, P1 + "misstag", misstag())


def bride_variant(out):
    """A wedding in the garden: the bride peeks out from behind hedges; the groom and a guest too."""
    pictures = {"bride%d" % i: person("bride", 84, 124, mirror=i % 2 == 0) for i in range(1, 6)}
    pictures["fake1"] = person("groom", 84, 124)
    pictures["fake2"] = person("guest", 84, 124)
    bride = [((225, 228), (205, 158)), ((376, 250), (376, 174)), ((592, 290), (632, 240)), ((491, 150), (481, 80)),
             ((522, 334), (522, 264))]
    decoy = [((216, 238), (205, 184)), ((386, 266), (386, 192)), ((522, 346), (522, 276)), ((608, 274), (608, 204)),
             ((487, 158), (487, 98))]
    paths = [Path("bride%d" % (i + 1), a, b, True, i + 1) for i, (a, b) in enumerate(bride)]
    paths += [Path(f, a, b, False) for a, b in decoy for f in ("fake1", "fake2")]
    bg = screens.backdrop(seed_of("pictureshot_1"), S.SKY, S.lighter(S.SKY, 0.4), props=False)
    bunting(bg, 30, [S.BERRY, S.BUTTER, S.CREAM, S.SKY], seed_of("bunting1"))
    render_variant(out, "pictureshot_1", pictures, paths, (1228, 740), (410, 270), "hedge", S.LEAF, bg)


def model_variant(out):
    """Backstage at a fashion show: models peek out from behind the screens, and so do cut-outs."""
    size = (100, 150)
    models = {"model%d" % i: person("model%d" % i, *size) for i in range(1, 6)}
    pictures = dict(models)
    for f, m in (("fake1", "model1"), ("fake2", "model2"), ("fake4", "model4"), ("fake5", "model5")):
        pictures[f] = cutout(models[m], S.SAND)
    rows = [("model1", (420, 261), (420, 121), True), ("model2", (684, 217), (589, 217), True),
            ("model3", (282, 254), (282, 114), True), ("model4", (783, 124), (832, 124), True),
            ("model5", (898, 597), (948, 457), True), ("fake1", (412, 258), (412, 118), False),
            ("fake2", (680, 206), (600, 206), False), ("fake1", (276, 258), (276, 118), False),
            ("fake4", (778, 117), (838, 117), False), ("fake5", (890, 613), (940, 483), False)]
    paths = [Path(img, a, b, subj, img[-1] if subj else None) for img, a, b, subj in rows]
    bg = room(S.darker(S.BERRY, 0.35), S.darker(S.PLUM, 0.3), 540, S.darker(S.ORANGE, 0.2), seed_of("stage"))
    beams = Image.new("RGBA", bg.size, (0, 0, 0, 0))
    d = ImageDraw.Draw(beams)
    for x in (160, 512, 864):
        d.polygon([(x - 30, 0), (x + 30, 0), (x + 140, 540), (x - 140, 540)], fill=(255, 236, 180, 50))
    bg.alpha_composite(beams)
    render_variant(out, "pictureshot_2", pictures, paths, (1226, 725), (613, 362.5), "curtain", S.BERRY, bg)


def element_variant(out, folder, targets, decoys, rows, mask_size, mask_at, kind, colour, bg):
    pictures = dict(targets)
    pictures.update(decoys)
    paths = []
    for i, (t, tf, tt, dcy, df, dt) in enumerate(rows):
        paths.append(corner_path(pictures, t, tf, tt, True, i + 1))
        paths.append(corner_path(pictures, dcy, df, dt, False))
    render_variant(out, folder, pictures, paths, mask_size, mask_at, kind, colour, bg)


def baby_variant(out):
    """The nursery: babies crawl out from behind the furniture; dolls look like them."""
    art = ["baby1", "baby2", "baby3", "baby2", "baby1"]
    targets = {"baby%d" % (i + 1): person(a, 90, 90, mirror=i in (1, 3)) for i, a in enumerate(art)}
    decoys = {"fake%d" % (i + 1): cutout(person(a, 90, 90, mirror=i in (0, 2)), S.lighter(S.BERRY, 0.45))
              for i, a in enumerate(art)}
    rows = [("baby1", (-40, 245), (29, 223), "fake1", (-60, 237), (42, 237)),
            ("baby2", (352, 374), (304, 361), "fake2", (350, 368), (281, 368)),
            ("baby3", (676, 663), (676, 467), "fake3", (668, 642), (668, 472)),
            ("baby4", (771, 223), (738, 223), "fake4", (772, 223), (722, 223)),
            ("baby5", (918, 192), (918, 111), "fake5", (905, 188), (905, 103))]
    bg = room(S.lighter(S.SKY, 0.35), S.SKY, 470, S.lighter(S.SAND, 0.1), seed_of("nursery"))
    element_variant(out, "pictureshot_3", targets, decoys, rows, (1040, 650), (504, 325), "box", S.TEAL, bg)


def boy_variant(out):
    """On the boat: the boy pops up behind the crates; other children do too."""
    targets = {"boy%d" % i: person("boy", 80, 150, mirror=i % 2 == 0) for i in range(1, 6)}
    decoys = {"fake%d" % i: person("kid%d" % i, 80, 150) for i in range(1, 6)}
    rows = [("boy1", (0, 357), (0, 297), "fake1", (0, 360), (0, 268)),
            ("boy2", (203, 375), (203, 275), "fake2", (203, 343), (203, 249)),
            ("boy3", (557, 397), (557, 287), "fake3", (540, 395), (540, 305)),
            ("boy4", (754, 348), (754, 268), "fake4", (755, 377), (755, 277)),
            ("boy5", (977, 400), (977, 290), "fake5", (979, 355), (979, 261))]
    bg = S.gradient_image(W, H, S.lighter(S.SKY, 0.3), S.SKY)
    d = ImageDraw.Draw(bg)
    d.rectangle((0, 300, W, H), fill=S.darker(S.TEAL, 0.1) + (255,))
    for y in range(310, 640, 26):
        for x in range(-20, W, 60):
            d.arc((x, y, x + 40, y + 14), 200, 340, fill=S.lighter(S.TEAL, 0.4) + (255,), width=3)
    d.rectangle((0, 520, W, H), fill=S.darker(S.ORANGE, 0.25) + (255,))
    for y in range(530, H, 22):
        d.line([(0, y), (W, y)], fill=S.darker(S.ORANGE, 0.45) + (255,), width=2)
    element_variant(out, "pictureshot_4", targets, decoys, rows, (1024, 311), (512, 484.5), "box", S.ORANGE, bg)


def fight_variant(out):
    """At the party: two guests in a water fight peek out behind the tables; other guests too."""
    targets = {"fight1": person("fight1", 150, 140), "fight2": person("fight2", 150, 130),
               "fight3": person("fight1", 150, 140, mirror=True)}
    decoys = {"fake": person("man", 90, 150), "fake1": person("man", 90, 150), "fake2": person("woman", 90, 150),
              "fake3": person("nurse", 90, 150), "fight4": cutout(person("fight2", 150, 130, mirror=True), S.SAND)}
    rows = [("fight1", (283, 363), (283, 203), "fake2", (130, 370), (130, 214)),
            ("fight1", (583, 363), (583, 203), "fake3", (852, 370), (852, 200)),
            ("fight2", (249, 380), (249, 260), "fake", (36, 370), (36, 200)),
            ("fight2", (639, 380), (639, 260), "fight4", (535, 353), (535, 171)),
            ("fight3", (243, 373), (243, 233), "fake", (36, 370), (36, 200))]
    bg = room(S.lighter(S.BUTTER, 0.2), S.SAND, 500, S.darker(S.SAND, 0.15), seed_of("party"))
    bunting(bg, 40, [S.TOMATO, S.BUTTER, S.TEAL, S.PLUM], seed_of("bunting5"))
    element_variant(out, "pictureshot_5", targets, decoys, rows, (1024, 302), (512, 489), "hedge", S.LEAF, bg)


def outputs(folder, names):
    return ["puzzles/%s/images/%s.png" % (folder, n) for n in names + ["mask", "background"]] + \
        ["puzzles/%s/layout.txt" % folder]


def jobs():
    return [
        Job("photoshot/common", common, (), [P1 + n + ".png" for n in
                                             ("camera", "photo_background", "flasheffect", "burned_photo", "misstag")]),
        Job("photoshot/bride", bride_variant, (),
            outputs("pictureshot_1", ["bride%d" % i for i in range(1, 6)] + ["fake1", "fake2"]), sources=SOURCES),
        Job("photoshot/models", model_variant, (),
            outputs("pictureshot_2", ["model%d" % i for i in range(1, 6)] + ["fake1", "fake2", "fake4", "fake5"]),
            sources=SOURCES),
        Job("photoshot/babies", baby_variant, (),
            outputs("pictureshot_3", ["baby%d" % i for i in range(1, 6)] + ["fake%d" % i for i in range(1, 6)]),
            sources=SOURCES),
        Job("photoshot/boys", boy_variant, (),
            outputs("pictureshot_4", ["boy%d" % i for i in range(1, 6)] + ["fake%d" % i for i in range(1, 6)]),
            sources=SOURCES),
        Job("photoshot/fight", fight_variant, (),
            outputs("pictureshot_5", ["fight1", "fight2", "fight3", "fight4", "fake", "fake1", "fake2", "fake3"]),
            sources=SOURCES),
    ]
