// ctest-labels: pixel nolock
// No order of events locks a lesson's level: the search lessons of levels 1, 2 and 4 with the
// lesson's object pressed before the lesson could open (a slow machine), another object pressed
// first, a scene without the lesson's object, and each of them left to the map and resumed; the
// rest of the scene is then played as a player would and the level must reach its puzzle.
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <list>
#include <ostream>
#include <string>

#include "core/particles/fxsprite.h"
#include "core/platform/config.h"
#include "core/platform/log.h"
#include "core/ui/modalwindow.h"
#include "game/scenes/cardbar.h"
#include "game/scenes/sceneviewer.h"
#include "game/scenes/tutorialwindow.h"
#include "tests/game/scenes/scene_fixture.h"

namespace {

// How the play goes before the rest of the scene is played.
enum class Early {
  kLessonObject,   // the lesson's object pressed before the lesson opens
  kAnotherObject,  // another object pressed before the lesson opens
  kNoLessonObject  // the scene file lacks the lesson's object; a press before the lesson's time
};
enum class Resume {
  kNo,
  kFromTheMap,     // left to the map after the early press and started again
  kOlderSave,      // the same, the lesson still marked not done (a save of an earlier version)
};

struct TRaceCase {
  int level;
  const char* object;  // the lesson's object
  const char* kind;    // its attributes
  Early early;
  Resume resume;
};

std::string Name(const TRaceCase& c) {
  const char* early[] = {"LessonObject", "AnotherObject", "NoLessonObject"};
  const char* resume[] = {"", "ThenTheMap", "ThenTheMapWithAnOlderSave"};
  return "Level" + std::to_string(c.level) + early[static_cast<int>(c.early)] + resume[static_cast<int>(c.resume)];
}

void PrintTo(const TRaceCase& c, std::ostream* out) { *out << Name(c); }

// The scene's screen with its own scripts, lessons and string table, entered from the map.
class LessonScreens : public scenetest::SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    for (const char* script : {"screenkit", "sceneviewer", "tutorialoverlay"})
      AddFile(std::string("scripts/") + script + ".lua", shelltest::SourceText(std::string("assets/scripts/") + script + ".lua"));
    for (const char* fx : {"sceneui/findtutorialparticle.lua", "sceneui/hintparticle.lua"})
      AddFile(fx, shelltest::SourceText(std::string("assets/") + fx));
    UseSourceStrings();
    AddPicture("sceneui/star", 40, 40);
    AddPicture("characters/pellund_portrait", 300, 250);
    AddPicture("sceneui/chapterelement1", 120, 100);
    AddFile("scripts/ingameload.lua", "MakeDialog { InGameLoadWindow { name = 'loader', w = 1024, h = 768 } }");
    AddFile("scripts/loadtomodal.lua", "MakeDialog { LoadToModal { name = 'relay', x = 0, y = 0, w = 1024, h = 768 } }");
    AddFile("scripts/levelscreen.lua", "gOpened = 'map'");
    for (int level : {1, 2, 4, 5}) AddFile("scripts/puzzle_" + std::to_string(level) + ".lua", "gOpened = 'puzzle'");
    // DoModal waits for its screen to close; here it opens it as the lessons are opened.
    Run("function DoModal(s) PushModal(s) ReadFile(s) DoFitToChildren() end");
  }

  // The level's scene: the lesson's object at (300, 200) unless left out, five image objects in a
  // row at y 400, and `extra` children.
  void AddScene(const TRaceCase& c, const std::string& extra = "") {
    std::string xml = "<scene><container xpos=\"0\" ypos=\"0\">";
    if (c.early != Early::kNoLessonObject) xml += Element(c.object, c.level, 300, 200, c.kind);
    for (int i = 0; i < 5; ++i) xml += Element("in_" + std::to_string(i), c.level, 600 + 40 * i, 400);
    AddFile("scenes/" + std::to_string(c.level) + "/scene.xml", xml + extra + "</container></scene>");
  }
  // Level 5 (no search lesson) with three stars at (100, 300), (150, 300), (200, 300) and a clock at
  // (250, 300) besides its five objects, entered and past the cards' rise.
  void EnterLevel5WithSpecials() {
    AddPicture("scenes/5/star", 20, 20);
    AddPicture("scenes/5/clock", 20, 20);
    std::string extra;
    for (int x : {100, 150, 200}) extra += "<star id=\"star\" xpos=\"" + std::to_string(x) + "\" ypos=\"300\"/>";
    extra += "<clock id=\"clock\" xpos=\"250\" ypos=\"300\"/>";
    AddScene(TRaceCase{5, "", "", Early::kNoLessonObject, Resume::kNo}, extra);
    mSettings->SetLevelStatus(5, "available");
    Enter(5);
    Tick(2000, 50);
  }
  std::string TipName() {
    TTutorialWindow* lesson = Lesson();
    return lesson && lesson->GetCurrentTip() ? lesson->GetCurrentTip()->GetName().CStr() : "none";
  }
  // From the map into the level, as the map opens it: the loading window composes the play (or
  // restores the saved one) and opens the scene's screen.
  void Enter(int level) {
    SetGameState("level", TString::Format("%d", level));
    mSettings->SetShowLevelObjectives(false);
    OpenScreen("Window { name = 'from', w = 10, h = 10 }");
    Run("SwapToModal('scripts/ingameload.lua')");
    for (int i = 0; i < 400 && !TSceneViewer::Current(); ++i) Tick(1, 1);
    Tick(1, 1);  // the viewer's modal clock starts with its first pass on top
    mScene = TScene::Find(level);
  }
  // A stall of a loaded machine: the scene's screen ticks once over `ms`, the platform's tasks
  // (the lesson's timer among them) not yet.
  void Stall(int ms) {
    shelltest::gNow += static_cast<uint32_t>(ms);
    TEvent idle;
    FillEvent(idle, kEventIdle);
    mManager->HandleEvent(idle);
  }
  void Click(const TPoint& p) {
    Mouse(kEventMouseMove, p.x, p.y);
    Mouse(kEventLeftDown, p.x, p.y);
    Mouse(kEventLeftUp, p.x, p.y);
  }
  static TPoint Centre(const TSceneElement& element) {
    TVec2 p = ElementScreenPosition(element);
    return TPoint{static_cast<int>(p.x), static_cast<int>(p.y)};
  }
  TTutorialWindow* Lesson() {
    TModalWindow* top = mManager->GetTopModal();
    if (!top || top->GetName() != TString("tutorialOverlaywindow")) return nullptr;
    for (TWindow* child : top->GetChildren())
      if (child->IsKindOf(TTutorialWindow::ClassId())) return static_cast<TTutorialWindow*>(child);
    return nullptr;
  }
  bool LessonDone(int level) {
    return level == 1 ? mSettings->IsImageTutorialDone()
                      : level == 2 ? mSettings->IsDescriptionTutorialDone() : mSettings->IsSilhouetteTutorialDone();
  }
  // Plays on as a player does: a lesson's tip lit on an object gets a press where its sparkles
  // are, any other tip a press in the open; the scene a press on the first object of its cards.
  // The number of presses made before the level's puzzle opens; -1 when it never does.
  int PlayToThePuzzle() {
    for (int presses = 0; presses < 60; ++presses) {
      if (Global("gOpened") == "puzzle") return presses;
      if (TTutorialWindow* lesson = Lesson()) {
        TPoint open{150, 600};
        if (lesson->IsHighlightShown()) {
          const TMat3& at = lesson->GetHintParticles()->mSpec.mTransform;
          open = TPoint{static_cast<int>(at.m[2][0]), static_cast<int>(at.m[2][1])};
        }
        Click(open);
      } else if (mScene && mScene->GetElementsLeft() > 0) {
        Click(Centre(*mScene->GetVisibleSearchElements().front()));
      }
      Tick(250, 50);
    }
    return Global("gOpened") == "puzzle" ? 60 : -1;
  }
};

// A lesson beside the scene (the stars'): a press on a star in the scene counts there and moves
// the lesson on; one on the lesson's tip only moves it on; the power-up button it points at takes
// its press.
TEST_F(LessonScreens, APressBesideALessonsTipCountsInTheScene) {
  EnterLevel5WithSpecials();
  ASSERT_NE(TSceneViewer::Current(), nullptr);
  Click(TPoint{110, 310});
  ASSERT_EQ(mSettings->GetStarsFound(5), 1);
  ASSERT_EQ(TipName(), "tutorial_tip1");  // the stars' lesson, opened by the find
  Tick(1200, 50);
  SetConfig("scenelog", "1");
  TLogCapture log;
  Click(TPoint{160, 310});
  SetConfig("scenelog", "");
  EXPECT_EQ(mSettings->GetStarsFound(5), 2);
  EXPECT_EQ(TipName(), "tutorial_tip2");
  EXPECT_TRUE(log.Contains("Scene 5: press at 160,310 took a special item"));
  // On the tip's panel (560, 96, 436 x 166) a press is the lesson's alone.
  Click(TPoint{700, 130});
  EXPECT_EQ(TipName(), "none");
  EXPECT_EQ(mScene->GetFoundList().size(), 0u);
  // The power-up button, as the stars' second tip shows it: a stored star spent.
  Run("EnableTutorial('kStarsTut', true)");
  mSettings->SetTutorialDone(4, false);
  Click(TPoint{300, 600});
  ASSERT_EQ(TipName(), "tutorial_tip2");
  int stored = mSettings->GetStoredPowerups();
  ASSERT_GT(stored, 0);
  Run("return function() while true do WaitForMessage() end end");  // buttons' commands run here
  Click(TPoint{976, 44});
  Tick(50, 25);
  EXPECT_EQ(mSettings->GetStoredPowerups(), stored - 1);
  EXPECT_GT(mScene->GetDistracterCountdown(), 0);
  EXPECT_EQ(Lesson(), nullptr);
}

// A press through one lesson that opens another (a star found beside the clock's lesson): the new
// lesson is shown whole, then the screen under it is the scene's again.
TEST_F(LessonScreens, ALessonAPressOpensComesOnTopAndBothClose) {
  EnterLevel5WithSpecials();
  Click(TPoint{260, 310});
  ASSERT_EQ(TipName(), "tutorial_tip1");  // the clock's one tip
  Click(TPoint{110, 310});
  EXPECT_EQ(mSettings->GetStarsFound(5), 1);
  ASSERT_EQ(TipName(), "tutorial_tip1");  // the stars' lesson, over the closing clock's
  ASSERT_EQ(Lesson()->GetTips().size(), 2u);
  Click(TPoint{700, 130});
  EXPECT_EQ(TipName(), "tutorial_tip2");
  Click(TPoint{700, 130});
  Tick(100, 20);
  EXPECT_EQ(Lesson(), nullptr);
  EXPECT_EQ(mManager->GetTopModal(), TSceneViewer::Current()->GetModalParent());
}

class LessonRace : public LessonScreens, public ::testing::WithParamInterface<TRaceCase> {};

// Tutorial mode holds the scene for its search lesson only: left on with no lesson waiting (no
// lesson on the screen to say why), the next press ends it and counts.
TEST_F(LessonScreens, TutorialModeLeftOnEndsAtTheNextPress) {
  AddScene(TRaceCase{5, "", "", Early::kNoLessonObject, Resume::kNo});
  mSettings->SetLevelStatus(5, "available");
  Enter(5);
  ASSERT_NE(TSceneViewer::Current(), nullptr);
  Tick(2000, 50);
  mSettings->SetTutorialOn(true);
  std::shared_ptr<TSceneElement> first = mScene->GetSearchList()[0];
  Click(Centre(*first));
  EXPECT_FALSE(first->IsVisible());
  EXPECT_FALSE(mSettings->IsTutorialOn());
  EXPECT_GE(PlayToThePuzzle(), 0);
}

TEST_P(LessonRace, TheLevelStillReachesItsPuzzle) {
  const TRaceCase& c = GetParam();
  for (int id = 1; id <= kTutorialCount; ++id) mSettings->SetTutorialDone(id, false);
  mSettings->SetLevelStatus(c.level, "available");
  AddScene(c);
  Enter(c.level);
  ASSERT_NE(TSceneViewer::Current(), nullptr);
  ASSERT_EQ(mScene->GetElementsLeft(), c.early == Early::kNoLessonObject ? 5 : 6);

  // The screen has taken presses for 2 s; the lesson's 200 ms timer has not run yet.
  Stall(2000);
  ASSERT_EQ(Lesson(), nullptr);
  std::shared_ptr<TSceneElement> pressed =
      c.early == Early::kAnotherObject ? mScene->GetSearchList()[1] : mScene->GetSearchList()[0];
  Click(Centre(*pressed));
  EXPECT_FALSE(pressed->IsVisible()) << "the press before the lesson was not taken";
  EXPECT_EQ(mScene->GetFoundList().size(), 1u);

  if (c.early == Early::kLessonObject) {
    // Found, the lesson's object has completed its lesson: nothing opens for it any more.
    EXPECT_TRUE(LessonDone(c.level));
    Tick(1000, 50);
    EXPECT_EQ(Lesson(), nullptr);
    EXPECT_FALSE(mSettings->IsTutorialOn());
  } else if (c.early == Early::kAnotherObject) {
    // The lesson opens on its own object, still on the cards, and sparkles on it in its second tip.
    Tick(1000, 50);
    ASSERT_NE(Lesson(), nullptr);
    Click(TPoint{150, 600});
    ASSERT_NE(Lesson(), nullptr);
    ASSERT_TRUE(Lesson()->IsHighlightShown());
    const TMat3& at = Lesson()->GetHintParticles()->mSpec.mTransform;
    TPoint object = Centre(*mScene->GetSearchList()[0]);
    EXPECT_EQ(static_cast<int>(at.m[2][0]), object.x);
    EXPECT_EQ(static_cast<int>(at.m[2][1]), object.y);
    EXPECT_EQ(mScene->GetSearchList()[0]->GetId(), TString(c.object));
  }

  if (c.resume != Resume::kNo) {
    mSettings->SaveCurrentLevel();
    if (c.resume == Resume::kOlderSave) {
      ASSERT_EQ(c.level, 1);
      mSettings->SetImageTutorialDone(false);
    }
    while (Lesson()) Run("DoPopModal('tutorialOverlaywindow')");
    TSceneViewer::Current()->SendGameMessage("quitToCareerLevelScreen");
    Tick(100, 16);
    ASSERT_EQ(Global("gOpened"), "map");
    ASSERT_EQ(TSceneViewer::Current(), nullptr);
    mScene.reset();
    Enter(c.level);
    ASSERT_NE(TSceneViewer::Current(), nullptr);
    EXPECT_EQ(mScene->GetFoundList().size(), 1u) << "the play was not resumed";
  }

  int presses = PlayToThePuzzle();
  EXPECT_GE(presses, 0) << "the level never reached its puzzle; " << (mScene ? mScene->GetElementsLeft() : -1)
                        << " objects left, a lesson " << (Lesson() ? "open" : "closed");
  if (c.early != Early::kNoLessonObject) {
    EXPECT_TRUE(LessonDone(c.level));
  }
}

const char* kImage = "search_by=\"image\"";
const char* kDescription = "search_by=\"description\" description=\"a cup\"";
const char* kSilhouette = "search_by=\"image\" image_type=\"silhouette\"";

INSTANTIATE_TEST_SUITE_P(
    Lessons, LessonRace,
    ::testing::Values(TRaceCase{1, "in_0357", kImage, Early::kLessonObject, Resume::kNo},
                      TRaceCase{2, "dn_0007", kDescription, Early::kLessonObject, Resume::kNo},
                      TRaceCase{4, "sn_1014", kSilhouette, Early::kLessonObject, Resume::kNo},
                      TRaceCase{1, "in_0357", kImage, Early::kLessonObject, Resume::kFromTheMap},
                      TRaceCase{2, "dn_0007", kDescription, Early::kLessonObject, Resume::kFromTheMap},
                      TRaceCase{4, "sn_1014", kSilhouette, Early::kLessonObject, Resume::kFromTheMap},
                      TRaceCase{1, "in_0357", kImage, Early::kLessonObject, Resume::kOlderSave},
                      TRaceCase{1, "in_0357", kImage, Early::kAnotherObject, Resume::kNo},
                      TRaceCase{2, "dn_0007", kDescription, Early::kAnotherObject, Resume::kNo},
                      TRaceCase{4, "sn_1014", kSilhouette, Early::kAnotherObject, Resume::kFromTheMap},
                      TRaceCase{1, "in_0357", kImage, Early::kNoLessonObject, Resume::kNo}),
    [](const ::testing::TestParamInfo<TRaceCase>& info) { return Name(info.param); });

}  // namespace
