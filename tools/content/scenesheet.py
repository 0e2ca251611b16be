#!/usr/bin/python3
"""Sheets of the hidden-object scenes for review: every scene as the player first sees it.

  scenesheet.py ASSETS OUT_DIR

OUT_DIR/scenes_all.png shows the 40 scenes small; OUT_DIR/scene_NN.png one scene at full size with its
searched elements outlined (image red, description blue with its name, silhouette green, hard orange,
end elements purple) and the special items circled in yellow; the card bar's edge is the dashed line;
OUT_DIR/scene_NN_plain.png the same scene without the marks, to search as a player would."""
import os
import sys
import xml.etree.ElementTree as ET

from PIL import Image, ImageDraw, ImageFont

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import validate_scenes as V  # noqa: E402
from cb import scenerules as R  # noqa: E402

FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
COLOURS = {0: (230, 40, 40), 1: (40, 90, 230), 2: (30, 170, 60), 3: (255, 140, 0), "end": (150, 50, 200)}


def kind(p):
    if p.node.get("end_element") == "true":
        return "end"
    return p.category()[0] if p.category()[0] < 4 else 3


def main(argv):
    assets, out = argv[0], argv[1]
    os.makedirs(out, exist_ok=True)
    strings = V.load_strings(assets)
    font = ImageFont.truetype(FONT, 13)
    big = ImageFont.truetype(FONT, 22)
    thumbs = []
    for level in range(1, 41):
        path = os.path.join(assets, "scenes/%d/scene.xml" % level)
        if not os.path.exists(path):
            continue
        # The screen's fixed windows count as cover in the validator; the sheets outline them (grey).
        pics = [p for p in V.draw_list(assets, level, V.parse(path), []) if p.tag != "window"]
        img = V.composite(pics).convert("RGB")
        thumbs.append((level, img.resize((256, 192), Image.LANCZOS)))
        img.save(os.path.join(out, "scene_%02d_plain.png" % level))
        d = ImageDraw.Draw(img)
        for x in range(0, R.W, 16):
            d.line((x, R.BAR_Y, x + 8, R.BAR_Y), fill=(255, 255, 255), width=2)
        for rect in R.screen_windows().values():
            d.rectangle((rect[0], rect[1], rect[2] - 1, rect[3] - 1), outline=(128, 128, 128), width=2)
        for p in pics:
            if p.searchable:
                col = COLOURS[kind(p)]
                d.rectangle(p.rect, outline=col, width=2)
                if p.cards()[1]:
                    d.text((p.rect[0], p.rect[3] + 1), strings.get(p.id, p.id), font=font, fill=col,
                           stroke_width=2, stroke_fill=(255, 255, 255))
            elif p.tag in V.SPECIALS:
                x0, y0, x1, y1 = p.rect
                d.ellipse((x0 - 4, y0 - 4, x1 + 4, y1 + 4), outline=(255, 220, 0), width=3)
        d.text((10, R.BAR_Y + 10), "level %d" % level, font=big, fill=(255, 255, 255), stroke_width=2,
               stroke_fill=(0, 0, 0))
        img.save(os.path.join(out, "scene_%02d.png" % level))
    sheet = Image.new("RGB", (8 * 260, 5 * 214), (250, 250, 250))
    d = ImageDraw.Draw(sheet)
    for k, (level, t) in enumerate(thumbs):
        x, y = (k % 8) * 260, (k // 8) * 214
        sheet.paste(t, (x + 2, y + 2))
        d.text((x + 4, y + 195), "level %d" % level, font=font, fill=(0, 0, 0))
    sheet.save(os.path.join(out, "scenes_all.png"))
    print(os.path.join(out, "scenes_all.png"))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
