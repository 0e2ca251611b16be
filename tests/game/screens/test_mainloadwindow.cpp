// ctest-labels: unit frontend
#include "game/screens/mainloadwindow.h"

#include <string>
#include <vector>

#include "tests/game/screens/frontend_fixture.h"

namespace {

// Drives the loading window through a loader that only records names, and checks what gets queued,
// how fast it loads and when the screen closes. Make runs a script that sets the Images and Sounds
// tables before the window is built, Tick moves the fake clock and runs the screen's tasks, and
// each loaded name lands in mLoaded. The script's PopModal is replaced by one that adds its
// argument to the global pops, where a test reads whether the screen was closed.
class MainLoad : public shelltest::FrontendTest {
 protected:
  void SetUp() override {
    FrontendTest::SetUp();
    mLoaded.clear();
    TMainLoadWindow::SetLoader([this](const TString& name) { mLoaded.push_back(name.CStr()); });
    Run("pops = '' function PopModal(name) pops = pops .. name .. ';' end");
  }
  void TearDown() override {
    // The loader is set on the class, not on one window, and its lambda holds a pointer to this
    // fixture, so it must be cleared before the fixture is gone.
    TMainLoadWindow::SetLoader(nullptr);
    FrontendTest::TearDown();
  }
  // The screen script's tables, then the window made as the screen script makes it.
  TMainLoadWindow* Make(const std::string& tables) {
    Run(tables);
    Run("MakeDialog { MainLoadWindow { name = 'loader', x = 0, y = 0, w = 1024, h = 768 } }");
    TWindow* window = nullptr;
    // The script hands no pointer back, so the window is found by its class; the result is null
    // when no child matches.
    for (TWindow* child : mModal->GetChildren())
      if (child->IsKindOf(TMainLoadWindow::ClassId())) window = child;
    return static_cast<TMainLoadWindow*>(window);
  }
  // One pass of the screen's task list, 16 ms later on the fake clock.
  void Tick() {
    shelltest::gNow += 16;
    mModal->RunTasks(0);
  }

  std::vector<std::string> mLoaded;
};

TEST_F(MainLoad, ImagesThenSoundsLoadOnePerTickAndTheTickAfterTheLastPopsTheScreen) {
  TMainLoadWindow* window = Make(
      "Images = { 'backgrounds/a', 'backgrounds/b', 'mainmenu/c' }"
      "Sounds = { 'audio/sfx/d?group=1000', 'audio/sfx/e' }");
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->GetTotal(), 5);
  EXPECT_FLOAT_EQ(window->GetProgress(), 0.0f);
  // Five names make each tick worth 1/5, so tick 3 gives 0.6. The bar is full one tick before the
  // pop.
  const float progress[] = {0.2f, 0.4f, 0.6f, 0.8f, 1.0f};
  for (int i = 0; i < 5; ++i) {
    Tick();
    EXPECT_EQ(mLoaded.size(), size_t(i + 1));
    EXPECT_FLOAT_EQ(window->GetProgress(), progress[i]) << "tick " << i + 1;
    EXPECT_EQ(Global("pops"), "");
  }
  EXPECT_EQ(mLoaded, (std::vector<std::string>{"backgrounds/a", "backgrounds/b", "mainmenu/c",
                                               "audio/sfx/d?group=1000", "audio/sfx/e"}));
  Tick();
  EXPECT_EQ(Global("pops"), "mainLoadWindow;");
  Tick();
  EXPECT_EQ(Global("pops"), "mainLoadWindow;") << "the screen is popped once";
}

TEST_F(MainLoad, OnlyTextsAndNumbersAreQueued) {
  TMainLoadWindow* window = Make("Images = { 'a', {}, true, '', 12, 'b' } Sounds = nil");
  // Three of the six entries are kept, and the number 12 reaches the loader as text.
  EXPECT_EQ(window->GetTotal(), 3);
  for (int i = 0; i < 3; ++i) Tick();
  EXPECT_EQ(mLoaded, (std::vector<std::string>{"a", "12", "b"}));
  EXPECT_FLOAT_EQ(window->GetProgress(), 1.0f);
  Tick();
  EXPECT_EQ(Global("pops"), "mainLoadWindow;");
}

TEST_F(MainLoad, NothingToLoadClosesOnTheFirstTick) {
  for (const char* tables : {"Images = nil Sounds = nil", "Images = {} Sounds = {}", "Images = 'x' Sounds = 3"}) {
    // SetUp runs once for the whole loop, so the pops of the round before are cleared here.
    Run("pops = ''");
    TMainLoadWindow* window = Make(tables);
    EXPECT_EQ(window->GetTotal(), 0) << tables;
    Tick();
    EXPECT_EQ(Global("pops"), "mainLoadWindow;") << tables;
    EXPECT_TRUE(mLoaded.empty());
    DeleteWindows();
  }
}

TEST_F(MainLoad, TheBarShowsTheLoadedShareFromTheLeftEdge) {
  struct Case {
    float progress;
    TRect clip;
  };
  // Only the right edge moves: 1000 * 0.5 = 500. The bottom is the top plus the height, 671 + 40 =
  // 711.
  const Case cases[] = {{0.5f, TRect(0, 671, 500, 711)}, {0.0f, TRect(0, 671, 0, 711)}, {1.0f, TRect(0, 671, 1000, 711)}};
  for (const Case& c : cases) {
    TRect clip = TMainLoadWindow::BarClip(1000, 40, c.progress);
    EXPECT_EQ(clip.left, c.clip.left);
    EXPECT_EQ(clip.top, c.clip.top);
    EXPECT_EQ(clip.right, c.clip.right) << c.progress;
    EXPECT_EQ(clip.bottom, c.clip.bottom);
  }
}

}  // namespace
