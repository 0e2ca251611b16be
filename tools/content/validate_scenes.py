#!/usr/bin/python3
"""Checks the hidden-object scenes of an assets folder; the build runs it after the content.

  validate_scenes.py ASSETS [LEVEL ...]

Every broken rule is one line "scenes/<N>/scene.xml: <rule>: <detail>"; the exit status is 1 when a rule
is broken. The rules are those of the scene format and of fair play (cb/scenerules.py). Then one summary
line of what the scenes hold together ("scenes: ..."): the share of each searchable element's solid pixels
(alpha > 127) that elements drawn after it cover (median, 75th percentile, share covered 20 % or more,
most), the elements a scene holds beside its background and effects (median), the colour distance
between a searchable element's visible pixels and what lies right behind them (median, of 441), the
layouts of the backgrounds (two are one where their strongest edges at 64 x 48 overlap by 75 % or more),
the most levels one searched picture is asked for in, and the searchable elements whose outline a click
finds everywhere (the hit fill). Before it, a line per chapter (levels 1-8, 9-16, ...) over its searched
elements: size (the longest side of their solid pixels), blend (their colour distance to what lies right
behind them) and cover, each a median, and the share covered 30 % or more (and where the chapter is easier
than the one before on one of the three, which); and a fairness line: its
image-searched elements against their cards (the colours' nearest-colour distance, the lightness contrast
kept, the turn) and what a player sees of its searched elements (visible pixels, the longest side and span
of their box, their colour gap from what lies behind, the share of them nearly its colour, that gap times the
pixels), each beside its bound; and an object-part line: what shows of the parts that tell its searched
elements (the outline a silhouette keeps, the percentile of its colours' distance to what shows, the share
of its thin part in view), beside their bounds.
Then a look-alike line: the things that pass for a searched one (of its group, of what a word card's words
cover, alike to its picture card by R.likeness, or fitting an outline card nearly as well as its object;
searchable or not, elements, pictures the effects show or things the background shows (scenes/<N>/layout.txt);
an opening's front, part of what holds a thing, is not one) and the thin parts running
along a thin thing of their colour, none being fair, the least edge an outline card's object keeps, and the
farthest pixel of a searched thing's press area from the drawn thing (R.hit_reach; "press area" past
R.HIT_REACH).
An element past a bound of cb/scenerules.py (card_match, turn, visibility, PLAIN, NO_SILHOUETTE,
part_kept, lookalike_kinds, outline_lookalike, lost_along) is a broken rule ("looks like its card",
"findable", "shows its outline", "shows its edge", "shows its colours", "shows its thin part", "no
look-alike", "thin part not lost"). The screen's fixed windows (R.screen_windows) cover what lies under
them. Checked on all forty scenes, the goals of
cb/scenerules.py ENFORCED and CHAPTER_GOALS fail the run when unmet, and so does a chapter easier than
the one before on size, blend or cover. The levels are checked in parallel
(CMAKE_BUILD_PARALLEL_LEVEL workers, else one per processor).

A run that passed leaves ASSETS/.scenes-passed: the digest of what it read (the scenes, the strings, the
assets' names, these rules) and what it printed. While that digest holds, a run prints the same lines
again without checking (another build tree with the same assets linked in finds it too)."""
import hashlib
import math
import os
import re
import sys
import xml.etree.ElementTree as ET
from concurrent.futures import ProcessPoolExecutor

import numpy as np
from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cb import scenerules as R  # noqa: E402
from build import default_workers  # noqa: E402
from cb.core import LISTS  # noqa: E402

SPECIALS = ("maincharacter", "chapterelement", "star", "powerup", "clock")


class Picture:
    """One picture of the scene in drawing order."""

    def __init__(self, tag, node, img, x, y):
        self.tag, self.node, self.img = tag, node, img
        self.x, self.y = int(round(x)), int(round(y))
        self.id = node.get("id", "")
        self.alpha = np.asarray(img.getchannel("A")) > R.SOLID if img is not None else None

    @property
    def rect(self):
        return (self.x, self.y, self.x + self.img.width, self.y + self.img.height)

    def cards(self):
        sb, end = self.node.get("search_by", ""), self.node.get("end_element", "") == "true"
        return (sb in ("image", "both") or end), sb in ("description", "both")

    @property
    def searchable(self):
        return self.tag == "element" and any(self.cards())

    def category(self):
        """Index of the category list (0 easy image, 1 easy description, 2 easy silhouette, 3 hard image,
        4 hard description, 5 hard silhouette) for each card, as the scene files it."""
        image, desc = self.cards()
        hard = self.node.get("difficulty", "") == "hard"
        sil = self.node.get("image_type", "") == "silhouette"
        out = []
        if image:
            out.append((5 if sil else 3) if hard else (2 if sil else 0))
        if desc:
            out.append(4 if hard else 1)
        return out


def load_strings(assets):
    path = os.path.join(assets, "strings.xml")
    table = {}
    if os.path.exists(path):
        text = open(path, encoding="utf-8").read()
        for key, val in re.findall(r'<Row><Cell><Data ss:Type="String">([^<]*)</Data></Cell><Cell><Data '
                                   r'ss:Type="String">([^<]*)</Data></Cell></Row>', text):
            table[key] = val.replace("&lt;", "<").replace("&gt;", ">").replace("&amp;", "&")
    return table


def num(node, key):
    try:
        return float(node.get(key, "") or 0)
    except ValueError:
        return 0.0


def parse(path):
    parser = ET.XMLParser(target=ET.TreeBuilder(insert_comments=True))
    with open(path, "rb") as f:
        return ET.fromstring(f.read(), parser=parser)


def picture(assets, level, pid, cache):
    key = (level, pid)
    if key not in cache:
        path = os.path.join(assets, "scenes", str(level), pid + ".png")
        cache[key] = Image.open(path).convert("RGBA") if os.path.isfile(path) else None
    return cache[key]


def draw_list(assets, level, root, problems):
    """The scene's pictures in drawing order, placed as the game places them when the scene starts."""
    cache = {}
    out = []
    for cont in root:
        if cont.tag != "container":
            continue
        cx, cy = num(cont, "xpos"), num(cont, "ypos")
        if cont.get("effect") == "switch" and int(num(cont, "slot")) != 0:
            continue  # shown later in the cycle
        for child in cont:
            if child.tag is ET.Comment or child.tag not in ("element",) + SPECIALS:
                continue
            pid = child.get("id", "")
            img = picture(assets, level, pid, cache) if pid and ";" not in pid else None
            if img is None:
                problems.append(("asset exists", "picture scenes/%d/%s is missing" % (level, pid)))
                continue
            if child.tag == "element":
                x, y = num(child, "xpos"), num(child, "ypos")
            else:
                x, y = cx + num(child, "xpos"), cy + num(child, "ypos")
            out.append(Picture(child.tag, child, img, x, y))
    # The screen's fixed windows, drawn over the scene: they cover what lies under them.
    for name, (x0, y0, x1, y1) in sorted(R.screen_windows().items()):
        out.append(Picture("window", ET.Element("window", id=name),
                           Image.new("RGBA", (x1 - x0, y1 - y0), (0, 0, 0, 255)), x0, y0))
    return out


def composite(pics, upto=None):
    canvas = Image.new("RGBA", (R.W, R.H), (0, 0, 0, 255))
    for p in pics[:upto]:
        if p.x + p.img.width <= 0 or p.y + p.img.height <= 0 or p.x >= R.W or p.y >= R.H:
            continue
        canvas.alpha_composite(p.img, (max(0, p.x), max(0, p.y)),
                               (max(0, -p.x), max(0, -p.y)))
    return canvas


def visible_share(pics, i):
    a = pics[i]
    mask = a.alpha.copy()
    total = int(mask.sum()) or 1
    ax0, ay0, ax1, ay1 = a.rect
    for b in pics[i + 1:]:
        bx0, by0, bx1, by1 = b.rect
        x0, y0, x1, y1 = max(ax0, bx0), max(ay0, by0), min(ax1, bx1), min(ay1, by1)
        if x1 <= x0 or y1 <= y0:
            continue
        mask[y0 - ay0:y1 - ay0, x0 - ax0:x1 - ax0] &= ~b.alpha[y0 - by0:y1 - by0, x0 - bx0:x1 - bx0]
    return float(mask.sum()) / total


def covered_mask(pics, i, solid=R.SOLID):
    """The pixels of picture i that pictures drawn after it cover (their alpha above solid)."""
    a = pics[i]
    out = np.zeros(a.alpha.shape, bool)
    ax0, ay0, ax1, ay1 = a.rect
    for b in pics[i + 1:]:
        bx0, by0, bx1, by1 = b.rect
        x0, y0, x1, y1 = max(ax0, bx0), max(ay0, by0), min(ax1, bx1), min(ay1, by1)
        if x1 <= x0 or y1 <= y0:
            continue
        ba = np.asarray(b.img.getchannel("A"))[y0 - by0:y1 - by0, x0 - bx0:x1 - bx0] > solid
        out[y0 - ay0:y1 - ay0, x0 - ax0:x1 - ax0] |= ba
    return out


def cover_share(pics, i):
    """Share of picture i's solid pixels (alpha > 127) covered by the solid pixels of later pictures."""
    solid = np.asarray(pics[i].img.getchannel("A")) > 127
    total = int(solid.sum())
    return float((solid & covered_mask(pics, i, 127)).sum()) / total if total else 0.0


def colour_distance(pics, i, behind):
    """Mean RGB distance between picture i's visible solid pixels and what lies right behind them."""
    a = pics[i]
    x0, y0, x1, y1 = a.rect
    cx0, cy0, cx1, cy1 = max(0, x0), max(0, y0), min(R.W, x1), min(R.H, y1)
    if cx1 <= cx0 or cy1 <= cy0:
        return 0.0
    obj = np.asarray(a.img)[cy0 - y0:cy1 - y0, cx0 - x0:cx1 - x0]
    m = (obj[..., 3] > 127) & ~covered_mask(pics, i, 127)[cy0 - y0:cy1 - y0, cx0 - x0:cx1 - x0]
    return R.mean_distance(obj, np.asarray(behind)[cy0:cy1, cx0:cx1], m)


# A press finds a picture where, drawn alone with its own alpha as the blend factor, it leaves any alpha:
# a * a / 255 of 1 or more.
PRESS_ALPHA = 16


def hit_fill_misses(pics, i, behind):
    """(pixels inside picture i's outline a click misses, how change shows where its fill lies, how far its
    press area reaches from it): inside the hit region and not covered by a later picture, the alpha must
    reach R.HIT_ALPHA; the picture drawn over what lies behind must change nothing where it is almost
    clear; and where a press finds it (alpha PRESS_ALPHA or more, not covered) lies within R.HIT_REACH of
    the drawn thing (R.hit_reach; its faint pixels, a soft shadow, are drawn too, the fill's are not)."""
    a = pics[i]
    arr = np.asarray(a.img)
    alpha = arr[..., 3]
    covered = covered_mask(pics, i)
    region = R.hit_region(alpha) & ~covered
    misses = int((region & (alpha < R.HIT_ALPHA)).sum())
    # The drawn thing: its solid pixels and its faint ones (a soft shadow, the edge), but for the fill's.
    drawn = (alpha > 127) | ((alpha >= PRESS_ALPHA) & (alpha != R.HIT_ALPHA))
    reach = R.hit_reach((alpha >= PRESS_ALPHA) & ~covered, drawn)
    x0, y0, x1, y1 = a.rect
    cx0, cy0, cx1, cy1 = max(0, x0), max(0, y0), min(R.W, x1), min(R.H, y1)
    faint = (alpha[cy0 - y0:cy1 - y0, cx0 - x0:cx1 - x0] > 0) & (alpha[cy0 - y0:cy1 - y0, cx0 - x0:cx1 - x0] <= R.SOLID)
    obj = arr[cy0 - y0:cy1 - y0, cx0 - x0:cx1 - x0].astype(np.float32)
    back = np.asarray(behind, dtype=np.float32)[cy0:cy1, cx0:cx1, :3]
    k = obj[..., 3:4] / 255.0
    seen = obj[..., :3] * k + back * (1 - k)
    # The fill has alpha R.HIT_ALPHA; the few faint edge pixels of the drawing with that alpha count too,
    # so the fill shows where the mean change is above a trace.
    fill = faint & (obj[..., 3] == R.HIT_ALPHA)
    change = float(np.abs(seen - back).max(-1)[fill].mean()) if fill.any() else 0.0
    return misses, change, reach


def layouts(assets, levels):
    """Groups of backgrounds that share a layout: each background's strongest edges at 64 x 48 (the top
    tenth of its gradient), two in one group where they overlap by R.LAYOUT_SAME or more."""
    edges = {}
    for level in levels:
        path = os.path.join(assets, "scenes", str(level), "bg.png")
        if not os.path.isfile(path):
            continue
        g = np.asarray(Image.open(path).convert("L").resize((64, 48), Image.BOX), dtype=np.float32)
        mag = np.zeros_like(g)
        mag[:, 1:] += np.abs(np.diff(g, axis=1))
        mag[1:, :] += np.abs(np.diff(g, axis=0))
        cut = np.sort(mag.ravel())[-(mag.size // 10)]
        edges[level] = mag >= cut
    parent = {lv: lv for lv in edges}

    def root(lv):
        while parent[lv] != lv:
            lv = parent[lv]
        return lv

    for a in edges:
        for b in edges:
            if a < b:
                same = (edges[a] & edges[b]).sum() / max(1, min(edges[a].sum(), edges[b].sum()))
                if same >= R.LAYOUT_SAME:
                    parent[root(b)] = root(a)
    groups = {}
    for lv in edges:
        groups.setdefault(root(lv), []).append(lv)
    return sorted(groups.values())


def contrast(pics, i, behind):
    a = pics[i]
    x0, y0, x1, y1 = a.rect
    cx0, cy0, cx1, cy1 = max(0, x0), max(0, y0), min(R.W, x1), min(R.H, y1)
    if cx1 <= cx0 or cy1 <= cy0:
        return 0.0
    obj = np.asarray(a.img, dtype=np.float32)[cy0 - y0:cy1 - y0, cx0 - x0:cx1 - x0]
    back = np.asarray(behind, dtype=np.float32)[cy0:cy1, cx0:cx1]
    m = obj[..., 3] > 128
    if not m.any():
        return 0.0
    return float(np.abs(R.luminance(obj[..., :3]) - R.luminance(back[..., :3]))[m].mean())


def check_effects(assets, cont, problems):
    eff = cont.get("effect", "")
    if not eff:
        return
    if eff not in R.EFFECTS:
        problems.append(("known effect", "container effect \"%s\" is not one of the 15 effects" % eff))
        return
    for key in R.POSITIVE_KEYS.get(eff, ()):
        if cont.get(key, "") != "" and num(cont, key) <= 0:
            problems.append(("no zero duration, cycle or gap", "%s %s=\"%s\"" % (eff, key, cont.get(key))))
    if eff == "chef" and cont.get("duration_max") and num(cont, "duration_max") <= num(cont, "duration_min"):
        problems.append(("no zero duration, cycle or gap", "chef duration_max not above duration_min"))
    if eff == "switch" and cont.get("total_slots", "") != "" and num(cont, "total_slots") <= 0:
        problems.append(("no zero duration, cycle or gap", "switch total_slots=\"%s\"" % cont.get("total_slots")))
    names = []
    for key, default in R.TEXTURE_KEYS.get(eff, {}).items():
        names += [n + ".png" for n in (cont.get(key, "") or default).split(";")]
    if eff in ("rain", "smoke") and cont.get("texture"):
        names.append(cont.get("texture") + ".png")
    if eff == "smoke":
        names.append(cont.get("particleslua", "") or "scenefx/smoke.lua")
    if eff == "transport" and cont.get("doclock") == "true":
        names.append("sceneui/distracter_timeout.png")
    for name in names + R.FIXED_ASSETS.get(eff, []):
        if not R.exists(assets, name):
            problems.append(("asset exists", "%s names %s, which is missing" % (eff, name)))


def looks(assets, p, stats, problems):
    """An image-searched element against its card: its colours and contrast (not for a silhouette) and
    its turn."""
    sil = p.node.get("image_type", "") == "silhouette"
    if sil and p.id[3:] in R.NO_SILHOUETTE:
        problems.append(("looks like its card", "%s: its outline reads as another thing (cb/scenerules.py "
                         "NO_SILHOUETTE)" % p.id))
    path = os.path.join(assets, "scenes/cards/%s.png" % p.id)
    if not os.path.isfile(path):
        return
    card = Image.open(path).convert("RGBA")
    if not sil:
        m = R.card_match(p.img, card)
        stats.setdefault("card colours", []).append(m["colours"])
        stats.setdefault("card contrast", []).append(m["contrast"])
        for fault in R.card_faults(m):
            problems.append(("looks like its card", "%s: %s" % (p.id, fault)))
    t = R.turn(p.img, card, sil)
    stats.setdefault("turn", []).append(t)
    if t > R.MAX_TURN:
        problems.append(("looks like its card", "%s is turned %d degrees from its card (at most %d)" %
                         (p.id, t, R.MAX_TURN)))


def findable(pics, i, behind, stats, problems):
    """What shows of searched element i tells what it is and stands out from what lies behind it; a plain
    picture is large enough to tell."""
    p = pics[i]
    x0, y0, x1, y1 = p.rect
    if x0 < 0 or y0 < 0 or x1 > R.W or y1 > R.H:
        return
    v = R.visibility(np.asarray(p.img), covered_mask(pics, i), np.asarray(behind.convert("RGB"))[y0:y1, x0:x1])
    for key in ("shown", "long", "span", "gap", "blended", "seen"):
        stats.setdefault("visible " + key, []).append(v[key])
    for fault in R.visibility_faults(v):
        problems.append(("findable", "%s: %s" % (p.id, fault)))
    sil = p.node.get("image_type", "") == "silhouette"
    k = R.part_kept(p.img, covered_mask(pics, i), sil)
    if sil:
        stats.setdefault("part outline", []).append(k["outline"])
        stats.setdefault("part edge", []).append(k["edge"])
    stats.setdefault("part colours", []).append(k["colours"])
    if k["thin"] is not None:
        stats.setdefault("part thin", []).append(k["thin"])
    for rule, fault in R.part_faults(k):
        problems.append((rule, "%s: %s" % (p.id, fault)))
    least = R.PLAIN.get(p.id[3:])
    ys, xs = np.nonzero(p.alpha)
    longest = max(xs.max() - xs.min() + 1, ys.max() - ys.min() + 1) if len(xs) else 0
    if least and longest < least:
        problems.append(("findable", "%s is %d px on its longest side: too plain a picture to tell under %d" %
                         (p.id, longest, least)))


def shown_things(assets, root, pics, lib):
    """Everything the scene shows beside its background: its elements (searchable or not) and the pictures
    its effects move or show. A list of (picture index or None, label, picture, kinds it passes for)."""
    out = []
    for i, p in enumerate(pics):
        if p.tag != "element" or p.id == "bg" or p.id.startswith("op_") or p.img is None:
            continue
        obj = lib.get(p.id[3:]) if re.match(r"^[a-z]{2}_\d{4}$", p.id) else None
        out.append((i, p.id, p.img, {obj["kind"]} if obj else R.effect_shows(p.id)))
    seen = set()
    for cont in root:
        eff = cont.get("effect", "") if cont.tag == "container" else ""
        if eff == "transport":
            # The flyer's kind: a balloon stops the clock, a gull does not.
            var = "balloon" if cont.get("doclock") == "true" else "gull"
            for child in cont:
                if child.tag == "element" and child.get("id", "").startswith("fx_"):
                    for k, (i, label, img, kinds) in enumerate(out):
                        if label == child.get("id"):
                            out[k] = (i, label, img, R.effect_shows("fx_flyer_" + var))
        for key, default in R.TEXTURE_KEYS.get(eff, {}).items():
            for name in (cont.get(key, "") or default).split(";"):
                path = os.path.join(assets, name + ".png")
                if name in seen or name in R.EFFECT_SCENERY or not os.path.isfile(path):
                    continue
                seen.add(name)
                out.append((None, name, Image.open(path).convert("RGBA"), R.effect_shows(name)))
    return out


def background_shows(assets, level):
    """What the scene's background shows that passes for a library thing (scenes/<N>/layout.txt, rows
    "kind name x y w h"): a list of (kind, name, (x, y, w, h)). None listed where the file is missing."""
    path = os.path.join(assets, "scenes", str(level), "layout.txt")
    out = []
    if os.path.isfile(path):
        for line in open(path, encoding="utf-8"):
            f = line.split()
            if len(f) == 6 and not f[0].startswith("#"):
                out.append((f[0], f[1].replace("_", " "), tuple(int(v) for v in f[2:])))
    return out


def lookalikes(assets, level, root, pics, searched, lib, stats, problems):
    """Nothing in the scene passes for a searched thing, searchable or not, an element, a picture an effect
    shows or a thing the background shows (every searchable thing off the cards shown is, for the while,
    one for show): no two things of one look-alike group, nothing a word card's words cover; nothing a
    picture card's likeness measure (R.likeness) finds, nothing whose outline fits an outline card nearly
    as well as its object; a thin part never runs along a thin thing of its colour."""
    found = 0
    drawn = background_shows(assets, level)
    things = shown_things(assets, root, pics, lib)
    outlines, likes = {}, {}

    def outline(label, img):
        if label not in outlines:
            outlines[label] = R.outline_of(img)
        return outlines[label]

    def status(i):
        if i is None or pics[i].id.startswith("fx_"):
            return "shown by an effect"
        return "searched too" if pics[i].searchable else "not searched"

    for i in searched:
        p = pics[i]
        obj = lib.get(p.id[3:])
        image, words = p.cards()
        if obj is not None and re.match(r"^[a-z]{2}_\d{4}$", p.id):
            group = R.lookalike_kinds(obj)
            kinds = R.lookalike_kinds(obj, words)
            for j, label, img, theirs in things:
                if j == i or not theirs & kinds:
                    continue
                # Two searchable things of one group: named once, from the first.
                if j is not None and pics[j].searchable and j < i and theirs & group:
                    continue
                other = lib.get(label[3:]) if j is not None and re.match(r"^[a-z]{2}_\d{4}$", label) else None
                found += 1
                problems.append(("no look-alike", "%s (%s%s) passes for %s (%s)%s" %
                                 (label, other["name"] + ", " if other else "", status(j), p.id, obj["name"],
                                  "" if theirs & group else ": its card's words cover it")))
            for kind, name, (x, y, w, h) in drawn:
                if kind in kinds:
                    found += 1
                    problems.append(("no look-alike", "%s (%s) passes for the background's %s (%s at %d, %d, "
                                     "%d x %d)%s" % (p.id, obj["name"], name, kind, x, y, w, h,
                                                     "" if kind in group else ": its card's words cover it")))
        card = os.path.join(assets, "scenes/cards/%s.png" % p.id)
        if not image or not os.path.isfile(card):
            continue
        card_img = Image.open(card)
        shapes = R.outline_shapes(card_img)
        if p.node.get("image_type", "") == "silhouette":
            own = R.outline_fit(p.img, shapes)
            for j, label, img, _ in things:
                if j == i:
                    continue
                fit = R.outline_fit(outline(label, img), shapes, R.outline_bound(own))
                if R.outline_lookalike(own, fit):
                    found += 1
                    problems.append(("no look-alike", "%s (%s) fits the outline card of %s: %.3f, its "
                                     "object %.3f" % (label, status(j), p.id, fit, own)))
        else:
            card_like = R.Card(card_img)
            for j, label, img, _ in things:
                if j == i:
                    continue
                if label not in likes:
                    likes[label] = R.Thing(img)
                m = R.likeness(card_like, likes[label])
                if R.alike(*m):
                    found += 1
                    problems.append(("no look-alike", "%s (%s) looks like the picture card of %s: outline %.3f, "
                                     "colour %.1f, picture %.3f (alike within %.2f, %d, %.2f)" %
                                     ((label, status(j), p.id) + m + (R.LIKE_SHAPE, R.LIKE_COLOUR, R.LIKE_PICTURE))))
    thins = {}
    for i in searched:
        p = pics[i]
        thin = R.thin_pixels(np.asarray(p.img.getchannel("A")))
        if thin is None:
            continue
        x0, y0, x1, y1 = p.rect
        for q in pics:
            if q is p or q.tag != "element" or q.id == "bg" or not q.img:
                continue
            qx0, qy0, qx1, qy1 = q.rect
            if qx1 <= x0 - R.LOST_NEAR or qx0 >= x1 + R.LOST_NEAR or qy1 <= y0 - R.LOST_NEAR or qy0 >= y1 + R.LOST_NEAR:
                continue
            if q.id not in thins:
                thins[q.id] = R.thin_pixels(np.asarray(q.img.getchannel("A")))
            if R.lost_along(p.img, (x0, y0), thin, q.img, (qx0, qy0), thins[q.id]):
                found += 1
                problems.append(("thin part not lost", "%s: its thin part runs along the thin part of %s, of its "
                                 "colour" % (p.id, q.id)))
    stats["lookalikes"] = found


def check(assets, level, lib, strings, stats=None):
    """The broken rules of a level's scene; stats (a dict) gets its figures: "cover", "distance" (a value
    per searchable element), "clutter", "searched" (ids), "filled" (elements the hit fill serves), and per
    searched element its "size" and "visible ..." measures, per image-searched one its "turn" and, but
    for silhouettes, its "card colours" and "card contrast"."""
    rel = "scenes/%d/scene.xml" % level
    path = os.path.join(assets, rel)
    problems = []
    stats = {} if stats is None else stats
    if not os.path.isfile(path):
        return [(rel, "asset exists", "the scene file is missing")]
    try:
        root = parse(path)
    except ET.ParseError as e:
        return [(rel, "well-formed", str(e))]
    if root.tag != "scene":
        return [(rel, "only containers", "the top element is \"%s\", not \"scene\"" % root.tag)]
    for child in root:
        if child.tag is ET.Comment:
            problems.append(("only containers", "a comment among the children of \"scene\""))
        elif child.tag != "container":
            problems.append(("only containers", "a \"%s\" child of \"scene\"" % child.tag))
        else:
            check_effects(assets, child, problems)
    stars = sum(1 for c in root if c.tag == "container" for s in c if s.tag == "star")
    if stars > 5:
        problems.append(("at most 5 stars", "%d stars" % stars))
    for c in root:
        for n in c.iter():
            if n.tag is not ET.Comment and ";" in n.get("id", ""):
                problems.append(("id without ';'", "id \"%s\"" % n.get("id")))
    pics = draw_list(assets, level, root, problems)
    searched = [i for i, p in enumerate(pics) if p.searchable]
    ids = [pics[i].id for i in searched]
    for d in sorted({x for x in ids if ids.count(x) > 1}):
        problems.append(("one of each", "id %s used twice" % d))
    # The same object, or two of one kind, anywhere in the scene.
    kinds = {}
    for p in pics:
        if p.tag == "element" and re.match(r"^[a-z]{2}_\d{4}$", p.id) and p.id[3:] in lib:
            kinds.setdefault(lib[p.id[3:]]["kind"], []).append(p.id)
    for kind, who in sorted(kinds.items()):
        if len(who) > 1 and any(pics[i].id in who for i in searched):
            problems.append(("one of each", "%s look alike (%s)" % (" and ".join(who), kind)))
    # Cards and labels.
    for i in searched:
        p = pics[i]
        image, desc = p.cards()
        if image and not R.exists(assets, "scenes/cards/%s.png" % p.id):
            problems.append(("asset exists", "card scenes/cards/%s is missing" % p.id))
        if desc:
            text = strings.get(p.id)
            names = {o["name"] for o in lib.values()}
            if text is None:
                problems.append(("asset exists", "label %s is not in the string table" % p.id))
            elif text not in names:
                problems.append(("curated name", "label %s reads \"%s\", not a name of the object library" %
                                 (p.id, text)))
    # Composition and tutorials.
    lists = [set() for _ in range(6)]
    for i in searched:
        if pics[i].node.get("end_element", "") != "true":
            for c in pics[i].category():
                lists[c].add(pics[i].id)
    for c, need in enumerate(R.needed(level)):
        if len(lists[c]) < need:
            problems.append(("composition", "%s: %d elements, %d needed (1.5 x %d)" %
                             (R.CATEGORIES[c], len(lists[c]), need, R.COMPOSITION[level][c])))
    tut = R.TUTORIAL.get(level)
    if tut:
        tid, cat = tut
        home = [c for c in root if c.tag == "container" for e in c if e.tag == "element" and e.get("id") == tid]
        if tid not in lists[cat]:
            problems.append(("tutorial element", "%s is not an %s element" % (tid, R.CATEGORIES[cat])))
        elif any(num(c, "xpos") or num(c, "ypos") for c in home):
            problems.append(("tutorial element", "%s is in a container away from (0, 0)" % tid))
    # Fair finds.
    quarters = [0, 0, 0, 0]
    specials = [p for p in pics if p.tag in SPECIALS]
    for i in searched:
        p = pics[i]
        x0, y0, x1, y1 = p.rect
        if x0 < 0 or y0 < 0 or x1 > R.W or y1 > R.BAR_Y:
            problems.append(("inside the play area", "%s at %s reaches outside 0..1024 x 0..%d" %
                             (p.id, p.rect, R.BAR_Y)))
        share = visible_share(pics, i)
        if share < R.MIN_VISIBLE:
            problems.append(("half visible", "%s: only %d%% of it is visible" % (p.id, round(100 * share))))
        ys, xs = np.nonzero(p.alpha)
        sides = sorted((xs.max() - xs.min() + 1, ys.max() - ys.min() + 1)) if len(xs) else (0, 0)
        if sides[0] < R.MIN_SHORT or sides[1] < R.MIN_LONG:
            problems.append(("size", "%s is %d x %d px (at least %d on its longest side, %d on its shortest)" %
                             (p.id, sides[1], sides[0], R.MIN_LONG, R.MIN_SHORT)))
        behind = composite(pics, i)
        k = contrast(pics, i, behind)
        stats.setdefault("size", []).append(int(sides[1]))
        stats.setdefault("cover", []).append(cover_share(pics, i))
        stats.setdefault("distance", []).append(colour_distance(pics, i, behind))
        stats.setdefault("searched", []).append(p.id)
        findable(pics, i, behind, stats, problems)
        if p.cards()[0]:
            looks(assets, p, stats, problems)
        misses, change, reach = hit_fill_misses(pics, i, behind)
        stats["filled"] = stats.get("filled", 0) + (misses == 0)
        stats.setdefault("reach", []).append(reach)
        if reach > R.HIT_REACH:
            problems.append(("press area", "%s: its press area reaches %d px from it (at most %d)" %
                             (p.id, reach, R.HIT_REACH)))
        if misses:
            problems.append(("hit fill", "%s: %d pixels inside its outline take no click" % (p.id, misses)))
        if change > 4:
            problems.append(("hit fill", "%s: its fill shows (it changes what lies behind by %.1f)" % (p.id, change)))
        if k < R.MIN_CONTRAST:
            problems.append(("contrast", "%s differs from what lies behind it by %.2f (at least %.2f)" %
                             (p.id, k, R.MIN_CONTRAST)))
        for s in specials:
            sx0, sy0, sx1, sy1 = s.rect
            if min(x1, sx1) > max(x0, sx0) and min(y1, sy1) > max(y0, sy0):
                problems.append(("not under a special item", "%s lies under the %s at %s" % (p.id, s.tag, s.rect)))
        quarters[int((x0 + x1) / 2 >= R.W / 2) + 2 * int((y0 + y1) / 2 >= R.BAR_Y / 2)] += 1
    lookalikes(assets, level, root, pics, searched, lib, stats, problems)
    stats["clutter"] = sum(1 for p in pics if p.tag == "element" and p.id != "bg" and not p.id.startswith("fx_"))
    if searched and max(quarters) > R.MAX_QUARTER * len(searched):
        problems.append(("spread", "one quarter holds %d of the %d searched elements" % (max(quarters), len(searched))))
    return [(rel,) + p for p in problems]


PASSED = ".scenes-passed"


def inputs_digest(assets, argv):
    """SHA-256 of what a run reads: the rules' code and object list, the arguments, every asset's
    name, and the contents of the scenes and the strings."""
    h = hashlib.sha256()
    for src in (__file__, R.__file__, os.path.join(LISTS, "objects.txt"), R.SCREEN_SCRIPT):
        with open(src, "rb") as f:
            h.update(f.read())
    h.update(repr(argv[1:]).encode())
    for top, dirs, files in os.walk(assets):
        dirs.sort()
        for name in sorted(files):
            path = os.path.join(top, name)
            rel = os.path.relpath(path, assets)
            if rel == PASSED:
                continue
            h.update(rel.encode() + b"\0")
            if rel == "strings.xml" or rel.startswith("scenes" + os.sep):
                with open(path, "rb") as f:
                    h.update(hashlib.sha256(f.read()).digest())
    return h.hexdigest()


def main(argv):
    if not argv:
        print(__doc__)
        return 2
    assets = argv[0]
    digest = inputs_digest(assets, argv)
    stamp = os.path.join(assets, PASSED)
    try:
        with open(stamp, encoding="utf-8") as f:
            first, printed = f.readline().strip(), f.read()
        if first == digest:
            sys.stdout.write(printed)
            return 0
    except OSError:
        pass
    lines = []
    code = check_all(assets, argv, lines)
    sys.stdout.write("".join(lines))
    if code == 0:
        with open(stamp + ".tmp", "w", encoding="utf-8") as f:
            f.write(digest + "\n" + "".join(lines))
        os.replace(stamp + ".tmp", stamp)
    return code


def check_all(assets, argv, out):
    """Checks the scenes; every line it reports goes to out. The exit status."""
    def say(text):
        out.append(text + "\n")

    levels = [int(a) for a in argv[1:]] or list(range(1, 41))
    bad = 0
    per_level = {}
    workers = min(len(levels), default_workers(os.environ))
    if workers > 1:
        with ProcessPoolExecutor(workers) as pool:
            results = list(pool.map(check_level, [(assets, lv) for lv in levels]))
    else:
        results = [check_level((assets, lv)) for lv in levels]
    for level, problems, st in results:
        per_level[level] = st
        for rel, rule, detail in problems:
            say("%s: %s: %s" % (rel, rule, detail))
            bad += 1
    figures, line = summary(assets, per_level)
    chapters = chapter_figures(per_level)
    if len(levels) == 40:
        for goal in R.ENFORCED:
            need, have = R.GOALS[goal], figures[goal]
            if (have > need) if goal == "levels per picture" else (have < need):
                say("scenes: goal: %s is %s (%s needed)" % (goal, have, need))
                bad += 1
        for ch, (size, blend, cover, _, _) in sorted(chapters.items()):
            most_size, most_blend, least_cover = R.CHAPTER_GOALS[ch]
            for what, have, need, ok in (("size", size, most_size, size <= most_size),
                                         ("blend", blend, most_blend, blend <= most_blend),
                                         ("cover", cover, least_cover, cover >= least_cover)):
                if not ok:
                    say("scenes: goal: chapter %d %s median is %g (%s %g)" %
                          (ch, what, have, "at least" if what == "cover" else "at most", need))
                    bad += 1
            for what, have, was in easier_than_before(chapters, ch):
                say("scenes: goal: chapter %d %s median is %g, easier than chapter %d's %g" % (ch, what, have, ch - 1, was))
                bad += 1
    for ch, (size, blend, cover, count, hidden) in sorted(chapters.items()):
        easier = "".join("; %s easier than chapter %d's %g" % (what, ch - 1, was)
                         for what, _, was in easier_than_before(chapters, ch))
        say("scenes: chapter %d: %d searched; size median %g, blend median %g, cover median %.2f, "
              "%.0f%% covered >= 0.30%s" % (ch, count, size, blend, cover, 100 * hidden, easier))
        say(fairness_line(ch, [st for lv, st in per_level.items() if R.chapter(lv) == ch]))
        say(part_line(ch, [st for lv, st in per_level.items() if R.chapter(lv) == ch]))
        say(lookalike_line(ch, [st for lv, st in per_level.items() if R.chapter(lv) == ch]))
    say(line)
    return 1 if bad else 0


_SHARED = {}


def check_level(job):
    """(level, its broken rules, its figures) for (assets, level); a worker reads the library and the
    strings once."""
    assets, level = job
    if _SHARED.get("assets") != assets:
        _SHARED.update(assets=assets, lib=R.library(), strings=load_strings(assets))
    st = {}
    problems = check(assets, level, _SHARED["lib"], _SHARED["strings"], st)
    return level, problems, st


def fairness_line(ch, sts):
    """The chapter's searched elements against their cards and as a player sees them: the line that shows
    the least (or most) of each measure beside its bound."""
    def values(key):
        return [v for st in sts for v in st.get(key, [])]

    colours, kept, turns = values("card colours"), values("card contrast"), values("turn")
    shown, long_, span = values("visible shown"), values("visible long"), values("visible span")
    gap, blended, seen = values("visible gap"), values("visible blended"), values("visible seen")
    if not shown:
        return "scenes: chapter %d fairness: nothing searched" % ch
    return ("scenes: chapter %d fairness: %d against image cards, colours median %.1f most %.1f (at most %d), "
            "contrast kept median %.2f least %.2f (at least %.2f), turn most %d (at most %d); %d searched: "
            "shown median %d px least %d, longest visible side least %d (at least %d), span least %.2f (%.2f), "
            "gap median %.1f least %.1f (%d), nearly its colour most %.2f (%.2f), seen median %.0f least %.0f (%d)" %
            (ch, len(turns), float(np.median(colours or [0])), max(colours or [0]), R.CARD_COLOURS,
             float(np.median(kept or [1])), min(kept or [1]), R.CARD_CONTRAST, max(turns or [0]), R.MAX_TURN,
             len(shown), float(np.median(shown)), min(shown), min(long_), R.MIN_LONG, min(span), R.MIN_SPAN,
             float(np.median(gap)), min(gap), R.MIN_GAP, max(blended), R.MAX_BLENDED, float(np.median(seen)), min(seen),
             R.MIN_SEEN))


def part_line(ch, sts):
    """The chapter's searched elements by what shows of the parts that tell them, beside the bounds."""
    def values(key):
        return [v for st in sts for v in st.get(key, [])]

    outline, colours, thin = values("part outline"), values("part colours"), values("part thin")
    return ("scenes: chapter %d object part: %d outline cards, outline kept least %.2f median %.2f (at least %.2f); "
            "%d searched, colours shown p%d most %.1f median %.1f (at most %d); %d with a thin part, its share "
            "shown least %.2f (at least %.2f)" %
            (ch, len(outline), min(outline or [1]), float(np.median(outline or [1])), R.MIN_OUTLINE, len(colours),
             R.COLOUR_RANK, max(colours or [0]), float(np.median(colours or [0])), R.MAX_COLOUR_GAP, len(thin),
             min(thin or [1]), R.MIN_THIN_SHOWN))


def lookalike_line(ch, sts):
    """The chapter's look-alikes found (none is fair) and the least edge an outline card's object keeps."""
    edge = [v for st in sts for v in st.get("part edge", [])]
    reach = [v for st in sts for v in st.get("reach", [])]
    return ("scenes: chapter %d look-alikes: %d found (0); %d outline cards, edge kept least %.2f median %.2f "
            "(at least %.2f); press area farthest %d px from its thing (at most %d)" %
            (ch, sum(st.get("lookalikes", 0) for st in sts), len(edge), min(edge or [1]),
             float(np.median(edge or [1])), R.MIN_EDGE, max(reach or [0]), R.HIT_REACH))


def easier_than_before(chapters, ch):
    """Where chapter ch is easier than the one before (larger, plainer against what lies behind, less
    covered): (measure, its median, the chapter before's), each chapter being at least as hard."""
    if ch - 1 not in chapters:
        return []
    now, before = chapters[ch], chapters[ch - 1]
    return [(what, now[k], before[k]) for k, what in enumerate(("size", "blend", "cover"))
            if ((now[k] < before[k]) if what == "cover" else (now[k] > before[k]))]


def chapter_figures(per_level):
    """Chapter -> (size median, blend median, cover median, searched elements, share covered 0.30 or
    more) over the chapter's levels among those checked; size in whole pixels, blend rounded."""
    out = {}
    for ch in sorted({R.chapter(lv) for lv in per_level}):
        sts = [st for lv, st in per_level.items() if R.chapter(lv) == ch]
        size = [v for st in sts for v in st.get("size", [])]
        if not size:
            continue
        cover = np.array([v for st in sts for v in st.get("cover", [])])
        blend = [v for st in sts for v in st.get("distance", [])]
        out[ch] = (float(np.median(size)), float(round(np.median(blend))), round(float(np.median(cover)), 2),
                   len(size), float((cover >= 0.3).mean()))
    return out


def summary(assets, per_level):
    """The figures of the scenes together, and the summary line that shows them."""
    cover = np.array([c for st in per_level.values() for c in st.get("cover", [])] or [0.0])
    dist = [d for st in per_level.values() for d in st.get("distance", [])] or [0.0]
    clutter = [st.get("clutter", 0) for st in per_level.values()]
    uses = {}
    for level, st in per_level.items():
        for pid in st.get("searched", []):
            uses.setdefault(pid[3:], set()).add(level)
    most = max([len(v) for v in uses.values()] or [0])
    groups = layouts(assets, sorted(per_level))
    filled = sum(st.get("filled", 0) for st in per_level.values())
    figures = {"cover median": round(float(np.median(cover)), 2), "covered 20%": round(float((cover >= 0.2).mean()), 2),
               "clutter median": float(np.median(clutter)), "layouts": len(groups), "levels per picture": most}
    shared = " ".join("+".join(str(lv) for lv in g) for g in groups if len(g) > 1)
    line = ("scenes: %d levels, %d searchable; cover median %.2f, p75 %.2f, %.0f%% covered >= 0.20, most %.2f; "
            "clutter median %g; contrast median %.0f; layouts %d (shared: %s); most levels per picture %d; "
            "hit fill %d/%d" % (len(per_level), cover.size if len(dist) > 1 or dist[0] else 0,
                                float(np.median(cover)), float(np.percentile(cover, 75)),
                                100 * float((cover >= 0.2).mean()), float(cover.max()), float(np.median(clutter)),
                                float(np.median(dist)), len(groups), shared or "none", most, filled,
                                len(cover)))
    return figures, line


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
