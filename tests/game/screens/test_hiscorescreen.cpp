// ctest-labels: unit onlinescores
// The high-score screen and the score submission screen, their scripts on the real window
// system, against the tests' score server on 127.0.0.1.
#include <unistd.h>

#include <chrono>
#include <thread>

#include "core/platform/prefsdb.h"
#include "core/services/qvhiscores.h"
#include "core/ui/button.h"
#include "core/ui/message.h"
#include "game/screens/serversubmit.h"
#include "tests/game/screens/hiscorescreen_fixture.h"

namespace {

// Drives both screens by clicks, typed text and button messages, and compares the labels, the
// visible windows and the window's state with the scores set up beforehand. Local scores go into
// the client, world rows and accounts into the test server. Replies arrive later than the click
// that asks for them, so a test waits with WaitState or WaitUntil before it reads what a reply
// brings.
class HiscoreScreen : public shelltest::HiscoreScreenTest {
 protected:
  // Hands the button's message straight to the window, so a test can also press a button that the
  // screen is hiding. Without a window it fails the test and returns before using the pointer.
  void Press(const char* name) {
    THiscore* window = Window();
    ASSERT_NE(window, nullptr);
    TMessage message(kButtonPress, name, window);
    window->OnMessage(&message);
  }
  // Scores fall by one from 1000, so the rows are already in rank order: p01, p02 and so on. The
  // last value marks a row as anonymous, which makes it true for p01, p03 and every second row
  // after them.
  void AddRows(int n) {
    for (int i = 0; i < n; ++i)
      mServer->AddRow("all", {TString::Format("p%02d", i + 1).CStr(), 1000 - i, TString::Format("g%d", i).CStr(), i % 2 == 0});
  }
};

TEST_F(HiscoreScreen, TheLocalTableThenTheWorldPageWithThePlayersRank) {
  Client().AddLocalScore(420, true, nullptr);
  // Bob's score is added while he is the current user. Switching back to user 0 makes the rank
  // looked up later Ann's, while the local table lists both players.
  mSettings->CreateNewUser("Bob");
  mSettings->SetCurrentUser(1);
  Client().AddLocalScore(640, true, nullptr);
  mSettings->SetCurrentUser(0);
  // Ann's score went to the server earlier under her account; its row carries her row's guid.
  Client().GetStore().Accounts()["Ann"] = THiscoreAccount{"Ann", "ann42", ""};
  // The test does not choose the guid, so it is read back from the local table. That table exists
  // because scores were added to it above.
  TString annGuid;
  for (const THiscoreRow& row : Client().GetStore().FindTable(Client().GetGameMode())->rows)
    if (row.name == "Ann") annGuid = row.guid;
  AddRows(3);
  // The three rows above have 1000, 999 and 998 points, so 420 comes fourth.
  mServer->AddRow("all", {"ann42", 420, annGuid.CStr(), false});
  Open();
  ASSERT_NE(Window(), nullptr);
  EXPECT_EQ(Window()->GetState(), THiscore::kLocal);
  EXPECT_EQ(LabelOf("name1"), "Bob");
  EXPECT_EQ(LabelOf("score1"), "640");
  EXPECT_EQ(LabelOf("1"), "1.");
  EXPECT_EQ(LabelOf("name2"), "Ann");
  EXPECT_EQ(LabelOf("2"), "2.");
  EXPECT_FALSE(IsShown("name3"));
  EXPECT_EQ(LabelOf("gamemode"), "Story mode");
  for (const char* name : {"local", "info", "eligible", "eligibleasterisk", "rightpanel"}) EXPECT_TRUE(IsShown(name)) << name;
  for (const char* name : {"global", "rightpanelsmall", "server", "scrollup", "scrolldown", "p1_1"})
    EXPECT_FALSE(IsShown(name)) << name;

  Click("view");
  EXPECT_EQ(Window()->GetState(), THiscore::kWaitTables);
  EXPECT_TRUE(IsShown("server"));
  ASSERT_TRUE(WaitState(THiscore::kGlobal));
  EXPECT_EQ(LabelOf("category"), "All time");
  EXPECT_EQ(LabelOf("name1"), "p01");
  EXPECT_EQ(LabelOf("name4"), "ann42");
  EXPECT_EQ(LabelOf("score4"), "420");
  EXPECT_EQ(LabelOf("4"), "4.");
  EXPECT_FALSE(IsShown("p1_1"));  // anonymous
  EXPECT_TRUE(IsShown("p1_2"));
  EXPECT_TRUE(IsShown("p1_4"));
  EXPECT_EQ(LabelOf("yourrank"), "Your rank in this table: 4");
  EXPECT_TRUE(IsShown("yourrank"));
  EXPECT_FALSE(IsShown("yourrankglobalinfo"));
  EXPECT_TRUE(IsShown("rightpanelsmall"));
  EXPECT_FALSE(IsShown("server"));

  Click("categoryright");
  ASSERT_TRUE(WaitState(THiscore::kGlobal));
  EXPECT_EQ(LabelOf("category"), "This week");
  EXPECT_FALSE(IsShown("name1"));  // nothing this week yet
  EXPECT_TRUE(IsShown("yourrankglobalinfo"));
  // There are two categories, so one step right from index 1 comes back to 0, and one step left
  // from 0 goes to 1.
  Press("categoryright");  // wraps to the first
  ASSERT_TRUE(WaitState(THiscore::kGlobal));
  EXPECT_EQ(Window()->GetCategory(), 0);
  Press("categoryleft");  // wraps to the last
  EXPECT_EQ(Window()->GetCategory(), 1);
  // Waiting here lets the last request reach the server before the requests are compared below.
  ASSERT_TRUE(WaitState(THiscore::kGlobal));

  Click("viewlocal");
  EXPECT_EQ(Window()->GetState(), THiscore::kLocal);
  EXPECT_EQ(LabelOf("name1"), "Bob");
  std::vector<std::string> actions;
  for (const auto& request : mServer->Requests()) actions.push_back(request.Field("action") + ":" + request.Field("table"));
  // The list of tables is asked for once, but each change of category fetches its page again, even
  // one shown before. Going back to the local table asks for nothing.
  EXPECT_EQ(actions, (std::vector<std::string>{"tables:", "get:all", "get:week", "get:all", "get:week"}));
}

TEST_F(HiscoreScreen, TheWorldListPagesByTenAndTheLastPageShowsFiveToTen) {
  AddRows(25);
  Open();
  Press("view");
  ASSERT_TRUE(WaitState(THiscore::kGlobal));
  EXPECT_TRUE(IsShown("scrolldown"));
  EXPECT_FALSE(IsShown("scrollup"));
  Click("scrolldown");
  EXPECT_EQ(Window()->GetOffset(), 10);
  EXPECT_EQ(LabelOf("name1"), "p11");
  EXPECT_TRUE(IsShown("scrollup"));
  Click("scrolldown");
  EXPECT_EQ(Window()->GetOffset(), 20);  // 25 - 5
  EXPECT_EQ(LabelOf("name1"), "p21");
  EXPECT_EQ(LabelOf("name5"), "p25");
  EXPECT_FALSE(IsShown("name6"));
  EXPECT_FALSE(IsShown("scrolldown"));
  // The button is hidden by now, but its message can still arrive. One more step of ten would
  // start at 30, past the 25 rows, so the offset has to stay at 20.
  Press("scrolldown");
  EXPECT_EQ(Window()->GetOffset(), 20);
  Click("scrollup");
  Click("scrollup");
  // Two steps up lead from 20 to 0; this third one must not go below the first row.
  Press("scrollup");
  EXPECT_EQ(Window()->GetOffset(), 0);
  EXPECT_FALSE(IsShown("scrollup"));
}

TEST_F(HiscoreScreen, AFailedRequestShowsTheMessageInThePlayersWords) {
  // With the server stopped the request cannot connect, while the local table still opens.
  mServer->Stop();
  Open();
  Press("view");
  ASSERT_TRUE(WaitState(THiscore::kFailed));
  EXPECT_TRUE(IsShown("error"));
  EXPECT_EQ(LabelOf("error"), kHiscoreConnectError);
  EXPECT_FALSE(IsShown("server"));
  EXPECT_FALSE(IsShown("name1"));
  // The game mode buttons work only on a table.
  EXPECT_FALSE(Window()->OnMessage(std::make_unique<TMessage>(kButtonPress, "gamemodeleft", nullptr).get()));
  Press("viewlocal");
  EXPECT_EQ(Window()->GetState(), THiscore::kLocal);
  EXPECT_TRUE(Window()->OnMessage(std::make_unique<TMessage>(kButtonPress, "gamemoderight", nullptr).get()));
  EXPECT_EQ(mSettings->GetCurrentGameMode(), 0);
}

TEST_F(HiscoreScreen, TheLocalOnlyEditionShowsTopPlayersAndNoServerParts) {
  // Set before Open, so that the screen is built as the local-only edition.
  SetConfig("hiscorelocal", "1");
  Client().AddLocalScore(50, true, nullptr);
  Open();
  EXPECT_TRUE(IsShown("topplayers"));
  EXPECT_EQ(Find("leftpanel")->GetScreenRect().left, 270 + 130);
  for (const char* name : {"local", "rightpanel", "rightpanelsmall", "info", "eligible", "eligibleasterisk",
                           "scrollup", "scrolldown", "p1_1"})
    EXPECT_FALSE(IsShown(name)) << name;
  EXPECT_TRUE(IsShown("name1"));
}

TEST_F(HiscoreScreen, SubmitPresetsArriveAsValuesNeverAsScriptText) {
  Client().AddLocalScore(777, true, nullptr);
  // The name holds a single quote, a double quote and the brackets that close a long Lua string.
  // Pasted into script text it would end the string early, whichever quoting was used.
  mSettings->GetPrefsDB()->SetString("_anonusername", "O'Brien\"]]", mSettings->GetCurrentUser(), true);
  Run("GetLuaServerSubmitSetupVars(false)");
  EXPECT_EQ(Global("gNameEdit"), "O'Brien\"]]");
  EXPECT_EQ(Global("gAccountEdit"), "");
  EXPECT_EQ(Global("gPassEdit"), "");
  EXPECT_EQ(Eval("gRemember"), "false");
  EXPECT_EQ(Eval("gMedalsMode"), "false");
  EXPECT_EQ(Eval("gEligibleScore"), "777");
  Client().GetStore().Accounts()["Ann"] = THiscoreAccount{"Ann", "ann'42", "stale"};
  // Cleared first, because the call above left 777 in it. The nil expected below shows that the
  // medals mode does not set this variable.
  Run("gEligibleScore = nil GetLuaServerSubmitSetupVars(true)");
  EXPECT_EQ(Global("gAccountEdit"), "ann'42");
  EXPECT_EQ(Global("gPassEdit"), "");  // a password never reaches a script
  EXPECT_EQ(Eval("gRemember"), "true");
  EXPECT_EQ(Eval("gMedalsMode"), "true");
  EXPECT_EQ(Eval("gEligibleScore"), "nil");
}

TEST_F(HiscoreScreen, TheSendButtonFollowsEitherFieldAndAnAnonymousNameIsKept) {
  Client().AddLocalScore(300, true, nullptr);
  // The form needs no server until something is sent, so stopping it here makes only the
  // submission fail.
  mServer->Stop();
  Open("scripts/submitscore.lua");
  ASSERT_NE(Find("submitwindow"), nullptr);
  EXPECT_FALSE(IsShown("submittoserver"));
  // Nothing was clicked yet: the name field takes the keys as soon as the form opens.
  Type("Z");
  EXPECT_TRUE(IsShown("submittoserver"));
  Type("\b");  // backspace
  EXPECT_FALSE(IsShown("submittoserver"));
  Click("accountedit");
  Type("a");
  EXPECT_TRUE(IsShown("submittoserver"));
  Type("\b");
  EXPECT_FALSE(IsShown("submittoserver"));
  Click("nameedit");
  Type("Zoe");
  Click("submittoserver");
  // Kept before the request, so it is offered again although the server is away.
  EXPECT_STREQ(mSettings->GetPrefsDB()->GetString("_anonusername", "", mSettings->GetCurrentUser()).CStr(), "Zoe");
  EXPECT_TRUE(IsShown("submitconnect"));
  EXPECT_FALSE(IsShown("form"));
  ASSERT_TRUE(WaitUntil([&] { return IsShown("submiterror"); }));
  EXPECT_EQ(LabelOf("submiterror"), kHiscoreConnectError);
  EXPECT_FALSE(IsShown("submitconnect"));
  EXPECT_TRUE(IsShown("submiterrorok"));
  Click("submiterrorok");
  EXPECT_TRUE(IsShown("form"));
}

TEST_F(HiscoreScreen, NothingToSendSaysSoInsteadOfAnOldAnswer) {
  Open("scripts/submitscore.lua");
  // The name is usable but no score was ever added. The empty request list below shows that this
  // is decided without asking the server.
  Run("SubmitToServer('Zoe', '', '', false, false)");
  ASSERT_TRUE(WaitUntil([&] { return IsShown("submiterror"); }));
  EXPECT_EQ(LabelOf("submiterror"), "Nothing was sent: check the name, or finish a level first.");
  EXPECT_TRUE(mServer->Requests().empty());
}

TEST_F(HiscoreScreen, ASubmissionFromTheScreenComesBackQualifiedAndShowsCongratulations) {
  Client().AddLocalScore(880, true, nullptr);
  mServer->AddAccount("ann42", "s3cret");
  // These rows have 1000 and 999 points, so the 880 sent below comes third.
  AddRows(2);
  Open();
  EXPECT_TRUE(IsShown("submit"));
  Click("submit");
  ASSERT_NE(Find("submitwindow"), nullptr);
  EXPECT_EQ(LabelOf("what"), "Your best score: 880");
  Click("accountedit");
  Type("ann42");
  Click("passedit");
  Type("s3cret");
  Click("submittoserver");
  // The form closes only after the server's answer, and the score screen then loads the world
  // page, so the two waits follow that order.
  ASSERT_TRUE(WaitUntil([&] { return Find("submitwindow") == nullptr; }));
  ASSERT_TRUE(WaitState(THiscore::kGlobal));
  EXPECT_TRUE(IsShown("congratulations"));
  EXPECT_FALSE(IsShown("yourrank"));
  EXPECT_FALSE(IsShown("yourrankglobalinfo"));
  EXPECT_EQ(LabelOf("name3"), "ann42");
  // Once sent, the score is no longer offered, which is also why the eligible note and the submit
  // button are gone.
  EXPECT_FALSE(Client().GetPlayerScore(0, nullptr, nullptr, nullptr, 0));
  EXPECT_FALSE(IsShown("eligible"));
  EXPECT_FALSE(IsShown("submit"));  // nothing left to send
  // The same list again, without the submission's result, shows the rank.
  Press("view");
  ASSERT_TRUE(WaitState(THiscore::kGlobal));
  EXPECT_EQ(LabelOf("yourrank"), "Your rank in this table: 3");
}

TEST_F(HiscoreScreen, ADisqualifiedSubmissionShowsDnqAndHidesTheRank) {
  Client().AddLocalScore(10, true, nullptr);
  Open();
  // The server answers with its own tables and scores: what the screen shows of the submission
  // comes from the result alone.
  Run("SubmissionDone(false)");
  // The call alone moves the screen from the local table to asking for the world tables; the false
  // it was given shows as dnq once the page is there.
  EXPECT_EQ(Window()->GetState(), THiscore::kWaitTables);
  ASSERT_TRUE(WaitState(THiscore::kGlobal));
  EXPECT_TRUE(IsShown("dnq"));
  EXPECT_FALSE(IsShown("yourrank"));
  EXPECT_FALSE(IsShown("congratulations"));
}

TEST_F(HiscoreScreen, TheWindowsScriptFunctionsGoWithThem) {
  Open();
  EXPECT_EQ(Eval("type(GetStateH)"), "function");
  // The screen has just opened on its local table, a state that scripts see as the number 0.
  EXPECT_EQ(Eval("GetStateH()"), "0");
  EXPECT_EQ(Eval("ScoreAvailable()"), "false");
  Click("back");
  // The functions go with the window and not with the click, so the test waits until the window is
  // gone.
  ASSERT_TRUE(WaitUntil([&] { return Find("hiscorewindow") == nullptr; }));
  for (const char* name : {"GetStateH", "EligibleScoreAvailable", "ScoreAvailable", "UpdateText", "SubmissionDone"})
    EXPECT_EQ(Eval(std::string("type(") + name + ")"), "nil") << name;
  // This function does not belong to the window and stays available after it.
  EXPECT_EQ(Eval("type(LaunchPrivacyPolicy)"), "function");
}

}  // namespace
