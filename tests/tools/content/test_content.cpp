// ctest-labels: content slow speed
// The content build: two builds give the same bytes (and the same as the program's assets folder),
// an unchanged build does nothing, every asset name the game asks for resolves through the file
// layer, every script label is in the string table, CREDITS names every clip-art file, and every
// object's name that states a colour names the colour its picture shows.
#include <gtest/gtest.h>
#include <nettle/sha2.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/platform/file.h"
#include "core/platform/stringtable.h"
#include "tests/core/platform/filetest.h"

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

std::string Sha256(const std::string& bytes) {
  sha256_ctx ctx;
  sha256_init(&ctx);
  sha256_update(&ctx, bytes.size(), reinterpret_cast<const uint8_t*>(bytes.data()));
  uint8_t digest[SHA256_DIGEST_SIZE];
  sha256_digest(&ctx, sizeof digest, digest);
  std::string hex;
  char two[3];
  for (uint8_t b : digest) {
    std::snprintf(two, sizeof two, "%02x", b);
    hex += two;
  }
  return hex;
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

// Runs a shell command; returns what it printed (both streams), or "<failed>" and that when it
// doesn't exit with 0.
std::string RunCommand(const std::string& cmd) {
  std::string text;
  FILE* p = popen((cmd + " 2>&1").c_str(), "r");
  if (!p) return "<failed>";
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) text.append(buffer, n);
  return pclose(p) == 0 ? text : "<failed>" + text;
}

// Runs the content build into out (with the given worker option and environment in front);
// returns its output, or "<failed>" and the output.
std::string RunBuild(const fs::path& out, const std::string& only, const std::string& jobs = "--jobs 2",
                     const std::string& environment = "") {
  return RunCommand(environment + " " + std::string(LF_CONTENT_PYTHON) + " '" +
                    (kSource / "tools/content/build.py").string() + "' " + jobs + " --out '" + out.string() +
                    "' --only " + only);
}

// A fresh folder below $HOME for one test, removed at its end.
struct TempDir : filetest::TempFolder {
  TempDir() : TempFolder("content") {}
};

// One job of each kind: drawn pictures, clip art, the string table, a sound effect, a music piece
// and a part of the object library.
const char* const kSubset = "ui/buttons/medium screens/medals screens/persons/0 fx/sceneui strings "
                            "audio/sfx/efx_hint audio/music/lf_mus_sting_04_award objects/000";

TEST(ContentBuild, TwoBuildsGiveTheSameBytesAsTheProgramsAssets) {
  TempDir a, b;
  std::string first = RunBuild(a.Path(), kSubset);
  ASSERT_EQ(first.find("<failed>"), std::string::npos) << first;
  std::string second = RunBuild(b.Path(), kSubset);
  ASSERT_EQ(second.find("<failed>"), std::string::npos) << second;

  auto built = ReadManifest(a.Path() / "content-manifest.txt");
  for (const char* expected : {"buttons/medium_up.png", "medals/medal_1.png", "metamap/persons/person_1.png",
                               "sceneui/message.png", "strings.xml", "audio/sfx/efx_hint.ogg",
                               "audio/music/lf_mus_sting_04_award.ogg"})
    EXPECT_TRUE(built.count(expected)) << expected;

  auto program = ReadManifest(kAssets / "content-manifest.txt");
  for (const auto& [name, hash] : built) {
    std::string bytes = ReadFile(a.Path() / name);
    ASSERT_FALSE(bytes.empty()) << name;
    EXPECT_EQ(Sha256(bytes), hash) << name;
    EXPECT_TRUE(bytes == ReadFile(b.Path() / name)) << name << " differs between two builds";
    EXPECT_EQ(program[name], hash) << name << " differs from the program's assets folder";
  }
}

// The lines of a build's output that start with the prefix.
std::vector<std::string> LinesStarting(const std::string& text, const std::string& prefix) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(prefix, 0) == 0) lines.push_back(line);
  return lines;
}

TEST(ContentBuild, AnUnchangedBuildDoesNothingAndAChangedInputRebuildsOnlyItsJob) {
  TempDir a;
  std::string first = RunBuild(a.Path(), "ui/buttons ui/arrow");
  ASSERT_EQ(LinesStarting(first, "content:"), std::vector<std::string>{"content: building 9 of 9 jobs, 2 at a time"})
      << first;
  EXPECT_EQ(RunBuild(a.Path(), "ui/buttons ui/arrow"), "");
  fs::remove(a.Path() / "buttons/arrow.png");
  EXPECT_EQ(RunBuild(a.Path(), "ui/buttons ui/arrow"),
            "content: building 1 of 9 jobs, 2 at a time\n[1/1] content ui/arrow\n");
  EXPECT_TRUE(fs::exists(a.Path() / "buttons/arrow.png"));
}

// Without --jobs the step takes the build's parallel level, and counts jobs done of all as it goes.
TEST(ContentBuild, FollowsTheBuildsParallelLevelAndReportsProgress) {
  struct Case {
    const char* environment;
    std::string workers;
  };
  const std::string processors = std::to_string(std::thread::hardware_concurrency());
  for (const Case& c : {Case{"CMAKE_BUILD_PARALLEL_LEVEL=1", "1"}, Case{"CMAKE_BUILD_PARALLEL_LEVEL=3", "3"},
                        Case{"env -u CMAKE_BUILD_PARALLEL_LEVEL", processors},
                        Case{"CMAKE_BUILD_PARALLEL_LEVEL=many", processors}}) {
    TempDir a;
    std::string out = RunBuild(a.Path(), "ui/buttons/medium ui/arrow", "", c.environment);
    EXPECT_EQ(LinesStarting(out, "content:"),
              std::vector<std::string>{"content: building 2 of 2 jobs, " + c.workers + " at a time"})
        << c.environment << "\n" << out;
    auto progress = LinesStarting(out, "[");
    ASSERT_EQ(progress.size(), 2u) << out;
    EXPECT_EQ(progress[0].rfind("[1/2] content ui/", 0), 0u) << progress[0];
    EXPECT_EQ(progress[1].rfind("[2/2] content ui/", 0), 0u) << progress[1];
  }
}

// The texts between double quotes on one line, each with the position after its closing quote.
std::vector<std::pair<std::string, size_t>> Quoted(const std::string& text) {
  std::vector<std::pair<std::string, size_t>> out;
  for (size_t open = text.find('"'); open != std::string::npos; open = text.find('"', open)) {
    size_t close = text.find_first_of("\"\n", open + 1);
    if (close == std::string::npos) break;
    if (text[close] == '"') out.emplace_back(text.substr(open + 1, close - open - 1), open);
    open = close + 1;
  }
  return out;
}

// Names quoted in the game's code and scripts that lie in a content folder.
std::set<std::string> AskedNames() {
  static const char* const kFolders[] = {"backgrounds/", "buttons/", "cursor/", "mainmenu/", "metamap/",
                                         "comics/", "fx/", "sceneui/", "scenefx/", "audio/", "medals/",
                                         "skins/", "characters/", "objects/", "puzzles/"};
  std::set<std::string> names;
  std::istringstream list(ReadFile(kSource / "tools/content/lists/names.txt"));
  std::string line;
  while (std::getline(list, line))
    if (!line.empty() && line[0] != '#') names.insert(line);
  for (const char* root : {"game", "assets"}) {
    for (const auto& entry : fs::recursive_directory_iterator(kSource / root)) {
      std::string ext = entry.path().extension().string();
      if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h" && ext != ".lua" && ext != ".xml")) continue;
      for (const auto& [name, at] : Quoted(ReadFile(entry.path()))) {
        bool inFolder = false;
        for (const char* folder : kFolders) inFolder = inFolder || name.rfind(folder, 0) == 0;
        // Names built at run time ('%' formats) and folders (ending in '/') are not asset names.
        if (inFolder && name.size() > name.find('/') + 1 && name.find('%') == std::string::npos &&
            name.back() != '/' && name.find('<') == std::string::npos)
          names.insert(name.substr(0, name.find('?')));
      }
    }
  }
  return names;
}

// Whether the quote at position at is the value of "label = ..." or the second argument of SetLabel.
bool IsLabelValue(const std::string& text, size_t at) {
  size_t p = text.find_last_not_of(" \t", at == 0 ? 0 : at - 1);
  if (p == std::string::npos) return false;
  if (text[p] == '=') {
    size_t end = text.find_last_not_of(" \t", p - 1);
    return end != std::string::npos && end >= 4 && text.compare(end - 4, 5, "label") == 0;
  }
  if (text[p] != ',') return false;
  size_t call = text.rfind("SetLabel", p);
  return call != std::string::npos && text.find_first_of(",)\n", text.find('(', call) + 1) == p;
}

class ContentCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearFileSystem();
    SetRootFolder(TString(kAssets.parent_path().c_str()));
    ScanAssetFolder("assets", "");
  }
  void TearDown() override { ClearFileSystem(); }
};

TEST_F(ContentCheck, EveryNameTheGameAsksForResolves) {
  auto names = AskedNames();
  EXPECT_GT(names.size(), 30u);
  for (const auto& name : names) {
    bool found = FileExists(TString(name.c_str()));
    for (const char* ext : {".xml", ".anm", ".jpg", ".jp2", ".png", ".spx", ".ogg", ".mesh", ".lua"})
      found = found || FileExists(TString((name + ext).c_str()));
    EXPECT_TRUE(found) << name << " is asked for but not in the assets";
  }
}

TEST_F(ContentCheck, EveryScriptLabelIsInTheStringTable) {
  TStringTable table;
  ASSERT_TRUE(table.Load("strings.xml"));
  EXPECT_STREQ(table.GetString("comic_chapter1_page1_1").CStr(), "Earlier that morning in Lumenvale...");
  for (const auto& entry : fs::recursive_directory_iterator(kSource / "assets")) {
    if (!entry.is_regular_file() || entry.path().extension() != ".lua") continue;
    std::string text = ReadFile(entry.path());
    for (const auto& [key, at] : Quoted(text)) {
      // A label ending in '_' is a prefix the script completes at run time (a family or level name).
      if (!IsLabelValue(text, at) || key.empty() || key[0] == '#' || key.back() == '_' ||
          key.find_first_not_of("0123456789.") == std::string::npos)
        continue;
      EXPECT_STRNE(table.GetString(TString(key.c_str())).CStr(), "#####")
          << entry.path() << " uses the label " << key;
    }
  }
}

TEST(ContentCredits, NameEveryClipArtFileWithItsLicence) {
  std::string credits = ReadFile(kAssets / "CREDITS");
  EXPECT_NE(credits.find("Package: openclipart-svg"), std::string::npos);
  EXPECT_NE(credits.find("Public Domain Dedication"), std::string::npos);
  EXPECT_NE(credits.find("Package: fluid-soundfont-gm"), std::string::npos);
  EXPECT_NE(credits.find("Package: fonts-comic-neue"), std::string::npos);
  for (const char* list : {"characters.txt", "persons.txt", "objects.txt"}) {
    std::istringstream text(ReadFile(kSource / "tools/content/lists" / list));
    std::string field;
    int count = 0;
    while (std::getline(text, field, '\n')) {
      if (field.empty() || field[0] == '#') continue;
      std::istringstream row(field);
      while (std::getline(row, field, '\t')) {
        if (field.size() < 5 || field.compare(field.size() - 4, 4, ".svg") != 0) continue;
        ++count;
        EXPECT_NE(credits.find("/usr/share/openclipart/svg/" + field), std::string::npos) << field;
      }
    }
    EXPECT_GT(count, 2) << list;
  }
}

// A library name that states a colour names the colour its picture shows: the picture's solid
// pixels (its outline's band left out) sorted into kinds by hue, saturation and value; a chromatic
// word must be the most common chromatic kind of a picture with some colour to it, black, white, grey
// and silver the most common kind of all. Prints "mismatch NUM NAME: shows KIND" and "checked N".
const char kNameColours[] = R"PY(import os, sys
import numpy as np
from PIL import Image, ImageFilter
WORDS = {"red": {"red"}, "orange": {"orange"}, "yellow": {"yellow"}, "green": {"green"}, "blue": {"blue"},
         "purple": {"purple"}, "pink": {"pink"}, "brown": {"brown"}, "gold": {"yellow", "orange", "brown"},
         "black": {"black"}, "white": {"white"}, "grey": {"grey"}, "silver": {"grey", "white"}}
CHROMATIC = {"red", "orange", "yellow", "green", "blue", "purple", "pink", "brown"}
THINGS = {"orange", "orange juice"}    # names where the word is the thing
HUES = [("red", 0, 15), ("orange", 15, 40), ("yellow", 40, 70), ("green", 70, 165), ("blue", 165, 255),
        ("purple", 255, 320), ("red", 320, 361)]

def kinds(path):
    img = Image.open(path).convert("RGBA")
    solid = img.getchannel("A").point(lambda a: 255 if a > 200 else 0).filter(ImageFilter.MinFilter(7))
    rgb = np.asarray(img, np.float32)[..., :3][np.asarray(solid) > 0] / 255
    v, low = rgb.max(1), rgb.min(1)
    s = (v - low) / np.maximum(v, 1e-6)
    d = np.maximum(v - low, 1e-6)
    r, g, b = rgb.T
    h = np.where(v == r, (g - b) / d % 6, np.where(v == g, (b - r) / d + 2, (r - g) / d + 4)) * 60
    kind = np.full(len(rgb), "", object)
    grey = s < 0.2
    kind[grey] = np.where(v[grey] < 0.25, "black", np.where(v[grey] < 0.8, "grey", "white"))
    c = ~grey & (v >= 0.2)
    kind[~grey & (v < 0.2)] = "black"
    for name, lo, hi in HUES:
        kind[c & (h >= lo) & (h < hi)] = name
    kind[c & (h >= 15) & (h < 50) & (v < 0.75)] = "brown"
    reddish = (h >= 320) | (h < 15)
    kind[c & reddish & (((s < 0.55) & (v >= 0.75)) | ((h >= 320) & (h < 357) & (s < 0.85) & (v >= 0.5)))] = "pink"
    names, counts = np.unique(kind, return_counts=True)
    return dict(zip(names, counts)), len(rgb)

checked = 0
for line in open(sys.argv[1], encoding="utf-8"):
    if not line.strip() or line.startswith("#"):
        continue
    row = line.rstrip("\n").split("\t")
    num, name = row[0], row[-1]
    words = [w for w in name.replace("-", " ").split() if w in WORDS]
    if not words or name in THINGS:
        continue
    checked += 1
    counts, total = kinds(os.path.join(sys.argv[2], "objects", num + ".png"))
    word = words[0]
    if WORDS[word] & CHROMATIC:
        chroma = {k: n for k, n in counts.items() if k in CHROMATIC}
        top = max(chroma, key=chroma.get) if sum(chroma.values()) >= 0.15 * total else "no colour"
    else:
        top = max(counts, key=counts.get)
    if top not in WORDS[word]:
        print("mismatch %s %s: shows %s" % (num, name, top))
print("checked", checked)
)PY";

std::string CheckNameColours(const fs::path& dir, const fs::path& list, const fs::path& assets) {
  std::ofstream(dir / "namecolours.py") << kNameColours;
  return RunCommand(std::string(LF_CONTENT_PYTHON) + " '" + (dir / "namecolours.py").string() + "' '" +
                    list.string() + "' '" + assets.string() + "'");
}

TEST(ContentLibrary, EveryNameThatStatesAColourShowsIt) {
  TempDir dir;
  std::string out = CheckNameColours(dir.Path(), kSource / "tools/content/lists/objects.txt", kAssets);
  EXPECT_EQ(out.find("mismatch"), std::string::npos) << out;
  size_t at = out.find("checked ");
  ASSERT_NE(at, std::string::npos) << out;
  EXPECT_GT(std::stoi(out.substr(at + 8)), 60) << out;
}

// Planted pictures under names: the white dog as built, and tinted pink as random colouring once
// drew it; the red balloon named red and named blue; the black cat named grey.
TEST(ContentLibrary, ANameWhoseColourThePictureDoesNotShowIsFound) {
  TempDir dir;
  fs::create_directories(dir.Path() / "objects");
  std::ofstream(dir.Path() / "plant.py") << R"PY(import sys
import numpy as np
from PIL import Image
src, out = sys.argv[1], sys.argv[2]
def copy(num, to):
    Image.open(src + "/objects/" + num + ".png").save(out + "/objects/" + to + ".png")
copy("0337", "0001")
a = np.asarray(Image.open(src + "/objects/0337.png").convert("RGBA"), np.float32)
lum = a[..., :3].mean(axis=2, keepdims=True) / 255
tinted = np.concatenate([lum * np.array([202, 108, 134], np.float32), a[..., 3:]], axis=2)
Image.fromarray((tinted + 0.5).astype(np.uint8), "RGBA").save(out + "/objects/0002.png")
copy("0155", "0003")
copy("0155", "0004")
copy("0064", "0005")
)PY";
  std::string planted = RunCommand(std::string(LF_CONTENT_PYTHON) + " '" + (dir.Path() / "plant.py").string() +
                                   "' '" + kAssets.string() + "' '" + dir.Path().string() + "'");
  ASSERT_EQ(planted, "");
  std::ofstream(dir.Path() / "objects.txt") << "# planted\n"
                                               "0001\tH\tdog\tx.svg\twhite dog\n"
                                               "0002\tH\tdog\tx.svg\twhite dog\n"
                                               "0003\tP\tballoon\tx.svg\tred balloon\n"
                                               "0004\tP\tballoon\tx.svg\tblue balloon\n"
                                               "0005\tH\tcat\tx.svg\tgrey cat\n";
  std::string out = CheckNameColours(dir.Path(), dir.Path() / "objects.txt", dir.Path());
  EXPECT_EQ(out,
            "mismatch 0002 white dog: shows pink\n"
            "mismatch 0004 blue balloon: shows red\n"
            "mismatch 0005 grey cat: shows black\n"
            "checked 5\n");
}

}  // namespace
