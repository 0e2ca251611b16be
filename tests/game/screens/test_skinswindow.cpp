// ctest-labels: unit mapscreens
#include "game/screens/skinswindow.h"

#include <string>

#include "core/platform/config.h"
#include "core/platform/stringtable.h"
#include "tests/game/screens/screens_fixture.h"

namespace {

using shelltest::FakeText;
using shelltest::ScreenTest;

// Runs the skins window against real settings and a script that records its calls. Row builds the
// string table rows for the singular and plural labels, which SetUp loads before making the window
// with its texts, variant buttons and marks. Tests then go in through the Lua functions Buy and
// UpdateSelectionMark or through OnKeyDown, and read the results from the settings, the fake
// texts, the mark positions and the script's own globals.
std::string Row(const char* label, const char* text) {
  return std::string("<Row><Cell><Data ss:Type=\"String\">") + label + "</Data></Cell><Cell><Data ss:Type=\"String\">" +
         text + "</Data></Cell></Row>";
}

class Skins : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    std::string sheet = "<Workbook><Worksheet><Table>" + Row("skin_1_zude", "character left") +
                        Row("skin_x_gabys", "characters left") + "</Table></Worksheet></Workbook>";
    mPlatform->GetStringTable()->AddRows(sheet.data(), sheet.size());
    mScript->DoLuaString("updates = 0 function UpdateButtons() updates = updates + 1 end "
                         "swapped = '' function SwapToModal(s) swapped = s end");
    // Header variant v stands at x = 100 * v, so a mark's position tells which variant was picked.
    // The zude set has a button for variant 1 only.
    mSkins = Make<TSkinsWindow>("{}", [](ScreenTest* t, TSkinsWindow* w) {
      t->Child<FakeText>(w, "skin_x_gabys");
      t->Child<FakeText>(w, "gabys");
      for (int v = 1; v <= 6; ++v)
        t->Child(w, TString::Format("metamap_header%d", v).CStr(), 100 * v, 300);
      t->Child(w, "metamap_zude1", 50, 600);
      t->Child(w, "metamap_header_mark");
      t->Child(w, "metamap_zude_mark");
    });
  }
  void TearDown() override {
    // The setting would otherwise outlast the test and leave cheats on for the next one.
    SetConfig("cheatmode", "");
    ScreenTest::TearDown();
  }
  // The name must be one of the two FakeText children, since the cast is unchecked.
  std::string Text(const char* name) {
    return static_cast<FakeText*>(mSkins->FindChild(name, -1))->mText.CStr();
  }
  TSkinsWindow* mSkins = nullptr;
};

TEST_F(Skins, BuyingSpendsOnlyWhatIsLeft) {
  // A price equal to what is left is accepted (3 - 3 = 0), while a higher or negative one changes
  // nothing. Only a remainder of 1 takes the singular label: 5 - 4 gives "character left", 0 and 3
  // give "characters left".
  struct Case {
    int left, price;
    bool bought;
    int after;
    const char* count;
    const char* label;
  } cases[] = {
      {5, 4, true, 1, "1", "character left"},
      {5, 2, true, 3, "3", "characters left"},
      {3, 3, true, 0, "0", "characters left"},
      {2, 4, false, 2, "", ""},
      {2, -1, false, 2, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.left << " left, price " << c.price);
    mSettings->SetMainCharactersToSpend(c.left);
    // Cleared for each case, so a refused purchase shows that it wrote neither text.
    static_cast<FakeText*>(mSkins->FindChild("skin_x_gabys", -1))->mText = "";
    static_cast<FakeText*>(mSkins->FindChild("gabys", -1))->mText = "";
    mScript->DoLuaString("updates = 0");
    // Lua's boolean is turned into 1 or 0 because the result is read back as a number.
    mScript->DoLuaString(TString::Format("bought = Buy('metamap_header3', %d, 0, 0) and 1 or 0", c.price));
    EXPECT_EQ(mScript->GetGlobalNumber("bought"), c.bought ? 1 : 0);
    EXPECT_EQ(mSettings->GetMainCharactersToSpend(), c.after);
    EXPECT_EQ(Text("skin_x_gabys"), c.count);
    EXPECT_EQ(Text("gabys"), c.label);
    EXPECT_EQ(mScript->GetGlobalNumber("updates"), c.bought ? 1 : 0);
  }
}

TEST_F(Skins, TheMarkSitsFivePixelsAboveAndLeftOfTheSelectedVariant) {
  mSettings->SetSkinItem("metamap_header", 3);
  mScript->DoLuaString("UpdateSelectionMark('metamap_header') UpdateSelectionMark('metamap_zude')");
  // Header 3 is at (300, 300), so the mark lands on 300 - 5 = 295 both ways.
  EXPECT_EQ(mSkins->FindChild("metamap_header_mark", -1)->GetRect().left, 295);
  EXPECT_EQ(mSkins->FindChild("metamap_header_mark", -1)->GetRect().top, 295);
  // Nothing stored: variant 1.
  EXPECT_EQ(mSkins->FindChild("metamap_zude_mark", -1)->GetRect().left, 45);
  EXPECT_EQ(mSkins->FindChild("metamap_zude_mark", -1)->GetRect().top, 595);
  // A variant without a button leaves the mark where it is.
  mSettings->SetSkinItem("metamap_header", 9);
  mScript->DoLuaString("UpdateSelectionMark('metamap_header')");
  EXPECT_EQ(mSkins->FindChild("metamap_header_mark", -1)->GetRect().left, 295);
}

TEST_F(Skins, TheBKeyBuysEverythingOnlyInCheatMode) {
  // B returns true even with cheats off, so the return value doesn't tell whether anything was
  // bought.
  EXPECT_TRUE(mSkins->OnKeyDown('B', 0));
  EXPECT_FALSE(mSettings->HasSkinItem("metamap_header", 6));
  EXPECT_STREQ(mScript->GetGlobalString("swapped").CStr(), "");
  SetConfig("cheatmode", "1");
  EXPECT_FALSE(mSkins->OnKeyDown('C', 0));
  EXPECT_FALSE(mSettings->HasSkinItem("metamap_header", 6));
  EXPECT_TRUE(mSkins->OnKeyDown('B', 0));
  for (const char* key : {"metamap_zude", "metamap_header", "metamap_back_fx"}) EXPECT_TRUE(mSettings->HasSkinItem(key, 6));
  EXPECT_STREQ(mScript->GetGlobalString("swapped").CStr(), "scripts/skins.lua");
}

TEST_F(Skins, TheFunctionsGoWithTheWindowAndTheScreenTimeIsReported) {
  EXPECT_STREQ(State("TimeSpent").CStr(), "1");
  // Taken out of its parent before the delete, so the modal keeps no pointer to a destroyed child.
  mModal->RemoveChild(mSkins);
  delete mSkins;
  EXPECT_FALSE(IsGlobalFunction("Buy"));
  EXPECT_FALSE(IsGlobalFunction("UpdateSelectionMark"));
  EXPECT_STREQ(State("TimeSpent").CStr(), "0");
  EXPECT_STREQ(State("end-status").CStr(), "UpgradeScreen");
}

}  // namespace
