#!/usr/bin/python3
"""The points to click on a scene's objects, for the scene player (scene.sh), in one process per
scene instead of three per object.

  scenepoints.py SCENE_DIR OVER [chapterelement]

Every object to search of SCENE_DIR/scene.xml (search_by image, description or both, or the end
element), in the file's order; with "chapterelement", the scene's chapter element instead. One line
each: "ID X Y P1 P2 P3 P4 P5", P1..P5 ("x,y") the centre of its picture and four points around it, a
quarter of its size away, and X Y the first of them where a player sees the drawn thing: its picture is
opaque there (alpha over half), no picture drawn after it covers it (alpha over 40), no window of OVER
takes the press and it lies above the tray (the game's kTrayTop); when none is, the pixel so seen
nearest the centre, else the centre. "ID none" for an object without a picture.
OVER: the windows over the play area, "left,top,right,bottom ..." (right and bottom excluded)."""
import os
import re
import sys
import xml.etree.ElementTree as ET

from PIL import Image

SEARCHED = ("image", "description", "both")
GLOBALS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "..", "game", "core",
                       "gameglobals.h")


def tray_top(path=GLOBALS):
    """The tray's top (a press at or below it never reaches the scene), from the game's header."""
    with open(path, encoding="utf-8") as f:
        return int(re.search(r"constexpr int kTrayTop = (\d+);", f.read()).group(1))


def windows(over):
    return [tuple(int(v) for v in w.split(",")) for w in over.split()]


def covered(over, x, y):
    return any(l <= x < r and t <= y < b for l, t, r, b in over)


def picture(folder, ident):
    for ext in ("png", "jpg"):
        path = os.path.join(folder, ident + "." + ext)
        if os.path.exists(path):
            return path
    return None


class Later:
    """The pictures drawn after each element of a scene, to tell where they cover it."""

    def __init__(self, folder, root):
        self.folder = folder
        self.order = [n for n in root.iter() if n.tag == "element" and n.get("id") != "bg"]
        self.cache = {}

    def alpha(self, ident):
        if ident not in self.cache:
            path = picture(self.folder, ident)
            self.cache[ident] = None
            if path:
                with Image.open(path) as image:
                    self.cache[ident] = image.convert("RGBA").getchannel("A")
        return self.cache[ident]

    def covers(self, node, w, h):
        """The pictures drawn after node that overlap its w x h box: (alpha, x, y)."""
        x, y = int(node.get("xpos")), int(node.get("ypos"))
        out = []
        for other in self.order[self.order.index(node) + 1:] if node in self.order else []:
            ox, oy = int(other.get("xpos", 0)), int(other.get("ypos", 0))
            a = self.alpha(other.get("id"))
            if a is not None and ox < x + w and oy < y + h and ox + a.width > x and oy + a.height > y:
                out.append((a, ox, oy))
        return out


def points(folder, ident, x, y, over, later=None, node=None):
    path = picture(folder, ident)
    if not path:
        return "%s none" % ident
    with Image.open(path) as image:
        w, h = image.size
        alpha = image.convert("RGBA").getchannel("A")
    cx, cy, dx, dy = int(x + w / 2), int(y + h / 2), int(w / 4), int(h / 4)
    five = [(cx, cy), (cx - dx, cy - dy), (cx + dx, cy - dy), (cx - dx, cy + dy), (cx + dx, cy + dy)]
    covers = later.covers(node, w, h) if later is not None and node is not None else []
    tray = tray_top()

    def opacity(px, py):
        if not (0 <= px - x < w and 0 <= py - y < h):
            return 0
        return alpha.getpixel((px - x, py - y))

    def seen(px, py):
        if py >= tray or covered(over, px, py):
            return False
        return not any(0 <= px - ox < a.width and 0 <= py - oy < a.height and a.getpixel((px - ox, py - oy)) > 40
                       for a, ox, oy in covers)

    click = next((p for p in five if opacity(*p) > 127.5 and seen(*p)), None)
    if click is None:
        # A thin picture (a paper clip, a ring) may show nothing at all five.
        best = None
        data = alpha.tobytes()
        for row in range(h):
            for col in range(w):
                if data[row * w + col] <= 127:
                    continue
                px, py = col + x, row + y
                d = (px - cx) ** 2 + (py - cy) ** 2
                if (best is None or d < best[0]) and seen(px, py):
                    best = (d, px, py)
        click = (best[1], best[2]) if best else (cx, cy)
    return "%s %d %d %s" % (ident, click[0], click[1], " ".join("%d,%d" % p for p in five))


def main(argv):
    if not argv:
        print(__doc__)
        return 2
    folder = argv[0]
    over = windows(argv[1] if len(argv) > 1 else "")
    chapter = len(argv) > 2 and argv[2] == "chapterelement"
    root = ET.parse(os.path.join(folder, "scene.xml")).getroot()
    later = Later(folder, root)
    for node in root.iter():
        if chapter:
            wanted = node.tag == "chapterelement"
        else:
            wanted = node.tag == "element" and (node.get("search_by") in SEARCHED or node.get("end_element") == "true")
        if wanted:
            print(points(folder, node.get("id"), int(node.get("xpos")), int(node.get("ypos")), over, later, node))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
