"""What a hidden-object scene must hold: the level compositions, the effects and their assets, the fairness
limits. Shared by the scene generator (recipes/scenes.py) and the validator (validate_scenes.py)."""
import math
import os

from cb.core import LISTS, read_list

# The screen's layout, read from the game's own header (one place): its size, and the top of the tray
# along its foot (the card bar and the buttons): a press at y >= BAR_Y never reaches the scene.
GLOBALS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "game", "core", "gameglobals.h")


def _layout(path=GLOBALS):
    import re
    text = open(path, encoding="utf-8").read()
    out = []
    for name in ("kScreenWidth", "kScreenHeight", "kTrayTop"):
        m = re.search(r"constexpr int %s = (\d+);" % name, text)
        if not m:
            raise ValueError("%s: no %s" % (path, name))
        out.append(int(m.group(1)))
    return tuple(out)


W, H, BAR_Y = _layout()
MIN_LONG, MIN_SHORT = 24, 12    # a searched element's solid pixels span at least this much each way
MIN_VISIBLE = 0.5               # share of an element's opaque pixels that nothing drawn later covers
MIN_CONTRAST = 0.10              # mean luminance difference between an element and what lies behind it
# What shows of a searched element tells what it is: its visible solid pixels span at least MIN_SPAN of
# its width and of its height (not a sliver or a corner) and MIN_LONG on their longest side; they lie at
# least MIN_GAP (mean CIELAB distance) from what lies right behind them, at most MAX_BLENDED of them within
# BLEND_NEAR of it (nearly its colour), and their count times that distance (how much a player sees of it)
# reaches MIN_SEEN.
MIN_SPAN = 0.5
MIN_GAP = 15
BLEND_NEAR = 12
MAX_BLENDED = 0.4
MIN_SEEN = 8000
MAX_QUARTER = 0.4               # no quarter of the play area holds more of the searched elements
# A click inside a searched picture's outline finds it: the content build fills the see-through pixels
# inside the outline with this alpha, in the colour of what lies behind, so the fill never shows. The game
# counts a press where the picture drawn alone leaves any alpha; drawn with its own alpha as the blend
# factor, alpha a leaves a * a / 255, and a 4-bit alpha rounds it down: 34 leaves 4 either way.
HIT_ALPHA = 34
SOLID = 40                      # alpha above which a pixel counts as drawn (covers, visibility)
# What the forty scenes hold together, measured by the validator (its summary line):
GOALS = {"cover median": 0.15, "covered 20%": 0.30, "clutter median": 80, "layouts": 30, "levels per picture": 4}
ENFORCED = ("cover median", "covered 20%", "clutter median", "layouts", "levels per picture")   # the goals a build fails on
# The search gets harder chapter by chapter: per chapter (levels 1-8, 9-16, ...), over its searched
# elements, the medians of size (longest side of the solid pixels) and blend (colour distance to what lies
# right behind, of 441) at most, and of cover at least; and none easier than the chapter before on any of them.
CHAPTER_GOALS = {1: (66, 165, 0.20), 2: (52, 140, 0.28), 3: (46, 135, 0.30), 4: (42, 130, 0.32), 5: (40, 125, 0.34)}
LAYOUT_SAME = 0.75              # two backgrounds whose strongest edges at 64 x 48 overlap this much are one layout
# The conveyor belt's tile: the belt lays each tile half a tile right and down from the last, so a wide,
# low tile makes a belt that runs nearly level, towards the player.
BELT_TILE = (240, 46)

# Level -> (easy image, easy description, easy silhouette, hard image); hard description and hard
# silhouette are 0 on every level.
_ROWS = [((1,), (8, 0, 0, 0)), ((2, 3), (7, 2, 0, 0)), ((4,), (6, 2, 2, 0)), ((5,), (7, 3, 1, 0)),
         ((6,), (7, 3, 2, 0)), ((7,), (8, 3, 2, 0)), ((8,), (8, 3, 3, 0)), ((9,), (6, 2, 2, 2)),
         ((10,), (6, 3, 2, 2)), ((11,), (6, 3, 2, 3)), ((12,), (6, 3, 3, 3)), ((13,), (5, 3, 3, 4)),
         ((14,), (6, 3, 3, 4)), ((15,), (7, 3, 3, 4)), ((16,), (7, 4, 3, 4)), ((17,), (6, 3, 2, 4)),
         ((18,), (7, 3, 2, 4)), ((19,), (9, 4, 2, 2)), ((20,), (8, 4, 2, 4)), ((21,), (7, 4, 3, 4)),
         ((22,), (8, 4, 3, 4)), ((23,), (8, 4, 3, 5)), ((24,), (8, 4, 3, 6)), ((25,), (8, 3, 3, 4)),
         ((26,), (8, 4, 3, 4)), ((27,), (8, 4, 3, 5)), ((28,), (9, 4, 3, 5)), ((29,), (8, 4, 3, 6)),
         ((30,), (8, 5, 4, 5)), ((31,), (9, 5, 4, 5)), ((32,), (9, 5, 4, 6)), ((33,), (8, 2, 2, 3)),
         ((34,), (8, 4, 4, 6)), ((35,), (8, 4, 4, 7)), ((36,), (8, 4, 4, 8)), ((37, 38), (9, 4, 4, 8)),
         ((39, 40), (10, 4, 4, 8))]
COMPOSITION = {lv: row for levels, row in _ROWS for lv in levels}
CATEGORIES = ("easy image", "easy description", "easy silhouette", "hard image")
PREFIX = ("in_", "dn_", "sn_", "in_")

# Pictures too plain to tell when small (a plain square, oval or blob: a note, a record, an eraser, a plain
# ball): library number -> the least longest side (px) at which one is searched for.
PLAIN = {num: 48 for num in ("0003", "0017", "0081", "0088", "0091", "0092", "0113", "0115", "0117", "0118",
                             "0121", "0208", "0213", "0230", "0233", "0245", "0262", "0263", "0294", "0315")}
# Pictures whose outline reads as another thing (a cup and saucer as a top hat, a hat with a feather as a
# lamp, a table tennis bat as a paddle, a toothbrush as a mallet, a cockerel as a squirrel) or as a mere blob:
# never a silhouette card.
NO_SILHOUETTE = {"0009", "0012", "0014", "0034", "0040", "0043", "0045", "0046", "0047", "0050", "0062",
                 "0063", "0064", "0072", "0078", "0084", "0111", "0112", "0114", "0143", "0153", "0157",
                 "0159", "0161", "0162", "0172", "0176", "0179", "0180", "0209", "0211", "0220", "0222",
                 "0240", "0241", "0246", "0250", "0254", "0259", "0267", "0274", "0277", "0278", "0294",
                 "0295", "0301", "0302", "0308", "0309", "0312", "0313", "0317", "0323", "0324", "0326",
                 "0329", "0337", "0340", "0345", "0346", "0349"}

# Tutorial elements: level -> (id, category index), a copy of the game's table of search lessons
# (game/scenes/searchlesson.cpp), which a scenes test holds it to.
TUTORIAL = {1: ("in_0357", 0), 2: ("dn_0007", 1), 4: ("sn_1014", 2)}


def chapter(level):
    return (level - 1) // 8 + 1


def needed(level):
    """Distinct eligible elements each category list must hold: 1.5 times the composition."""
    return [math.ceil(1.5 * c) for c in COMPOSITION[level]]


EFFECTS = ("boat", "flash", "leaves", "signs", "chef", "belt", "rain", "smoke", "anim", "alpha", "curtains",
           "switch", "flour", "keyhole", "transport")
# Keys that divide by themselves or set a period: 0 or less breaks the effect.
POSITIVE_KEYS = {"alpha": ("duration",), "anim": ("duration",), "belt": ("cycle_duration",),
                 "curtains": ("duration",), "flash": ("min_distance",), "switch": ("duration",),
                 "chef": ("switch_duration",)}
# Texture keys (lists split at ';') with the effect's default when the key is absent.
TEXTURE_KEYS = {"alpha": {"texture": "scenefx/flash"}, "anim": {"texture": "scenefx/anim1;scenefx/anim2"},
                "belt": {"texture": "scenefx/belttile",
                         "item_textures": ";".join("scenefx/belt%d" % i for i in range(1, 7))},
                "chef": {"texture": "scenefx/chef1;scenefx/chef2"}, "flash": {"texture": "scenefx/flash"},
                "keyhole": {"texture": "scenefx/keyhole"},
                "leaves": {"texture": "scenefx/leaf1;scenefx/leaf2;scenefx/leaf3"},
                "signs": {"texture": "scenefx/sign1;scenefx/sign2"}}
# Pictures, sounds and particle scripts an effect always uses.
FIXED_ASSETS = {"belt": ["audio/sfx/sfx_bubble_pop.ogg"], "chef": ["audio/sfx/sfx_bubble_pop.ogg"],
                "leaves": ["audio/sfx/sfx_bubble_pop.ogg"], "transport": ["audio/sfx/sfx_bubble_pop.ogg"],
                "flash": ["audio/sfx/efx_scene_flash%d.ogg" % i for i in range(1, 5)],
                "curtains": ["scenefx/curtain_left.png", "scenefx/curtain_right.png"],
                "flour": ["scenefx/flour_bag.png", "scenefx/flour.lua"], "rain": ["scenefx/rain.lua"]}


def library():
    """The curated object library: number -> dict(places, kind, clipart, name)."""
    out = {}
    for num, places, kind, rel, name in read_list("objects.txt"):
        out[num] = {"num": num, "places": places, "kind": kind, "clipart": rel, "name": name}
    return out


def luminance(rgb):
    return (0.299 * rgb[..., 0] + 0.587 * rgb[..., 1] + 0.114 * rgb[..., 2]) / 255.0


def mean_distance(rgb, behind, mask):
    """Mean RGB distance (0-441) between the pixels of rgb under mask and those of behind: how far a
    picture's colours lie from the place behind it."""
    import numpy as np
    if not mask.any():
        return 0.0
    d = np.asarray(rgb, dtype=np.float32)[..., :3] - np.asarray(behind, dtype=np.float32)[..., :3]
    return float(np.sqrt((d * d).sum(-1))[mask].mean())


def lab(rgb):
    """CIELAB (D65) of sRGB colours 0-255, in a trailing axis of three."""
    import numpy as np
    c = np.asarray(rgb, dtype=np.float64) / 255.0
    c = np.where(c > 0.04045, ((c + 0.055) / 1.055) ** 2.4, c / 12.92)
    xyz = c @ np.array([[0.4124, 0.3576, 0.1805], [0.2126, 0.7152, 0.0722], [0.0193, 0.1192, 0.9505]]).T
    xyz = xyz / np.array([0.95047, 1.0, 1.08883])
    f = np.where(xyz > 216 / 24389, np.cbrt(xyz), (24389 / 27 * xyz + 16) / 116)
    return np.stack([116 * f[..., 1] - 16, 500 * (f[..., 0] - f[..., 1]), 200 * (f[..., 1] - f[..., 2])], -1)


def exists(assets, name):
    return os.path.isfile(os.path.join(assets, name))


def _grow(mask, size, grow=True):
    from PIL import Image, ImageFilter
    img = Image.fromarray(mask.astype("uint8") * 255)
    img = img.filter(ImageFilter.MaxFilter(size) if grow else ImageFilter.MinFilter(size))
    return __import__("numpy").asarray(img) > 127


HIT_CLOSE = 11                  # gaps narrower than this between a picture's lines are closed
HIT_MARGIN = 2                  # px round the drawn thing a press still finds it
# The farthest a press-area pixel may lie from the drawn thing with its holes filled (Chebyshev, px): the
# margin, and half the widest gap the closing bridges.
HIT_REACH = HIT_MARGIN + HIT_CLOSE // 2 + 1


def _holes_filled(mask):
    """A mask with what a flood from its border does not reach (its holes) set."""
    import numpy as np
    from PIL import Image, ImageDraw
    h, w = mask.shape
    pad = np.zeros((h + 2, w + 2), bool)
    pad[1:-1, 1:-1] = mask
    # A copy: a picture made from an array is read-only, and a fill of it writes nothing.
    img = Image.fromarray(pad.astype("uint8") * 255).copy()
    ImageDraw.floodfill(img, (0, 0), 128)
    return (np.asarray(img) != 128)[1:-1, 1:-1]


def hit_region(alpha):
    """Where a click finds a picture: its solid pixels (alpha > 127), the gaps between its lines closed,
    its holes (the middle of a ring, a paper clip's loops) filled and a HIT_MARGIN margin round it.
    alpha: the picture's alpha channel as an array."""
    import numpy as np
    solid = np.asarray(alpha) > 127
    if not solid.any():
        return solid
    h, w = solid.shape
    p = HIT_CLOSE
    pad = np.zeros((h + 2 * p, w + 2 * p), bool)
    pad[p:-p, p:-p] = solid
    closed = _grow(_grow(pad, HIT_CLOSE), HIT_CLOSE, False)
    inside = _holes_filled(closed)[p:-p, p:-p]
    return inside | _grow(solid, 2 * HIT_MARGIN + 1)


def hit_reach(region, drawn):
    """How far (Chebyshev, px) the farthest pixel of a press area lies from the drawn thing (drawn: a mask
    of its pixels; its holes filled): 0 when it holds nothing outside it."""
    thing = _holes_filled(drawn)
    out = region & ~thing
    if not out.any() or not thing.any():
        return 0
    # Grown a pixel at a time until it holds the press area.
    reach, grown = 0, thing
    while (out & ~grown).any():
        grown = _grow(grown, 3)
        reach += 1
    return reach


# An object looks like its card. Against its card seen at its size (the card scaled to the same count of
# solid pixels), in CIELAB over the solid pixels: the median distance from a colour of one to the nearest
# colour of the other, the larger of the two ways, at most CARD_COLOURS; the share of the card's lightness
# contrast (standard deviation of L*) kept at least CARD_CONTRAST; the mean colours within CARD_AB in
# a*b*, their chroma at least CARD_CHROMA of the card's and their lightness within CARD_LIGHTNESS; and
# turned at most MAX_TURN degrees from how the card shows it (a mirror image is not turned).
CARD_COLOURS = 12
CARD_CONTRAST = 0.6
CARD_AB = 12
CARD_CHROMA = 0.6
CARD_LIGHTNESS = 25
MAX_TURN = 30


def trimmed(img):
    """The picture cropped to its solid pixels."""
    box = img.getchannel("A").point(lambda a: 255 if a > SOLID else 0).getbbox()
    return img.crop(box) if box else img


def _solid_count(img):
    import numpy as np
    return int((np.asarray(img.getchannel("A")) > 127).sum())


def at_size_of(card, count):
    """The card's picture (trimmed) scaled so that it has count solid pixels, about."""
    from PIL import Image
    card = trimmed(card.convert("RGBA"))
    f = (count / max(1, _solid_count(card))) ** 0.5
    return card.resize((max(1, round(card.width * f)), max(1, round(card.height * f))), Image.LANCZOS)


def _nearest_median(a, b):
    """Median over the colours a (rows of CIELAB) of the distance to the nearest colour of b."""
    import numpy as np
    # Colours to the nearest even CIELAB step (less than 1.8 off): fewer distinct ones to compare.
    ua, na = np.unique(np.round(a / 2).astype(np.int16), axis=0, return_counts=True)
    ub = np.unique(np.round(b / 2).astype(np.int16), axis=0).astype(np.float32) * 2
    ua = ua.astype(np.float32) * 2
    best = np.empty(len(ua), np.float32)
    for k in range(0, len(ua), 512):
        d = ((ua[k:k + 512, None, :] - ub[None, :, :]) ** 2).sum(-1)
        best[k:k + 512] = np.sqrt(d.min(1))
    order = np.argsort(best, kind="stable")
    cum = np.cumsum(na[order])
    return float(best[order][np.searchsorted(cum, cum[-1] / 2)])


def card_match(obj, card):
    """How an object's picture (PIL RGBA, as drawn in its scene) compares with its card's: a dict of
    "colours" (the median nearest-colour distance, the larger way), "contrast" (lightness contrast kept),
    "ab" (distance of the mean a*b*), "chroma" (mean chroma kept; 1 for a card of no colour to lose) and
    "lightness" (difference of the mean L*)."""
    import numpy as np
    obj = trimmed(obj.convert("RGBA"))
    o = np.asarray(obj, dtype=np.float64)
    c = np.asarray(at_size_of(card, _solid_count(obj)), dtype=np.float64)
    lo, lc = lab(o[..., :3])[o[..., 3] > 127], lab(c[..., :3])[c[..., 3] > 127]
    if not len(lo) or not len(lc):
        return {"colours": 0.0, "contrast": 1.0, "ab": 0.0, "chroma": 1.0, "lightness": 0.0}
    mo, mc = lo.mean(0), lc.mean(0)
    co, cc = float(np.hypot(mo[1], mo[2])), float(np.hypot(mc[1], mc[2]))
    return {"colours": max(_nearest_median(lo, lc), _nearest_median(lc, lo)),
            "contrast": float(lo[:, 0].std() / max(lc[:, 0].std(), 1e-6)),
            "ab": float(np.hypot(mo[1] - mc[1], mo[2] - mc[2])),
            "chroma": co / cc if cc >= 6 else 1.0,
            "lightness": float(abs(mo[0] - mc[0]))}


def card_faults(m):
    """The bounds a card_match result breaks, as words."""
    out = []
    if m["colours"] > CARD_COLOURS:
        out.append("its colours lie %.1f from its card's (at most %d)" % (m["colours"], CARD_COLOURS))
    if m["contrast"] < CARD_CONTRAST:
        out.append("it keeps %.2f of its card's lightness contrast (at least %.2f)" % (m["contrast"], CARD_CONTRAST))
    if m["ab"] > CARD_AB:
        out.append("its mean colour lies %.1f from its card's in a*b* (at most %d)" % (m["ab"], CARD_AB))
    if m["chroma"] < CARD_CHROMA:
        out.append("it keeps %.2f of its card's chroma (at least %.2f)" % (m["chroma"], CARD_CHROMA))
    if m["lightness"] > CARD_LIGHTNESS:
        out.append("its lightness lies %.1f from its card's (at most %d)" % (m["lightness"], CARD_LIGHTNESS))
    return out


def _premultiplied(img):
    """The picture premultiplied ("RGBa"), its faint pixels left out, and the centroid of its alpha."""
    import numpy as np
    img = img.copy()
    img.putalpha(img.getchannel("A").point(lambda a: a if a > SOLID else 0))
    a = np.asarray(img.getchannel("A"), dtype=np.float64)
    total = a.sum() or 1.0
    centre = ((a.sum(0) * np.arange(a.shape[1])).sum() / total + 0.5,
              (a.sum(1) * np.arange(a.shape[0])).sum() / total + 0.5)
    return img.convert("RGBa"), centre


def _laid(pic, angle, size):
    """A premultiplied picture (with its centroid) turned by angle degrees as PIL turns, its centroid at
    the middle of a size x size canvas, softened twice by a 3 x 3 box (a match then counts the shapes and
    colours, not the pixel grid they fell on): an array, 0-1."""
    import numpy as np
    from PIL import Image, ImageFilter
    img, (cx, cy) = pic
    t = math.radians(angle)
    a, b, d, e = math.cos(t), -math.sin(t), math.sin(t), math.cos(t)
    h = size / 2
    out = img.transform((size, size), Image.AFFINE, (a, b, cx - a * h - b * h, d, e, cy - d * h - e * h),
                        resample=Image.BILINEAR)
    out = out.filter(ImageFilter.BoxBlur(1)).filter(ImageFilter.BoxBlur(1))
    return np.asarray(out, dtype=np.float32) / 255.0


def _axis(img):
    """The angle (degrees) of the main axis of a picture's alpha, or None when it has none to speak of
    (its spread across is more than 0.8 of its spread along)."""
    import numpy as np
    a = np.asarray(img.getchannel("A"), dtype=np.float64)
    ys, xs = np.nonzero(a > SOLID)
    if len(xs) < 10:
        return None
    values, vectors = np.linalg.eigh(np.cov(np.stack([xs, ys]).astype(np.float64)))
    if values[0] > 0.64 * values[1]:
        return None
    return math.degrees(math.atan2(vectors[1, 1], vectors[0, 1]))


def turn(obj, card, shape_only=False):
    """Degrees (0-180) an object's picture is turned from how its card shows it, a mirror image counting as
    not turned. The card, scaled to the object's solid pixels, turned and mirrored or not, is laid over
    the object at their centroids; a match is the mean difference of their softened premultiplied RGBA
    per solid pixel (of alpha alone with shape_only, for a silhouette card). Turns every 10 degrees and
    those that line up the main axes are tried at 24 px; the best of each basin within twice the best
    again at 40 px, 5 degrees either side and 2 either side of the best of those. The turn is the least
    one that matches about as well as the best (within 50 % and 0.05)."""
    import numpy as np
    from PIL import Image
    obj = trimmed(obj.convert("RGBA"))

    def matcher(longest):
        f = min(1.0, longest / max(obj.size))
        o = obj.resize((max(1, round(obj.width * f)), max(1, round(obj.height * f))), Image.LANCZOS) \
            if f < 1.0 else obj
        c = at_size_of(card, _solid_count(o))
        cards = (_premultiplied(c), _premultiplied(c.transpose(Image.FLIP_LEFT_RIGHT)))
        size = int(1.5 * max(o.size + c.size)) + 8
        mine = _laid(_premultiplied(o), 0, size)
        weight = max(1.0, float(mine[..., 3].sum()))
        scores = {}

        def score(angle):
            angle = (angle + 180) % 360 - 180
            if angle not in scores:
                best = None
                for base in cards:
                    r = _laid(base, angle, size)
                    d = np.abs(mine[..., 3] - r[..., 3]) if shape_only else np.abs(mine - r).sum(-1)
                    v = float(d.sum()) / weight
                    best = v if best is None else min(best, v)
                scores[angle] = best
            return scores[angle]
        return o, c, score, scores

    def near(scores, k, plus):
        best = min(scores.values())
        return [a for a, v in scores.items() if v <= k * best + plus]

    o, c, score, coarse = matcher(24)
    for angle in range(-170, 190, 10):
        score(angle)
    # A long shape matches only near the turn that lines up its main axis with the card's (either way
    # round, mirrored or not).
    ao, ac = _axis(o), _axis(c)
    if ao is not None and ac is not None:
        for t in {round(sign * (ao - side * ac)) for sign in (1, -1) for side in (1, -1)}:
            score(t)
            score(t + 180)
    _, _, score, fine = matcher(40)
    # The best of each basin (turns 10 degrees or more apart), eight at the most.
    picks = []
    for a in sorted(near(coarse, 2.0, 0.15), key=lambda a: coarse[a]):
        if len(picks) < 8 and all(abs((a - b + 180) % 360 - 180) >= 10 for b in picks):
            picks.append(a)
    for a in picks:
        # 5 degrees either side, then 2 either side of the best of those: a long thin shape matches only
        # within a degree or two.
        b = min((a - 5, a, a + 5), key=score)
        score(b - 2)
        score(b + 2)
    return min(abs(a) for a in near(fine, 1.5, 0.05))


def visibility(rgba, covered, behind):
    """What a player sees of a searched picture. rgba: the picture (array, H x W x 4); covered: its pixels
    that pictures drawn after it cover; behind: what lies right behind it (H x W x 3), or None. A dict of
    "share" (of its solid pixels uncovered), "shown" (its visible solid pixels), "long" (the longest side of
    their box), "span" (the least of that box's width and height over the whole picture's: 1 when a part
    shows from end to end both ways, small for a sliver or a corner), "gap" (mean CIELAB distance of the
    visible pixels from what lies behind them), "blended" (the share of them within BLEND_NEAR of it) and
    "seen" (visible pixels times gap; these three 0 without behind)."""
    import numpy as np
    rgba = np.asarray(rgba)
    solid = rgba[..., 3] > SOLID
    vis = solid & ~covered
    out = {"share": 0.0, "shown": 0, "long": 0, "span": 0.0, "gap": 0.0, "blended": 0.0, "seen": 0.0}
    if not vis.any():
        return out
    ys, xs = np.nonzero(solid)
    vy, vx = np.nonzero(vis)
    w, h = xs.max() - xs.min() + 1, ys.max() - ys.min() + 1
    vw, vh = vx.max() - vx.min() + 1, vy.max() - vy.min() + 1
    out.update(share=float(vis.sum()) / solid.sum(), shown=int(vis.sum()), long=int(max(vw, vh)),
               span=float(min(vw / w, vh / h)))
    if behind is not None:
        d = np.sqrt(((lab(rgba[..., :3][vis]) - lab(np.asarray(behind)[..., :3][vis])) ** 2).sum(-1))
        out.update(gap=float(d.mean()), blended=float((d < BLEND_NEAR).mean()), seen=float(d.mean()) * out["shown"])
    return out


def visibility_faults(v, colours=True):
    """The findability bounds a visibility() result breaks, as words (colours: also those of its colour
    gap)."""
    out = []
    if v["long"] < MIN_LONG or v["span"] < MIN_SPAN:
        out.append("what shows of it is %d px on its longest side and spans %.2f of its width or height (at "
                   "least %d and %.2f)" % (v["long"], v["span"], MIN_LONG, MIN_SPAN))
    if colours and (v["gap"] < MIN_GAP or v["seen"] < MIN_SEEN):
        out.append("what shows of it lies %.1f from the colours behind it, %.0f times its pixels (at least %d and "
                   "%d)" % (v["gap"], v["seen"], MIN_GAP, MIN_SEEN))
    if colours and v["blended"] > MAX_BLENDED:
        out.append("%.2f of what shows of it is nearly the colour behind it (at most %.2f)" %
                   (v["blended"], MAX_BLENDED))
    return out


# What shows of a searched element keeps the part that tells it. For a silhouette card, its outline: the
# convex hull of its visible solid pixels over that of all its solid pixels (the one lies inside the
# other, so the share of area is their intersection over union) at least MIN_OUTLINE. For every card, its
# colours: for each of its opaque pixels the CIELAB distance to the nearest colour among its visible ones,
# the COLOUR_RANK percentile of these at most MAX_COLOUR_GAP. For every card, its thin part (a stick, a
# string, a handle, a tail, a root): the solid pixels an opening by a square of THIN_SIDE of its box's
# short side takes away, less a fringe of THIN_FRINGE px along what stays; where that is THIN_LEAST to
# THIN_MOST of its solid pixels (less is the jag of an outline, more is a thing thin all over), at least
# MIN_THIN_SHOWN of it shows.
MIN_OUTLINE = 0.85
MAX_COLOUR_GAP = 12
COLOUR_RANK = 90
THIN_SIDE = 0.3
THIN_FRINGE = 2
THIN_LEAST, THIN_MOST = 0.04, 0.5
MIN_THIN_SHOWN = 0.75


def hull_area(mask):
    """Area of the convex hull of a mask's pixels (each a unit square)."""
    import numpy as np
    rows = np.nonzero(mask.any(1))[0]
    if not len(rows):
        return 0.0
    m = mask[rows]
    x0 = m.argmax(1)
    x1 = m.shape[1] - m[:, ::-1].argmax(1)
    pts = sorted({(int(x), int(y + d)) for xs in (x0, x1) for x, y in zip(xs, rows) for d in (0, 1)})

    def half(points):
        out = []
        for p in points:
            while len(out) >= 2 and ((out[-1][0] - out[-2][0]) * (p[1] - out[-2][1]) -
                                     (out[-1][1] - out[-2][1]) * (p[0] - out[-2][0])) <= 0:
                out.pop()
            out.append(p)
        return out
    hull = half(pts)[:-1] + half(pts[::-1])[:-1]
    return abs(sum(hull[k][0] * hull[k - 1][1] - hull[k - 1][0] * hull[k][1] for k in range(len(hull)))) / 2.0


def outline_kept(solid, visible):
    """The convex hull of the visible pixels over that of all the solid pixels (1 when all show)."""
    whole = hull_area(solid)
    return hull_area(visible & solid) / whole if whole else 1.0


class Colours:
    """A picture's opaque colours (alpha above 127), to measure how many of them its visible part shows.
    CIELAB to the nearest even step (less than 1.8 off)."""

    def __init__(self, rgba):
        import numpy as np
        a = np.asarray(rgba)
        self.opaque = a[..., 3] > 127
        q = np.round(lab(a[..., :3][self.opaque]) / 2).astype(np.int16)
        self.u, self.inv, self.count = np.unique(q, axis=0, return_inverse=True, return_counts=True)
        self.inv = self.inv.ravel()
        self.u = self.u.astype(np.float32) * 2
        self._d = None

    def gap(self, visible):
        """The COLOUR_RANK percentile over the opaque pixels of the distance to the nearest colour of the
        visible opaque ones (visible: a mask of the picture's size)."""
        import numpy as np
        if not len(self.u):
            return 0.0
        shown = np.unique(self.inv[visible[self.opaque]])
        if not len(shown):
            return float("inf")
        if self._d is None and len(self.u) <= 2500:
            self._d = np.sqrt(((self.u[:, None, :] - self.u[None, :, :]) ** 2).sum(-1))
        if self._d is not None:
            near = self._d[:, shown].min(1)
        else:
            near = np.empty(len(self.u), np.float32)
            for k in range(0, len(self.u), 512):
                near[k:k + 512] = np.sqrt(((self.u[k:k + 512, None, :] - self.u[None, shown, :]) ** 2).sum(-1)).min(1)
        order = np.argsort(near, kind="stable")
        cum = np.cumsum(self.count[order])
        return float(near[order][min(len(order) - 1, np.searchsorted(cum, COLOUR_RANK / 100 * cum[-1]))])


def thin_part(alpha, any_share=False):
    """The thin part of a picture (alpha: its alpha channel) that tells it, a mask, or None when it has
    none (see THIN_SIDE); with any_share, whatever is thin in it, however much or little of it."""
    import numpy as np
    solid = np.asarray(alpha) > 127
    ys, xs = np.nonzero(solid)
    if len(xs) < 20:
        return None
    short = min(xs.max() - xs.min() + 1, ys.max() - ys.min() + 1)
    side = max(3, int(round(THIN_SIDE * short)) | 1)
    pad = np.zeros((solid.shape[0] + 2 * side, solid.shape[1] + 2 * side), bool)
    pad[side:-side, side:-side] = solid
    body = _grow(_grow(pad, side, False), side)
    thin = pad & ~_grow(body, 2 * THIN_FRINGE + 1)
    thin = thin[side:-side, side:-side]
    share = thin.sum() / solid.sum()
    if any_share:
        return thin if thin.any() else None
    return thin if THIN_LEAST <= share <= THIN_MOST else None


def part_kept(rgba, covered, silhouette, colours=None, thin="measure"):
    """What a searched picture keeps of the parts that tell it, with its pixels covered (a mask) hidden: a
    dict of "outline" (outline_kept), "edge" (edge_kept; both 1 for a card not a silhouette), "colours"
    (Colours.gap) and "thin"
    (the share of its thin part that shows; None when it has none). colours and thin: their measures made
    beforehand, for a picture measured many times."""
    import numpy as np
    a = np.asarray(rgba)
    solid = a[..., 3] > SOLID
    visible = solid & ~covered
    colours = colours or Colours(a)
    thin = thin_part(a[..., 3]) if isinstance(thin, str) else thin
    return {"outline": outline_kept(solid, visible) if silhouette else 1.0,
            "edge": edge_kept(solid, visible) if silhouette else 1.0,
            "colours": colours.gap(visible & colours.opaque),
            "thin": float((thin & visible).sum() / thin.sum()) if thin is not None else None}


def part_faults(k):
    """The bounds a part_kept result breaks, as (rule, words)."""
    out = []
    if k["outline"] < MIN_OUTLINE:
        out.append(("shows its outline", "what shows of it keeps %.2f of its outline (at least %.2f)" %
                    (k["outline"], MIN_OUTLINE)))
    if k.get("edge", 1.0) < MIN_EDGE:
        out.append(("shows its edge", "what shows of it keeps %.2f of the pixels along its outline (at least %.2f)" %
                    (k["edge"], MIN_EDGE)))
    if k["colours"] > MAX_COLOUR_GAP:
        out.append(("shows its colours", "its colours lie %.1f from what shows of it (at most %d)" %
                    (k["colours"], MAX_COLOUR_GAP)))
    if k["thin"] is not None and k["thin"] < MIN_THIN_SHOWN:
        out.append(("shows its thin part", "%.2f of its thin part shows (at least %.2f)" %
                    (k["thin"], MIN_THIN_SHOWN)))
    return out


# What a silhouette card shows is its edge: what shows of its object keeps at least MIN_EDGE of the pixels
# along its outline (the border of its solid pixels with their holes filled). A thing standing across its
# middle leaves its convex hull whole but hides its edge where it crosses it.
MIN_EDGE = 0.75


_EDGES = {}


def outline_edge(solid):
    """The pixels along the outline of a mask: its pixels (holes filled) with a 4-neighbour outside it.
    Kept for the masks measured again and again while a scene is laid out."""
    import hashlib
    import numpy as np
    key = (solid.shape, hashlib.sha1(np.packbits(solid).tobytes()).digest()) if solid.any() else None
    if key is None:
        return solid
    if key not in _EDGES:
        if len(_EDGES) > 4096:
            _EDGES.clear()
        _EDGES[key] = _outline_edge(solid)
    return _EDGES[key]


def _outline_edge(solid):
    import numpy as np
    filled = np.pad(_holes_filled(solid), 1)
    inner = filled[1:-1, 1:-1] & filled[:-2, 1:-1] & filled[2:, 1:-1] & filled[1:-1, :-2] & filled[1:-1, 2:]
    return filled[1:-1, 1:-1] & ~inner & solid


def edge_kept(solid, visible):
    """The share of a mask's outline pixels that show (1 when it has none)."""
    edge = outline_edge(solid)
    total = int(edge.sum())
    return float((edge & visible).sum()) / total if total else 1.0


# The screen's fixed windows drawn over the scene, where a rule counts what covers a thing: the expert bar
# and the power-up button of assets/scripts/sceneviewer.lua (the power-up button's size is that of its
# picture, buttons/powerup_*, POWERUP_SIDE square), and the hint bar (in the card bar, below the play
# area). name -> (x0, y0, x1, y1).
SCREEN_SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "assets", "scripts",
                             "sceneviewer.lua")
POWERUP_SIDE = 80
READS = [SCREEN_SCRIPT, GLOBALS, os.path.join(LISTS, "alike.txt")]


def screen_windows(path=SCREEN_SCRIPT):
    """The windows the scene screen draws over the scene, read from its script: name -> rect."""
    import re
    text = open(path, encoding="utf-8").read()
    out = {}
    for name, key in (("expert bar", "overexpert"), ("power-up", "powerup"), ("hint bar", "hintbarframe")):
        m = re.search(r'name = "%s",[^\n]*?x = (-?\d+), y = (-?\d+)(?:, w = (\d+), h = (\d+))?' % key, text)
        if not m:
            raise ValueError("%s: no window \"%s\"" % (path, key))
        x, y = int(m.group(1)), int(m.group(2))
        w, h = (int(m.group(3)), int(m.group(4))) if m.group(3) else (POWERUP_SIDE, POWERUP_SIDE)
        out[name] = (x, y, x + w, y + h)
    return out


# Kinds a player takes for one another at the size the scenes show them. A thing not searched for never
# shares a scene with a searched thing of its group: a press on it would fit the card and be refused.
GROUPS = {
    "bowed string instruments": ("violin", "cello", "guitar"),
    "crowns and tiaras": ("crown", "tiara"),
    "sweets on sticks": ("lollipop", "toffee", "cane", "icelolly"),
    "balls on handles": ("lollipop", "toffee", "maracas"),
    "ice creams": ("icecream", "icelolly"),
    "writing sticks": ("pencil", "pen", "crayon", "quill", "brush", "palette"),
    "brass horns": ("trumpet", "trombone", "horn", "saxophone", "megaphone"),
    "cameras": ("camera", "filmcam", "videocam"),
    "lamps and lanterns": ("lamp", "lantern", "oillamp"),
    "cups": ("cup", "drinkcup", "glass"),
    "teapots and kettles": ("teapot", "kettle", "coffeemaker"),
    "discs": ("cd", "record"),
    "papers and letters": ("letter", "note", "newspaper", "scroll", "ticket", "calendar"),
    "hats and caps": ("hat", "cap", "helmet"),
    "cakes in paper cases": ("muffin", "cupcake"),
    "shoes and boots": ("shoe", "boot", "skate"),
    "telephones": ("phone", "telephone"),
    "round red fruit": ("apple", "peach", "plum", "tomato"),
    "drawing pins and safety pins": ("pin", "safetypin"),
    "bats and rackets": ("bat", "bats", "racket"),
    "boats": ("boat", "ship"),
    "record players": ("gramophone", "recordplayer", "jukebox"),
    "hammers": ("hammer", "mallet", "pan"),
    "melons": ("melon", "watermelon"),
    "bulbs of garlic and onions": ("onion", "garlic", "acorn"),
    "gloves": ("glove", "mitten"),
    "cubes": ("dice", "cube", "blocks"),
    "small birds": ("bird", "duck"),
    "bottles": ("bottle", "flask"),
    "flowers": ("flower", "rose"),
    "pots of flowers": ("flowerpot", "vase"),
    "spades": ("shovel", "trowel", "rake"),
    # Seen side by side at the scenes' size (alike.py's sheets) and taken for one another in play.
    "oranges and peaches": ("orange", "peach", "plum"),
    "round cakes and oranges": ("muffin", "orange"),
    "pies and tarts": ("pie", "pudding", "pizza"),
    "winged insects": ("bee", "butterfly", "dragonfly", "ladybird", "grasshopper"),
    "pans and rackets": ("pan", "racket", "bat", "lollipop"),
    "drink cartons": ("juice", "milk"),
    "cans and batteries": ("can", "battery"),
    "red fruit on stalks": ("cherry", "tomato", "radish"),
    "grapes and plums": ("grapes", "plum"),
    "bags and baskets": ("bag", "basket"),
    "boomerangs and bananas": ("boomerang", "banana"),
    "round watches": ("compass", "stopwatch"),
    "cutting tools": ("shears", "scissors", "pliers"),
    "ants and spiders": ("ant", "spider"),
}
# What the words of a word card cover beyond its own group: a "striped sweet" is any sweet, a candy cane
# too. word -> kinds.
_SWEETS = ("sweet", "lollipop", "toffee", "cane", "icelolly")
_FLOWERS = ("flower", "rose", "flowerpot", "vase")
WORDS = {
    "sweet": _SWEETS, "sweets": _SWEETS, "candy": _SWEETS, "lollipop": _SWEETS,
    "apple": ("apple", "toffee"), "apples": ("apple", "toffee"),
    "lamp": ("lamp", "lantern", "oillamp", "bulb"), "lantern": ("lamp", "lantern", "oillamp", "pumpkin"),
    "cup": ("cup", "drinkcup", "glass"), "mug": ("cup", "drinkcup"), "teacup": ("cup",),
    "glass": ("glass", "cup", "drinkcup"), "cake": ("cake", "cupcake", "muffin"), "cupcake": ("cupcake", "muffin"),
    "muffin": ("cupcake", "muffin"), "pen": ("pen", "pencil", "crayon", "quill"),
    "pencil": ("pen", "pencil", "crayon"), "pencils": ("pen", "pencil", "crayon"), "crayon": ("pencil", "crayon"),
    "hat": ("hat", "cap", "helmet", "crown"), "cap": ("hat", "cap", "helmet"), "ball": ("ball", "wool"),
    "bird": ("bird", "duck", "owl", "puffin", "penguin", "hen", "flamingo", "turkey"), "duck": ("duck", "bird"),
    "camera": ("camera", "filmcam", "videocam"), "phone": ("phone", "telephone"),
    "telephone": ("phone", "telephone"), "letter": ("letter", "note"), "envelope": ("letter", "note"),
    "note": ("letter", "note", "ticket"), "flower": _FLOWERS, "flowers": _FLOWERS, "roses": _FLOWERS,
    "tulips": _FLOWERS, "daisies": _FLOWERS, "daffodil": _FLOWERS, "geraniums": _FLOWERS,
    "ice": ("icecream", "icelolly"), "lolly": ("icecream", "icelolly"), "box": ("box", "present", "jackbox"),
    "present": ("present", "box"), "bag": ("bag", "basket", "suitcase"), "boat": ("boat", "ship"),
    "sailboat": ("boat", "ship"), "ship": ("boat", "ship"), "shoe": ("shoe", "boot", "skate"),
    "boot": ("shoe", "boot", "skate"), "trainer": ("shoe", "boot"), "pin": ("pin", "safetypin"),
    "bat": ("bat", "bats", "racket"), "bats": ("bat", "bats", "racket"), "horn": ("horn", "trumpet", "trombone"),
    "pot": ("flowerpot", "teapot", "vase"), "teapot": ("teapot", "kettle"), "kettle": ("teapot", "kettle"),
    "guitar": ("guitar", "violin", "cello"), "drum": ("drum",),
    # Toy bricks and potato chips go by both names.
    "brick": ("brick", "blocks"), "bricks": ("brick", "blocks"), "crisps": ("crisps", "chips"),
    "chips": ("crisps", "chips"),
}
_GROUP_OF = {}
for _kinds in GROUPS.values():
    for _k in _kinds:
        _GROUP_OF.setdefault(_k, set()).update(_kinds)


def lookalike_kinds(obj, words=False):
    """The kinds a player takes for a searched object (a library entry): those of its groups, and with
    words (a word card) those its name's words cover. Its own kind among them."""
    import re
    out = {obj["kind"]} | _GROUP_OF.get(obj["kind"], set())
    if words and obj.get("name"):
        for w in re.split(r"[\s-]+", obj["name"].lower()):
            out |= set(WORDS.get(w, ()))
    return out


# A thin part lost in a thing of its shape: another thing's thin pixels (a pole, a stick) running along at
# least LOST_ALONG of a searched thing's thin part, within LOST_NEAR px of it, their mean colour within
# LOST_COLOUR (CIELAB) of its: the eye follows the one pole and misses the other.
LOST_NEAR = 4
LOST_ALONG = 0.5
LOST_COLOUR = 20


_NEAR = {}


def lost_along(a_rgba, a_xy, a_thin, b_rgba, b_xy, b_thin):
    """Whether the thin part a_thin (a mask of picture a, placed at a_xy) runs along b's thin pixels (b_thin,
    a mask of picture b placed at b_xy, R.thin_part(.., any_share=True)) of its colour."""
    import hashlib
    import numpy as np
    if a_thin is None or b_thin is None or not a_thin.any():
        return False
    a, b = np.asarray(a_rgba), np.asarray(b_rgba)
    ah, aw = a_thin.shape
    bh, bw = b_thin.shape
    dx, dy = b_xy[0] - a_xy[0], b_xy[1] - a_xy[1]
    x0, y0, x1, y1 = max(0, dx), max(0, dy), min(aw, dx + bw), min(ah, dy + bh)
    if x1 <= x0 or y1 <= y0:
        return False
    key = (a_thin.shape, hashlib.sha1(np.packbits(a_thin).tobytes()).digest())
    if key not in _NEAR:
        if len(_NEAR) > 4096:
            _NEAR.clear()
        _NEAR[key] = _grow(a_thin, 2 * LOST_NEAR + 1)
    near = _NEAR[key][y0:y1, x0:x1]
    theirs = b_thin[y0 - dy:y1 - dy, x0 - dx:x1 - dx] & near
    if theirs.sum() < LOST_ALONG * a_thin.sum():
        return False
    mine = lab(a[..., :3][a_thin].astype(np.float64)).mean(0)
    other = lab(b[y0 - dy:y1 - dy, x0 - dx:x1 - dx, :3][theirs].astype(np.float64)).mean(0)
    return float(np.sqrt(((mine - other) ** 2).sum())) <= LOST_COLOUR


# An outline card's look-alike: another thing whose outline fits the card within OUTLINE_NEAR (a factor
# and a margin) of how well its own object's does, at any turn or mirror. The fit: both outlines scaled
# to OUTLINE_PIXELS solid pixels, laid at their centroids, the mean difference of their softened alpha per
# solid pixel at the best of OUTLINE_TURNS turns, mirrored or not.
OUTLINE_PIXELS = 300
OUTLINE_TURNS = range(0, 360, 10)
OUTLINE_NEAR = (1.25, 0.05)
_OUTLINE_SIDE = 88


def _outline_pic(img):
    from PIL import Image
    img = trimmed(img.convert("RGBA"))
    f = (OUTLINE_PIXELS / max(1, _solid_count(img))) ** 0.5
    img = img.resize((max(1, round(img.width * f)), max(1, round(img.height * f))), Image.LANCZOS)
    a = img.getchannel("A")
    shape = Image.new("RGBA", img.size, (255, 255, 255, 0))
    shape.putalpha(a)
    return shape


def _coarse(a):
    """Means over 4 x 4 blocks of the trailing two axes: a difference of these, times 16, is never more
    than that of the full arrays, so a fit far off shows at a sixteenth of the work."""
    s = a.shape
    return a.reshape(s[:-2] + (s[-2] // 4, 4, s[-1] // 4, 4)).mean((-3, -1))


def outline_shapes(card):
    """A card's outline at every turn of OUTLINE_TURNS, mirrored and not: (an array (turns, side, side),
    its _coarse)."""
    import numpy as np
    from PIL import Image
    c = _outline_pic(card)
    bases = (_premultiplied(c), _premultiplied(c.transpose(Image.FLIP_LEFT_RIGHT)))
    full = np.stack([_laid(b, t, _OUTLINE_SIDE)[..., 3] for b in bases for t in OUTLINE_TURNS])
    return full, _coarse(full)


def outline_of(img):
    """A picture's outline as outline_fit compares it, made once for a picture compared with many cards."""
    return _laid(_premultiplied(_outline_pic(img)), 0, _OUTLINE_SIDE)[..., 3]


def outline_fit(img, shapes, bound=None):
    """How far a picture's outline (or its outline_of) lies from a card's (outline_shapes) at the best
    turn: 0 the same. With bound, a fit plainly above it is only measured far enough to tell it is above."""
    import numpy as np
    mine = img if isinstance(img, np.ndarray) else outline_of(img)
    weight = max(1.0, float(mine.sum()))
    full, coarse = shapes
    if bound is not None:
        low = 16 * float(np.abs(coarse - _coarse(mine)[None]).sum((1, 2)).min()) / weight
        if low > bound:
            return low
    return float(np.abs(full - mine[None]).sum((1, 2)).min()) / weight


def outline_bound(own, slack=0.0):
    """The fit under which a thing passes for an outline card whose object fits it by own."""
    return OUTLINE_NEAR[0] * own + OUTLINE_NEAR[1] + slack


def outline_lookalike(own, other, slack=0.0):
    """Whether a thing fitting an outline card by other fits it nearly as well as its object (by own);
    slack widens the bound (the scenes keep clear of it with room for the hit fill's change)."""
    return other <= outline_bound(own, slack)


def thin_pixels(alpha):
    """What is thin in a picture (a stick, a pole, a handle, or the whole of a thing thin all over), a mask,
    or None when that is less than THIN_LEAST of it (the jag of an outline)."""
    import numpy as np
    thin = thin_part(alpha, any_share=True)
    solid = int((np.asarray(alpha) > 127).sum())
    return thin if thin is not None and thin.sum() >= THIN_LEAST * solid else None


# Likeness as a player sees it, beside the named groups: a searched thing's picture card against another
# thing the scene shows, at one size (both scaled to OUTLINE_PIXELS solid pixels, so the size it is shown
# at). Shape: the outline fit (outline_fit); colours: their mean CIELAB colours within LIKE_COLOUR, and the
# picture fit (the mean difference of the softened premultiplied RGBA per solid pixel, laid at their
# centroids at the best of OUTLINE_TURNS, mirrored or not), where the colours must lie where the card has
# them. A thing within LIKE_SHAPE, LIKE_COLOUR and LIKE_PICTURE of a picture card passes for it. The
# bounds were set on pairs players took for one another (an orange and a peach: outline 0.11, picture
# 0.44; a cherry pie and an apple or pumpkin pie: 0.03-0.06, 0.43-0.47; an envelope and a newspaper:
# 0.06, 0.34) against pairs told apart, looked at side by side (a pile of books and a boiled egg: 0.08,
# 0.75; a lemon slice and a beach ball: 0.03, 0.71; an orange and an orange balloon: 0.28, 0.79).
LIKE_SHAPE = 0.16
LIKE_COLOUR = 40
LIKE_PICTURE = 0.5


def mean_lab(img):
    """The mean CIELAB colour of a picture's solid pixels (alpha > 127), or None when it has none."""
    import numpy as np
    a = np.asarray(img.convert("RGBA"), dtype=np.float64)
    solid = a[..., 3] > 127
    return lab(a[..., :3][solid]).mean(0) if solid.any() else None


def _picture_pic(img):
    from PIL import Image
    img = trimmed(img.convert("RGBA"))
    f = (OUTLINE_PIXELS / max(1, _solid_count(img))) ** 0.5
    return img.resize((max(1, round(img.width * f)), max(1, round(img.height * f))), Image.LANCZOS)


class Card:
    """A picture card as the likeness measure compares it: its outline_shapes, its mean_lab and its picture
    at every turn (made when first needed)."""

    def __init__(self, img):
        self.img = img
        self.shapes = outline_shapes(img)
        self.lab = mean_lab(img)
        self._pictures = None

    def pictures(self):
        import numpy as np
        from PIL import Image
        if self._pictures is None:
            c = _picture_pic(self.img)
            bases = (_premultiplied(c), _premultiplied(c.transpose(Image.FLIP_LEFT_RIGHT)))
            full = np.stack([_laid(b, t, _OUTLINE_SIDE) for b in bases for t in OUTLINE_TURNS])
            self._pictures = full
        return self._pictures


class Thing:
    """A thing the scene shows, as the likeness measure compares it with cards (its measures made once)."""

    def __init__(self, img):
        self.img = img
        self.lab = mean_lab(img)
        self._outline = self._picture = None

    def outline(self):
        if self._outline is None:
            self._outline = outline_of(self.img)
        return self._outline

    def picture(self):
        if self._picture is None:
            self._picture = _laid(_premultiplied(_picture_pic(self.img)), 0, _OUTLINE_SIDE)
        return self._picture


# The room the scene plan leaves on these bounds (shape, colour, picture), as it measures the library's
# pictures upright and unlit (alike.py) while a scene draws them lit, turned and at their own size.
PLAN_SLACK = (0.03, 6, 0.06)


def likeness(card, thing, slack=(0, 0, 0)):
    """(shape, colour, picture) of a Thing against a Card; each measured only as far as the ones before
    it lie within their bounds (widened by slack), else infinite."""
    import numpy as np
    inf = float("inf")
    if card.lab is None or thing.lab is None:
        return inf, inf, inf
    colour = float(np.sqrt(((thing.lab - card.lab) ** 2).sum()))
    if colour > LIKE_COLOUR + slack[1]:
        return inf, colour, inf
    shape = outline_fit(thing.outline(), card.shapes, LIKE_SHAPE + slack[0])
    if shape > LIKE_SHAPE + slack[0]:
        return shape, colour, inf
    mine = thing.picture()
    weight = max(1.0, float(mine[..., 3].sum()))
    picture = float(np.abs(card.pictures() - mine[None]).sum((1, 2, 3)).min()) / weight
    return shape, colour, picture


def alike(shape, colour, picture, slack=(0, 0, 0)):
    return shape <= LIKE_SHAPE + slack[0] and colour <= LIKE_COLOUR + slack[1] and picture <= LIKE_PICTURE + slack[2]


# What the scene effects show, by the picture (a texture's name or an effect element's id, up to its
# number): the kinds a player takes them for. A plate of food riding the buffet's belt is a plate.
EFFECT_SHOWS = {"scenefx/dishes": ("plate", "bowl"), "scenefx/luggage": ("suitcase", "bag"),
                "scenefx/chef": ("hat",), "fx_boat": ("boat", "ship"), "fx_flyer_gull": ("bird", "duck"),
                "fx_flyer_balloon": ("balloon",)}


# What effects draw that is no thing: the belt's surface, a camera's flash, the keyhole's mask.
EFFECT_SCENERY = {"scenefx/belttile", "scenefx/flash", "scenefx/keyhole"}


def effect_shows(name):
    """The kinds a picture an effect shows passes for (a set, empty for none)."""
    import re
    return set(EFFECT_SHOWS.get(re.sub(r"\d+$", "", name), ()))


def effect_pictures(name, var):
    """The names (as EFFECT_SHOWS keys them) of the pictures an effect (name, variant) shows, as the scene
    recipe makes them."""
    if name == "belt":
        return ["scenefx/%s%d" % (var, k) for k in range(1, 5)]
    if name == "chef":
        return ["scenefx/chef1", "scenefx/chef2"] if var == "cook" else ["scenefx/clown1", "scenefx/clown2"]
    if name == "boat":
        return ["fx_boat"]
    if name == "transport":
        return ["fx_flyer_" + var]
    return []


_ALIKE = {}


def _alike_rows():
    if not _ALIKE:
        _ALIKE["look"], _ALIKE["outline"] = {}, {}
        if os.path.isfile(os.path.join(LISTS, "alike.txt")):
            for row in read_list("alike.txt"):
                _ALIKE[row[2]].setdefault(row[0], set()).add(row[1])
    return _ALIKE


def alike_nums(num):
    """The library pictures a player takes for picture num, or whose picture card num passes for, by
    their look (lists/alike.txt, which alike.py writes by likeness): a set of numbers."""
    look = _alike_rows()["look"]
    return look.get(num, set()) | {a for a, bs in look.items() if num in bs}


def outline_nums(num):
    """The library pictures whose outline fits picture num's outline card (lists/alike.txt)."""
    return _alike_rows()["outline"].get(num, set())
