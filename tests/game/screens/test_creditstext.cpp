// ctest-labels: unit frontend
#include "game/screens/creditstext.h"

#include <gtest/gtest.h>

#include <string>

#include "core/platform/file.h"
#include "core/platform/log.h"
#include "tests/core/platform/filetest.h"

namespace {

// Follows credits text from file lines to a scroll offset. AddCreditsLine and ReadCreditsFile fill
// three column texts, FinishCreditsColumns pads and doubles them, and CreditsOffset turns the time
// into pixels. Each source line adds one line break to all three columns, even where a column has
// no text, so that they stay level side by side.
const char kOrange[] = "ff7f00ff";

std::string S(const TString& text) { return text.CStr(); }

TEST(CreditsText, HeaderColourIsLowerCaseHexOfTruncatedChannels) {
  // The channels come out in the order red, green, blue, alpha. 0.5 x 255 = 127.5 is cut to 127
  // (7f), where rounding would give 80; below, 0.1 x 255 = 25.5 becomes 25 (19).
  EXPECT_EQ(S(CreditsHeaderColour(TColor(1, 0.5f, 0, 1))), kOrange);
  EXPECT_EQ(S(CreditsHeaderColour(TColor(0.1f, 1, 1, 0))), "19ffff00");
}

TEST(CreditsText, LinesGoToTheirColumns) {
  struct Case {
    const char* line;
    const char *left, *right, *centre;
  };
  // Only the first bar splits a line, so "b|c" stays whole on the right. A line without a bar goes
  // to the centre, its bracketed part coloured, and outer spaces and tabs are dropped.
  const Case cases[] = {
      {"Music | Ann Lee ", "Music\n", "Ann Lee\n", "\n"},
      {"a|b|c", "a\n", "b|c\n", "\n"},
      {"[Team]", "\n", "\n", "<font color='ff7f00ff'>Team</font>\n"},
      {"\t Thanks to [you] \t", "\n", "\n", "Thanks to <font color='ff7f00ff'>you</font>\n"},
      {"", "\n", "\n", "\n"},
      {"|", "\n", "\n", "\n"},
  };
  for (const Case& c : cases) {
    TCreditsColumns columns;
    AddCreditsLine(columns, c.line, kOrange);
    EXPECT_EQ(S(columns.left), c.left) << c.line;
    EXPECT_EQ(S(columns.right), c.right) << c.line;
    EXPECT_EQ(S(columns.centre), c.centre) << c.line;
  }
}

class CreditsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearFileSystem();
    SetDataFolders(mTemp.Path().c_str(), "", "");
  }
  void TearDown() override {
    ClearFileSystem();
    SetDataFolders("", "", "");
  }
  filetest::TempFolder mTemp{"credits"};
};

TEST_F(CreditsFile, ReadsEveryLineWhateverItsEnding) {
  // A CR LF pair, a lone LF and a lone CR each end one line, and the last line needs no ending.
  // The four lines give five breaks, because the columns open with an empty line.
  filetest::WriteFile(mTemp.Path() / "credits.txt", "[Art]\r\nPictures|Bo\nMusic|Cy\rlast line");
  TCreditsColumns columns = ReadCreditsFile("user:credits.txt", "ffffffff");
  EXPECT_EQ(S(columns.left), "\n\nPictures\nMusic\n\n");
  EXPECT_EQ(S(columns.right), "\n\nBo\nCy\n\n");
  EXPECT_EQ(S(columns.centre), "\n<font color='ffffffff'>Art</font>\n\n\nlast line\n");
}

TEST_F(CreditsFile, AMissingFileGivesEmptyCreditsAndALogLine) {
  // The capture has to exist before the read to catch its log line.
  TLogCapture capture;
  TCreditsColumns columns = ReadCreditsFile("user:none.txt", "ffffffff");
  EXPECT_EQ(S(columns.left), "\n");
  EXPECT_EQ(S(columns.centre), "\n");
  EXPECT_TRUE(capture.Contains("Credits: can't open \"user:none.txt\""));
}

TEST(CreditsText, PaddingDoublingAndScrolling) {
  TCreditsColumns columns{"\nA\n", "\nB\n", "\n\n"};
  FinishCreditsColumns(columns, 768, 24);  // 32 empty lines, then twice
  // Both copies carry the same padding, so a scroll of one copy's height lands on identical text.
  std::string once = "\nA\n" + std::string(32, '\n');
  EXPECT_EQ(S(columns.left), once + once);
  TCreditsColumns zero{"x", "", ""};
  FinishCreditsColumns(zero, 64, 0);  // font size 16: 4 lines
  EXPECT_EQ(S(zero.left), "x\n\n\n\nx\n\n\n\n");

  EXPECT_EQ(CreditsOffset(400, 500, 4000, 800), 0.0f);   // the intro pause stands still
  // 1500 - 500 = 1000 ms is a quarter of the 4000 ms pass, so a quarter of 800 pixels. At 5000 the
  // 4500 ms wrap to 500, an eighth: 100 pixels.
  EXPECT_EQ(CreditsOffset(1500, 500, 4000, 800), 200.0f);
  EXPECT_EQ(CreditsOffset(5000, 500, 4000, 800), 100.0f);  // wrapped after one pass
  EXPECT_EQ(CreditsOffset(5000, 0, 0, 800), 0.0f);         // no time: no scrolling
  EXPECT_EQ(CreditsOffset(5000, 0, -5, 800), 0.0f);
}

}  // namespace
