// ctest-labels: unit frontend
// The credits window with the fixed-metrics test font: at size 20 a line is 20 pixels high.
#include "game/screens/credits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/platform/file.h"
#include "core/render/textlayout.h"
#include "core/render/vecfont.h"
#include "core/script/script.h"
#include "core/script/windowstyle.h"
#include "tests/core/platform/filetest.h"
#include "tests/core/render/text_test_util.h"

namespace {

class CreditsWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearFileSystem();
    SetDataFolders(mTemp.Path().c_str(), "", "");
    mFont = FixedFont(false);
    FileRegisterMemory("fonts/fixed.mvec", mFont.data(), uint32_t(mFont.size()));
    GetFontManager().Clear();
    filetest::WriteFile(mTemp.Path() / "credits.txt", "[Team]\nArt | Bo\nMusic|Cy\n");
  }
  void TearDown() override {
    mWindow.reset();
    GetFontManager().Clear();
    ClearFileSystem();
    SetDataFolders("", "", "");
  }
  // A 400 x 100 credits window made from the style table's text.
  TCredits* Make(const char* table) {
    mScript.DoLuaString(TString("creditsStyle = ") + TString(table));
    std::unique_ptr<TLuaTable> t(mScript.GetGlobalTable("creditsStyle"));
    TWindowStyle style(t.get());
    mWindow = std::make_unique<TCredits>();
    mWindow->SetSize(400, 100);
    mWindow->Init(style);
    return mWindow.get();
  }
  std::string Text(TCredits::Column column) { return mWindow->GetLayout(column)->GetText().CStr(); }
  float FirstLine() { return mWindow->GetLayout(TCredits::kLeft)->mFirstLine; }

  filetest::TempFolder mTemp{"creditswindow"};
  std::vector<uint8_t> mFont;
  TScript mScript;
  std::unique_ptr<TCredits> mWindow;
};

TEST_F(CreditsWindow, LaysOutTwoPaddedCopiesAndRollsOneCopyPerPass) {
  TCredits* credits = Make(
      "{ file = 'user:credits.txt', font = 'fonts/fixed.mvec', fontsize = 20, columnwidth = 150,"
      "  intropause = 1000, time = 9000, headercolor = { 1, 0.5, 0, 1 } }");
  // One empty line, three entries, 100 / 20 = 5 padding lines: 9 lines a copy.
  std::string pad(5, '\n');
  std::string left = "\n\nArt\nMusic\n" + pad;
  EXPECT_EQ(Text(TCredits::kLeft), left + left);
  EXPECT_EQ(Text(TCredits::kRight), "\n\nBo\nCy\n" + pad + "\n\nBo\nCy\n" + pad);
  std::string centre = "\n<font color='ff7f00ff'>Team</font>\n\n\n" + pad;
  EXPECT_EQ(Text(TCredits::kCentre), centre + centre);
  EXPECT_EQ(credits->GetLayout(TCredits::kCentre)->GetWidth(), 300);
  EXPECT_EQ(credits->GetHalfHeight(), 9 * 20);

  credits->Scroll(50000);  // the first draw starts the clock
  EXPECT_EQ(FirstLine(), 0.0f);
  credits->Scroll(50999);  // still in the intro pause
  EXPECT_EQ(FirstLine(), 0.0f);
  credits->Scroll(51000 + 4500);  // half a pass: 90 pixels, four lines and a half
  EXPECT_EQ(FirstLine(), 4.0f);
  EXPECT_EQ(credits->GetLayout(TCredits::kCentre)->mFirstLine, 4.0f);
  EXPECT_FLOAT_EQ(credits->GetShift(), 10.0f);
  credits->Scroll(51000 + 9000 + 1000);  // wrapped to the start of the second copy: no seam
  EXPECT_EQ(FirstLine(), 1.0f);
  EXPECT_FLOAT_EQ(credits->GetShift(), 0.0f);
}

TEST_F(CreditsWindow, ZeroTimeStandsStillAndZeroFontSizeMeansSixteen) {
  TCredits* credits = Make("{ file = 'user:credits.txt', font = 'fonts/fixed.mvec', fontsize = 0, time = 0 }");
  EXPECT_EQ(credits->GetFontSize(), 16);
  EXPECT_EQ(credits->GetLayout(TCredits::kLeft)->GetFontSize(), 16);
  std::string left = "\n\nArt\nMusic\n" + std::string(100 / 16, '\n');
  EXPECT_EQ(Text(TCredits::kLeft), left + left);
  credits->Scroll(1000);
  credits->Scroll(123456);
  EXPECT_EQ(FirstLine(), 0.0f);

  Make("{ file = 'user:credits.txt', fontsize = -3, time = -10 }");
  EXPECT_EQ(mWindow->GetFontSize(), 16);
  mWindow->Scroll(0);
  mWindow->Scroll(5000);
  EXPECT_EQ(FirstLine(), 0.0f);
}

TEST_F(CreditsWindow, AMissingFileGivesEmptyCredits) {
  TCredits* credits = Make("{ file = 'user:nothing.txt', fontsize = 20, time = 1000 }");
  std::string once = "\n" + std::string(5, '\n');
  EXPECT_EQ(Text(TCredits::kCentre), once + once);
  credits->Scroll(0);
  credits->Scroll(700);
  EXPECT_GE(FirstLine(), 0.0f);
}

// The style's numbers come from a script: NaN, infinities and numbers past any size stay in bounds.
TEST_F(CreditsWindow, StyleNumbersThatAreNoSizeStayInBounds) {
  const struct {
    const char* value;
    int fontSize;  // 1 to 4096, 16 for none
  } cases[] = {{"0/0", 16}, {"1/0", 16}, {"-1/0", 16}, {"1e300", 4096}, {"-1e300", 16}};
  for (const auto& c : cases) {
    std::string v = c.value;
    TCredits* credits = Make(("{ file = 'user:credits.txt', font = 'fonts/fixed.mvec', fontsize = " + v +
                              ", columnwidth = " + v + ", columngap = " + v + ", intropause = " + v + ", time = " + v + " }")
                                 .c_str());
    EXPECT_EQ(credits->GetFontSize(), c.fontSize) << v;
    credits->Scroll(5000);
    EXPECT_TRUE(std::isfinite(FirstLine())) << v;
  }
}

}  // namespace
