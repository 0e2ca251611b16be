// ctest-labels: unit frontend
#include <memory>
#include <string>

#include "core/particles/fxsprite.h"
#include "core/platform/file.h"
#include "core/script/windowstyle.h"
#include "core/ui/modalwindow.h"
#include "game/screens/colorfadewindow.h"
#include "game/screens/starswindow.h"
#include "tests/game/core/game_fixture.h"

namespace {

class Decorations : public shelltest::GameTest {
 protected:
  void TearDown() override {
    mModal.reset();
    GameTest::TearDown();
  }
  // A screen (its clock starts now) holding a window of type W set up from the style table.
  template <class W>
  W* Place(const char* table) {
    if (!mModal) {
      mModal = std::make_unique<TModalWindow>();
      mModal->OnNewParent();  // pushed: its clock runs
    }
    auto* window = new W();
    window->SetSize(1024, 768);
    mModal->AddChild(window, false);
    mScript->DoLuaString(TString("decorStyle = ") + TString(table));
    std::unique_ptr<TLuaTable> t(mScript->GetGlobalTable("decorStyle"));
    TWindowStyle style(t.get());
    window->Init(style);
    window->PostCreate(style);
    return window;
  }
  // Idle passes every 10 ms: the platform's tasks, then the screen's.
  void Run(int ms) {
    for (int t = 0; t < ms; t += 10) {
      shelltest::gNow += 10;
      mPlatform->GetTaskList().Run(0);
      mModal->RunTasks(0);
    }
  }
  std::unique_ptr<TModalWindow> mModal;
};

TEST_F(Decorations, AFadeRisesToItsColourAndFallsAfterDoFadeOut) {
  auto* fade = Place<TColorFadeWindow>("{ fadeTime = 1000, color = { 0, 0, 0, 0.8 } }");
  EXPECT_FALSE(fade->IsStarted());
  Run(30);
  EXPECT_TRUE(fade->IsStarted());
  EXPECT_LT(fade->CurrentAlpha(), 0.05f);  // transparent at first
  Run(470);
  EXPECT_NEAR(fade->CurrentAlpha(), 0.4f, 0.02f);
  Run(600);
  EXPECT_FLOAT_EQ(fade->CurrentAlpha(), 0.8f);  // the colour's own alpha, no further

  mScript->DoLuaString("ColorFadeMessage('something else')");
  Run(20);
  EXPECT_FLOAT_EQ(fade->CurrentAlpha(), 0.8f);
  mScript->DoLuaString("ColorFadeMessage('doFadeOut')");
  EXPECT_FLOAT_EQ(fade->CurrentAlpha(), 0.8f);
  Run(500);
  EXPECT_NEAR(fade->CurrentAlpha(), 0.4f, 0.02f);
  Run(600);
  EXPECT_FLOAT_EQ(fade->CurrentAlpha(), 0.0f);
  mScript->DoLuaString("ColorFadeMessage('doFadeOut')");  // again, from the full colour
  EXPECT_FLOAT_EQ(fade->CurrentAlpha(), 0.8f);
}

TEST_F(Decorations, AFadeShorterThanItsDelayShowsAtOnceAndZeroFadeTimeJumps) {
  auto* late = Place<TColorFadeWindow>("{ initDelayTime = 2000, fadeTime = 500 }");
  Run(1990);
  EXPECT_FALSE(late->IsStarted());
  Run(30);
  ASSERT_TRUE(late->IsStarted());
  EXPECT_FLOAT_EQ(late->CurrentAlpha(), 1.0f);  // the screen's clock already passed 500 ms

  auto* instant = Place<TColorFadeWindow>("{ fadeTime = 0 }");
  Run(20);
  EXPECT_FLOAT_EQ(instant->CurrentAlpha(), 1.0f);
  mScript->DoLuaString("ColorFadeMessage('doFadeOut')");  // the last one made
  Run(10);
  EXPECT_FLOAT_EQ(instant->CurrentAlpha(), 0.0f);
  EXPECT_FLOAT_EQ(late->CurrentAlpha(), 1.0f);
}

TEST_F(Decorations, TheFadeFunctionGoesWithItsWindow) {
  Place<TColorFadeWindow>("{ fadeTime = 100 }");
  Run(20);
  mModal.reset();
  mScript->DoLuaString("fadeType = type(ColorFadeMessage)");
  EXPECT_STREQ(mScript->GetGlobalString("fadeType").CStr(), "nil");
  shelltest::gNow += 100;
  mPlatform->GetTaskList().Run(0);  // the trigger and nothing else left behind
}

TEST_F(Decorations, StarWindowsChooseTheirEffect) {
  const struct {
    int fx;
    const char* script;
  } cases[] = {{0, "fx/fallingstar.lua"},     {1, "fx/fallingstar.lua"},     {2, "fx/backgroundfx_2.lua"},
               {4, "fx/backgroundfx_4.lua"},  {6, "fx/backgroundfx_6.lua"},  {7, "fx/fallingstar.lua"},
               {-2, "fx/fallingstar.lua"}};
  for (const auto& c : cases) EXPECT_STREQ(TStarsWindow::EffectScript(c.fx).CStr(), c.script) << c.fx;
}

TEST_F(Decorations, AStarWindowStartsItsEffectAndLeavesNothingBehind) {
  static const char kEffect[] = "SetNumParticles(1000)\nfunction Update(dt) CreateParticles(1) end\n";
  FileRegisterMemory("fx/backgroundfx_3.lua", kEffect, sizeof kEffect - 1);
  auto* plain = Place<TStarsWindow>("{ fx = 1 }");
  EXPECT_FALSE(plain->DrawsVeil());
  auto* stars = Place<TStarsWindow>("{ fx = 3, drawBlackAlpha = true }");
  EXPECT_TRUE(stars->DrawsVeil());
  ASSERT_TRUE(stars->GetEffect());
  EXPECT_STREQ(stars->GetEffect()->GetSpec().CStr(), "fx/backgroundfx_3.lua");
  Run(100);
  mModal.reset();  // the windows go; their effect tasks end at the next pass without their clock
  shelltest::gNow += 20;
  mPlatform->GetTaskList().Run(0);
  FileRegisterMemory("fx/backgroundfx_3.lua", nullptr, 0);
}

// The times come from a script: numbers that are no time read as 0, or an hour at most.
TEST_F(Decorations, AFadesTimesThatAreNoTimeStayInBounds) {
  for (const char* value : {"0/0", "1/0", "-1/0", "-1e300"}) {
    auto* fade = Place<TColorFadeWindow>((std::string("{ initDelayTime = ") + value + ", fadeTime = " + value + " }").c_str());
    Run(30);
    ASSERT_TRUE(fade->IsStarted()) << value;
    EXPECT_FLOAT_EQ(fade->CurrentAlpha(), 1.0f) << value;  // no delay and no fade
  }
  auto* late = Place<TColorFadeWindow>("{ initDelayTime = 1e300, fadeTime = 1e300 }");
  Run(1000);
  EXPECT_FALSE(late->IsStarted());  // an hour away
}

}  // namespace
