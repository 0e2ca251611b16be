// ctest-labels: unit mapscreens
#include "game/screens/comicsviewer.h"

#include <string>

#include "core/render/texture.h"
#include "tests/core/render/texture_test_util.h"
#include "tests/game/screens/screens_fixture.h"

namespace {

using shelltest::ScreenTest;

// Every page picture is one colour; the page on show is told by the target's first pixel.
struct TPage {
  const char* file;
  TPixelFn colour;
};
// The red byte rises by 0x10 a row, so it identifies a page by itself. Chapter 1 has two pages,
// the final comic three and the other chapters one, which gives the page counts expected below.
const TPage kPages[] = {
    {"comics/chapter1/page1.png", [](int, int) { return 0xFF100000u; }},
    {"comics/chapter1/page2.png", [](int, int) { return 0xFF200000u; }},
    {"comics/chapter2/page1.png", [](int, int) { return 0xFF300000u; }},
    {"comics/chapter3/page1.png", [](int, int) { return 0xFF400000u; }},
    {"comics/chapter4/page1.png", [](int, int) { return 0xFF500000u; }},
    {"comics/chapter5/page1.png", [](int, int) { return 0xFF600000u; }},
    {"comics/final/page1.png", [](int, int) { return 0xFF700000u; }},
    {"comics/final/page2.png", [](int, int) { return 0xFF800000u; }},
    {"comics/final/page3.png", [](int, int) { return 0xFF900000u; }},
};

// Runs the viewer on a recording display with the page pictures as memory files. Open and Close
// make and delete one viewer at a time, so a test may go through several levels.
class Comics : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    mDisplay = std::make_unique<shelltest::RecordingDisplay>();
    for (const TPage& page : kPages) mFiles.Add(page.file, EncodePng(4, 4, false, page.colour));
  }
  void TearDown() override {
    // The viewer goes before the display because it holds a page texture, and the display's
    // destructor destroys the renderer. The window manager goes last, in the base class.
    if (mViewer) Close();
    mDisplay.reset();
    ScreenTest::TearDown();
  }
  ComicsViewer* Open(int level) {
    // The level must be set before the viewer is made, since the viewer picks its comic from it.
    TGameState::Get()->SetState("level", level);
    mViewer = Make<ComicsViewer>("{}", [](ScreenTest* t, ComicsViewer* w) {
      TWindow* inner = t->Child(w, "comicsViewerInner");
      t->Child(inner, "prev");
      t->Child(inner, "next");
      t->Child(inner, "continue");
    });
    return mViewer;
  }
  void Close() {
    // Taken off the modal before the delete, so that the modal is not left with a deleted child.
    // The null afterwards keeps TearDown from closing it again.
    mModal->RemoveChild(mViewer);
    delete mViewer;
    mViewer = nullptr;
  }
  // The red byte of the page on show: 0x10 for chapter 1's first page ... 0x90 for the last final page.
  int PageShown() {
    uint32_t* pixels = nullptr;
    int pitch = 0;
    // Without a target, or when it can't be locked, the result is -1, which no red byte can equal.
    if (!mViewer->GetPageTarget() || !mViewer->GetPageTarget()->Lock(pixels, pitch)) return -1;
    uint32_t v = pixels[0];
    mViewer->GetPageTarget()->Unlock();
    // The shift binds tighter than the mask: 0xFF200000 >> 16 is 0xFF20, and the mask leaves 0x20.
    return static_cast<int>(v >> 16 & 0xFF);
  }
  // "prev", "next", "continue" as shown (1) or hidden (0).
  std::string Buttons() {
    std::string s;
    for (const char* name : {"prev", "next", "continue"}) s += Shown(mViewer->FindChild(name, -1)) ? '1' : '0';
    return s;
  }

  std::unique_ptr<shelltest::RecordingDisplay> mDisplay;
  TMemoryFiles mFiles;
  ComicsViewer* mViewer = nullptr;
};

TEST_F(Comics, EachLevelOpensOnItsFirstPage) {
  // Levels 1 and 5 open the same chapter, so a chapter spans several levels, while 40 opens the
  // final comic. A single page shows "continue" at once; a longer comic starts with "next" alone.
  struct Case {
    int level, pages, first;
    const char* buttons;
  } cases[] = {
      {1, 2, 0x10, "010"}, {5, 2, 0x10, "010"},  {9, 1, 0x30, "001"},  {17, 1, 0x40, "001"},
      {25, 1, 0x50, "001"}, {33, 1, 0x60, "001"}, {40, 3, 0x70, "010"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    Open(c.level);
    EXPECT_EQ(mViewer->GetPageCount(), c.pages);
    EXPECT_EQ(PageShown(), c.first);
    EXPECT_EQ(Buttons(), c.buttons);
    Close();
  }
}

TEST_F(Comics, PagingForwardsAndBack) {
  Open(40);
  mScript->DoLuaString("NextPage()");
  EXPECT_EQ(PageShown(), 0x80);
  EXPECT_EQ(Buttons(), "110");
  mScript->DoLuaString("NextPage()");
  EXPECT_EQ(PageShown(), 0x90);
  // On the last page "continue" takes the place of "next", and "prev" stays.
  EXPECT_EQ(Buttons(), "101");
  // Past the last page nothing new shows.
  mScript->DoLuaString("NextPage()");
  // Pages count from 0, so 2 is the third and last.
  EXPECT_EQ(mViewer->GetCurrentPage(), 2);
  EXPECT_EQ(PageShown(), 0x90);
  mScript->DoLuaString("PreviousPage()");
  EXPECT_EQ(PageShown(), 0x80);
  EXPECT_EQ(Buttons(), "110");
  mScript->DoLuaString("PreviousPage()");
  EXPECT_EQ(PageShown(), 0x70);
  EXPECT_EQ(Buttons(), "010");
}

TEST_F(Comics, FinishingStopsTheLevelsComicsAndTheFunctionsGoWithTheViewer) {
  mSettings->SetShowComics(9, true);
  mSettings->SetShowComics(40, true);
  Open(9);
  // The "and 1 or 0" turns the Lua boolean into a number that GetGlobalNumber can read.
  mScript->DoLuaString("last = ComicsShowLastComics() and 1 or 0 FinishCurrentComics()");
  EXPECT_EQ(mScript->GetGlobalNumber("last"), 0);
  EXPECT_STREQ(State("ComicScreenTime").CStr(), "1");
  // IsShowComics takes no level, so the game state has to name the one asked about.
  TGameState::Get()->SetState("level", 9);
  EXPECT_FALSE(mSettings->IsShowComics());
  Close();
  EXPECT_STREQ(State("ComicScreenTime").CStr(), "0");
  for (const char* name : {"NextPage", "PreviousPage", "FinishCurrentComics", "ComicsShowLastComics"})
    EXPECT_FALSE(IsGlobalFunction(name)) << name;
  // A new viewer registers the functions again after the last one took them away.
  Open(40);
  mScript->DoLuaString("last = ComicsShowLastComics() and 1 or 0");
  EXPECT_EQ(mScript->GetGlobalNumber("last"), 1);
}

TEST_F(Comics, TheRestoredDisplayShowsTheCurrentPageAgain) {
  Open(1);
  mScript->DoLuaString("NextPage()");
  // Wiping the target stands for picture memory lost with the display. The restore tasks must then
  // paint page 2 (0x20), the page being read, and not the first (0x10).
  mViewer->GetPageTarget()->Clear();
  EXPECT_EQ(PageShown(), 0);
  mPlatform->GetRestoreTasks().Run(0);
  EXPECT_EQ(PageShown(), 0x20);
}

}  // namespace
