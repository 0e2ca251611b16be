// ctest-labels: pixel scene
// Scene files: the cache, step-by-step loading and its progress, containers with their
// decorations and special items, elements with their cards, and the effect slot.
#include "core/platform/log.h"
#include "core/render/texture.h"
#include "game/scenes/sceneeffect.h"
#include "tests/game/scenes/scene_fixture.h"

namespace {

using scenetest::SceneTest;

// Loads small scene files written by the tests themselves and checks what the loader built from
// them. Some tests call LoadStep by hand to watch progress, failure and the cache, while the rest
// go through the fixture's Load and inspect the containers, sprites, cards and lists of the
// result. Pictures, strings, found flags and effect creators are set up before the load, because
// they decide what gets built. Scenes are cached by level number, so a test that loads one level
// repeatedly with different content clears the cache in between.
class SceneLoad : public SceneTest {};

// Reads the progress after each step, so entry 0 is the value once the first step has run. It
// doesn't stop at the end of loading, which lets a caller check that further steps change nothing.
std::vector<float> Progresses(TScene& scene, int calls) {
  std::vector<float> out;
  for (int i = 0; i < calls; ++i) {
    scene.LoadStep();
    out.push_back(scene.GetLoadProgress());
  }
  return out;
}

TEST_F(SceneLoad, ProgressCountsEveryChildOfTheSceneAndEndsAtOne) {
  AddFile("scenes/3/scene.xml", "<scene><container/><container/><container/></scene>");
  std::shared_ptr<TScene> scene = TScene::Get(3);
  std::vector<float> p = Progresses(*scene, 6);
  // The first step gives 0.1, the children share the next 0.85 and a closing step gives 1. With
  // three children each adds 0.28333: 0.1, 0.38333, 0.66667, 0.95, then 1. The sixth call comes
  // after loading has ended and must stay at 1.
  const float expected[] = {0.1f, 0.38333f, 0.66667f, 0.95f, 1, 1};
  for (size_t i = 0; i < 6; ++i) EXPECT_NEAR(p[i], expected[i], 1e-4) << i;
  EXPECT_EQ(scene->GetContainers().size(), 3u);
  EXPECT_EQ(scene->GetChildren().size(), 3u);

  // Children that are not containers take their step and count; none at all is no division by 0.
  const struct {
    // An empty progress list means the exact values aren't compared for that case; its container
    // count and the 0.95 ceiling still are.
    const char* xml;
    std::vector<float> progress;
    size_t containers;
  } cases[] = {
      {"<scene/>", {0.1f, 1}, 0},
      {"<scene><note/></scene>", {0.1f, 0.95f, 1}, 0},
      {"<scene><container/><other/><container/><!-- a comment --></scene>", {}, 2},
  };
  for (const auto& c : cases) {
    // Without this, Get(4) would hand back the scene already loaded for the previous case and the
    // new file would go unread.
    TScene::ClearCache();
    AddFile("scenes/4/scene.xml", c.xml);
    std::shared_ptr<TScene> other = TScene::Get(4);
    std::vector<float> got;
    // The comma expression takes the step first and then stores the progress, so the last entry is
    // the value of the step that finished the load. The limit of 20 turns a load that never ends
    // into a failed check instead of a hang.
    for (int i = 0; i < 20 && !other->IsLoaded(); ++i) got.push_back((other->LoadStep(), other->GetLoadProgress()));
    EXPECT_TRUE(other->IsLoaded()) << c.xml;
    EXPECT_FALSE(other->HasLoadFailed()) << c.xml;
    EXPECT_EQ(other->GetContainers().size(), c.containers) << c.xml;
    if (!c.progress.empty()) {
      // An assertion rather than an expectation, since the loop below indexes both lists by the
      // same i.
      ASSERT_EQ(got.size(), c.progress.size()) << c.xml;
      for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.progress[i], 1e-5) << c.xml;
    }
    // The last entry is left out because it is the finishing 1. Before it, progress may not pass
    // 0.95, so a caller can't take an unfinished scene for a complete one.
    for (size_t i = 0; i + 1 < got.size(); ++i) EXPECT_LE(got[i], 0.95f + 1e-6) << c.xml;
  }
}

TEST_F(SceneLoad, AMissingOrEmptySceneFileFailsWithALogLine) {
  for (const char* xml : {"", "<notscene><container/></notscene>"}) {
    TScene::ClearCache();
    // The empty string stands for no file at all, and the other text for a file with the wrong
    // root element. The missing file has to be tried first: both cases use level 9, and nothing in
    // the loop removes the file once it is added.
    if (*xml) AddFile("scenes/9/scene.xml", xml);
    // A new capture for each case, so the count of one line below covers this scene's load alone.
    TLogCapture log;
    std::shared_ptr<TScene> scene = TScene::Get(9);
    scene->LoadStep();
    EXPECT_TRUE(scene->HasLoadFailed()) << xml;
    // A failed scene also counts as loaded, with progress 1. A loop that steps until IsLoaded
    // therefore ends on failure too, and has to ask HasLoadFailed to tell the two apart.
    EXPECT_TRUE(scene->IsLoaded()) << xml;
    EXPECT_EQ(scene->GetLoadProgress(), 1.0f);
    ASSERT_EQ(log.Lines().size(), 1u) << xml;
    EXPECT_NE(log.Lines()[0].find("scenes/9/scene.xml"), std::string::npos);
  }
}

TEST_F(SceneLoad, TheFirstStepKeepsOnlyItsOwnSceneInTheCache) {
  std::shared_ptr<TScene> six = scenetest::SceneTest::Load(6, "<scene/>");
  std::weak_ptr<TScene> weakSix = six;
  // Drops the test's own reference, leaving the weak pointer to show whether the cache's release
  // really destroys the scene.
  six.reset();
  AddFile("scenes/7/scene.xml", "<scene/>");
  std::shared_ptr<TScene> seven = TScene::Get(7);
  // Asking for scene 7 doesn't push scene 6 out yet; that happens in scene 7's first LoadStep.
  EXPECT_NE(TScene::Find(6), nullptr);
  seven->LoadStep();
  EXPECT_EQ(TScene::Find(6), nullptr);
  EXPECT_TRUE(weakSix.expired());
  EXPECT_EQ(TScene::Find(7), seven);
  EXPECT_EQ(TScene::Get(7), seven);
}

TEST_F(SceneLoad, StarsFoundBeforeAreLeftOutAndTheRestKeepTheirSlots) {
  // The star numbers passed here count from 0, like the slots: 1 and 3 mark the second and fourth
  // star in the file as found.
  mSettings->SetStarFound(3, 1, true);
  mSettings->SetStarFound(3, 3, true);
  std::string stars[2];  // numbered across both containers
  for (int i = 0; i < 7; ++i) {
    AddPicture("scenes/3/star" + std::to_string(i), 10, 10);
    // Stars 0 to 2 go into the first container and 3 to 6 into the second. If numbering restarted
    // in each container, star4 would land in slot 1 instead of slot 4.
    stars[i < 3 ? 0 : 1] += "<star id=\"star" + std::to_string(i) + "\" xpos=\"" + std::to_string(10 * i) + "\" ypos=\"0\"/>";
  }
  TLogCapture log;
  std::shared_ptr<TScene> scene =
      Load(3, "<scene><container>" + stars[0] + "</container><container>" + stars[1] + "</container></scene>");
  // The file's stars 1, 3 and 5 (the first, third and fifth) in slots 0, 2 and 4.
  const float x[5] = {5, -1, 25, -1, 45};
  // A found star still uses up its number, so its slot stays null and later stars don't move down.
  // The expected x is the picture's centre: star2 is placed at 20 and is 10 wide, which gives 25.
  for (int n = 0; n < 5; ++n) {
    if (x[n] < 0) {
      EXPECT_EQ(scene->GetStar(n), nullptr) << n;
    } else {
      ASSERT_NE(scene->GetStar(n), nullptr) << n;
      EXPECT_EQ(scene->GetStar(n)->mSpec.mTransform.m[2][0], x[n]) << n;
    }
  }
  // The sixth and seventh build nothing and log once.
  size_t built = 0;
  for (const auto& container : scene->GetContainers()) built += container->GetChildren().size();
  // Seven stars in the file, less two found before and two beyond the five slots.
  EXPECT_EQ(built, 3u);
  int lines = 0;
  for (const std::string& line : log.Lines()) lines += line.find("stars") != std::string::npos;
  EXPECT_EQ(lines, 1);
}

TEST_F(SceneLoad, FoundSpecialItemsAreNotBuiltAgain) {
  mSettings->SetMainCharacterFound(3, true);
  AddPicture("scenes/3/gaby", 10, 10);
  AddPicture("scenes/3/chapter", 10, 10);
  std::shared_ptr<TScene> scene = Load(3,
                                       "<scene><container><maincharacter id=\"gaby\" xpos=\"0\" ypos=\"0\"/>"
                                       "<chapterelement id=\"chapter\" xpos=\"0\" ypos=\"0\"/></container></scene>");
  EXPECT_EQ(scene->GetMainCharacter(), nullptr);
  EXPECT_NE(scene->GetChapterElement(), nullptr);
  // Counting the children as well shows that the found character left no sprite in the container,
  // not merely a null getter.
  EXPECT_EQ(scene->GetContainers()[0]->GetChildren().size(), 1u);
}

// A clock's position in the file is relative to its container, an element's to the whole scene.
// Both end up as the picture's centre in container coordinates, so the element has its container's
// offset subtracted. The clock at (100, 40), 64 x 32 in size, gets its centre at (100 + 32, 40 +
// 16) = (132, 56), whatever the container's offset.
TEST_F(SceneLoad, DecorationsSitInTheirContainerAndElementsByTheScene) {
  AddPicture("scenes/3/clock", 64, 32);
  AddPicture("scenes/3/in_vase", 60, 20);
  std::shared_ptr<TScene> scene = Load(3,
                                       "<scene><container xpos=\"200\" ypos=\"300\"><clock id=\"clock\" xpos=\"100\" ypos=\"40\"/>"
                                       "</container><container xpos=\"40\" ypos=\"10\">"
                                       "<element id=\"in_vase\" xpos=\"100\" ypos=\"50\" search_by=\"image\"/></container></scene>");
  ASSERT_EQ(scene->GetClocks().size(), 1u);
  const TMat3& clock = scene->GetClocks()[0]->mSpec.mTransform;
  EXPECT_EQ(clock.m[2][0], 132);
  EXPECT_EQ(clock.m[2][1], 56);
  TRect bounds;
  // Passing the container's spec as the parent adds its offset (200, 300), which turns the clock's
  // local box into screen coordinates.
  scene->GetClocks()[0]->GetBounds(bounds, scene->GetContainers()[0]->mSpec, 0);
  EXPECT_EQ(bounds, TRect(300, 340, 364, 372));  // centre (332, 356) on the screen
  ASSERT_EQ(scene->GetAllElements().size(), 1u);
  const TMat3& vase = scene->GetAllElements()[0]->mSpec.mTransform;
  EXPECT_EQ(vase.m[2][0], 90);  // 100 + 30 - 40: 130 on the scene
  EXPECT_EQ(vase.m[2][1], 50);  // 50 + 10 - 10
}

// An end element gets an image card whatever its search_by says, and a description card only if
// that is asked for. Other elements get just the cards they name; "silhouette" isn't a search_by
// value that gives one, as outlines are chosen by image_type. An element without a card is still
// built and drawn, but is not registered for searching.
TEST_F(SceneLoad, SearchByAndEndElementChooseTheCardsAndTheLists) {
  const struct {
    const char* searchBy;
    bool end;
    bool image, description, registered;
  } cases[] = {
      {"image", false, true, false, true},        {"description", false, false, true, true},
      {"both", false, true, true, true},          {"silhouette", false, false, false, false},
      {"", false, false, false, false},           {"image", true, true, false, true},
      {"description", true, true, true, true},    {"silhouette", true, true, false, true},
  };
  AddPicture("sceneui/plaque_background", 120, 40);
  for (const auto& c : cases) {
    TScene::ClearCache();
    std::string extra = std::string("search_by=\"") + c.searchBy + "\"" + (c.end ? " end_element=\"true\"" : "");
    std::shared_ptr<TScene> scene = Load(3, "<scene><container>" + Element("in_x", 3, 0, 0, extra) + "</container></scene>");
    std::string what = std::string(c.searchBy) + (c.end ? " end" : "");
    ASSERT_EQ(scene->GetAllElements().size(), c.registered ? 1u : 0u) << what;
    // Taken from the container's children, because an element without cards is missing from
    // GetAllElements.
    auto* element = static_cast<TSceneElement*>(scene->GetContainers()[0]->GetChildren().front().get());
    EXPECT_EQ(element->HasImageCard(), c.image) << what;
    EXPECT_EQ(element->HasDescriptionCard(), c.description) << what;
    EXPECT_EQ(scene->GetCategory(0).size(), c.image ? 1u : 0u) << what;
    EXPECT_EQ(scene->GetCategory(1).size(), c.description ? 1u : 0u) << what;
    EXPECT_EQ(scene->GetEndElements().size(), c.end ? 1u : 0u) << what;
    element->SetSearchMode(TSceneElement::kByDescription);
    EXPECT_EQ(element->GetCardTexture() != nullptr, c.description) << what;
    // In mode 2 there is no card texture, even for an element that has both cards.
    element->SetSearchMode(2);
    EXPECT_EQ(element->GetCardTexture(), nullptr) << what;
  }
  // Hard and silhouette elements go to their own lists.
  TScene::ClearCache();
  std::shared_ptr<TScene> scene =
      Load(3, "<scene><container>" + Element("sn_a", 3, 0, 0, "search_by=\"image\" image_type=\"silhouette\"") +
                  Element("in_b", 3, 0, 0, "search_by=\"both\" difficulty=\"hard\"") + "</container></scene>");
  EXPECT_EQ(Ids(scene->GetCategory(2)), std::vector<std::string>{"sn_a"});
  EXPECT_EQ(Ids(scene->GetCategory(3)), std::vector<std::string>{"in_b"});
  // A hard element searched for by both ways is entered in both hard lists, 3 and 4.
  EXPECT_EQ(Ids(scene->GetCategory(4)), std::vector<std::string>{"in_b"});
}

TEST_F(SceneLoad, AShortDescriptionKeepsItsSizeOnItsCard) {
  AddPicture("sceneui/plaque_background", 120, 40);
  AddStrings(Row("in_short", "Cup"));
  std::shared_ptr<TScene> scene =
      Load(3, "<scene><container>" + Element("in_short", 3, 0, 0, "search_by=\"description\"") + "</container></scene>");
  ASSERT_EQ(scene->GetAllElements().size(), 1u);
  // 20 is the size a description keeps when it needs no shrinking. The card itself takes the size
  // of the plaque picture, 120 x 40.
  EXPECT_EQ(scene->GetAllElements()[0]->GetDescriptionSize(), 20);
  scene->GetAllElements()[0]->SetSearchMode(TSceneElement::kByDescription);
  std::shared_ptr<TTexture> card = scene->GetAllElements()[0]->GetCardTexture();
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->GetWidth(), 120);
  EXPECT_EQ(card->GetHeight(), 40);
}

TEST_F(SceneLoad, ALongWordShrinksItsDescriptionRatherThanBreakingWhereShortWordsWrap) {
  AddPicture("sceneui/plaque_background", 120, 40);
  // Both texts hold the same fifteen letters, so the difference in size comes from where the lines
  // may break.
  AddStrings(Row("in_words", "Cup cup cup cup cup") + Row("in_word", "Cupcupcupcupcup"));
  std::shared_ptr<TScene> scene =
      Load(3, "<scene><container>" + Element("in_words", 3, 0, 0, "search_by=\"description\"") +
                  Element("in_word", 3, 0, 0, "search_by=\"description\"") + "</container></scene>");
  ASSERT_EQ(scene->GetAllElements().size(), 2u);
  int words = 0, word = 0;
  // The conditional picks which of the two variables is assigned, so the result doesn't depend on
  // the order of the elements.
  for (const auto& element : scene->GetAllElements())
    (element->GetId() == "in_words" ? words : word) = element->GetDescriptionSize();
  // The short words wrap onto more lines near full size; the same letters as one word must shrink
  // until the word fits a line.
  EXPECT_GE(words, 18);
  EXPECT_LT(word, words - 3);
  EXPECT_GE(word, TSceneElement::kMinDescriptionSize);
}

TEST_F(SceneLoad, ADescriptionThatCantFitStopsShrinkingAtTheSmallestSize) {
  // A card narrower than 22 pixels: no width is below w - 21, so only the floor ends the loop.
  AddPicture("sceneui/plaque_background", 20, 40);
  AddStrings(Row("in_short", "Cup"));
  std::shared_ptr<TScene> scene =
      Load(3, "<scene><container>" + Element("in_short", 3, 0, 0, "search_by=\"description\"") + "</container></scene>");
  ASSERT_EQ(scene->GetAllElements().size(), 1u);
  EXPECT_EQ(scene->GetAllElements()[0]->GetDescriptionSize(), TSceneElement::kMinDescriptionSize);
}

// An effect that writes down what its container asks of it.
std::vector<std::string> gEffectCalls;
// Each call is logged as the name plus a word, in one list shared by all probes, so the tests can
// check the order across containers as well as the calls themselves. The list has to be cleared
// before each phase that is compared.
class TProbeEffect : public TSceneEffect {
 public:
  TProbeEffect(const std::shared_ptr<TSceneContainer>& container, std::string name, bool takes)
      : TSceneEffect(container), mName(std::move(name)), mTakes(takes) {}
  void Update() override { gEffectCalls.push_back(mName + " update"); }
  void Reset() override { gEffectCalls.push_back(mName + " reset"); }
  // The result decides whether the scene goes on to ask the next container: false passes the press
  // on, true ends the search.
  bool OnClick(const TVec2&) override {
    gEffectCalls.push_back(mName + " click");
    return mTakes;
  }
  void OnActivate() override { gEffectCalls.push_back(mName + " on"); }
  void OnDeactivate() override { gEffectCalls.push_back(mName + " off"); }

 private:
  std::string mName;
  bool mTakes;
};

TEST_F(SceneLoad, ContainersDriveTheirEffects) {
  // Creators are shared by the whole program, so the real one is kept and put back at the end for
  // the tests that follow. The probe has to be in place before Load, which is when the effects are
  // created.
  TSceneEffectCreator boat = GetSceneEffectCreator("boat");
  ASSERT_TRUE(SetSceneEffectCreator("boat", [](const TXmlNode& node, const std::shared_ptr<TSceneContainer>& c) {
    return std::shared_ptr<TSceneEffect>(
        new TProbeEffect(c, node.GetAttribute("name").CStr(), node.GetAttribute("takes") == TString("yes")));
  }));
  gEffectCalls.clear();
  std::shared_ptr<TScene> scene = Load(3,
                                       "<scene><container effect=\"boat\" name=\"a\" always_on=\"yes\"/>"
                                       "<container effect=\"boat\" name=\"b\" always_on=\"true\" takes=\"yes\"/>"
                                       "<container effect=\"boat\" name=\"c\" takes=\"yes\"/>"
                                       "<container effect=\"nothing\"/><container/></scene>");
  ASSERT_EQ(scene->GetContainers().size(), 5u);
  EXPECT_FALSE(scene->GetContainers()[0]->GetEffect()->IsAlwaysOn());  // only "true" is true
  EXPECT_TRUE(scene->GetContainers()[1]->GetEffect()->IsAlwaysOn());
  // An effect name with no creator leaves the container without an effect, just like a container
  // that names none.
  EXPECT_EQ(scene->GetContainers()[3]->GetEffect(), nullptr);
  EXPECT_EQ(scene->GetContainers()[4]->GetEffect(), nullptr);

  // The first container whose effect takes the press ends the search.
  gEffectCalls.clear();
  EXPECT_TRUE(scene->HandleEffectClick(5, 5));
  // Probe c would take the press too, but is never asked because b comes first.
  EXPECT_EQ(gEffectCalls, (std::vector<std::string>{"a click", "b click"}));

  // A stop suspends all but the always-on; a second stop changes nothing; the end resumes.
  gEffectCalls.clear();
  scene->StopDistracters();
  scene->StopDistracters();
  EXPECT_EQ(gEffectCalls, (std::vector<std::string>{"a off", "c off"}));
  // The second stop sends no further calls but still adds its time: 6000 steps each, 12000
  // together.
  EXPECT_EQ(scene->GetDistracterCountdown(), 12000);

  // A reset while inactive: Reset first, then OnActivate.
  gEffectCalls.clear();
  // Resetting a container whose effect is suspended makes the effect active again at once, though
  // the scene's countdown is still running.
  scene->GetContainers()[0]->Reset();
  EXPECT_EQ(gEffectCalls, (std::vector<std::string>{"a reset", "a on"}));
  SetSceneEffectCreator("boat", boat);
}

}  // namespace
