// ctest-labels: unit untrusted onlinescores
// What a score server, a network path or a saved score file sends stays data: redirects that
// would leave https or re-send a submission are refused, oversized replies and rows beyond those
// asked for are dropped, every failed request says why in the log, the documents sent back are
// well-formed whatever the saved strings hold, and the program's exit stops its requests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/platform/log.h"
#include "core/platform/xml.h"
#include "core/services/hiscorereply.h"
#include "tests/core/services/onlinescores_fixture.h"
#include "tests/core/services/tlsserver.h"

namespace {

using namespace onlinescorestest;
using scoretest::TTlsServer;

class UntrustedScores : public OnlineScores {
 protected:
  std::string CertFile() const { return (mTemp.Path() / "test-ca.pem").string(); }
  // A plain GET or POST to url trusting the test certificate; its final status.
  int Fetch(const std::string& url, bool post) {
    TSimpleHttp http;
    http.SetCaFile(CertFile().c_str());
    http.SetUrl(url.c_str(), post);
    http.AddParam("a", "b");
    http.Send(kHttpNoCacheWrite);
    return WaitFor(http);
  }
  // Lines of the log that contain the text.
  static int Count(const TLogCapture& log, const std::string& text) {
    int n = 0;
    for (const std::string& line : log.Lines()) n += line.find(text) != std::string::npos ? 1 : 0;
    return n;
  }
};

TEST_F(UntrustedScores, AnHttpsRequestFollowsNoRedirectToHttpAndAPostFollowsNone) {
  // The plain server counts what reaches it: nothing may.
  const std::string target = "Location: " + mServer.Url() + "\r\n";
  struct Case {
    const char* status;
    bool post;
    const char* reason;
  } cases[] = {
      {"302 Found", false, "a redirect to a refused protocol"},
      {"307 Temporary Redirect", true, "a redirect (307) not followed"},
      {"308 Permanent Redirect", true, "a redirect (308) not followed"},
  };
  for (const Case& c : cases) {
    TTlsServer server(CertFile(), "moved", c.status, target);
    TLogCapture log;
    EXPECT_EQ(Fetch(server.Url(), c.post), THttpClient::kFailed) << c.status;
    ASSERT_TRUE(WorkersEnded());
    EXPECT_EQ(server.Served(), 1) << c.status;
    EXPECT_EQ(Count(log, std::string("HTTP request failed (HTTPS): ") + c.reason), 1) << c.status;
    // The body is never logged.
    EXPECT_EQ(Count(log, "moved"), 0);
  }
  EXPECT_TRUE(mServer.Requests().empty());
}

TEST_F(UntrustedScores, ASixteenMegabyteReplyIsRefusedWithOneLogLine) {
  std::string huge = "<hiscore><tables>";
  huge.append(16 * 1024 * 1024, ' ');
  huge += "</tables></hiscore>";
  TTlsServer server(CertFile(), huge);
  SetConfig("hiscorecafile", CertFile().c_str());
  CurrentFolder folder(CurrentFolder::TFiles{{"hiscoreserver.txt", server.Url() + "\n"}});
  TLogCapture log;
  TQvHiscores client(true);
  client.RequestCategories();
  EXPECT_EQ(WaitFor(client), TQvHiscores::kStatusFailed);
  EXPECT_EQ(client.GetCategoryCount(), 0);
  ASSERT_TRUE(WorkersEnded());
  EXPECT_EQ(Count(log, "HTTP request failed (HTTPS): the reply is over the cap of 4194304 bytes"), 1);
}

TEST_F(UntrustedScores, ARefusedCertificateAnUnwritableFileAndAnAbandonedRequestEachLogWhy) {
  {
    TTlsServer server(CertFile(), "<hiscore/>");
    TLogCapture log;
    TSimpleHttp http;  // trusts the system's store only
    http.SetUrl(server.Url().c_str(), false);
    http.Send(kHttpNoCacheWrite);
    EXPECT_EQ(WaitFor(http), THttpClient::kFailed);
    ASSERT_TRUE(WorkersEnded());
    EXPECT_EQ(Count(log, "HTTP request failed (HTTPS): the server's certificate or secure connection was refused"), 1);
  }
  {
    TLogCapture log;
    TSimpleHttp http;
    http.SetUrl(mServer.Url().c_str(), false, "nowhere:reply.txt");
    http.Send(kHttpNoCacheWrite);
    EXPECT_EQ(WaitFor(http), THttpClient::kFileNotOpened);
    ASSERT_TRUE(WorkersEnded());
    EXPECT_EQ(Count(log, "HTTP request failed (InternetOpenUrl): the output file could not be opened"), 1);
  }
  {
    mServer.SetDelay(3000);
    TLogCapture log;
    {
      TSimpleHttp http;
      http.SetUrl(mServer.Url().c_str(), true);
      http.Send(kHttpNoCacheWrite);
      // Gone before the reply: the worker stops at its next callback.
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(WorkersEnded());
    EXPECT_EQ(Count(log, "HTTP request failed (POST): abandoned"), 1);
    mServer.SetDelay(0);
  }
}

// A reply of more rows than asked for keeps the rows asked for; the player's row past them is
// not the player's row.
TEST_F(UntrustedScores, AScoreReplyKeepsOnlyTheRowsAskedFor) {
  std::string reply = "<hiscore><scores>";
  for (int i = 1; i <= 600; ++i)
    reply += "<score rank=\"" + std::to_string(i) + "\" score=\"" + std::to_string(10000 - i) + "\" name=\"p" +
             std::to_string(i) + "\"" + (i == 550 ? " account=\"true\"" : "") + "/>";
  reply += "</scores></hiscore>";
  std::vector<THiscoreRow> rows;
  int playerRow = 0;
  TString message;
  TLogCapture log;
  ASSERT_TRUE(ParseHiscoreScores(reply.c_str(), false, rows, playerRow, message, 500));
  ASSERT_EQ(rows.size(), 500u);
  EXPECT_STREQ(rows[499].name.CStr(), "p500");
  EXPECT_EQ(playerRow, -1);
  EXPECT_TRUE(log.Contains("HiScores: the reply holds more than the 500 rows asked for; the rest is ignored"));

  mServer.SetReply(reply);
  auto client = ClientOf(mServer);
  client->RequestScores(-1);
  ASSERT_EQ(WaitFor(*client), TQvHiscores::kStatusDone);
  EXPECT_EQ(client->GetScoreCount(false), 500);
}

// Medal names and a row's saved server data come from files the player can edit: what is sent
// is a well-formed document whose values read back as they were.
TEST_F(UntrustedScores, MedalsAndSavedServerDataAreWrittenEscaped) {
  mServer.AddAccount("ann42", "pw");
  auto client = ClientOf(mServer);
  client->AddLocalScore(500, true, "d");
  const char* evilMedal = "m\"/><medal name=\"forged";
  client->AddMedal(evilMedal, 0, "");
  THiscoreRow& row = client->GetStore().FindTable("game_story")->rows[0];
  row.serverData = "<extra a=\"1&amp;2\">t</extra></score><injected/>";
  ASSERT_TRUE(client->Submit("ann42", "pw", false, -1));
  ASSERT_EQ(WaitFor(*client), TQvHiscores::kStatusDone);
  std::string document = Decipher(mServer.Requests().at(0).Field("score"));

  TXmlNode root;
  ASSERT_TRUE(root.Parse(document.c_str()));
  TXmlNode* score = root.FindChild("score");
  ASSERT_NE(score, nullptr);
  EXPECT_EQ(root.FindChild("injected"), nullptr);
  std::vector<std::string> children;
  TString name;
  TXmlNode* child = nullptr;
  score->BeginChildren();
  while (score->NextChild(name, child)) children.push_back(name.CStr());
  // The saved data's elements up to its stray closing tag (which ends it), then the one medal.
  EXPECT_EQ(children, (std::vector<std::string>{"extra", "medal"}));
  EXPECT_STREQ(score->FindChild("extra")->GetAttribute("a").CStr(), "1&2");
  EXPECT_STREQ(score->FindChild("medal")->GetAttribute("name").CStr(), evilMedal);

  // Saved data that doesn't parse is left out with a log line; the submission still goes.
  row.serverData = "<open";
  TLogCapture log;
  ASSERT_TRUE(client->Submit("ann42", "pw", false, TQvHiscores::kSubmitScore));
  ASSERT_EQ(WaitFor(*client), TQvHiscores::kStatusDone);
  EXPECT_TRUE(log.Contains("HiScores: a row's saved server data is not well-formed and is left out"));
  TXmlNode again;
  ASSERT_TRUE(again.Parse(Decipher(mServer.Requests().at(1).Field("score")).c_str()));
  ASSERT_NE(again.FindChild("score"), nullptr);
  EXPECT_FALSE(again.FindChild("score")->HasChildren());
}

// The program's exit stops the requests running then, without waiting for their replies; a
// request sent after the stop runs as usual.
TEST_F(UntrustedScores, StoppingTheWorkersAbandonsOnlyTheRequestsRunningThen) {
  constexpr int kDelayMs = 8000;
  mServer.SetDelay(kDelayMs);
  TSimpleHttp http;
  http.SetUrl(mServer.Url().c_str(), true);
  http.Send(kHttpNoCacheWrite);
  Clock::time_point end = Clock::now() + std::chrono::seconds(5);
  while (mServer.Requests().empty() && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  ASSERT_EQ(mServer.Requests().size(), 1u);
  ASSERT_EQ(SimpleHttpLiveWorkers(), 1);
  TLogCapture log;
  Clock::time_point start = Clock::now();
  SimpleHttpStopWorkers();
  EXPECT_EQ(SimpleHttpLiveWorkers(), 0);
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(kDelayMs));
  EXPECT_EQ(http.GetStatus(), THttpClient::kFailed);
  EXPECT_EQ(Count(log, "HTTP request failed (POST): abandoned"), 1);

  mServer.SetDelay(0);
  http.SetUrl(mServer.Url().c_str(), true);
  http.AddParam("action", "tables");
  http.Send(kHttpNoCacheWrite);
  EXPECT_EQ(WaitFor(http), THttpClient::kDone);
  ASSERT_NE(http.GetData(), nullptr);
  EXPECT_NE(std::string(http.GetData()).find("<tables>"), std::string::npos) << http.GetData();
  EXPECT_EQ(Count(log, "abandoned"), 1);
}

}  // namespace
