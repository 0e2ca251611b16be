"""What a hidden-object scene must hold: the level compositions, the effects and their assets, the fairness
limits. Shared by the scene generator (recipes/scenes.py) and the validator (validate_scenes.py)."""
import math
import os

from cb.core import read_list

W, H = 1024, 768
BAR_Y = 638                     # the card bar covers y >= 638
MIN_LONG, MIN_SHORT = 24, 12    # a searched element's solid pixels span at least this much each way
MIN_VISIBLE = 0.5               # share of an element's opaque pixels that nothing drawn later covers
MIN_CONTRAST = 0.10              # mean luminance difference between an element and what lies behind it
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
# right behind, of 441) at most, and of cover at least.
CHAPTER_GOALS = {1: (66, 165, 0.20), 2: (52, 135, 0.28), 3: (46, 125, 0.30), 4: (42, 115, 0.32), 5: (40, 110, 0.34)}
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

# Tutorial elements: level -> (id, category index).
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


def exists(assets, name):
    return os.path.isfile(os.path.join(assets, name))


def _grow(mask, size, grow=True):
    from PIL import Image, ImageFilter
    img = Image.fromarray(mask.astype("uint8") * 255)
    img = img.filter(ImageFilter.MaxFilter(size) if grow else ImageFilter.MinFilter(size))
    return __import__("numpy").asarray(img) > 127


def hit_region(alpha):
    """Where a click finds a picture: its solid pixels (alpha > 127), the gaps between its lines closed,
    its holes (the middle of a ring, a paper clip's loops) filled and a two-pixel margin round thin
    strokes. alpha: the picture's alpha channel as an array."""
    import numpy as np
    from PIL import Image, ImageDraw
    solid = alpha > 127
    if not solid.any():
        return solid
    h, w = solid.shape
    pad = np.zeros((h + 22, w + 22), bool)
    pad[11:-11, 11:-11] = solid
    closed = _grow(_grow(pad, 11), 11, False)
    # Holes: what a flood from the border doesn't reach.
    img = Image.fromarray(closed.astype("uint8") * 255)
    ImageDraw.floodfill(img, (0, 0), 128)
    inside = np.asarray(img) != 128
    return (inside[11:-11, 11:-11] | _grow(solid, 5))
