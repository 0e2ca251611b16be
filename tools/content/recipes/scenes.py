"""The 40 hidden-object scenes: a drawn place, furnished, with the objects of the library resting on its
shelves, tables and floor; "scenes/<N>/scene.xml" and every picture it names.

  scenes/<N>/bg.png           the place (walls, floor or ground, furniture), 1024 x 768, no alpha
  scenes/<N>/layout.txt       what the place shows that passes for a library thing (Place.shows), for the checks
  scenes/<N>/<id>.png         in_/dn_/sn_NNNN searched objects, de_NNNN objects only for show
  scenes/<N>/star.png, maincharacter.png, chapterelement.png, powerup.png, clock.png
  scenes/<N>/fx_*.png         pictures of effect containers (boat hull, flying distracter, switched signs)

The plan (which objects, which ids) is made when the jobs are listed; the job draws and places them.
validate_scenes.py checks the result after the build."""
import math
import random

import cairo
import numpy as np
from PIL import Image, ImageFilter

from cb import clipart as C
from cb import scenerules as R
from cb import style as S
from cb.core import Job, save_png, save_text, seed_of
from recipes import scenefx
from recipes.objects import CARD_LIFT, card_art, drawing, laid_down, propped, silhouette

W, H = R.W, R.H
FLOOR = 540          # where the back wall meets the floor, indoors
HORIZON = 330        # outdoors
MAIN_CHARACTER = "people/backpacker_ganson.svg"

# Kinds whose outline says little (a ball, a box, a plate, a mobile phone): never searched by silhouette.
ROUNDISH = {"ball", "orange", "plate", "coins", "cheese", "present", "box", "bread", "note", "letter", "pizza",
            "cake", "bowl", "muffin", "cupcake", "burger", "egg", "dice", "blocks", "sweet", "diamond", "potato",
            "onion", "peach", "apple", "pie", "watermelon", "tiara", "stamp", "eraser", "battery", "calculator",
            "television", "slate", "book", "honey", "crisps", "juice", "milk", "lemon", "pear", "grapes",
            "cherry", "strawberry", "mushroom", "flower", "rose", "tulip", "cards", "ring", "can", "sandwich",
            "croissant", "pretzel", "shirt", "mitten", "clip", "pin", "safetypin", "acorn", "bee", "ladybird",
            "crayfish", "telephone", "phone", "ticket", "newspaper", "barrel", "camera", "pumpkin", "sausage",
            "jackbox", "butter", "tomato", "plum", "radish", "melon", "garlic", "cd", "floppy", "record", "pudding",
            "pancake", "tape", "calendar", "folder", "clipboard", "cube", "bin", "meat", "roast", "brick", "wool",
            "plaster", "till", "printer", "bag", "glass", "bottle", "drinkcup", "game", "chips", "pasta"}
# Kinds a player would not know by their name from the picture we have (the rake is seen end on and reads
# as a plunger): never searched by description.
NO_WORDS = {"spanner", "rake"}
# Food, drink and tableware: on shelves, tables and counters, never on the floor or the ground.
FOOD = {"apple", "banana", "bread", "burger", "cake", "cheese", "cherry", "chilli", "corn", "crisps", "croissant",
        "cup", "cupcake", "egg", "grapes", "honey", "hotdog", "icecream", "juice", "lemon", "lollipop", "milk",
        "muffin", "onion", "orange", "peach", "pear", "pie", "pineapple", "pizza", "plate", "potato", "pretzel",
        "sandwich", "sausage", "strawberry", "sweet", "teapot", "toffee", "watermelon", "bowl", "can", "kettle",
        "fish", "pan", "crayfish", "chips", "tomato", "pasta", "bottle", "glass", "drinkcup", "coffeemaker",
        "pancake", "butter", "icelolly", "pudding", "plum", "melon", "roast", "meat", "garlic", "radish", "carrot",
        "mincer"}
# Longest side of each kind at the front of a room, in pixels (default 84).
SIZES = {"key": 50, "pin": 44, "clip": 46, "stamp": 50, "ring": 50, "eraser": 50, "safetypin": 50, "sweet": 52,
         "cherry": 56, "acorn": 46, "bee": 52, "ladybird": 48, "egg": 54, "coins": 58, "diamond": 50,
         "battery": 54, "crayon": 60, "pencil": 70, "note": 60, "letter": 62, "ticket": 62, "dice": 48,
         "mitten": 58, "glasses": 66, "lemon": 56, "pear": 62, "apple": 60, "orange": 58, "peach": 58,
         "strawberry": 56, "quill": 70, "cards": 62, "clip_": 40, "lollipop": 70, "onion": 56, "potato": 60,
         "chilli": 64, "bowtie": 60, "tiara": 64, "honey": 64, "pretzel": 60, "croissant": 66, "muffin": 62,
         "cupcake": 62, "bird": 70, "butterfly": 68, "mushroom": 64, "hen": 84,
         "guitar": 136, "drum": 128, "harp": 132, "bicycle": 136, "television": 112, "saxophone": 124,
         "umbrella": 118, "broom": 134, "suitcase": 104, "barrel": 96, "box": 100, "wagon": 110, "violin": 112,
         "pig": 104, "sheep": 104, "dog": 100, "cat": 96, "cake": 100, "lantern": 92, "anchor": 104,
         "telescope": 120, "bat": 120, "racket": 104, "xylophone": 112, "microphone": 120, "horn": 100,
         "trumpet": 106, "flute": 120, "kettle": 88, "teapot": 92, "pan": 100, "roller": 96, "saw": 104,
         "hammer": 92, "boat": 104, "train": 104, "robot": 92, "jackbox": 92, "bear": 96, "balloon": 100,
         "screws": 54, "plaster": 52, "cd": 58, "floppy": 56, "tape": 62, "magnet": 60, "stopwatch": 58,
         "compass": 58, "crown": 58, "chain": 62, "butter": 60, "garlic": 56, "radish": 64, "carrot": 70, "plum": 58,
         "ant": 46, "snail": 58, "spider": 56, "grasshopper": 64, "dragonfly": 66, "caterpillar": 64, "clover": 54,
         "melon": 70, "tomato": 62, "clipboard": 70, "folder": 76, "calendar": 74, "flask": 66, "pen": 66,
         "joystick": 70, "game": 66, "cube": 56, "maracas": 76, "record": 72, "boomerang": 66, "stapler": 66,
         "wool": 64, "pliers": 72, "cog": 60, "level": 92, "brick": 66, "magnifier": 72, "hourglass": 68,
         "scroll": 74, "glass": 68, "bottle": 80, "drinkcup": 74, "icelolly": 68, "chips": 72, "pancake": 76,
         "pudding": 70, "meat": 72, "cello": 132, "jukebox": 124, "vacuum": 112, "anvil": 92, "bucket": 92,
         "surfboard": 140, "trombone": 124, "gramophone": 110, "recordplayer": 96, "target": 100, "till": 100,
         "printer": 96, "bin": 92, "coffeemaker": 92, "rake": 136, "shovel": 130, "shears": 104, "turkey": 96,
         "flamingo": 110, "rabbit": 88, "penguin": 88, "seal": 100, "ship": 110, "squirrel": 80, "hedgehog": 74,
         "rat": 74, "puffin": 74, "vase": 96, "roast": 96, "lamp": 96, "megaphone": 92, "videocam": 88,
         "filmcam": 96}
GROUND_ONLY = {"dog", "pig", "sheep", "hen", "bicycle", "wagon", "turkey", "seal"}
# What lies on a floor or the ground in life: everything else rests on furniture.
FLOOR_KINDS = GROUND_ONLY | {"cat", "anchor", "ball", "barrel", "bear", "bicycle", "blocks", "boot", "shoe", "box",
                             "broom", "car", "drum", "guitar", "harp", "jackbox", "present", "pumpkin", "robot",
                             "suitcase", "train", "wagon", "umbrella", "xylophone", "newspaper", "bat", "racket",
                             "saxophone", "boat", "cello", "jukebox", "vacuum", "anvil", "bucket", "surfboard",
                             "bin", "flowerpot", "rabbit", "penguin", "hedgehog", "squirrel", "flamingo", "target",
                             "skate", "helmet", "bag", "basket", "rat"}
CHAPTER_PLACE_OK = {2: {"car"}}  # chapter element look-alikes to keep out of a chapter's scenes
# Fish on ice on the fish market's stall fronts (Place.fish_on_ice).
FISH_ON_ICE = ["animals/fish/giraffe_cichlid_01.svg", "animals/fish/yellow_gourami_01.svg",
               "animals/fish/clown_loach_01.svg", "animals/fish/altum_angelfish_01.svg"]
# (The manor library's shelves are the colour of a bunch of keys and of spaghetti, the high street's bricks
# of the squirrel: they find no place there or blend in. In the manor attic the anvil's outline passes for a
# hat's, in the manor garden a potato for a hedgehog, as the scenes draw them; the ballroom's record player
# stands where its hit fill would show; the buffet's dice are hidden more than half, and its light takes a
# boiled egg to the cardboard box's colours. What a place draws keeps its kinds out by Place.shows; the fish
# market's fish are banned here too, so that its things for show are drawn as before.)
PLACE_BANNED = {"fish market": {"fish"}, "manor library": {"key", "pasta"}, "high street": {"squirrel"},
                "manor attic": {"anvil"}, "manor garden": {"potato"}, "ballroom": {"recordplayer"},
                "buffet": {"dice", "box"}}

# The places: painter, colours, what the place holds, and its effects. Chapter 1 the old town,
# 2 the harbour, 3 the funfair, 4 the old manor, 5 the grand party.
LEVELS = {
    1: ("shop", "bakery", "KS", []),
    2: ("kitchen", "kitchen", "KH", [("smoke", "kettle")]),
    3: ("kitchen", "bakehouse", "KS", [("flour",)]),
    4: ("room", "living room", "HO", []),
    5: ("shop", "toy shop", "YP", [("anim", "twinkle")]),
    6: ("garden", "garden", "GK", [("leaves",)]),
    7: ("street", "high street", "TSG", [("rain", "outdoor")]),
    8: ("attic", "attic", "HYO", [("switch", "lamp")]),
    9: ("market", "fish market", "KSB", [("signs",)]),
    10: ("harbour", "quay", "BTK", [("boat",)]),
    11: ("kitchen", "harbour cafe", "KP", [("chef", "cook")]),
    12: ("beach", "beach", "BYP", [("transport", "gull")]),
    13: ("hall", "ferry terminal", "TSO", [("belt", "luggage")]),
    14: ("room", "fisherman's hut", "BHK", [("smoke", "stove")]),
    15: ("room", "lighthouse room", "BOH", [("alpha", "lamp")]),
    16: ("harbour", "jetty", "BYT", [("boat",)]),
    17: ("fair", "funfair stalls", "PYK", [("flash",)]),
    18: ("fair", "carousel", "PYS", [("anim", "lights")]),
    19: ("market", "sweet stall", "PKY", [("signs",)]),
    20: ("hall", "puppet theatre", "PYH", [("curtains",)]),
    21: ("fair", "bandstand", "PGK", [("switch", "bulbs")]),
    22: ("attic", "ghost train", "PYH", [("keyhole",)]),
    23: ("kitchen", "candy floss kitchen", "KPY", [("chef", "clown")]),
    24: ("fair", "fair at dusk", "PYG", [("transport", "balloon")]),
    25: ("hall", "manor hall", "HPO", [("alpha", "chandelier")]),
    26: ("attic", "manor attic", "HYO", [("keyhole",)]),
    27: ("room", "manor library", "OHP", [("anim", "fire")]),
    28: ("kitchen", "manor kitchen", "KH", [("flour",)]),
    29: ("garden", "manor garden", "GKT", [("leaves",)]),
    30: ("hall", "music room", "PHO", [("curtains",)]),
    31: ("attic", "workshop", "HTO", [("smoke", "stove")]),
    32: ("room", "guest bedroom", "HSY", [("rain", "window")]),
    33: ("hall", "party hall", "PKS", [("flash",)]),
    34: ("hall", "ballroom", "PSH", [("switch", "bulbs")]),
    35: ("kitchen", "party kitchen", "KP", [("chef", "cook")]),
    36: ("garden", "garden party", "PGK", [("transport", "balloon")]),
    37: ("hall", "photo corner", "PSY", [("flash",)]),
    38: ("hall", "buffet", "KPS", [("belt", "dishes")]),
    39: ("street", "midnight terrace", "PTG", [("rain", "outdoor")]),
    40: ("room", "mayor's study", "OHPS", [("alpha", "lamp"), ("smoke", "fire")]),
}
# The story returns to some kinds of place: level -> (mirrored, how far the furniture stands to the right
# of where the painter puts it), so that no two levels show the same layout.
VARIANTS = {33: (False, -120)}
# Effects whose distraction a power-up stops: such levels hide one.
BELT_PLACES = ("ferry terminal", "buffet")
BELT_AT = (584, 476)    # where the belt comes out of its hatch
STOPPABLE = {"belt", "chef", "leaves", "signs", "transport", "flash", "rain", "smoke", "flour", "anim", "alpha"}
END_LEVELS = (8, 16, 24, 32, 40)
CLUTTER = 92          # elements a scene holds, about
# How hidden the things to find are, chapter by chapter (the first a gentle start, each later one
# harder): their size (a share of their size in the room; things for show shrink less, so that the
# room still holds a crowd) and the least shortest side of an easy and of a hard one; the scene's light
# on them (the share of the way to the lightness of what lies right behind them they go, the most they
# darken and lighten; their hue and their darks kept); how many of the places they fit they weigh to lie
# against their own colours; the share of them with something for show standing partly in front and how
# much of them it hides. How hard the later chapters press: how many things for show each weighs to stand
# in front of one (choices), how much such a thing may grow to hide its share (grow), how many of the
# ways it may hide its share are weighed for what still shows being closest to the colours behind
# (pick); how much closer a thing behind one must bring the colours right behind it (closer) and the
# further places across it such a thing is tried at (across); the steps of the light's way to its want
# (ladder, else halfway); the share of spare things to find planned per category, of which the scene keeps
# those lying closest to the colours behind them (spare, keep_closest).
HIDING = {
    1: dict(scale=1.0, show=1.0, low=(36, 30), light=(0.0, 0.0, 0.0), match=1, backed=0.0, more=0, tucked=0.7,
            tuck=(0.22, 0.40), choices=12, grow=1.0, pick=1, closer=0.95, spare=0.0, across=(), ladder=()),
    2: dict(scale=0.86, show=0.92, low=(24, 20), light=(0.3, 0.1, 0.08), match=6, backed=0.4, more=0, tucked=0.8,
            tuck=(0.27, 0.42), choices=12, grow=1.0, pick=1, closer=0.95, spare=0.0, across=(), ladder=()),
    3: dict(scale=0.76, show=0.88, low=(20, 18), light=(0.4, 0.14, 0.1), match=8, backed=0.6, more=4, tucked=0.9,
            tuck=(0.29, 0.43), choices=12, grow=1.0, pick=1, closer=0.95, spare=0.0, across=(), ladder=()),
    4: dict(scale=0.72, show=0.85, low=(18, 16), light=(0.8, 0.26, 0.16), match=40, backed=1.0, more=10, tucked=0.95,
            tuck=(0.33, 0.43), choices=24, grow=1.6, pick=4, closer=0.98, spare=0.0,
            across=(0.4, 0.6, 0.22, 0.78), ladder=(0.85, 0.7, 0.55, 0.4, 0.25)),
    5: dict(scale=0.69, show=0.84, low=(16, 14), light=(1.0, 0.45, 0.3), match=250, backed=1.0, more=10, tucked=1.0,
            tuck=(0.35, 0.44), choices=40, grow=1.6, pick=16, closer=0.99, spare=0.25,
            across=(0.4, 0.6, 0.22, 0.78), ladder=(0.85, 0.7, 0.55, 0.4, 0.25)),
}
# A hard thing to find is turned this far either way (degrees): within R.MAX_TURN of its card, with room
# for the measure's steps. A long thin thing to find lies propped up at one end, from LIFT[0] degrees
# up to about LIFT[1] as its size needs, never far from its card's CARD_LIFT.
TURN = (10, 24)
LIFT = (20, 45)
SEEN_PIXELS = 520     # the least solid pixels of a thing to find
chapter = R.chapter


def hiding(level):
    return HIDING[chapter(level)]


def size_of(kind):
    return SIZES.get(kind, 84)


def silhouette_ok(obj):
    return obj["kind"] not in ROUNDISH and obj["num"] not in R.NO_SILHOUETTE


_PLANS = {}
_SHOWS = {}


def background_shows(level):
    """What the level's place shows that passes for a library thing (Place.shows), from its layout alone."""
    if level not in _SHOWS:
        painter, title = LEVELS[level][:2]
        p = paint({"level": level, "painter": painter, "title": title},
                  random.Random(seed_of("scene-layout/%d" % level)), dry=True)
        _SHOWS[level] = p.shows
    return _SHOWS[level]


def plan(level):
    """Which objects the scene holds and as what: searched elements by category, end elements, objects
    only for show (some of them to stand in front of searched ones). Deterministic from the level
    number; the levels are planned in order, each preferring the pictures asked for least so far."""
    if not _PLANS:
        uses = {}
        for lv in range(1, 41):
            _PLANS[lv] = plan_one(lv, uses)
    return _PLANS[level]


def plan_one(level, uses):
    lib = R.library()
    painter, title, places, effects = LEVELS[level]
    rnd = random.Random(seed_of("scene/%d" % level))
    banned = set(CHAPTER_PLACE_OK.get(chapter(level), ())) | PLACE_BANNED.get(title, set())
    fits = [o for o in sorted(lib.values(), key=lambda o: o["num"]) if set(o["places"]) & set(places)]
    rnd.shuffle(fits)
    rest = [o for o in sorted(lib.values(), key=lambda o: o["num"]) if o not in fits and set(o["places"]) & set("HK")]
    rnd.shuffle(rest)
    # What belongs to the place first; among those, what was asked for least.
    pool = sorted(fits, key=lambda o: uses.get(o["num"], 0)) + sorted(rest, key=lambda o: uses.get(o["num"], 0))
    kinds = set(banned)
    if any(e[0] == "transport" and e[1] == "balloon" for e in effects):
        kinds.add("balloon")
    cats = [[], [], [], []]
    tut = R.TUTORIAL.get(level)
    # What the effects show passes for things of their kinds.
    for e in effects:
        for name in R.effect_pictures(e[0], e[1] if len(e) > 1 else ""):
            for k in R.effect_shows(name):
                kinds |= R.lookalike_kinds({"kind": k, "name": ""})
    # One scene never holds two things of one look-alike group (R.lookalike_kinds, R.alike_nums), searchable
    # or for show, nor beside a thing searched by its words a thing those words cover: kinds holds the kinds
    # taken and their look-alikes, near the pictures alike to those taken.
    # taken_nums the pictures taken, and beside an outline card (R.outline_nums) nothing whose outline
    # fits it: outlined the pictures that do.
    taken_kinds, near, taken_nums, outlined = set(), set(), set(), set()
    # What the place's drawing shows (a barrel, a crate, a lamp, fish) stands in the scene as a thing of
    # its kind: nothing of its group beside it (drawn holds those kinds), nor a word card whose words
    # cover it. (Kept apart from kinds, so that the things for show are drawn from the same shuffle.)
    drawn = set()
    for k, _, _ in background_shows(level):
        drawn |= R.lookalike_kinds({"kind": k, "name": ""})
        taken_kinds.add(k)
    if tut:
        obj = lib[tut[0][3:]]
        cats[tut[1]].append(obj["num"])
        kinds |= R.lookalike_kinds(obj, tut[1] == 1)
        taken_kinds.add(obj["kind"])
        near.update(R.alike_nums(obj["num"]))
        taken_nums.add(obj["num"])
        if tut[1] == 2:
            outlined.update(R.outline_nums(obj["num"]))
    need = R.needed(level)
    # A harder chapter plans spare things to find, the scene keeping those that lie closest to the colours
    # behind them (place_once).
    spare = [math.ceil(hiding(level)["spare"] * n) for n in need]
    # Food may not stand on the floor: outside kitchens and shops it is a smaller part of the clutter.
    share = 0.45 if painter in ("kitchen", "shop", "market") else 0.3
    chosen = [0, 0]   # objects, of them food

    def free(obj, words=False, cat=None):
        return obj["kind"] not in kinds | drawn and obj["num"] not in near and obj["num"] not in outlined and \
            not (words and R.lookalike_kinds(obj, True) & taken_kinds) and \
            not (cat == 2 and R.outline_nums(obj["num"]) & taken_nums)

    def take(obj, words=False, cat=None):
        food = obj["kind"] in FOOD
        if food and chosen[1] + 1 > share * (chosen[0] + 1) + 1:
            return False
        chosen[0] += 1
        chosen[1] += food
        kinds.update(R.lookalike_kinds(obj, words))
        taken_kinds.add(obj["kind"])
        near.update(R.alike_nums(obj["num"]))
        taken_nums.add(obj["num"])
        if cat == 2:
            outlined.update(R.outline_nums(obj["num"]))
        return True

    # A picture asked for in as many levels as the goal allows is only for show from then on.
    pool_searched = [o for o in pool if uses.get(o["num"], 0) < R.GOALS["levels per picture"]]
    # The silhouettes first: they need the most telling shapes.
    for c in (2, 0, 1, 3):
        for obj in pool_searched:
            if len(cats[c]) >= need[c]:
                break
            if not free(obj, c == 1, c) or (c == 2 and not silhouette_ok(obj)):
                continue
            if c == 1 and obj["kind"] in NO_WORDS:
                continue
            if c in (0, 3) and obj["kind"] in ("pin", "clip", "note") and rnd.random() < 0.5:
                continue
            if take(obj, c == 1, c):
                cats[c].append(obj["num"])
    short = [c for c in range(4) if len(cats[c]) < need[c]]
    if short:
        raise ValueError("level %d: the library has too few objects for its place (%s) to fill categories %s"
                         % (level, places, short))
    ends = []
    if level in END_LEVELS:
        for obj in pool_searched:
            if len(ends) >= 3:
                break
            if free(obj) and take(obj):
                ends.append(obj["num"])
    # The things to find the scene keeps.
    searched = sum(len(c) for c in cats) + len(ends)
    # Then the spare ones.
    for c in (2, 0, 1, 3):
        for obj in pool_searched:
            if len(cats[c]) >= need[c] + spare[c]:
                break
            if free(obj, c == 1, c) and not (c == 2 and not silhouette_ok(obj)) and \
                    not (c == 1 and obj["kind"] in NO_WORDS) and take(obj, c == 1, c):
                cats[c].append(obj["num"])
    for num in [n for c in cats for n in c] + ends:
        uses[num] = uses.get(num, 0) + 1
    # Objects only for show: never of a kind already in the scene. Some stand in front of searched ones
    # (tuck); the rest fill the place.
    sought = set(kinds)
    taken = {n for c in cats for n in c} | set(ends)
    # Nothing for show passes for a thing to find: no thing of its group, nor what a word card's words cover.
    for c, nums in enumerate(cats):
        for num in nums:
            sought |= R.lookalike_kinds(lib[num], c == 1)
    for num in ends:
        sought |= R.lookalike_kinds(lib[num])
    show, tuck = [], []
    want_tuck = math.ceil(hiding(level)["tucked"] * searched)
    want_show = max(30, CLUTTER + hiding(level)["more"] - searched - want_tuck)
    spare = [o for o in pool if o["kind"] not in sought and o["num"] not in taken]
    rnd.shuffle(spare)
    # The place's own things first.
    spare.sort(key=lambda o: 0 if o in fits else 1)
    for obj in spare:
        if len(show) >= want_show and len(tuck) >= want_tuck:
            break
        # One of each kind in a scene: nothing looks like anything else.
        if obj["kind"] in sought or not free(obj) or not take(obj):
            continue
        (tuck if len(tuck) < want_tuck and obj["kind"] not in GROUND_ONLY else show).append(obj["num"])
    items = []
    for c, nums in enumerate(cats):
        for num in nums:
            items.append({"id": R.PREFIX[c] + num, "num": num, "cat": c})
    for num in ends:
        items.append({"id": "in_" + num, "num": num, "cat": "end"})
    for num in show:
        items.append({"id": "de_" + num, "num": num, "cat": None})
    for num in tuck:
        items.append({"id": "de_" + num, "num": num, "cat": None, "tuck": True})
    fx = [tuple(e) for e in effects]
    stop = any(e[0] in STOPPABLE for e in fx)
    specials = ["star", "maincharacter", "chapterelement"] + (["powerup"] if stop else []) + \
        (["clock"] if level >= 5 and level % 2 == 1 else [])
    return {"level": level, "painter": painter, "title": title, "items": items, "effects": fx,
            "specials": specials}


# ---------------------------------------------------------------------------------------------------
# Drawing the place. Every painter returns the picture, the surfaces objects may rest on
# (y, x0, x1, clearance, scale), anchors for the effects and rectangles to keep free.

WOOD = (176, 118, 70)
DARK_WOOD = (120, 78, 46)


def fill_stroke(ctx, colour, top=None, line=3.0, y0=0, y1=1):
    if top is not None:
        ctx.set_source(S.vgrad(ctx, y0, y1, top, colour))
    else:
        ctx.set_source_rgba(*S.rgb(colour))
    ctx.fill_preserve()
    ctx.set_source_rgba(*S.rgb(S.INK))
    ctx.set_line_width(line)
    ctx.stroke()


def box(ctx, x, y, w, h, colour, light=0.2, line=3.0):
    ctx.rectangle(x, y, w, h)
    fill_stroke(ctx, S.darker(colour, 0.08), S.lighter(colour, light), line, y, y + h)


class Place:
    def __init__(self, rnd, dry=False):
        """dry: only its layout (surfaces, anchors, what it shows), the drawing on a canvas of one pixel."""
        self.rnd = rnd
        self.dry = dry
        self.surface, self.ctx = S.canvas(1, 1) if dry else S.canvas(W, H)
        self.surfaces = []
        self.anchors = {}
        self.keep_free = []
        self.fronts = []    # (x0, x1, top, bottom): stall fronts the ground behind them can't show through
        self.pastes = []    # (picture, x, y): clip art laid over the drawing
        # What the drawing shows that a player takes for a thing of the object library:
        # (kind, what is drawn, (x0, y0, x1, y1)). Walls, floors, furniture and sky are no things.
        self.shows = []

    def show(self, kind, what, rect):
        x0, y0, x1, y1 = (int(round(v)) for v in rect)
        self.shows.append((kind, what, (max(0, x0), max(0, y0), min(W, x1), min(H, y1))))

    def rest(self, y, x0, x1, clearance, scale=1.0, floor=False):
        """A surface things may rest on: its height, its extent, the room above it, the size of things
        on it (1 at the front), and whether it is the floor or the ground."""
        self.surfaces.append((y, x0, x1, clearance, scale, floor))

    def ground_before_fronts(self):
        """The ground hidden by a stall's front holds nothing: a row of the ground above the front's
        bottom keeps only its stretches beside the stalls."""
        out = []
        for s in self.surfaces:
            parts = [(s[1], s[2])]
            if s[5]:
                for fx0, fx1, _, bottom in self.fronts:
                    if s[0] < bottom + 4:
                        parts = [piece for a, b in parts for piece in ((a, min(b, fx0)), (max(a, fx1), b))
                                 if piece[1] - piece[0] >= 60]
            out += [(s[0], a, b) + s[3:] for a, b in parts]
        self.surfaces = out

    # Backdrops -------------------------------------------------------------------------------
    def wall(self, colour, pattern="stripes", floor=FLOOR, floor_colour=WOOD, tiles=False):
        ctx = self.ctx
        ctx.rectangle(0, 0, W, floor)
        ctx.set_source(S.vgrad(ctx, 0, floor, S.lighter(colour, 0.25), colour))
        ctx.fill()
        ctx.set_source_rgba(*S.rgb(S.darker(colour, 0.12), 0.35))
        if pattern == "stripes":
            for x in range(0, W, 48):
                ctx.rectangle(x, 0, 18, floor)
            ctx.fill()
        elif pattern == "dots":
            for y in range(24, floor, 56):
                for x in range((y // 56 % 2) * 28 + 14, W, 56):
                    ctx.arc(x, y, 6, 0, 2 * math.pi)
                    ctx.fill()
        elif pattern == "tiles":
            ctx.set_line_width(2)
            for y in range(0, floor, 40):
                ctx.move_to(0, y)
                ctx.line_to(W, y)
            for x in range(0, W, 40):
                ctx.move_to(x, 0)
                ctx.line_to(x, floor)
            ctx.stroke()
        elif pattern == "planks":
            ctx.set_line_width(3)
            for x in range(0, W, 64):
                ctx.move_to(x, 0)
                ctx.line_to(x, floor)
            ctx.stroke()
        elif pattern == "stone":
            ctx.set_line_width(2)
            for row, y in enumerate(range(0, floor, 44)):
                ctx.move_to(0, y)
                ctx.line_to(W, y)
                for x in range((row % 2) * 45, W, 90):
                    ctx.move_to(x, y)
                    ctx.line_to(x, y + 44)
            ctx.stroke()
        # Floor: boards or tiles in perspective-free rows.
        ctx.rectangle(0, floor, W, H - floor)
        ctx.set_source(S.vgrad(ctx, floor, H, S.darker(floor_colour, 0.1), S.lighter(floor_colour, 0.1)))
        ctx.fill()
        ctx.set_source_rgba(*S.rgb(S.darker(floor_colour, 0.3), 0.6))
        ctx.set_line_width(2)
        y, step = floor, 14
        while y < H:
            ctx.move_to(0, y)
            ctx.line_to(W, y)
            y += step
            step += 6
        if tiles:
            for x in range(0, W + 1, 64):
                ctx.move_to(x, floor)
                ctx.line_to(W / 2 + (x - W / 2) * 1.6, H)
        ctx.stroke()
        ctx.rectangle(0, floor - 12, W, 14)
        fill_stroke(ctx, S.darker(floor_colour, 0.25))
        self.rest(628, 10, W - 10, 140, 1.0, True)
        self.rest(585, 30, W - 30, 130, 0.95, True)

    def sky(self, top, bottom, horizon=HORIZON):
        ctx = self.ctx
        ctx.rectangle(0, 0, W, horizon)
        ctx.set_source(S.vgrad(ctx, 0, horizon, top, bottom))
        ctx.fill()
        for k in range(4):
            x, y = self.rnd.randint(40, W - 200), self.rnd.randint(30, 140)
            for dx, r in ((0, 26), (30, 34), (64, 24)):
                ctx.arc(x + dx, y, r, 0, 2 * math.pi)
                ctx.new_sub_path()
            ctx.set_source_rgba(1, 1, 1, 0.85)
            ctx.fill()

    def ground(self, colour, horizon=HORIZON, kind="grass"):
        ctx = self.ctx
        ctx.rectangle(0, horizon, W, H - horizon)
        ctx.set_source(S.vgrad(ctx, horizon, H, S.darker(colour, 0.05), S.lighter(colour, 0.12)))
        ctx.fill()
        ctx.set_source_rgba(*S.rgb(S.darker(colour, 0.25), 0.5))
        ctx.set_line_width(2)
        if kind == "cobbles":
            for row, y in enumerate(range(horizon + 10, H, 26)):
                for x in range((row % 2) * 24, W, 48):
                    ctx.rectangle(x + 2, y, 42, 20)
            ctx.stroke()
        elif kind == "boards":
            y, step = horizon, 16
            while y < H:
                ctx.move_to(0, y)
                ctx.line_to(W, y)
                y += step
                step += 4
            ctx.stroke()
        else:
            for _ in range(220):
                x, y = self.rnd.uniform(0, W), self.rnd.uniform(horizon + 8, H)
                ctx.move_to(x, y)
                ctx.line_to(x + self.rnd.uniform(-4, 4), y - 6 - (y - horizon) / 40)
            ctx.stroke()
        self.rest(628, 10, W - 10, 140, 1.0, True)
        for y, scale in ((565, 0.85), (505, 0.75)):
            if y > horizon + 90:
                self.rest(y, 10, W - 10, 110, scale, True)

    def houses(self, base, colours, count=5):
        ctx = self.ctx
        x = -20
        for k in range(count + 2):
            w = self.rnd.randint(150, 230)
            h = self.rnd.randint(160, 250)
            col = colours[k % len(colours)]
            box(ctx, x, base - h, w, h, col, 0.15)
            ctx.move_to(x - 10, base - h)
            ctx.line_to(x + w / 2, base - h - 60)
            ctx.line_to(x + w + 10, base - h)
            ctx.close_path()
            fill_stroke(ctx, S.darker(S.TOMATO, 0.2))
            for wx in range(int(x + 25), int(x + w - 40), 60):
                box(ctx, wx, base - h + 30, 34, 44, S.SKY, 0.4, 2.5)
            x += w + self.rnd.randint(-4, 10)
            if x > W:
                break

    def hills(self, base, colour):
        ctx = self.ctx
        ctx.move_to(0, base)
        for x in range(0, W + 64, 64):
            ctx.line_to(x, base - 40 - 26 * math.sin(x / 150.0 + self.rnd.random()))
        ctx.line_to(W, base)
        ctx.close_path()
        fill_stroke(ctx, colour)

    def sea(self, top, bottom):
        ctx = self.ctx
        ctx.rectangle(0, top, W, bottom - top)
        ctx.set_source(S.vgrad(ctx, top, bottom, S.lighter(S.TEAL, 0.3), S.TEAL))
        ctx.fill()
        ctx.set_source_rgba(1, 1, 1, 0.6)
        ctx.set_line_width(2)
        for y in range(top + 12, bottom, 18):
            for x in range(self.rnd.randint(0, 60), W, 90):
                ctx.move_to(x, y)
                ctx.curve_to(x + 10, y - 5, x + 20, y - 5, x + 30, y)
        ctx.stroke()

    # Furniture -------------------------------------------------------------------------------
    def shelf(self, x0, x1, y, clearance, scale=0.85, colour=WOOD):
        ctx = self.ctx
        for bx in (x0 + 20, x1 - 34):
            ctx.move_to(bx, y + 12)
            ctx.line_to(bx + 14, y + 12)
            ctx.line_to(bx + 14, y + 34)
            ctx.close_path()
            fill_stroke(ctx, S.darker(colour, 0.2), line=2.5)
        box(ctx, x0, y, x1 - x0, 13, colour, 0.25)
        self.rest(y + 3, x0 + 6, x1 - 6, clearance, scale)

    def table(self, x0, x1, y, floor, colour=WOOD, cloth=None, clearance=150):
        ctx = self.ctx
        for lx in (x0 + 14, x1 - 30):
            box(ctx, lx, y + 16, 16, floor - y - 16, S.darker(colour, 0.15), 0.1)
        box(ctx, x0, y, x1 - x0, 18, colour, 0.3)
        if cloth:
            ctx.move_to(x0 - 6, y)
            ctx.line_to(x1 + 6, y)
            ctx.line_to(x1 + 10, y + 60)
            for k in range(12, -1, -1):
                ctx.line_to(x0 - 10 + (x1 - x0 + 20) * k / 12, y + 60 + (6 if k % 2 else 0))
            ctx.close_path()
            fill_stroke(ctx, cloth)
        self.rest(y + 4, x0 + 8, x1 - 8, clearance, 0.9)

    def counter(self, x0, x1, y, floor, colour=WOOD, top=None):
        ctx = self.ctx
        box(ctx, x0, y + 14, x1 - x0, floor - y - 14, colour, 0.15)
        for px in range(int(x0 + 14), int(x1 - 60), 90):
            box(ctx, px, y + 34, 74, floor - y - 54, S.darker(colour, 0.1), 0.25, 2.5)
        box(ctx, x0 - 8, y, x1 - x0 + 16, 16, top or S.lighter(colour, 0.1), 0.3)
        self.rest(y + 4, x0 + 4, x1 - 4, 140, 0.95)

    def cupboard(self, x0, x1, top, floor, shelves, colour=WOOD):
        ctx = self.ctx
        box(ctx, x0, top, x1 - x0, floor - top, colour, 0.15)
        ctx.rectangle(x0 + 12, top + 14, x1 - x0 - 24, floor - top - 26)
        fill_stroke(ctx, S.darker(colour, 0.35), line=2.5)
        ys = [top + 14 + (floor - top - 26) * (k + 1) / shelves for k in range(shelves)]
        prev = top + 14
        for y in ys:
            box(self.ctx, x0 + 12, y - 8, x1 - x0 - 24, 10, colour, 0.2, 2.5)
            self.rest(y - 6, x0 + 18, x1 - 18, y - 8 - prev - 6, 0.8)
            prev = y

    def shed(self, x0, x1, top, floor, shelves, colour, roof=S.TOMATO):
        """A small shed, open at the front, its shelves full: a roof over an open cupboard."""
        ctx = self.ctx
        ctx.move_to(x0 - 20, top + 6)
        ctx.line_to((x0 + x1) / 2, top - 64)
        ctx.line_to(x1 + 20, top + 6)
        ctx.close_path()
        fill_stroke(ctx, S.darker(roof, 0.2))
        self.cupboard(x0, x1, top, floor, shelves, colour=colour)

    def window(self, x, y, w, h, night=False):
        ctx = self.ctx
        box(ctx, x - 10, y - 10, w + 20, h + 20, S.CREAM, 0.2)
        ctx.rectangle(x, y, w, h)
        top, bottom = ((40, 50, 110), (90, 80, 150)) if night else (S.lighter(S.SKY, 0.3), S.SKY)
        ctx.set_source(S.vgrad(ctx, y, y + h, top, bottom))
        ctx.fill_preserve()
        ctx.set_source_rgba(*S.rgb(S.INK))
        ctx.set_line_width(3)
        ctx.stroke()
        ctx.move_to(x + w / 2, y)
        ctx.line_to(x + w / 2, y + h)
        ctx.move_to(x, y + h / 2)
        ctx.line_to(x + w, y + h / 2)
        ctx.set_line_width(6)
        ctx.set_source_rgba(*S.rgb(S.CREAM))
        ctx.stroke()
        box(ctx, x - 18, y + h + 6, w + 36, 12, S.CREAM, 0.2)
        self.rest(y + h + 8, x - 12, x + w + 12, 110, 0.8)

    def drapes(self, x, y, w, h, colour):
        ctx = self.ctx
        for sx, sign in ((x - 30, 1), (x + w + 30, -1)):
            ctx.move_to(sx, y - 20)
            ctx.line_to(sx + sign * 70, y - 20)
            ctx.curve_to(sx + sign * 40, y + h * 0.5, sx + sign * 60, y + h, sx + sign * 50, y + h + 20)
            ctx.line_to(sx, y + h + 20)
            ctx.close_path()
            fill_stroke(ctx, colour)

    def stall(self, x0, x1, y, floor, stripe, cloth):
        ctx = self.ctx
        top = y - 270
        self.fronts.append((x0 - 20, x1 + 20, y, floor))
        # The back of the stall, with a shelf high up for the goods on show, under the awning.
        box(ctx, x0 + 20, top + 50, x1 - x0 - 40, y - top - 50, S.darker(cloth, 0.18), 0.1)
        for px in (x0 + 6, x1 - 20):
            box(ctx, px, top + 40, 14, floor - top - 40, DARK_WOOD, 0.2)
        box(ctx, x0 + 14, y - 93, x1 - x0 - 28, 12, WOOD, 0.25)
        self.rest(y - 90, x0 + 24, x1 - 24, (y - 90) - (top + 50 + (x1 - x0 + 40) / 16) - 6, 0.75)
        n = 8
        for k in range(n):
            ctx.move_to(x0 - 20 + (x1 - x0 + 40) * k / n, top)
            ctx.line_to(x0 - 20 + (x1 - x0 + 40) * (k + 1) / n, top)
            ctx.line_to(x0 - 20 + (x1 - x0 + 40) * (k + 1) / n, top + 50)
            ctx.arc(x0 - 20 + (x1 - x0 + 40) * (k + 0.5) / n, top + 50, (x1 - x0 + 40) / n / 2, 0, math.pi)
            ctx.close_path()
            fill_stroke(ctx, stripe if k % 2 == 0 else S.CREAM, line=2.5)
        box(ctx, x0, y, x1 - x0, floor - y, cloth, 0.2)
        self.rest(y + 4, x0 + 8, x1 - 8, 120, 0.85)

    def bench(self, x0, x1, y, floor, colour=DARK_WOOD):
        ctx = self.ctx
        for lx in (x0 + 16, x1 - 30):
            box(ctx, lx, y + 12, 14, floor - y - 12, colour, 0.1)
        box(ctx, x0, y, x1 - x0, 14, S.lighter(colour, 0.15), 0.2)
        self.rest(y + 3, x0 + 6, x1 - 6, 130, 0.9)

    def crate(self, x, y, w, h, colour=WOOD):
        ctx = self.ctx
        box(ctx, x, y, w, h, colour, 0.2)
        ctx.set_line_width(2.5)
        for k in range(1, 3):
            ctx.move_to(x, y + h * k / 3)
            ctx.line_to(x + w, y + h * k / 3)
        ctx.stroke()
        self.rest(y + 3, x + 6, x + w - 6, 120, 0.9)
        self.show("box", "crate", (x, y, x + w, y + h))

    def barrel(self, x, y, w, h):
        ctx = self.ctx
        ctx.move_to(x + 8, y)
        ctx.curve_to(x - 6, y + h * 0.35, x - 6, y + h * 0.65, x + 8, y + h)
        ctx.line_to(x + w - 8, y + h)
        ctx.curve_to(x + w + 6, y + h * 0.65, x + w + 6, y + h * 0.35, x + w - 8, y)
        ctx.close_path()
        fill_stroke(ctx, S.darker(WOOD, 0.05), S.lighter(WOOD, 0.2), 3.0, y, y + h)
        ctx.set_line_width(5)
        ctx.set_source_rgba(*S.rgb(S.darker(S.GREY, 0.35)))
        for t in (0.2, 0.8):
            ctx.move_to(x - 2, y + h * t)
            ctx.line_to(x + w + 2, y + h * t)
        ctx.stroke()
        self.rest(y + 3, x + 6, x + w - 6, 120, 0.9)
        self.show("barrel", "barrel", (x - 6, y, x + w + 6, y + h))

    def belt_frame(self, x, y):
        """The conveyor belt's frame: a side skirt under the band the belt's tiles lay from (x, y) to the
        right edge, legs of one length down to the floor (the belt runs level, towards the player), and
        nothing placed where the belt and its items pass. The hatch it comes out of is a picture of its own."""
        ctx = self.ctx
        w, h = R.BELT_TILE
        slope, half = h / w, h / 4

        def line(px):
            return y + (px - x) * slope

        x0 = x - 3 * w / 4 - 6
        ctx.move_to(x0, line(x0) + half - 2)
        ctx.line_to(W + 10, line(W + 10) + half - 2)
        ctx.line_to(W + 10, line(W + 10) + half + 14)
        ctx.line_to(x0, line(x0) + half + 14)
        ctx.close_path()
        fill_stroke(ctx, S.darker(S.GREY, 0.35))
        px = x + 30
        while px < W:
            top = line(px) + half + 14
            box(ctx, px - 7, top, 14, 62, S.darker(S.GREY, 0.25), 0.2, 2.5)
            box(ctx, px - 14, top + 58, 28, 8, S.darker(S.GREY, 0.4), 0.1, 2)
            px += 118
        for px in range(int(x0) - 10, W, 48):
            self.keep_free.append((px, int(line(px) - 52), px + 48, H))
        self.anchors["belt"] = (x, y)

    def fireplace(self, x, floor, w=240, h=230):
        ctx = self.ctx
        box(ctx, x, floor - h, w, h, (190, 150, 130), 0.15)
        ctx.rectangle(x + 40, floor - h + 70, w - 80, h - 70)
        fill_stroke(ctx, (50, 30, 30))
        box(ctx, x - 16, floor - h - 4, w + 32, 18, DARK_WOOD, 0.3)
        self.rest(floor - h, x - 10, x + w + 10, 110, 0.8)
        self.anchors["fire"] = (x + w / 2, floor - 70)
        self.keep_free.append((x + 40, floor - h + 70, x + w - 40, floor))

    def stove(self, x, floor, w=170):
        ctx = self.ctx
        box(ctx, x, floor - 170, w, 170, (80, 80, 90), 0.3)
        box(ctx, x + 20, floor - 120, w - 40, 80, (40, 40, 48), 0.3)
        box(ctx, x + w / 2 - 12, 0, 24, floor - 170, (90, 90, 100), 0.3)
        self.rest(floor - 168, x + 8, x + w - 8, 120, 0.85)
        self.anchors["stove"] = (x + w / 2, 60)

    def picture(self, x, y, w, h, colour):
        ctx = self.ctx
        box(ctx, x, y, w, h, DARK_WOOD, 0.3)
        ctx.rectangle(x + 10, y + 10, w - 20, h - 20)
        ctx.set_source(S.vgrad(ctx, y, y + h, S.lighter(colour, 0.4), colour))
        ctx.fill()
        self.hills_in(x + 10, y + h - 10, w - 20)

    def hills_in(self, x, y, w):
        ctx = self.ctx
        ctx.move_to(x, y)
        ctx.curve_to(x + w * 0.3, y - 30, x + w * 0.6, y - 10, x + w, y - 24)
        ctx.line_to(x + w, y)
        ctx.close_path()
        ctx.set_source_rgba(*S.rgb(S.LEAF))
        ctx.fill()

    def lamp(self, x, y):
        ctx = self.ctx
        ctx.move_to(x, 0)
        ctx.line_to(x, y - 30)
        ctx.set_source_rgba(*S.rgb(S.INK))
        ctx.set_line_width(3)
        ctx.stroke()
        ctx.move_to(x - 40, y)
        ctx.line_to(x - 18, y - 34)
        ctx.line_to(x + 18, y - 34)
        ctx.line_to(x + 40, y)
        ctx.close_path()
        fill_stroke(ctx, S.BUTTER)
        self.anchors["lamp"] = (x, y + 10)
        self.show("lamp", "hanging lamp", (x - 40, y - 34, x + 40, y))

    def fish_on_ice(self, x0, x1, y, floor):
        """A stall front made a fishmonger's: a sloping bed of ice with rows of fish on it."""
        ctx = self.ctx
        ctx.rectangle(x0 + 12, y + 10, x1 - x0 - 24, floor - y - 22)
        fill_stroke(ctx, (214, 232, 240), (250, 253, 255), 2.5, y + 10, floor - 12)
        ctx.set_source_rgba(1, 1, 1, 0.9)
        for _ in range(int((x1 - x0) / 6)):
            ctx.arc(self.rnd.uniform(x0 + 20, x1 - 20), self.rnd.uniform(y + 18, floor - 20),
                    self.rnd.uniform(3, 7), 0, 2 * math.pi)
            ctx.fill()
        self.show("fish", "fish on ice", (x0 + 12, y + 10, x1 - 12, floor - 12))
        if self.dry:
            return
        fish = [fish_picture(rel) for rel in FISH_ON_ICE]
        for row, cy in enumerate((y + 48, y + 108)):
            x = x0 + 20 + row * 30
            k = row + x0 // 250
            while x < x1 - 70:
                img = fish[k % len(fish)]
                if (k + row) % 2:
                    img = img.transpose(Image.FLIP_LEFT_RIGHT)
                img = img.rotate(self.rnd.uniform(-10, 10), resample=Image.BICUBIC, expand=True)
                self.pastes.append((img, int(x), int(cy - img.height / 2)))
                x += img.width * 0.78 + self.rnd.uniform(0, 6)
                k += 1

    def shift_from_here(self, dx):
        """What is painted from now on stands dx to the right; end_shift() moves its surfaces, anchors and
        rectangles along (clipped to the picture)."""
        self.shift = (dx, len(self.surfaces), len(self.keep_free), len(self.fronts), len(self.shows))
        self.ctx.translate(dx, 0)

    def end_shift(self):
        if getattr(self, "shift", None) and self.shift[0]:
            dx, ns, nk, nf, nw = self.shift
            self.ctx.identity_matrix()
            self.move(lambda x, w=0: x + dx, ns, nk, nf, nw)

    def mirror(self):
        """The place seen from the other side: the picture (see image()), its surfaces, fronts, free
        rectangles, what it shows and the effects' anchors flipped left to right."""
        self.mirrored = True
        self.move(lambda x, w=0: W - x - w)

    def move(self, left, ns=0, nk=0, nf=0, nw=0):
        """Moves what was laid out since the given counts of surfaces, free rectangles, fronts and things
        shown, and every anchor: left(x, width) is the new left edge of a thing at x that wide. Surfaces
        are clipped to the picture."""
        widths = {"boat": 320, "curtains": 300}
        moved = []
        for s in self.surfaces[ns:]:
            x0 = left(s[1], s[2] - s[1])
            x0, x1 = max(10, x0), min(W - 10, x0 + s[2] - s[1])
            if x1 - x0 >= 60:
                moved.append((s[0], x0, x1) + tuple(s[3:]))
        self.surfaces[ns:] = moved
        self.keep_free[nk:] = [(left(r[0], r[2] - r[0]), r[1], left(r[0], r[2] - r[0]) + r[2] - r[0], r[3])
                               for r in self.keep_free[nk:]]
        self.fronts[nf:] = [(left(a, b - a), left(a, b - a) + b - a, t, u) for a, b, t, u in self.fronts[nf:]]
        self.shows[nw:] = [(k, what, (left(r[0], r[2] - r[0]), r[1], left(r[0], r[2] - r[0]) + r[2] - r[0], r[3]))
                           for k, what, r in self.shows[nw:]]
        for key, v in list(self.anchors.items()):
            if key == "twinkle":
                self.anchors[key] = [(left(x), y) for x, y in v]
            elif key == "window":
                x0 = left(v[0], v[2] - v[0])
                self.anchors[key] = (x0, v[1], x0 + v[2] - v[0], v[3])
            else:
                self.anchors[key] = (left(v[0], widths.get(key, 0)), v[1])

    def image(self):
        img = S.to_pil(self.surface)
        for pic, x, y in self.pastes:
            img.alpha_composite(pic, (x, y))
        return img.transpose(Image.FLIP_LEFT_RIGHT) if getattr(self, "mirrored", False) else img


_FISH = {}


def fish_picture(rel):
    """A fish for the ice, about 80 pixels long, outlined like the objects."""
    if rel not in _FISH:
        art = S.outlined(C.render(rel, 120, 120, 4), 2)
        art = art.crop(art.getchannel("A").getbbox())
        f = 92 / max(art.size)
        _FISH[rel] = art.resize((round(art.width * f), round(art.height * f)), Image.LANCZOS)
    return _FISH[rel]


# ---------------------------------------------------------------------------------------------------
# Places with a layout of their own: the story's rooms and grounds that share a painter still differ in
# their furniture, wall features and colours. Each draws on the wall (indoors) or the whole picture
# (outdoors) and hands its surfaces and anchors to the Place.

def _bed(p, x0, x1, floor, cover):
    ctx = p.ctx
    box(ctx, x0, floor - 200, 30, 200, DARK_WOOD, 0.25)              # the headboard
    box(ctx, x0 + 20, floor - 92, x1 - x0 - 20, 60, S.CREAM, 0.2)      # the mattress
    box(ctx, x0 + 40, floor - 120, 110, 34, S.WHITE, 0.1, 2.5)         # the pillow
    ctx.move_to(x0 + 170, floor - 96)
    ctx.line_to(x1 + 6, floor - 96)
    ctx.line_to(x1 + 10, floor - 24)
    ctx.line_to(x0 + 166, floor - 24)
    ctx.close_path()
    fill_stroke(ctx, cover)
    box(ctx, x1 - 24, floor - 130, 24, 130, DARK_WOOD, 0.25)          # the foot
    p.rest(floor - 94, x0 + 176, x1 - 30, 110, 0.85)


def _stairs(p, x0, x1, floor, steps, rise, colour=WOOD):
    """A staircase climbing to the right, each step a surface."""
    ctx = p.ctx
    w = (x1 - x0) / steps
    for k in range(steps):
        top = floor - rise * (k + 1)
        box(ctx, x0 + k * w, top, x1 - x0 - k * w, rise, colour, 0.2, 2.5)
        p.rest(top + 3, int(x0 + k * w + 4), int(x0 + (k + 1) * w - 4), 100, 0.85)
    ctx.move_to(x0 + 10, floor - rise - 90)
    ctx.line_to(x1 - 10, floor - rise * steps - 90)
    ctx.set_source_rgba(*S.rgb(DARK_WOOD))
    ctx.set_line_width(7)
    ctx.stroke()
    for k in range(steps):
        bx = x0 + k * w + w / 2
        ctx.move_to(bx, floor - rise * (k + 1))
        ctx.line_to(bx, floor - rise * (k + 1) - 88)
    ctx.set_line_width(3)
    ctx.stroke()


def _porthole(p, cx, cy, r, night=False):
    ctx = p.ctx
    ctx.arc(cx, cy, r + 12, 0, 2 * math.pi)
    fill_stroke(ctx, (150, 150, 160), S.lighter(S.GREY, 0.4), 3.0, cy - r, cy + r)
    ctx.arc(cx, cy, r, 0, 2 * math.pi)
    top, bottom = ((40, 50, 110), (90, 80, 150)) if night else (S.lighter(S.SKY, 0.3), S.SKY)
    ctx.set_source(S.vgrad(ctx, cy - r, cy + r, top, bottom))
    ctx.fill_preserve()
    ctx.set_source_rgba(*S.rgb(S.INK))
    ctx.set_line_width(3)
    ctx.stroke()


def _bunting(p, y, colours=None):
    ctx = p.ctx
    ctx.move_to(0, y)
    ctx.curve_to(W / 3, y + 40, 2 * W / 3, y + 40, W, y)
    ctx.set_source_rgba(*S.rgb(S.INK))
    ctx.set_line_width(2)
    ctx.stroke()
    for k, x in enumerate(range(20, W, 52)):
        t = x / W
        yy = y + 40 * 3 * t * (1 - t) * 1.0
        ctx.move_to(x, yy)
        ctx.line_to(x + 30, yy + 2)
        ctx.line_to(x + 15, yy + 32)
        ctx.close_path()
        fill_stroke(ctx, (colours or S.PALETTE)[k % len(colours or S.PALETTE)], line=2)


def _tall_window(p, x, y, w, h, drape, night=False):
    p.window(x, y, w, h, night)
    p.drapes(x, y, w, h, drape)


def _bakehouse(p, level, wallc, night):
    p.fireplace(40, FLOOR, 270, 250)                    # the bread oven
    p.shelf(350, 700, 130, 95)
    p.shelf(350, 700, 250, 100)
    p.table(340, 710, 430, FLOOR + 60)                  # the kneading table
    p.cupboard(750, 994, 90, FLOOR, 4, colour=S.lighter(S.SKY, 0.15))


def _harbour_cafe(p, level, wallc, night):
    _tall_window(p, 80, 70, 200, 170, S.TEAL, night)
    p.picture(330, 60, 120, 90, S.SKY)
    p.shelf(480, 994, 110, 95)
    p.shelf(480, 994, 230, 100)
    p.counter(440, 994, 400, FLOOR + 30, colour=S.TEAL, top=S.lighter(S.CREAM, 0.1))   # the bar
    p.table(40, 330, 450, FLOOR + 60, cloth=S.lighter(S.SKY, 0.2), clearance=120)
    p.bench(60, 320, 560, FLOOR + 84)


def _candy_kitchen(p, level, wallc, night):
    p.stove(30, FLOOR, 170)
    p.shelf(230, 700, 110, 95)
    p.shelf(230, 700, 230, 100)
    p.counter(220, 700, 410, FLOOR + 30, colour=S.BERRY, top=S.lighter(S.BUTTER, 0.3))
    p.cupboard(740, 994, 70, FLOOR, 4, colour=S.lighter(S.BERRY, 0.35))
    _bunting(p, 8)


def _manor_kitchen(p, level, wallc, night):
    p.fireplace(362, FLOOR, 300, 270)                   # the great hearth
    p.shelf(30, 330, 110, 95, colour=DARK_WOOD)
    p.shelf(30, 330, 230, 100, colour=DARK_WOOD)
    p.shelf(694, 994, 110, 95, colour=DARK_WOOD)
    p.shelf(694, 994, 230, 100, colour=DARK_WOOD)
    p.table(30, 340, 440, FLOOR + 60, colour=DARK_WOOD)
    p.table(684, 994, 440, FLOOR + 60, colour=DARK_WOOD)


def _party_kitchen(p, level, wallc, night):
    p.stove(30, FLOOR + 30, 170)
    p.shelf(230, 690, 110, 95)
    p.shelf(230, 690, 230, 100)
    p.counter(220, 700, 410, FLOOR + 30, top=S.lighter(S.GREY, 0.3))
    p.window(770, 60, 190, 160, night)
    p.cupboard(740, 994, 300, FLOOR + 30, 2)
    _bunting(p, 4)


def _lighthouse_room(p, level, wallc, night):
    _porthole(p, 150, 140, 70, night)
    _porthole(p, 870, 140, 70, night)
    p.shelf(300, 720, 120, 95)
    p.shelf(300, 720, 240, 100)
    p.table(40, 330, 440, FLOOR + 60, colour=DARK_WOOD)             # the keeper's desk
    _stairs(p, 640, 1000, FLOOR, 5, 56, colour=S.darker(S.GREY, 0.1))
    p.lamp(262, 330)     # over the desk, its cord clear of the shelves


def _manor_library(p, level, wallc, night):
    p.cupboard(30, 330, 50, FLOOR, 5, colour=DARK_WOOD)
    p.cupboard(694, 994, 50, FLOOR, 5, colour=DARK_WOOD)
    p.fireplace(392, FLOOR)
    p.picture(430, 60, 160, 120, S.BERRY)
    p.table(370, 660, 470, FLOOR + 80, cloth=S.BERRY, clearance=110)


def _guest_bedroom(p, level, wallc, night):
    p.window(90, 70, 200, 170, True)
    p.drapes(90, 70, 200, 170, S.PLUM)
    p.anchors["window"] = (90, 70, 290, 240)
    _bed(p, 340, 700, FLOOR + 40, S.lighter(S.PLUM, 0.3))
    p.shelf(360, 680, 130, 95)
    p.cupboard(744, 994, 60, FLOOR, 4, colour=S.lighter(S.PLUM, 0.25))   # the wardrobe
    p.table(40, 300, 450, FLOOR + 60, clearance=120)                     # the dressing table
    p.shelf(360, 680, 250, 90)
    p.shelf(40, 320, 310, 90)


def _mayors_study(p, level, wallc, night):
    _tall_window(p, 680, 60, 240, 190, S.BERRY, night)
    p.fireplace(60, FLOOR)
    p.shelf(40, 320, 150, 95)
    p.shelf(340, 620, 140, 95)
    p.shelf(340, 620, 260, 100)
    p.counter(380, 940, 420, FLOOR + 60, colour=DARK_WOOD)   # the mayor's desk
    p.lamp(520, 30)
    p.anchors["lamp"] = (520, 30)


def _ghost_train(p, level, wallc, night):
    ctx = p.ctx
    # The tunnel mouth the cars go into: a dark arch with rails running in.
    ctx.move_to(360, FLOOR)
    ctx.line_to(360, 260)
    ctx.arc(512, 260, 152, math.pi, 0)
    ctx.line_to(664, FLOOR)
    ctx.close_path()
    fill_stroke(ctx, (40, 30, 60), line=4)
    for x in (430, 594):
        ctx.move_to(x, FLOOR)
        ctx.line_to(x + (x - 512) * 1.6, H)
    ctx.set_source_rgba(*S.rgb(S.GREY))
    ctx.set_line_width(6)
    ctx.stroke()
    p.keep_free.append((360, 100, 664, FLOOR + 20))
    p.shelf(40, 320, 140, 95, colour=DARK_WOOD)
    p.shelf(40, 320, 270, 100, colour=DARK_WOOD)
    p.shelf(704, 984, 140, 95, colour=DARK_WOOD)
    p.shelf(704, 984, 270, 100, colour=DARK_WOOD)
    p.crate(60, FLOOR - 100, 150, 120, colour=DARK_WOOD)
    p.barrel(830, FLOOR - 90, 90, 110)
    p.table(704, 984, 430, FLOOR + 60, cloth=S.PLUM, clearance=110)


def _manor_attic(p, level, wallc, night):
    p.window(700, 40, 124, 110, night)
    p.cupboard(40, 300, 60, FLOOR, 4, colour=DARK_WOOD)      # an old wardrobe
    p.shelf(620, 984, 200, 95)
    p.shelf(620, 984, 320, 100)
    p.table(330, 600, 430, FLOOR + 60, cloth=S.lighter(S.GREY, 0.4), clearance=120)   # under a dust sheet
    p.crate(640, FLOOR - 60, 170, 80)                        # trunks
    p.crate(820, FLOOR - 100, 160, 120)


def _workshop(p, level, wallc, night):
    ctx = p.ctx
    box(ctx, 40, 60, 420, 300, S.lighter(WOOD, 0.35), 0.1)  # the pegboard
    ctx.set_source_rgba(*S.rgb(S.darker(WOOD, 0.3)))
    for y in range(80, 350, 26):
        for x in range(60, 450, 26):
            ctx.arc(x, y, 2.5, 0, 2 * math.pi)
            ctx.fill()
    p.shelf(40, 460, 150, 80)
    p.shelf(40, 460, 260, 90)
    p.table(40, 620, 430, FLOOR + 60, colour=DARK_WOOD)      # the workbench
    p.stove(820, FLOOR - 10, 150)
    p.anchors["stove"] = (895, 40)
    p.shelf(520, 790, 120, 95)
    p.shelf(520, 790, 240, 100)
    p.crate(660, FLOOR - 80, 140, 100)


def _manor_hall(p, level, wallc, night):
    for x in (0, 300):
        box(p.ctx, x - 34, 0, 68, FLOOR, S.CREAM, 0.3)
    p.picture(360, 60, 150, 190, S.PLUM)                      # an ancestor
    p.shelf(40, 280, 140, 95)
    p.shelf(40, 280, 270, 100)
    _stairs(p, 600, 1010, FLOOR, 6, 58, colour=DARK_WOOD)
    p.table(60, 560, 430, FLOOR + 60, cloth=S.BERRY)
    p.shelf(360, 560, 290, 80)
    p.shelf(560, 820, 130, 90)
    p.lamp(512, 60)
    p.anchors["lamp"] = (512, 60)


def _stage(p, bx, colour, inside):
    """A small stage, its opening 300 wide from bx, where the curtains effect plays, on a counter."""
    box(p.ctx, bx - 30, 180, 360, 300, colour, 0.2)
    p.ctx.rectangle(bx, 210, 300, 200)
    fill_stroke(p.ctx, inside)
    p.anchors["curtains"] = (bx, 210)
    p.keep_free.append((bx - 30, 170, bx + 330, 480))
    p.counter(bx - 40, bx + 340, 470, FLOOR + 50, colour=colour)


def _music_room(p, level, wallc, night):
    _stage(p, 80, S.TEAL, (30, 50, 60))
    _tall_window(p, 560, 50, 150, 220, S.BERRY, night)
    _tall_window(p, 810, 50, 150, 220, S.BERRY, night)
    p.table(520, 760, 440, FLOOR + 60, cloth=S.CREAM, clearance=100)
    p.table(780, 1000, 440, FLOOR + 60, cloth=S.CREAM, clearance=100)
    p.shelf(430, 540, 160, 90)
    p.shelf(40, 400, 120, 90)
    p.shelf(430, 540, 290, 90)
    p.bench(560, 960, 570, FLOOR + 86)


def _ballroom(p, level, wallc, night):
    for x in (40, 300, 560, 820):
        _tall_window(p, x + 30, 50, 110, 230, S.BERRY, night)
    for x in (200, 460, 720):
        p.shelf(x, x + 110, 150, 90)
        p.shelf(x, x + 110, 280, 100)
    for x0, x1 in ((30, 260), (380, 640), (760, 994)):
        p.table(x0, x1, 440, FLOOR + 60, cloth=S.lighter(S.BERRY, 0.4), clearance=110)
    for x in range(40, W, 80):
        p.ctx.arc(x, 20 + 10 * math.sin(x), 9, 0, 2 * math.pi)
        fill_stroke(p.ctx, S.PALETTE[(x // 80) % len(S.PALETTE)], line=2)
    p.anchors["camera"] = (880, 330)


def _photo_corner(p, level, wallc, night):
    ctx = p.ctx
    # The backdrop people stand before: a painted seaside on a frame.
    box(ctx, 300, 50, 424, 330, DARK_WOOD, 0.3)
    ctx.rectangle(316, 66, 392, 298)
    ctx.set_source(S.vgrad(ctx, 66, 364, S.lighter(S.SKY, 0.4), S.SKY))
    ctx.fill()
    ctx.rectangle(316, 280, 392, 84)
    ctx.set_source_rgba(*S.rgb(S.SAND))
    ctx.fill()
    p.hills_in(316, 280, 392)
    p.keep_free.append((300, 50, 724, 380))
    p.cupboard(30, 270, 70, FLOOR, 4, colour=S.lighter(S.PLUM, 0.3))     # the props cupboard
    p.shelf(754, 994, 110, 95)
    p.shelf(754, 994, 230, 100)
    p.table(300, 724, 430, FLOOR + 60, cloth=S.BUTTER)
    p.crate(780, FLOOR - 80, 180, 100, colour=S.lighter(S.TOMATO, 0.2))  # the dressing-up chest
    _bunting(p, 4)
    p.anchors["camera"] = (880, 330)


def _toy_shop(p, level, wallc, night):
    ctx = p.ctx
    # The shop window onto the street, full of things on show, and cubbyholes behind the counter.
    p.window(40, 70, 330, 220, night)
    p.cupboard(430, 994, 60, 380, 3, colour=S.lighter(S.BERRY, 0.3))
    for x in range(430 + 141, 994, 141):
        box(ctx, x - 5, 74, 10, 294, S.lighter(S.BERRY, 0.2), 0.2, 2)
    p.counter(430, 994, 420, FLOOR + 40, colour=S.BERRY)
    p.table(40, 370, 440, FLOOR + 60, cloth=S.BUTTER, clearance=130)     # the display table
    p.anchors["twinkle"] = [(120, 110), (300, 140), (520, 40), (760, 40), (940, 40)]


def _jetty(p, level, wallc, night):
    ctx = p.ctx
    p.sky(S.lighter(S.SKY, 0.2), S.lighter(S.SKY, 0.6))
    p.sea(HORIZON - 80, H)
    # A lighthouse far out, and the jetty's planks running out to sea.
    box(ctx, 860, 120, 50, 170, S.CREAM, 0.2)
    box(ctx, 850, 100, 70, 26, S.TOMATO, 0.2)
    ctx.move_to(0, 480)
    ctx.line_to(W, 440)
    ctx.line_to(W, H)
    ctx.line_to(0, H)
    ctx.close_path()
    fill_stroke(ctx, (170, 128, 86))
    ctx.set_source_rgba(*S.rgb(S.darker((170, 128, 86), 0.3), 0.6))
    ctx.set_line_width(2)
    for x in range(0, W, 56):
        ctx.move_to(x, 480 - x * 40 / W)
        ctx.line_to(x - 30, H)
    ctx.stroke()
    for x in (60, 330, 600, 870):
        box(ctx, x, 360, 26, 120 - x * 40 / W, DARK_WOOD, 0.2)          # mooring posts
    p.rest(628, 10, W - 10, 140, 1.0, True)
    p.rest(566, 10, W - 10, 110, 0.85, True)
    p.shed(40, 290, 180, 470, 4, S.lighter(S.TEAL, 0.3), S.TOMATO)      # the boat hire hut
    p.crate(330, 400, 150, 80)
    p.table(740, 990, 470, FLOOR + 90, cloth=S.lighter(S.SKY, 0.3), clearance=110)
    p.crate(800, 200, 170, 140)
    p.crate(780, 340, 210, 100)
    p.anchors["boat"] = (420, 200)
    p.keep_free.append((420, 190, 740, 400))


def _sweet_stall(p, level, wallc, night):
    p.sky(S.lighter(S.SKY, 0.2), S.lighter(S.SKY, 0.6))
    p.houses(HORIZON + 40, [S.lighter(S.BERRY, 0.4), S.BUTTER, S.lighter(S.PLUM, 0.4), S.CREAM])
    p.ground(S.SAND, HORIZON + 40, "cobbles")
    p.stall(260, 764, 400, 560, S.BERRY, S.lighter(S.BERRY, 0.5))        # one big sweet stall
    p.shed(30, 220, 200, 480, 4, S.lighter(S.BUTTER, 0.2), S.BERRY)       # a kiosk
    p.table(800, 1000, 450, FLOOR + 60, cloth=S.lighter(S.PLUM, 0.4), clearance=120)
    p.crate(820, 300, 150, 100)


def _fair_sky(p, night):
    if night:
        p.sky((30, 30, 80), (110, 80, 140))
    else:
        p.sky(S.lighter(S.SKY, 0.2), S.lighter(S.SKY, 0.6))


def _carousel(p, level, wallc, night):
    ctx = p.ctx
    _fair_sky(p, night)
    p.ground(S.lighter(S.LEAF, 0.2), HORIZON + 20, "grass")
    cx = 512
    # Canopy, poles and the turning platform.
    ctx.move_to(cx - 260, 170)
    ctx.line_to(cx, 40)
    ctx.line_to(cx + 260, 170)
    ctx.close_path()
    fill_stroke(ctx, S.TOMATO)
    for k in range(8):
        ctx.move_to(cx - 260 + 65 * k, 170)
        ctx.line_to(cx, 40)
    ctx.set_source_rgba(*S.rgb(S.CREAM))
    ctx.set_line_width(10)
    ctx.stroke()
    box(ctx, cx - 270, 168, 540, 30, S.BUTTER, 0.2)
    for x in range(cx - 230, cx + 240, 92):
        box(ctx, x, 198, 10, 230, (210, 180, 90), 0.3, 2)
    ctx.save()
    ctx.translate(cx, 440)
    ctx.scale(1, 0.18)
    ctx.arc(0, 0, 280, 0, 2 * math.pi)
    ctx.restore()
    fill_stroke(ctx, S.PLUM)
    box(ctx, cx - 280, 440, 560, 36, S.darker(S.PLUM, 0.1), 0.2)
    p.rest(446, cx - 250, cx + 250, 150, 0.85)
    p.shed(20, 220, 200, 470, 4, S.lighter(S.TEAL, 0.3), S.TEAL)          # the ticket booth
    p.shed(804, 1004, 200, 470, 4, S.lighter(S.BUTTER, 0.3), S.PLUM)
    p.anchors["twinkle"] = [(cx - 200, 180), (cx - 100, 180), (cx, 60), (cx + 100, 180), (cx + 200, 180)]
    p.anchors["camera"] = (512, 330)


def _bandstand(p, level, wallc, night):
    ctx = p.ctx
    _fair_sky(p, night)
    p.hills(HORIZON + 10, S.mix(S.LEAF, S.SKY, 0.4))
    p.ground(S.LEAF, HORIZON + 10, "grass")
    cx = 512
    ctx.move_to(cx - 300, 150)
    ctx.line_to(cx - 150, 60)
    ctx.line_to(cx + 150, 60)
    ctx.line_to(cx + 300, 150)
    ctx.close_path()
    fill_stroke(ctx, S.TEAL)
    box(ctx, cx - 310, 146, 620, 22, S.CREAM, 0.2)
    for x in range(cx - 280, cx + 290, 112):
        box(ctx, x, 168, 14, 262, S.CREAM, 0.2, 2)
    box(ctx, cx - 320, 420, 640, 90, S.lighter(S.TOMATO, 0.3), 0.2)     # the platform
    p.rest(424, cx - 300, cx + 300, 180, 0.85)
    p.bench(40, 170, 520, FLOOR + 70)
    p.bench(854, 984, 520, FLOOR + 70)
    p.shelf(cx - 200, cx + 200, 230, 90, colour=S.CREAM)                  # the music stand shelf
    p.shed(20, 180, 190, 470, 4, S.lighter(S.BUTTER, 0.3), S.TOMATO)
    p.shed(844, 1004, 190, 470, 4, S.lighter(S.BUTTER, 0.3), S.TOMATO)


def _fair_dusk(p, level, wallc, night):
    ctx = p.ctx
    _fair_sky(p, True)
    # The big wheel against the evening sky.
    cx, cy, r = 512, 200, 170
    ctx.arc(cx, cy, r, 0, 2 * math.pi)
    ctx.set_source_rgba(*S.rgb(S.CREAM))
    ctx.set_line_width(8)
    ctx.stroke()
    for k in range(12):
        a = k * math.pi / 6
        ctx.move_to(cx, cy)
        ctx.line_to(cx + r * math.cos(a), cy + r * math.sin(a))
    ctx.set_line_width(3)
    ctx.stroke()
    for k in range(12):
        a = k * math.pi / 6
        ctx.arc(cx + r * math.cos(a), cy + r * math.sin(a) + 12, 16, 0, 2 * math.pi)
        fill_stroke(ctx, S.PALETTE[k % len(S.PALETTE)], line=2)
    for sx in (-1, 1):
        ctx.move_to(cx, cy)
        ctx.line_to(cx + sx * 110, HORIZON + 20)
    ctx.set_source_rgba(*S.rgb(S.CREAM))
    ctx.set_line_width(8)
    ctx.stroke()
    p.ground(S.darker(S.SAND, 0.2), HORIZON + 20, "grass")
    p.stall(30, 380, 400, 560, S.TEAL, S.lighter(S.SKY, 0.3))
    p.stall(644, 994, 400, 560, S.TOMATO, S.BUTTER)
    # The big wheel's ticket booth, with things on its roof, and a table before it.
    box(ctx, 430, 300, 164, 150, S.lighter(S.TEAL, 0.2), 0.2)
    box(ctx, 456, 330, 112, 60, (40, 40, 70), 0.2)
    box(ctx, 420, 292, 184, 14, S.CREAM, 0.3)
    p.rest(295, 426, 598, 110, 0.8)
    p.table(420, 604, 450, FLOOR + 60, cloth=S.PLUM, clearance=120)
    p.anchors["camera"] = (512, 330)


def _manor_garden(p, level, wallc, night):
    ctx = p.ctx
    p.sky(S.lighter(S.SKY, 0.2), S.lighter(S.SKY, 0.6))
    p.ground(S.darker(S.LEAF, 0.1))
    # A clipped hedge with a stone arch, urns on pillars, a greenhouse.
    ctx.rectangle(0, HORIZON - 110, W, 130)
    fill_stroke(ctx, S.darker(S.LEAF, 0.3))
    ctx.move_to(440, HORIZON + 20)
    ctx.line_to(440, HORIZON - 90)
    ctx.arc(512, HORIZON - 90, 72, math.pi, 0)
    ctx.line_to(584, HORIZON + 20)
    ctx.close_path()
    fill_stroke(ctx, S.lighter(S.SKY, 0.5))
    for x in (330, 664):
        box(ctx, x, 300, 40, 250, S.lighter(S.GREY, 0.3), 0.2)
    box(ctx, 700, 150, 300, 320, S.lighter(S.SKY, 0.55), 0.1)              # the greenhouse
    ctx.set_source_rgba(*S.rgb(S.GREY))
    ctx.set_line_width(3)
    for x in range(700, 1000, 60):
        ctx.move_to(x, 150)
        ctx.line_to(x, 470)
    ctx.stroke()
    p.shelf(710, 990, 260, 100, colour=S.lighter(S.GREY, 0.2))
    p.shelf(710, 990, 380, 100, colour=S.lighter(S.GREY, 0.2))
    p.table(30, 300, 420, FLOOR + 60, colour=S.lighter(S.GREY, 0.2))      # the potting bench
    p.table(390, 640, 450, FLOOR + 60, cloth=S.lighter(S.BUTTER, 0.3))
    p.shed(30, 250, 160, 470, 4, S.lighter(S.LEAF, 0.3), S.TOMATO)


def _garden_party(p, level, wallc, night):
    ctx = p.ctx
    p.sky(S.lighter(S.SKY, 0.2), S.lighter(S.SKY, 0.6))
    p.hills(HORIZON + 10, S.mix(S.LEAF, S.SKY, 0.4))
    p.ground(S.LEAF)
    # A striped marquee over the long table, and bunting between poles.
    x0, x1 = 200, 824
    for k in range(12):
        ctx.move_to(x0 + (x1 - x0) * k / 12, 130)
        ctx.line_to(x0 + (x1 - x0) * (k + 1) / 12, 130)
        ctx.line_to(x0 - 40 + (x1 - x0 + 80) * (k + 1) / 12, 200)
        ctx.line_to(x0 - 40 + (x1 - x0 + 80) * k / 12, 200)
        ctx.close_path()
        fill_stroke(ctx, S.BERRY if k % 2 else S.CREAM, line=2)
    ctx.move_to(x0, 130)
    ctx.line_to(512, 70)
    ctx.line_to(x1, 130)
    ctx.close_path()
    fill_stroke(ctx, S.BERRY)
    for x in (x0 - 30, x1 + 16):
        box(ctx, x, 200, 14, 300, S.CREAM, 0.2, 2)
    p.table(x0, x1, 430, FLOOR + 60, cloth=S.CREAM)
    p.shelf(x0 + 40, x1 - 40, 290, 100, colour=S.CREAM)                   # a tiered stand
    _bunting(p, 20)
    p.shed(20, 170, 170, 470, 4, S.lighter(S.SKY, 0.3), S.TEAL)
    p.shed(854, 1004, 170, 470, 4, S.lighter(S.BUTTER, 0.3), S.TEAL)


def _midnight_terrace(p, level, wallc, night):
    ctx = p.ctx
    p.sky((30, 30, 80), (110, 80, 140))
    # The café's front: lit windows, a door and a striped awning over the terrace.
    box(ctx, 0, 90, W, HORIZON + 60 - 90, S.lighter(S.PLUM, 0.35), 0.15)
    for x in (60, 300, 724):
        box(ctx, x, 190, 200, 150, (255, 220, 140), 0.3)
    box(ctx, 540, 170, 120, 220, DARK_WOOD, 0.2)
    for k in range(16):
        ctx.move_to(k * 64, 120)
        ctx.line_to((k + 1) * 64, 120)
        ctx.line_to((k + 1) * 64, 170)
        ctx.arc(k * 64 + 32, 170, 32, 0, math.pi)
        ctx.close_path()
        fill_stroke(ctx, S.TEAL if k % 2 else S.CREAM, line=2)
    p.ground(S.GREY, HORIZON + 60, "cobbles")
    for x0, x1 in ((30, 300), (380, 640), (724, 994)):
        p.table(x0, x1, 450, FLOOR + 60, cloth=S.lighter(S.TOMATO, 0.3), clearance=140)
    for x in (60, 300, 724):
        p.shelf(x - 20, x + 220, 300, 90, 0.8)     # window boxes
    p.shelf(20, 520, 230, 60, 0.75)
    p.shelf(680, 1004, 230, 60, 0.75)
    ctx.move_to(1000, 40)
    ctx.line_to(1000, FLOOR + 60)
    ctx.set_source_rgba(*S.rgb(S.INK))
    ctx.set_line_width(6)
    ctx.stroke()
    ctx.arc(1000, 40, 16, 0, 2 * math.pi)
    fill_stroke(ctx, S.BUTTER)
    p.show("lamp", "street lamp", (984, 24, 1016, FLOOR + 60))


# title -> (painter of the furniture, wall pattern or None for the painter's own, own wall colour or None)
LAYOUTS = {
    "toy shop": (_toy_shop, "dots", S.lighter(S.BUTTER, 0.3)),
    "bakehouse": (_bakehouse, "stone", S.lighter(S.SAND, 0.2)),
    "harbour cafe": (_harbour_cafe, "planks", S.lighter(S.TEAL, 0.55)),
    "candy floss kitchen": (_candy_kitchen, "stripes", S.lighter(S.BERRY, 0.6)),
    "manor kitchen": (_manor_kitchen, "stone", S.lighter(S.GREY, 0.2)),
    "party kitchen": (_party_kitchen, "tiles", S.lighter(S.ORANGE, 0.45)),
    "lighthouse room": (_lighthouse_room, "planks", S.lighter(S.SKY, 0.45)),
    "manor library": (_manor_library, "stripes", S.lighter(S.LEAF, 0.4)),
    "guest bedroom": (_guest_bedroom, "dots", S.lighter(S.PLUM, 0.55)),
    "mayor's study": (_mayors_study, "stone", S.lighter(S.BERRY, 0.55)),
    "ghost train": (_ghost_train, "stone", (150, 140, 180)),
    "manor attic": (_manor_attic, None, None),
    "workshop": (_workshop, "planks", S.lighter(S.ORANGE, 0.35)),
    "manor hall": (_manor_hall, "stone", S.lighter(S.SAND, 0.35)),
    "music room": (_music_room, "stripes", S.lighter(S.TEAL, 0.5)),
    "ballroom": (_ballroom, "dots", S.lighter(S.BUTTER, 0.45)),
    "photo corner": (_photo_corner, "stripes", S.lighter(S.ORANGE, 0.5)),
    "jetty": (_jetty, None, None),
    "sweet stall": (_sweet_stall, None, None),
    "carousel": (_carousel, None, None),
    "bandstand": (_bandstand, None, None),
    "fair at dusk": (_fair_dusk, None, None),
    "manor garden": (_manor_garden, None, None),
    "garden party": (_garden_party, None, None),
    "midnight terrace": (_midnight_terrace, None, None),
}


def paint(plan_, rnd, dry=False):
    """The place of a level, with its surfaces and anchors. A place the story visits in more than one
    level is seen from another side (mirrored) or with its furniture moved along the wall (VARIANTS).
    dry: its layout and what it shows only (Place)."""
    level, kind, title = plan_["level"], plan_["painter"], plan_["title"]
    mirror, dx = VARIANTS.get(level, (False, 0))
    p = Place(rnd, dry)
    warm = [S.BUTTER, S.SAND, S.ORANGE, S.SKY, S.LEAF, S.BERRY, S.TEAL, S.PLUM]
    wallc = S.lighter(warm[level % len(warm)], 0.35)
    ctx = p.ctx
    night = title in ("ghost train", "midnight terrace", "fair at dusk", "manor attic")
    layout = LAYOUTS.get(title)
    if layout and layout[2]:
        wallc = layout[2]
    if kind in ("shop", "kitchen", "room", "attic", "hall"):
        pattern = {"shop": "stripes", "kitchen": "tiles", "room": "dots", "attic": "planks",
                   "hall": "stone"}[kind]
        if title in ("fisherman's hut",):
            pattern = "planks"
        if title == "buffet":
            pattern, wallc = "tiles", S.lighter(S.BUTTER, 0.4)
        if layout and layout[1]:
            pattern = layout[1]
        if night:
            # Moonlit rather than dark: the night shows in the window and the blue of the walls.
            wallc = S.mix(wallc, (185, 185, 225), 0.3)
        p.wall(wallc, pattern, tiles=(kind == "kitchen"))
        if night and kind == "attic" and title != "ghost train":
            # Moonlight from the roof window falls across the floor.
            ctx.move_to(452, 150)
            ctx.line_to(572, 150)
            ctx.line_to(760, H)
            ctx.line_to(300, H)
            ctx.close_path()
            g = cairo.LinearGradient(0, 150, 0, H)
            g.add_color_stop_rgba(0, 1, 1, 0.92, 0.32)
            g.add_color_stop_rgba(1, 1, 1, 0.92, 0.12)
            ctx.set_source(g)
            ctx.fill()
        if kind == "attic" and title not in ("workshop", "ghost train"):
            for x in (0, W):
                ctx.move_to(x, 0)
                ctx.line_to(x + (260 if x == 0 else -260), 0)
                ctx.line_to(x, 300)
                ctx.close_path()
                fill_stroke(ctx, DARK_WOOD)
            box(ctx, 0, 0, W, 26, DARK_WOOD, 0.2)
        p.shift_from_here(dx)
    if layout:
        layout[0](p, level, wallc, night)
    elif kind == "shop":
        for y in (118, 248):
            p.shelf(30, 480, y, 100)
            p.shelf(544, 994, y, 100)
        p.counter(120, 904, 400, FLOOR + 40)
        p.anchors["twinkle"] = [(160, 80), (512, 60), (860, 80), (330, 210), (700, 210)]
    elif kind == "kitchen":
        p.window(400, 60, 224, 170, night)
        p.shelf(30, 340, 110, 95)
        p.shelf(30, 340, 230, 100)
        p.shelf(30, 340, 330, 80)
        p.shelf(684, 994, 110, 95)
        p.shelf(684, 994, 230, 100)
        p.shelf(684, 800, 330, 80)
        p.counter(20, 780, 410, FLOOR + 30, top=S.lighter(S.GREY, 0.3))
        p.stove(810, FLOOR + 30)
        p.anchors["kettle"] = (895, 300)
    elif kind == "room":
        p.window(420, 60, 200, 180, night or title == "guest bedroom")
        p.drapes(420, 60, 200, 180, S.darker(wallc, 0.35))
        p.cupboard(30, 300, 70, FLOOR, 4)
        if title in ("manor library", "mayor's study"):
            p.fireplace(700, FLOOR)
            p.shelf(680, 990, 110, 90)
            p.shelf(680, 990, 196, 78)
            p.table(330, 640, 440, FLOOR + 60, cloth=S.BERRY)
        elif title in ("fisherman's hut",):
            p.stove(820, FLOOR)
            p.anchors["stove"] = (905, 40)
            p.shelf(660, 800, 150, 100)
            p.shelf(650, 800, 276, 100)
            p.table(340, 720, 440, FLOOR + 60, cloth=S.SKY)
            p.barrel(730, 462, 80, 100)
        else:
            p.cupboard(724, 994, 70, FLOOR, 4)
            p.table(340, 690, 440, FLOOR + 60, cloth=S.TEAL if level % 2 else S.TOMATO)
        p.lamp(560, 330) if title == "lighthouse room" else None
        p.anchors["window"] = (420, 60, 620, 240)
        if title == "mayor's study":
            p.anchors["lamp"] = (520, 30)
    elif kind == "attic":
        p.window(450, 40, 124, 110, night)
        p.shelf(40, 380, 150, 95)
        p.shelf(644, 984, 150, 95)
        p.shelf(40, 380, 280, 110)
        p.shelf(644, 984, 280, 110)
        for x, w_, h_ in ((60, 150, 110), (410, 200, 80), (820, 150, 110)):
            p.crate(x, FLOOR + 20 - h_, w_, h_)
        if title == "workshop":
            p.stove(440, FLOOR - 10, 150)
            p.anchors["stove"] = (515, 40)
        p.lamp(512, 230) if title == "attic" else None
    elif kind == "hall":
        for x in (0, 230, 794, 1024) if title != "buffet" else ():
            box(ctx, x - 34, 0, 68, FLOOR, S.CREAM, 0.3)
        if title == "buffet":
            p.shelf(360, 640, 110, 95)
            p.shelf(680, 984, 110, 95)
            p.shelf(360, 640, 250, 100)
            p.shelf(680, 984, 250, 100)
        else:
            p.shelf(280, 500, 120, 95)
            p.shelf(524, 744, 120, 95)
            p.shelf(40, 220, 230, 100)
            p.shelf(804, 984, 230, 100)
            p.shelf(280, 500, 250, 100)
            p.shelf(524, 744, 250, 100)
        if title == "puppet theatre":
            _stage(p, 362, S.BERRY, (60, 30, 50))
            p.table(40, 300, 440, FLOOR + 60, cloth=S.TEAL, clearance=86)
            p.table(724, 984, 440, FLOOR + 60, cloth=S.TEAL, clearance=86)
            p.shelf(40, 220, 340, 95)
            p.shelf(804, 984, 340, 95)
            # Benches for the audience, in front.
            p.bench(70, 300, 566, FLOOR + 84)
            p.bench(724, 954, 566, FLOOR + 84)
            p.bench(392, 632, 578, FLOOR + 86)
        elif title in BELT_PLACES:
            # The belt runs level on its own legs across the right half, out of its hatch; the left half
            # has lockers or a dresser and a table, and a shelf over the belt.
            if title == "buffet":
                # The buffet's serving counter under a window, the ferry terminal's lockers and table.
                p.window(60, 60, 260, 170)
                p.counter(20, 400, 430, FLOOR + 40, colour=S.BERRY, top=S.CREAM)
            else:
                p.cupboard(30, 206, 290, FLOOR, 4, colour=S.lighter(S.SKY, 0.1))
                p.table(226, 384, 446, FLOOR + 60)
            p.shelf(560, 990, 375, 80)
            p.shelf(740, 990, 452, 66)
            p.belt_frame(*BELT_AT)
        else:
            p.table(60, 964, 420, FLOOR + 60, cloth=S.CREAM)
            # Benches along the front, for the guests.
            p.bench(90, 380, 568, FLOOR + 84)
            p.bench(644, 934, 568, FLOOR + 84)
        if title == "manor hall":
            p.lamp(512, 60)
            p.anchors["lamp"] = (512, 60)
        if title in ("party hall", "photo corner", "ballroom"):
            for x in range(40, W, 80):
                ctx.arc(x, 20 + 10 * math.sin(x), 9, 0, 2 * math.pi)
                fill_stroke(ctx, S.PALETTE[(x // 80) % len(S.PALETTE)], line=2)
        p.anchors["camera"] = (880, 330)
    elif kind in ("garden", "street", "market", "fair", "beach", "harbour"):
        if night:
            p.sky((30, 30, 80), (110, 80, 140))
        else:
            p.sky(S.lighter(S.SKY, 0.2), S.lighter(S.SKY, 0.6))
        if kind == "garden":
            p.hills(HORIZON + 10, S.mix(S.LEAF, S.SKY, 0.4))
            p.ground(S.LEAF)
            for x in range(0, W, 24):  # a fence
                box(ctx, x, HORIZON - 40, 16, 80, S.CREAM, 0.2, 2)
            p.shift_from_here(dx)
            p.shed(24, 250, 150, 470, 4, S.lighter(S.LEAF, 0.25), S.PLUM)   # the garden shed
            p.table(400, 660, 420, FLOOR + 60, cloth=S.CREAM)
            # A potting shed on the right gives the top of the scene as much room as the left.
            p.shed(790, 1000, 150, 470, 4, S.lighter(S.SAND, 0.25), S.TEAL)
            p.bench(580, 770, 510, FLOOR + 70)
            p.crate(290, 360, 90, 110)
        elif kind in ("street", "market"):
            p.houses(HORIZON + 40, [S.SAND, S.lighter(S.TOMATO, 0.3), S.lighter(S.SKY, 0.2), S.BUTTER])
            p.ground(S.GREY, HORIZON + 40, "cobbles")
            if kind == "market":
                p.stall(30, 490, 400, 560, S.TOMATO, S.SAND)
                p.stall(534, 994, 400, 560, S.TEAL, S.SAND)
                if title == "fish market":
                    p.fish_on_ice(30, 490, 400, 560)
                    p.fish_on_ice(534, 994, 400, 560)
            else:
                p.stall(40, 420, 410, 560, S.BERRY, S.CREAM)
                p.bench(470, 720, 470, FLOOR + 60)
                p.shelf(460, 740, 260, 95)
                p.shed(770, 1000, 170, 480, 4, S.lighter(S.SAND, 0.2), S.TEAL)   # a corner shop
        elif kind == "fair":
            for x, c in ((80, S.TOMATO), (520, S.PLUM), (900, S.TEAL)):
                ctx.move_to(x - 150, HORIZON + 20)
                ctx.line_to(x, HORIZON - 160)
                ctx.line_to(x + 150, HORIZON + 20)
                ctx.close_path()
                fill_stroke(ctx, c)
            p.ground(S.SAND, HORIZON + 20, "grass")
            p.shift_from_here(dx)
            p.stall(30, 480, 400, 560, S.TOMATO, S.BUTTER)
            p.stall(544, 994, 400, 560, S.PLUM, S.SKY)
            p.anchors["twinkle"] = [(80, 180), (300, 130), (520, 100), (740, 130), (940, 180)]
            p.anchors["camera"] = (512, 330)
        elif kind == "beach":
            p.sea(HORIZON - 100, HORIZON + 20)
            p.ground(S.SAND, HORIZON + 20, "sand")
            p.table(360, 660, 430, FLOOR + 60, cloth=S.SKY)
            p.shed(30, 260, 150, 470, 4, S.lighter(S.SKY, 0.3), S.BERRY)   # a beach hut
            p.shed(790, 1000, 170, 470, 4, S.lighter(S.BUTTER, 0.3), S.TEAL)   # a kiosk
            p.bench(290, 330 + 250, 560, FLOOR + 70)
        elif kind == "harbour":
            quay = 470
            p.sea(HORIZON - 60, quay)
            p.ground((160, 120, 80), quay, "boards")
            box(ctx, -10, quay - 6, W + 20, 12, S.darker((160, 120, 80), 0.3), 0.2)   # the quay's edge
            p.shed(760, 1010, 124, quay, 4, S.lighter(S.SKY, 0.1))   # the net shed
            # Crates stacked on the left.
            p.crate(20, 320, 190, quay - 320)
            p.crate(214, 380, 150, quay - 380)
            p.bench(300, 600, 560, FLOOR + 90)
            # On the quay: a stack of fish crates, two barrels and the net-mender's table.
            p.crate(30, 512, 150, 96)
            p.barrel(640, 500, 84, 104)
            p.barrel(206, 520, 74, 90)
            p.table(790, 1000, 522, FLOOR + 90, clearance=110)
            p.anchors["boat"] = (400, 250)
            p.keep_free.append((400, 240, 720, quay))
    p.end_shift()
    p.keep_free.append((0, R.BAR_Y, W, H))
    p.ground_before_fronts()
    if mirror:
        p.mirror()
    return p


BAR = R.BAR_Y


# ---------------------------------------------------------------------------------------------------
# Objects and their places.

_DRAWINGS = {}


def render_object(obj, longest, angle=0.0):
    """The object's picture, its longest side longest, turned by angle: drawn from its card's own drawing
    (and laid down as its card lays it), so that what the player finds is what the card shows."""
    key = (obj["clipart"], obj["num"], obj["kind"])
    if key not in _DRAWINGS:
        art = drawing(obj["clipart"], obj["num"])
        _DRAWINGS[key] = (art, laid_down(art, obj["kind"], int(obj["num"])))
    art, flat = _DRAWINGS[key]
    if flat is not None:
        # A long thin thing (a pencil, a flute, a broom), however it was drawn, lies down along its
        # shelf; sized() props one end up just enough when it must be found.
        art = flat
        obj["thin"] = True
        angle = 0.0
    if angle:
        art = art.rotate(angle, resample=Image.BICUBIC, expand=True)
        art = art.crop(art.getchannel("A").point(lambda a: 255 if a > 8 else 0).getbbox())
    scale = longest / max(art.size)
    return art.resize((max(1, round(art.width * scale)), max(1, round(art.height * scale))), Image.LANCZOS)


def light(img, f):
    """The picture under a light f times as bright: its colours scaled, so their hue stays and the darks
    stay dark."""
    a = np.array(img)
    a[..., :3] = np.clip(np.round(a[..., :3].astype(np.float32) * f), 0, 255).astype(np.uint8)
    return Image.fromarray(a, "RGBA")


def overlap(a, b):
    w = min(a[2], b[2]) - max(a[0], b[0])
    h = min(a[3], b[3]) - max(a[1], b[1])
    return w * h if w > 0 and h > 0 else 0


def contrast_with(img, rect, back):
    """Mean luminance difference between a picture's opaque pixels and the place behind it."""
    a = np.asarray(img, dtype=np.float32)
    m = a[..., 3] > 128
    if not m.any():
        return 0.0
    behind = back[rect[1]:rect[3], rect[0]:rect[2]]
    return float(np.abs(R.luminance(a[..., :3]) - behind)[m].mean())


def shared_pixels(ra, ma, rb, mb):
    """Opaque pixels two pictures share where their frames ra and rb overlap."""
    x0, y0, x1, y1 = max(ra[0], rb[0]), max(ra[1], rb[1]), min(ra[2], rb[2]), min(ra[3], rb[3])
    if x1 <= x0 or y1 <= y0:
        return 0
    a = ma[y0 - ra[1]:y1 - ra[1], x0 - ra[0]:x1 - ra[0]]
    b = mb[y0 - rb[1]:y1 - rb[1], x0 - rb[0]:x1 - rb[0]]
    return int((a & b).sum())


def stands_free(rect, rects, fronts):
    """A picture at rect overlaps none of rects and seems to stand on no stall's front (resting below its
    counter top, above its foot)."""
    return not any(overlap(rect, r) for r in rects) and \
        not any(rect[0] < f1 - 20 and rect[2] > f0 + 20 and top + 12 < rect[3] < bottom + 4
                for f0, f1, top, bottom in fronts)


def shared_mask(ra, ma, rb, mb):
    """The opaque pixels of picture a (frame ra, mask ma) that picture b's opaque pixels share, in a's frame."""
    out = np.zeros(ma.shape, bool)
    x0, y0, x1, y1 = max(ra[0], rb[0]), max(ra[1], rb[1]), min(ra[2], rb[2]), min(ra[3], rb[3])
    if x1 > x0 and y1 > y0:
        out[y0 - ra[1]:y1 - ra[1], x0 - ra[0]:x1 - ra[0]] = (ma[y0 - ra[1]:y1 - ra[1], x0 - ra[0]:x1 - ra[0]] &
                                                             mb[y0 - rb[1]:y1 - rb[1], x0 - rb[0]:x1 - rb[0]])
    return out


def area(r):
    return (r[2] - r[0]) * (r[3] - r[1])


def quarter(r):
    cx, cy = (r[0] + r[2]) / 2, (r[1] + r[3]) / 2
    return int(cx >= W / 2) + 2 * int(cy >= BAR / 2)


def tilted(art, obj, angle):
    """A lying thin thing with one end propped up by angle degrees (cached per angle)."""
    cache = obj.setdefault("tilts", {})
    if angle not in cache:
        cache[angle] = propped(art, int(obj["num"]), angle)
    return cache[angle]


def solid_centre(img):
    """The picture is opaque at its centre: a click there finds it."""
    return img.getpixel((img.width // 2, img.height // 2))[3] > 128


def art_of(obj, hard, searched):
    """The object's drawing, turned when hard. An object to find whose centre is a hole (a ring, a wagon's
    handle) takes the turn nearest its own, within TURN, that makes it solid there, so that a click at its
    middle finds it."""
    base = obj["angle"] if hard else 0.0
    art = render_object(obj, 160, base)
    if obj.get("thin"):
        return art
    if searched and not solid_centre(art):
        for turn in sorted(range(-TURN[1], TURN[1] + 1, 8), key=lambda t: (abs(t - base), t)):
            other = render_object(obj, 160, turn)
            if turn != base and solid_centre(other):
                return other
    return art


def sized(art, obj, surface, searched, hard, crowd=1.0, hide=HIDING[1]):
    """The object's picture for a surface: its world size scaled by the surface, within the clearance,
    with the shortest side large enough to be found (hide: the chapter's HIDING, for things to find)."""
    y, x0, x1, clearance, scale = surface[:5]
    longest = size_of(obj["kind"]) * scale * (0.8 if hard else 1.0) * (crowd * hide["scale"] if searched else hide["show"])
    longest = min(longest, clearance, 140)
    if searched:
        # The floors hold for the solid part, which a faint shadow or glow may leave smaller than the box.
        box_ = art.getchannel("A").point(lambda v: 255 if v > R.SOLID else 0).getbbox()
        part = max(box_[2] - box_[0], box_[3] - box_[1]) / max(art.size) if box_ else 1.0
        longest = max(longest, (R.MIN_LONG + 6) / part, (R.PLAIN.get(obj["num"], 0) + 2) / part)
    low = hide["low"][hard] if searched else 20
    if obj.get("thin"):
        # Lying flat when only for show; to be found, propped up at the least angle that makes it
        # tall enough to see.
        flat = min(art.size) / max(art.size)
        lift = LIFT[0] if searched else 0
        while searched and lift < LIFT[1] and longest * (math.sin(math.radians(lift)) +
                                                    flat * math.cos(math.radians(lift))) < low + 2:
            lift += 4
        art = tilted(art, obj, lift)
        if not searched:
            low = 8
    ratio = min(art.size) / max(art.size)
    if longest * ratio < low:
        longest = low / ratio
    if longest > min(clearance, 150):
        return None
    f = longest / max(art.size)
    img = art.resize((max(1, round(art.width * f)), max(1, round(art.height * f))), Image.LANCZOS)
    # Faint edges don't count as seen: the solid part's shortest side must reach the minimum.
    box_ = img.getchannel("A").point(lambda v: 255 if v > 40 else 0).getbbox()
    solid = min(box_[2] - box_[0], box_[3] - box_[1]) if box_ else 0
    if searched and 0 < solid < low - 2:
        f *= (low - 1) / solid
        if max(art.size) * f > min(clearance, 150):
            return None
        img = art.resize((max(1, round(art.width * f)), max(1, round(art.height * f))), Image.LANCZOS)
    # A thing to find has pixels enough for a player to see it with a part hidden (a thin one grows).
    count = int((np.asarray(img.getchannel("A")) > R.SOLID).sum())
    if searched and 0 < count < SEEN_PIXELS:
        f *= math.sqrt(SEEN_PIXELS / count)
        if max(art.size) * f > min(clearance, 150):
            return None
        img = art.resize((max(1, round(art.width * f)), max(1, round(art.height * f))), Image.LANCZOS)
    return img


def place(p, plan_, rnd, lib, reserved):
    """Puts every object of the plan on a surface: the objects to find first, spread over the four
    quarters, then the others. Nothing covers the special items' places (reserved). A crowded place
    that leaves an object no room is laid out again with everything a little smaller, then again."""
    for attempt in range(7):
        try:
            # Smaller three times; then the smallest again, with other places drawn.
            return place_once(p, plan_, rnd, lib, reserved, 0.88 ** min(attempt, 3))
        except NoRoom:
            if attempt == 6:
                raise


class NoRoom(RuntimeError):
    pass


def place_once(p, plan_, rnd, lib, reserved, shrink):
    items = [dict(it) for it in plan_["items"]]
    for it in items:
        it["obj"] = dict(lib[it["num"]])
        it["obj"]["angle"] = rnd.choice((-1, 1)) * rnd.uniform(*TURN)
        it["hard"] = it["cat"] == 3
        it["searched"] = it["cat"] is not None
    # The first level teaches the game: what is to be found stands clear of everything else.
    apart = plan_["level"] == 1
    placed = []
    counts = [0, 0, 0, 0]
    surfaces = list(p.surfaces)
    blocked = list(p.keep_free)

    def fits(rect, mask, searched, crowded=False, touch=0.08, thin=None, img=None):
        """Whether a picture may go there. Overlaps count opaque pixels, not frames: a round thing
        tucks in beside another. Two things to find meet nowhere on the thin part of either (thin:
        the picture's R.thin_part), nor lie along each other's thin pixels in their colour (img: the
        picture, R.lost_along)."""
        if rect[0] < 0 or rect[2] > W or rect[1] < 0:
            return False
        if searched and rect[3] > BAR - 2:
            return False
        if any(overlap(rect, b) for b in blocked):
            return False
        for r in reserved:
            o = overlap(rect, r)
            if o and (searched or o > 0.3 * area(rect)):
                return False
        pixels = int(mask.sum()) or 1
        mine = np.zeros(mask.shape, bool)
        for q in placed:
            if not overlap(rect, q["rect"]):
                continue
            if apart and (searched or q["searched"]):
                return False
            if img is not None and q["searched"] and lost_together(img, rect, q):
                return False
            o = shared_pixels(rect, mask, q["rect"], q["mask"])
            # A searched thing loses at most touch of its pixels to the searched things around it together.
            if q["searched"] and searched and o:
                if (thin is not None and (shared_mask(rect, mask, q["rect"], q["mask"]) & thin).any()) or \
                        (q.get("thin") is not None and (shared_mask(q["rect"], q["mask"], rect, mask) & q["thin"]).any()):
                    return False
                mine |= shared_mask(rect, mask, q["rect"], q["mask"])
                if mine.sum() > touch * pixels or \
                        (q["touched"] | shared_mask(q["rect"], q["mask"], rect, mask)).sum() > touch * q["pixels"]:
                    return False
            if q["searched"] and o > touch * q["pixels"]:
                return False
            if searched and o > (touch if q["searched"] else 0.3) * pixels:
                return False
            if not searched and not q["searched"] and not crowded and o > 0.45 * pixels:
                return False
        return True

    order = [it for it in items if it["searched"]]
    rnd.shuffle(order)
    # No quarter of the scene holds more than its share of the things to find.
    most = int(R.MAX_QUARTER * len(order))
    back_rgb = np.asarray(p.image().convert("RGB"), dtype=np.float32)
    back = R.luminance(back_rgb)
    # On the first level nothing stands in front of what is to be found.
    shows = [it for it in items if not it["searched"] and not (it.get("tuck") and not apart)]
    tuckers = [it for it in items if it.get("tuck") and not apart]
    rnd.shuffle(shows)
    # The floor is wide, but things only for show pile up there: it takes fewer of them than its
    # width says.
    weights = [s[2] - s[1] for s in surfaces]
    show_weights = [(s[2] - s[1]) * (0.45 if s[5] else 1.0) for s in surfaces]
    # The more there is to find, the smaller each thing: a crowded shelf still has room.
    crowd = max(0.68, min(1.0, 1.0 - 0.011 * (len(order) - 14))) * shrink
    hide = hiding(plan_["level"])

    def put(it):
        art = art_of(it["obj"], it["hard"], it["searched"])
        # Its picture for each kind of surface (room above it, scale), made once.
        pictures = {}
        why = {}    # what kept it out, for the message when it finds no place
        want = min(range(4), key=lambda q: (counts[q], rnd.random())) if it["searched"] else None
        # A thing to find weighs several places it fits and takes the one most like its own colours.
        weigh = hide["match"] if it["searched"] else 1
        found = []
        thins = {}  # a thing to find's thin part, per picture
        # An object only for show that finds no room of its own may stand in a crowd of others like it.
        for attempt in range(900 if it["searched"] else 600):
            s = rnd.choices(surfaces, weights if it["searched"] else show_weights)[0]
            # Food stays off the floor; only a crowd of things for show may push some down there.
            if s[5] and it["obj"]["kind"] in FOOD and (it["searched"] or attempt < 450):
                continue
            # The floor holds what lies on a floor in life; only a crowd pushes something else down.
            if s[5] and it["obj"]["kind"] not in FLOOR_KINDS and (it["searched"] or attempt < 500):
                continue
            # Farm animals, dogs, bicycles and carts stand on the floor or the ground, never on a table or a shelf.
            if not s[5] and it["obj"]["kind"] in GROUND_ONLY:
                continue
            target = None
            if it["searched"]:
                # The quarter it goes to: the emptiest first, later any that still has room.
                target = want if attempt < 300 else rnd.choice([q for q in range(4) if counts[q] < most])
                if (s[0] - min(s[3], size_of(it["obj"]["kind"]) * s[4]) / 3 < BAR / 2) != (target < 2):
                    continue
            if s[3:5] not in pictures:
                pictures[s[3:5]] = sized(art, it["obj"], s, it["searched"], it["hard"], crowd, hide)
            img = pictures[s[3:5]]
            if img is None or img.width > s[2] - s[1]:
                why["size"] = why.get("size", 0) + 1
                continue
            lo, hi = s[1], s[2] - img.width
            if target is not None:
                if target % 2:
                    lo = max(lo, W / 2 - img.width / 2)
                else:
                    hi = min(hi, W / 2 - img.width / 2 - 1)
                if hi < lo:
                    continue
            x = rnd.uniform(lo, hi)
            yb = s[0] + rnd.uniform(0, 4)
            rect = (int(x), int(yb - img.height), int(x) + img.width, int(yb - img.height) + img.height)
            if it["searched"]:
                if quarter(rect) != target:
                    why["quarter"] = why.get("quarter", 0) + 1
                    continue
                if contrast_with(img, rect, back) < R.MIN_CONTRAST + 0.03:
                    why["contrast"] = why.get("contrast", 0) + 1
                    continue
                # Against the place alone it stands out with room for what will stand in front of it.
                v = R.visibility(np.asarray(img), np.zeros(img.size[::-1], bool),
                                 back_rgb[rect[1]:rect[3], rect[0]:rect[2]])
                if v["gap"] < R.MIN_GAP + 6 or 0.55 * v["seen"] < R.MIN_SEEN:
                    why["contrast"] = why.get("contrast", 0) + 1
                    continue
            # Shelves and tables may hold a crowd; the floor never piles up.
            crowded = attempt >= 300 and not s[5]
            mask = np.asarray(img.getchannel("A")) > 40
            if it["searched"] and id(img) not in thins:
                thins[id(img)] = R.thin_part(np.asarray(img.getchannel("A")))
            if fits(rect, mask, it["searched"], crowded, 0.2 if attempt >= 600 else 0.08, thins.get(id(img)),
                    img if it["searched"] else None):
                gap = R.mean_distance(img, back_rgb[rect[1]:rect[3], rect[0]:rect[2]], mask) if weigh > 1 else 0
                found.append((gap,
                              len(found), img, rect, crowded, mask, s))
                if len(found) >= weigh:
                    break
                continue
            why["taken"] = why.get("taken", 0) + 1
        if found:
            _, _, img, rect, crowded, mask, s = min(found, key=lambda f: f[:2])
            # In a crowd it goes to the back of its surface.
            it.update(img=img, rect=rect, depth=s[0] + (-1 if crowded else rnd.uniform(0, 1)), mask=mask,
                      pixels=int(mask.sum()) or 1, surface=s, touched=np.zeros(mask.shape, bool),
                      thin=thins.get(id(img)))
            if it["searched"]:
                for q in placed:
                    if q["searched"] and overlap(rect, q["rect"]):
                        q["touched"] |= shared_mask(q["rect"], q["mask"], rect, mask)
                        it["touched"] |= shared_mask(rect, mask, q["rect"], q["mask"])
            placed.append(it)
            if it["searched"]:
                counts[quarter(rect)] += 1
        else:
            raise NoRoom("level %d: no place for %s (%s, %s; %s)" % (plan_["level"], it["id"], it["obj"]["name"],
                                                                  it["obj"]["kind"], why))

    # Nothing for show whose outline passes for an outline card's object.
    shows = [it for it in shows if not passes_for_outline(it, order)]
    tuckers = [it for it in tuckers if not passes_for_outline(it, order)]
    for it in order:
        put(it)
    keep_closest(placed, plan_["level"], counts, back_rgb, hide)
    for it in shows:
        put(it)
    placed.sort(key=lambda q: q["depth"])
    settle(placed)
    backdrops(placed, rnd, reserved, blocked, p.fronts, back_rgb, hide)
    # Some sit inside an opening; then things for show stand in front of others.
    openings(placed, plan_["level"], rnd, reserved, p.fronts)
    left = tuck(placed, tuckers, rnd, reserved, blocked, p.fronts, back_rgb, hide)
    # A thing that stands in front of nothing finds a place of its own, behind everything else.
    for it in left:
        put(it)
        placed.insert(0, placed.pop())
    return placed


LIKE_SLACK = (0.02, 8, 0.08)


def lit_gap(q, back_rgb, hide):
    """How far a thing to find lies from the colours of the place behind it once the scene's light takes
    it part of the way to their lightness (lit)."""
    if "lit gap" not in q:
        x0, y0, x1, y1 = q["rect"]
        behind = back_rgb[y0:y1, x0:x1]
        solid = q["mask"]
        mine = float(R.luminance(np.asarray(q["img"])[..., :3].astype(np.float32))[solid].mean())
        back = float(R.luminance(behind)[solid].mean())
        share, darker, lighter = hide["light"]
        f = min(1 + lighter, max(1 - darker, 1 + share * (back / max(mine, 0.05) - 1)))
        q["lit gap"] = R.mean_distance(light(q["img"], f), behind, solid)
    return q["lit gap"]


def keep_closest(placed, level, counts, back_rgb, hide):
    """Of the spare things to find a harder chapter plans, the scene keeps those lying closest to the
    colours behind them: per category, beyond the elements it needs (R.needed), one near alike to another's
    picture card (R.likeness, with room for the light to come: LIKE_SLACK) leaves it first, then the
    farthest, while no quarter holds more than its share of what stays (the tutorial's and the end
    elements stay)."""
    over = [sum(q["cat"] == c for q in placed) - n for c, n in enumerate(R.needed(level))]
    if not any(n > 0 for n in over):
        return
    tut = R.TUTORIAL.get(level, ("",))[0]
    searched = [q for q in placed if q["searched"]]
    things = {id(q): R.Thing(q["img"]) for q in searched}
    alike = {id(q): set() for q in searched}
    for a in searched:
        if a["cat"] in (0, 3, "end"):
            card = picture_card(a["obj"])
            for b in searched:
                if b is not a and R.alike(*R.likeness(card, things[id(b)], LIKE_SLACK), LIKE_SLACK):
                    alike[id(a)].add(id(b))
                    alike[id(b)].add(id(a))

    def may_leave(it):
        after = list(counts)
        after[quarter(it["rect"])] -= 1
        return it["cat"] != "end" and it["id"] != tut and over[it["cat"]] > 0 and \
            max(after) <= R.MAX_QUARTER * (sum(counts) - 1)

    # The one alike to the most of those still there first, then the farthest.
    while True:
        here = {id(q) for q in searched}
        out = [q for q in searched if may_leave(q)]
        if not out:
            break
        # A quarter holding more than its share of what will stay gives one up first.
        most = R.MAX_QUARTER * (sum(counts) - sum(n for n in over if n > 0))
        full = [q for q in out if counts[quarter(q["rect"])] > most]
        out = full or out
        it = max(out, key=lambda q: (len(alike[id(q)] & here), lit_gap(q, back_rgb, hide)))
        placed.remove(it)
        searched.remove(it)
        counts[quarter(it["rect"])] -= 1
        over[it["cat"]] -= 1


def backdrops(placed, rnd, reserved, blocked, fronts, back_rgb, hide):
    """Things to find stand in front of things of their own colours: for hide["backed"] of them, a larger
    thing only for show of like colours moves to stand right behind one on its surface (behind every
    searched thing it meets), where that brings the colours right behind it a twentieth or more closer to
    its own and it still stands out (R.MIN_CONTRAST, R.MIN_GAP, R.MAX_BLENDED and R.MIN_SEEN with room for
    what will stand in front of it; a silhouette, looked for by its outline, well clear of them)."""
    targets = [q for q in placed if q["searched"] and q.get("surface")]
    rnd.shuffle(targets)
    want = round(hide["backed"] * len(targets))
    pool = [q for q in placed if not q["searched"] and q.get("surface") and not q.get("holds")]
    for q in pool:
        solid = np.asarray(q["img"])[..., 3] > 127
        q["mean"] = np.asarray(q["img"])[..., :3][solid].mean(0) if solid.any() else np.zeros(3)
    made = 0
    for a in targets:
        if made >= want:
            break
        ax0, ay0, ax1, ay1 = a["rect"]
        s = a["surface"]
        arr = np.asarray(a["img"])
        mask = arr[..., 3] > 127
        here = back_rgb[ay0:ay1, ax0:ax1]
        now = R.mean_distance(arr, here, mask)
        mean = arr[..., :3][mask].mean(0)
        # A silhouette is looked for by its outline: what stands behind it keeps it standing well out.
        sil = a["cat"] == 2
        best = None
        for b in sorted(pool, key=lambda q: float(((q["mean"] - mean) ** 2).sum()))[:40]:
            kind = b["obj"]["kind"]
            if (s[5] and (kind not in FLOOR_KINDS or kind in FOOD)) or (not s[5] and kind in GROUND_ONLY):
                continue
            img = b["img"] if b["surface"][3:5] == s[3:5] else sized(art_of(b["obj"], False, False), b["obj"], s,
                                                                       False, False, hide=hide)
            # Larger than it, so that it stands behind it rather than beside it.
            if img is None or max(img.size) < 1.1 * max(a["img"].size) or img.width < ax1 - ax0:
                continue
            bm = np.asarray(img.getchannel("A")) > 40
            lo, hi = max(0, s[1] - 10), min(W, s[2] + 10) - img.width
            # Across it, at the middle or off to a side, within its surface.
            for x in sorted({min(hi, max(lo, int((ax0 + ax1) / 2 - f * img.width)))
                             for f in (0.5, 0.3, 0.7, 0.15, 0.85) + hide["across"]}):
                rect = (x, ay1 - 2 - img.height, x + img.width, ay1 - 2)
                if hi < lo or rect[1] < 0 or rect[0] >= ax0 + (ax1 - ax0) / 4 or rect[2] <= ax1 - (ax1 - ax0) / 4:
                    continue
                if not stands_free(rect, blocked + list(reserved), fronts):
                    continue
                # It goes behind every searched thing it meets, so that it hides none of them.
                at = min([placed.index(a)] + [k for k, q in enumerate(placed) if q["searched"] and q is not b and
                                              shared_pixels(rect, bm, q["rect"], q["mask"])])
                # What lies right behind the thing to find with this one standing there.
                behind = Image.fromarray(here.astype(np.uint8), "RGB").convert("RGBA")
                behind.alpha_composite(img, (max(0, rect[0] - ax0), max(0, rect[1] - ay0)),
                                       (max(0, ax0 - rect[0]), max(0, ay0 - rect[1])))
                behind = np.asarray(behind.convert("RGB"), dtype=np.float32)
                new = R.mean_distance(arr, behind, mask)
                v = R.visibility(arr, np.zeros(mask.shape, bool), behind)
                k = contrast_with(a["img"], (0, 0, ax1 - ax0, ay1 - ay0), R.luminance(behind))
                if new > hide["closer"] * now or k < R.MIN_CONTRAST + 0.03 or v["gap"] < R.MIN_GAP + (20 if sil else 8) or \
                        0.55 * v["seen"] < R.MIN_SEEN or v["blended"] > (0.1 if sil else R.MAX_BLENDED - 0.15):
                    continue
                if any(q["searched"] and lost_together(img, rect, q, False) for q in placed):
                    continue
                if best is None or new < best[0]:
                    best = (new, b, img, rect, bm, placed[at])
        if best is not None:
            _, b, img, rect, bm, before = best
            b.update(img=img, rect=rect, mask=bm, pixels=int(bm.sum()) or 1, surface=s, depth=a["depth"])
            placed.remove(b)
            placed.insert(placed.index(before), b)
            pool.remove(b)
            made += 1


def tuck(placed, tuckers, rnd, reserved, blocked, fronts, back_rgb, hide):
    """Hides searched objects partly: a thing only for show stands on the same surface just in front of
    one, over one of its sides, so that it covers the share of its solid pixels hide["tuck"] says
    and little of any other searched object, solid where it covers it (no glass it would show through).
    Returns the things that found no searched object to stand in front of."""
    targets = [q for q in placed if q["searched"] and q.get("surface")]
    rnd.shuffle(targets)
    left = list(tuckers)
    drawn = {}  # a thing for show's picture for a kind of surface
    for a in targets:
        if not left:
            break
        ax0, ay0, ax1, ay1 = a["rect"]
        alpha = np.asarray(a["img"].getchannel("A"))
        solid = alpha > 127
        total, pixels = int(solid.sum()) or 1, a["pixels"]
        i = placed.index(a)
        hid40 = np.zeros(solid.shape, bool)
        hid127 = np.zeros(solid.shape, bool)
        for b in placed[i + 1:]:
            c = cover(a, b)
            if c is not None:
                r, _ = c
                bm = np.asarray(b["img"].getchannel("A"))[r[1] - b["rect"][1]:r[3] - b["rect"][1],
                                                           r[0] - b["rect"][0]:r[2] - b["rect"][0]]
                sl = (slice(r[1] - ay0, r[3] - ay0), slice(r[0] - ax0, r[2] - ax0))
                hid40[sl] |= bm > 40
                hid127[sl] |= bm > 127
        s = a["surface"]
        aim = rnd.uniform(*hide["tuck"])
        # What shows of it keeps the parts that tell it (its outline for a silhouette card, its colours,
        # its thin part), with room for what else may stand in front of it.
        sil = a["cat"] == 2
        colours, thin = R.Colours(a["img"]), R.thin_part(alpha)
        # A thing much larger than what it hides stands in front at three quarters of its size ("smaller").
        # A silhouette, or a thing with a thin part at its ends, keeps them best where a thing about half
        # its width stands across its middle ("across"): that is tried first for them, last for others.
        modes = ("whole", "smaller", "across")
        if sil or thin is not None:
            modes = ("across", "whole", "smaller")
        # Where it is too tall for any of them to hide its share, one grows to about three quarters of its
        # height (at most hide["grow"] times its size).
        if hide["grow"] > 1:
            modes += ("larger",)
        arr, here = np.asarray(a["img"]), back_rgb[ay0:ay1, ax0:ax1]
        found = []
        for mode, it in [(m, it) for m in modes for it in left[:hide["choices"]]]:
            kind = it["obj"]["kind"]
            if (s[5] and (kind not in FLOOR_KINDS or kind in FOOD)) or (not s[5] and kind in GROUND_ONLY):
                continue
            key = (id(it), s[3:5])
            if key not in drawn:
                drawn[key] = sized(art_of(it["obj"], False, False), it["obj"], s, False, False, hide=hide)
            img = drawn[key]
            if img is None:
                continue
            if mode == "smaller":
                if img.height < 1.5 * (ay1 - ay0):
                    continue
                img = img.resize((max(1, round(img.width * 0.75)), max(1, round(img.height * 0.75))), Image.LANCZOS)
            elif mode == "larger":
                f = min(hide["grow"], 0.75 * (ay1 - ay0) / img.height)
                if f < 1.05:
                    continue
                img = img.resize((max(1, round(img.width * f)), max(1, round(img.height * f))), Image.LANCZOS)
            elif mode == "across":
                f = min(1.0, 0.55 * (ax1 - ax0) / img.width)
                if img.height * f < 0.45 * (ay1 - ay0):
                    continue
                if f < 1.0:
                    img = img.resize((max(1, round(img.width * f)), max(1, round(img.height * f))), Image.LANCZOS)
            am = np.asarray(img.getchannel("A"))
            # Its see-through inside (not the soft edge of its outline).
            glass = (np.asarray(Image.fromarray((am > 40).astype(np.uint8) * 255).filter(ImageFilter.MinFilter(5)))
                     > 127) & (am < 220)
            yb = int(ay1 + rnd.uniform(2, 6))
            side = rnd.choice((-1, 1))
            if mode == "across":
                spots = [(f, 0) for f in (0.5, 0.42, 0.58)]
            else:
                spots = [(f, sd) for f in (0.3, 0.4, 0.22, 0.5, 0.6, 0.15, 0.35, 0.45, 0.55, 0.7) for sd in (side, -side)]
            for f, sd in spots:
                if sd == 0:
                    x = int(ax0 + f * (ax1 - ax0) - img.width / 2)
                else:
                    x = int(ax0 - img.width + f * (ax1 - ax0)) if sd < 0 else int(ax1 - f * (ax1 - ax0))
                rect = (x, yb - img.height, x + img.width, yb)
                if rect[0] < 0 or rect[2] > W or rect[1] < 0 or rect[3] > H:
                    continue
                if not stands_free(rect, blocked + list(reserved), fronts):
                    continue
                # How much of the target it hides, with what already stands in front of it.
                x0, y0, x1, y1 = max(ax0, rect[0]), max(ay0, rect[1]), min(ax1, rect[2]), min(ay1, rect[3])
                if x1 <= x0 or y1 <= y0:
                    continue
                h40, h127 = hid40.copy(), hid127.copy()
                part = am[y0 - rect[1]:y1 - rect[1], x0 - rect[0]:x1 - rect[0]]
                # Solid where it stands in front of it: no glass that the thing shows through, tinted.
                over = solid[y0 - ay0:y1 - ay0, x0 - ax0:x1 - ax0] & (part > 40)
                if (over & glass[y0 - rect[1]:y1 - rect[1], x0 - rect[0]:x1 - rect[0]]).sum() > \
                        0.1 * max(1, over.sum()):
                    continue
                h40[y0 - ay0:y1 - ay0, x0 - ax0:x1 - ax0] |= part > 40
                h127[y0 - ay0:y1 - ay0, x0 - ax0:x1 - ax0] |= part > 127
                share = (h127 & solid).sum() / total
                if not (aim - 0.05 <= share <= aim + 0.08) or (h40 & a["mask"]).sum() > 0.42 * pixels:
                    continue
                k = R.part_kept(a["img"], h40, sil, colours, thin)
                if k["outline"] < R.MIN_OUTLINE + 0.03 or k["edge"] < R.MIN_EDGE + 0.03 or \
                        k["colours"] > R.MAX_COLOUR_GAP - 2 or \
                        (k["thin"] is not None and k["thin"] < R.MIN_THIN_SHOWN + 0.05):
                    continue
                mask = am > 40
                if any(q is not a and q["searched"] and shared_pixels(rect, mask, q["rect"], q["mask"]) >
                       0.04 * q["pixels"] for q in placed):
                    continue
                if any(q["searched"] and lost_together(img, rect, q, False) for q in placed):
                    continue
                # What still shows of it, against the place behind it: the closer to its colours, the better.
                found.append((R.mean_distance(arr, here, solid & ~h127) if hide["pick"] > 1 else 0, len(found),
                              it, img, rect, mask))
                if len(found) >= hide["pick"]:
                    break
            if len(found) >= hide["pick"]:
                break
        if found:
            _, _, it, img, rect, mask = min(found, key=lambda f: f[:2])
            it.update(img=img, rect=rect, depth=a["depth"], mask=mask, pixels=int(mask.sum()) or 1,
                      surface=s, tucker=True)
            placed.insert(i + 1, it)
            left.remove(it)
    return left


def cover(a, b):
    """Opaque pixels of a covered by b's opaque pixels (b drawn after a)."""
    r = (max(a["rect"][0], b["rect"][0]), max(a["rect"][1], b["rect"][1]),
         min(a["rect"][2], b["rect"][2]), min(a["rect"][3], b["rect"][3]))
    if r[2] <= r[0] or r[3] <= r[1]:
        return None
    ma = np.asarray(a["img"].getchannel("A"))[r[1] - a["rect"][1]:r[3] - a["rect"][1], r[0] - a["rect"][0]:r[2] - a["rect"][0]] > 40
    mb = np.asarray(b["img"].getchannel("A"))[r[1] - b["rect"][1]:r[3] - b["rect"][1], r[0] - b["rect"][0]:r[2] - b["rect"][0]] > 40
    return r, ma & mb


def settle(placed):
    """Objects only for show that hide more than a third of a searched one move behind it."""
    for _ in range(3):
        moved = False
        for i in range(len(placed)):
            a = placed[i]
            if not a["searched"]:
                continue
            total = int((np.asarray(a["img"].getchannel("A")) > 40).sum()) or 1
            hidden = np.zeros((a["rect"][3] - a["rect"][1], a["rect"][2] - a["rect"][0]), bool)
            for j in range(i + 1, len(placed)):
                c = cover(a, placed[j])
                if c is None:
                    continue
                r, m = c
                hidden[r[1] - a["rect"][1]:r[3] - a["rect"][1], r[0] - a["rect"][0]:r[2] - a["rect"][0]] |= m
                if hidden.sum() > 0.3 * total and not placed[j]["searched"]:
                    placed.insert(i, placed.pop(j))
                    moved = True
                    break
        if not moved:
            return


def place_specials(plan_, p, rnd, pictures):
    """Stars, the main character, the chapter element, power-up and clock rest on surfaces, spread
    over the quarters, before anything else is placed. Returns (tag, id, rect) in file order."""
    out = []
    taken = []
    counts = [0, 0, 0, 0]
    wanted = [("star", "star")] * 5 + [(t, t) for t in plan_["specials"] if t != "star"]
    surfaces = [s for s in p.surfaces if s[0] < BAR - 6]
    weights = [s[2] - s[1] for s in surfaces]
    for tag, pid in wanted:
        img = pictures[pid]
        want = min(range(4), key=lambda q: (counts[q], rnd.random()))
        for attempt in range(600):
            s = rnd.choices(surfaces, weights)[0]
            if img.width > s[2] - s[1] or img.height > s[3]:
                continue
            x = int(rnd.uniform(s[1], s[2] - img.width))
            y = int(s[0] - img.height + 2)
            rect = (x - 6, y - 6, x + img.width + 6, y + img.height + 6)
            if attempt < 300 and quarter(rect) != want:
                continue
            if y < 0 or any(overlap(rect, t) for t in taken + p.keep_free):
                continue
            taken.append(rect)
            counts[quarter(rect)] += 1
            out.append((tag, pid, (x, y, x + img.width, y + img.height)))
            break
        else:
            raise RuntimeError("level %d: no place for a %s" % (plan_["level"], tag))
    return out


def attr(**kw):
    return "".join(' %s="%s"' % (k, v) for k, v in kw.items())


def effect_containers(effect, p, level, rnd, pictures):
    """(before objects, after objects): container texts of one effect; pictures gets the pictures they name."""
    name = effect[0]
    var = effect[1] if len(effect) > 1 else ""
    before, after = [], []
    if name == "smoke":
        x, y = p.anchors[var] if var in p.anchors else p.anchors.get("stove", (512, 60))
        after.append("<container%s/>" % attr(xpos=int(x), ypos=int(y), effect="smoke", speed_x=8, speed_y=-36,
                                             emit_speed=5, duration=3200, duration_variation=900,
                                             min_scale="0.35", max_scale="1.1", alpha="0.55",
                                             texture="scenefx/smokepuff"))
    elif name == "flour":
        after.append("<container%s/>" % attr(xpos=0, ypos=0, effect="flour"))
    elif name == "anim":
        if var == "fire":
            x, y = p.anchors["fire"]
            before.append("<container%s/>" % attr(xpos=int(x), ypos=int(y), effect="anim", duration=11,
                                                  texture="scenefx/fire1;scenefx/fire2;scenefx/fire3"))
        else:
            for k, (x, y) in enumerate(p.anchors["twinkle"]):
                before.append("<container%s/>" % attr(xpos=x, ypos=y, effect="anim", duration=35 + 7 * k,
                                                      texture="scenefx/anim1;scenefx/anim2"))
    elif name == "leaves":
        after.append("<container%s/>" % attr(xpos=0, ypos=0, effect="leaves", frequency=9, distance_min=60,
                                             distance_max=240, speed_min="0.8", speed_max="2"))
    elif name == "rain":
        if var == "window":
            x0, y0, x1, y1 = p.anchors["window"]
            before.append("<container%s/>" % attr(xpos=0, ypos=0, effect="rain", start_x=x0 + 4, end_x=x1 - 4,
                                                  start_y=y0, end_y=y1 - 4, speed_x=-20, speed_y=420,
                                                  emit_speed=30, texture="scenefx/raindrop"))
        else:
            after.append("<container%s/>" % attr(xpos=0, ypos=0, effect="rain", start_x=-40, end_x=1060,
                                                 start_y=-40, end_y=700, speed_x=-60, speed_y=640,
                                                 random_x=20, emit_speed=110, texture="scenefx/raindrop"))
    elif name == "signs":
        tex = "scenefx/sign1;scenefx/sign2" if level < 16 else "scenefx/sign3;scenefx/sign4"
        after.append("<container%s/>" % attr(xpos=0, ypos=0, effect="signs", texture=tex, frequency=12,
                                             distance_min=500, distance_max=1100, lateral_amplitude_min=120,
                                             lateral_amplitude_max=260, duration_min=300, duration_max=500))
    elif name == "chef":
        tex = "scenefx/chef1;scenefx/chef2" if var == "cook" else "scenefx/clown1;scenefx/clown2"
        after.append("<container%s/>" % attr(xpos=0, ypos=0, effect="chef", texture=tex, frequency=15,
                                             distance_min=500, distance_max=1400, duration_min=250,
                                             duration_max=450, lateral_min_amplitude=200,
                                             lateral_max_amplitude=450, switch_duration=24, switch_chance=40))
    elif name == "belt":
        x, y = p.anchors["belt"]
        tex = ";".join("scenefx/%s%d" % (var, k) for k in range(1, 5))
        before.append("<container%s/>" % attr(xpos=x, ypos=y, effect="belt", item_textures=tex, frequency=60,
                                              distance_max=140, cycle_duration=70))
        # The hatch the belt comes out of, drawn over the belt's first stretch.
        img, hx, hy = belt_hatch(x, y, var)
        pictures["fx_hatch"] = img
        p.keep_free.append((hx, hy, hx + img.width, hy + img.height))
        before.append('<container%s>\n    <element%s/>\n  </container>' % (
            attr(xpos=0, ypos=0), attr(id="fx_hatch", xpos=hx, ypos=hy)))
    elif name == "boat":
        x, y = p.anchors["boat"]
        pictures["fx_boat"] = scenefx.boat(320, 230, level)
        before.append('<container%s>\n    <element%s/>\n  </container>' % (
            attr(xpos=x, ypos=y, effect="boat", horizontal_amplitude=6, horizontal_speed="0.7",
                 vertical_amplitude=5, vertical_speed="1.9"), attr(id="fx_boat", xpos=x, ypos=y)))
    elif name == "flash":
        x, y = p.anchors.get("camera", (880, 330))
        after.append("<container%s/>" % attr(xpos=int(x), ypos=int(y), effect="flash", frequency=3,
                                             min_distance=600))
    elif name == "curtains":
        x, y = p.anchors["curtains"]
        before.append("<container%s/>" % attr(xpos=x, ypos=y, effect="curtains", duration=700, always_on="true"))
    elif name == "alpha":
        x, y = p.anchors["lamp"]
        after.append("<container%s/>" % attr(xpos=int(x), ypos=int(y), effect="alpha",
                                             texture="scenefx/glow_warm", min_alpha="0.15", max_alpha="0.6",
                                             duration=320, additive="true"))
    elif name == "keyhole":
        after.append("<container%s/>" % attr(xpos=0, ypos=0, effect="keyhole", always_on="true"))
    elif name == "switch":
        frames = scenefx.switch_frames(var, level)
        for k, img in enumerate(frames):
            pid = "fx_switch%d" % (k + 1)
            pictures[pid] = img
            before.append('<container%s>\n    <element%s/>\n  </container>' % (
                attr(xpos=0, ypos=0, effect="switch", slot=k, total_slots=len(frames), duration=60),
                attr(id=pid, xpos=0, ypos=0)))
    elif name == "transport":
        img = scenefx.flyer(var)
        pictures["fx_flyer"] = img
        keys = dict(xpos=-600, ypos=-600, effect="transport", begin_x=-img.width - 20, begin_y=70,
                    end_x=W + 20, end_y=110, duration=1100, duration_random=400, delay=300, delay_random=300,
                    stay_out=700, stay_out_random=700, y_float=10, y_float_frequency=2, clickable="true")
        if var == "balloon":
            keys.update(middle_x=620, middle_y=40, stay_middle=300, stay_middle_random=200, x_float=6,
                        x_float_frequency=1, doclock="true")
        after.append('<container%s>\n    <element%s/>\n  </container>' % (
            attr(**keys), attr(id="fx_flyer", xpos=-600, ypos=-600)))
    return before, after


def belt_hatch(x, y, var):
    """The hatch a belt comes out of (its stretch before x hidden behind it): a cabinet on the floor with
    rubber flaps over its opening. Returns the picture and its top-left corner."""
    w, h = R.BELT_TILE
    slope = h / w
    left, right = x - 3 * w / 4 - 16, x - w / 2 + 10
    mouth = y - (x - right) * slope
    top, bottom = int(mouth - 112), FLOOR + 10
    hw, hh = int(right - left) + 8, bottom - top + 4
    s, ctx = S.canvas(hw, hh)
    colour = S.lighter(S.SKY, 0.05) if var == "luggage" else S.lighter(S.GREY, 0.2)
    box(ctx, 4, 14, hw - 8, hh - 18, colour, 0.25)
    box(ctx, 0, 2, hw, 16, S.darker(colour, 0.25), 0.3)
    oy = mouth - top
    ctx.rectangle(12, oy - 46, hw - 24, 62)
    fill_stroke(ctx, (40, 36, 44), line=2.5)
    for k in range(4):
        fx_ = 14 + k * (hw - 28) / 4
        ctx.rectangle(fx_ + 1, oy - 44, (hw - 28) / 4 - 2, 44)
        fill_stroke(ctx, (70, 66, 74) if k % 2 else (86, 80, 90), line=1.5)
    return S.to_pil(s), int(left) - 4, top


def covered_by_later(placed, i):
    """The solid pixels (alpha above R.SOLID) of placed[i] that the things drawn after it cover."""
    a = placed[i]
    x0, y0, x1, y1 = a["rect"]
    out = np.zeros((y1 - y0, x1 - x0), bool)
    for b in placed[i + 1:]:
        c = cover(a, b)
        if c is not None:
            r, m = c
            out[r[1] - y0:r[3] - y0, r[0] - x0:r[2] - x0] |= m
    return out


def shows_enough(placed, a, measures):
    """What shows of the thing to find a (at its place in the drawing order) tells what it is
    (R.visibility_faults, its shape alone; R.part_faults, the parts that tell it). measures: its
    R.Colours and R.thin_part."""
    covered = covered_by_later(placed, placed.index(a))
    alpha = np.asarray(a["img"])
    return not R.visibility_faults(R.visibility(alpha, covered, None), False) and \
        not R.part_faults(R.part_kept(alpha, covered, a["cat"] == 2, *measures))


def reveal(placed):
    """What shows of a thing to find tells what it is (shows_enough): where what stands in front leaves too
    little, a thing only for show in front of it (never an opening's front) moves just behind it, the one
    hiding most first; where only other things to find hide it, one moves behind it when what shows of
    that one still tells it there."""
    measures = {}
    for q in placed:
        if q["searched"]:
            alpha = np.asarray(q["img"])
            measures[id(q)] = (R.Colours(alpha), R.thin_part(alpha[..., 3]))
    for a in [q for q in placed if q["searched"]]:
        while not shows_enough(placed, a, measures[id(a)]):
            i = placed.index(a)
            hiding_ = [(int(cover(a, b)[1].sum()), -j, b) for j, b in enumerate(placed[i + 1:])
                       if not b.get("holds") and cover(a, b) is not None and int(cover(a, b)[1].sum())]
            shows = [h for h in hiding_ if not h[2]["searched"]]
            if shows:
                b = max(shows, key=lambda h: h[:2])[2]
                placed.remove(b)
                placed.insert(i, b)
                continue
            moved = False
            for _, _, b in sorted(hiding_, key=lambda h: h[:2], reverse=True):
                j = placed.index(b)
                placed.remove(b)
                placed.insert(i, b)
                if shows_enough(placed, b, measures[id(b)]):
                    moved = True
                    break
                placed.remove(b)
                placed.insert(j, b)
            if not moved:
                break


_OUTLINES = {}


def outline_card(obj):
    """The outline card's R.outline_shapes of a library object and the fit of its own drawing, as the scenes
    draw a thing to find, to them."""
    if obj["num"] not in _OUTLINES:
        own = art_of(dict(obj, angle=0.0), False, True)
        art = _DRAWINGS[(obj["clipart"], obj["num"], obj["kind"])][0]
        shapes = R.outline_shapes(silhouette(card_art(art, obj["kind"], obj["num"])))
        _OUTLINES[obj["num"]] = shapes, R.outline_fit(own, shapes)
    return _OUTLINES[obj["num"]]


_PASSES = {}


def passes_for_outline(it, order):
    """Whether a thing only for show (its drawing as the scenes draw it) passes for one of the outline cards
    among the things to find (order): it fits the card within R.outline_bound of the card's own drawing
    turned as far as the scenes turn a thing to find, with room for the change of size."""
    key = (it["num"], tuple(sorted(a["num"] for a in order if a["cat"] == 2)))
    if key not in _PASSES:
        _PASSES[key] = _passes_for_outline(it, order)
    return _PASSES[key]


def _passes_for_outline(it, order):
    mine = R.outline_of(art_of(it["obj"], False, False))
    for a in order:
        if a["cat"] == 2:
            shapes, own = outline_card(a["obj"])
            if R.outline_lookalike(max(own, 0.03), R.outline_fit(mine, shapes, R.outline_bound(max(own, 0.03), 0.03)),
                                   0.03):
                return True
    return False


_THIN_PIXELS = {}


def thin_pixels_of(img):
    """R.thin_pixels of a picture, made once per picture."""
    key = id(img)
    if key not in _THIN_PIXELS or _THIN_PIXELS[key][0] is not img:
        _THIN_PIXELS[key] = (img, R.thin_pixels(np.asarray(img.getchannel("A"))))
    return _THIN_PIXELS[key][1]


def lost_together(img, rect, q, both=True):
    """Whether the placed thing q's thin pixels run along those of a picture at rect in their colour, or
    (both: the picture is a thing to find too) the other way round."""
    n = R.LOST_NEAR
    if rect[2] <= q["rect"][0] - n or rect[0] >= q["rect"][2] + n or rect[3] <= q["rect"][1] - n or \
            rect[1] >= q["rect"][3] + n:
        return False
    theirs = thin_pixels_of(q["img"])
    if theirs is None and not both:
        return False
    mine = thin_pixels_of(img)
    return R.lost_along(q["img"], q["rect"][:2], theirs, img, rect[:2], mine) or \
        (both and R.lost_along(img, rect[:2], mine, q["img"], q["rect"][:2], theirs))


_CARDS = {}


def picture_card(obj):
    """The R.Card of a library object's picture card, as its card shows it."""
    if obj["num"] not in _CARDS:
        art = drawing(obj["clipart"], obj["num"])
        _CARDS[obj["num"]] = R.Card(card_art(art, obj["kind"], obj["num"]))
    return _CARDS[obj["num"]]


def passing_for_searched(placed, lib):
    """Takes out of the scene the things only for show that pass for a thing to find: one whose outline fits
    an outline card nearly as well as its object (R.outline_lookalike), one whose thin pixels run along a
    thing to find's thin part in its colour (R.lost_along). Returns them."""
    shows = [q for q in placed if not q["searched"] and not q.get("holds") and q["id"].startswith("de_")]
    fits, outlines, likes = {}, {}, {}
    gone = []
    for a in [q for q in placed if q["searched"]]:
        if a["cat"] == 2:
            shapes = outline_card(a["obj"])[0]
            own = R.outline_fit(a["img"], shapes)
            for b in shows:
                if id(b) not in outlines:
                    outlines[id(b)] = R.outline_of(b["img"])
                fit = R.outline_fit(outlines[id(b)], shapes, R.outline_bound(own, 0.02))
                if b not in gone and R.outline_lookalike(own, fit, 0.02):
                    gone.append(b)
        elif a["cat"] in (0, 3, "end"):
            card = picture_card(a["obj"])
            for b in shows:
                if id(b) not in likes:
                    likes[id(b)] = R.Thing(b["img"])
                if b not in gone and R.alike(*R.likeness(card, likes[id(b)])):
                    gone.append(b)
        thin = R.thin_pixels(np.asarray(a["img"].getchannel("A")))
        if thin is None:
            continue
        x0, y0, x1, y1 = a["rect"]
        n = R.LOST_NEAR
        for b in shows:
            bx0, by0, bx1, by1 = b["rect"]
            if b in gone or bx1 <= x0 - n or bx0 >= x1 + n or by1 <= y0 - n or by0 >= y1 + n:
                continue
            if id(b) not in fits:
                fits[id(b)] = R.thin_pixels(np.asarray(b["img"].getchannel("A")))
            if R.lost_along(a["img"], a["rect"][:2], thin, b["img"], b["rect"][:2], fits[id(b)]):
                gone.append(b)
    for b in gone:
        placed.remove(b)
    return gone


# How far the light may take a thing to find from its own picture (R.card_match): well inside the bounds
# against its card.
LIT = dict(colours=8, contrast=0.75, ab=7, chroma=0.75, lightness=17)


def lit_close(m):
    return (m["colours"] <= LIT["colours"] and m["contrast"] >= LIT["contrast"] and m["ab"] <= LIT["ab"] and
            m["chroma"] >= LIT["chroma"] and m["lightness"] <= LIT["lightness"])


def lit(it, behind, covered, hide):
    """The lights tried on a thing to find (lighting): (how far it stands out at the best of them, as the
    least share of the bounds it reaches, 1 or more when it meets them all; its picture so lit)."""
    share, darker, lighter = hide["light"]
    x0, y0, x1, y1 = it["rect"]
    own = np.asarray(it["img"])
    solid = own[..., 3] > 127
    mine = float(R.luminance(own[..., :3].astype(np.float32))[solid].mean())
    back = float(R.luminance(behind)[solid].mean())
    want = min(1 + lighter, max(1 - darker, 1 + share * (back / max(mine, 0.05) - 1)))
    away = 1 - darker if back > mine else 1 + lighter
    lum = R.luminance(behind)
    tried = []
    # The way towards want in hide["ladder"]'s steps (else halfway), the nearest first.
    steps = tuple(1 + t * (want - 1) for t in hide["ladder"]) or ((1 + want) / 2,)
    for f in (want,) + steps + (1.0, (1 + away) / 2, away):
        img = light(it["img"], f) if f != 1.0 else it["img"]
        if f != 1.0 and not lit_close(R.card_match(img, it["img"])):
            continue
        v = R.visibility(np.asarray(img), covered, behind)
        k = contrast_with(img, (0, 0, x1 - x0, y1 - y0), lum)
        tried.append((min(k / (R.MIN_CONTRAST + 0.03), v["gap"] / (R.MIN_GAP + 3), v["seen"] / (1.1 * R.MIN_SEEN),
                          (R.MAX_BLENDED - 0.1) / max(v["blended"], 1e-3)), img))
        if tried[-1][0] >= 1:
            return tried[-1]
    return max(tried, key=lambda t: t[0])


def lighting(bg, placed, hide):
    """The scene's light on the things to find (hide["light"]): each darkens or lightens a little, part of
    the way to the lightness of what lies right behind it, as far as it stays close to its own picture
    (LIT) and still stands out (R.MIN_CONTRAST + 0.03 in luminance; what shows of it R.MIN_GAP + 3 from
    the colours behind, R.MIN_SEEN a tenth over, R.MAX_BLENDED a tenth under). One that stands out too
    little at its own light lightens or darkens away from what lies behind instead; one that still stands
    out too little has the thing only for show that hides most of it (not an opening's front) move behind
    it, up to three times."""
    canvas = bg.convert("RGBA")
    i = 0
    while i < len(placed):
        it = placed[i]
        x0, y0, x1, y1 = it["rect"]
        if it["searched"]:
            for _ in range(4):
                behind = np.asarray(canvas.crop((x0, y0, x1, y1)).convert("RGB"), dtype=np.float32)
                best = lit(it, behind, covered_by_later(placed, i), hide)
                hiding_ = [b for b in placed[i + 1:] if not b["searched"] and not b.get("holds") and
                           cover(it, b) is not None]
                if best[0] >= 1 or not hiding_:
                    break
                b = max(hiding_, key=lambda b: int(cover(it, b)[1].sum()))
                placed.remove(b)
                placed.insert(i, b)
                bx0, by0 = b["rect"][:2]
                canvas.alpha_composite(b["img"], (max(0, bx0), max(0, by0)), (max(0, -bx0), max(0, -by0)))
                i += 1
            it["img"] = best[1]
        if x1 > 0 and y1 > 0 and x0 < W and y0 < H:
            canvas.alpha_composite(it["img"], (max(0, x0), max(0, y0)), (max(0, -x0), max(0, -y0)))
        i += 1


def hit_fill(bg, placed):
    """A click anywhere inside a searched object's outline finds it: the see-through pixels of its hit
    region (cb/scenerules.py) that nothing drawn later covers get alpha R.HIT_ALPHA, in the colour the
    player sees there, so the fill never shows."""
    canvas = bg.convert("RGBA")
    for i, it in enumerate(placed):
        x0, y0, x1, y1 = it["rect"]
        if it["searched"]:
            arr = np.array(it["img"])
            alpha = arr[..., 3]
            free = R.hit_region(alpha) & (alpha <= R.HIT_ALPHA)
            for b in placed[i + 1:]:
                c = cover(it, b)
                if c is not None:
                    r, _ = c
                    bm = np.asarray(b["img"].getchannel("A"))[r[1] - b["rect"][1]:r[3] - b["rect"][1],
                                                               r[0] - b["rect"][0]:r[2] - b["rect"][0]]
                    free[r[1] - y0:r[3] - y0, r[0] - x0:r[2] - x0] &= ~(bm > R.SOLID)
            # A faint edge pixel of the drawing outside the fill that has the fill's alpha would pass for
            # fill: it goes one step clearer.
            edge = (alpha == R.HIT_ALPHA) & ~free
            if free.any() or edge.any():
                behind = np.asarray(canvas.crop((x0, y0, x1, y1)), dtype=np.float32)[..., :3]
                k = alpha[..., None].astype(np.float32) / 255.0
                seen = arr[..., :3].astype(np.float32) * k + behind * (1 - k)
                arr[..., :3][free] = np.round(seen[free]).astype(np.uint8)
                arr[..., 3][free] = R.HIT_ALPHA
                arr[..., 3][edge] = R.HIT_ALPHA - 1
                it["img"] = Image.fromarray(arr, "RGBA")
        if x1 > 0 and y1 > 0 and x0 < W and y0 < H:
            canvas.alpha_composite(it["img"], (max(0, x0), max(0, y0)), (max(0, -x0), max(0, -y0)))


# ---------------------------------------------------------------------------------------------------
# Openings: some searched objects sit inside something, a basket, a box or an open drawer, whose front
# is a picture of its own drawn just after them and hides their lower part.

OPENING_COVER = (0.2, 0.42)   # the share of the object's solid pixels its opening's front hides
OPENING_LOW = 12              # the least rows (px) of the object its opening's front covers


def opening_front(style, w, h, rnd_colour):
    """The front of an opening, w wide and h high: a woven basket, a wooden box or a drawer."""
    surf, ctx = S.canvas(w, h)
    if style == "basket":
        ctx.move_to(2, 3)
        ctx.line_to(w - 2, 3)
        ctx.line_to(w - 12, h - 3)
        ctx.line_to(12, h - 3)
        ctx.close_path()
        fill_stroke(ctx, (196, 150, 84), (226, 186, 112), 3.0, 0, h)
        ctx.set_source_rgba(*S.rgb(S.darker((196, 150, 84), 0.35), 0.8))
        ctx.set_line_width(2)
        for y in range(10, h - 6, 9):
            ctx.move_to(6 + y * 10 / h, y)
            ctx.line_to(w - 6 - y * 10 / h, y)
        for x in range(14, w - 10, 14):
            ctx.move_to(x, 5)
            ctx.line_to(x + (w / 2 - x) * 0.15, h - 5)
        ctx.stroke()
        box(ctx, 0, 0, w, 9, (170, 120, 60), 0.3, 2.5)     # the rim
    elif style == "box":
        box(ctx, 2, 2, w - 4, h - 4, WOOD, 0.25)
        ctx.set_source_rgba(*S.rgb(S.INK))
        ctx.set_line_width(2.5)
        for k in range(1, 3):
            ctx.move_to(2, 2 + (h - 4) * k / 3)
            ctx.line_to(w - 2, 2 + (h - 4) * k / 3)
        ctx.stroke()
    else:   # a drawer pulled out of a chest
        box(ctx, 2, 2, w - 4, h - 4, rnd_colour, 0.2)
        box(ctx, 8, 8, w - 16, h - 16, S.darker(rnd_colour, 0.1), 0.25, 2)
        ctx.arc(w / 2, h / 2, max(4, min(9, h / 6)), 0, 2 * math.pi)
        fill_stroke(ctx, S.BUTTER, line=2)
    return S.to_pil(surf)


OPENINGS = 2            # searched objects a scene shows inside an opening (none on the first level)


def openings_of(level):
    return 0 if level == 1 else OPENINGS


def openings(placed, level, rnd, reserved, fronts):
    """Puts openings_of(level) fronts into the scene, each drawn just after a searched object, hiding OPENING_COVER
    of it (and no more than OPENING_COVER[1] with what else stands in front of it), barely touching any
    other searched object. When it cannot make them all, the place is laid out again (NoRoom)."""
    want = openings_of(level)
    if not want:
        return 0
    made = 0
    targets = [q for q in placed if q["searched"] and q.get("surface") and q["rect"][3] < BAR - 40]
    rnd.shuffle(targets)
    styles = ["basket", "box", "drawer"]
    colour = rnd.choice([S.TEAL, S.BERRY, S.PLUM, S.SKY, WOOD])
    # Objects little hidden yet first; then ones hidden a little more, behind a lower front, and more.
    for a, limit, least in [(a, 0.15, OPENING_COVER[0]) for a in targets] + [(a, 0.3, 0.12) for a in targets] + \
            [(a, 0.36, 0.06) for a in targets]:
        if made >= want:
            break
        if any(q.get("holds") is a for q in placed):
            continue
        i = placed.index(a)
        x0, y0, x1, y1 = a["rect"]
        solid = np.asarray(a["img"].getchannel("A")) > 127
        total = int(solid.sum()) or 1
        hidden = np.zeros(solid.shape, bool)
        for b in placed[i + 1:]:
            c = cover(a, b)
            if c is not None:
                r, m = c
                hidden[r[1] - y0:r[3] - y0, r[0] - x0:r[2] - x0] |= m
        if (hidden & solid).sum() > limit * total:
            continue
        # The fewest rows from the bottom up that hide the wanted share: the front covers those.
        rows = solid.sum(axis=1)[::-1].cumsum()
        h = max(OPENING_LOW, int(np.argmax(rows >= 0.3 * total)) + 1)
        style = styles[made % len(styles)]
        while h >= OPENING_LOW:
            rect = (x0 - 2, y1 - h, x1 + 2, y1 + 6)
            mask = np.zeros((rect[3] - rect[1], rect[2] - rect[0]), bool)
            mask[:] = True
            under = np.zeros(solid.shape, bool)
            under[max(0, rect[1] - y0):, :] = True
            front_share = (under & solid).sum() / total
            all_share = ((under | hidden) & solid).sum() / total
            if front_share <= OPENING_COVER[1] and all_share <= OPENING_COVER[1]:
                break
            h -= 4
        if h < OPENING_LOW or front_share < least:
            continue
        # What shows of it above the front still tells what it is.
        seen_ = (np.asarray(a["img"].getchannel("A")) > R.SOLID) & ~(under | hidden)
        if R.visibility_faults(R.visibility(np.asarray(a["img"]), ~seen_, None), False):
            continue
        # And keeps the parts that tell it (its outline for a silhouette card, its colours, its thin part):
        # what stands in front of it later counts what the front hides.
        if R.part_faults(R.part_kept(a["img"], ~seen_, a["cat"] == 2)):
            continue
        if rect[0] < 0 or rect[2] > W or rect[3] > BAR - 2 or not stands_free(rect, reserved, fronts):
            continue
        front = opening_front(style, rect[2] - rect[0], rect[3] - rect[1], colour)
        f = {"id": "op_%d" % (made + 1), "num": None, "cat": None, "searched": False, "img": front, "holds": a,
             "rect": rect, "mask": np.asarray(front.getchannel("A")) > 40}
        f["pixels"] = int(f["mask"].sum()) or 1
        # Nothing else that is searched loses more than a trace behind it, nor what tells it.
        others = [q for q in placed if q is not a and q["searched"] and cover(q, f) is not None]
        if any(cover(q, f)[1].sum() > 0.1 * q["pixels"] for q in others):
            continue
        placed.insert(i + 1, f)
        if not all(shows_enough(placed, q, (R.Colours(q["img"]), R.thin_part(np.asarray(q["img"].getchannel("A")))))
                   for q in others if placed.index(q) < i + 1):
            placed.remove(f)
            continue
        made += 1
    if made < want:
        raise NoRoom("level %d: only %d of %d openings found a searched object to hold" % (level, made, want))
    return made


def build_scene(out, plan_):
    level = plan_["level"]
    rnd = random.Random(seed_of("scene-layout/%d" % level))
    lib = R.library()
    p = paint(plan_, rnd)
    p.keep_free.append((0, 0, 112, 80))     # the countdown clock's corner
    pictures = {}
    fx_before, fx_after = [], []
    for eff in plan_["effects"]:
        b, a = effect_containers(eff, p, level, rnd, pictures)
        fx_before += b
        fx_after += a
    pictures.update({k: v for k, v in scenefx.specials(chapter(level)).items()
                     if k in plan_["specials"] or k == "star"})
    specials = place_specials(plan_, p, rnd, pictures)
    # Nothing to find goes under the specials or the screen's fixed windows.
    placed = place(p, plan_, rnd, lib, [(r[0] - 4, r[1] - 4, r[2] + 4, r[3] + 4) for _, _, r in specials] +
                   list(R.screen_windows().values()))
    for it in placed:
        # Nothing may seem to stand on a stall's front: resting below its counter top, above its foot.
        if not stands_free(it["rect"], [], p.fronts):
            raise RuntimeError("level %d: %s stands on a stall's front" % (level, it["id"]))
    bg = p.image().convert("RGB")
    save_text(out, "scenes/%d/layout.txt" % level, "# what the place shows: library kind, name, x y w h\n" + "".join(
        "%s %s %d %d %d %d\n" % (kind, what.replace(" ", "_"), r[0], r[1], r[2] - r[0], r[3] - r[1])
        for kind, what, r in p.shows))
    reveal(placed)
    lighting(bg, placed, hiding(level))
    gone = passing_for_searched(placed, lib)
    hit_fill(bg, placed)
    save_png(out, "scenes/%d/bg" % level, bg)
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', "<scene>",
             '  <container xpos="0" ypos="0" no_alpha="true">', '    <element id="bg" xpos="0" ypos="0"/>',
             "  </container>"]
    lines += ["  " + c for c in fx_before]
    lines.append('  <container xpos="0" ypos="0">')
    for it in placed:
        keys = dict(id=it["id"], xpos=it["rect"][0], ypos=it["rect"][1])
        if it["cat"] == 0:
            keys["search_by"] = "image"
        elif it["cat"] == 1:
            keys["search_by"] = "description"
        elif it["cat"] == 2:
            keys.update(search_by="image", image_type="silhouette")
        elif it["cat"] == 3:
            keys.update(search_by="image", difficulty="hard")
        elif it["cat"] == "end":
            keys.update(search_by="image", end_element="true")
        lines.append("    <element%s/>" % attr(**keys))
        save_png(out, "scenes/%d/%s" % (level, it["id"]), it["img"])
    lines.append("  </container>")
    # What would pass for a thing to find left the scene (before it was placed, or after); its picture is
    # still written, as the plan names it.
    for it in gone:
        save_png(out, "scenes/%d/%s" % (level, it["id"]), it["img"])
    shown = {it["id"] for it in placed + gone}
    for it in plan_["items"]:
        if it["id"] not in shown:
            obj = lib[it["num"]]
            save_png(out, "scenes/%d/%s" % (level, it["id"]), render_object(dict(obj), size_of(obj["kind"])))
    lines += ["  " + c for c in fx_after if 'effect="keyhole"' not in c]
    lines.append('  <container xpos="0" ypos="0">')
    for tag, pid, rect in specials:
        lines.append("    <%s%s/>" % (tag, attr(id=pid, xpos=rect[0], ypos=rect[1])))
    lines.append("  </container>")
    lines += ["  " + c for c in fx_after if 'effect="keyhole"' in c]
    lines.append("</scene>")
    for pid, img in pictures.items():
        save_png(out, "scenes/%d/%s" % (level, pid), img)
    save_text(out, "scenes/%d/scene.xml" % level, "\n".join(lines) + "\n")


def outputs(plan_):
    level = plan_["level"]
    names = ["scene.xml", "bg.png", "layout.txt", "star.png", "maincharacter.png", "chapterelement.png"]
    names += ["%s.png" % t for t in plan_["specials"] if t not in ("star", "maincharacter", "chapterelement")]
    names += ["%s.png" % it["id"] for it in plan_["items"]]
    names += ["op_%d.png" % (k + 1) for k in range(openings_of(level))]
    for eff in plan_["effects"]:
        if eff[0] == "boat":
            names.append("fx_boat.png")
        elif eff[0] == "transport":
            names.append("fx_flyer.png")
        elif eff[0] == "belt":
            names.append("fx_hatch.png")
        elif eff[0] == "switch":
            names += ["fx_switch%d.png" % (k + 1) for k in range(scenefx.SWITCH_FRAMES)]
    return ["scenes/%d/%s" % (level, n) for n in names]


def jobs():
    lib = R.library()
    js = []
    for level in range(1, 41):
        pl = plan(level)
        rels = sorted({lib[it["num"]]["clipart"] for it in pl["items"]} | {MAIN_CHARACTER} |
                      (set(FISH_ON_ICE) if pl["title"] == "fish market" else set()))
        js.append(Job("scenes/%02d" % level, build_scene, (pl,), outputs(pl),
                      sources=[C.source(r) for r in rels] + scenefx.SOURCES))
    return js


build_scene.weight = 5
