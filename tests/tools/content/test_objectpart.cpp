// ctest-labels: objectpart content
// The scene validator holds a searched object to the part of it that tells it: a silhouette shows its
// outline, every object shows its colours and its thin part (a stick, a handle, a root).
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "tests/tools/content/planting.h"

namespace {

// One searched object at (100, 100) on a pale blue background (200, 220, 240), its card its own picture,
// and green blocks for show drawn after it.
//  - lollipop: a 40 x 40 red head (200, 30, 30) on a 4 x 40 white stick (240, 240, 240) centred below it,
//    searched by its silhouette. Its pixels' hull: the head's 1600 and the trapezoid down to the stick's
//    end, (40 + 4) / 2 * 40 = 880: 2480.
//  - plunger: the same shape all red, searched by its picture.
//  - radish: 40 x 40, its top 20 rows green leaves (0, 128, 0), its bottom 20 rows a red root (255, 0, 0).
//    In CIELAB red is (53.24, 80.09, 67.20) and green (46.23, -51.70, 49.90): 133.1 apart.
// "without ..." covers the stick (a block over x 100-139, y 140-179) or the root (y 120-139).
const char* const kCases = R"PY(if case.startswith("radish"):
    obj = Image.new("RGBA", (40, 40), (255, 0, 0, 255))
    obj.paste((0, 128, 0, 255), (0, 0, 40, 20))
    if case == "radish without its root":
        covers = [((40, 20), (100, 120))]
    elif case == "radish, a side of it hidden":
        covers = [((10, 40), (130, 100))]
else:
    pid, stick = ("sn_0357", (240, 240, 240, 255)) if case.startswith("lollipop") else ("in_0357", (200, 30, 30, 255))
    if pid.startswith("sn_"):
        extra = ' image_type="silhouette"'
    obj = Image.new("RGBA", (40, 80), (0, 0, 0, 0))
    obj.paste((200, 30, 30, 255), (0, 0, 40, 40))
    obj.paste(stick, (18, 40, 22, 80))
    if case.endswith("without its stick") or case.endswith("without its handle"):
        covers = [((40, 40), (100, 140))]
)PY";

std::string Validate(const char* name) { return planting::PlantAndValidate("objectpart", kCases, name); }

TEST(ObjectPart, PlantedObjectsWithoutTheirTellingPartAreRefused) {
  const struct {
    const char* name;
    const char* lines[2];   // the rule lines it raises
  } cases[] = {
      // 1600 of the hull's 2480 show: 0.65; none of the stick's pixels.
      {"lollipop without its stick",
       {"shows its outline: sn_0357: what shows of it keeps 0.65 of its outline (at least 0.85)",
        "shows its thin part: sn_0357: 0.00 of its thin part shows (at least 0.75)"}},
      // All red: its colours show; its handle doesn't.
      {"plunger without its handle", {"shows its thin part: in_0357: 0.00 of its thin part shows (at least 0.75)"}},
  };
  for (const auto& c : cases) {
    std::string out = Validate(c.name);
    for (const char* line : c.lines) {
      if (!line) continue;
      EXPECT_NE(out.find("scenes/1/scene.xml: " + std::string(line)), std::string::npos) << c.name << ":\n" << out;
    }
    EXPECT_EQ(out.find("shows its colours"), std::string::npos) << c.name << ":\n" << out;
  }
  // The plunger is searched by its picture: its outline is not its card.
  EXPECT_EQ(Validate("plunger without its handle").find("shows its outline"), std::string::npos);
}

TEST(ObjectPart, ARadishWithoutItsRootShowsNoneOfItsRed) {
  std::string out = Validate("radish without its root");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(out, m, std::regex("scenes/1/scene.xml: shows its colours: in_0357: its colours lie "
                                                   "([0-9.]+) from what shows of it \\(at most 12\\)")))
      << out;
  // Half its pixels are red, their nearest visible colour green: the 90th percentile is that distance (the
  // validator's colours lie within 1.8 of their own).
  EXPECT_NEAR(std::stod(m[1]), 133.1, 1.8);
  EXPECT_EQ(out.find("shows its thin part"), std::string::npos) << out;
}

TEST(ObjectPart, WhatShowsOfItsTellingPartIsEnough) {
  // Seen whole, or with a side of it hidden where both colours still show, no rule about its parts.
  for (const char* name : {"lollipop", "plunger", "radish", "radish, a side of it hidden"}) {
    std::string out = Validate(name);
    EXPECT_EQ(out.find(": shows its"), std::string::npos) << name << ":\n" << out;
    EXPECT_NE(out.find("scenes: chapter 1 object part: "), std::string::npos) << name << ":\n" << out;
  }
  // The chapter's line, of the lollipop without its stick.
  EXPECT_NE(Validate("lollipop without its stick")
                .find("scenes: chapter 1 object part: 1 outline cards, outline kept least 0.65 median 0.65 (at least "
                      "0.85); 1 searched, colours shown p90 most 0.0 median 0.0 (at most 12); 1 with a thin part, its "
                      "share shown least 0.00 (at least 0.75)\n"),
            std::string::npos);
}

}  // namespace
