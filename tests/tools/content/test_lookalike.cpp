// ctest-labels: lookalike content
// Nothing in a scene passes for a searched thing: no thing of its group that is not searched (for a word
// card, nothing its words cover), no thing whose outline fits an outline card nearly as well as its
// object's; an outline card's object keeps its edge in view; the screen's fixed windows cover what lies
// under them; a thin part never runs along a thin thing of its colour.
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
                .find(kFile + "no look-alike: de_0095 (candy cane, not searched) passes for dn_0094 (striped sweet)\n"),
            std::string::npos);
  // By its picture the wrapped sweet is no candy cane.
  EXPECT_EQ(Validate("striped sweet by its picture").find("no look-alike"), std::string::npos);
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
