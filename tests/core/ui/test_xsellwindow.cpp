// ctest-labels: unit textwidgets
// The cross-sell window over a small layout: three advertised games.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/platform/file.h"
#include "core/platform/log.h"
#include "core/platform/testseams.h"
#include "core/render/vecfont.h"
#include "core/ui/text.h"
#include "core/ui/windowscript.h"
#include "core/ui/xsellwindow.h"
#include "tests/core/ui/text_ui_fixture.h"

namespace {

// Drives TXSellWindow through the script functions SetupXSell and LaunchGameLink, and also by a
// direct call. Build makes the window with the named children it looks up, the script calls act on
// them, and opened links land in gOpened instead of a browser. The tests then look at which
// children are shown, what their text is and which links got through. The last one covers how long
// the script functions outlive their window.
std::vector<std::string> gOpened;
void RecordOpen(const TString& link) { gOpened.push_back(link.CStr()); }

// The second entry has no linktext, so its description stays plain, and the third carries a link
// that is not a web address.
const char kThree[] = R"(<xsell>
  <gameinfo description="One" linktext="Get" color="ff00" link="http://a.example/1"/>
  <gameinfo description="Two" link="https://a.example/2"/>
  <gameinfo description="Three" link="file:///etc/passwd"/>
</xsell>)";

class XSell : public TextUiFixture {
 protected:
  TTestSeamsScope mSeams;  // the seams this fixture fills, put back at its end
  void SetUp() override {
    TextUiFixture::SetUp();
    FileRegisterMemory("xsell/three.xml", kThree, uint32_t(sizeof(kThree) - 1));
    // Never deleted here, since the manager frees it; mScript is only a borrowed pointer that is
    // valid until TearDown.
    mScript = new TWindowScript();  // the manager owns it
    mManager->InitScript(mScript);
    AddRoot(400, 300);
    // Has to be set before any LaunchGameLink call, so that links are recorded rather than opened.
    mSeams->linkOpener = &RecordOpen;
    gOpened.clear();
  }
  void TearDown() override { TextUiFixture::TearDown(); }
  // Makes the window under the root with all eight descrip and xsellbutton slots plus gamesite,
  // however many games the config holds, so the tests can see the unused slots being hidden. Each
  // call overwrites the script's global "style". To delete the returned window early, take it out
  // of the root first.
  TXSellWindow* Build(const char* config) {
    auto* xsell = new TXSellWindow();
    mRoot->AddChild(xsell, true);
    xsell->SetSize(400, 300);
    mScript->DoLuaString(TString::Format("style = { config = '%s' }", config));
    // The unique_ptr keeps the Lua table alive while the style built over it is used by Init.
    std::unique_ptr<TLuaTable> table(mScript->GetGlobalTable("style"));
    TWindowStyle style(table.get());
    xsell->Init(style);
    for (int i = 1; i <= 8; ++i) {
      mScript->DoLuaString("style = { w = 100, h = 20 }");
      std::unique_ptr<TLuaTable> t(mScript->GetGlobalTable("style"));
      TWindowStyle s(t.get());
      auto* text = new TText();
      xsell->AddChild(text, true);
      text->Init(s);
      text->SetName(TString::Format("descrip%d", i));
      auto* button = new TWindow();
      button->SetName(TString::Format("xsellbutton%d", i));
      button->SetPosition(100, 50);
      button->SetSize(20, 10);
      xsell->AddChild(button, true);
    }
    auto* site = new TWindow();
    site->SetName("gamesite");
    xsell->AddChild(site, true);
    return xsell;
  }
  bool Shown(TWindow* xsell, const char* name) { return xsell->FindChild(name, -1)->HasFlag(kWindowShown); }
  // The cast is unchecked, so pass only the names of children made as TText, which are descrip1 to
  // descrip8.
  TString Text(TWindow* xsell, const char* name) {
    return static_cast<TText*>(xsell->FindChild(name, -1))->GetText();
  }

  TWindowScript* mScript = nullptr;
};

TEST_F(XSell, ThreeEntries) {
  TXSellWindow* x = Build("xsell/three.xml");
  // Called by its script name, so this also shows that the window registered the function.
  mScript->DoLuaString("SetupXSell()");
  EXPECT_EQ(std::string(Text(x, "descrip1").CStr()),
            "One <u><font color=\"003cff\"><a id='xsellbutton1'>Get</a></font></u>");  // colour fallback
  EXPECT_EQ(Text(x, "descrip2"), TString("Two"));
  for (int i = 1; i <= 8; ++i) {
    std::string d = "descrip" + std::to_string(i), b = "xsellbutton" + std::to_string(i);
    EXPECT_EQ(Shown(x, d.c_str()), i <= 3) << d;
    EXPECT_EQ(Shown(x, b.c_str()), i <= 3) << b;
  }
  EXPECT_FALSE(Shown(x, "gamesite"));  // no "sitelink"
  // Buttons are centred on their old top-left corner.
  EXPECT_EQ(x->FindChild("xsellbutton1", -1)->GetRect(), TRect(90, 45, 110, 55));

  // Numbers count from 1, so 2 means the second entry.
  mScript->DoLuaString("LaunchGameLink(2)");
  TLogCapture log;
  // 3 is the file: link, while 0 and 9 lie on either side of the eight slots.
  mScript->DoLuaString("LaunchGameLink(3) LaunchGameLink(0) LaunchGameLink(9)");
  EXPECT_EQ(gOpened, std::vector<std::string>{"https://a.example/2"});  // file: and empty refused
  EXPECT_TRUE(log.Contains("LaunchGameLink: not a web link: 'file:///etc/passwd'"));
}

TEST_F(XSell, MissingFileHidesEverySlot) {
  TXSellWindow* x = Build("xsell/none.xml");
  x->SetupXSell();
  for (int i = 1; i <= 8; ++i) EXPECT_FALSE(Shown(x, ("descrip" + std::to_string(i)).c_str()));
  EXPECT_TRUE(Shown(x, "gamesite"));  // without "xsell" nothing else runs
}

TEST_F(XSell, CallsAfterDestructionAreHarmless) {
  TXSellWindow* x = Build("xsell/three.xml");
  mRoot->RemoveChild(x);
  delete x;
  TLogCapture log;
  // The first nil call raises an error that ends the chunk, so LaunchGameLink is not reached here;
  // the next check therefore tests both globals.
  mScript->DoLuaString("SetupXSell() LaunchGameLink(1)");  // nil globals: script errors only
  EXPECT_TRUE(gOpened.empty());
  mScript->DoLuaString("ok = (SetupXSell == nil and LaunchGameLink == nil) and 1 or 0");
  EXPECT_EQ(mScript->GetGlobalNumber("ok"), 1);

  // A later window's functions survive an earlier window's destruction.
  TXSellWindow* first = Build("xsell/three.xml");
  // Both windows register the same global names, so the second replaces the first's functions, and
  // deleting the first must not clear them.
  TXSellWindow* second = Build("xsell/three.xml");
  mRoot->RemoveChild(first);
  delete first;
  mScript->DoLuaString("ok = (SetupXSell ~= nil) and 1 or 0");
  EXPECT_EQ(mScript->GetGlobalNumber("ok"), 1);
  (void)second;
}

}  // namespace
