// ctest-labels: pixel sceneviewer
// The scene viewer in a live window system: the 10 ms step clock with its carry and resync, the
// press gating, the end-of-scene work, the level's sounds, the game messages; and the card bar.
#include <cmath>
#include <memory>

#include "core/audio/oggdatasource.h"
#include "core/audio/sound.h"
#include "core/render/texture.h"
#include "game/core/gameglobals.h"
#include "game/scenes/cardbar.h"
#include "game/scenes/sceneviewer.h"
#include "tests/game/scenes/scene_fixture.h"

namespace {

using scenetest::SceneTest;

// The viewer with its penalty reachable.
class TTestViewer : public TSceneViewer {
 public:
  static TWindow* Create() { return new TTestViewer(); }
  void StartPenalty(int step) { mPenaltyStart = step; }
};

class SceneViewer : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    mManager->AddWindowType("TestSceneViewer", &TTestViewer::Create);
    AddFile("scripts/sceneviewer.lua",
            "MakeDialog { name = 'sceneViewerWindow', TestSceneViewer { name = 'viewer', x = 0, y = 0, w = 1024, h = 768,"
            " Button { name = 'hintbutton', x = 866, y = 660, w = 80, h = 80 },"
            " Bitmap { name = 'hintbuttonfake', x = 866, y = 660, w = 80, h = 80 } } }");
    AddFile("scripts/pause.lua", "gPauses = (gPauses or 0) + 1 MakeDialog { name = 'pause', Window { w = 10, h = 10 } }");
    AddFile("scripts/puzzle_3.lua", "gOpened = 'puzzle 3'");
    AddFile("scripts/loadtomodal.lua", "MakeDialog { LoadToModal { name = 'relay', x = 0, y = 0, w = 1024, h = 768 } }");
    AddFile("scripts/levelscreen.lua", "gOpened = 'map'");
    mSettings->SetImageTutorialDone(true);
  }
  // Level 3 with three elements low on the screen (y 627 to 647) and the viewer open on it.
  TTestViewer* Open() {
    std::string xml = "<scene><container>";
    for (int i = 0; i < 3; ++i) xml += Element("in_" + std::to_string(i), 3, 100 + 40 * i, 627);
    mScene = Load(3, xml + "</container></scene>");
    mScene->SetupElements(false);
    OpenScreen("Window { name = 'from', w = 10, h = 10 }");
    Run("SwapToModal('scripts/sceneviewer.lua')");
    Tick(1, 1);  // the modal's clock starts with its first pass on top
    return static_cast<TTestViewer*>(TSceneViewer::Current());
  }
  // Moves the clock on and ticks the viewer once.
  void TickAfter(TSceneViewer* viewer, int ms) {
    shelltest::gNow += static_cast<uint32_t>(ms);
    viewer->OnTaskAnimate();
  }
};

TEST_F(SceneViewer, StepsRunEveryTenMillisecondsAndCarryTheRest) {
  TSceneViewer* viewer = Open();
  ASSERT_NE(viewer, nullptr);
  EXPECT_EQ(viewer->GetStepCount(), 0u);
  TickAfter(viewer, 5);
  EXPECT_EQ(viewer->GetStepCount(), 0u);
  TickAfter(viewer, 20);  // 25 ms: two steps, 5 carried
  EXPECT_EQ(viewer->GetStepCount(), 2u);
  EXPECT_EQ(mScene->GetSceneTime(), 20u);
  TickAfter(viewer, 5);  // the carry makes a third
  EXPECT_EQ(viewer->GetStepCount(), 3u);
  EXPECT_EQ(GetSceneHost(), viewer);
}

TEST_F(SceneViewer, AViewerStartingInTheBackgroundOpensThePauseScreenAtItsFirstTickOnly) {
  TPlatformImpl::SetForceForeground(false);
  TSceneViewer* viewer = Open();
  TickAfter(viewer, 10);
  EXPECT_EQ(Global("gPauses"), "1");
  Run("DoPopModal('pause')");
  TickAfter(viewer, 10);
  EXPECT_EQ(Global("gPauses"), "1");
}

TEST_F(SceneViewer, AfterAPauseTheNextTickJumpsWithoutStepping) {
  TSceneViewer* viewer = Open();
  TickAfter(viewer, 100);
  EXPECT_EQ(viewer->GetStepCount(), 10u);
  viewer->Pause();
  viewer->Pause();  // a second request before the next foreground tick opens nothing more
  EXPECT_EQ(Global("gPauses"), "1");
  EXPECT_EQ(viewer->GetStepCount(), 10u);
  Run("DoPopModal('pause')");
  TickAfter(viewer, 500);
  EXPECT_EQ(viewer->GetStepCount(), 60u);
  EXPECT_EQ(mScene->GetSceneTime(), 100u);  // no scene step for the gap
  TickAfter(viewer, 30);
  EXPECT_EQ(viewer->GetStepCount(), 63u);
  EXPECT_EQ(mScene->GetSceneTime(), 130u);
}

TEST_F(SceneViewer, PressesAreRefusedAsTheGatingTableSays) {
  TTestViewer* viewer = Open();
  std::shared_ptr<TSceneElement> first = mScene->GetSearchList()[0];
  TPoint p = {static_cast<int>(ElementScreenPosition(*first).x), 633};
  EXPECT_EQ(viewer->FirstPressStep(), 70u);  // three cards: 15 x 3 + 25
  TickAfter(viewer, 690);
  EXPECT_FALSE(viewer->OnMouseDown(p));  // step 69: the cards are still rising
  TickAfter(viewer, 10);
  // The tray's rows (the element reaches below its top): never the scene's.
  for (int y = kTrayTop; y < kTrayTop + 4; ++y) EXPECT_FALSE(viewer->OnMouseDown(TPoint{p.x, y})) << "y " << y;
  EXPECT_TRUE(first->IsVisible());
  viewer->StartPenalty(static_cast<int>(viewer->GetStepCount()));
  EXPECT_FALSE(viewer->OnMouseDown(p));  // the misclick penalty
  TickAfter(viewer, 4010);
  EXPECT_TRUE(viewer->OnMouseDown(p));  // 401 steps later the penalty is over
  EXPECT_FALSE(first->IsVisible());
  EXPECT_EQ(mScene->GetElementsLeft(), 2);
  // The saved text follows the find.
  EXPECT_EQ(mSettings->GetCurrentLevelSerialization(), mScene->SavedPlay());
  mScene->FinishEndTransition();
  std::shared_ptr<TSceneElement> second = mScene->GetSearchList()[0];
  EXPECT_FALSE(viewer->OnMouseDown(TPoint{static_cast<int>(ElementScreenPosition(*second).x), 633}));
  EXPECT_TRUE(second->IsVisible());
}

TEST_F(SceneViewer, NothingLeftRefusesEveryPress) {
  TTestViewer* viewer = Open();
  TickAfter(viewer, 1000);
  for (int i = 0; i < 3; ++i) {
    std::shared_ptr<TSceneElement> next = mScene->GetSearchList()[0];
    EXPECT_TRUE(viewer->OnMouseDown(TPoint{static_cast<int>(ElementScreenPosition(*next).x), 633}));
  }
  EXPECT_EQ(mScene->GetElementsLeft(), 0);
  EXPECT_FALSE(viewer->OnMouseDown(TPoint{10, 10}));
}

TEST_F(SceneViewer, TheEndWorkRunsOnceThenThePuzzleReplacesTheScene) {
  for (int level = 1; level <= 40; ++level)
    if (level != 3) mSettings->SetExpertGoal(level, true);
  RegisterOggDataSourceBuilder();  // as the program's start does
  AddBuiltAsset("audio/music/lf_mus_theme_03.ogg");
  AddBuiltAsset("audio/ambient/amb_9_indoor_eat.ogg");
  TTestViewer* viewer = Open();
  ASSERT_NE(viewer->GetMusic(), nullptr);
  TickAfter(viewer, 1000);
  for (int i = 0; i < 3; ++i) {
    std::shared_ptr<TSceneElement> next = mScene->GetSearchList()[0];
    viewer->OnMouseDown(TPoint{static_cast<int>(ElementScreenPosition(*next).x), 633});
  }
  for (int i = 0; i < 64; ++i) TickAfter(viewer, 16);  // the found copies go, the transition starts
  ASSERT_TRUE(mScene->IsEndTransitionStarted());
  EXPECT_TRUE(viewer->IsEndHandled());
  EXPECT_TRUE(mSettings->HasExpertLevelAchieved(3));  // 20 s is under level 3's expert time
  EXPECT_TRUE(mSettings->IsMedalShownInGame(mSettings->GetQVMedalName(6)));
  EXPECT_EQ(viewer->GetMusic(), nullptr);
  EXPECT_NE(viewer->GetAmbient(), nullptr);
  TWindow* hint = viewer->FindChild("hintbutton", -1);
  EXPECT_EQ(hint->GetFlags() & kWindowShown, 0u);
  EXPECT_NE(viewer->FindChild("hintbuttonfake", -1)->GetFlags() & kWindowShown, 0u);
  hint->SetFlags(kWindowShown);
  TickAfter(viewer, 100);
  EXPECT_NE(hint->GetFlags() & kWindowShown, 0u);  // not done again
  // Past 400 transition steps the viewer swaps to the level's puzzle; the cache empties with it.
  for (int i = 0; i < 250; ++i) TickAfter(viewer, 16);
  EXPECT_EQ(Global("gOpened"), "puzzle 3");
  Tick(16, 16);
  EXPECT_EQ(TSceneViewer::Current(), nullptr);
  EXPECT_EQ(TScene::Find(3), nullptr);
}

TEST_F(SceneViewer, QuittingToTheLevelMapSetsTheEndStateAndGoesThroughTheRelay) {
  TSceneViewer* viewer = Open();
  viewer->SendGameMessage("quitToCareerLevelScreen");
  EXPECT_EQ(State("EndState"), "2");
  EXPECT_EQ(State("loadToModalTarget"), "levelscreen.lua");
  Tick(48, 16);
  EXPECT_EQ(Global("gOpened"), "map");
  EXPECT_EQ(TSceneViewer::Current(), nullptr);
}

TEST_F(SceneViewer, AViewerGoingLeavesWhatALaterViewerHolds) {
  // A viewer made while another still lives (its screen not yet deleted) takes the globals and
  // the play; the older one going must clear none of them, and the later one going clears all.
  mScene = Load(3, "<scene><container>" + Element("in_0", 3, 100, 627) + "</container></scene>");
  auto older = std::make_unique<TSceneViewer>();
  auto later = std::make_unique<TSceneViewer>();
  older.reset();
  EXPECT_EQ(TSceneViewer::Current(), later.get());
  EXPECT_EQ(GetSceneHost(), later.get());
  EXPECT_EQ(Eval("type(SendGameMessage)") + Eval("type(DoSceneHint)") + Eval("type(DoDistracter)") +
                Eval("type(DoTutorialFx)"),
            "functionfunctionfunctionfunction");
  EXPECT_EQ(TScene::Find(3), mScene);
  later.reset();
  EXPECT_EQ(TSceneViewer::Current(), nullptr);
  EXPECT_EQ(GetSceneHost(), nullptr);
  EXPECT_EQ(Eval("type(SendGameMessage)") + Eval("type(DoTutorialFx)"), "nilnil");
  EXPECT_EQ(TScene::Find(3), nullptr);
}

TEST_F(SceneViewer, TheLevelPicksItsThemeAndAmbientLoop) {
  const struct {
    int level;
    const char* music;
    const char* ambient;
  } cases[] = {{1, "audio/music/lf_mus_theme_01", "audio/ambient/amb_1_outdoor_show"},
               {9, "audio/music/lf_mus_theme_01", "audio/ambient/amb_7_outdoor_generic"},
               {16, "audio/music/lf_mus_theme_08", "audio/ambient/amb_1_outdoor_show"},
               {5, "audio/music/lf_mus_theme_05", "audio/ambient/amb_5_outdoorsea"},
               {19, "audio/music/lf_mus_theme_03", "audio/ambient/amb_8_indoor_generic"},
               {40, "audio/music/lf_mus_theme_08", "audio/ambient/amb_1_outdoor_show"},
               {0, "", ""},
               {41, "", ""}};
  for (const auto& c : cases) {
    EXPECT_EQ(TSceneViewer::MusicOfLevel(c.level), c.music) << c.level;
    EXPECT_EQ(TSceneViewer::AmbientOfLevel(c.level), c.ambient) << c.level;
  }
}

// ---- The card bar ----

class CardBar : public SceneTest {
 protected:
  TPlaqueList Cards(int n) {
    std::vector<std::string> ids;
    std::string xml = "<scene><container>";
    for (int i = 0; i < n; ++i) {
      std::string id = "in_" + std::to_string(i);
      AddPicture("scenes/cards/" + id, 76, 100);
      xml += Element(id, 3, 40 * i, 100);
    }
    mScene = Load(3, xml + "</container></scene>");
    TPlaqueList cards;
    for (int i = 0; i < n; ++i) cards.push_back(TSceneElementPlaque::Create(mScene->GetAllElements()[i], i, false, nullptr));
    return cards;
  }
  static std::vector<float> Targets(const TPlaqueList& cards) {
    std::vector<float> out;
    for (const auto& card : cards)
      if (!card->mLeaving) out.push_back(card->mTargetX);
    return out;
  }
};

TEST_F(CardBar, EightCardsCentreOnTheBarAndCloseUpWhenOneLeaves) {
  TPlaqueList cards = Cards(8);
  SnapPlaques(cards);
  EXPECT_EQ(Targets(cards), (std::vector<float>{239, 317, 395, 473, 551, 629, 707, 785}));
  EXPECT_EQ(cards[3]->mX, 473);
  EXPECT_EQ(cards[3]->mY, 874);  // the fourth to arrive starts at 829 + 15 x 3
  RemovePlaque(cards, cards[2]->GetElement());
  EXPECT_EQ(Targets(cards), (std::vector<float>{278, 356, 434, 512, 590, 668, 746}));
  // The leaving card is thrown up from rest y and falls out; gone once its top is past 768.
  std::shared_ptr<TSceneElementPlaque> leaving = cards[2];
  EXPECT_EQ(leaving->mY, 710);
  StepPlaques(cards);
  EXPECT_EQ(leaving->mY, 708);
  int steps = 1;
  while (!leaving->mGone && steps < 1000) {
    StepPlaques(cards);
    ++steps;
  }
  EXPECT_GE(leaving->mY, 868);
  EXPECT_LT(leaving->mY - 100, 768 + leaving->mSpeed);
  // The others ease towards their new slots, a fortieth of the way each step.
  EXPECT_NEAR(cards[0]->mX, 278 - (278 - 239) * std::pow(39.0 / 40, steps), 1e-2);
  // One staying card sits at the centre; none assigns nothing.
  TPlaqueList one = {cards[0]};
  LayoutPlaques(one);
  EXPECT_EQ(one[0]->mTargetX, 512);
}

TEST_F(CardBar, AReplacementRisesIntoTheOldSlotWithItsSoundOnce) {
  TPlaqueList cards = Cards(3);
  TPlaqueList first = {cards[0], cards[1]};
  SnapPlaques(first);
  ReplacePlaque(first, cards[0]->GetElement(), cards[2]->GetElement(), nullptr);
  ASSERT_EQ(first.size(), 3u);
  std::shared_ptr<TSceneElementPlaque> fresh = first[0];
  EXPECT_EQ(fresh->GetElement(), cards[2]->GetElement());
  EXPECT_EQ(fresh->mX, 473);
  EXPECT_EQ(fresh->mTargetX, 473);
  EXPECT_EQ(fresh->mY, 50 + 768 + 45);
  EXPECT_TRUE(fresh->mRiseSound);
  EXPECT_TRUE(first[1]->mLeaving);
  // It rises a pixel a step until it is within half its height of rest, then eases.
  for (int i = 0; i < 103; ++i) StepPlaques(first);
  EXPECT_EQ(fresh->mY, 760);
  StepPlaques(first);
  EXPECT_LT(fresh->mY, 760);
  EXPECT_GT(fresh->mY, 710);
}

TEST_F(CardBar, SwayIsStrongNearTheElementAndPickHintSkipsOffScreenElements) {
  EXPECT_FLOAT_EQ(SwayAmplitude(50), 6.1f);
  EXPECT_FLOAT_EQ(SwayAmplitude(10), 6.1f);
  EXPECT_FLOAT_EQ(SwayAmplitude(175), 3.1f);
  EXPECT_FLOAT_EQ(SwayAmplitude(300), 0.1f);
  EXPECT_FLOAT_EQ(SwayAmplitude(900), 0.1f);
  TPlaqueList cards = Cards(2);
  for (const auto& card : cards) {
    card->GetElement()->mSpec.mTransform.m[2][0] = 2000;  // off screen
    card->mSway = true;
  }
  EXPECT_EQ(PickHintPlaque(cards), nullptr);
  EXPECT_TRUE(cards[0]->mSway && cards[1]->mSway);
  cards[1]->GetElement()->mSpec.mTransform.m[2][0] = 1024;  // on the border counts as on screen
  EXPECT_EQ(PickHintPlaque(cards), cards[1]->GetElement());
  EXPECT_TRUE(cards[1]->mSway);
  EXPECT_TRUE(cards[0]->mSway);  // not a candidate: left as it was
}

}  // namespace
