#!/usr/bin/python3
"""The points to click on a scene's objects, for the scene player (scene.sh), in one process per
scene instead of three per object.

  scenepoints.py SCENE_DIR OVER [chapterelement]

Every object to search of SCENE_DIR/scene.xml (search_by image, description or both, or the end
element), in the file's order; with "chapterelement", the scene's chapter element instead. One line
each: "ID X Y P1 P2 P3 P4 P5", P1..P5 ("x,y") the centre of its picture and four points around it, a
quarter of its size away, and X Y the first of them where the picture is opaque (alpha over half)
and no window of OVER takes the press; when none is, the opaque pixel (alpha over 127) nearest the
centre that no window covers, else the centre. "ID none" for an object without a picture.
OVER: the windows over the play area, "left,top,right,bottom ..." (right and bottom excluded)."""
import os
import sys
import xml.etree.ElementTree as ET

from PIL import Image

SEARCHED = ("image", "description", "both")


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


def points(folder, ident, x, y, over):
    path = picture(folder, ident)
    if not path:
        return "%s none" % ident
    with Image.open(path) as image:
        w, h = image.size
        alpha = image.convert("RGBA").getchannel("A")
    cx, cy, dx, dy = int(x + w / 2), int(y + h / 2), int(w / 4), int(h / 4)
    five = [(cx, cy), (cx - dx, cy - dy), (cx + dx, cy - dy), (cx - dx, cy + dy), (cx + dx, cy + dy)]

    def opacity(px, py):
        if not (0 <= px - x < w and 0 <= py - y < h):
            return 0
        return alpha.getpixel((px - x, py - y))

    click = next((p for p in five if opacity(*p) > 127.5 and not covered(over, *p)), None)
    if click is None:
        # A thin picture (a paper clip, a ring) may show nothing at all five.
        best = None
        data = alpha.tobytes()
        for row in range(h):
            for col in range(w):
                if data[row * w + col] <= 127:
                    continue
                px, py = col + x, row + y
                if covered(over, px, py):
                    continue
                d = (px - cx) ** 2 + (py - cy) ** 2
                if best is None or d < best[0]:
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
    for node in root.iter():
        if chapter:
            wanted = node.tag == "chapterelement"
        else:
            wanted = node.tag == "element" and (node.get("search_by") in SEARCHED or node.get("end_element") == "true")
        if wanted:
            print(points(folder, node.get("id"), int(node.get("xpos")), int(node.get("ypos")), over))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
