// ctest-labels: unit mapscreens
#include "game/screens/ingameachievement.h"

#include "tests/game/screens/screens_fixture.h"

namespace {

using shelltest::ScreenTest;

// Opens the achievement pop-up for level 7 and steps the clock to check when it closes, what it
// records as found and which picture flies. Open writes the level and the achievement into the
// game state before it makes the window, and gives it the four pictures it may move. They all
// start at a top of 800, so a picture still there has not been moved. Popped tells which windows
// the script was asked to close.
class Achievement : public ScreenTest {
 protected:
  TIngameAchievementScreen* Open(const char* achievement, const std::string& style) {
    TGameState::Get()->SetState("level", 7);
    TGameState::Get()->SetState("last_achievement", achievement);
    return Make<TIngameAchievementScreen>(style, [](ScreenTest* t, TIngameAchievementScreen* w) {
      t->Child(w, "main_character_found", 0, 800);
      t->Child(w, "chapter_element_found", 0, 800);
      t->Child(w, "trophy_find_3_in_10", 0, 800);
      t->Child(w, "secretinformerstatue", 0, 800);
    });
  }
};

TEST_F(Achievement, ClosesOnTheFirstTickAfterItsLifetimeAndRecordsTheFind) {
  struct Case {
    const char* achievement;
    bool mainCharacter, chapterElement;
  } cases[] = {
      {"main_character", true, false},
      {"chapter_element_1", false, true},
      {"chapter_element_3", false, true},
      {"trophy_find_3_in_10", false, false},
      {"something_else", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.achievement);
    // The settings outlive each pop-up, so both marks are cleared; otherwise a find recorded by
    // one case would show up in the next.
    mSettings->SetMainCharacterFound(7, false);
    mSettings->SetChapterElementFound(7, false);
    mScript->DoLuaString("popped = {}");
    PushScreen();
    Open(c.achievement, "{}");
    // The default lifetime is 3000 ms: the tick at 3010 finds it run out, the next one closes.
    Tick(3010);
    EXPECT_EQ(Popped(), "");
    // The lifetime has run out, but the find is recorded only when the pop-up closes.
    EXPECT_FALSE(mSettings->IsMainCharacterFound(7));
    Tick(10);
    EXPECT_EQ(Popped(), "ingameachievementwindow");
    EXPECT_EQ(mSettings->IsMainCharacterFound(7), c.mainCharacter);
    EXPECT_EQ(mSettings->IsChapterElementFound(7), c.chapterElement);
    // More time must not close it a second time, which would change the recorded list.
    Tick(100);
    EXPECT_EQ(Popped(), "ingameachievementwindow");
  }
}

TEST_F(Achievement, TheLifetimeComesFromTheStyleAndCountsFromTheOpening) {
  // The screen's clock has run for a while before the pop-up opens.
  Tick(5000);
  Open("main_character", "{ windowLifeTime = 250 }");
  // The tick at 260 ms finds the 250 ms run out and the next one closes. Counted from the screen's
  // start, the lifetime would have been over before the pop-up opened.
  Tick(260);
  EXPECT_EQ(Popped(), "");
  Tick(10);
  EXPECT_EQ(Popped(), "ingameachievementwindow");
}

TEST_F(Achievement, ThePictureOfTheFindFliesToItsTarget) {
  TIngameAchievementScreen* w = Open(
      "main_character", "{ MainCharFoundX = 300, MainCharFoundY = 200, foundMainCharAnimTime = 400 }");
  TWindow* picture = w->FindChild("main_character_found", -1);
  // After 100 of the 400 ms the picture is under way, between 800 and 200. The next step brings
  // the time to 500 ms, past the end, and it must rest exactly on its target.
  Tick(100);
  EXPECT_LT(picture->GetRect().top, 800);
  EXPECT_GT(picture->GetRect().top, 200);
  Tick(400);
  EXPECT_EQ(picture->GetRect().left, 300);
  EXPECT_EQ(picture->GetRect().top, 200);
  // Nothing else moved.
  EXPECT_EQ(w->FindChild("chapter_element_found", -1)->GetRect().top, 800);
  EXPECT_EQ(w->FindChild("secretinformerstatue", -1)->GetRect().top, 800);
}

TEST_F(Achievement, EveryChapterElementFliesInTheChapterElementPicture) {
  // The achievement is number 3, yet the target comes from the chapElement1 keys: the number
  // chooses neither another picture nor another place.
  TIngameAchievementScreen* w = Open("chapter_element_3", "{ chapElement1X = 300, chapElement1Y = 200, foundChapElementAnimTime = 50 }");
  Tick(100);
  EXPECT_EQ(w->FindChild("chapter_element_found", -1)->GetRect().left, 300);
  EXPECT_EQ(w->FindChild("chapter_element_found", -1)->GetRect().top, 200);
  EXPECT_EQ(w->FindChild("main_character_found", -1)->GetRect().top, 800);
}

TEST_F(Achievement, TheStatuePieceIsRecordedAtOnceAndFliesAfterTheStatueArrives) {
  // Cleared so that the mark checked right after opening can only come from the pop-up.
  mSettings->SetSpecialPieceFound(7, false);
  TIngameAchievementScreen* w = Open("secret_informer_piece",
                                     "{ SecretInfoX = 100, SecretInfoY = 50, statueAnimTime = 200, "
                                     "FinalStatuePiecePosX = 140, FinalStatuePiecePosY = 90, "
                                     "totalStatuePieceAnimTime = 300 }");
  EXPECT_TRUE(mSettings->HasSpecialPieceBeenFound(7));
  // No scene piece sprite: the piece starts where it ends (no texture here: half size 0).
  EXPECT_FLOAT_EQ(w->GetPiecePosition().x, 140);
  EXPECT_FLOAT_EQ(w->GetPiecePosition().y, 90);
  // The statue time is reached exactly at 200 ms; the flight starts on the next tick.
  Tick(200);
  EXPECT_FALSE(w->IsPieceFlying());
  Tick(10);
  EXPECT_TRUE(w->IsPieceFlying());
  // The flight began at 210 ms and lasts 300, so it is over at 510; this step leads to 610.
  Tick(400);
  EXPECT_EQ(w->FindChild("secretinformerstatue", -1)->GetRect().left, 100);
  EXPECT_EQ(w->FindChild("secretinformerstatue", -1)->GetRect().top, 50);
  EXPECT_FLOAT_EQ(w->GetPiecePosition().x, 140);
  // Closing records nothing more and leaves the piece found.
  Tick(3000);
  EXPECT_EQ(Popped(), "ingameachievementwindow");
  EXPECT_TRUE(mSettings->HasSpecialPieceBeenFound(7));
  EXPECT_FALSE(mSettings->IsMainCharacterFound(7));
}

}  // namespace
