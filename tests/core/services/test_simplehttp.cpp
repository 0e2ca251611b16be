// ctest-labels: unit http
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/platform/enginecontext.h"
#include "core/platform/file.h"
#include "core/platform/log.h"
#include "core/platform/testseams.h"
#include "core/services/simplehttp.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// A one-thread HTTP server on 127.0.0.1 at an ephemeral port. It answers at most `count`
// connections with the same reply and stops by itself after a few seconds at the latest.
// A held reply sends its first part and keeps the connection open until the client leaves.
class TTestServer {
 public:
  explicit TTestServer(std::string reply, int count = 1, bool hold = false)
      : mReply(std::move(reply)), mHold(hold) {
    mListen = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(mListen, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(mListen, reinterpret_cast<sockaddr*>(&addr), &len);
    mPort = ntohs(addr.sin_port);
    listen(mListen, 4);
    mThread = std::thread([this, count] { Serve(count); });
  }
  ~TTestServer() {
    mStop = true;
    mThread.join();
    close(mListen);
  }

  std::string Url(const char* path = "/x") const { return "http://127.0.0.1:" + std::to_string(mPort) + path; }
  std::vector<std::string> Requests() {
    std::lock_guard<std::mutex> lock(mMutex);
    return mRequests;
  }
  bool ClientLeft() const { return mClientLeft; }
  // A held connection was closed by the server (stopped or out of time), not by the client.
  bool HoldEnded() const { return mHoldEnded; }

 private:
  bool Wait(int fd, Clock::time_point end) {
    pollfd p{fd, POLLIN, 0};
    while (!mStop && Clock::now() < end)
      if (poll(&p, 1, 20) > 0) return true;
    return false;
  }

  void Serve(int count) {
    Clock::time_point end = Clock::now() + std::chrono::seconds(5);
    for (int i = 0; i < count && Wait(mListen, end); ++i) {
      int fd = accept(mListen, nullptr, nullptr);
      if (fd < 0) break;
      std::string request = ReadRequest(fd, end);
      {
        std::lock_guard<std::mutex> lock(mMutex);
        mRequests.push_back(request);
      }
      send(fd, mReply.data(), mReply.size(), MSG_NOSIGNAL);
      if (mHold) {
        char c;
        while (Wait(fd, end))
          if (recv(fd, &c, 1, 0) <= 0) {
            mClientLeft = true;
            break;
          }
        if (!mClientLeft) mHoldEnded = true;
      }
      close(fd);
    }
  }

  std::string ReadRequest(int fd, Clock::time_point end) {
    std::string text;
    char chunk[4096];
    while (Wait(fd, end)) {
      ssize_t n = recv(fd, chunk, sizeof chunk, 0);
      if (n <= 0) break;
      text.append(chunk, size_t(n));
      size_t head = text.find("\r\n\r\n");
      if (head == std::string::npos) continue;
      size_t length = 0;
      size_t at = text.find("Content-Length: ");
      if (at != std::string::npos && at < head) length = std::stoul(text.substr(at + 16));
      if (text.size() >= head + 4 + length) break;
    }
    return text;
  }

  std::string mReply;
  bool mHold;
  int mListen = -1;
  int mPort = 0;
  std::thread mThread;
  std::atomic<bool> mStop{false};
  std::atomic<bool> mClientLeft{false};
  std::atomic<bool> mHoldEnded{false};
  std::mutex mMutex;
  std::vector<std::string> mRequests;
};

std::string Reply(const std::string& body) {
  return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

// Polls until the request has ended (bounded).
int Finish(THttpClient& http) {
  Clock::time_point end = Clock::now() + std::chrono::seconds(8);
  while (http.GetStatus() == THttpClient::kRunning && Clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  return http.GetStatus();
}

bool WorkersEnded() {
  Clock::time_point end = Clock::now() + std::chrono::seconds(8);
  while (SimpleHttpLiveWorkers() > 0 && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  return SimpleHttpLiveWorkers() == 0;
}

std::string Body(const std::string& request) { return request.substr(request.find("\r\n\r\n") + 4); }
std::string FirstLine(const std::string& request) { return request.substr(0, request.find("\r\n")); }

class SimpleHttp : public testing::Test {
 protected:
  void SetUp() override {
    mRoot = fs::path(std::getenv("HOME")) / "http";
    fs::remove_all(mRoot);
    fs::create_directories(mRoot / "user");
    fs::create_directories(mRoot / "common");
    SetDataFolders(TString((mRoot / "user").c_str()), TString((mRoot / "common").c_str()),
                   TString((mRoot / "common").c_str()));
    InitFileSystem();
  }
  void TearDown() override { EXPECT_TRUE(WorkersEnded()); }
  fs::path mRoot;
};

TEST(UrlEncode, ReplacesReservedCharactersControlAndHighBytes) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {" \"#$%&+,/:;<=>?@[\\]^`{|}",
       "%20%22%23%24%25%26%2B%2C%2F%3A%3B%3C%3D%3E%3F%40%5B%5C%5D%5E%60%7B%7C%7D"},
      {"a b&c=d/e", "a%20b%26c%3Dd%2Fe"},
      {"QUJD+/x=", "QUJD%2B%2Fx%3D"},
      {"Az09-._~!*'()", "Az09-._~!*'()"},
      // Control bytes and bytes from 0x80 up are encoded too: a CR LF can't end the request line.
      {"a\r\nHost: x", "a%0D%0AHost%3A%20x"},
      {"\t\x01\x1f\x7f", "%09%01%1F%7F"},
      {"Zo\xc3\xab \xe2\x82\xac\xff", "Zo%C3%AB%20%E2%82%AC%FF"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_STREQ(UrlEncode(c.in).CStr(), c.out) << c.in;
}

TEST(GuidText, FourLittleEndianWordsInLowerCaseHex) {
  uint8_t guid[16];
  for (int i = 0; i < 16; ++i) guid[i] = uint8_t(i == 15 ? 0xAB : i);
  EXPECT_STREQ(GuidToString(guid).CStr(), "03020100070605040b0a0908ab0e0d0c");
  TString a = CreateGuidString(), b = CreateGuidString();
  EXPECT_EQ(a.Length(), 32);
  EXPECT_EQ(std::string(a.CStr()).find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(a, b);
}

TEST_F(SimpleHttp, NoRequestAnswersFailed) {
  TSimpleHttp http;
  EXPECT_EQ(http.GetStatus(), THttpClient::kFailed);
  http.SetUrl("http://127.0.0.1:1/", false);
  EXPECT_EQ(http.GetStatus(), THttpClient::kFailed);
  EXPECT_EQ(http.GetData(), nullptr);
}

// Fields go to the URL of a GET and to the form body of a POST, values encoded as sent.
TEST_F(SimpleHttp, FieldsArriveAsSent) {
  struct Case {
    bool post;
    const char* line;
    const char* body;
  } cases[] = {
      {false, "GET /x?a=1&b=2&v=a%20b%26c%3Dd%2Fe&n=-7 HTTP/1.1", ""},
      {true, "POST /x HTTP/1.1", "a=1&b=2&v=a%20b%26c%3Dd%2Fe&n=-7"},
  };
  for (const Case& c : cases) {
    TTestServer server(Reply("ok"));
    TSimpleHttp http;
    http.SetUrl(server.Url().c_str(), c.post);
    http.AddParam("a", "1");
    http.AddParam("b", "2");
    http.AddParam("v", "a b&c=d/e");
    http.AddParam("n", -7);
    http.Send(1);
    ASSERT_EQ(Finish(http), THttpClient::kDone);
    EXPECT_STREQ(http.GetData(), "ok");
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(FirstLine(requests[0]), c.line);
    EXPECT_EQ(Body(requests[0]), c.body);
    EXPECT_NE(requests[0].find("User-Agent: qvlib\r\n"), std::string::npos);
    EXPECT_EQ(requests[0].find("Content-Type: application/x-www-form-urlencoded\r\n") != std::string::npos, c.post);
  }
}

TEST_F(SimpleHttp, ReceivesIntoMemoryAndIntoAUserFile) {
  std::string body(100000, 'x');
  for (size_t i = 0; i < body.size(); i += 7) body[i] = char('a' + i % 26);
  TTestServer server(Reply(body), 3);
  TSimpleHttp http;
  http.SetUrl(server.Url().c_str(), false);
  http.Send(1);
  ASSERT_EQ(Finish(http), THttpClient::kDone);
  EXPECT_EQ(std::string(http.GetData()), body);

  http.SetUrl(server.Url().c_str(), false, "user:down/reply.bin");
  http.Send(1);
  ASSERT_EQ(Finish(http), THttpClient::kDone);
  EXPECT_EQ(http.GetData(), nullptr);  // the reply went to the file
  std::ifstream in(mRoot / "user/down/reply.bin", std::ios::binary);
  std::stringstream got;
  got << in.rdbuf();
  EXPECT_EQ(got.str(), body);

  // Sending again releases the finished request and starts a fresh one.
  http.SetUrl(server.Url().c_str(), true);
  http.Send(1);
  ASSERT_EQ(Finish(http), THttpClient::kDone);
  EXPECT_EQ(std::string(http.GetData()), body);
}

TEST_F(SimpleHttp, UnopenableOutputFileGivesStatus3) {
  std::ofstream(mRoot / "user/blocker") << "a file, not a folder";
  TTestServer server(Reply("data"));
  TSimpleHttp http;
  http.SetUrl(server.Url().c_str(), false, "user:blocker/reply.bin");
  http.Send(1);
  EXPECT_EQ(Finish(http), THttpClient::kFileNotOpened);
  EXPECT_EQ(http.GetData(), nullptr);
}

TEST_F(SimpleHttp, FailuresGiveStatus2) {
  // A port nobody listens on: bound, then closed.
  int probe = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(probe, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  getsockname(probe, reinterpret_cast<sockaddr*>(&addr), &len);
  close(probe);
  std::string refused = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/";

  struct Case {
    std::string url;
    bool post;
    const char* log;  // expected log line start, or null
  } cases[] = {
      {refused, false, "Error creating connection (InternetOpenUrl) "},
      {refused, true, "Error creating connection (POST) "},
      {"ftp://127.0.0.1/file", false, nullptr},
      {"file:///etc/hostname", false, nullptr},
  };
  for (const Case& c : cases) {
    TLogCapture log;
    TSimpleHttp http;
    http.SetUrl(c.url.c_str(), c.post);
    http.Send(1);
    EXPECT_EQ(Finish(http), THttpClient::kFailed) << c.url;
    EXPECT_EQ(http.GetData(), nullptr);
    if (c.log) {
      ASSERT_FALSE(log.Lines().empty()) << c.url;
      EXPECT_EQ(log.Lines().back().rfind(c.log, 0), 0u) << log.Lines().back();
    }
  }
}

TEST_F(SimpleHttp, ReplyOverTheSizeCapFails) {
  std::string body(5000, 'z');
  const std::string replies[] = {
      Reply(body),                                                   // announced length
      "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + body,        // length unknown
  };
  for (const std::string& reply : replies) {
    for (const char* output : {"", "user:big.bin"}) {
      TTestServer server(reply);
      TSimpleHttp http;
      http.SetMaxReplyBytes(4096);
      http.SetUrl(server.Url().c_str(), false, output);
      http.Send(1);
      EXPECT_EQ(Finish(http), THttpClient::kFailed) << output;
    }
  }
}

TEST_F(SimpleHttp, DestroyingTheClientReleasesARunningRequest) {
  // Headers and a first part arrive, the rest never does.
  TTestServer server("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\npartial", 1, true);
  auto http = std::make_unique<TSimpleHttp>();
  http->SetUrl(server.Url().c_str(), false);
  http->Send(1);
  Clock::time_point end = Clock::now() + std::chrono::seconds(5);
  while (server.Requests().empty() && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  ASSERT_EQ(http->GetStatus(), THttpClient::kRunning);
  http.reset();
  // Waiting for the rest of the body would last until the server gives up the connection.
  EXPECT_FALSE(server.HoldEnded());
  EXPECT_TRUE(WorkersEnded());
  end = Clock::now() + std::chrono::seconds(5);
  while (!server.ClientLeft() && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_TRUE(server.ClientLeft());
}

// Threads of the process now.
int ThreadCount() {
  int n = 0;
  for (const auto& entry : fs::directory_iterator("/proc/self/task")) n += entry.is_directory() ? 1 : 0;
  return n;
}

// A context that ends while its request waits on a server that never answers stops the request and
// joins its worker before its own parts go, though the request's owner outlives it; a request of
// the next context runs.
TEST_F(SimpleHttp, TheEndOfAContextEndsItsWorkersAndTheNextContextStillSends) {
  TTestServer silent("", 2, true);  // accepts, reads, never answers; a second connection keeps it serving
  auto http = std::make_unique<TSimpleHttp>();
  const int threads = ThreadCount();
  {
    TEngineContextScope engine;
    http->SetUrl(silent.Url().c_str(), true);
    http->AddParam("a", "b");
    http->Send(1);
    Clock::time_point end = Clock::now() + std::chrono::seconds(5);
    while (silent.Requests().empty() && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_EQ(silent.Requests().size(), 1u);
    ASSERT_EQ(http->GetStatus(), THttpClient::kRunning);
    ASSERT_EQ(SimpleHttpLiveWorkers(), 1);
  }
  // Nothing of the worker runs any more: its connection is closed and its thread gone.
  EXPECT_EQ(http->GetStatus(), THttpClient::kFailed);
  EXPECT_EQ(ThreadCount(), threads);
  EXPECT_FALSE(silent.HoldEnded());
  Clock::time_point end = Clock::now() + std::chrono::seconds(5);
  while (!silent.ClientLeft() && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_TRUE(silent.ClientLeft());
  http.reset();

  TTestServer server(Reply("next"));
  TEngineContextScope next;
  TSimpleHttp again;
  again.SetUrl(server.Url().c_str(), false);
  again.Send(1);
  ASSERT_EQ(Finish(again), THttpClient::kDone);
  EXPECT_STREQ(again.GetData(), "next");
  EXPECT_TRUE(WorkersEnded());
}

TEST_F(SimpleHttp, IsThePlatformsHttpClient) {
  TTestServer server(Reply("thanks"));
  std::unique_ptr<THttpClient> http(CreateSimpleHttp());
  http->SetUrl(server.Url("/servlet/exitStats").c_str(), true, TString());
  http->AddParam("game_data", "x=1&y=2");
  http->Send(false);
  ASSERT_EQ(Finish(*http), THttpClient::kDone);
  auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(FirstLine(requests[0]), "POST /servlet/exitStats HTTP/1.1");
  EXPECT_EQ(Body(requests[0]), "game_data=x%3D1%26y%3D2");
}

// A name lookup that holds until the test opens it: a resolver that never answers.
struct TLookupGate {
  std::mutex mutex;
  std::condition_variable changed;
  bool entered = false;
  bool open = false;
};
TLookupGate gLookup;

void HeldLookup() {
  std::unique_lock<std::mutex> lock(gLookup.mutex);
  gLookup.entered = true;
  gLookup.changed.notify_all();
  gLookup.changed.wait(lock, [] { return gLookup.open; });
}

// A stop gives up on a worker held in its name lookup after its wait and leaves it behind; the
// worker then ends by itself and touches nothing of the engine: no line of its end reaches any
// log. The context is ended on a thread of its own, so that a stop that never returns fails the
// test instead of holding it.
TEST_F(SimpleHttp, AWorkerHeldInItsNameLookupIsLeftBehindAndTouchesNothingAfter) {
  {
    std::lock_guard<std::mutex> lock(gLookup.mutex);
    gLookup.entered = gLookup.open = false;
  }
  TLogCapture outer;
  auto http = std::make_unique<TSimpleHttp>();
  std::atomic<bool> stopped{false};
  bool entered = false;
  int liveAfterStop = -1;
  std::vector<std::string> innerLines;
  std::thread owner([&] {
    TEngineContextScope engine;
    TTestSeamsScope seams;
    seams->httpNameLookup = &HeldLookup;
    TLogCapture capture;
    http->SetUrl("http://scores.lookup.test/x", false);
    http->Send(1);
    {
      std::unique_lock<std::mutex> lock(gLookup.mutex);
      entered = gLookup.changed.wait_for(lock, std::chrono::seconds(10), [] { return gLookup.entered; });
    }
    SimpleHttpStopWorkers();
    stopped = true;
    liveAfterStop = SimpleHttpLiveWorkers();
    innerLines = capture.Lines();
  });
  Clock::time_point end = Clock::now() + std::chrono::seconds(60);
  while (!stopped && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_TRUE(stopped) << "the stop still waits for the worker held in its name lookup";
  {
    std::lock_guard<std::mutex> lock(gLookup.mutex);
    gLookup.open = true;
  }
  gLookup.changed.notify_all();
  owner.join();
  EXPECT_TRUE(entered);
  EXPECT_EQ(liveAfterStop, 0);
  ASSERT_EQ(innerLines.size(), 1u);
  EXPECT_EQ(innerLines[0], "HTTP request still running 3000 ms after it was stopped: left to end on its own");

  // The lookup answers after all: the worker ends without a line, its context long gone.
  EXPECT_EQ(Finish(*http), THttpClient::kFailed);
  EXPECT_EQ(outer.Lines(), std::vector<std::string>());
}

}  // namespace
