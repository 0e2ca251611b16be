// ctest-labels: pixel scene lookalike
// A press falls on what the player sees where it lands: the scene's pictures from the top as they
// are drawn, the first solid one deciding; an object on the cards is found only where nothing
// solid lies over it, except that its press area (its filled holes) counts over what lies under it.
#include "game/scenes/effects/effectkinds.h"
#include "game/scenes/sceneeffect.h"
#include "tests/game/scenes/scene_fixture.h"

namespace {

using scenetest::SceneTest;

// A 40 x 40 ring: opaque, its middle (10 to 29 both ways) see-through at alpha 34, as the content
// fills the holes of a picture searched for.
uint32_t Ring(int x, int y) {
  bool hole = x >= 10 && x < 30 && y >= 10 && y < 30;
  return hole ? 0x22CC4422u : 0xFFCC4422u;
}

class PressOnTop : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    mSettings->SetImageTutorialDone(true);
    mSettings->SetDescriptionTutorialDone(true);
    mSettings->SetSilhouetteTutorialDone(true);
    mKinds = SceneEffectKinds();
    InstallSceneEffectKinds(SceneEffectKindTable());
  }
  void TearDown() override {
    InstallSceneEffectKinds(mKinds);
    SceneTest::TearDown();
  }
  std::string Picture(const std::string& id, int x, int y, int w, int h, const std::string& extra = "",
                      TPixelFn pixel = &scenetest::Opaque) {
    AddFile("scenes/5/" + id + ".png", EncodePng(w, h, true, pixel));
    return "<element id=\"" + id + "\" xpos=\"" + std::to_string(x) + "\" ypos=\"" + std::to_string(y) + "\" " +
           extra + "/>";
  }
  // Level 5 asks for 7 images, 3 descriptions and a silhouette: the one image object comes first
  // on the cards, the three description objects after it, all shown.
  //  - dn_cup (20..59, 20..59) with the thing for show de_cover drawn over its right half;
  //  - in_low (100..139, 20..59) with dn_high drawn over its right half (120..159), and the anim
  //    effect's 20 x 20 frame, in a container drawn after, over its lower left corner (100..119, 40..59);
  //  - the thing for show de_mat (20..59, 100..139) under the ring dn_ring (40..79, 100..139),
  //    whose filled middle (50..69, 110..129) lies over the mat's right edge and over the background,
  //    and the curtains effect's left curtain over the ring's right side (70..79, 100..119).
  std::shared_ptr<TScene> LoadScene() {
    SetGameState("level", "5");
    AddPicture("sceneui/plaque_background", 120, 40);
    AddFile("fx_frame.png", EncodePng(20, 20, true, &scenetest::Opaque));
    AddPicture("scenefx/curtain_left", 10, 20);
    AddPicture("scenefx/curtain_right", 10, 20);
    const std::string byWords = "search_by=\"description\"";
    std::string xml = "<scene><container no_alpha=\"true\">" + Picture("bg", 0, 0, 300, 300) + "</container><container>" +
                      Picture("de_mat", 20, 100, 40, 40) + Picture("dn_ring", 40, 100, 40, 40, byWords, &Ring) +
                      Picture("dn_cup", 20, 20, 40, 40, byWords) + Picture("de_cover", 40, 20, 20, 40) +
                      Picture("in_low", 100, 20, 40, 40, "search_by=\"image\"") +
                      Picture("dn_high", 120, 20, 40, 40, byWords) +
                      "</container><container xpos=\"110\" ypos=\"50\" effect=\"anim\" texture=\"fx_frame\"/>"
                      "<container xpos=\"70\" ypos=\"100\" effect=\"curtains\"/></scene>";
    std::shared_ptr<TScene> scene = Load(5, xml);
    scene->SetupElements(false);
    return scene;
  }
  std::string Pressed(TScene& scene, int x, int y) {
    TScenePress press = scene.Press(x, y);
    return press.found ? press.found->GetId().CStr() : press.on == TPressOn::kNothing ? "nothing" : "other";
  }

  TSceneEffectKinds mKinds;
};

TEST_F(PressOnTop, WhatIsDrawnOverAnObjectTakesThePressWhereItCoversIt) {
  std::shared_ptr<TScene> scene = LoadScene();
  ASSERT_EQ(Ids(scene->GetVisibleSearchElements()).front(), "in_low");
  ASSERT_EQ(scene->GetVisibleSearchElements().size(), 4u);
  mHost.calls.clear();
  // A thing for show over the cup, the anim's frame over in_low, a curtain over the ring: misses.
  EXPECT_EQ(Pressed(*scene, 50, 40), "nothing");
  EXPECT_EQ(Pressed(*scene, 110, 50), "nothing");
  EXPECT_EQ(Pressed(*scene, 75, 105), "nothing");
  EXPECT_EQ(mHost.calls, (std::vector<std::string>{"miss", "miss", "miss"}));
  EXPECT_EQ(scene->GetElementsLeft(), 4);
  // Their parts in view are found.
  EXPECT_EQ(Pressed(*scene, 30, 40), "dn_cup");
  EXPECT_EQ(Pressed(*scene, 110, 30), "in_low");
  // The ring's filled middle is the ring's, over the mat under it as over the background.
  EXPECT_EQ(Pressed(*scene, 55, 120), "dn_ring");
}

TEST_F(PressOnTop, OfTwoObjectsOnTheCardsThePressFindsTheOneOnTop) {
  std::shared_ptr<TScene> scene = LoadScene();
  ASSERT_EQ(Ids(scene->GetVisibleSearchElements()).front(), "in_low");
  EXPECT_EQ(Pressed(*scene, 130, 30), "dn_high");
  // Found, it is gone from the picture: the one under it shows there now.
  EXPECT_EQ(Pressed(*scene, 130, 30), "in_low");
}

}  // namespace
