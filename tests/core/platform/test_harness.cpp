// ctest-labels: unit platform
#include "core/platform/programfolder.h"
#include "core/platform/testharness.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

namespace {

// One program folder to try, with the window and the command line expected after the hook has run.
struct TCase {
  const char* folder;
  uintptr_t window;
  const char* commandLine;
};

TEST(TestHarness, LoadedOnlyFromTheProgramFolder) {
  // The program folder is shared by the whole process, so it is put back at the end.
  TString saved = GetProgramFolder();
  const std::string original = "-a -b";
  const TCase cases[] = {
      {HARNESS_DIR, 0x1234, "--harnessed -x"},
      {HARNESS_NOHOOK_DIR, 0, "-a -b"},
      {HARNESS_EMPTY_DIR, 0, "-a -b"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.folder);
    SetProgramFolder(c.folder);
    // The hook gets the pointer's address and may redirect it, so each case starts afresh.
    const char* commandLine = original.c_str();
    EXPECT_EQ(RunTestHook(&commandLine), c.window);
    EXPECT_STREQ(commandLine, c.commandLine);
  }

  // A module in the current folder is not the program's.
  ASSERT_EQ(chdir(HARNESS_DIR), 0);
  SetProgramFolder(HARNESS_EMPTY_DIR);
  const char* commandLine = original.c_str();
  EXPECT_EQ(RunTestHook(&commandLine), 0u);
  // Compares pointers, not texts: without a hook the caller's pointer must be untouched.
  EXPECT_EQ(commandLine, original.c_str());
  SetProgramFolder(saved);
}

}  // namespace
