// ctest-labels: unit untrusted textwidgets
// Numbers of a window's style that become ints (a text's padding and flags, an edit's length) are
// held to their bounds: NaN and infinities read as 0, numbers past the range as its nearest end.
#include <gtest/gtest.h>

#include <string>

#include "core/ui/text.h"
#include "tests/core/ui/text_ui_fixture.h"

namespace {

class UntrustedStyleNumbers : public TextUiFixture {
 protected:
  void SetUp() override {
    TextUiFixture::SetUp();
    AddRoot(200, 100);
  }
  template <class T>
  T* Add(const std::string& fields) {
    auto* w = new T();
    mRoot->AddChild(w, true);
    w->Init(mStyles.Make("{ w = 120, h = 40, font = { 'fonts/fixed.mvec', 20 }, " + fields + " }"));
    return w;
  }

  TStyleMaker mStyles;
};

TEST_F(UntrustedStyleNumbers, TextsAndEditsHoldTheirNumbersToTheirBounds) {
  const struct {
    const char* value;
    int padding;  // 0 to 4096
    int length;   // 0 to 65536
  } cases[] = {{"0/0", 0, 0}, {"1/0", 0, 0}, {"-1/0", 0, 0}, {"1e300", 4096, 65536}, {"-1e300", 0, 0}, {"3.7", 3, 3}};
  for (const auto& c : cases) {
    std::string v = c.value;
    TText* text = Add<TText>("label = 'x', padding = " + v + ", flags = " + v + ", rotationAlign = " + v +
                             ", rotationOriginX = " + v + ", rotation = 10");
    ASSERT_NE(text->GetLayout(), nullptr) << v;
    EXPECT_EQ(text->GetPadding(), c.padding) << v;
    TTextEdit* edit = Add<TTextEdit>("length = " + v);
    EXPECT_EQ(edit->GetMaxLength(), c.length) << v;
  }
}

}  // namespace
