// ctest-labels: unit mapscreens
#include "game/screens/medalswindow.h"

#include <utility>
#include <vector>

#include "core/render/sprite.h"
#include "core/services/qvhiscores.h"
#include "tests/game/screens/screens_fixture.h"

namespace {

using shelltest::ScreenTest;

// Checks which medals get an effect when the medals window opens, where the effect stands, and
// what ends with the window. A test adds medals, makes the window with positions from a script
// table and reads the effects back from its effects root. The seen marks live in mSettings, so
// they outlast the window.
class MedalsScreen : public ScreenTest {
 protected:
  std::vector<std::pair<float, float>> Effects(TMedals* medals) {
    std::vector<std::pair<float, float>> at;
    // Row 2 of the transform holds the translation.
    for (const auto& fx : medals->GetEffectsRoot()->GetChildren())
      at.emplace_back(fx->mSpec.mTransform.m[2][0], fx->mSpec.mTransform.m[2][1]);
    return at;
  }
  void Close(TMedals* medals) {
    // The window leaves its parent before it is deleted, so the parent keeps no dangling pointer.
    mModal->RemoveChild(medals);
    delete medals;
  }
  const std::string kPositions = "{ pos_medal_0 = { 10, 20 }, pos_medal_3 = { 40, 50 }, pos_medal_9 = { 300, 400 } }";
};

TEST_F(MedalsScreen, EarnedMedalsNotSeenBeforeGetOneEffectEach) {
  mSettings->AwardMedal(0, false);
  mSettings->AwardMedal(3, false);
  mSettings->AwardMedal(9, false);
  mSettings->SetSawMedal(mSettings->GetQVMedalName(3), true);
  TMedals* medals = Make<TMedals>(kPositions);
  using P = std::pair<float, float>;
  // Medal 3 was already seen and gets none. The others stand at their position plus (71, 68): 10 +
  // 71 = 81, 20 + 68 = 88.
  EXPECT_EQ(Effects(medals), (std::vector<P>{{81, 88}, {371, 468}}));
  for (int i : {0, 3, 9}) EXPECT_TRUE(mSettings->GetSawMedal(mSettings->GetQVMedalName(i)));
  Close(medals);
  medals = Make<TMedals>(kPositions);
  EXPECT_TRUE(Effects(medals).empty());
}

TEST_F(MedalsScreen, AMedalOfNoKnownNameUsesTheEleventhPosition) {
  mSettings->GetHiscores()->AddMedal("stray", 0, "");
  TMedals* medals = Make<TMedals>("{ pos_medal_10 = { 5, 6 } }");
  using P = std::pair<float, float>;
  EXPECT_EQ(Effects(medals), (std::vector<P>{{76, 74}}));
  Close(medals);
  mSettings->GetHiscores()->AddMedal("stray2", 0, "");
  medals = Make<TMedals>("{}");
  // A missing position counts as (0, 0), leaving just the offset.
  EXPECT_EQ(Effects(medals), (std::vector<P>{{71, 68}}));
}

TEST_F(MedalsScreen, TheScreenTimerAndThePrivacyLinkLastAsLongAsTheWindow) {
  TMedals* medals = Make<TMedals>("{}");
  EXPECT_TRUE(Effects(medals).empty());
  EXPECT_STREQ(State("MedalScreenTime").CStr(), "1");
  EXPECT_TRUE(IsGlobalFunction("LaunchPrivacyPolicy"));
  Close(medals);
  EXPECT_STREQ(State("MedalScreenTime").CStr(), "0");
  EXPECT_FALSE(IsGlobalFunction("LaunchPrivacyPolicy"));
}

}  // namespace
