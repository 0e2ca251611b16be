// ctest-labels: unit mapscreens
// The level map window and the secret-informer button on the real window system: ranking,
// new-level animation, blocking, Escape through the relay, cheat keys, the first-play tip, and
// the button's hover animation.
#include "game/screens/metamap.h"

#include <algorithm>

#include "core/particles/fxsprite.h"
#include "core/platform/config.h"
#include "game/screens/secretinfbutton.h"
#include "tests/game/screens/screen_fixture.h"

namespace {

// The style keys of the new-level animation used below: the person walks from (0, 500) to
// (300, 400) in 1000 ms; the message slides from (700, 100) to (20, 100) and back.
const char kAnimKeys[] =
    "currentPersonInitPosX = 0, currentPersonInitPosY = 500, currentPersonFinalPosX = 300, "
    "currentPersonFinalPosY = 400, personAnimTime = 1000, personInitDelay = 0, "
    "messageInitPosX = 700, messageInitPosY = 100, messageFinalPosX = 20, messageFinalPosY = 100, "
    "messageAnimTime = 400, messageInitDelay = 0, messageStandDelay = 1000";

class Map : public shelltest::LiveScreenTest {
 protected:
  void SetUp() override {
    LiveScreenTest::SetUp();
    AddFile("sceneui/hintparticle.lua", shelltest::SourceText("assets/sceneui/hintparticle.lua"));
    AddFile("scripts/loadtomodal.lua", shelltest::SourceText("assets/scripts/loadtomodal.lua"));
    AddFile("scripts/mainmenu.lua", "gOpened = 'mainmenu' MakeDialog { Window { name = 'menu', w = 10, h = 10 } }");
    AddFile("scripts/levelscreen.lua", "gOpened = 'levelscreen' MakeDialog { Window { name = 'map2', w = 10, h = 10 } }");
  }
  void SetMaxLevel(int level) { SetGameState("maxlevel", TString::Format("%d", level)); }
  // The map with a ranking text, the message window of level 3 inside and the person of level 3
  // beside it.
  TMetamap* Open(const std::string& keys = kAnimKeys) {
    OpenScreen("Window { name = 'person_3', x = 300, y = 400, w = 20, h = 20 }, "
               "MetamapWindow { name = 'map', x = 0, y = 0, w = 1024, h = 768, " + keys + ", "
               "Text { name = 'ranking_number', x = 100, y = 40, w = 60, h = 20, label = '#' }, "
               "Window { name = 'message_window_3', x = 700, y = 100, w = 200, h = 50 } }");
    TWindow* map = Find("map");
    return map && map->IsKindOf(TMetamap::ClassId()) ? static_cast<TMetamap*>(map) : nullptr;
  }
  TPoint At(const char* name) {
    TWindow* w = Find(name);
    return w ? TPoint{w->GetRect().left, w->GetRect().top} : TPoint{-9999, -9999};
  }
  int Particles(TMetamap* map) { return map->GetHintParticles()->GetSystem().GetCollection().GetCount(); }
};

TEST_F(Map, TheRankingNumberCountsDownAsTheFurthestLevelGrows) {
  const struct {
    int maxLevel;
    const char* ranking;
  } cases[] = {{1, "79"}, {17, "47"}, {40, "1"}};
  for (const auto& c : cases) {
    SetMaxLevel(c.maxLevel);
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(LabelOf("ranking_number"), c.ranking) << c.maxLevel;
    Run("DoPopModal('screen')");
  }
}

TEST_F(Map, WithTheNewLevelFlagThePersonWalksInTheMessageComesAndGoesAndParticlesBurst) {
  SetMaxLevel(3);
  mSettings->SetShowNewLevelAnim(true);
  TMetamap* map = Open();
  ASSERT_NE(map, nullptr);
  EXPECT_FALSE(mSettings->IsShowNewLevelAnim());  // cleared once started
  EXPECT_EQ(At("person_3"), (TPoint{0, 500}));   // put on its start at once
  Tick(200);
  EXPECT_GT(Particles(map), 0);
  EXPECT_GT(At("person_3").x, 0);
  EXPECT_LT(At("message_window_3").x, 700);
  int closest = 700;
  for (int t = 0; t < 2800; t += 8) {
    Tick(8);
    closest = std::min(closest, At("message_window_3").x);
  }
  EXPECT_EQ(At("person_3"), (TPoint{300, 400}));
  EXPECT_EQ(closest, 20);                                   // in as far as its end
  EXPECT_EQ(At("message_window_3"), (TPoint{700, 100}));  // and back where it came from
  EXPECT_EQ(LabelOf("ranking_number"), "75");
  EXPECT_EQ(Particles(map), 0);  // the burst has died out
}

TEST_F(Map, WithoutTheFlagNothingMovesNoParticlesFlyAndTheRankingIsStillWritten) {
  SetMaxLevel(3);
  TMetamap* map = Open();
  ASSERT_NE(map, nullptr);
  Tick(1500);
  EXPECT_EQ(At("person_3"), (TPoint{300, 400}));
  EXPECT_EQ(At("message_window_3"), (TPoint{700, 100}));
  EXPECT_EQ(Particles(map), 0);
  EXPECT_EQ(LabelOf("ranking_number"), "75");
}

TEST_F(Map, MissingStyleKeysPutThePersonOnTheOriginAndMissingWindowsAreSkipped) {
  SetMaxLevel(3);
  mSettings->SetShowNewLevelAnim(true);
  ASSERT_NE(Open("nokeys = 1"), nullptr);
  Tick(30);
  EXPECT_EQ(At("person_3"), (TPoint{0, 0}));
  SetMaxLevel(4);  // no person, message or text of its own: nothing to move, nothing breaks
  mSettings->SetShowNewLevelAnim(true);
  OpenScreen("MetamapWindow { name = 'bare', w = 1024, h = 768 }");
  Tick(30);
  EXPECT_FALSE(mSettings->IsShowNewLevelAnim());
}

TEST_F(Map, TheMapIsBlockedUntilTheFirstTickAtLeast500MsAfterTheSecond) {
  // Ticks every 16 ms from the opening: the first at 16 is ignored, the second at 32 sets the
  // unblocking time 532; the tick at 528 is still before it, the one at 544 unblocks.
  ASSERT_NE(Open(), nullptr);
  EXPECT_EQ(Eval("MetamapIsBlocked()"), "true");
  Tick(528, 16);
  EXPECT_EQ(Eval("MetamapIsBlocked()"), "true");
  Tick(16, 16);
  EXPECT_EQ(Eval("MetamapIsBlocked()"), "false");
}

TEST_F(Map, EscapeGoesThroughTheRelayToTheMainMenuWithOrWithoutCheats) {
  for (const char* cheats : {"0", "1"}) {
    SetConfig("cheatmode", cheats);
    ASSERT_NE(Open(), nullptr);
    Tick(32, 16);  // the map takes the keyboard focus from its second tick on
    Key(27);
    EXPECT_EQ(State("loadToModalTarget"), "mainmenu.lua");
    EXPECT_NE(Find("loadtomodal"), nullptr);
    EXPECT_EQ(Find("map"), nullptr);
    Tick(16, 16);
    EXPECT_EQ(Eval("MetamapIsBlocked"), "nil");  // the gone map's functions went with it
    EXPECT_EQ(Global("gOpened"), "");            // the relay shows for one tick
    Tick(16, 16);
    EXPECT_EQ(Global("gOpened"), "mainmenu") << cheats;
    EXPECT_NE(Find("menu"), nullptr);
    Run("gOpened = nil DoPopModal('screen')");
  }
}

TEST_F(Map, CheatKeysAndTheCompleteAllMessageWorkOnlyInCheatMode) {
  SetConfig("cheatmode", "0");
  TMetamap* map = Open();
  ASSERT_NE(map, nullptr);
  for (uint8_t key : {'1', '5', 'C', '0', 'M', '7', 'G', '8', 'I', '9', 'E'}) EXPECT_FALSE(map->OnKeyDown(key, 0)) << key;
  Run("SendLevelScreenMessage('complete_all_levels')");
  EXPECT_EQ(mSettings->GetLevelStatus(1), "available");
  EXPECT_EQ(mSettings->GetMaxLevel(), 1);
  EXPECT_EQ(State("loadToModalTarget"), "");
  EXPECT_FALSE(map->OnKeyDown('X', 0));

  SetConfig("cheatmode", "1");
  EXPECT_FALSE(map->OnKeyDown('X', 0));
  EXPECT_TRUE(map->OnKeyDown('2', 0));  // chapters 1 and 2 complete, and the map reloads
  EXPECT_EQ(mSettings->GetLevelStatus(16), "complete");
  EXPECT_EQ(mSettings->GetLevelStatus(17), "available");  // the next chapter open
  EXPECT_EQ(State("loadToModalTarget"), "levelscreen.lua");
  Tick(32, 16);
  EXPECT_EQ(Global("gOpened"), "levelscreen");

  map = Open();
  ASSERT_NE(map, nullptr);
  Run("SendLevelScreenMessage('complete_all_levels')");
  EXPECT_EQ(mSettings->GetLevelStatus(40), "complete");
  EXPECT_EQ(mSettings->GetMaxLevel(), 40);
  EXPECT_EQ(State("loadToModalTarget"), "mainmenu.lua");
}

TEST_F(Map, TheFirstPlayTipShowsUntilTheTutorialIsFinished) {
  OpenScreen("MetamapWindow { name = 'map', w = 1024, h = 768, "
             "Window { name = 'tutorial_tip1', w = 10, h = 10 } }");
  auto* map = static_cast<TMetamap*>(Find("map"));
  Run("EnableWindow('tutorial_tip1', false)");
  Tick(900);
  EXPECT_FALSE(map->IsArrowShown());
  Tick(200);
  EXPECT_TRUE(map->IsArrowShown());
  EXPECT_TRUE(Find("tutorial_tip1")->IsEnabled());
  Run("SendLevelScreenMessage('finish_tutorial')");
  EXPECT_FALSE(map->IsArrowShown());
  EXPECT_TRUE(mSettings->IsTutorialDone(1));

  OpenScreen("MetamapWindow { name = 'again', w = 1024, h = 768 }");
  Tick(2000);
  EXPECT_FALSE(static_cast<TMetamap*>(Find("again"))->IsArrowShown());

  // A player past the first level gets no tip, finished or not.
  mSettings->SetTutorialDone(1, false);
  SetMaxLevel(2);
  OpenScreen("MetamapWindow { name = 'later', w = 1024, h = 768 }");
  Tick(2000);
  EXPECT_FALSE(static_cast<TMetamap*>(Find("later"))->IsArrowShown());
}

// ---- The secret-informer button ----

class SecretInformer : public shelltest::LiveScreenTest {
 protected:
  void SetUp() override {
    LiveScreenTest::SetUp();
    AddFile("metamap/images/secret_informer.png", EncodePng(40, 30, true));
    AddFile("metamap/anim/sheet.png", EncodePng(16, 4, true));
    std::string xml = "<sequence><img name=\"sheet.png\"/><framelist>";
    for (int i = 0; i < 4; ++i) xml += "<frame x=\"" + std::to_string(4 * i) + "\" y=\"0\" w=\"4\" h=\"4\"/>";
    AddFile("metamap/anim/anim_anim_secret_informer.xml", xml + "</framelist></sequence>");
    // On the map, which has the screen redrawn on its ticks.
    OpenScreen("MetamapWindow { name = 'map', w = 1024, h = 768, SecretInfoButton { name = 'si', x = 100, y = 100 } }");
    mButton = static_cast<TSecretInfButton*>(Find("si"));
  }
  TSecretInfButton* mButton = nullptr;
};

TEST_F(SecretInformer, ItTakesThePicturesSizeAndStartsOnFrameOne) {
  ASSERT_NE(mButton, nullptr);
  ASSERT_TRUE(mButton->IsKindOf(TButton::ClassId()));
  EXPECT_EQ(mButton->Width(), 40);
  EXPECT_EQ(mButton->Height(), 30);
  EXPECT_EQ(mButton->GetFrame(), 1);
}

TEST_F(SecretInformer, HoveringPlaysTheFramesOnceAndLeavingShowsFrameZeroAgain) {
  ASSERT_NE(mButton, nullptr);
  Tick(200);
  EXPECT_EQ(mButton->GetFrame(), 0);  // drawn in its normal state: always frame 0
  Mouse(kEventMouseMove, 110, 110);
  ASSERT_EQ(mButton->GetState(), 2);
  // 10 ms ticks gather 70 ms and move on at the next: one frame per 80 ms, held at the last.
  std::vector<int> seen = {mButton->GetFrame()};
  std::vector<int> steps;
  int since = 0;
  for (int t = 0; t < 600; t += 10) {
    Tick(10, 10);
    since += 10;
    if (mButton->GetFrame() != seen.back()) {
      seen.push_back(mButton->GetFrame());
      steps.push_back(since);
      since = 0;
    }
  }
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3}));
  ASSERT_EQ(steps.size(), 3u);
  EXPECT_LE(steps[0], 80);
  EXPECT_EQ(steps[1], 80);
  EXPECT_EQ(steps[2], 80);
  Mouse(kEventMouseMove, 600, 600);
  Tick(20, 10);
  EXPECT_EQ(mButton->GetFrame(), 0);
}

}  // namespace
