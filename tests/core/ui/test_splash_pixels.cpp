// ctest-labels: pixel portal
// No movie player exists: "DisplaySplash" falls back to its image, drawn over the whole screen.

#include <string>

#include "core/render/asset.h"
#include "core/ui/screen.h"
#include "core/ui/windowscript.h"
#include "tests/core/render/renderer_pixel_fixture.h"
#include "tests/core/render/texture_test_util.h"
#include "tests/core/ui/ui_test_util.h"

namespace {

constexpr uint32_t kSplash = 0xFF2080C0u, kBlack = 0xFF000000u;

uint32_t SplashColour(int, int) { return kSplash; }

class SplashPixels : public ManagerOn<RendererPixelFixture> {
 protected:
  void SetUp() override {
    ManagerOn::SetUp();
    TScreen* screen = AddScreen(true);
    screen->SetSize(kW, kH);
    mScript = new TWindowScript();
    mManager->InitScript(mScript);
    mTasks.Add(mScript);
    mFiles.Add("splash.png", EncodePng(16, 12, false, &SplashColour));
  }
  void TearDown() override {
    mTasks.Remove(mScript);
    ManagerOn::TearDown();
  }
  // One frame after the next task pass, as the platform's idle pass makes it.
  std::vector<uint32_t> Frame() {
    gFakeNow += 10;
    mTasks.Run(0);
    mManager->Invalidate();
    mManager->DrawFrame();
    return Pixels();
  }
  static int Count(const std::vector<uint32_t>& px, uint32_t colour) {
    int n = 0;
    for (uint32_t p : px) n += p == colour;
    return n;
  }

  TWindowScript* mScript = nullptr;
  TTaskList mTasks;
  TAssetManager mAssets;
  TMemoryFiles mFiles;
};

}  // namespace

TEST_F(SplashPixels, AMovieThatCannotPlayShowsTheSplashImageInstead) {
  EXPECT_EQ(Count(Frame(), kBlack), kW * kH);
  mScript->DoLuaString("return function() DisplaySplash('intro.swf', 'splash.png', 300); gDone = 1 end");
  EXPECT_FALSE(mManager->IsMovieLocked());
  // A picture loaded between frames shows from the frame after next; the 16 x 12 image is scaled
  // to the whole screen.
  std::vector<uint32_t> shown = Frame();
  for (int i = 0; i < 5 && Count(shown, kSplash) == 0; ++i) shown = Frame();
  EXPECT_EQ(Count(shown, kSplash), kW * kH) << std::hex << shown[0];
  // The image stays for its time, then the splash goes and the screen is black again.
  for (int i = 0; i < 40 && mScript->GetGlobalString("gDone").Length() == 0; ++i) Frame();
  EXPECT_STREQ(mScript->GetGlobalString("gDone").CStr(), "1");
  TEvent idle;
  idle.type = kEventIdle;
  mManager->HandleEvent(idle);
  EXPECT_EQ(Count(Frame(), kBlack), kW * kH);
}
