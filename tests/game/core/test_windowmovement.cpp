// ctest-labels: unit shell
#include "core/ui/window.h"
#include "game/core/windowmovement.h"
#include "tests/game/core/game_fixture.h"

#include <memory>

namespace {

// The angle a plain eased move runs to: its sine is 1 there, and at half the time it is sin(pi/4),
// about 0.707.
constexpr float kHalfPi = 1.5707964f;

class Movements : public shelltest::GameTest {
 protected:
  void Start(TAnimTask* task) { mPlatform->AddTask(task); }
  int X() const { return mWindow.GetRect().left; }
  int Y() const { return mWindow.GetRect().top; }
  // The alive flag is held by the owner and by each running movement.
  bool Running() const { return mOwner->GetAliveFlag().use_count() > 2; }

  TWindow mWindow;
  // Owner of the flag that the movements hold. Leave it set at the end of a test that resets it,
  // as Running() dereferences it unchecked.
  std::unique_ptr<TGameDelayedTaskListener> mOwner = std::make_unique<TGameDelayedTaskListener>();
};

TEST_F(Movements, AnEasedMoveIsNearSeventyPercentHalfwayAndEndsExactlyOnItsTarget) {
  mWindow.SetPosition(0, 40);
  Start(new TGenericWindowMovement(mOwner->GetAliveFlag(), &mWindow, 0, 40, 100, 40, 1000, 0, kHalfPi));
  Advance(500);
  EXPECT_EQ(X(), 70);  // sin(pi/4) x 100, truncated
  EXPECT_EQ(Y(), 40);  // an axis whose start equals its end stays
  Advance(500);
  EXPECT_GE(X(), 99);
  Advance(20);
  EXPECT_EQ(X(), 100);
  Advance(10);
  EXPECT_FALSE(Running());
}

TEST_F(Movements, AWideAngleOvershootsAndSettlesBackOnTheTarget) {
  // Five quarters of a right angle is 112.5 degrees, past the sine's peak. Its sine, 0.924, stands
  // for the full 100 pixels, so the peak comes to 100 / 0.924, about 108, at 800 ms.
  Start(new TGenericWindowMovement(mOwner->GetAliveFlag(), &mWindow, 0, 0, 100, 0, 1000, 0, 5 * kHalfPi / 4));
  int highest = 0;
  for (int t = 0; t < 1100; t += 10) {
    Advance(10);
    highest = std::max(highest, X());
  }
  EXPECT_GE(highest, 105);
  EXPECT_LE(highest, 108);
  EXPECT_EQ(X(), 100);
  EXPECT_FALSE(Running());
}

TEST_F(Movements, TheWindowWaitsOutTheInitialDelay) {
  mWindow.SetPosition(7, 7);
  // Until the 300 ms are over the window keeps its own place, 7, rather than jumping to the
  // movement's start, 0; the 100 ms of moving come after them.
  Start(new TGenericWindowMovement(mOwner->GetAliveFlag(), &mWindow, 0, 0, 100, 60, 100, 300, kHalfPi));
  Advance(290);
  EXPECT_EQ(X(), 7);
  Advance(30);
  EXPECT_GT(X(), 0);
  EXPECT_LT(X(), 100);
  Advance(200);
  EXPECT_EQ(X(), 100);
  EXPECT_EQ(Y(), 60);
}

TEST_F(Movements, AZeroDurationEndsAtTheFirstTickWithoutMovingTheWindow) {
  for (float angle : {kHalfPi, 5 * kHalfPi / 4}) {
    for (int delay : {0, 300}) {
      mWindow.SetPosition(7, 7);
      // Without a duration the movement has to end at once even with a 300 ms delay; the further
      // 400 ms show that nothing moves the window later.
      Start(new TGenericWindowMovement(mOwner->GetAliveFlag(), &mWindow, 0, 0, 50, 60, 0, delay, angle));
      Advance(10);
      EXPECT_FALSE(Running()) << delay;
      Advance(400);
      EXPECT_EQ(X(), 7) << delay;
      EXPECT_EQ(Y(), 7) << delay;
    }
  }
}

TEST_F(Movements, ABoomerangSlidesInStandsAndReturns) {
  mWindow.SetPosition(-200, 10);
  // Timeline: waiting to about 500 ms, sliding in to 1000, standing to 2000, sliding back to 2500,
  // then a second stand to about 3500.
  Start(new TBoomerangWindowMovement(mOwner->GetAliveFlag(), &mWindow, -200, 10, 0, 10, 500, 1000, 2000, kHalfPi));
  Advance(480);
  EXPECT_EQ(X(), -200);  // waits half its delay (the phase time counts twice per tick)
  Advance(200);
  EXPECT_GT(X(), -200);
  EXPECT_LT(X(), 0);
  Advance(500);
  EXPECT_EQ(X(), 0);  // in after about 1000 ms, standing about 1000 ms
  Advance(800);
  EXPECT_EQ(X(), 0);
  Advance(200);
  EXPECT_LT(X(), 0);  // on its way back
  Advance(500);
  EXPECT_EQ(X(), -200);
  EXPECT_TRUE(Running());
  Advance(1000);
  EXPECT_FALSE(Running());  // ended during the second stand
  EXPECT_EQ(X(), -200);
}

TEST_F(Movements, AZeroDurationBoomerangJumpsInAndBack) {
  mWindow.SetPosition(-200, 10);
  Start(new TBoomerangWindowMovement(mOwner->GetAliveFlag(), &mWindow, -200, 10, 0, 30, 0, 100, 400, kHalfPi));
  Advance(70);
  EXPECT_EQ(X(), 0);  // in, with no frames between
  EXPECT_EQ(Y(), 30);
  Advance(100);
  EXPECT_EQ(X(), 0);  // standing
  Advance(300);
  EXPECT_EQ(X(), -200);  // and back
  EXPECT_EQ(Y(), 10);
  Advance(500);
  EXPECT_FALSE(Running());
}

TEST_F(Movements, ADestroyedOwnerStopsItsMovementsAtTheNextTick) {
  Start(new TGenericWindowMovement(mOwner->GetAliveFlag(), &mWindow, 0, 0, 100, 0, 1000, 0, kHalfPi));
  Advance(200);
  int x = X();
  // Kept past the owner so that the count can still be read: 1 means that the movement has let go
  // of its copy too.
  TAliveFlag flag = mOwner->GetAliveFlag();
  mOwner.reset();
  Advance(100);
  EXPECT_EQ(X(), x);
  EXPECT_EQ(flag.use_count(), 1);
  mOwner = std::make_unique<TGameDelayedTaskListener>();
}

}  // namespace
