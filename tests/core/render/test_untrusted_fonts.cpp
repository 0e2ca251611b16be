// ctest-labels: unit untrusted text
// Text that is data is laid out as it is, and a font face named in marked-up text opens only a
// plain file of the game's fonts folder: never another path, another prefix or a FIFO. Names that
// find no font take no font of their own, so the font cache can't grow with them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "core/platform/file.h"
#include "core/platform/log.h"
#include "core/render/textlayout.h"
#include "core/render/vecfont.h"
#include "tests/core/platform/filetest.h"
#include "tests/core/render/text_test_util.h"

namespace {

class UntrustedFonts : public testing::Test {
 protected:
  void SetUp() override {
    mFont = FixedFont(false);
    FileRegisterMemory("fonts/fixed.mvec", mFont.data(), uint32_t(mFont.size()));
    // The same font as a file on disk, which no face may reach from outside the fonts folder.
    filetest::WriteFile(mTemp.Path() / "outside.mvec", std::string(mFont.begin(), mFont.end()));
    SetDataFolders(mTemp.Path().c_str(), "", "");
  }
  void TearDown() override {
    for (TTextLayout* l : mLayouts) TTextLayout::Delete(l);
    GetFontManager().Clear();
    FileRegisterMemory("fonts/fixed.mvec", nullptr, 0);
    FileRegisterMemory("fonts/fifo.mvec", nullptr, 0);
    SetDataFolders("", "", "");
  }
  TTextLayout* Make(const std::string& text) {
    mLayouts.push_back(TTextLayout::Create(TString(text.c_str()), 1000, 100, 0, "fonts/fixed.mvec", 20,
                                           TColor(1, 1, 1, 1)));
    return mLayouts.back();
  }
  TVecFont* Default() { return GetFontManager().GetFont("fonts/default.mvec"); }

  filetest::TempFolder mTemp{"untrustedfonts"};
  std::vector<uint8_t> mFont;
  std::vector<TTextLayout*> mLayouts;
};

TEST_F(UntrustedFonts, PlainTextShowsItsMarkupAsCharacters) {
  const std::string text = "<font face=\"fonts/fixed.mvec\" size=\"40\">A</font><br>B";
  TTextLayout* l = Make(text);
  ASSERT_EQ(l->GetLineCount(), 2);  // as markup: a line break
  l->SetPlain(true);
  ASSERT_EQ(l->GetLineCount(), 1);
  // Every byte is shown, at the window's size (not the tag's); characters the font lacks come
  // in runs of the fallback font.
  std::string shown;
  for (const TTextRun& run : l->GetLine(0).runs) {
    if (run.last >= run.first) shown += text.substr(size_t(run.first), size_t(run.last - run.first + 1));
    EXPECT_EQ(run.size, 20);
  }
  EXPECT_EQ(shown, text);
}

TEST_F(UntrustedFonts, FacesOutsideTheFontsFolderGetTheDefaultFontWithOneLogLine) {
  const std::string outside = (mTemp.Path() / "outside.mvec").string();
  const std::vector<std::string> names = {
      "::" + outside,          "user:outside.mvec", "fonts/../user:outside.mvec", "fonts/./fixed.mvec",
      "fonts\\fixed.mvec",    "fonts/",            "Fonts/sub//fixed.mvec",      outside,
  };
  for (const std::string& name : names) {
    TLogCapture log;
    TTextLayout* l = Make("<font face=\"" + name + "\">AB</font>");
    l->SetText(TString(("<font face=\"" + name + "\">ABC</font>").c_str()));
    const TTextRun& run = l->GetLine(0).runs.at(1);
    EXPECT_EQ(run.font, Default()) << name;
    EXPECT_NE(run.font->GetCount(), GetFontManager().GetFont("fonts/fixed.mvec")->GetCount()) << name;
    const std::string said = "Font file " + name + " is outside the fonts folder; the default font stands in";
    EXPECT_EQ(std::count(log.Lines().begin(), log.Lines().end(), said), 1) << name;
  }
  // Inside the folder, in any case of letters, the font itself.
  TVecFont* inside = GetFontManager().GetFont("FONTS/Fixed.mvec");
  EXPECT_NE(inside, Default());
  EXPECT_EQ(inside->GetCount(), GetFontManager().GetFont("fonts/fixed.mvec")->GetCount());
}

TEST_F(UntrustedFonts, AFifoInTheFontsFolderIsNeverOpened) {
  const std::string fifo = (mTemp.Path() / "fifo.mvec").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  IndexFile("fonts/fifo.mvec", TFileLocation::Disk(fifo.c_str()));
  std::future<TVecFont*> font = std::async(std::launch::async, [] { return GetFontManager().GetFont("fonts/fifo.mvec"); });
  bool returned = font.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  EXPECT_TRUE(returned);
  if (!returned) close(open(fifo.c_str(), O_WRONLY));  // lets a blocked open end
  EXPECT_EQ(font.get(), Default());
}

TEST_F(UntrustedFonts, NamesThatFindNoFontShareTheDefaultAndAreLoggedBoundedly) {
  TLogCapture log;
  for (int i = 0; i < 1000; ++i) {
    std::string name = "fonts/missing" + std::to_string(i) + ".mvec";
    EXPECT_EQ(GetFontManager().GetFont(name.c_str()), Default()) << name;
    EXPECT_EQ(GetFontManager().GetFont(name.c_str()), Default()) << name;
  }
  EXPECT_EQ(log.Lines().size(), TFontManager::kMaxMissingNames);
}

}  // namespace
