// ctest-labels: pixel memory
// The memory puzzles: the card window (size, pointer, click, turns, the matched look) and the two
// games (pairs, the 1000 ms comparison, the two ends, the hint, the level scripts' deals).
#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <string>

#include "core/particles/fxsprite.h"
#include "core/render/sprites/animatedsprite.h"
#include "core/script/script.h"
#include "core/ui/windowmanager.h"
#include "tests/game/puzzles/memory_fixture.h"

namespace {

using memtest::MemoryTest;
using memtest::kCardH;
using memtest::kCardW;

class MemCard : public MemoryTest {
 protected:
  // One card on a screen of its own, with the script function a puzzle would give.
  // A second card lies over it, "topCard" over both.
  TMemPuzzleCard* OpenCard(const std::string& name) {
    Run("gClicked = {} function CardEnabled(name) table.insert(gClicked, name) end");
    OpenScreen(Card(name, 100, 100, 1) + ", " + Card("other", 300, 100, 2) +
               ", Window { name = 'topCard', x = 0, y = 0, w = 0, h = 0 }");
    return CardNamed(name);
  }
  std::string Clicked() { return Eval("table.concat(gClicked, '|')"); }
};

TEST_F(MemCard, ASquareHoldsACardTurnedByAnythingButAMultipleOf180) {
  AddAnimation("test/wide", &memtest::CardPixel<memtest::kBackColour>, 90, 40);
  AddAnimation("test/tall", &memtest::CardPixel<memtest::kBackColour>, 50, 70);
  const struct {
    float rotation;
    int w, h;
    float m00, m01;  // the draw spec's first row: cos and sin of the turn
  } cases[] = {{0, 90, 70, 1, 0}, {180, 90, 70, -1, 0}, {360, 90, 70, 1, 0}, {45, 90, 90, 0.7071f, 0.7071f},
               {90, 90, 90, 0, 1}, {270, 90, 90, 0, -1}, {-90, 90, 90, 0, -1}};
  for (const auto& c : cases) {
    OpenScreen("MemPuzzleCard { name = 'card', x = 10, y = 20, back_anim = 'test/wide', front_anim = 'test/tall', "
               "rotation = " +
               std::to_string(c.rotation) + " }");
    TMemPuzzleCard* card = CardNamed("card");
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->Width(), c.w) << c.rotation;
    EXPECT_EQ(card->Height(), c.h) << c.rotation;
    EXPECT_EQ(card->GetRect().left, 10);
    EXPECT_EQ(card->GetRect().top, 20);
    const TMat3& t = card->GetDrawSpec().mTransform;
    EXPECT_FLOAT_EQ(t.m[2][0], c.w / 2.0f) << c.rotation;
    EXPECT_FLOAT_EQ(t.m[2][1], c.h / 2.0f) << c.rotation;
    EXPECT_NEAR(std::fabs(t.m[0][0]), std::fabs(c.m00), 1e-4) << c.rotation;
    EXPECT_NEAR(std::fabs(t.m[0][1]), std::fabs(c.m01), 1e-4) << c.rotation;
    EXPECT_EQ(card->GetPairId(), 0);
    Run("DoPopModal('screen')");
    Tick(16);
  }
}

TEST_F(MemCard, AClickOnAnOpaquePixelOfTheBackHandsTheNameOverWithTheFlipSound) {
  TMemPuzzleCard* card = OpenCard("card_1");
  ASSERT_NE(card, nullptr);
  // The name travels as a value: quotes in it are no script text.
  card->SetName("card_'1\")..");
  EXPECT_EQ(card->GetPairId(), 1);
  Tick(16);
  // The transparent corner: no pointer, and a click there does nothing.
  Mouse(kEventMouseMove, 102, 102);
  EXPECT_EQ(card->GetState(), TMemPuzzleCard::kFaceDown);
  EXPECT_FALSE(mManager->IsMouseOver(card));
  Click(103, 103);
  EXPECT_EQ(Clicked(), "");
  EXPECT_FALSE(Playing(card->GetFlipSound()));
  // An opaque pixel next to it.
  Mouse(kEventMouseMove, 100 + memtest::kCorner, 102);
  EXPECT_EQ(card->GetState(), TMemPuzzleCard::kPointedAt);
  EXPECT_TRUE(mManager->IsMouseOver(card));
  Mouse(kEventLeftDown, 130, 140);
  Mouse(kEventLeftUp, 130, 140);
  EXPECT_EQ(Clicked(), "card_'1\")..");
  EXPECT_TRUE(Playing(card->GetFlipSound()));
  // The card doesn't turn itself: the puzzle does.
  EXPECT_EQ(card->GetState(), TMemPuzzleCard::kPointedAt);
  // Leaving to the corner ends the pointing; a click there does nothing.
  Silence(card->GetFlipSound());
  Mouse(kEventMouseMove, 101, 101);
  EXPECT_EQ(card->GetState(), TMemPuzzleCard::kFaceDown);
  EXPECT_FALSE(mManager->IsMouseOver(card));
  Mouse(kEventLeftUp, 101, 101);
  EXPECT_EQ(Clicked(), "card_'1\")..");
  EXPECT_FALSE(Playing(card->GetFlipSound()));
}

TEST_F(MemCard, OnlyAFaceDownCardAnswersThePointerAndTheClick) {
  TMemPuzzleCard* card = OpenCard("card_1");
  TWindow* parent = card->GetParent();
  // Pointed at: raised just under "topCard", which stays over every card.
  Mouse(kEventMouseMove, 130, 140);
  ASSERT_EQ(card->GetState(), TMemPuzzleCard::kPointedAt);
  EXPECT_TRUE(card->IsRaised());
  std::vector<TWindow*> order(parent->GetChildren().begin(), parent->GetChildren().end());
  ASSERT_EQ(order.size(), 3u);
  EXPECT_EQ(order[0]->GetName(), TString("topCard"));
  EXPECT_EQ(order[1], card);
  EXPECT_EQ(order[2]->GetName(), TString("other"));
  // The pointer leaving the card's rectangle.
  Mouse(kEventMouseMove, 500, 500);
  EXPECT_EQ(card->GetState(), TMemPuzzleCard::kFaceDown);
  EXPECT_FALSE(card->IsRaised());
  // Face up, turning or matched: moves and clicks go on to the parent, and nothing changes.
  for (int32_t state : {TMemPuzzleCard::kFaceUp, TMemPuzzleCard::kTurningDownBack, TMemPuzzleCard::kTurningUpBack,
                        TMemPuzzleCard::kMatched}) {
    card->SetCardState(state);
    TPoint p{30, 40};
    EXPECT_FALSE(card->OnMouseMove(p)) << state;
    EXPECT_FALSE(card->OnMouseHover(p)) << state;
    EXPECT_FALSE(card->OnMouseLeave()) << state;
    EXPECT_FALSE(card->OnMouseUp(p)) << state;
    EXPECT_EQ(card->GetState(), state);
  }
  // The front's two turning states swallow a click without acting on it.
  for (int32_t state : {TMemPuzzleCard::kTurningDownFront, TMemPuzzleCard::kTurningUpFront}) {
    card->SetCardState(state);
    EXPECT_TRUE(card->OnMouseUp(TPoint{30, 40})) << state;
  }
  EXPECT_EQ(Clicked(), "");
  EXPECT_FALSE(Playing(card->GetFlipSound()));
}

TEST_F(MemCard, TurnsUpThroughBothAnimationsAndDownTheSameWayBackwards) {
  TMemPuzzleCard* card = OpenCard("card_1");
  Tick(16);
  card->SetCardState(TMemPuzzleCard::kTurningUpBack);
  Tick(48);
  EXPECT_EQ(card->GetState(), TMemPuzzleCard::kTurningUpBack);
  EXPECT_EQ(card->GetBack()->GetCurrentFrame(), 1);
  Tick(64);  // the back's three frames played out: the front starts
  EXPECT_EQ(card->GetState(), TMemPuzzleCard::kTurningUpFront);
  Tick(160);
  EXPECT_EQ(card->GetState(), TMemPuzzleCard::kFaceUp);
  EXPECT_EQ(card->GetFront()->GetCurrentFrame(), 2);
  card->SetCardState(TMemPuzzleCard::kTurningDownFront);
  Tick(112);
  EXPECT_EQ(card->GetState(), TMemPuzzleCard::kTurningDownBack);
  EXPECT_EQ(card->GetFront()->GetCurrentFrame(), 0);
  Tick(160);
  EXPECT_EQ(card->GetState(), TMemPuzzleCard::kFaceDown);
  EXPECT_EQ(card->GetBack()->GetCurrentFrame(), 0);
}

// The matched look: a glow for 500 ms, then the front at half alpha over its black silhouette,
// or whole for the winning card.
TEST_F(MemCard, AMatchedCardGlowsThenDimsOverItsSilhouetteUnlessItWins) {
  TMemPuzzleCard* card = OpenCard("card_1");
  card->SetCardState(TMemPuzzleCard::kTurningUpBack);
  Tick(400);
  ASSERT_EQ(card->GetState(), TMemPuzzleCard::kFaceUp);
  auto at = [&](const std::vector<uint32_t>& frame) { return frame[size_t(140) * 1024 + 130] & 0xFFFFFF; };
  EXPECT_EQ(at(Frame()), 0xCC4422u);
  card->SetCardState(TMemPuzzleCard::kMatched);
  Tick(240);
  EXPECT_LT(card->GetGlowElapsed(), TMemPuzzleCard::kGlowMs);
  uint32_t glow = at(Frame());
  EXPECT_GT(glow >> 16, 0xF0u);  // the red doubled by the additive copy, near its peak
  Tick(300);
  EXPECT_EQ(card->GetGlowElapsed(), TMemPuzzleCard::kGlowMs);
  uint32_t dimmed = at(Frame());
  EXPECT_NEAR(int(dimmed >> 16), 0x66, 2);
  EXPECT_NEAR(int((dimmed >> 8) & 0xFF), 0x22, 2);
  EXPECT_NEAR(int(dimmed & 0xFF), 0x11, 2);
  card->SetWinningCard(true);
  EXPECT_EQ(card->GetFront()->GetCurrentFrame(), 2);
  EXPECT_EQ(at(Frame()), 0xCC4422u);
}

class MemGame : public MemoryTest {
 protected:
  // Turns up card a and card b by clicks and waits past the comparison.
  void Try(int a, int b) {
    ClickCard(a);
    ClickCard(b);
    Tick(1100);
  }
  // Ticks until the game is over: the tick that compares the last pair.
  void UntilOver(TMemGame& game) {
    for (int waited = 0; waited < 2000 && !game.IsGameOver(); waited += 16) Tick(16);
    ASSERT_TRUE(game.IsGameOver());
  }
  int32_t StateOf(int n) { return CardAt(n)->GetState(); }
};

TEST_F(MemGame, SixCardsSolvedFromAScriptTableFlyTheWinnerToTheCentreAndWinAfter4000Ms) {
  TMemGame* game = OpenGame("TMemGame_1", {1, 2, 3, 3, 2, 1}, 3, "card_5");
  ASSERT_NE(game, nullptr);
  EXPECT_EQ(game->GetClassName(), TString("TMemGame_1"));
  EXPECT_EQ(game->GetTotalCards(), 6);
  EXPECT_EQ(game->GetPairsToWin(), 3);
  Try(1, 6);
  EXPECT_EQ(StateOf(1), TMemPuzzleCard::kMatched);
  EXPECT_EQ(StateOf(6), TMemPuzzleCard::kMatched);
  EXPECT_EQ(game->GetPairsToWin(), 2);
  EXPECT_TRUE(Playing(game->GetCorrectSound()));
  // A found pair is answered by the right sound only.
  EXPECT_FALSE(Playing(game->GetWrongSound()));
  Try(3, 4);
  ClickCard(2);
  ClickCard(5);
  UntilOver(*game);
  EXPECT_EQ(game->GetPairsToWin(), 0);
  TMemPuzzleCard* winner = CardAt(5);
  EXPECT_TRUE(winner->IsWinningCard());
  EXPECT_EQ(winner->GetState(), TMemPuzzleCard::kMatched);
  EXPECT_FALSE(CardAt(2)->IsWinningCard());
  // Over "topCard" and every other card, on its way to the centre.
  EXPECT_EQ(game->GetChildren().front(), winner);
  Tick(1600);
  EXPECT_EQ(winner->GetRect().left, 512 - kCardW / 2);
  EXPECT_EQ(winner->GetRect().top, 320 - kCardH / 2);
  EXPECT_FALSE(game->IsVictory());
  Tick(4000 - 1600 - 32);
  EXPECT_FALSE(game->IsVictory());
  Tick(48);
  EXPECT_TRUE(game->IsVictory());
  Tick(3300);
  EXPECT_EQ(EndPopups(), 1);
}

TEST_F(MemGame, AWrongPairTurnsBackOnlyAfterMoreThan1000MsAndAThirdCardWaits) {
  TMemGame* game = OpenGame("TMemGame_2", {1, 2, 1, 2}, 2, nullptr);
  ClickCard(1);
  ClickCard(2);
  EXPECT_EQ(game->GetCompareTimer(), 0u);
  // A third card while two are up: the card answers with its sound, the puzzle ignores it.
  ClickCard(3);
  EXPECT_EQ(StateOf(3), TMemPuzzleCard::kPointedAt);
  EXPECT_TRUE(Playing(CardAt(3)->GetFlipSound()));
  Tick(992);
  EXPECT_EQ(game->GetCompareTimer(), 992u);
  game->UpdatePuzzle(8);  // exactly 1000 (the ticks step by 16): still up
  EXPECT_EQ(game->GetCompareTimer(), 1000u);
  EXPECT_EQ(StateOf(1), TMemPuzzleCard::kFaceUp);
  EXPECT_EQ(StateOf(2), TMemPuzzleCard::kFaceUp);
  Tick(16);
  EXPECT_EQ(StateOf(1), TMemPuzzleCard::kTurningDownFront);
  EXPECT_EQ(StateOf(2), TMemPuzzleCard::kTurningDownFront);
  EXPECT_EQ(game->GetFirstCard(), nullptr);
  EXPECT_TRUE(Playing(game->GetWrongSound()));
  EXPECT_EQ(game->GetPairsToWin(), 2);
  Tick(400);
  EXPECT_EQ(StateOf(1), TMemPuzzleCard::kFaceDown);
  EXPECT_EQ(StateOf(2), TMemPuzzleCard::kFaceDown);
}

// Cards that take longer to turn than the comparison's 1000 ms (a slow machine): a pair is judged
// only once both faces are up, so a found card shows its whole face and a wrong one turns back
// through both halves to its flat back.
TEST_F(MemGame, APairIsJudgedOnlyOnceBothCardsShowTheirFaces) {
  mDeck = "slow";
  AddAnimation("slow/back", &memtest::CardPixel<memtest::kBackColour>, kCardW, kCardH, 300);
  for (int pair : {1, 2})
    AddAnimation("slow/front_" + std::to_string(pair),
                 pair == 1 ? &memtest::CardPixel<memtest::kFrontColours[0]> : &memtest::CardPixel<memtest::kFrontColours[1]>,
                 kCardW, kCardH, 300);
  TMemGame* game = OpenGame("TMemGame_2", {1, 2, 1, 2}, 2, nullptr);
  // A wrong pair: each half turn takes 900 ms, so 1100 ms after the clicks both still turn up.
  Try(1, 2);
  EXPECT_EQ(StateOf(1), TMemPuzzleCard::kTurningUpFront);
  EXPECT_EQ(StateOf(2), TMemPuzzleCard::kTurningUpFront);
  EXPECT_EQ(game->GetSecondCard(), CardAt(2));
  Tick(1000);
  EXPECT_EQ(StateOf(1), TMemPuzzleCard::kTurningDownFront);
  EXPECT_EQ(StateOf(2), TMemPuzzleCard::kTurningDownFront);
  EXPECT_EQ(game->GetFirstCard(), nullptr);
  Tick(2000);
  for (int n : {1, 2}) {
    EXPECT_EQ(StateOf(n), TMemPuzzleCard::kFaceDown) << n;
    EXPECT_EQ(CardAt(n)->GetBack()->GetCurrentFrame(), 0) << n;
  }
  // A pair: matched with the front's last frame, the whole face.
  Try(1, 3);
  EXPECT_EQ(StateOf(1), TMemPuzzleCard::kTurningUpFront);
  Tick(1000);
  for (int n : {1, 3}) {
    EXPECT_EQ(StateOf(n), TMemPuzzleCard::kMatched) << n;
    EXPECT_EQ(CardAt(n)->GetFront()->GetCurrentFrame(), 2) << n;
  }
  EXPECT_EQ(game->GetPairsToWin(), 1);
}

TEST_F(MemGame, EachVariantEndsOnItsOwnTime) {
  const struct {
    const char* klass;
    int finish;
  } cases[] = {{"TMemGame_1", 4000}, {"TMemGame_2", 3000}};
  for (const auto& c : cases) {
    TMemGame* game = OpenGame(c.klass, {1, 1}, 1, "card_1");
    ClickCard(1);
    ClickCard(2);
    UntilOver(*game);
    Tick(c.finish - 32);
    EXPECT_FALSE(game->IsVictory()) << c.klass;
    Tick(48);
    EXPECT_TRUE(game->IsVictory()) << c.klass;
    // TMemGame_2 has no winning card, whatever the script says.
    EXPECT_EQ(CardAt(1)->IsWinningCard(), std::string(c.klass) == "TMemGame_1") << c.klass;
    ClosePuzzle();
  }
}

TEST_F(MemGame, FewerPairsToWinThanOnTheTableEndTheGameOnce) {
  for (int pairsToWin : {1, 0}) {
    TMemGame* game = OpenGame("TMemGame_2", {1, 2, 2, 1}, pairsToWin, nullptr);
    Try(2, 3);
    EXPECT_TRUE(game->IsGameOver()) << pairsToWin;
    // The game is over: the other pair can't be played, and the end doesn't come twice.
    Try(1, 4);
    EXPECT_EQ(StateOf(1), TMemPuzzleCard::kFaceDown) << pairsToWin;
    EXPECT_LE(StateOf(4), TMemPuzzleCard::kPointedAt) << pairsToWin;  // not turned
    Run("CardEnabled('card_1') CardEnabled('card_4')");
    EXPECT_EQ(game->GetFirstCard(), nullptr);
    Tick(3000);
    EXPECT_TRUE(game->IsVictory());
    Tick(3300);
    EXPECT_EQ(EndPopups(), 1) << pairsToWin;
    Tick(5000);
    EXPECT_EQ(EndPopups(), 1) << pairsToWin;
    ClosePuzzle();
    Run("gOpened_endpuzzle = 0");
  }
}

TEST_F(MemGame, AWinningCardThatIsNotThereOnlyLeavesOutTheFlight) {
  TMemGame* game = OpenGame("TMemGame_1", {1, 1}, 1, "card_9");
  Try(1, 2);
  ASSERT_TRUE(game->IsGameOver());
  EXPECT_FALSE(CardAt(1)->IsWinningCard());
  EXPECT_EQ(CardAt(1)->GetRect().left, 100);
  Tick(4000);
  EXPECT_TRUE(game->IsVictory());
}

// A card turns only when it is one of the puzzle's, and only while the puzzle's input is unlocked:
// not on a click that lands as the puzzle comes in (before its first tick opens the intro), nor
// while a script locks the input again.
TEST_F(MemGame, CardEnabledTakesOnlyCardsOfThePuzzleWhileItsInputIsUnlocked) {
  TMemGame* game = OpenGame("TMemGame_2", {1, 1, 2, 2}, 2, nullptr, false);
  ASSERT_NE(game, nullptr);
  ClickCard(3);
  EXPECT_EQ(game->GetFirstCard(), nullptr);
  EXPECT_NE(StateOf(3), TMemPuzzleCard::kTurningUpBack);
  PassIntro();
  EXPECT_EQ(StateOf(3), TMemPuzzleCard::kFaceDown);
  Run("CardEnabled('topCard') CardEnabled('nothing') CardEnabled('puzzle')");
  EXPECT_EQ(game->GetFirstCard(), nullptr);
  Run("CardEnabled('card_2')");
  EXPECT_EQ(game->GetFirstCard(), CardAt(2));
  EXPECT_EQ(StateOf(2), TMemPuzzleCard::kTurningUpBack);
  Run("SetPuzzleUIlock(true)");
  ClickCard(1);
  EXPECT_EQ(game->GetSecondCard(), nullptr);
  EXPECT_NE(StateOf(1), TMemPuzzleCard::kTurningUpBack);
  Run("SetPuzzleUIlock(false)");
  ClickCard(1);
  EXPECT_EQ(game->GetSecondCard(), CardAt(1));
  EXPECT_EQ(StateOf(1), TMemPuzzleCard::kTurningUpBack);
}

// Where the hint's two sparkles go: (card of A, card of B; 0 = not moved).
TEST_F(MemGame, TheHintShowsAPairAndNeverPointsAtTheWinningCard) {
  const struct {
    const char* what;
    std::vector<int> pairs;
    const char* winner;
    std::vector<int> clicks;
    std::vector<int> matched;
    int a, b;
  } cases[] = {
      {"nothing held: the first face-down card", {1, 2, 1, 2}, nullptr, {}, {}, 1, 3},
      {"the winning card is skipped", {1, 2, 1, 2}, "card_1", {}, {}, 2, 4},
      {"a card in hand", {1, 2, 1, 2}, nullptr, {2}, {}, 2, 4},
      {"a wrong pair in hand", {1, 2, 1, 2}, nullptr, {2, 3}, {}, 2, 4},
      {"a wrong pair led by the winning card", {1, 2, 1, 2}, "card_2", {2, 3}, {}, 3, 1},
      {"a right pair in hand: the first face-down card", {1, 2, 1, 2}, nullptr, {2, 4}, {}, 1, 3},
      {"matched cards are skipped", {1, 2, 1, 2}, nullptr, {}, {1, 3}, 2, 4},
      {"the winning card's partner brings it along", {1, 2, 1, 2}, "card_4", {}, {1, 3}, 2, 4},
      {"no card left to show", {1, 1}, "card_1", {}, {2}, 0, 0},
  };
  for (const auto& c : cases) {
    TMemGame* game = OpenGame("TMemGame_2", c.pairs, 9, c.winner);
    for (int n : c.matched) CardAt(n)->SetCardState(TMemPuzzleCard::kMatched);
    for (int n : c.clicks) Run("CardEnabled('card_" + std::to_string(n) + "')");
    std::shared_ptr<TFxSprite> hints[] = {game->GetHintParticleA(), game->GetHintParticleB()};
    for (auto& hint : hints) {
      ASSERT_NE(hint, nullptr);
      hint->GetSystem().GetScript()->DoLuaString("mElapsed = 10");
    }
    Run("DoHint()");
    for (int k = 0; k < 2; ++k) {
      int n = k == 0 ? c.a : c.b;
      TMat3& t = hints[k]->mSpec.mTransform;
      double elapsed = hints[k]->GetSystem().GetScript()->GetGlobalNumber("mElapsed");
      if (n == 0) {
        EXPECT_EQ(elapsed, 10) << c.what << " " << k;
        continue;
      }
      EXPECT_EQ(elapsed, 0) << c.what << " " << k;
      EXPECT_FLOAT_EQ(t.m[2][0], float(100 + 100 * (n - 1) + kCardW / 2)) << c.what << " " << k;
      EXPECT_FLOAT_EQ(t.m[2][1], float(100 + kCardH / 2)) << c.what << " " << k;
    }
    ClosePuzzle();
  }
}

// The level scripts: the class and deck of each level, every pair twice, the grid, the winner.
TEST_F(MemGame, EachMemoryLevelDealsItsDeckAnew) {
  UseScript("scripts/puzzles/memory.lua");
  const struct {
    int level;
    const char* klass;
    const char* art;
    int cards, cols, x0, y0, dx, dy;
    bool winner;
  } cases[] = {{1, "TMemGame_1", "party", 12, 4, 188, 50, 172, 200, true},
               {11, "TMemGame_2", "photos", 18, 6, 77, 58, 148, 196, false},
               {28, "TMemGame_2", "gadgets", 24, 6, 104, 47, 140, 149, false}};
  for (const auto& c : cases) {
    OpenLevel(c.level);
    auto* game = dynamic_cast<TMemGame*>(Puzzle());
    ASSERT_NE(game, nullptr) << c.level;
    EXPECT_EQ(game->GetClassName(), TString(c.klass));
    EXPECT_EQ(game->GetTotalCards(), c.cards);
    EXPECT_EQ(game->GetPairsToWin(), c.cards / 2);
    EXPECT_EQ(Find("comingsoon"), nullptr);
    ASSERT_NE(Find("topCard"), nullptr);
    std::map<int, int> pairs;
    for (int i = 1; i <= c.cards; ++i) {
      TMemPuzzleCard* card = CardAt(i);
      ASSERT_NE(card, nullptr) << c.level << " " << i;
      ++pairs[card->GetPairId()];
      EXPECT_EQ(card->GetRect().left, c.x0 + (i - 1) % c.cols * c.dx) << c.level << " " << i;
      EXPECT_EQ(card->GetRect().top, c.y0 + (i - 1) / c.cols * c.dy) << c.level << " " << i;
    }
    ASSERT_EQ(pairs.size(), size_t(c.cards / 2)) << c.level;
    for (const auto& [pair, count] : pairs) {
      EXPECT_EQ(count, 2) << c.level << " pair " << pair;
      EXPECT_GE(pair, 1);
      EXPECT_LE(pair, c.cards / 2);
    }
    std::string winner = Global("winningCardId");
    if (c.winner) {
      ASSERT_NE(CardNamed(winner), nullptr) << c.level;
      EXPECT_EQ(CardNamed(winner)->GetPairId(), 1);
    } else {
      EXPECT_EQ(winner, "") << c.level;
    }
    ClosePuzzle();
  }
  // Other seeds, other deals; each the same twelve cards.
  std::string a = Eval("table.concat(MemoryDeal(MemoryStyles.memory_party, 1), ',')");
  std::string b = Eval("table.concat(MemoryDeal(MemoryStyles.memory_party, 2), ',')");
  EXPECT_NE(a, b);
  std::string sorted = Eval("(function() local d = MemoryDeal(MemoryStyles.memory_party, 77) table.sort(d) "
                            "return table.concat(d, ',') end)()");
  EXPECT_EQ(sorted, "1,1,2,2,3,3,4,4,5,5,6,6");
}

// The deal is drawn from the game's draws of play: the same seed deals the same cards again.
TEST_F(MemGame, TheDealComesFromTheDrawsOfPlay) {
  UseScript("scripts/puzzles/memory.lua");
  auto deal = [&] {
    std::string pairs;
    for (int i = 1; i <= 12; ++i) pairs += (i > 1 ? "," : "") + std::to_string(CardAt(i)->GetPairId());
    return pairs;
  };
  mPlatform->SeedRandom(5);
  OpenLevel(1);
  const std::string first = deal();
  ClosePuzzle();
  // The first draw of the reference generator seeded with 5, taken below 2^31 - 1, seeds the shuffle.
  std::mt19937 reference(5);
  EXPECT_EQ(first, Eval("table.concat(MemoryDeal(MemoryStyles.memory_party, " +
                        std::to_string(static_cast<uint32_t>(reference()) % 2147483647u) + "), ',')"));
  mPlatform->SeedRandom(5);
  OpenLevel(1);
  EXPECT_EQ(deal(), first);
  ClosePuzzle();
  mPlatform->SeedRandom(6);
  OpenLevel(1);
  EXPECT_NE(deal(), first);
}

}  // namespace
