// The window manager on the recording renderer with a root modal and the fixed-metrics test font,
// for the text widget tests.
#pragma once

#include <memory>
#include <vector>

#include "core/platform/file.h"
#include "core/render/vecfont.h"
#include "tests/core/render/render_test_util.h"
#include "tests/core/render/text_test_util.h"
#include "tests/core/ui/ui_test_util.h"

class TextUiFixture : public RendererFixture {
 protected:
  void SetUp() override {
    RendererFixture::SetUp();
    mFont = FixedFont(true);
    FileRegisterMemory("fonts/fixed.mvec", mFont.data(), uint32_t(mFont.size()));
    gFakeNow = 1000;
    mOldTime = SetPlatformTimeSource(&FakeNow);
    mManager = std::make_unique<TWindowManager>();
    mManager->SetHost(&mHost);
  }
  // The root modal, of the size given.
  void AddRoot(int width, int height) {
    mRoot = new TModalWindow();
    mRoot->SetName("root");
    mRoot->SetSize(width, height);
    mManager->SetBaseWindow(mRoot);
  }
  void TearDown() override {
    mManager.reset();
    SetPlatformTimeSource(mOldTime);
    GetFontManager().Clear();
    RendererFixture::TearDown();
  }

  std::vector<uint8_t> mFont;
  TTimeSourceFn mOldTime = nullptr;
  TTestHost mHost;
  std::unique_ptr<TWindowManager> mManager;
  TModalWindow* mRoot = nullptr;
};
