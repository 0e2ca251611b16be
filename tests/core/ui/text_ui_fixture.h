// The window manager with the fixed-metrics test font registered as "fonts/fixed.mvec", over the
// recording renderer (TextUiFixture) or another renderer fixture, for the text widget tests.
#pragma once

#include <memory>
#include <vector>

#include "core/platform/file.h"
#include "core/render/vecfont.h"
#include "tests/core/render/render_test_util.h"
#include "tests/core/render/text_test_util.h"
#include "tests/core/ui/ui_test_util.h"

template <class Base>
class TextUiOn : public ManagerOn<Base> {
 protected:
  void SetUp() override {
    ManagerOn<Base>::SetUp();
    mFont = FixedFont(true);
    FileRegisterMemory("fonts/fixed.mvec", mFont.data(), uint32_t(mFont.size()));
  }
  void TearDown() override {
    this->mManager.reset();
    GetFontManager().Clear();
    ManagerOn<Base>::TearDown();
  }

  std::vector<uint8_t> mFont;
};

using TextUiFixture = TextUiOn<RendererFixture>;
