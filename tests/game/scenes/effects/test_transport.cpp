// ctest-labels: unit effects particleeffects
// The transport: its timelines worked out by hand from the keys, the click that pops it, the
// corner clock, and the stop protocol (every stopped transport back outside before all restart).
#include <gtest/gtest.h>

#include <cmath>

#include "core/platform/config.h"
#include "game/scenes/effects/transport.h"
#include "game/scenes/scene.h"
#include "tests/game/scenes/effects/effect_fixture.h"

namespace {

using effecttest::EffectTest;
using effecttest::TQuad;
using TState = TSceneEffectTransport::TState;

constexpr double kHalfPi = 1.5707963267948966;

class Transport : public EffectTest {
 protected:
  void SetUp() override {
    EffectTest::SetUp();
    SetConfig("hittestchildren", "1");
    AddPicture("scenes/3/flyer", 40, 30);
    AddPicture("sceneui/distracter_timeout", 60, 36);
  }
  void TearDown() override {
    SetConfig("hittestchildren", "");
    EffectTest::TearDown();
  }
  // A transport container holding the 40 x 30 flyer with its top-left at the container's place.
  std::shared_ptr<TSceneContainer> Flyer(const std::string& keys, int x = 0, int y = 300) {
    std::string at = "xpos=\"" + std::to_string(x) + "\" ypos=\"" + std::to_string(y) + "\" ";
    std::string element = "<element id=\"flyer\" xpos=\"" + std::to_string(x) + "\" ypos=\"" + std::to_string(y) +
                          "\" search_by=\"image\"/>";
    std::shared_ptr<TSceneContainer> c = Container(at + "effect=\"transport\" " + keys, element);
    EXPECT_NE(c ? Effect(*c) : nullptr, nullptr);
    return c;
  }
  static TSceneEffectTransport* Effect(const TSceneContainer& c) {
    return dynamic_cast<TSceneEffectTransport*>(c.GetEffect().get());
  }
  // Viewer ticks of one scene step each: the return count copied first, then every container.
  void Ticks(const std::vector<std::shared_ptr<TSceneContainer>>& containers, int n) {
    for (int i = 0; i < n; ++i) {
      mHost.returnsCopy = mHost.returns;
      for (const auto& c : containers) c->Update();
      ++mHost.steps;
    }
  }
  // A distracter stop and its end as the scene runs them.
  void Stop(const std::vector<std::shared_ptr<TSceneContainer>>& containers) {
    mHost.ResetTransportReturns();
    for (const auto& c : containers) c->SuspendEffect();
  }
  static void Resume(const std::vector<std::shared_ptr<TSceneContainer>>& containers) {
    for (const auto& c : containers) c->ResumeEffect();
  }
  static void ExpectAt(const TSceneContainer& c, float x, float y, const char* what) {
    EXPECT_NEAR(Position(c).x, x, 1e-3) << what;
    EXPECT_NEAR(Position(c).y, y, 1e-3) << what;
  }
};

TEST_F(Transport, DefaultsCrossTheScreenIn500StepsAndWait100Outside) {
  // The flyer spans x 100..140 at the container's place 100: the path runs from x -40 (its right
  // edge at the screen's left) to x 1024 (its left edge at the screen's right).
  std::shared_ptr<TSceneContainer> c = Flyer("", 100, 200);
  TSceneEffectTransport* t = Effect(*c);
  ExpectAt(*c, -40, 200, "placed at the begin point");
  EXPECT_EQ(t->GetEnd().x, 1024);
  Steps(*c, 1);  // a wait of 0 ends at the first step
  EXPECT_EQ(t->GetState(), TState::kCrossing);
  EXPECT_EQ(t->GetStateLength(), 500u);
  ExpectAt(*c, -40, 200, "no move on the step that starts the crossing");
  Steps(*c, 250);
  ExpectAt(*c, -40 + 1064 * 0.5f, 200, "half way");
  Steps(*c, 249);
  ExpectAt(*c, -40 + 1064 * 499 / 500.0f, 200, "last step of the crossing");
  Steps(*c, 1);
  EXPECT_EQ(t->GetState(), TState::kWaiting);
  EXPECT_EQ(t->GetStateLength(), 100u);
  ExpectAt(*c, 1024, 200, "at the end");
  Steps(*c, 99);
  EXPECT_EQ(t->GetState(), TState::kWaiting);
  ExpectAt(*c, 1024, 200, "no bobbing while waiting");
  Steps(*c, 1);
  EXPECT_EQ(t->GetState(), TState::kCrossing);
  Steps(*c, 1);
  ExpectAt(*c, -40 + 1064 / 500.0f, 200, "the next crossing starts at the begin point again");
  // Only the flyer is drawn (no clock), and it can't be clicked.
  EXPECT_EQ(Drawn(*c).size(), 1u);
  EXPECT_FALSE(c->HandleClick(Position(*c) + TVec2(20, 15)));
}

TEST_F(Transport, AMiddleStayEasesInStandsAndEasesOutWhileBobbing) {
  std::shared_ptr<TSceneContainer> c =
      Flyer("begin_x=\"-100\" middle_x=\"500\" end_x=\"1100\" begin_y=\"300\" middle_y=\"100\" end_y=\"300\" "
            "stay_middle=\"300\" duration=\"500\" y_float=\"8\" y_float_frequency=\"3\"");
  TSceneEffectTransport* t = Effect(*c);
  auto bob = [this](uint32_t now) { return static_cast<float>(8 * std::sin(now / 100.0 * 3)); };
  Steps(*c, 1);
  EXPECT_EQ(t->GetState(), TState::kEntering);
  EXPECT_EQ(t->GetStateLength(), 250u);
  Steps(*c, 124);
  uint32_t now = mHost.steps;
  Steps(*c, 1);  // counter 125 of 250: sin(pi/4) of the way
  double s = std::sin(0.5 * kHalfPi);
  ExpectAt(*c, static_cast<float>(-100 + 600 * s), static_cast<float>(300 - 200 * s) + bob(now), "easing in");
  Steps(*c, 124);
  now = mHost.steps;
  Steps(*c, 1);
  EXPECT_EQ(t->GetState(), TState::kStaying);
  EXPECT_EQ(t->GetStateLength(), 300u);
  ExpectAt(*c, 500, 100 + bob(now), "at the middle");
  Steps(*c, 299);
  EXPECT_EQ(t->GetState(), TState::kStaying);
  ExpectAt(*c, 500, 100 + bob(now), "standing still");
  Steps(*c, 1);
  EXPECT_EQ(t->GetState(), TState::kLeaving);
  EXPECT_EQ(t->GetStateLength(), 250u);
  Steps(*c, 124);
  now = mHost.steps;
  Steps(*c, 1);
  double e = 1 - std::cos(0.5 * kHalfPi);
  ExpectAt(*c, static_cast<float>(500 + 600 * e), static_cast<float>(100 + 200 * e) + bob(now), "easing out");
  Steps(*c, 125);
  EXPECT_EQ(t->GetState(), TState::kWaiting);
  EXPECT_EQ(t->GetStateLength(), 100u);
}

TEST_F(Transport, RandomPartsStayWithinTheirRanges) {
  // "duration_random" 1 halves to 0 with a middle stay: no random part at all.
  for (int i = 0; i < 20; ++i) {
    std::shared_ptr<TSceneContainer> c =
        Flyer("delay=\"10\" delay_random=\"5\" duration=\"40\" duration_random=\"1\" stay_middle=\"7\"");
    TSceneEffectTransport* t = Effect(*c);
    EXPECT_GE(t->GetStateLength(), 10u);
    EXPECT_LT(t->GetStateLength(), 15u);
    Steps(*c, static_cast<int>(t->GetStateLength()));
    EXPECT_EQ(t->GetState(), TState::kEntering);
    EXPECT_EQ(t->GetStateLength(), 20u);
  }
}

TEST_F(Transport, AClickPopsItOnceAndIsRefusedUntilTheNextCrossing) {
  std::shared_ptr<TSceneContainer> c = Flyer("clickable=\"true\" begin_x=\"0\" end_x=\"500\" duration=\"100\"");
  TSceneEffectTransport* t = Effect(*c);
  Steps(*c, 51);  // half way: the flyer spans 250..290 x 300..330
  ASSERT_EQ(t->GetState(), TState::kCrossing);
  EXPECT_FALSE(c->HandleClick(TVec2(300, 315)));  // beside it
  EXPECT_TRUE(c->HandleClick(TVec2(270, 315)));
  EXPECT_EQ(t->GetPopCount(), 1);
  uint32_t clicked = mHost.steps;
  EXPECT_FALSE(c->HandleClick(TVec2(270, 315)));
  EXPECT_EQ(t->GetPopCount(), 1);
  Steps(*c, 5);
  EXPECT_FLOAT_EQ(c->mSpec.mAlpha, 1 - 4 / 10.0f);  // the last update ran at clicked + 4
  Steps(*c, 6);
  EXPECT_EQ(c->mSpec.mAlpha, 0);
  EXPECT_EQ(mHost.steps, clicked + 11);
  for (const TQuad& q : Drawn(*c)) EXPECT_EQ(q.alpha, 0);
  // Invisible, it keeps its path and stays refused through the wait.
  Steps(*c, 39);
  ASSERT_EQ(t->GetState(), TState::kWaiting);
  ExpectAt(*c, 500, 300, "at the end");
  EXPECT_FALSE(c->HandleClick(TVec2(520, 315)));
  Steps(*c, 100);
  ASSERT_EQ(t->GetState(), TState::kCrossing);
  EXPECT_EQ(c->mSpec.mAlpha, 1);
  Steps(*c, 50);
  EXPECT_TRUE(c->HandleClick(TVec2(270, 315)));
  EXPECT_EQ(t->GetPopCount(), 2);
}

TEST_F(Transport, ClicksAreRefusedWhenNotClickableOrStopped) {
  std::shared_ptr<TSceneContainer> plain = Flyer("clickable=\"yes\" begin_x=\"0\" end_x=\"500\" duration=\"100\"");
  std::shared_ptr<TSceneContainer> stopped = Flyer("clickable=\"true\" begin_x=\"0\" end_x=\"500\" duration=\"100\"");
  Steps(*plain, 51);
  Steps(*stopped, 51);
  stopped->SuspendEffect();
  EXPECT_FALSE(plain->HandleClick(TVec2(270, 315)));
  EXPECT_FALSE(stopped->HandleClick(TVec2(270, 315)));
  EXPECT_EQ(Effect(*plain)->GetPopCount() + Effect(*stopped)->GetPopCount(), 0);
}

TEST_F(Transport, TheClockCountsTheWaitDownFromOneMinute) {
  const struct {
    uint32_t steps;
    const char* text;
  } texts[] = {{6000, "1:00"}, {5999, "0:59"}, {100, "0:01"}, {99, "0:00"}, {1, "0:00"}, {0, "0:00"}, {60000, "10:00"}};
  for (const auto& k : texts) EXPECT_EQ(SceneCountdownText(k.steps), TString(k.text)) << k.steps;

  std::shared_ptr<TSceneContainer> c = Flyer("doclock=\"true\" stay_out=\"6000\" duration=\"10\"");
  TSceneEffectTransport* t = Effect(*c);
  auto left = [t] { return SceneCountdownText(t->GetStateLength() - t->GetStateCounter()); };
  // The clock's picture (60 x 36, fitted in 48 x 48 and centred at 36, 34: 48 x 28.8 from 12, 19.6)
  // is drawn only while waiting.
  auto clockDrawn = [this, &c] {
    for (const TQuad& q : Drawn(*c))
      if (std::fabs(q.left - 12) <= 1 && std::fabs(q.top - 19.6f) <= 1 && std::fabs(q.right - q.left - 48) <= 0.5f &&
          std::fabs(q.bottom - q.top - 28.8f) <= 0.5f)
        return true;
    return false;
  };
  EXPECT_TRUE(clockDrawn());
  Steps(*c, 1);
  ASSERT_EQ(t->GetState(), TState::kCrossing);
  EXPECT_FALSE(clockDrawn());
  Steps(*c, 10);
  ASSERT_EQ(t->GetState(), TState::kWaiting);
  EXPECT_TRUE(clockDrawn());
  EXPECT_EQ(left(), TString("1:00"));
  Steps(*c, 1);
  EXPECT_EQ(left(), TString("0:59"));
  Steps(*c, 5998);
  EXPECT_EQ(left(), TString("0:00"));
  EXPECT_TRUE(clockDrawn());
  Steps(*c, 1);
  EXPECT_EQ(t->GetState(), TState::kCrossing);
}

TEST_F(Transport, AfterAStopAllRestartTogetherOnlyWhenAllAreBack) {
  // A stays at its middle point; B crosses in one go; C is always on and takes no part.
  std::shared_ptr<TSceneContainer> a =
      Flyer("begin_x=\"-100\" middle_x=\"500\" end_x=\"1100\" duration=\"200\" stay_middle=\"100\" stay_out=\"50\"");
  std::shared_ptr<TSceneContainer> b = Flyer("begin_x=\"-100\" end_x=\"1100\" duration=\"300\" stay_out=\"50\"");
  std::shared_ptr<TSceneContainer> cc = Flyer("begin_x=\"-100\" end_x=\"1100\" duration=\"300\" always_on=\"true\"");
  std::vector<std::shared_ptr<TSceneContainer>> all = {a, b, cc};
  TSceneEffectTransport *ta = Effect(*a), *tb = Effect(*b), *tc = Effect(*cc);
  Ticks(all, 51);  // A entering, B crossing, both in view
  ASSERT_EQ(ta->GetState(), TState::kEntering);
  ASSERT_EQ(tb->GetState(), TState::kCrossing);
  Stop(all);
  EXPECT_EQ(mHost.returns, 2);
  // Six times faster to their resting places, then frozen there.
  Ticks(all, 100);
  EXPECT_EQ(ta->GetState(), TState::kStaying);
  ExpectAt(*a, 500, 300, "A at its middle");
  EXPECT_EQ(tb->GetState(), TState::kWaiting);
  ExpectAt(*b, 1100, 300, "B outside");
  uint32_t frozenA = ta->GetStateCounter(), frozenB = tb->GetStateCounter();
  Ticks(all, 500);
  EXPECT_EQ(ta->GetStateCounter(), frozenA);
  EXPECT_EQ(tb->GetStateCounter(), frozenB);
  EXPECT_NE(tc->GetState(), TState::kWaiting);  // the always-on one went on at its pace
  EXPECT_EQ(mHost.returns, 2);

  Resume(all);
  Ticks(all, 1);
  EXPECT_EQ(mHost.returns, 1);  // B is back and reported; A still has its stay and way out
  // B waits for A: A finishes staying and leaving (at most 200 steps), then both restart in the
  // same tick, the one after the count reached 0.
  int restart = -1;
  for (int tick = 1; tick <= 400 && restart < 0; ++tick) {
    Ticks(all, 1);
    if (!tb->IsReturning()) restart = tick;
    if (restart < 0) {
      EXPECT_EQ(tb->GetState(), TState::kWaiting);
      ExpectAt(*b, 1100, 300, "B waits outside");
    }
  }
  ASSERT_GT(restart, 0);
  EXPECT_FALSE(ta->IsReturning());
  EXPECT_EQ(mHost.returns, 0);
  for (const auto& c : {a, b}) {
    EXPECT_EQ(Effect(*c)->GetState(), TState::kWaiting);
    EXPECT_EQ(Effect(*c)->GetStateCounter(), 0u);
    ExpectAt(*c, -100, 300, "restarted at the begin point");
  }
  Ticks(all, 1);
  EXPECT_EQ(ta->GetState(), TState::kEntering);
  EXPECT_EQ(tb->GetState(), TState::kCrossing);
}

TEST_F(Transport, APowerUpDuringTheReturnNeverLeavesThemFrozen) {
  std::shared_ptr<TSceneContainer> a =
      Flyer("begin_x=\"-100\" middle_x=\"500\" end_x=\"1100\" duration=\"200\" stay_middle=\"100\" stay_out=\"50\"");
  std::shared_ptr<TSceneContainer> b = Flyer("begin_x=\"-100\" end_x=\"1100\" duration=\"300\" stay_out=\"50\"");
  std::vector<std::shared_ptr<TSceneContainer>> all = {a, b};
  auto restartsWithin = [&](int ticks) {
    for (int i = 0; i < ticks; ++i) {
      Ticks(all, 1);
      if (!Effect(*a)->IsReturning() && !Effect(*b)->IsReturning()) return true;
    }
    return false;
  };
  // First a power-up picked up in the scene during the return phase, when B has reported.
  Ticks(all, 51);
  Stop(all);
  Ticks(all, 100);
  Resume(all);
  Ticks(all, 2);
  ASSERT_EQ(mHost.returns, 1);
  Stop(all);  // the count starts again from 0: both are counted once more
  EXPECT_EQ(mHost.returns, 2);
  Ticks(all, 100);
  Resume(all);
  EXPECT_TRUE(restartsWithin(400));
  EXPECT_EQ(mHost.returns, 0);

  // Then a second power-up while the first stop still runs: no transport is counted, so each
  // restarts as soon as it is back.
  Ticks(all, 51);
  Stop(all);
  Ticks(all, 20);
  Stop(all);
  EXPECT_EQ(mHost.returns, 0);
  Ticks(all, 100);
  Resume(all);
  EXPECT_TRUE(restartsWithin(400));
  EXPECT_EQ(Effect(*b)->GetState(), TState::kCrossing) << "B restarted as soon as it was back";
}

TEST_F(Transport, AResetPutsItBackAtTheBeginWithItsFirstWait) {
  std::shared_ptr<TSceneContainer> c = Flyer("begin_x=\"-60\" end_x=\"900\" delay=\"30\" clickable=\"true\"");
  TSceneEffectTransport* t = Effect(*c);
  EXPECT_EQ(t->GetStateLength(), 30u);
  Steps(*c, 200);
  c->SuspendEffect();
  c->Reset();
  EXPECT_TRUE(t->IsActive());
  EXPECT_EQ(t->GetState(), TState::kWaiting);
  EXPECT_EQ(t->GetStateCounter(), 0u);
  EXPECT_EQ(t->GetStateLength(), 30u);
  ExpectAt(*c, -60, 300, "at the begin point");
}

}  // namespace
