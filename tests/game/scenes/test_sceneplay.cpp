// ctest-labels: pixel scene
// The play state: the search list from the level composition, tutorial elements, presses on
// elements and special items, quick-find medals, the scene step, the end phase and the end
// transition, the saved text and the results recorded when a scene goes.
#include <cmath>

#include "core/render/texture.h"
#include "core/script/gamestatescript.h"
#include "game/scenes/sceneanims.h"
#include "tests/game/scenes/scene_fixture.h"

namespace {

using scenetest::SceneTest;

class ScenePlay : public SceneTest {
 protected:
  // A row of elements 30 pixels apart on y 100: "in_" image, "dn_" description, "sn_" silhouette.
  std::string Elements(const std::vector<std::string>& ids, int level, int y = 100) {
    std::string xml;
    int x = 0;
    for (const std::string& id : ids) {
      std::string kind = id.substr(0, 3) == "dn_" ? "search_by=\"description\""
                         : id.substr(0, 3) == "sn_" ? "search_by=\"image\" image_type=\"silhouette\""
                                                    : "search_by=\"image\"";
      if (id.substr(0, 3) == "en_") kind = "search_by=\"image\" end_element=\"true\"";
      xml += Element(id, level, x, y, kind);
      x += 30;
    }
    return xml;
  }
  // The centre of an element on the screen.
  static TPoint Centre(const std::shared_ptr<TSceneElement>& element) {
    TRect r;
    element->GetBounds(r, element->GetParent()->mSpec, 0);
    return TPoint{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  std::shared_ptr<TSceneElement> Click(TScene& scene, const std::shared_ptr<TSceneElement>& element) {
    TPoint p = Centre(element);
    return scene.Press(p.x, p.y).found;
  }
  void NoTutorials() {
    mSettings->SetImageTutorialDone(true);
    mSettings->SetDescriptionTutorialDone(true);
    mSettings->SetSilhouetteTutorialDone(true);
  }
};

std::string Kinds(const TScene::TElementList& list) {
  std::string out;
  for (const auto& element : list) out += element->GetId().Substr(0, 1).CStr();
  return out;
}

TEST_F(ScenePlay, TheSearchListInterleavesTheCategoriesOnePerPass) {
  NoTutorials();
  SetGameState("level", "5");
  // Level 5 asks for 7 easy images, 3 descriptions and 1 silhouette.
  AddPicture("sceneui/plaque_background", 120, 40);
  std::shared_ptr<TScene> scene =
      Load(5, "<scene><container>" +
                  Elements({"in_1", "in_2", "in_3", "in_4", "in_5", "in_6", "in_7", "in_8", "dn_1", "dn_2", "dn_3",
                       "dn_4", "sn_1", "sn_2", "en_1"},
                      5) +
                  "</container></scene>");
  scene->SetupElements(false);
  EXPECT_EQ(Kinds(scene->GetSearchList()), "idsididiiii");
  for (const auto& element : scene->GetSearchList()) {
    EXPECT_TRUE(element->IsSelected());
    EXPECT_EQ(element->GetSearchMode(), element->GetId().CharAt(0) == 'd' ? 1 : 0);
  }
  EXPECT_EQ(scene->GetVisibleSearchElements().size(), 8u);
  // The developer's "all": every element of the lists, end elements never.
  scene->SetupElements(true);
  EXPECT_EQ(scene->GetSearchList().size(), 14u);
}

TEST_F(ScenePlay, APendingSearchTutorialPutsItsElementFirstAndItsOpenLessonTakesItAlone) {
  AddPicture("sceneui/plaque_background", 120, 40);
  const struct {
    int level;
    const char* id;
  } cases[] = {{1, "in_0357"}, {2, "dn_0007"}, {4, "sn_1014"}};
  for (const auto& c : cases) {
    TScene::ClearCache();
    SetGameState("level", TString::Format("%d", c.level));
    AddPicture("scenes/" + std::to_string(c.level) + "/star", 20, 20);
    std::shared_ptr<TScene> scene =
        Load(c.level, "<scene><container>" + Elements({"in_a", "in_b", "dn_a", "dn_b", "sn_a", c.id}, c.level) +
                          "<star id=\"star\" xpos=\"0\" ypos=\"300\"/></container></scene>");
    scene->SetupElements(false);
    ASSERT_FALSE(scene->GetSearchList().empty()) << c.level;
    EXPECT_EQ(scene->GetSearchList()[0]->GetId(), c.id) << c.level;
    // While the lesson is open (tutorial mode) another listed element is neither a find nor a miss,
    // the star is a miss; the tutorial element is found, and that completes its lesson.
    mSettings->SetTutorialOn(true);
    mHost.calls.clear();
    ASSERT_GT(scene->GetSearchList().size(), 2u) << c.level;
    std::shared_ptr<TSceneElement> tutorial = scene->GetSearchList()[0];
    EXPECT_EQ(scene->PendingTutorialElement(), tutorial) << c.level;
    TPoint another = Centre(scene->GetSearchList()[1]);
    EXPECT_EQ(scene->Press(another.x, another.y).on, TPressOn::kOtherObject) << c.level;
    EXPECT_EQ(mHost.calls, std::vector<std::string>{}) << c.level;
    EXPECT_EQ(scene->Press(10, 310).on, TPressOn::kNothing) << c.level;
    EXPECT_NE(scene->GetStar(0), nullptr) << c.level;
    EXPECT_EQ(mHost.calls, (std::vector<std::string>{"miss"})) << c.level;
    EXPECT_EQ(Click(*scene, tutorial), tutorial) << c.level;
    EXPECT_EQ(scene->LessonElementId(), nullptr) << c.level;
    EXPECT_EQ(scene->PendingTutorialElement(), nullptr) << c.level;
    // Nothing is held back any more.
    std::shared_ptr<TSceneElement> other = scene->GetSearchList()[0];
    EXPECT_EQ(Click(*scene, other), other) << c.level;
    mSettings->SetTutorialOn(false);
    for (int id : {2, 5, 6}) mSettings->SetTutorialDone(id, false);
  }
}

TEST_F(ScenePlay, FindsMoveElementsAndOnlyTheFirstEightCanBeFound) {
  NoTutorials();
  std::vector<std::string> ids;
  for (int i = 0; i < 10; ++i) ids.push_back("in_" + std::to_string(i));
  SetGameState("level", "19");
  std::shared_ptr<TScene> scene = Load(19, "<scene><container xpos=\"5\" ypos=\"7\">" + Elements(ids, 19) + "</container></scene>");
  scene->SetupElements(false);
  ASSERT_EQ(scene->GetSearchList().size(), 9u);  // level 19 asks for 9 easy images
  std::shared_ptr<TSceneElement> ninth = scene->GetSearchList()[8];
  EXPECT_EQ(Click(*scene, ninth), nullptr);
  std::shared_ptr<TSceneElement> first = scene->GetSearchList()[0];
  mHost.calls.clear();
  EXPECT_EQ(Click(*scene, first), first);
  EXPECT_FALSE(first->IsVisible());
  EXPECT_EQ(scene->GetFoundList(), TScene::TElementList{first});
  EXPECT_EQ(scene->GetElementsLeft(), 8);
  EXPECT_EQ(mHost.calls, std::vector<std::string>{"after find"});
  EXPECT_EQ(Click(*scene, ninth), ninth);  // now among the first eight
  // A press on a found (hidden) element finds nothing.
  EXPECT_EQ(Click(*scene, first), nullptr);
}

TEST_F(ScenePlay, ThreeFindsWithinThreeSecondsEarnTheQuickFindMedal) {
  NoTutorials();
  const struct {
    uint32_t third;  // the step of the third find; the first is at 1000
    bool medal;
  } cases[] = {{1290, true}, {1310, false}};
  for (const auto& c : cases) {
    TScene::ClearCache();
    mSettings->SetMedalShownInGame(mSettings->GetQVMedalName(7), false);
    std::shared_ptr<TScene> scene = Load(3, "<scene><container>" + Elements({"in_1", "in_2", "in_3", "in_4"}, 3) + "</container></scene>");
    scene->SetupElements(false);
    const uint32_t at[3] = {1000, 1100, c.third};
    for (uint32_t step : at) {
      mHost.steps = step;
      ASSERT_NE(Click(*scene, scene->GetSearchList()[0]), nullptr);
    }
    EXPECT_EQ(mSettings->IsMedalShownInGame(mSettings->GetQVMedalName(7)), c.medal) << c.third;
  }
  // During the viewer's first 300 steps the unsigned difference never awards it.
  TScene::ClearCache();
  mSettings->SetMedalShownInGame(mSettings->GetQVMedalName(7), false);
  std::shared_ptr<TScene> scene = Load(3, "<scene><container>" + Elements({"in_1", "in_2", "in_3"}, 3) + "</container></scene>");
  scene->SetupElements(false);
  for (uint32_t step : {10u, 20u, 30u}) {
    mHost.steps = step;
    Click(*scene, scene->GetSearchList()[0]);
  }
  EXPECT_FALSE(mSettings->IsMedalShownInGame(mSettings->GetQVMedalName(7)));
}

TEST_F(ScenePlay, SpecialItemsAreTakenBeforeElements) {
  NoTutorials();
  AddPicture("scenes/3/star", 20, 20);
  AddPicture("scenes/3/power", 20, 20);
  AddPicture("scenes/3/clock", 20, 20);
  mSettings->SetStarFound(3, 0, true);  // the file's first star is star 0, already found
  std::shared_ptr<TScene> scene =
      Load(3, "<scene><container>" + Elements({"in_1", "in_2"}, 3) +
                  "<star id=\"star\" xpos=\"0\" ypos=\"300\"/><star id=\"star\" xpos=\"100\" ypos=\"300\"/>"
                  "<powerup id=\"power\" xpos=\"200\" ypos=\"300\"/><clock id=\"clock\" xpos=\"300\" ypos=\"300\"/>"
                  "</container></scene>");
  scene->SetupElements(false);
  EXPECT_EQ(mSettings->GetStoredPowerups(), 1);  // the stars found so far
  mHost.calls.clear();
  EXPECT_EQ(scene->Press(110, 310).on, TPressOn::kSpecialItem);  // star 1
  EXPECT_EQ(scene->GetStar(1), nullptr);
  EXPECT_TRUE(mSettings->IsStarFound(3, 1));
  EXPECT_EQ(mSettings->GetStoredPowerups(), 2);
  EXPECT_EQ(mHost.calls, (std::vector<std::string>{"present star_scene to 174,675", "after find"}));
  mHost.calls.clear();
  EXPECT_EQ(scene->Press(310, 310).on, TPressOn::kSpecialItem);  // the clock: 15 s of freeze
  EXPECT_EQ(scene->GetFreeze(), 1500);
  EXPECT_EQ(mHost.calls, (std::vector<std::string>{"present clock_scene to 512,768", "after find"}));
  EXPECT_EQ(scene->Press(210, 310).on, TPressOn::kSpecialItem);  // the power-up: a distracter stop
  EXPECT_EQ(scene->GetDistracterCountdown(), 6000);
  EXPECT_FALSE(scene->GetPowerups()[0]->IsVisible());
  // A taken clock takes no press: it goes on to the elements and is a miss.
  mHost.calls.clear();
  EXPECT_EQ(scene->Press(310, 310).on, TPressOn::kNothing);
  EXPECT_EQ(mHost.calls, std::vector<std::string>{"miss"});
  EXPECT_EQ(scene->GetFreeze(), 1500);
}

TEST_F(ScenePlay, TheSceneTimeRunsFreezesAndTheCountdownResumesTheEffects) {
  NoTutorials();
  std::shared_ptr<TScene> scene = Load(3, "<scene><container>" + Elements({"in_1", "in_2"}, 3) + "</container></scene>");
  scene->SetupElements(false);
  Steps(*scene, 10);
  EXPECT_EQ(scene->GetSceneTime(), 100u);
  scene->StopDistracters();
  EXPECT_EQ(scene->CountdownText(), "1:00");
  Steps(*scene, 1);
  EXPECT_EQ(scene->CountdownText(), "0:59");
  Steps(*scene, 5000);
  scene->StopDistracters();  // 10 s left: one more minute
  EXPECT_EQ(scene->CountdownText(), "1:09");
  // In tutorial mode the scene time stands still.
  mSettings->SetTutorialOn(true);
  uint32_t before = scene->GetSceneTime();
  Steps(*scene, 10);
  EXPECT_EQ(scene->GetSceneTime(), before);
  mSettings->SetTutorialOn(false);
}

TEST_F(ScenePlay, GossipComesFromTheLevelsLabelsUpToTheFirstMissingOne) {
  AddStrings(Row("gossip_3_1", "one") + Row("gossip_3_2", "two") + Row("gossip_3_4", "four"));
  std::shared_ptr<TScene> scene = Load(3, "<scene/>");
  scene->SetupElements(false);
  std::vector<std::string> texts;
  for (const TString& text : scene->GetGossipTexts()) texts.push_back(text.CStr());
  EXPECT_EQ(texts, (std::vector<std::string>{"one", "two"}));
}

TEST_F(ScenePlay, TheLastFindOpensTheEndPhaseThenTheEndTransitionRuns) {
  NoTutorials();
  AddFile("scripts/sceneend.lua", "gSceneEnd = (gSceneEnd or 0) + 1");
  AddPicture("backgrounds/scene_transition", 64, 48);
  std::shared_ptr<TScene> scene =
      Load(3, "<scene><container>" + Elements({"in_1", "en_1"}, 3) + "</container></scene>");
  scene->SetupElements(false);
  ASSERT_EQ(Ids(scene->GetSearchList()), std::vector<std::string>{"in_1"});
  EXPECT_FALSE(scene->GetTransitionPicture()) << "the scene-clear picture isn't made while the level loads";
  mHost.calls.clear();
  Click(*scene, scene->GetSearchList()[0]);
  EXPECT_TRUE(scene->IsEndPhase());
  EXPECT_EQ(Ids(scene->GetSearchList()), std::vector<std::string>{"en_1"});
  EXPECT_EQ(Global("gSceneEnd"), "1");
  EXPECT_EQ(mHost.calls, (std::vector<std::string>{"prepare end", "cards 2", "after find"}));
  // The end element is found by its rectangle; the transition waits for the found animations.
  Steps(*scene, 50);
  std::shared_ptr<TSceneElement> last = scene->GetSearchList()[0];
  EXPECT_EQ(Click(*scene, last), last);
  EXPECT_EQ(Global("gSceneEnd"), "1");
  ASSERT_EQ(scene->GetFoundAnims().size(), 2u);
  Steps(*scene, 52);
  EXPECT_EQ(scene->GetFoundAnims().size(), 1u);  // the first find's copy went at its step 101
  Steps(*scene, 49);
  EXPECT_FALSE(scene->IsEndTransitionStarted());
  Steps(*scene, 1);  // the second find's copy goes: the transition starts in the same step
  EXPECT_TRUE(scene->GetFoundAnims().empty());
  EXPECT_EQ(scene->GetEndCounter(), 1u);
  // Never drawn here, so the end made the scene-clear picture: the transition's background.
  ASSERT_TRUE(scene->GetTransitionPicture());
  EXPECT_EQ(scene->GetTransitionPicture()->GetWidth(), 64);
  Steps(*scene, 399);
  EXPECT_FALSE(scene->IsEndTransitionDone());
  Steps(*scene, 1);
  EXPECT_TRUE(scene->IsEndTransitionDone());
}

TEST_F(ScenePlay, AFoundCopyGrowsFadesAndGoes) {
  NoTutorials();
  std::shared_ptr<TScene> scene = Load(3, "<scene><container xpos=\"10\">" + Elements({"in_1", "in_2"}, 3) + "</container></scene>");
  scene->SetupElements(false);
  Click(*scene, scene->GetSearchList()[0]);
  ASSERT_EQ(scene->GetFoundAnims().size(), 1u);
  std::shared_ptr<TSceneFoundAnim> anim = scene->GetFoundAnims().front();
  const TMat3& m = anim->GetCopy()->mSpec.mTransform;
  float x = m.m[2][0];
  EXPECT_EQ(x, 10);  // the picture's centre on the scene
  Steps(*scene, 41);  // steps 0 to 40
  EXPECT_NEAR(m.m[0][0], 2 - std::cos(3.14159265 / 4), 1e-5);
  EXPECT_EQ(anim->GetCopy()->mSpec.mAlpha, 1.0f);
  EXPECT_EQ(m.m[2][0], x);
  Steps(*scene, 40);  // to step 80
  EXPECT_NEAR(m.m[0][0], 2, 1e-5);
  EXPECT_NEAR(anim->GetCopy()->mSpec.mAlpha, 0, 1e-6);
  Steps(*scene, 20);  // to step 100: still attached
  EXPECT_FALSE(anim->IsDetached());
  EXPECT_NEAR(m.m[0][0], 1, 1e-6);
  Steps(*scene, 1);
  EXPECT_TRUE(anim->IsDetached());
}

TEST_F(ScenePlay, BubblesStackDownTheRightSideAndMoveUpWhenOneLeaves) {
  NoTutorials();
  std::shared_ptr<TScene> scene = Load(3, "<scene><container>" + Elements({"in_1"}, 3) + "</container></scene>");
  scene->SetupElements(false);
  scene->ShowGossip("a", "first");
  Steps(*scene, 100);
  scene->ShowGossip("b", "second");
  scene->ShowGossip("c", "third");
  Steps(*scene, 200);
  std::vector<float> targets;
  for (const auto& message : scene->GetMessages()) targets.push_back(message->GetTargetY());
  EXPECT_EQ(targets, (std::vector<float>{61, 183, 305}));
  Steps(*scene, 51);  // the first is past 350 steps: it leaves, the others move up
  targets.clear();
  for (const auto& message : scene->GetMessages()) targets.push_back(message->GetTargetY());
  EXPECT_EQ(targets, (std::vector<float>{-65, 61, 183}));
  Steps(*scene, 120);
  ASSERT_EQ(scene->GetMessages().size(), 2u);  // the first went above the screen and was dropped
  EXPECT_EQ(scene->GetMessages().front()->GetText(), "second");
}

// ---- The saved text ----

class SceneSave : public ScenePlay {
 protected:
  std::shared_ptr<TScene> TwoPowerupsOneClock() {
    AddPicture("sceneui/plaque_background", 120, 40);
    AddPicture("scenes/3/power", 20, 20);
    AddPicture("scenes/3/clock", 20, 20);
    return Load(3, "<scene><container>" + Elements({"in_a", "dn_b", "in_c", "in_d"}, 3) +
                       "<powerup id=\"power\" xpos=\"0\" ypos=\"300\"/><powerup id=\"power\" xpos=\"50\" ypos=\"300\"/>"
                       "<clock id=\"clock\" xpos=\"100\" ypos=\"300\"/></container></scene>");
  }
};

TEST_F(SceneSave, TheSavedTextFollowsTheFieldsAndComesBackTheSame) {
  NoTutorials();
  std::shared_ptr<TScene> scene = TwoPowerupsOneClock();
  const char* text = "2;4560;1;0;1;2;in_a;0;dn_b;1;1;in_c;";
  EXPECT_TRUE(scene->Deserialize(text));
  EXPECT_EQ(scene->Serialize(), text);
  EXPECT_EQ(scene->GetHintsUsed(), 2);
  EXPECT_EQ(scene->GetSceneTime(), 4560u);
  EXPECT_TRUE(scene->GetPowerups()[0]->IsVisible());
  EXPECT_FALSE(scene->GetPowerups()[1]->IsVisible());
  EXPECT_FALSE(scene->GetAllElements()[2]->IsVisible());  // in_c, found
  EXPECT_EQ(scene->GetAllElements()[1]->GetSearchMode(), 1);
  // A fresh play saved after a find comes back the same in a newly loaded scene.
  scene->SetupElements(false);
  Click(*scene, scene->GetSearchList()[0]);
  TString saved = scene->Serialize();
  TScene::ClearCache();
  std::shared_ptr<TScene> again = TwoPowerupsOneClock();
  EXPECT_TRUE(again->Deserialize(saved));
  EXPECT_EQ(again->Serialize(), saved);
}

// Every way in (the fields alone, the untagged saved play of an older version, the tagged one) takes
// and refuses the same texts. The texts after "Taken before by the fields' reader alone" were read
// by the fields' reader (missing numbers as 0, lists cut to the fields left, unknown ids skipped,
// any number as a special item's state) and refused by the saved play's check.
TEST_F(SceneSave, EveryWayInTakesAndRefusesTheSameTexts) {
  NoTutorials();
  std::shared_ptr<TScene> scene = TwoPowerupsOneClock();
  const struct {
    const char* text;
    const char* restored;  // the fields written after it is taken; null when refused
  } cases[] = {
      // Taken alike: the game's own form, a piece after the last ";", fields past the play, an id listed twice.
      {"2;4560;1;0;1;2;in_a;0;dn_b;1;1;in_c;", "2;4560;1;0;1;2;in_a;0;dn_b;1;1;in_c;"},
      {"0;10;1;1;1;1;in_a;0;0;trailing", "0;10;1;1;1;1;in_a;0;0;"},
      {"0;10;1;1;1;1;in_a;0;0;7;x;", "0;10;1;1;1;1;in_a;0;0;"},
      {"0;10;1;1;1;2;in_a;0;in_a;0;0;", "0;10;1;1;1;1;in_a;0;0;"},
      {"0;10;1;1;1;1;in_a;0;1;in_a;", "0;10;1;1;1;0;1;in_a;"},  // listed and found: found
      // Refused alike.
      {"", nullptr},
      {"garbage", nullptr},
      {";;;;", nullptr},
      {"1;x;", nullptr},
      {"1;2;1;1;1;-3;", nullptr},
      {"1;2;1;1;1;1;in_a;7;0;", nullptr},
      {"10001;2;1;1;1;1;in_a;0;0;", nullptr},
      {"1;99999999999;1;1;1;0;0;", nullptr},
      {"0;0;1;1;1;0;0;", nullptr},
      {"0;0;1;1;1;1;zz_gone;0;0;", nullptr},
      {"3;", nullptr},
      {"0;10;", nullptr},
      // Taken before by the fields' reader alone.
      {"0;10;1;1;1;1;in_a;0;", nullptr},                         // no count of elements found
      {"0;10;1;1;1;5;in_a;0;", nullptr},                         // a list to find cut short
      {"1;2;1;1;1;2;in_a;0;in_c", nullptr},                      // its last id without its ";"
      {"0;10;1;1;1;0;9;in_a;", nullptr},                         // a list found cut short
      {"0;0;2;-1;1;1;in_a;0;0;", nullptr},                       // special items neither 0 nor 1
      {"0;0;1;1;1;2;zz_gone;0;in_a;0;0;", nullptr},              // an id the scene doesn't hold
      {"0;0;1;1;1;1;in_a;0;1;zz_gone;", nullptr},
      {"0;0;1;1;1;5;in_a;0;dn_b;0;in_c;0;in_d;0;in_a;0;0;", nullptr},  // more than the scene holds
  };
  for (const auto& c : cases) {
    const std::string text = c.text;
    const char* const ways[] = {"fields", "untagged", "tagged"};
    for (int way = 0; way < 3; ++way) {
      bool taken = way == 0   ? scene->Deserialize(text.c_str())
                   : way == 1 ? scene->RestorePlay(text.c_str())
                              : scene->RestorePlay(("level=3;" + text).c_str());
      EXPECT_EQ(taken, c.restored != nullptr) << ways[way] << " " << text;
      if (c.restored) {
        EXPECT_EQ(scene->Serialize(), c.restored) << ways[way] << " " << text;
      } else {  // afresh: level 3's composition over four elements
        EXPECT_EQ(scene->GetHintsUsed(), 0) << ways[way] << " " << text;
        EXPECT_EQ(scene->GetSceneTime(), 0u) << ways[way] << " " << text;
        EXPECT_EQ(scene->GetSearchList().size(), 4u) << ways[way] << " " << text;
      }
    }
  }
  // A scene without elements: the fields' reader took a text of missing numbers as zeros.
  std::shared_ptr<TScene> empty = Load(8, "<scene></scene>");
  for (const char* text : {"3;", "0;10;", "0;10;0;"}) {
    EXPECT_FALSE(empty->Deserialize(text)) << text;
    EXPECT_FALSE(empty->RestorePlay(text)) << text;
    EXPECT_FALSE(empty->RestorePlay(TString("level=8;") + text)) << text;
  }
  EXPECT_TRUE(empty->Deserialize("3;10;0;0;"));
  EXPECT_TRUE(empty->RestorePlay("level=8;3;10;0;0;"));
  EXPECT_EQ(empty->GetSceneTime(), 10u);
}

// Real plays, saved after every press and read back into the scene loaded anew, which plays on (a
// player who leaves after each find): a search lesson open while its level's play is saved (levels
// 1, 2 and 4), special items taken, the end phase and a play with nothing left.
TEST_F(SceneSave, EveryPlayTheGameSavesComesBackTheSame) {
  AddPicture("sceneui/plaque_background", 120, 40);
  const struct {
    int level;
    const char* lesson;  // the lesson's object, or none
  } cases[] = {{1, "in_0357"}, {2, "dn_0007"}, {4, "sn_1014"}, {5, nullptr}};
  for (const auto& c : cases) {
    const std::string level = std::to_string(c.level);
    for (int id : {2, 5, 6}) mSettings->SetTutorialDone(id, false);
    SetGameState("level", level.c_str());
    AddPicture("scenes/" + level + "/power", 20, 20);
    AddPicture("scenes/" + level + "/clock", 20, 20);
    std::vector<std::string> ids = {"in_a", "in_b", "in_c", "dn_a", "dn_b", "sn_a", "sn_b", "en_a", "en_b"};
    if (c.lesson) ids.insert(ids.begin() + 3, c.lesson);
    const std::string xml = "<scene><container>" + Elements(ids, c.level) +
                            "<powerup id=\"power\" xpos=\"0\" ypos=\"300\"/>"
                            "<clock id=\"clock\" xpos=\"50\" ypos=\"300\"/></container></scene>";
    TScene::ClearCache();
    std::shared_ptr<TScene> scene = Load(c.level, xml);
    scene->SetupElements(false);
    mSettings->SetTutorialOn(c.lesson != nullptr);
    // What a player sees of the play besides its saved text: the elements still shown, the end phase
    // while something is left.
    auto seen = [](const TScene& s) {
      std::string out = s.SavedPlay().CStr();
      for (const auto& element : s.GetAllElements()) out += element->IsVisible() ? " +" : " -";
      return out + (s.IsEndPhase() && s.GetElementsLeft() > 0 ? " end" : "");
    };
    int saves = 0;
    bool endPhaseSaved = false;
    auto roundTrip = [&] {
      const std::string before = seen(*scene);
      const TString saved = scene->SavedPlay();
      TScene::ClearCache();
      scene = Load(c.level, xml);
      EXPECT_TRUE(scene->RestorePlay(saved)) << saved.CStr();
      EXPECT_EQ(seen(*scene), before);
      endPhaseSaved = endPhaseSaved || (scene->IsEndPhase() && scene->GetElementsLeft() > 0);
      ++saves;
    };
    roundTrip();  // saved as the lesson opens
    if (c.lesson) {
      ASSERT_EQ(scene->GetSearchList()[0]->GetId(), c.lesson) << level;
      EXPECT_NE(Click(*scene, scene->GetSearchList()[0]), nullptr) << level;
      EXPECT_EQ(scene->LessonElementId(), nullptr) << level;
      roundTrip();  // the lesson's object found, the lesson still showing its last tip
      mSettings->SetTutorialOn(false);
    }
    Steps(*scene, 123);
    scene->Press(10, 310);  // the power-up
    scene->Press(60, 310);  // the clock
    roundTrip();
    while (scene->GetElementsLeft() > 0) {
      Steps(*scene, 7);
      ASSERT_NE(Click(*scene, scene->GetSearchList()[0]), nullptr) << level;
      roundTrip();
    }
    EXPECT_TRUE(endPhaseSaved) << level;
    EXPECT_GT(saves, 5) << level;
    std::vector<std::string> found = Ids(scene->GetFoundList());
    ASSERT_GE(found.size(), 2u) << level;
    EXPECT_EQ(std::vector<std::string>(found.end() - 2, found.end()), (std::vector<std::string>{"en_a", "en_b"})) << level;
    mSettings->SetTutorialOn(false);
  }
}

// ---- Results ----

TEST_F(ScenePlay, APlayRecordsItsOwnLevelOnlyWhenPlayedByThePlayerStillCurrent) {
  NoTutorials();
  mSettings->SetLevelStatus(6, "playing");
  mSettings->SetLevelStatus(7, "available");
  SetGameState("level", "7");
  std::shared_ptr<TScene> six = Load(6, "<scene><container>" + Elements({"in_1", "in_2"}, 6) + "</container></scene>");
  six->SetupElements(false);
  Steps(*six, 3000);  // 30 s
  // Level 6's play records its own time, whatever level is current; its points wait for the puzzle.
  six->RecordResults();
  EXPECT_EQ(State("lastSceneTime"), "30");
  EXPECT_EQ(mSettings->GetLevelPoints(6), 0);
  EXPECT_EQ(mSettings->GetLevelPoints(7), 0);
  // A scene never stepped records nothing; nor one played by a player no longer current.
  TGameState::Get()->SetState("lastSceneTime", "999");
  std::shared_ptr<TScene> seven = Load(7, "<scene><container>" + Elements({"in_1"}, 7) + "</container></scene>");
  seven->SetupElements(false);
  seven->RecordResults();
  EXPECT_EQ(State("lastSceneTime"), "999");
  Steps(*seven, 10);
  mSettings->CreateNewUser("Bob");
  mSettings->SetCurrentUser(1);
  seven->RecordResults();
  EXPECT_EQ(State("lastSceneTime"), "999");
}

}  // namespace
