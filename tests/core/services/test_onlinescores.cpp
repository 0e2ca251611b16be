// ctest-labels: unit onlinescores
// The high-score client against the tests' score server on 127.0.0.1: the requests' exact
// bodies, the enciphered documents, the replies' checks, the accounts, abandoned requests and
// certificates.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "core/platform/config.h"
#include "core/platform/datacipher.h"
#include "core/platform/file.h"
#include "core/platform/folders.h"
#include "core/platform/log.h"
#include "core/platform/programfolder.h"
#include "core/services/qvhiscores.h"
#include "core/services/simplehttp.h"
#include "tests/core/platform/filetest.h"
#include "tests/core/services/onlinescores_fixture.h"
#include "tests/core/services/tlsserver.h"

namespace {

using namespace onlinescorestest;

TEST_F(OnlineScores, SettingsFilesChooseTheServerTheLanguageAndTheDefaultError) {
  {
    auto client = ClientOf(mServer);
    // The settings file ends its line with a line break, which must not become part of the
    // address.
    EXPECT_EQ(std::string(client->GetServerUrl().CStr()), mServer.Url());  // first line, without its line end
    client->SetParameter(TQvHiscores::kParamLanguage, "de");
    EXPECT_STREQ(client->GetLanguage().CStr(), "de");
  }
  {
    // This folder holds no server file, so the built-in address applies, while language and error
    // text come from the XML file.
    CurrentFolder folder(CurrentFolder::TFiles{
        {"hiscore.xml", "<hiscore><language>fr</language><defaulterror>Pas de serveur</defaulterror></hiscore>"}});
    TQvHiscores client(true);
    EXPECT_STREQ(client.GetServerUrl().CStr(), kDefaultHiscoreServer);
    // rfind from position 0 looks at the very start alone, so this checks the prefix.
    EXPECT_EQ(std::string(kDefaultHiscoreServer).rfind("https://", 0), 0u);
    EXPECT_STREQ(client.GetLanguage().CStr(), "fr");
    client.SetParameter(TQvHiscores::kParamLanguage, "de");  // locked by the file
    EXPECT_STREQ(client.GetLanguage().CStr(), "fr");
    EXPECT_STREQ(client.GetDefaultError().CStr(), "Pas de serveur");
  }
}

TEST_F(OnlineScores, TablesAndGetSendTheirFieldsInOrder) {
  auto client = ClientOf(mServer);
  client->RequestCategories();
  // Each request is waited for before the next one, so the server's list has a known order.
  ASSERT_EQ(WaitFor(*client), TQvHiscores::kStatusDone);
  ASSERT_EQ(client->GetCategoryCount(), 2);
  char name[6];
  // A buffer of six holds five characters and the closing zero.
  ASSERT_TRUE(client->GetCategoryName(1, name, sizeof name));
  EXPECT_STREQ(name, "This ");  // cut to the buffer
  // With two categories the valid numbers are 0 and 1. On the next line the number is valid, but
  // there is no buffer to fill.
  EXPECT_FALSE(client->GetCategoryName(2, name, sizeof name));
  EXPECT_FALSE(client->GetCategoryName(0, nullptr, 8));

  // The number picks a category and travels as the "table" field. With -1 the field is left out
  // altogether, as the third body shows.
  client->RequestScores(1);
  ASSERT_EQ(WaitFor(*client), TQvHiscores::kStatusDone);
  client->RequestScores(-1);
  ASSERT_EQ(WaitFor(*client), TQvHiscores::kStatusDone);
  std::vector<scoretest::TRequestRecord> requests = mServer.Requests();
  ASSERT_EQ(requests.size(), 3u);
  // Whole bodies are compared, so a changed order of the fields fails as surely as a wrong value.
  EXPECT_EQ(requests[0].body, "lang=en&ver=1.0&action=tables&game=game");
  EXPECT_EQ(requests[1].body, "lang=en&ver=1.0&action=get&game=game&type=game_story&table=week&numScores=500");
  EXPECT_EQ(requests[2].body, "lang=en&ver=1.0&action=get&game=game&type=game_story&numScores=500");
}

TEST_F(OnlineScores, AnAccountSubmissionCarriesThePasswordTheServerDataAndTheMedals) {
  // The password contains characters that have a meaning in a form body and in XML, so both kinds
  // of escaping are exercised.
  mServer.AddAccount("ann42", "p&ss w=rd");
  auto client = ClientOf(mServer);
  client->AddLocalScore(500, true, "lvl=3");
  // The second argument becomes the medal's "per" attribute in the document: 0 gives "game" and 1
  // gives "type".
  client->AddMedal("game_zude", 0, "");
  client->AddMedal("game_fast", 1, "");
  THiscoreRow& row = client->GetStore().FindTable("game_story")->rows[0];
  // Goes into the score element as it stands, as markup and not as escaped text, and ahead of the
  // medals.
  row.serverData = "<extra a=\"1\"/>";
  // The identifier is made when the score is added, so the expected document has to be built from
  // a copy of it.
  std::string guid = row.guid.CStr();

  ASSERT_TRUE(client->Submit("ann42", "p&ss w=rd", true, -1));
  bool qualified = false;
  ASSERT_EQ(WaitFor(*client, nullptr, &qualified), TQvHiscores::kStatusDone);
  EXPECT_TRUE(qualified);
  scoretest::TRequestRecord sent = mServer.Requests().at(0);
  // Names keeps the order of the body, so this also fixes that the enciphered document comes last.
  EXPECT_EQ(sent.Names(), (Names{"lang", "ver", "game", "action", "score"}));
  EXPECT_EQ(sent.Field("action"), "submit");
  EXPECT_EQ(Decipher(sent.Field("score")),
            "<?xml version=\"1.0\"?>\n<score\n    guid=\"" + guid +
                "\"\n    name=\"ann42\"\n    password=\"p&amp;ss w=rd\"\n    type=\"game_story\"\n    game=\"game\""
                "\n    score=\"500\"\n    data=\"lvl=3\"\n    ver=\"1.2\">\n"
                "<extra a=\"1\"/><medal name=\"game_zude\" per=\"game\"/><medal name=\"game_fast\" per=\"type\"/></score>");

  // The row and the medals are marked and saved; the account is remembered without its password.
  TQvHiscores reloaded(true);
  // A second client knows only what the first one saved, so the checks that follow are about the
  // file and not about memory.
  reloaded.SetParameter(TQvHiscores::kParamGameMode, "game_story");
  reloaded.SetParameter(TQvHiscores::kParamPlayer, "Ann");
  // Number 0 asks for a local score still to be sent. The submitted row no longer counts as one.
  EXPECT_FALSE(reloaded.GetPlayerScore(0, nullptr, nullptr, nullptr, 0));
  EXPECT_EQ(reloaded.GetNewMedalCount(), 0);
  // Starts as "x" so that the empty text below proves that GetAccount wrote to it.
  TString user, password = "x";
  ASSERT_TRUE(reloaded.GetAccount(&user, &password));
  EXPECT_STREQ(user.CStr(), "ann42");
  EXPECT_STREQ(password.CStr(), "");
  EXPECT_EQ(reloaded.GetStore().Accounts()["Ann"].password.Length(), 0);

  // The next "get" names the account, and the server marks its row.
  client->RequestScores(0);
  ASSERT_EQ(WaitFor(*client), TQvHiscores::kStatusDone);
  EXPECT_EQ(mServer.Requests().back().Field("username"), "ann42");
  int score = 0, rank = 0;
  // Number 1 asks for the player's row in the list fetched last, not for a local score.
  ASSERT_TRUE(client->GetPlayerScore(1, &score, &rank, nullptr, 0));
  EXPECT_EQ(score, 500);
  EXPECT_EQ(rank, 1);
}

TEST_F(OnlineScores, AnAnonymousSubmissionSendsNoPasswordNoMedalsAndNoUserNameAfterwards) {
  auto client = ClientOf(mServer);
  // Without data the document has no "data" attribute, where an empty text might be expected.
  client->AddLocalScore(300, true, nullptr);
  client->AddMedal("game_zude", 0, "");
  std::string guid = client->GetStore().FindTable("game_story")->rows[0].guid.CStr();
  ASSERT_TRUE(client->Submit("Annie", "", false, -1));
  ASSERT_EQ(WaitFor(*client), TQvHiscores::kStatusDone);
  EXPECT_EQ(Decipher(mServer.Requests().at(0).Field("score")),
            "<?xml version=\"1.0\"?>\n<score\n    guid=\"" + guid +
                "\"\n    name=\"Annie\"\n    type=\"game_story\"\n    game=\"game\"\n    score=\"300\"\n    ver=\"1.2\">\n</score>\n");
  EXPECT_EQ(client->GetNewMedalCount(), 1);  // medals go only with an account
  EXPECT_FALSE(client->GetAccount(nullptr, nullptr));
  client->RequestScores(0);
  ASSERT_EQ(WaitFor(*client), TQvHiscores::kStatusDone);
  // An anonymous submission stores no account, so the next "get" has no user name to send.
  EXPECT_FALSE(mServer.Requests().back().Has("username"));
  // The anonymous score did reach the server: its list now has one row.
  EXPECT_EQ(client->GetScoreCount(false), 1);
}

TEST_F(OnlineScores, MedalsAloneGoAsTheirOwnDocument) {
  mServer.AddAccount("ann42", "pw");
  auto client = ClientOf(mServer);
  client->AddMedal("game_fast", 1, "");
  // No local score: a score submission with medals sends the medals.
  ASSERT_TRUE(client->Submit("ann42", "pw", false, -1));
  // Starts as true, so the false below must have been written by GetStatus.
  bool qualified = true;
  ASSERT_EQ(WaitFor(*client, nullptr, &qualified), TQvHiscores::kStatusDone);
  EXPECT_FALSE(qualified);
  scoretest::TRequestRecord sent = mServer.Requests().at(0);
  EXPECT_EQ(sent.Names(), (Names{"lang", "ver", "game", "action", "medals"}));
  // Here a medal per type carries its own "type" attribute. In a score document it does not, since
  // the score element around it already names the type.
  EXPECT_EQ(Decipher(sent.Field("medals")),
            "<?xml version=\"1.0\"?>\n<medals\n    name=\"ann42\"\n    password=\"pw\"\n    game=\"game\">\n"
            "<medal name=\"game_fast\" per=\"type\" type=\"game_story\"/></medals>");
  // Once accepted, the medals are no longer new and would not be sent again.
  EXPECT_EQ(client->GetNewMedalCount(), 0);
}

TEST_F(OnlineScores, NothingToSendOrABadNameSendsNothingAndLeavesNoOldReply) {
  auto client = ClientOf(mServer);
  // Leaves a successful reply behind. The refused submissions below must not report it as their
  // own result.
  client->RequestCategories();
  ASSERT_EQ(WaitFor(*client), TQvHiscores::kStatusDone);
  TLogCapture log;
  EXPECT_FALSE(client->Submit("ann", "pw", false, -1));  // no score, no medals
  std::string message;
  // A refused submission still sets the status: failed, with an empty message.
  EXPECT_EQ(WaitFor(*client, &message), TQvHiscores::kStatusFailed);
  EXPECT_EQ(message, "");
  client->AddLocalScore(10, true, nullptr);
  // There is a score to send now, so the name alone is the reason for the refusal: it holds a byte
  // above 0xBF.
  EXPECT_FALSE(client->Submit("b\xC3\xA4r", "pw", false, -1));
  EXPECT_TRUE(log.Contains("ERROR -------- ERROR -------- Invalid User name b\xC3\xA4r"));
  // Name and score are in order here; the 0 as last argument is what gets refused.
  EXPECT_FALSE(client->Submit("ann", "pw", false, 0));
  EXPECT_EQ(WaitFor(*client, &message), TQvHiscores::kStatusFailed);
  // The one request is the category request from the start, so no refused submission reached the
  // server.
  EXPECT_EQ(mServer.Requests().size(), 1u);
  EXPECT_TRUE(IsValidHiscoreName(""));
  // Bytes up to 0xBF pass and 0xC0 does not. An empty name is valid as well.
  EXPECT_TRUE(IsValidHiscoreName("\x01\x7F\x80\xBF"));
  EXPECT_FALSE(IsValidHiscoreName("a\xC0"));
}

TEST_F(OnlineScores, RepliesThatFailGiveTheirStatusAndMessage) {
  // Each row is a reply, the request that receives it, and what the player and the log are told.
  // An empty "logged" means that the log is not checked. A server message is preferred to a
  // protocol error, which reaches the player in a submission only when "verbose" is "1".
  const struct {
    const char* reply;
    int kind;  // 0 submission, 1 scores, 2 tables
    const char* verbose;
    const char* message;
    const char* logged;
  } cases[] = {
      {"<hiscore><message>Server closed for the night</message><protocolError>bad</protocolError></hiscore>", 0, "0",
       "Server closed for the night", "HiScore Protocol Error: bad"},
      {"<hiscore><protocolError>Bad checksum</protocolError></hiscore>", 0, "0", kHiscoreConnectError,
       "HiScore Protocol Error: Bad checksum"},
      {"<hiscore><protocolError>Bad checksum</protocolError></hiscore>", 0, "1", "Bad checksum",
       "HiScore Protocol Error: Bad checksum"},
      {"<html>not found</html>", 0, "0", kHiscoreConnectError, "HiScore XML parsing error!"},
      {"\n", 0, "0", kHiscoreConnectError, "HiScore XML parsing error!"},
      {"<hiscore></hiscore>", 2, "0", "Score request failed because no category information has been received yet", ""},
      {"<hiscore><tables/></hiscore>", 1, "0", "Score request failed because no category information has been received yet",
       "HiScores parsed incorrectly"},
      {"<hiscore><protocolError>Missing required parameter: type</protocolError></hiscore>", 1, "1",
       "Score request failed because game mode is not valid", ""},
  };
  auto client = ClientOf(mServer);
  // One score serves every submission in the table, because a failed one leaves it unsent.
  client->AddLocalScore(10, true, nullptr);
  for (const auto& c : cases) {
    // Names the reply in a failure report; otherwise the rows could not be told apart.
    SCOPED_TRACE(c.reply);
    SetConfig("hiscoreverbose", c.verbose);
    mServer.SetReply(c.reply);
    // A new capture for each row, so a line logged for an earlier reply cannot satisfy this one.
    TLogCapture log;
    if (c.kind == 0) {
      ASSERT_TRUE(client->Submit("ann", "", false, 1));
    }
    if (c.kind == 1) client->RequestScores(0);
    if (c.kind == 2) client->RequestCategories();
    std::string message;
    EXPECT_EQ(WaitFor(*client, &message), TQvHiscores::kStatusFailed);
    // A protocol error in a score request becomes a fixed sentence about the game mode, even in
    // verbose mode.
    EXPECT_EQ(message, c.message);
    if (*c.logged) {
      EXPECT_TRUE(log.Contains(c.logged));
    }
  }
  // A failed submission marks nothing.
  EXPECT_TRUE(client->GetPlayerScore(0, nullptr, nullptr, nullptr, 0));
  // A reply with "medals" marks no row and does not qualify.
  mServer.SetReply("<hiscore><score/><medals/></hiscore>");
  // The reply is a success, so the status is done, but its "medals" element keeps the score from
  // counting as submitted.
  ASSERT_TRUE(client->Submit("ann", "", false, 1));
  bool qualified = true;
  EXPECT_EQ(WaitFor(*client, nullptr, &qualified), TQvHiscores::kStatusDone);
  EXPECT_FALSE(qualified);
  EXPECT_TRUE(client->GetPlayerScore(0, nullptr, nullptr, nullptr, 0));
  // An empty score list is a list.
  mServer.SetReply("<hiscore><scores/></hiscore>");
  client->RequestScores(0);
  EXPECT_EQ(WaitFor(*client), TQvHiscores::kStatusDone);
  // An empty list is a success with no rows, unlike a reply that lacks the list.
  EXPECT_EQ(client->GetScoreCount(false), 0);
}

TEST_F(OnlineScores, TheScoreListKeepsItsRowsAndThePlayersMarkedRow) {
  mServer.SetReply(
      "<hiscore><scores><score rank=\"1\" score=\"900\" name=\"Zed\" data=\"d\" anonymous=\"true\" guid=\"g1\"/>"
      "<other/><score rank=\"2\" score=\"800\" name=\"Ann\" account=\"true\"/>"
      "<score rank=\"2\" score=\"800\" name=\"Bo\" account=\"true\"/></scores></hiscore>");
  auto client = ClientOf(mServer);
  client->RequestScores(-1);
  ASSERT_EQ(WaitFor(*client), TQvHiscores::kStatusDone);
  // Three and not four: the "other" element between the rows is passed over and takes no number.
  ASSERT_EQ(client->GetScoreCount(false), 3);
  int rank = 0, score = 0;
  // Starts at 9, a value the call does not give, so that both 1 and 0 below are known to be
  // written.
  uint8_t anonymous = 9;
  char name[8], data[8];
  ASSERT_TRUE(client->GetScore(false, 0, &rank, name, sizeof name, &anonymous, &score, data, sizeof data));
  EXPECT_EQ(rank, 1);
  EXPECT_EQ(score, 900);
  EXPECT_STREQ(name, "Zed");
  EXPECT_STREQ(data, "d");
  EXPECT_EQ(anonymous, 1);
  // Outputs that the caller does not want may be null. A row without the "anonymous" attribute
  // gives 0.
  ASSERT_TRUE(client->GetScore(false, 1, nullptr, nullptr, 0, &anonymous, nullptr, nullptr, 0));
  EXPECT_EQ(anonymous, 0);
  // Rows are numbered 0 to 2, so 3 is the first number past the end.
  EXPECT_FALSE(client->GetScore(false, 3, &rank, nullptr, 0, nullptr, nullptr, nullptr, 0));
  ASSERT_TRUE(client->GetPlayerScore(1, &score, &rank, nullptr, 0));
  EXPECT_EQ(score, 800);  // the first marked row
  EXPECT_EQ(rank, 2);
  EXPECT_FALSE(client->GetPlayerScore(3, &score, &rank, nullptr, 0));
}

TEST_F(OnlineScores, WithoutAMarkThePlayersRowIsFoundByTheGuidOfALocalRow) {
  auto client = ClientOf(mServer);
  client->AddLocalScore(700, true, nullptr);
  std::string guid = client->GetStore().FindTable("game_story")->rows[0].guid.CStr();
  // Neither row has the account mark and both have the same name, so only the identifier of the
  // local score can choose the second one.
  mServer.SetReply("<hiscore><scores><score rank=\"1\" score=\"900\" name=\"Ann\" guid=\"other\"/>"
                   "<score rank=\"2\" score=\"700\" name=\"Ann\" guid=\"" + guid + "\"/></scores></hiscore>");
  client->RequestScores(-1);
  ASSERT_EQ(WaitFor(*client), TQvHiscores::kStatusDone);
  int rank = 0;
  ASSERT_TRUE(client->GetPlayerScore(1, nullptr, &rank, nullptr, 0));
  // The first row has the higher score and the same name, so rank 2 shows that neither of these
  // decided.
  EXPECT_EQ(rank, 2);
}

TEST_F(OnlineScores, AWrongPasswordForgetsTheAccountAndNeverReachesTheLog) {
  mServer.AddAccount("ann42", "right");
  auto client = ClientOf(mServer);
  client->AddLocalScore(100, true, nullptr);
  // Put in by hand as if an earlier submission had succeeded, so that there is an account to
  // forget.
  client->GetStore().Accounts()["Ann"] = THiscoreAccount{"Ann", "ann42", ""};
  TLogCapture log;
  ASSERT_TRUE(client->Submit("ann42", "Wr0ngSecret", true, -1));
  std::string message;
  ASSERT_EQ(WaitFor(*client, &message), TQvHiscores::kStatusFailed);
  // Only the beginning is compared; the server's text may go on after the error's name.
  EXPECT_EQ(message.rfind("hiscore.error.invalidUsernameOrPassword", 0), 0u);
  EXPECT_FALSE(client->GetAccount(nullptr, nullptr));
  // The score is not lost with the account: it still waits to be submitted.
  EXPECT_TRUE(client->GetPlayerScore(0, nullptr, nullptr, nullptr, 0));
  // Loaded afresh, so the account is shown to be gone from the saved file as well as from memory.
  TQvHiscores reloaded(true);
  reloaded.SetParameter(TQvHiscores::kParamPlayer, "Ann");
  EXPECT_FALSE(reloaded.GetAccount(nullptr, nullptr));
  // Prints the line concerned when the check fails.
  for (const std::string& line : log.Lines()) EXPECT_EQ(line.find("Wr0ngSecret"), std::string::npos) << line;
  // Nor the saved file, which only the player may read, in a folder only the player may enter.
  std::string saved = filetest::ReadDisk(mTemp.Path() / "hiscore.dat");
  EXPECT_EQ(saved.find("Wr0ngSecret"), std::string::npos);
  struct stat st;
  ASSERT_EQ(stat((mTemp.Path() / "hiscore.dat").c_str(), &st), 0);
  // The mask removes the file type bits from the mode and leaves the permissions: read and write
  // for the owner, nothing for others.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(OnlineScores, NoServerGivesTheDefaultMessageAndASlowOneIsAbandoned) {
  // Copied before the server stops, so that the clients below call an address where nothing
  // answers any more.
  std::string url = mServer.Url();
  mServer.Stop();
  {
    CurrentFolder folder(CurrentFolder::TFiles{{"hiscoreserver.txt", url + "\n"}});
    TQvHiscores client(true);
    client.RequestCategories();
    std::string message;
    EXPECT_EQ(WaitFor(client, &message), TQvHiscores::kStatusFailed);
    EXPECT_EQ(message, kHiscoreConnectError);
  }
  {
    CurrentFolder folder(CurrentFolder::TFiles{{"hiscoreserver.txt", url + "\n"},
                          {"hiscore.xml", "<hiscore><defaulterror>The scores are resting.</defaulterror></hiscore>"}});
    TQvHiscores client(true);
    client.RequestScores(0);
    std::string message;
    EXPECT_EQ(WaitFor(client, &message), TQvHiscores::kStatusFailed);
    // The text from the settings file takes the place of the built-in message.
    EXPECT_EQ(message, "The scores are resting.");
  }
  TScoreServer slow(kKey);
  // Longer than the five-second waits below, so the reply cannot arrive while the client is being
  // checked.
  slow.SetDelay(8000);
  {
    auto client = ClientOf(slow);
    client->RequestCategories();
    Clock::time_point end = Clock::now() + std::chrono::seconds(5);
    while (slow.Requests().empty() && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // The client must not go before its request has reached the server, or there would be nothing
    // to abandon.
    ASSERT_EQ(slow.Requests().size(), 1u);
    char message[8];
    EXPECT_EQ(client->GetStatus(message, sizeof message, nullptr), TQvHiscores::kStatusRunning);
  }  // the game exits: the client goes while the server still holds its reply
  // Destroying the client must also end its worker, well before the delayed reply is due.
  EXPECT_TRUE(WorkersEnded());
  Clock::time_point end = Clock::now() + std::chrono::seconds(5);
  while (slow.Abandoned() == 0 && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  // The server notices the closed connection in its own time, hence the wait before this check.
  EXPECT_EQ(slow.Abandoned(), 1);
}

TEST_F(OnlineScores, AnUnknownCertificateAuthorityIsRefusedUnlessNamedInTheSettings) {
  std::string cert = (mTemp.Path() / "test-ca.pem").string();
  scoretest::TTlsServer server(cert, "<hiscore><tables><table table=\"t\" name=\"Secure\"/></tables></hiscore>");
  {
    // A bare HTTP client, before any setting names the certificate: the connection must fail.
    TSimpleHttp http;
    http.SetUrl(server.Url().c_str(), true);
    http.Send(kHttpNoCacheWrite);
    EXPECT_EQ(WaitFor(http), THttpClient::kFailed);
  }
  // The refusal comes before any page is delivered, so the single page counted at the end belongs
  // to the second client.
  EXPECT_EQ(server.Served(), 0);
  // Set before the client is made and sends its request, so that the certificate is known when the
  // connection is checked.
  SetConfig("hiscorecafile", cert.c_str());
  CurrentFolder folder(CurrentFolder::TFiles{{"hiscoreserver.txt", server.Url() + "\n"}});
  TQvHiscores client(true);
  client.RequestCategories();
  ASSERT_EQ(WaitFor(client), TQvHiscores::kStatusDone);
  EXPECT_EQ(client.GetCategoryCount(), 1);
  EXPECT_EQ(server.Served(), 1);
}

TEST_F(OnlineScores, TheUsersOwnFolderIsClosedToOthers) {
  filetest::TempFolder xdg("xdg");
  // getenv may return null, from which no string can be made, hence the test first.
  std::string old = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
  setenv("XDG_DATA_HOME", xdg.Path().c_str(), 1);
  char folder[4096];
  ASSERT_EQ(GetAppDataFolder(false, "game", folder, sizeof folder), 0);
  struct stat st;
  ASSERT_EQ(stat(folder, &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // The second call finds the folder already there and must close it again, not just set the mode
  // when creating it.
  chmod(folder, 0755);  // made by an older version
  ASSERT_EQ(GetAppDataFolder(false, "game", folder, sizeof folder), 0);
  ASSERT_EQ(stat(folder, &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // A variable that was not set comes back empty, which the XDG rules treat the same way.
  setenv("XDG_DATA_HOME", old.c_str(), 1);
}

TEST_F(OnlineScores, ALocalServerModuleAnswersInPlaceOfTheNetwork) {
  // The handle, mode and medal names come back in the "info" call of the expected record, so they
  // have to be set before the client is made.
  SetConfig("qvgamehandle", "game");
  SetConfig("qvgamemodename1", "game_story");
  SetConfig("qvgamemedalname1", "game_zude");
  SetConfig("qvgamemedalname2", "game_fast");
  TString programFolder = GetProgramFolder();
  // Needs LF_BINARY_DIR in the environment, because a string cannot be made from a null pointer.
  std::string folder = std::string(std::getenv("LF_BINARY_DIR")) + "/tests/core/services/servlet/";
  // Must come before the client, which looks for the module in the program folder. The old folder
  // is put back as soon as the client exists.
  SetProgramFolder(folder.c_str());
  // Opening a library that is already loaded gives the same copy, so the calls the client causes
  // can be read here. This handle also keeps the record available once the client is gone.
  void* stub = dlopen((folder + "qvservlet_stub.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(stub, nullptr);
  auto calls = reinterpret_cast<const char* (*)()>(dlsym(stub, "StubCalls"));
  ASSERT_NE(calls, nullptr);
  // The record grows for as long as the module is loaded, so only what is added after this point
  // is compared.
  std::string before = calls();
  {
    TQvHiscores client(true);
    SetProgramFolder(programFolder);
    ASSERT_TRUE(client.HasLocalServer());
    client.SetParameter(TQvHiscores::kParamGameMode, "game_story");
    client.SetParameter(TQvHiscores::kParamPlayer, "Ann");
    client.AddLocalScore(42, true, "d1");
    client.AddMedal("game_zude", 0, "");
    // Passed on to the module in one text together with the medal, the server data first.
    client.GetStore().FindTable("game_story")->rows[0].serverData = "<x/>";
    client.RequestCategories();
    ASSERT_EQ(WaitFor(client), TQvHiscores::kStatusDone);
    client.RequestScores(0);
    ASSERT_EQ(WaitFor(client), TQvHiscores::kStatusDone);
    EXPECT_EQ(client.GetScoreCount(false), 1);
    ASSERT_TRUE(client.Submit("ann42", "pw", false, -1));
    bool qualified = false;
    ASSERT_EQ(WaitFor(client, nullptr, &qualified), TQvHiscores::kStatusDone);
    EXPECT_TRUE(qualified);
    // In the expected record, 0 becomes "local" and -1 becomes null. This later call also carries
    // the user name, which the submission has made known.
    client.RequestScores(-1);
    ASSERT_EQ(WaitFor(client), TQvHiscores::kStatusDone);
    client.AddMedal("game_fast", 0, "");
    // Asks for the medals alone. The expected call lists the earlier medal together with the new
    // one.
    ASSERT_TRUE(client.Submit("ann42", "pw", false, TQvHiscores::kSubmitMedals));
    EXPECT_EQ(WaitFor(client), TQvHiscores::kStatusDone);
  }
  // Compared after the block has ended, because the closing "free" is recorded when the client is
  // destroyed. Its number is the one given to "info" at the start.
  EXPECT_EQ(std::string(calls()).substr(before.size()),
            "create;info 7 game Vq7Mp2LxR9dK mode=game_story medal=game_zude medal=game_fast;"
            "tables game;get game game_story local <null>;"
            "submit game game_story ann42 pw 32 1.2 d1 42 Vq7Mp2LxR9dK <x/><medal name=\"game_zude\" per=\"game\"/>;"
            "get game game_story <null> ann42;"
            "medals game game_story ann42 pw <medal name=\"game_zude\" per=\"game\"/><medal name=\"game_fast\" per=\"game\"/> Vq7Mp2LxR9dK;"
            "free 7;");
  // With a module present, none of these requests went to the network.
  EXPECT_TRUE(mServer.Requests().empty());
  // Last of all, since the function that returns the record lies in this library.
  dlclose(stub);
}

}  // namespace
