// ctest-labels: pixel scenehelp
// The scene viewer's play aids and find presentation in a live window system: the misclick
// penalty, the hint with its recharge bar and glow, power-ups, flying items, "bonus" pop-ups, the
// five-star banner, the stars row, the expert bar with the clocks and the clock indicator, the
// found counters and the medal window.
#include <algorithm>
#include <cmath>

#include "core/particles/fxsprite.h"
#include "core/render/texture.h"
#include "core/script/script.h"
#include "core/ui/image.h"
#include "core/ui/text.h"
#include "game/scenes/sceneanims.h"
#include "game/scenes/sceneviewer.h"
#include "tests/game/scenes/scene_fixture.h"

namespace {

using scenetest::SceneTest;

// The viewer with its hint, penalty and presentation state open to the tests.
class THelpViewer : public TSceneViewer {
 public:
  static TWindow* Create() { return new THelpViewer(); }
  using TSceneViewer::HintGlowAlpha;
  using TSceneViewer::mBonusPopups;
  using TSceneViewer::mFiveStarStart;
  using TSceneViewer::mFlyingItems;
  using TSceneViewer::mPenaltyStart;
};

constexpr int kBarLeft = 10;
constexpr int kBarWidth = 200;
constexpr int kExpertLeft = 20;
constexpr int kExpertWidth = 300;
constexpr int kLevel3Expert = 350000;  // ms

class SceneHelp : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    mManager->AddWindowType("HelpSceneViewer", &THelpViewer::Create);
    std::string stars;
    for (int i = 1; i <= 5; ++i)
      stars += " Bitmap { name = 'star" + std::to_string(i) + "', x = 150, y = " + std::to_string(630 + 20 * i) +
               ", w = 16, h = 16 },";
    AddFile("scripts/sceneviewer.lua",
            "MakeDialog { name = 'sceneViewerWindow', HelpSceneViewer { name = 'viewer', x = 0, y = 0, w = 1024, h = 768,"
            " Button { name = 'hintbutton', x = 866, y = 660, w = 80, h = 80 },"
            " Bitmap { name = 'hintbuttonfake', x = 866, y = 660, w = 80, h = 80 },"
            " Bitmap { name = 'hintbar', x = 10, y = 606, w = 200, h = 20 },"
            " Text { name = 'foundelements', x = 16, y = 648, w = 130, h = 56 },"
            " Text { name = 'foundelements2', x = 16, y = 704, w = 130, h = 40 }," +
                stars +
                " Window { name = 'medal_window', x = 0, y = 646, w = 320, h = 200,"
                "   Bitmap { name = 'medal_image', x = 24, y = 12, w = 160, h = 170 },"
                "   Text { name = 'medal_name', x = 176, y = 20, w = 124, h = 150 } } },"
                " Window { name = 'overexpert', x = 332, y = 2, w = 360, h = 48,"
                "   Bitmap { name = 'expertbar', x = 20, y = 4, w = 300, h = 30 },"
                "   Bitmap { name = 'clockpaused', x = 322, y = 5, w = 30, h = 30 } } }");
    AddFile("scripts/pause.lua", "MakeDialog { name = 'pause', Window { w = 10, h = 10 } }");
    for (const char* fx : {"fx/element.lua", "fx/element2.lua", "fx/bonus.lua", "fx/5stars.lua", "fx/hint.lua"})
      AddBuiltAsset(fx);
    AddPicture("scenes/3/star", 20, 20);
    AddPicture("scenes/3/clock", 20, 20);
    AddStrings(Row("of", "of") + Row("bonus", "bonus"));
    mSettings->SetImageTutorialDone(true);
  }
  // Level 3 with three elements low on the screen (y 627 to 647), a star at (300, 300) and a clock
  // at (500, 300); a saved text restores the play, else a new one starts.
  THelpViewer* Open(const std::string& saved = "") {
    std::string xml = "<scene><container>";
    for (int i = 0; i < 3; ++i) xml += Element("in_" + std::to_string(i), 3, 100 + 40 * i, 627);
    xml += "<star id=\"star\" xpos=\"300\" ypos=\"300\"/><clock id=\"clock\" xpos=\"500\" ypos=\"300\"/>";
    mScene = Load(3, xml + "</container></scene>");
    if (saved.empty())
      mScene->SetupElements(false);
    else
      EXPECT_TRUE(mScene->Deserialize(saved.c_str()));
    OpenScreen("Window { name = 'from', w = 10, h = 10 }");
    Run("SwapToModal('scripts/sceneviewer.lua')");
    Tick(1, 1);
    return static_cast<THelpViewer*>(TSceneViewer::Current());
  }
  // Ticks the viewer until its step count is `step`.
  // Ticks of at most 20 steps each (a tick runs 25 at most) until the viewer is at that step.
  void StepTo(TSceneViewer* viewer, uint32_t step) {
    ASSERT_LE(viewer->GetStepCount(), step);
    while (viewer->GetStepCount() < step) {
      shelltest::gNow += 10 * std::min<uint32_t>(20, step - viewer->GetStepCount());
      viewer->OnTaskAnimate();
    }
    ASSERT_EQ(viewer->GetStepCount(), step);
  }
  TPoint OnElement(int i) { return TPoint{100 + 40 * i + 10, 633}; }
  static bool Shown(TWindow* window) { return window && (window->GetFlags() & kWindowShown); }
  TWindow* Expert(const char* name) { return TSceneViewer::Current()->GetParent()->FindChild("overexpert", -1)->FindChild(name, -1); }
};

// Five misses: the fifth 499 steps after the first starts a 400-step penalty; 500 steps after it
// does not, and the next miss is measured from the second.
TEST_F(SceneHelp, FiveMissesWithinFiveHundredStepsStartThePenalty) {
  THelpViewer* viewer = Open();
  mSettings->SetStoredPowerups(1);
  for (uint32_t step : {1000u, 1125u, 1250u, 1375u, 1499u}) {
    StepTo(viewer, step);
    EXPECT_FALSE(viewer->OnMouseDown(TPoint{700, 100}));  // nothing there: a miss
  }
  EXPECT_EQ(viewer->mPenaltyStart, 1499);
  StepTo(viewer, 1899);
  EXPECT_FALSE(viewer->OnMouseDown(OnElement(0)));
  viewer->DoSceneHint();
  viewer->DoDistracter();
  EXPECT_EQ(mScene->GetElementsLeft(), 3);
  EXPECT_EQ(mScene->GetHintsUsed(), 0);
  EXPECT_EQ(mSettings->GetStoredPowerups(), 1);
  EXPECT_EQ(mScene->GetDistracterCountdown(), 0);
  StepTo(viewer, 1900);
  EXPECT_TRUE(viewer->OnMouseDown(OnElement(0)));
  viewer->DoSceneHint();
  viewer->DoDistracter();
  EXPECT_EQ(mScene->GetElementsLeft(), 2);
  EXPECT_EQ(mScene->GetHintsUsed(), 1);
  EXPECT_EQ(mSettings->GetStoredPowerups(), 0);
  EXPECT_EQ(mScene->GetDistracterCountdown(), 6000);
}

TEST_F(SceneHelp, AFifthMissFiveHundredStepsLateStartsNoPenalty) {
  THelpViewer* viewer = Open();
  for (uint32_t step : {1000u, 1125u, 1250u, 1375u, 1500u}) {
    StepTo(viewer, step);
    viewer->OnMouseDown(TPoint{700, 100});
  }
  EXPECT_EQ(viewer->mPenaltyStart, 0);
  StepTo(viewer, 1624);  // 499 after the second
  viewer->OnMouseDown(TPoint{700, 100});
  EXPECT_EQ(viewer->mPenaltyStart, 1624);
}

// A hint at step 500: the bar enters at left - width, is half way in at 2000; the button is back at
// 3500 and glows for the next hundred steps.
TEST_F(SceneHelp, TheHintRechargesOverThreeThousandStepsAndGlowsOnce) {
  THelpViewer* viewer = Open();
  TWindow* button = viewer->FindChild("hintbutton", -1);
  TWindow* bar = viewer->FindChild("hintbar", -1);
  StepTo(viewer, 500);
  viewer->DoSceneHint();
  EXPECT_EQ(mScene->GetHintsUsed(), 1);
  EXPECT_FALSE(Shown(button));
  viewer->DoSceneHint();  // while it recharges (a press queued behind the hint's lesson)
  EXPECT_EQ(mScene->GetHintsUsed(), 1);
  EXPECT_TRUE(Shown(bar));
  EXPECT_EQ(bar->GetRect().left, kBarLeft - kBarWidth);
  int swaying = 0;
  for (const auto& card : viewer->GetCards()) swaying += card->mSway ? 1 : 0;
  EXPECT_EQ(swaying, 1);
  StepTo(viewer, 2000);
  EXPECT_EQ(bar->GetRect().left, kBarLeft - kBarWidth / 2);
  StepTo(viewer, 3499);
  EXPECT_FALSE(Shown(button));
  EXPECT_LT(viewer->HintGlowAlpha(), 0);
  StepTo(viewer, 3500);
  EXPECT_TRUE(Shown(button));
  EXPECT_FALSE(Shown(bar));
  EXPECT_FALSE(Shown(viewer->FindChild("hintbuttonfake", -1)));
  EXPECT_FLOAT_EQ(viewer->HintGlowAlpha(), 0);
  StepTo(viewer, 3550);
  EXPECT_FLOAT_EQ(viewer->HintGlowAlpha(), 1);
  StepTo(viewer, 3600);
  EXPECT_GE(viewer->HintGlowAlpha(), 0);
  StepTo(viewer, 3601);
  EXPECT_LT(viewer->HintGlowAlpha(), 0);
}

// In a frame of its own (the button's place in the tray) the bar slides in over the frame's width:
// the frame shows nothing of it just after the hint, half of it at 2000, all of it by 3500. When the
// scene ends the bar goes and the spent button shows, whether the hint had recharged or not.
TEST_F(SceneHelp, AFramedHintBarFillsItsFrameAndGoesWhenTheSceneEnds) {
  AddFile("scripts/sceneviewer.lua",
          "MakeDialog { name = 'sceneViewerWindow', HelpSceneViewer { name = 'viewer', x = 0, y = 0, w = 1024, h = 768,"
          " Button { name = 'hintbutton', x = 866, y = 660, w = 80, h = 80 },"
          " Bitmap { name = 'hintbuttonfake', x = 866, y = 660, w = 80, h = 80 },"
          " Window { name = 'hintbarframe', x = 866, y = 688, w = 80, h = 24,"
          "   Bitmap { name = 'hintbar', x = -260, y = 0, w = 340, h = 24, align = 0 } } } }");
  THelpViewer* viewer = Open();
  TWindow* bar = viewer->FindChild("hintbar", -1);
  StepTo(viewer, 500);
  viewer->DoSceneHint();
  EXPECT_TRUE(Shown(bar));
  EXPECT_TRUE(Shown(viewer->FindChild("hintbuttonfake", -1)));  // the spent button under the bar
  EXPECT_EQ(bar->GetRect().left, -340);  // its right end at the frame's left: none of it shows
  StepTo(viewer, 2000);
  EXPECT_EQ(bar->GetRect().left, -300);
  StepTo(viewer, 3000);
  EXPECT_EQ(bar->GetRect().left, -273);  // -260 - 80 / 6, truncated towards zero
  mScene->FinishEndTransition();
  StepTo(viewer, 3001);
  EXPECT_FALSE(Shown(bar));
  EXPECT_FALSE(Shown(viewer->FindChild("hintbutton", -1)));
  EXPECT_TRUE(Shown(viewer->FindChild("hintbuttonfake", -1)));
}

TEST_F(SceneHelp, AHintWithEveryElementOffScreenCostsNothing) {
  THelpViewer* viewer = Open();
  StepTo(viewer, 100);
  for (const auto& element : mScene->GetSearchList()) element->mSpec.mTransform.m[2][0] = 2000;
  viewer->DoSceneHint();
  EXPECT_EQ(mScene->GetHintsUsed(), 0);
  EXPECT_TRUE(Shown(viewer->FindChild("hintbutton", -1)));
}

// Every stop of the distracters zeroes the transports' return count and its copy first.
TEST_F(SceneHelp, PowerUpsStackAndEveryStopRestartsTheTransports) {
  THelpViewer* viewer = Open();
  mSettings->SetStoredPowerups(2);
  StepTo(viewer, 100);
  viewer->mReturnCount = viewer->mReturnCountCopy = 3;
  viewer->DoDistracter();
  EXPECT_EQ(viewer->mReturnCount, 0);
  EXPECT_EQ(viewer->mReturnCountCopy, 0);
  StepTo(viewer, 1100);
  viewer->DoDistracter();
  EXPECT_EQ(mSettings->GetStoredPowerups(), 0);
  EXPECT_EQ(mScene->GetDistracterCountdown(), 12000 - 1000);  // 120 s in all
  viewer->DoDistracter();  // none stored
  EXPECT_EQ(mScene->GetDistracterCountdown(), 11000);
  viewer->mReturnCount = viewer->mReturnCountCopy = 2;
  mScene->StopDistracters();  // as a power-up picked up in the scene does
  EXPECT_EQ(viewer->mReturnCount, 0);
  EXPECT_EQ(viewer->mReturnCountCopy, 0);
}

// A found clock flies with rotation 1, freezes the scene time and shows the clock indicator.
TEST_F(SceneHelp, AFoundClockFliesTurningAndShowsTheClockIndicator) {
  THelpViewer* viewer = Open();
  StepTo(viewer, 100);
  viewer->OnMouseDown(TPoint{510, 310});
  ASSERT_EQ(viewer->mFlyingItems.size(), 2u);
  for (const TSceneFlyingItem& item : viewer->mFlyingItems) {
    TScript* script = item.sprite->GetSystem().GetScript();
    EXPECT_EQ(script->GetGlobalNumber("dRot"), 1);
    EXPECT_EQ(std::string(script->GetGlobalString("dTexture").CStr()), "clock_scene");
    EXPECT_EQ(item.to.x, 512);
    EXPECT_EQ(item.to.y, 768);
  }
  EXPECT_FALSE(Shown(Expert("clockpaused")));
  StepTo(viewer, 101);
  EXPECT_TRUE(Shown(Expert("clockpaused")));
  StepTo(viewer, 1700);  // 15 s of freeze
  EXPECT_FALSE(Shown(Expert("clockpaused")));
}

// Flying items move from where the item was to its place in 1.2 s of the viewer's clock.
TEST_F(SceneHelp, AFlyingItemReachesItsPlaceAfterOnePointTwoSeconds) {
  THelpViewer* viewer = Open();
  StepTo(viewer, 100);
  viewer->OnMouseDown(TPoint{510, 310});
  ASSERT_FALSE(viewer->mFlyingItems.empty());
  const TSceneFlyingItem& item = viewer->mFlyingItems.front();
  StepTo(viewer, 160);  // 600 ms: half way
  viewer->DrawOverlay();
  EXPECT_NEAR(item.sprite->mSpec.mTransform.m[2][0], (item.from.x + 512) / 2, 0.5);
  StepTo(viewer, 400);
  viewer->DrawOverlay();
  EXPECT_FLOAT_EQ(item.sprite->mSpec.mTransform.m[2][0], 512);
  EXPECT_FLOAT_EQ(item.sprite->mSpec.mTransform.m[2][1], 768);
}

// A star that makes five starts the banner; one that makes four only pops up "bonus", which rises
// 50 pixels with alpha 1 half way and is gone after 150 steps.
TEST_F(SceneHelp, TheBannerComesOnlyWithTheFifthStar) {
  for (int star = 1; star <= 3; ++star) mSettings->SetStarFound(3, star, true);
  THelpViewer* viewer = Open();
  StepTo(viewer, 100);
  viewer->OnMouseDown(TPoint{310, 310});
  EXPECT_EQ(mSettings->GetStarsFound(3), 4);
  EXPECT_EQ(viewer->mFiveStarStart, 0);
  ASSERT_EQ(viewer->mBonusPopups.size(), 1u);
  ASSERT_EQ(viewer->mFlyingItems.size(), 2u);
  EXPECT_EQ(viewer->mFlyingItems.front().to.y, 655 + 20 * 3);
  EXPECT_EQ(viewer->mFlyingItems.front().sprite->GetSystem().GetScript()->GetGlobalNumber("dRot"), 0);
  // The stars row shows the new star at the next tick.
  EXPECT_FALSE(Shown(viewer->FindChild("star4", -1)));
  StepTo(viewer, 175);
  EXPECT_TRUE(Shown(viewer->FindChild("star4", -1)));
  EXPECT_FALSE(Shown(viewer->FindChild("star5", -1)));
  viewer->DrawOverlay();
  const TSceneBonusPopup& popup = viewer->mBonusPopups.front();
  EXPECT_FLOAT_EQ(popup.root->mSpec.mAlpha, 1);
  EXPECT_FLOAT_EQ(popup.root->mSpec.mTransform.m[2][1], popup.baseY - 50);
  StepTo(viewer, 250);
  viewer->DrawOverlay();
  EXPECT_EQ(viewer->mBonusPopups.size(), 1u);
  StepTo(viewer, 251);
  viewer->DrawOverlay();
  EXPECT_TRUE(viewer->mBonusPopups.empty());
}

TEST_F(SceneHelp, TheFifthStarStartsTheBanner) {
  for (int star = 1; star <= 4; ++star) mSettings->SetStarFound(3, star, true);
  THelpViewer* viewer = Open();
  StepTo(viewer, 100);
  viewer->OnMouseDown(TPoint{310, 310});
  EXPECT_EQ(mSettings->GetStarsFound(3), 5);
  EXPECT_EQ(viewer->mFiveStarStart, 100);
  EXPECT_EQ(viewer->mFlyingItems.front().to.y, 655 + 20 * 4);
}

// At half the expert time the bar is half out; at the expert time it is all out and the visible
// clocks go with a found animation, once.
TEST_F(SceneHelp, TheExpertBarSlidesWithTheSceneTimeAndTheClocksGoAtTheEnd) {
  THelpViewer* viewer = Open("0;" + std::to_string(kLevel3Expert / 2 - 10) + ";1;3;in_0;0;in_1;0;in_2;0;0;");
  TWindow* bar = Expert("expertbar");
  StepTo(viewer, 1);
  EXPECT_EQ(mScene->GetSceneTime(), uint32_t(kLevel3Expert / 2));
  EXPECT_EQ(bar->GetRect().left, kExpertLeft - kExpertWidth / 2);
}

TEST_F(SceneHelp, AtTheExpertTimeEveryVisibleClockGoesOnce) {
  THelpViewer* viewer = Open("0;" + std::to_string(kLevel3Expert - 20) + ";1;3;in_0;0;in_1;0;in_2;0;0;");
  TWindow* bar = Expert("expertbar");
  std::shared_ptr<TSprite> clock = mScene->GetClocks()[0];
  StepTo(viewer, 1);
  EXPECT_TRUE(clock->IsVisible());
  EXPECT_TRUE(mScene->GetFoundAnims().empty());
  StepTo(viewer, 2);
  EXPECT_EQ(mScene->GetSceneTime(), uint32_t(kLevel3Expert));
  EXPECT_FALSE(clock->IsVisible());
  EXPECT_EQ(mScene->GetFoundAnims().size(), 1u);
  EXPECT_EQ(bar->GetRect().left, kExpertLeft - kExpertWidth);
  StepTo(viewer, 3);
  EXPECT_EQ(mScene->GetFoundAnims().size(), 1u);
  EXPECT_EQ(bar->GetRect().left, kExpertLeft - kExpertWidth);
}

TEST_F(SceneHelp, TheCountersFollowTheFinds) {
  THelpViewer* viewer = Open();
  auto text = [&](const char* name) { return std::string(static_cast<TText*>(viewer->FindChild(name, -1))->GetText().CStr()); };
  EXPECT_EQ(text("foundelements"), "0");
  EXPECT_EQ(text("foundelements2"), "of 3");
  StepTo(viewer, 100);
  viewer->OnMouseDown(OnElement(1));
  EXPECT_EQ(text("foundelements"), "1");
  EXPECT_EQ(text("foundelements2"), "of 3");
}

TEST_F(SceneHelp, TheMedalWindowShowsTheMedalAndRisesAndFalls) {
  const struct {
    const char* name;
    int index;
  } cases[] = {{"vinzor-marquelle-pellund_zude", 1},
               {"vinzor-marquelle-pellund_expert", 7},
               {"vinzor-marquelle-pellund_allstars", 10},
               {"vinzor-marquelle-pellund_Expert", -1},
               {"", -1}};
  for (const auto& c : cases) EXPECT_EQ(TSceneViewer::GetMedalIndex(c.name), c.index) << c.name;
  AddPicture("sceneui/medal7", 16, 16);
  AddStrings(Row("vinzor-marquelle-pellund_expert", "Expert"));
  THelpViewer* viewer = Open();
  SetGameState("MedalEarnedName", "vinzor-marquelle-pellund_expert");
  viewer->SendGameMessage("startMedalAnim");
  TWindow* window = viewer->FindChild("medal_window", -1);
  auto* image = static_cast<TImage*>(window->FindChild("medal_image", -1));
  ASSERT_NE(image->GetTexture(), nullptr);
  EXPECT_EQ(std::string(image->GetTexture()->GetSourceName().CStr()).rfind("sceneui/medal7.", 0), 0u)
      << image->GetTexture()->GetSourceName().CStr();
  EXPECT_EQ(std::string(static_cast<TText*>(window->FindChild("medal_name", -1))->GetText().CStr()), "Expert");
  // It rises to just above the tray in 1 s and stands there 6 s, long enough to read.
  Tick(1200, 16);
  EXPECT_EQ(window->GetRect().top, 522);
  // It stands over the scene's floor without holding it: a press on an object under it finds it.
  std::shared_ptr<TSceneElement> under;
  for (const auto& element : mScene->GetSearchList())
    if (element->GetId() == TString("in_0")) under = element;
  ASSERT_NE(under, nullptr);
  ASSERT_TRUE(RectContains(window->GetScreenRect(), OnElement(0)));
  Mouse(kEventLeftDown, OnElement(0).x, OnElement(0).y);
  Mouse(kEventLeftUp, OnElement(0).x, OnElement(0).y);
  EXPECT_FALSE(under->IsVisible());
  Tick(5600, 16);
  EXPECT_EQ(window->GetRect().top, 522);
  Tick(8000, 16);
  EXPECT_EQ(window->GetRect().top, 646);
}

}  // namespace
