// ctest-labels: lookalike content
// Nothing in a scene passes for a searched thing: no thing of its group, searchable or not (for a word card,
// nothing its words cover), nor a picture an effect shows, nor a thing the background shows, nor a thing only
// the likeness measure finds alike to a picture card, no thing whose outline fits an outline card nearly as
// well as its object's; an outline card's object keeps its edge in view; the screen's fixed windows cover what
// lies under them; a thin part never runs along a thin thing of its colour; a press finds a searched thing
// only on it and a few pixels round it.
#include <gtest/gtest.h>

#include <string>

#include "tests/tools/content/planting.h"

namespace {

// The searched element at (100, 100) and things for show, on the pale blue background:
//  - tiara: the tiara (library 0128, kind tiara) by its picture, the gold crown (0258, kind crown) beside it
//    at (300, 100): crowns and tiaras are one group.
//  - striped sweet (0094, kind sweet) by its words or by its picture, the candy cane (0095, kind cane) at
//    (300, 100): "sweet" covers the candy cane; the picture card's group (a wrapped sweet) does not.
//  - outline: the teddy bear (0357) by its silhouette: an L of a 20 x 60 upright and a 40 x 16 foot, red;
//    beside it at (300, 100), the pencil (0001), as a thing for show: the same L mirrored, turned a quarter
//    and half as large again; or a 50 x 50 disc.
//  - band: the bear's silhouette an 80 x 20 bar, a green block 36 x 20 across its middle (x 122-157): of the
//    196 pixels along its outline (2 x 80 + 2 x 18) the block hides 2 x 36: 124 / 196 = 0.63 in view. Both
//    ends show: the hull of what shows is the whole bar's, and 44 of its 80 columns show.
//  - window: a 40 x 40 red picture at (660, 20): the expert bar's window (x 332-691, y 2-49) covers its 32
//    left columns' top 30 rows: 960 of 1600 pixels, 40 % in view.
//  - background: the barrel (0068) by its picture, or the box with a spring (0189, kind jackbox) by its
//    words, on a background whose layout lists a barrel at (300, 100) and a crate (kind box) at (500, 100).
//  - pole: a 40 x 40 red head on a 4 x 40 white stick (240, 240, 240); a thing for show drawn before it at
//    (102, 100): a blue head on a stick of the same white (or a dark brown one, (90, 50, 20)), 2 px beside it.
const char* const kCases = R"PY(red = (200, 30, 30, 255)
obj = Image.new("RGBA", (40, 40), red)
def pole(head, stick):
    img = Image.new("RGBA", (40, 80), (0, 0, 0, 0))
    img.paste(head, (0, 0, 40, 40))
    img.paste(stick, (18, 40, 22, 80))
    return img
def ell(scale):
    img = Image.new("RGBA", (40 * scale // 2, 60 * scale // 2), (0, 0, 0, 0))
    img.paste(red, (0, 0, 10 * scale, 30 * scale))
    img.paste(red, (0, 22 * scale, 20 * scale, 30 * scale))
    return img
if case == "tiara":
    pid = "in_0128"
    others = [("de_0258", Image.new("RGBA", (40, 40), (230, 190, 40, 255)), (300, 100), False)]
elif case.startswith("striped sweet"):
    pid = "dn_0094" if case.endswith("words") else "in_0094"
    others = [("de_0095", Image.new("RGBA", (12, 50), (230, 230, 230, 255)), (300, 100), False)]
elif case.startswith("outline"):
    pid, extra, obj = "sn_0357", ' image_type="silhouette"', ell(2)
    if case == "outline, a disc beside it":
        disc = Image.new("RGBA", (50, 50), (0, 0, 0, 0))
        ImageDraw.Draw(disc).ellipse((0, 0, 49, 49), fill=red)
        others = [("de_0001", disc, (300, 100), False)]
    else:
        others = [("de_0001", ell(3).transpose(Image.FLIP_LEFT_RIGHT).rotate(90, expand=True), (300, 100), False)]
elif case == "band":
    pid, extra, obj = "sn_0357", ' image_type="silhouette"', Image.new("RGBA", (80, 20), red)
    covers = [((36, 20), (122, 100))]
elif case == "window":
    at = (660, 20)
elif case == "two searchable":
    pid = "in_0128"
    others = [("in_0258", Image.new("RGBA", (40, 40), (230, 190, 40, 255)), (300, 100), False)]
elif case == "searchable cover":
    pid = "dn_0094"
    others = [("in_0095", Image.new("RGBA", (12, 50), (230, 230, 230, 255)), (300, 100), False)]
elif case == "plate on the belt":
    pid = "dn_0081"
    dish = Image.new("RGBA", (96, 60), (0, 0, 0, 0))
    ImageDraw.Draw(dish).ellipse((4, 18, 92, 58), fill=(250, 250, 250, 255), outline=(40, 40, 40, 255), width=3)
    effects = [('xpos="584" ypos="476" effect="belt" item_textures="scenefx/dishes1" frequency="60" '
                'cycle_duration="70"', {"scenefx/dishes1": dish})]
elif case.startswith("measured"):
    # A bear's picture card (0357) an orange disc with a brown rim; beside it a pencil (0001), no kin of a
    # bear by any group: a disc of nearly its colours, larger; or a blue one.
    def disc(side, fill, rim):
        img = Image.new("RGBA", (side, side), (0, 0, 0, 0))
        ImageDraw.Draw(img).ellipse((0, 0, side - 1, side - 1), fill=fill, outline=rim, width=side // 10)
        return img
    obj = disc(40, (235, 140, 40, 255), (120, 60, 20, 255))
    other = disc(52, (30, 90, 220, 255), (10, 30, 90, 255)) if case.endswith("blue") else \
        disc(52, (228, 150, 50, 255), (110, 64, 24, 255))
    others = [("de_0001", other, (300, 100), False)]
elif case == "stick filled to its box":
    # A diagonal stick (|x - y| <= 2 of 60 x 60) whose see-through pixels all take a press (alpha 34),
    # as the press area was its whole box.
    obj = Image.new("RGBA", (60, 60), (200, 220, 240, 34))
    for x in range(60):
        for y in range(max(0, x - 2), min(60, x + 3)):
            obj.putpixel((x, y), (200, 30, 30, 255))
elif case.startswith("background"):
    pid = "dn_0189" if case.endswith("words") else "in_0068"
    open(d + "/layout.txt", "w").write("barrel barrel 300 100 80 96\nbox crate 500 100 150 100\n")
elif case.startswith("pole"):
    obj = pole(red, (240, 240, 240, 255))
    stick = (90, 50, 20, 255) if case.endswith("brown") else (240, 240, 240, 255)
    others = [("de_0001", pole((30, 30, 200, 255), stick), (102, 100), True)]
)PY";

std::string Validate(const char* name) { return planting::PlantAndValidate("lookalike", kCases, name); }

const std::string kFile = "scenes/1/scene.xml: ";

TEST(LookAlike, AThingOfASearchedThingsGroupOrWordsIsRefused) {
  EXPECT_NE(Validate("tiara").find(kFile + "no look-alike: de_0258 (gold crown, not searched) passes for in_0128 "
                                           "(tiara)\n"),
            std::string::npos);
  EXPECT_NE(Validate("striped sweet by its words")
                .find(kFile + "no look-alike: de_0095 (candy cane, not searched) passes for dn_0094 (striped sweet): "
                              "its card's words cover it\n"),
            std::string::npos);
  // By its picture the wrapped sweet is no candy cane.
  EXPECT_EQ(Validate("striped sweet by its picture").find("no look-alike"), std::string::npos);
}

// Two searchable things of one group (a tiara and a gold crown), a word card's cover that is itself
// searchable (the candy cane beside "striped sweet"), and a plate riding the belt beside the word card
// "plate": each card may show while the other thing stands off the cards.
TEST(LookAlike, SearchableThingsAndWhatEffectsShowCount) {
  const std::string two = Validate("two searchable");
  EXPECT_NE(two.find(kFile + "no look-alike: in_0258 (gold crown, searched too) passes for in_0128 (tiara)\n"),
            std::string::npos)
      << two;
  // Named once, from the first.
  EXPECT_EQ(two.find("passes for in_0258"), std::string::npos) << two;
  const std::string cover = Validate("searchable cover");
  EXPECT_NE(cover.find(kFile + "no look-alike: in_0095 (candy cane, searched too) passes for dn_0094 (striped "
                               "sweet): its card's words cover it\n"),
            std::string::npos)
      << cover;
  const std::string belt = Validate("plate on the belt");
  EXPECT_NE(belt.find(kFile + "no look-alike: scenefx/dishes1 (shown by an effect) passes for dn_0081 (plate)\n"),
            std::string::npos)
      << belt;
  EXPECT_NE(belt.find("scenes: chapter 1 look-alikes: 1 found (0)"), std::string::npos) << belt;
}

// What the background shows stands in the scene: the drawn barrel beside the barrel's card, the drawn crate
// beside the word card "box with a spring"; the crate is no barrel.
TEST(LookAlike, WhatTheBackgroundShowsCounts) {
  const std::string barrel = Validate("background");
  EXPECT_NE(barrel.find(kFile + "no look-alike: in_0068 (barrel) passes for the background's barrel (barrel at 300, "
                                "100, 80 x 96)\n"),
            std::string::npos)
      << barrel;
  EXPECT_EQ(barrel.find("background's crate"), std::string::npos) << barrel;
  EXPECT_NE(barrel.find("scenes: chapter 1 look-alikes: 1 found (0)"), std::string::npos) << barrel;
  const std::string words = Validate("background, words");
  EXPECT_NE(words.find(kFile + "no look-alike: dn_0189 (box with a spring) passes for the background's crate (box at "
                               "500, 100, 150 x 100): its card's words cover it\n"),
            std::string::npos)
      << words;
  EXPECT_EQ(words.find("background's barrel"), std::string::npos) << words;
}

// No group names a bear and a pencil: the measure finds the orange disc beside the bear's orange disc
// card (outline, colour and picture near) and leaves the blue one.
TEST(LookAlike, ThePictureMeasureFindsWhatNoGroupNames) {
  const std::string out = Validate("measured");
  EXPECT_NE(out.find(kFile + "no look-alike: de_0001 (not searched) looks like the picture card of in_0357: "),
            std::string::npos)
      << out;
  const std::string blue = Validate("measured, blue");
  EXPECT_EQ(blue.find("no look-alike"), std::string::npos) << blue;
}

// The press area: a ring's middle takes a press, a point 10 px off a diagonal stick (|x - y| = 14 of a
// 100 x 100 picture, 9.9 px across) does not, one 1 px off it does (the margin); its whole box reaches 49 px
// from it (Chebyshev: (99, 0) to the band |x - y| <= 2 is k with 99 - 2k <= 2). And a stick whose whole
// box takes a press reaches 29 px from it at its box's corners ((59, 0): 59 - 2k <= 2).
TEST(LookAlike, APressFindsTheDrawnThingOnly) {
  const std::string script = std::string(LF_CONTENT_PYTHON) + " -c '" + R"PY(
import sys
sys.path.insert(0, sys.argv[1] + "/tools/content")
import numpy as np
from PIL import Image, ImageDraw
from cb import scenerules as R
ring = Image.new("L", (60, 60), 0)
ImageDraw.Draw(ring).ellipse((0, 0, 59, 59), outline=255, width=4)
stick = np.zeros((100, 100), np.uint8)
for x in range(100):
    stick[max(0, x - 2):min(100, x + 3), x] = 255
r, s = R.hit_region(np.asarray(ring)), R.hit_region(stick)
print("ring middle %d, off the stick %d, beside it %d, reach %d" % (r[30, 30], s[43, 57], s[47, 50],
      R.hit_reach(np.ones((100, 100), bool), stick > 127)))
)PY" + "' '" + std::getenv("LF_SOURCE_DIR") + "'";
  std::string out;
  ASSERT_EQ(planting::RunCommand(script, &out), 0) << out;
  EXPECT_EQ(out, "ring middle 1, off the stick 0, beside it 1, reach 49\n");
  const std::string stick = Validate("stick filled to its box");
  EXPECT_NE(stick.find(kFile + "press area: in_0357: its press area reaches 29 px from it (at most 8)\n"),
            std::string::npos)
      << stick;
  EXPECT_NE(stick.find("press area farthest 29 px from its thing (at most 8)"), std::string::npos) << stick;
}

TEST(LookAlike, AThingWhoseOutlineFitsAnOutlineCardIsRefused) {
  const std::string out = Validate("outline");
  EXPECT_NE(out.find(kFile + "no look-alike: de_0001 (not searched) fits the outline card of sn_0357: "),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("scenes: chapter 1 look-alikes: 1 found (0); 1 outline cards, edge kept least 1.00"),
            std::string::npos)
      << out;
  const std::string disc = Validate("outline, a disc beside it");
  EXPECT_EQ(disc.find("no look-alike"), std::string::npos) << disc;
  EXPECT_NE(disc.find("scenes: chapter 1 look-alikes: 0 found (0)"), std::string::npos) << disc;
}

TEST(LookAlike, ABandAcrossAnOutlineCardsObjectHidesItsEdge) {
  const std::string out = Validate("band");
  EXPECT_NE(out.find(kFile + "shows its edge: sn_0357: what shows of it keeps 0.63 of the pixels along its outline "
                             "(at least 0.75)\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("shows its outline"), std::string::npos) << out;
  EXPECT_NE(out.find("edge kept least 0.63 median 0.63 (at least 0.75)"), std::string::npos) << out;
}

TEST(LookAlike, TheScreensFixedWindowsCoverTheScene) {
  const std::string out = Validate("window");
  EXPECT_NE(out.find(kFile + "half visible: in_0357: only 40% of it is visible\n"), std::string::npos) << out;
}

TEST(LookAlike, AThinPartAlongAThinThingOfItsColourIsRefused) {
  EXPECT_NE(Validate("pole").find(kFile + "thin part not lost: in_0357: its thin part runs along the thin part of "
                                          "de_0001, of its colour\n"),
            std::string::npos);
  EXPECT_EQ(Validate("pole, brown").find("thin part not lost"), std::string::npos);
}

}  // namespace
