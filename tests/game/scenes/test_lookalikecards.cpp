// ctest-labels: lookalike scene
// Every level's cards drawn as the game draws them (its own composition of the search list: eight shown,
// the rest queued), on the built scenes, over many seeds: no card shows while a thing a player takes for
// its object (the content rules' look-alikes: its group, what a word card's words cover, the library
// pictures alike by look or by outline, lists/alike.txt) stands in the scene off the shown cards,
// searchable or not.
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "core/platform/log.h"
#include "tests/game/scenes/scene_fixture.h"

namespace {

using scenetest::SceneTest;

constexpr int kSeedsPerLevel = 300;

std::string Output(const std::string& cmd) {
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
  pclose(p);
  return out;
}

// The content rules' look-alikes in each built scene, an independent reading of the scene files and the
// library: "LEVEL CARD OTHER" where OTHER passes for CARD's object. (The scene plan and the validator
// keep them out; this finds them wherever the cards may show.)
constexpr const char* kLookalikes = R"PY(
import re, sys
import xml.etree.ElementTree as ET
sys.path.insert(0, sys.argv[1] + "/tools/content")
from cb import scenerules as R
lib = R.library()
for level in range(1, 41):
    root = ET.parse("%s/scenes/%d/scene.xml" % (sys.argv[2], level)).getroot()
    things = [(n.get("id"), n.get("search_by", "") in ("image", "description", "both"),
               n.get("search_by", "") in ("description", "both"), n.get("image_type", "") == "silhouette")
              for n in root.iter("element")
              if re.match(r"^[a-z]{2}_\d{4}$", n.get("id", "")) and n.get("id")[3:] in lib]
    for pid, searched, words, outline in things:
        if not searched:
            continue
        obj = lib[pid[3:]]
        kinds, near = R.lookalike_kinds(obj, words), R.alike_nums(obj["num"])
        if outline:
            near = near | R.outline_nums(obj["num"])
        for oid, _, _, _ in things:
            if oid != pid and (lib[oid[3:]]["kind"] in kinds or oid[3:] in near):
                print(level, pid, oid)
)PY";

class LookalikeCards : public SceneTest {
 protected:
  // The built scene of a level, its pictures stood in for by small opaque ones (the composition reads
  // only the elements and their cards).
  std::shared_ptr<TScene> LoadBuilt(int level) {
    std::ifstream in(std::string(std::getenv("LF_BINARY_DIR")) + "/assets/scenes/" + std::to_string(level) +
                     "/scene.xml");
    std::stringstream xml;
    xml << in.rdbuf();
    const std::string text = xml.str();
    const std::regex id("id=\"([^\";]+)\"");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), id); it != std::sregex_iterator(); ++it)
      AddPicture("scenes/" + std::to_string(level) + "/" + (*it)[1].str(), 4, 4);
    SetGameState("level", TString::Format("%d", level));
    return Load(level, text);
  }
};

TEST_F(LookalikeCards, NoCardShowsWhileALookalikeOfItsObjectStandsOffTheCards) {
  const std::string out = Output(std::string(LF_CONTENT_PYTHON) + " -c '" + kLookalikes + "' '" +
                              std::getenv("LF_SOURCE_DIR") + "' '" + std::getenv("LF_BINARY_DIR") + "/assets'");
  std::map<int, std::multimap<std::string, std::string>> alike;
  std::istringstream lines(out);
  int level = 0;
  std::string card, other;
  while (lines >> level >> card >> other) alike[level].emplace(card, other);
  const char* env = std::getenv("LF_LOOKALIKE_SEED");
  const uint32_t seed = env ? uint32_t(std::strtoul(env, nullptr, 10)) : uint32_t(std::time(nullptr));
  std::printf("lookalike cards: seed %u (LF_LOOKALIKE_SEED replays it)\n", seed);
  AddPicture("sceneui/plaque_background", 120, 40);
  int plays = 0, levels = 0;
  for (int lv = 1; lv <= 40; ++lv) {
    TScene::ClearCache();
    std::shared_ptr<TScene> scene = LoadBuilt(lv);
    ASSERT_TRUE(scene->IsLoaded() && !scene->HasLoadFailed()) << "level " << lv;
    ++levels;
    for (int s = 0; s < kSeedsPerLevel; ++s) {
      mPlatform->SeedRandom(seed + uint32_t(lv * kSeedsPerLevel + s));
      scene->SetupElements(false);
      const TScene::TElementList shown = scene->GetVisibleSearchElements();
      ASSERT_FALSE(shown.empty()) << "level " << lv;
      std::set<std::string> ids;
      for (const auto& element : shown) ids.insert(element->GetId().CStr());
      for (const auto& element : shown) {
        auto [from, to] = alike[lv].equal_range(element->GetId().CStr());
        for (auto it = from; it != to; ++it)
          EXPECT_TRUE(ids.count(it->second))
              << "level " << lv << " seed " << seed + uint32_t(lv * kSeedsPerLevel + s) << ": the card of "
              << it->first << " shows while " << it->second << " stands off the cards";
      }
      ++plays;
    }
  }
  EXPECT_EQ(levels, 40);
  EXPECT_EQ(plays, 40 * kSeedsPerLevel);
}

}  // namespace
