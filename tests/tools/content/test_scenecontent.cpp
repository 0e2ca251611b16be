// ctest-labels: scenecontent content slow
// The 40 hidden-object scenes: the shipped ones pass the scene validator, broken scene files are refused
// with the rule they break, a subset builds to the same bytes twice (the second time from the first
// one's clip art cache), and every name a description card shows comes from the curated object table.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/platform/file.h"
#include "core/platform/stringtable.h"
#include "tests/core/platform/filetest.h"
#include "tests/tools/content/planting.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSource = std::getenv("LF_SOURCE_DIR");
const fs::path kAssets = LF_ASSETS_DIR;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

using planting::RunCommand;

std::string Tool(const char* name) {
  return std::string(LF_CONTENT_PYTHON) + " '" + (kSource / "tools/content" / name).string() + "'";
}

// A fresh folder below $HOME for one test, removed at its end.
struct TempDir : filetest::TempFolder {
  TempDir() : TempFolder("scenes") {}
};

TEST(SceneContent, EveryShippedScenePassesTheValidator) {
  std::string out;
  EXPECT_EQ(RunCommand(Tool("validate_scenes.py") + " '" + kAssets.string() + "'", &out), 0) << out;
  // Nothing but the figures of the five chapters and the summary of the forty scenes.
  EXPECT_TRUE(std::regex_match(out, std::regex("(scenes: chapter [1-5]: [0-9]+ searched; size median [^\n]*\n"
                                               "scenes: chapter [1-5] fairness: [0-9]+ against image cards, [^\n]*\n"
                                               "scenes: chapter [1-5] object part: [0-9]+ outline cards, [^\n]*\n"
                                               "scenes: chapter [1-5] look-alikes: 0 found \\(0\\); [^\n]*\n){5}"
                                               "scenes: 40 levels, [0-9]+ searchable; cover median [^\n]*\n")))
      << out;
  for (int level = 1; level <= 40; ++level)
    EXPECT_TRUE(fs::exists(kAssets / "scenes" / std::to_string(level) / "scene.xml")) << level;
}

// Width of a PNG picture, from its header.
int PngWidth(const fs::path& path) {
  std::string bytes = ReadFile(path);
  if (bytes.size() < 24) return 0;
  auto b = [&](int i) { return static_cast<unsigned char>(bytes[i]); };
  return (b(16) << 24) | (b(17) << 16) | (b(18) << 8) | b(19);
}

std::string InsertBefore(std::string text, const std::string& mark, const std::string& piece, bool last) {
  size_t at = last ? text.rfind(mark) : text.find(mark);
  EXPECT_NE(at, std::string::npos) << mark;
  if (at != std::string::npos) text.insert(at, piece);
  return text;
}

struct Broken {
  const char* what;
  const char* rule;
  std::function<std::string(const std::string&, const fs::path&)> edit;
};

TEST(SceneContent, BrokenScenesAreRefusedWithTheirRule) {
  const fs::path shipped = kAssets / "scenes/1";
  const std::string xml = ReadFile(shipped / "scene.xml");
  ASSERT_NE(xml.find("id=\"in_0357\""), std::string::npos);
  const Broken cases[] = {
      {"six stars", "at most 5 stars",
       [](const std::string& t, const fs::path&) {
         return InsertBefore(t, "</container>", "  <star id=\"star\" xpos=\"0\" ypos=\"0\"/>\n  ", true);
       }},
      {"a comment child", "only containers",
       [](const std::string& t, const fs::path&) { return InsertBefore(t, "  <container", "  <!-- later -->\n", false); }},
      {"no tutorial element", "tutorial element",
       [](const std::string& t, const fs::path&) {
         return std::regex_replace(t, std::regex("(id=\"in_0357\"[^/]*) search_by=\"image\""), "$1");
       }},
      {"an element covered to 80 %", "half visible",
       [](const std::string& t, const fs::path& dir) {
         std::smatch m;
         std::regex_search(t, m, std::regex("id=\"in_0357\" xpos=\"(-?\\d+)\" ypos=\"(-?\\d+)\""));
         int x = std::stoi(m[1]) + PngWidth(dir / "in_0357.png") / 5;
         return InsertBefore(t, "</scene>",
                             "  <container xpos=\"0\" ypos=\"0\">\n    <element id=\"in_0357\" xpos=\"" +
                                 std::to_string(x) + "\" ypos=\"" + std::string(m[2]) + "\"/>\n  </container>\n",
                             true);
       }},
      {"a zero duration", "no zero duration, cycle or gap",
       [](const std::string& t, const fs::path&) {
         return InsertBefore(t, "</scene>", "  <container xpos=\"0\" ypos=\"0\" effect=\"anim\" duration=\"0\"/>\n", true);
       }},
      {"an unknown effect", "known effect",
       [](const std::string& t, const fs::path&) {
         return InsertBefore(t, "</scene>", "  <container xpos=\"0\" ypos=\"0\" effect=\"fountain\"/>\n", true);
       }},
  };
  for (const Broken& c : cases) {
    TempDir tmp;
    const fs::path assets = tmp.Path() / "assets";
    fs::create_directories(assets / "scenes");
    for (const char* shared : {"strings.xml", "scenefx", "sceneui", "audio"})
      fs::create_symlink(kAssets / shared, assets / shared);
    fs::create_symlink(kAssets / "scenes/cards", assets / "scenes/cards");
    fs::copy(shipped, assets / "scenes/1");
    WriteFile(assets / "scenes/1/scene.xml", c.edit(xml, shipped));
    std::string out;
    EXPECT_NE(RunCommand(Tool("validate_scenes.py") + " '" + assets.string() + "' 1", &out), 0) << c.what;
    EXPECT_NE(out.find("scenes/1/scene.xml: " + std::string(c.rule) + ": "), std::string::npos)
        << c.what << " gave:\n" << out;
  }
}

// A one-level scene drawn by hand: a searched ring (40 x 40, its frame 4 px wide, nothing inside) at
// (100, 100) and a thing for show (12 x 40, solid) drawn after it at (128, 100), over the ring's right 12
// columns. The ring's solid pixels: 1600 - 32 * 32 = 576; covered: 4 full columns (160) and the frame's
// top and bottom in 8 more (64), 224 / 576 = 0.39. Inside the outline, the 32 x 32 middle takes no click
// but where the thing for show covers 8 of its columns: 1024 - 256 = 768 pixels. The ring's red (180, 30, 30)
// lies (20, 190, 210) from the background's blue: 284.
// Draws the hand-made scene below into DIR (its pictures and scene.xml): the ring's side, and whether the
// thing for show stands over it (else it stands apart, at (300, 100)).
void DrawHandMadeScene(const fs::path& work, const fs::path& dir, int side = 40, bool covered = true) {
  fs::create_directories(dir);
  WriteFile(work / "draw.py", R"PY(import sys
from PIL import Image, ImageDraw
d, side = sys.argv[1], int(sys.argv[2])
Image.new("RGB", (1024, 768), (200, 220, 240)).save(d + "/bg.png")
ring = Image.new("RGBA", (side, side), (0, 0, 0, 0))
ImageDraw.Draw(ring).rectangle((0, 0, side - 1, side - 1), outline=(180, 30, 30, 255), width=4)
ring.save(d + "/in_0357.png")
Image.new("RGBA", (12, 40), (20, 120, 20, 255)).save(d + "/de_0001.png")
)PY");
  std::string out;
  ASSERT_EQ(RunCommand(std::string(LF_CONTENT_PYTHON) + " '" + (work / "draw.py").string() + "' '" + dir.string() +
                           "' " + std::to_string(side),
                       &out),
            0)
      << out;
  WriteFile(dir / "scene.xml",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<scene>\n"
            "  <container xpos=\"0\" ypos=\"0\" no_alpha=\"true\">\n    <element id=\"bg\" xpos=\"0\" ypos=\"0\"/>\n"
            "  </container>\n  <container xpos=\"0\" ypos=\"0\">\n"
            "    <element id=\"in_0357\" xpos=\"100\" ypos=\"100\" search_by=\"image\"/>\n"
            "    <element id=\"de_0001\" xpos=\"" + std::string(covered ? "128" : "300") +
                "\" ypos=\"100\"/>\n  </container>\n</scene>\n");
}

// A one-level scene drawn by hand: a searched ring (40 x 40, its frame 4 px wide, nothing inside) at
// (100, 100) and a thing for show (12 x 40, solid) drawn after it at (128, 100), over the ring's right 12
// columns. The ring's solid pixels: 1600 - 32 * 32 = 576; covered: 4 full columns (160) and the frame's
// top and bottom in 8 more (64), 224 / 576 = 0.39. Inside the outline, the 32 x 32 middle takes no click
// but where the thing for show covers 8 of its columns: 1024 - 256 = 768 pixels. The ring's red (180, 30, 30)
// lies (20, 190, 210) from the background's blue: 284.
TEST(SceneContent, TheValidatorMeasuresCoverClutterAndTheHitFill) {
  TempDir tmp;
  DrawHandMadeScene(tmp.Path(), tmp.Path() / "assets/scenes/1");
  std::string out;
  EXPECT_NE(RunCommand(Tool("validate_scenes.py") + " '" + (tmp.Path() / "assets").string() + "' 1", &out), 0);
  EXPECT_NE(out.find("scenes/1/scene.xml: hit fill: in_0357: 768 pixels inside its outline take no click"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("scenes: 1 levels, 1 searchable; cover median 0.39, p75 0.39, 100% covered >= 0.20, most 0.39; "
                     "clutter median 2; contrast median 284; layouts 1 (shared: none); most levels per picture 1; "
                     "hit fill 0/1\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("scenes: chapter 1: 1 searched; size median 40, blend median 284, cover median 0.39, "
                     "100% covered >= 0.30\n"),
            std::string::npos)
      << out;
}

// The goals are judged over the whole game: forty copies of the hand-made scene ask for one picture in
// 40 levels (4 at the most), in one layout (30 at the least) with 2 elements a scene (a median of 80).
// The cover, 0.39 each, meets its goals. Each chapter's blend, 284, is above its most (165 in chapter 1, 125
// in chapter 5); the size, 40, is at most every chapter's most (40 in chapter 5) and the cover at least its
// least (0.34 in chapter 5).
TEST(SceneContent, TheWholeGameFailsOnEveryGoalItMisses) {
  TempDir tmp;
  const fs::path scenes = tmp.Path() / "assets/scenes";
  DrawHandMadeScene(tmp.Path(), scenes / "1");
  for (int level = 2; level <= 40; ++level) fs::create_directory_symlink(scenes / "1", scenes / std::to_string(level));
  std::string out;
  EXPECT_NE(RunCommand(Tool("validate_scenes.py") + " '" + (tmp.Path() / "assets").string() + "'", &out), 0);
  for (const char* missed : {"scenes: goal: levels per picture is 40 (4 needed)", "scenes: goal: layouts is 1 (30 needed)",
                             "scenes: goal: clutter median is 2.0 (80 needed)",
                             "scenes: goal: chapter 1 blend median is 284 (at most 165)",
                             "scenes: goal: chapter 5 blend median is 284 (at most 125)"})
    EXPECT_NE(out.find(missed), std::string::npos) << missed << " not in:\n" << out;
  EXPECT_EQ(out.find("scenes: goal: cover"), std::string::npos) << out;
  EXPECT_EQ(out.find("scenes: goal: covered"), std::string::npos) << out;
  for (const char* met : {" size median is", " cover median is"})
    EXPECT_EQ(out.find(met), std::string::npos) << met << " in:\n" << out;
}

// The same forty copies with an 80 px ring that nothing stands over: its size, 80, is above every chapter's
// most (66 in chapter 1, 40 in chapter 5) and its cover, 0, below every chapter's least (0.20 in chapter 1,
// 0.34 in chapter 5). Chapter 4 (levels 25-32) has a 120 px ring instead: larger than chapter 3's, so
// easier than it, and chapter 5 back at 80 is no easier than chapter 4; blend (284) and cover (0) are the
// same in every chapter.
TEST(SceneContent, TheWholeGameFailsOnTheChaptersSizeAndCover) {
  TempDir tmp;
  const fs::path scenes = tmp.Path() / "assets/scenes";
  DrawHandMadeScene(tmp.Path(), scenes / "1", 80, false);
  DrawHandMadeScene(tmp.Path(), scenes / "25", 120, false);
  for (int level = 2; level <= 40; ++level)
    if (level != 25)
      fs::create_directory_symlink(scenes / (level >= 25 && level <= 32 ? "25" : "1"), scenes / std::to_string(level));
  std::string out;
  EXPECT_NE(RunCommand(Tool("validate_scenes.py") + " '" + (tmp.Path() / "assets").string() + "'", &out), 0);
  for (const char* missed : {"scenes: goal: chapter 1 size median is 80 (at most 66)",
                             "scenes: goal: chapter 5 size median is 80 (at most 40)",
                             "scenes: goal: chapter 1 cover median is 0 (at least 0.2)",
                             "scenes: goal: chapter 5 cover median is 0 (at least 0.34)",
                             "scenes: goal: chapter 4 size median is 120, easier than chapter 3's 80\n"})
    EXPECT_NE(out.find(missed), std::string::npos) << missed << " not in:\n" << out;
  EXPECT_EQ(std::regex_search(out, std::regex("easier than chapter [^3]")), false) << out;
}

// Planted objects the player could not tell from their cards or hardly see, each in a scene of its own on
// a pale blue background (200, 220, 240), at (100, 100), and the rule line each must raise. The card of
// in_0357 is 40 x 40: its left half red (200, 30, 30), its right half blue (30, 30, 200).
//  - as its card: the card's own picture; no rule about cards or finding.
//  - tinted: the card halfway to the background's colour (the old camouflage): (200, 125, 135) and
//    (115, 125, 220), far from both card colours.
//  - washed out: a card of a near-black left half (20, 20, 20, L* 6.3) and a near-white right half (235, 235,
//    235, L* 93.1), its lightness spread 43.4; the object's halves (90, 90, 90, L* 38.2) and (165, 165, 165,
//    L* 67.7) spread 14.8: 0.34 of it kept.
//  - turned: the card turned a quarter, its red half below (mirrored or not, 90 degrees from the card).
//  - one end: a solid 20 x 40 block with a 60 x 2 line out to its right (920 pixels); a thing for show covers
//    the line: 800 pixels show (87 %), in a box 20 x 40 of the picture's 80 x 40: it spans 0.25 of its width.
//  - small part: a solid 28 x 28 square, two things for show over its right 8 columns and its bottom 8 rows:
//    400 of 784 pixels show (51 %), 20 px on their longest side, spanning 20 / 28 = 0.71.
//  - plain: the record (library 0245, at least 48 px to be searched) as a plain 40 x 40 disc.
//  - silhouette: the cup and saucer (0084) searched by its silhouette, which reads as a top hat.
const char* const kPlantDraw = R"PY(def halves(left, right, w=40, h=40):
    img = Image.new("RGBA", (w, h), right + (255,))
    img.paste(left + (255,), (0, 0, w // 2, h))
    return img
card = halves((200, 30, 30), (30, 30, 200))
if case == "as its card":
    obj = card
elif case == "tinted":
    obj = halves((200, 125, 135), (115, 125, 220))
elif case == "washed out":
    card, obj = halves((20, 20, 20), (235, 235, 235)), halves((90, 90, 90), (165, 165, 165))
elif case == "turned":
    obj = card.rotate(90)
elif case == "one end":
    obj = Image.new("RGBA", (80, 40), (0, 0, 0, 0))
    obj.paste((180, 30, 30, 255), (0, 0, 20, 40))
    obj.paste((180, 30, 30, 255), (20, 19, 80, 21))
    covers = [((60, 40), (120, 100))]
elif case == "small part":
    obj = Image.new("RGBA", (28, 28), (180, 30, 30, 255))
    covers = [((8, 28), (120, 100)), ((28, 8), (100, 120))]
elif case == "plain":
    pid, obj = "in_0245", Image.new("RGBA", (40, 40), (0, 0, 0, 0))
    ImageDraw.Draw(obj).ellipse((0, 0, 39, 39), fill=(120, 60, 40, 255))
elif case == "silhouette":
    pid, obj, extra = "sn_0084", card, ' image_type="silhouette"'
)PY";

TEST(SceneContent, PlantedObjectsUnlikeTheirCardsOrHardToSeeAreRefused) {
  const struct {
    const char* name;
    const char* line;   // empty: no line of the rules about cards and finding
  } cases[] = {
      {"as its card", ""},
      {"tinted", "looks like its card: in_0357: its colours lie "},
      {"washed out", "looks like its card: in_0357: it keeps 0.34 of its card's lightness contrast (at least 0.60)"},
      {"turned", "looks like its card: in_0357 is turned 90 degrees from its card (at most 30)"},
      {"one end", "findable: in_0357: what shows of it is 40 px on its longest side and spans 0.25 of its width or "
                  "height (at least 24 and 0.50)"},
      {"small part", "findable: in_0357: what shows of it is 20 px on its longest side and spans 0.71 of its width "
                     "or height (at least 24 and 0.50)"},
      {"plain", "findable: in_0245 is 40 px on its longest side: too plain a picture to tell under 48"},
      {"silhouette", "looks like its card: sn_0084: its outline reads as another thing"},
  };
  for (const auto& c : cases) {
    // The scene breaks other rules too (its composition, its hit fill): the run fails either way.
    std::string out = planting::PlantAndValidate("scenes", kPlantDraw, c.name);
    if (*c.line) {
      EXPECT_NE(out.find("scenes/1/scene.xml: " + std::string(c.line)), std::string::npos)
          << c.name << " gave:\n" << out;
    } else {
      EXPECT_EQ(out.find(": looks like its card: "), std::string::npos) << c.name << " gave:\n" << out;
      EXPECT_EQ(out.find(": findable: "), std::string::npos) << c.name << " gave:\n" << out;
    }
  }
}

// "hash  path" lines of a content manifest.
std::map<std::string, std::string> ReadManifest(const fs::path& path) {
  std::map<std::string, std::string> out;
  std::istringstream in(ReadFile(path));
  std::string line;
  while (std::getline(in, line))
    if (line.size() > 66) out[line.substr(66)] = line.substr(0, 64);
  return out;
}

TEST(SceneContent, TwoBuildsOfSomeScenesGiveTheSameBytesAsTheProgramsAssets) {
  TempDir a, b;
  const std::string only = " --jobs 2 --only scenes/01 scenes/20 scenefx/pictures";
  std::string out;
  ASSERT_EQ(RunCommand(Tool("build.py") + " --out '" + a.Path().string() + "'" + only, &out), 0) << out;
  // The second build draws every clip art picture from the first one's cache: the same bytes again.
  ASSERT_TRUE(fs::is_directory(a.Path() / ".clipart-cache"));
  ASSERT_EQ(RunCommand("LF_CLIPART_CACHE='" + (a.Path() / ".clipart-cache").string() + "' " + Tool("build.py") +
                           " --out '" + b.Path().string() + "'" + only,
                       &out),
            0)
      << out;
  EXPECT_FALSE(fs::exists(b.Path() / ".clipart-cache"));
  auto built = ReadManifest(a.Path() / "content-manifest.txt");
  auto program = ReadManifest(kAssets / "content-manifest.txt");
  EXPECT_TRUE(built.count("scenes/1/scene.xml"));
  EXPECT_TRUE(built.count("scenes/20/bg.png"));
  EXPECT_TRUE(built.count("scenefx/leaf1.png"));
  for (const auto& [name, hash] : built) {
    std::string bytes = ReadFile(a.Path() / name);
    ASSERT_FALSE(bytes.empty()) << name;
    EXPECT_TRUE(bytes == ReadFile(b.Path() / name)) << name << " differs between two builds";
    EXPECT_EQ(program[name], hash) << name << " differs from the program's assets folder";
  }
}

// Reads the shipped effect pictures with the content build's Python: "keyhole W H TOP" (TOP the first row
// with a see-through pixel), "tile W H" of the belt, and "belt LEVEL X Y HX HY HW HH" (the belt's container
// and its hatch) for the two belt scenes.
std::map<std::string, std::vector<int>> EffectGeometry() {
  TempDir dir;
  WriteFile(dir.Path() / "geometry.py", R"PY(import re, sys
from PIL import Image
a = sys.argv[1]
k = Image.open(a + "/scenefx/keyhole.png").convert("RGBA")
al = k.getchannel("A").load()
top = min(y for y in range(k.height) for x in range(k.width) if al[x, y] < 128)
print("keyhole", k.width, k.height, top)
t = Image.open(a + "/scenefx/belttile.png")
print("tile", t.width, t.height)
for lv in (13, 38):
    xml = open("%s/scenes/%d/scene.xml" % (a, lv)).read()
    b = re.search(r'<container xpos="(\d+)" ypos="(\d+)" effect="belt"', xml)
    h = re.search(r'<element id="fx_hatch" xpos="(-?\d+)" ypos="(-?\d+)"', xml)
    hi = Image.open("%s/scenes/%d/fx_hatch.png" % (a, lv))
    print("belt%d" % lv, b.group(1), b.group(2), h.group(1), h.group(2), hi.width, hi.height)
)PY");
  std::string out;
  EXPECT_EQ(RunCommand(std::string(LF_CONTENT_PYTHON) + " '" + (dir.Path() / "geometry.py").string() + "' '" +
                           kAssets.string() + "'",
                       &out),
            0)
      << out;
  std::map<std::string, std::vector<int>> rows;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string key;
    words >> key;
    for (int v; words >> v;) rows[key].push_back(v);
  }
  return rows;
}

TEST(SceneContent, TheKeyholeOpensNoViewAboveTheCardBarFromAPointerAtItsFoot) {
  // The picture is drawn centred at the pointer; the end-to-end runs park the pointer at y 762.
  std::vector<int> k = EffectGeometry()["keyhole"];
  ASSERT_EQ(k.size(), 3u);
  EXPECT_GE(762 - k[1] / 2 + k[2], 638) << "the keyhole shows the scene above the card bar";
  // And the pointer itself looks through it.
  EXPECT_LT(k[2], k[1] / 2);
}

TEST(SceneContent, TheBeltRunsNearlyLevelOutOfAHatchThatHidesItsMovingStart) {
  auto rows = EffectGeometry();
  ASSERT_EQ(rows["tile"].size(), 2u);
  double w = rows["tile"][0], h = rows["tile"][1];
  // Each tile lies half a tile right and down from the last: the belt drops h / w per pixel.
  EXPECT_LE(h / w, 0.2) << "the belt reads as a ramp";
  for (const char* level : {"belt13", "belt38"}) {
    const std::vector<int>& b = rows[level];
    ASSERT_EQ(b.size(), 6u) << level;
    double x = b[0], y = b[1];
    // The first stretch starts between x - 3w/4 and x - w/2 as the belt moves; the hatch covers that
    // stretch of the band, from its top at the left to its bottom at the right.
    double left = x - 3 * w / 4, right = x - w / 2;
    EXPECT_LE(b[2], left) << level;
    EXPECT_GE(b[2] + b[4], right) << level;
    EXPECT_LE(b[3], y - (x - left) * h / w - h / 4) << level;
    EXPECT_GE(b[3] + b[5], y - (x - right) * h / w + h / 4) << level;
  }
}

// An image card shows its object alone: every solid pixel (alpha above 40) of a card lies inside the
// box of the card's large pieces (those of at least 5 % of the largest, pieces 2 px apart counting as
// one). The barrel's clip art carries the specks of a faint guide line beside the barrel.
TEST(SceneContent, EveryImageCardShowsItsObjectAlone) {
  TempDir dir;
  WriteFile(dir.Path() / "strays.py", R"PY(import glob, os, sys
from PIL import Image, ImageFilter
cards = sorted(glob.glob(sys.argv[1] + "/scenes/cards/in_*.png"))
print("cards", len(cards))
for path in cards:
    img = Image.open(path).convert("RGBA")
    w, h = img.size
    solid = img.getchannel("A").point(lambda a: 255 if a > 40 else 0)
    joined = solid.filter(ImageFilter.MaxFilter(3)).load()
    solid = solid.load()
    seen, pieces = set(), []
    for y in range(h):
        for x in range(w):
            if joined[x, y] and (x, y) not in seen:
                todo, piece = [(x, y)], []
                seen.add((x, y))
                while todo:
                    px, py = todo.pop()
                    piece.append((px, py))
                    for qx in (px - 1, px, px + 1):
                        for qy in (py - 1, py, py + 1):
                            if 0 <= qx < w and 0 <= qy < h and joined[qx, qy] and (qx, qy) not in seen:
                                seen.add((qx, qy))
                                todo.append((qx, qy))
                pieces.append([p for p in piece if solid[p]])
    most = max(len(p) for p in pieces)
    big = [p for p in pieces if len(p) >= 0.05 * most]
    x0, x1 = min(x for p in big for x, _ in p) - 2, max(x for p in big for x, _ in p) + 2
    y0, y1 = min(y for p in big for _, y in p) - 2, max(y for p in big for _, y in p) + 2
    out = sum(1 for p in pieces for x, y in p if not (x0 <= x <= x1 and y0 <= y <= y1))
    if out:
        print("stray", os.path.basename(path), out)
)PY");
  std::string out;
  ASSERT_EQ(RunCommand(std::string(LF_CONTENT_PYTHON) + " '" + (dir.Path() / "strays.py").string() + "' '" +
                           kAssets.string() + "'",
                       &out),
            0)
      << out;
  std::smatch m;
  ASSERT_TRUE(std::regex_search(out, m, std::regex("^cards ([0-9]+)\n"))) << out;
  EXPECT_GT(std::stoi(m[1]), 300);
  EXPECT_EQ(out.find("stray"), std::string::npos) << out;
}

class SceneLabels : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearFileSystem();
    SetRootFolder(TString(kAssets.parent_path().c_str()));
    ScanAssetFolder("assets", "");
  }
  void TearDown() override { ClearFileSystem(); }
};

TEST_F(SceneLabels, EveryDescriptionCardReadsANameOfTheCuratedTable) {
  std::set<std::string> names;
  std::istringstream table(ReadFile(kSource / "tools/content/lists/objects.txt"));
  std::string line;
  const std::regex plain("[a-z][a-z' -]*[a-z]");
  while (std::getline(table, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::string name = line.substr(line.rfind('\t') + 1);
    EXPECT_TRUE(std::regex_match(name, plain)) << "not a plain lower-case name: " << name;
    EXPECT_TRUE(names.insert(name).second) << "two objects named " << name;
  }
  ASSERT_GT(names.size(), 150u);
  TStringTable strings;
  ASSERT_TRUE(strings.Load("strings.xml"));
  int described = 0;
  const std::regex element("<element id=\"([^\"]+)\"[^>]*search_by=\"(description|both)\"");
  for (int level = 1; level <= 40; ++level) {
    std::string xml = ReadFile(kAssets / "scenes" / std::to_string(level) / "scene.xml");
    for (std::sregex_iterator it(xml.begin(), xml.end(), element), end; it != end; ++it) {
      std::string label = strings.GetString(TString((*it)[1].str().c_str())).CStr();
      EXPECT_TRUE(names.count(label)) << "level " << level << ": " << (*it)[1] << " reads \"" << label << "\"";
      ++described;
    }
  }
  EXPECT_GT(described, 100);
}

}  // namespace
