// ctest-labels: unit log
#include "core/platform/log.h"
#include "tests/core/platform/filetest.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Log writes this text when it wraps, and the wrap test compares it byte for byte and uses its
// length to find the first line behind it, so each newline and blank counts.
const std::string kBanner = "\n\n\n\n ****************** LOG WRAP AROUND ******************\n\n\n\n";

// "Www Mmm dd hh:mm:ss yyyy: message\n", the day padded with a blank.
bool IsLogLine(const std::string& line, const std::string& message) {
  // The pattern is 26 characters long: 24 for the date and time, then a colon and a blank. The
  // wrap test skips the same 26 characters to reach a message.
  const std::string shape = "Aaa Aaa _9 99:99:99 9999: ";
  // The size test comes first, so back() is never called on an empty line and the loop below stays
  // inside the string.
  if (line.size() != shape.size() + message.size() + 1 || line.back() != '\n') return false;
  for (size_t i = 0; i < shape.size(); ++i) {
    // The ctype functions are undefined for negative values, which a plain char can hold, hence
    // the cast.
    unsigned char c = static_cast<unsigned char>(line[i]);
    bool ok = shape[i] == 'A'   ? isupper(c) != 0
              : shape[i] == 'a' ? islower(c) != 0
              : shape[i] == '9' ? isdigit(c) != 0
              : shape[i] == '_' ? (c == ' ' || isdigit(c) != 0)
                                : c == static_cast<unsigned char>(shape[i]);
    if (!ok) return false;
  }
  return line.compare(shape.size(), message.size(), message) == 0;
}

bool Exists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

// Points the log into a temporary folder. mRoot, mFolder and mPath are built from mTemp and must
// stay declared after it. TearDown runs before these members are destroyed, so OpenLog(nullptr) is
// called while the folder object still lives.
class LogTest : public ::testing::Test {
 protected:
  void TearDown() override { OpenLog(nullptr); }

  filetest::TempFolder mTemp{"log"};
  const std::string mRoot = mTemp.Path().string();
  const std::string mFolder = mRoot + "/user";
  const std::string mPath = mFolder + "/logfile.txt";
};

TEST_F(LogTest, OpenCreatesFolderAndStartsAFreshFile) {
  ASSERT_EQ(mkdir(mFolder.c_str(), 0777), 0);
  std::ofstream(mPath) << "previous run\n";

  OpenLog(mFolder.c_str());
  EXPECT_STREQ(GetLogPath().CStr(), mPath.c_str());
  // The old file must be gone straight after OpenLog, and no new one may exist until something is
  // logged.
  EXPECT_FALSE(Exists(mPath));

  std::string other = mRoot + "/fresh";
  OpenLog(other.c_str());
  EXPECT_TRUE(Exists(other));
  Log("%d%% of %s", 50, "tests");
  Log("second");
  std::string text = filetest::ReadDisk(other + "/logfile.txt");
  // If no newline was written, npos + 1 wraps to 0, so the first part is empty and IsLogLine
  // rejects it instead of substr throwing.
  size_t split = text.find('\n') + 1;
  EXPECT_TRUE(IsLogLine(text.substr(0, split), "50% of tests")) << text;
  EXPECT_TRUE(IsLogLine(text.substr(split), "second")) << text;
}

TEST_F(LogTest, WrapKeepsTheFirst50KAndOverwritesBehindTheBanner) {
  OpenLog(mFolder.c_str());
  const std::string message(100, 'a');
  Log("%s", message.c_str());
  const size_t lineLength = filetest::ReadDisk(mPath).size();
  ASSERT_EQ(lineLength, 24 + 2 + message.size() + 1);

  // Write until the position has passed 102,400 bytes.
  size_t position = lineLength;
  // Each line takes 24 + 2 + 100 + 1 = 127 bytes, so the loop stops after 807 lines at position
  // 102,489, the first multiple of 127 above the limit.
  while (position <= 102400) {
    Log("%s", message.c_str());
    position += lineLength;
  }
  const std::string before = filetest::ReadDisk(mPath);
  ASSERT_EQ(before.size(), position);

  const std::string marker(100, 'z');
  // The first marker triggers the wrap; the second shows that writing then goes on behind the
  // first and does not wrap again.
  Log("%s", marker.c_str());
  Log("%s", marker.c_str());
  const std::string after = filetest::ReadDisk(mPath);

  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(after.compare(0, 51200, before, 0, 51200), 0);
  EXPECT_EQ(after.substr(51200, kBanner.size()), kBanner);
  size_t first = 51200 + kBanner.size();
  EXPECT_EQ(after.substr(first + 26, marker.size()), marker);
  // The next line follows directly; older text stays behind it.
  size_t second = first + lineLength;
  EXPECT_EQ(after.substr(second + 26, marker.size()), marker);
  size_t rest = second + lineLength;
  EXPECT_EQ(after.compare(rest, std::string::npos, before, rest, std::string::npos), 0);
  // Searching from 51201 skips the banner at 51200, so any match would be a second one.
  EXPECT_EQ(after.find(kBanner, 51201), std::string::npos);
}

TEST_F(LogTest, HostedOutsideContainerModeWritesNothing) {
  // The capture has to receive the message even though no file is written.
  TLogCapture capture;
  OpenLog(mFolder.c_str(), true, false);
  EXPECT_STREQ(GetLogPath().CStr(), "");
  Log("hosted line");
  EXPECT_FALSE(Exists(mPath));
  EXPECT_TRUE(capture.Contains("hosted line"));

  OpenLog(mFolder.c_str(), true, true);
  Log("container line");
  EXPECT_NE(filetest::ReadDisk(mPath).find(": container line\n"), std::string::npos);
}

TEST_F(LogTest, UnopenableLogIsSkippedSilently) {
  // Two folder levels are missing here, and OpenLog is expected not to create them; Log must then
  // return without a file.
  std::string deep = mRoot + "/missing/deeper";
  OpenLog(deep.c_str());
  Log("nowhere");
  EXPECT_FALSE(Exists(deep));
}

TEST(Log, CaptureSeesMessagesWithoutTimeStamp) {
  // While inner lives it alone receives the messages; once it is destroyed they go to outer again,
  // which therefore ends with two lines.
  TLogCapture outer;
  Log("before open %s", "works");
  {
    TLogCapture inner;
    Log("inner %d", 1);
    ASSERT_EQ(inner.Lines().size(), 1u);
    EXPECT_EQ(inner.Lines()[0], "inner 1");
  }
  // The long text would come back cut short if formatting stopped at a smaller fixed buffer.
  const std::string big(5000, 'q');
  Log("%s!", big.c_str());
  ASSERT_EQ(outer.Lines().size(), 2u);
  EXPECT_EQ(outer.Lines()[0], "before open works");
  EXPECT_EQ(outer.Lines()[1], big + "!");
  EXPECT_FALSE(outer.Contains("inner"));
  outer.Clear();
  EXPECT_TRUE(outer.Lines().empty());
}

TEST(Memory, InUseFollowsTouchedPagesAndPeakKeepsTheMost) {
  constexpr size_t kBytes = 64 << 20;
  const int before = GetMemoryInUse();
  ASSERT_GT(before, 0);
  void* block = mmap(nullptr, kBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(block, MAP_FAILED);
  // Anonymous pages take up no memory until they are written, so without this memset the use would
  // hardly rise.
  std::memset(block, 1, kBytes);
  const int touched = GetMemoryInUse();
  EXPECT_GE(touched, before + int(kBytes) - (4 << 20));
  EXPECT_GE(GetPeakMemoryInUse(), touched);
  munmap(block, kBytes);
  // The kernel's counters are approximate by a few pages per CPU.
  EXPECT_LE(GetMemoryInUse(), touched - int(kBytes) + (4 << 20));
  EXPECT_GE(GetPeakMemoryInUse(), touched - (4 << 20));
}

}  // namespace

// The sound and HTTP threads log too: lines from several threads never overwrite each other.
TEST_F(LogTest, LinesFromSeveralThreadsAreAllKept) {
  OpenLog(mFolder.c_str());
  constexpr int kThreads = 4;
  constexpr int kLines = 100;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t] {
      // t is captured by value because the loop changes it while the threads run.
      for (int i = 0; i < kLines; ++i) Log("thread %d line %03d", t, i);
    });
  for (std::thread& thread : threads) thread.join();

  std::ifstream in(mPath);
  std::string line;
  int count = 0;
  while (std::getline(in, line)) {
    EXPECT_NE(line.find(": thread "), std::string::npos) << line;
    ++count;
  }
  // A line that was overwritten or lost its newline would bring the count below 4 * 100 = 400.
  EXPECT_EQ(count, kThreads * kLines);
}
