// ctest-labels: unit frontend
#include "game/screens/rolloverwindow.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/platform/event.h"
#include "core/platform/platformtime.h"
#include "core/script/luawrapper.h"
#include "core/script/script.h"
#include "core/script/windowstyle.h"
#include "core/ui/modalwindow.h"
#include "core/ui/windowmanager.h"

namespace {

// Drives a roll-over window with synthetic mouse moves and checks when the window it names gets
// shown or hidden. Each test builds a 200 by 200 modal root holding a "help" window, then Make
// adds the roll-over from a Lua style table. Move goes through the window manager, so hit testing
// and enter and leave handling run as they would for real input.
class Rollover : public ::testing::Test {
 protected:
  void SetUp() override {
    mManager = std::make_unique<TWindowManager>();
    mRoot = new TModalWindow();
    mRoot->SetSize(200, 200);
    mManager->PushModal(mRoot);
    mHelp = new TWindow();
    mHelp->SetName("help");
    mHelp->SetPosition(150, 150);
    mHelp->SetSize(20, 20);
    mRoot->AddChild(mHelp, false);
  }
  // A roll-over window over (10, 10)-(60, 60) made from the script table.
  TRolloverWindow* Make(const char* table) {
    mScript.DoLuaString(TString("style = ") + TString(table));
    std::unique_ptr<TLuaTable> t(mScript.GetGlobalTable("style"));
    // The style and its table die when Make returns, so PostCreate must run while both are alive.
    TWindowStyle style(t.get());
    auto* window = new TRolloverWindow();
    window->SetPosition(10, 10);
    window->SetSize(50, 50);
    mRoot->AddChild(window, false);
    window->PostCreate(style);
    return window;
  }
  void Move(int x, int y) {
    TEvent event;
    FillEvent(event, kEventMouseMove, x, y);
    mManager->HandleEvent(event);
  }
  bool HelpShown() const { return mHelp->HasFlag(kWindowShown); }

  TScript mScript;
  std::unique_ptr<TWindowManager> mManager;
  TModalWindow* mRoot = nullptr;
  TWindow* mHelp = nullptr;
};

TEST_F(Rollover, TheTargetShowsWhileThePointerRestsOnTheRegion) {
  mHelp->SetFlags(mHelp->GetFlags() & ~kWindowShown);
  TRolloverWindow* rollover = Make("{ activate = 'help' }");
  Move(100, 100);
  EXPECT_FALSE(HelpShown());
  Move(20, 20);
  EXPECT_TRUE(HelpShown());
  EXPECT_TRUE(mManager->IsMouseOver(rollover));
  Move(30, 40);
  EXPECT_TRUE(HelpShown());
  // Level with the region but past its right edge at 60, so leaving depends on x alone.
  Move(100, 20);
  EXPECT_FALSE(HelpShown());
  EXPECT_FALSE(mManager->IsMouseOver(rollover));
}

TEST_F(Rollover, WithoutATargetNothingIsShownOrHidden) {
  mHelp->SetFlags(mHelp->GetFlags() & ~kWindowShown);
  Make("{ text = 'ignored' }");
  Move(20, 20);
  EXPECT_FALSE(HelpShown());
}

TEST_F(Rollover, AVisibleTargetIsHiddenOnLeaving) {
  // The target was not hidden first: leaving hides it whatever its state was before the pointer
  // came.
  TRolloverWindow* rollover = Make("{ activate = 'help' }");
  EXPECT_TRUE(HelpShown());
  Move(20, 20);
  Move(100, 100);
  EXPECT_FALSE(HelpShown());
  EXPECT_FALSE(mManager->IsMouseOver(rollover));
}

}  // namespace
