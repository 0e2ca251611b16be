// ctest-labels: unit untrusted metrics
// The exit statistics: "metrics.txt" goes in pieces of at most 64 KiB cut at line ends, only
// what was delivered is removed, and while posts fail the file keeps at most its last 1 MiB.
#include <gtest/gtest.h>

#include <string>

#include "core/platform/config.h"
#include "core/platform/file.h"
#include "core/platform/log.h"
#include "core/platform/platform.h"
#include "core/platform/platformservices.h"
#include "core/services/simplehttp.h"
#include "tests/core/platform/filetest.h"
#include "tests/core/services/scoreserver.h"

namespace {

namespace fs = std::filesystem;

class UntrustedMetrics : public testing::Test {
 protected:
  void SetUp() override {
    ClearFileSystem();
    SetDataFolders(mTemp.Path().c_str(), "", "");
    InitFileSystem();
    mFactories = GetPlatformFactories();
    TPlatformFactories withHttp = mFactories;
    withHttp.httpClient = &CreateSimpleHttp;
    SetPlatformFactories(withHttp);
    SetConfig("qvgamehandle", "game");
  }
  void TearDown() override {
    SetPlatformFactories(mFactories);
    ClearConfig();
    ClearFileSystem();
    SetDataFolders("", "", "");
  }
  fs::path File() const { return mTemp.Path() / "metrics.txt"; }
  // Lines "line N,<padding>\r\n" from first up to a total of at least bytes.
  static std::string Lines(size_t bytes, int first = 0) {
    std::string text;
    for (int i = first; text.size() < bytes; ++i) text += "line " + std::to_string(i) + "," + std::string(90, 'x') + "\r\n";
    return text;
  }

  filetest::TempFolder mTemp{"untrustedmetrics"};
  TPlatformFactories mFactories;
};

TEST_F(UntrustedMetrics, TheWholeFileGoesInPiecesCutAtLineEnds) {
  scoretest::TScoreServer server("key");
  SetConfig("site", TString::Format("http://127.0.0.1:%d", server.Port()));
  const std::string text = Lines(150 * 1024);
  filetest::WriteFile(File(), text);
  PostExitStats();
  EXPECT_FALSE(fs::exists(File()));
  std::vector<scoretest::TRequestRecord> posts = server.Requests();
  ASSERT_EQ(posts.size(), 3u);
  std::string joined;
  for (const auto& post : posts) {
    const std::string piece = post.Field("game_data");
    EXPECT_LE(piece.size(), 65536u);
    EXPECT_EQ(piece.substr(piece.size() - 2), "\r\n");
    EXPECT_EQ(piece.substr(0, 5), "line ");
    joined += piece;
  }
  EXPECT_EQ(joined, text);
}

TEST_F(UntrustedMetrics, WhileNothingIsDeliveredTheFileKeepsItsLastMegabyte) {
  // Nothing listens there: every post is refused at once.
  SetConfig("site", "http://127.0.0.1:1");
  const std::string text = Lines(1536 * 1024);
  filetest::WriteFile(File(), text);
  TLogCapture log;
  PostExitStats();
  ASSERT_TRUE(fs::exists(File()));
  std::string kept = filetest::ReadDisk(File());
  EXPECT_LE(kept.size(), size_t(kMetricsFileMaxBytes));
  EXPECT_GT(kept.size(), size_t(kMetricsFileMaxBytes) - 200);  // less at most the line it cut
  EXPECT_EQ(kept.substr(0, 5), "line ");
  EXPECT_EQ(text.substr(text.size() - kept.size()), kept);
  EXPECT_TRUE(log.Contains("Exit statistics: the file is over 1048576 bytes; the oldest lines are dropped"));

  // A small file that can't be delivered stays as it is.
  filetest::WriteFile(File(), "one\r\n");
  PostExitStats();
  EXPECT_EQ(filetest::ReadDisk(File()), "one\r\n");
}

}  // namespace
