// ctest-labels: unit frontend
#include "game/screens/chooseplayer.h"

#include <string>
#include <vector>

#include "tests/game/screens/frontend_fixture.h"

namespace {

// Checks what the player choice window hands to the screen script. SetUp defines an
// UpdatePlayerChoices that counts its calls and keeps its arguments in globals, Make opens the
// window with three radio buttons, and the tests read those globals back. Players created after
// Make reach the script when SetPlayerChoices runs.
class ChoosePlayerTest : public shelltest::FrontendTest {
 protected:
  void SetUp() override {
    FrontendTest::SetUp();
    Run("calls = 0 function UpdatePlayerChoices(current, count, names)"
        "  calls = calls + 1 gotCurrent = current gotCount = count gotNames = names end");
  }
  // Opening the dialog already calls UpdatePlayerChoices once, so the call count stands at 1 after
  // this.
  void Make() {
    Run("MakeDialog { ChoosePlayerWindow { x = 0, y = 0, w = 500, h = 500,"
        "  Window { x = 0, y = 0, w = 500, h = 400,"
        "    Button { name = 'button0', x = 0, y = 0, w = 10, h = 10, type = kRadio },"
        "    Button { name = 'button1', x = 0, y = 20, w = 10, h = 10, type = kRadio },"
        "    Button { name = 'button2', x = 0, y = 40, w = 10, h = 10, type = kRadio } } } }");
  }
  // The names handed over, in order.
  std::vector<std::string> Names() {
    // Reads the table one entry at a time, from 1 as Lua counts. Joining the names would need a
    // separator, which a name could itself contain.
    Run("gotN = table.getn(gotNames)");
    int n = static_cast<int>(Script()->GetGlobalNumber("gotN"));
    std::vector<std::string> names;
    for (int i = 1; i <= n; ++i) {
      Run("gotName = gotNames[" + std::to_string(i) + "]");
      names.push_back(Global("gotName"));
    }
    return names;
  }
  double Number(const char* name) { return Script()->GetGlobalNumber(name); }
};

TEST_F(ChoosePlayerTest, NamesReachTheScriptAsTheyAreWhateverTheyContain) {
  // Quotes, a backslash, a closing long bracket and a line break would each end or change a Lua
  // string if the names were pasted into script text.
  const std::vector<std::string> names = {"Ann", "O'Hara \\ \"x\" ]] end", "two\nlines"};
  for (const std::string& name : names) mSettings->CreateNewUser(name.c_str());
  Make();
  EXPECT_EQ(Number("calls"), 1);
  // The current player counts from 0, so 2 is the third and last one created.
  EXPECT_EQ(Number("gotCurrent"), 2);
  EXPECT_EQ(Number("gotCount"), 3);
  EXPECT_EQ(Names(), names);
}

TEST_F(ChoosePlayerTest, TheListHoldsTheFirstTenNamesAndTheCountAllPlayers) {
  Make();
  // With no players the current index is -1 and the script still gets a table, an empty one.
  EXPECT_EQ(Number("gotCurrent"), -1);
  EXPECT_EQ(Number("gotCount"), 0);
  EXPECT_TRUE(Names().empty());

  std::vector<std::string> first;
  for (int i = 0; i < 12; ++i) {
    mSettings->CreateNewUser(TString::Format("p%d", i));
    if (i < 10) first.push_back("p" + std::to_string(i));
  }
  Run("SetPlayerChoices()");
  EXPECT_EQ(Number("calls"), 2);
  EXPECT_EQ(Number("gotCount"), 12);
  // The newest of the twelve players is current at index 11, though the list ends at p9: the index
  // can lie past the names handed over.
  EXPECT_EQ(Number("gotCurrent"), 11);
  EXPECT_EQ(Names(), first);
}

TEST_F(ChoosePlayerTest, TheSelectionIsTheFirstButtonOnAndTheFunctionsGoWithTheWindow) {
  for (const char* name : {"Ann", "Bob", "Cy"}) mSettings->CreateNewUser(name);
  Make();
  Run("s = GetCurrentSelectedUser() n = GetSelectedPlayerName()");
  // The selection follows the buttons and not the current player, which is Cy, the last one
  // created.
  EXPECT_EQ(Number("s"), 0);
  EXPECT_EQ(Global("n"), "Ann");
  Run("SetButtonToggleState('button2', true) s = GetCurrentSelectedUser() n = GetSelectedPlayerName()");
  EXPECT_EQ(Number("s"), 2);
  EXPECT_EQ(Global("n"), "Cy");
  DeleteWindows();
  Run("gone = tostring(SetPlayerChoices == nil and GetCurrentSelectedUser == nil and GetSelectedPlayerName == nil)");
  EXPECT_EQ(Global("gone"), "true");
}

}  // namespace
