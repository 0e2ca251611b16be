// ctest-labels: unit platform
#include "core/platform/singleinstance.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

// These tests check the single-instance guard at two levels. The first two call its methods
// directly, for the name built from path and user and for the count of refused holders. The others
// run copies of a probe program as real processes, talking to them through pipes: a line such as
// "ready" on the output shows how far a copy has come, and closing its input ends it. Tests wait
// for that line before starting a rival copy, so the order of events does not depend on timing.
extern char** environ;

namespace {

// A copy of the probe program running with piped input and output.
class TProbe {
 public:
  // The command line is passed as one argument, so "x -wnd=1f" reaches the probe unsplit, and an
  // empty one still arrives as an empty argument.
  TProbe(const std::string& program, const std::string& commandLine) {
    int in[2], out[2];
    // Close-on-exec keeps these pipe ends out of probes started later. If a second probe inherited
    // the write end of the first one's input, closing it here would not end that input. The dup2
    // copies made for the child lose the flag and stay open.
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    std::vector<char*> argv = {const_cast<char*>(program.c_str()), const_cast<char*>(commandLine.c_str()),
                               nullptr};
    if (posix_spawn(&mPid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) mPid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    // With this end still open here, the output would never reach its end after the probe exits,
    // and ReadLine would wait for its timeout instead.
    close(out[1]);
    mInput = in[1];
    mOutput = out[0];
  }

  ~TProbe() {
    // A probe that ends by itself is reaped here and mPid becomes -1, so the kill below reaches
    // only one that is still running after the timeout.
    Finish();
    if (mPid > 0) {
      kill(mPid, SIGKILL);
      waitpid(mPid, nullptr, 0);
    }
    if (mOutput >= 0) close(mOutput);
  }

  // The next output line, or "" after the timeout or at the end of the output.
  std::string ReadLine(int timeoutMs = 20000) {
    // Reading one byte at a time leaves later lines in the pipe for the next call. The timeout
    // starts again for each byte, and an unfinished last line is dropped.
    std::string line;
    for (;;) {
      pollfd readable{mOutput, POLLIN, 0};
      if (poll(&readable, 1, timeoutMs) <= 0) return "";
      char c;
      if (read(mOutput, &c, 1) != 1) return "";
      if (c == '\n') return line;
      line += c;
    }
  }

  // Closes the input (the probe then ends) and returns the exit code, -1 after a timeout.
  int Finish(int timeoutMs = 20000) {
    if (mInput >= 0) close(mInput);
    mInput = -1;
    if (mPid <= 0) return mExitCode;
    // Polls every 10 ms, up to 2000 times by default. On a timeout mPid stays set, so the
    // destructor can still kill the process.
    for (int waited = 0; waited < timeoutMs; waited += 10) {
      int status = 0;
      if (waitpid(mPid, &status, WNOHANG) == mPid) {
        mPid = -1;
        // A signal gives 128 plus its number, so death by SIGKILL (9) reads as 137. The code is
        // kept because a reaped process can't be waited for twice.
        mExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return mExitCode;
      }
      usleep(10000);
    }
    return -1;
  }

  void Kill() {
    if (mPid <= 0) return;
    kill(mPid, SIGKILL);
    // Waits until the process is really gone, so a copy started next can't meet it still alive.
    // mExitCode is left alone, and a later Finish returns -1.
    waitpid(mPid, nullptr, 0);
    mPid = -1;
  }

 private:
  pid_t mPid = -1;
  int mInput = -1;
  int mOutput = -1;
  int mExitCode = -1;
};

TEST(SingleInstance, NameFromTheProgramPathAndUser) {
  // The letters are lowered, slashes and the colon dropped and the space kept, then the user
  // number and the suffix follow.
  EXPECT_STREQ(TSingleInstance::InstanceName("/Opt/My Game/Qv:x", 1000).CStr(), "optmy gameqvx_1000_MUTEX");
  EXPECT_EQ(TSingleInstance::InstanceName("/a/B/c"), TSingleInstance::InstanceName("/A/b/C"));
  EXPECT_NE(TSingleInstance::InstanceName("/a/b/c"), TSingleInstance::InstanceName("/a/b/d"));
  EXPECT_EQ(TSingleInstance::InstanceName("/a/b/c"), TSingleInstance::InstanceName("/a/b/c", getuid()));
  // Another user's copy of the same program is not this user's running copy.
  EXPECT_NE(TSingleInstance::InstanceName("/a/b/c", 1000), TSingleInstance::InstanceName("/a/b/c", 1001));

  // Both paths have 156 characters and differ only in the last, so a name merely cut to 107 would
  // be the same for both.
  std::string deep = "/" + std::string(150, 'd') + "/game";
  std::string other = "/" + std::string(150, 'd') + "/gamf";
  TString longName = TSingleInstance::InstanceName(deep.c_str(), 1000);
  EXPECT_LE(longName.Length(), 107);
  EXPECT_EQ(longName, TSingleInstance::InstanceName(deep.c_str(), 1000));
  EXPECT_NE(longName, TSingleInstance::InstanceName(other.c_str(), 1000));
  EXPECT_NE(longName, TSingleInstance::InstanceName(deep.c_str(), 1001));
}

TEST(SingleInstance, LaterHolderAsksTheFirstAndTheNameIsFreedOnRelease) {
  // The process number keeps test runs going on at the same time from sharing a name.
  TString name = TString::Format("lf_test_%d_instance", static_cast<int>(getpid()));
  TSingleInstance first, second, third;
  ASSERT_EQ(first.Acquire(name), TSingleInstance::kAcquired);
  EXPECT_EQ(first.TakeRequests(), 0);
  EXPECT_EQ(second.Acquire(name), TSingleInstance::kOtherRunning);
  EXPECT_EQ(third.Acquire(name), TSingleInstance::kOtherRunning);
  // Each refused Acquire left one request, so two are counted. Taking them resets the count to 0.
  EXPECT_EQ(first.TakeRequests(), 2);
  EXPECT_EQ(first.TakeRequests(), 0);
  first.Release();
  // An object that was refused before can try again once the holder has released the name.
  EXPECT_EQ(second.Acquire(name), TSingleInstance::kAcquired);
}

class SingleInstanceProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    char cwd[PATH_MAX];
    ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
    mRoot = std::string(cwd) + "/instances_" + std::to_string(getpid());
    // Clears what an earlier run with the same process number may have left, since copy_file fails
    // when its target exists.
    std::filesystem::remove_all(mRoot);
  }
  void TearDown() override { std::filesystem::remove_all(mRoot); }

  // A copy of the probe in its own folder.
  std::string Copy(const std::string& folder) {
    std::string dir = mRoot + "/" + folder;
    std::filesystem::create_directories(dir);
    std::string program = dir + "/probe";
    std::filesystem::copy_file(INSTANCE_PROBE, program);
    return program;
  }

  std::string mRoot;
};

TEST_F(SingleInstanceProcess, SecondCopyBringsTheFirstForwardAndEndsWithZero) {
  std::string program = Copy("a");
  TProbe first(program, "");
  // Only after this line is the first copy known to be up, so the second can't win the name.
  ASSERT_EQ(first.ReadLine(), "ready");

  TProbe second(program, "-x");
  EXPECT_EQ(second.Finish(), 0);
  // Finish has already seen the process end, so this meets the end of the output at once.
  EXPECT_EQ(second.ReadLine(), "") << "the second copy never ran";
  EXPECT_EQ(first.ReadLine(), "forward");

  // With either switch a copy runs beside the first, which is still alive because its input stays
  // open until the last line.
  for (const char* switches : {"--multiple", "x -wnd=1f"}) {
    TProbe multiple(program, switches);
    EXPECT_EQ(multiple.ReadLine(), "ready") << switches;
    EXPECT_EQ(multiple.Finish(), 0);
  }
  EXPECT_EQ(first.Finish(), 0);
}

TEST_F(SingleInstanceProcess, CopiesInDifferentFoldersRunSideBySide) {
  TProbe a(Copy("one"), "");
  TProbe b(Copy("two"), "");
  EXPECT_EQ(a.ReadLine(), "ready");
  EXPECT_EQ(b.ReadLine(), "ready");
  EXPECT_EQ(a.Finish(), 0);
  EXPECT_EQ(b.Finish(), 0);
}

TEST_F(SingleInstanceProcess, KilledFirstCopyLeavesNoLock) {
  std::string program = Copy("crash");
  TProbe first(program, "");
  ASSERT_EQ(first.ReadLine(), "ready");
  // SIGKILL lets the probe run no cleanup, so the next copy must be able to start without any
  // release by the first.
  first.Kill();
  TProbe next(program, "");
  EXPECT_EQ(next.ReadLine(), "ready");
  EXPECT_EQ(next.Finish(), 0);
}

}  // namespace
