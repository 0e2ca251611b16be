// ctest-labels: unit files
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "core/platform/config.h"
#include "core/platform/folders.h"
#include "tests/core/platform/filetest.h"

namespace fs = std::filesystem;

namespace {

// Sets an environment variable for one scope.
class ScopedEnv {
 public:
  // A null value unsets the variable for the scope. The old value is copied into a string first,
  // because the pointer from getenv may not survive the change that follows.
  ScopedEnv(const char* name, const char* value) : mName(name) {
    if (const char* old = std::getenv(name)) mOld = old, mHad = true;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  // A variable that wasn't set before is removed rather than set to empty, since programs can tell
  // the two apart.
  ~ScopedEnv() {
    if (mHad)
      setenv(mName, mOld.c_str(), 1);
    else
      unsetenv(mName);
  }

 private:
  // Kept as a pointer, not a copy, so the name must outlive this object; the tests pass literals.
  const char* mName;
  std::string mOld;
  bool mHad = false;
};

}  // namespace

TEST(FullPath, FoldsStepsAndSeparators) {
  char cwd[4096];
  // Relative inputs are expected below the current folder, so it is read at run time instead of
  // being assumed.
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  std::string here = cwd;
  // The cases fix these rules: a parent step at the root stays there, a trailing slash is kept, a
  // backslash counts as a separator, and an empty name stays empty instead of becoming the current
  // folder.
  struct Case {
    const char* in;
    std::string out;
  } cases[] = {
      {"/a/b/../c", "/a/c"},   {"/a/./b//c/", "/a/b/c/"},   {"/..", "/"},
      {"a\\b", here + "/a/b"}, {"x/y/../z", here + "/x/z"}, {"", ""},
  };
  for (const Case& c : cases) EXPECT_STREQ(GetFullPath(c.in).CStr(), c.out.c_str()) << c.in;
  // A name of 5000 characters gives an empty result, not a shortened path that could name
  // something else.
  EXPECT_STREQ(GetFullPath(TString(std::string(5000, 'a').c_str())).CStr(), "");
}

TEST(DirIterator, ListsFilesAndOptionallyFolders) {
  filetest::TempFolder temp("folders");
  const std::string dir = temp.Path().string();
  std::ofstream(dir + "/a");
  std::ofstream(dir + "/b");
  fs::create_directory(dir + "/c");
  // A link to a folder counts as a folder: it is missing from the first listing and appears as
  // "d/" in the second.
  fs::create_directory_symlink(dir + "/c", dir + "/d");

  // Collected into a set because the order of directory entries isn't defined.
  std::set<std::string> names;
  TString name;
  // Without the second argument, Next skips folders; given a pointer, it returns them too and sets
  // the flag for each entry.
  TDirIterator files(TString(dir.c_str()));
  while (files.Next(name)) names.insert(name.CStr());
  EXPECT_EQ(names, (std::set<std::string>{"a", "b"}));
  // A finished iterator goes on answering false and doesn't start over.
  EXPECT_FALSE(files.Next(name));

  std::set<std::string> all;
  bool folder = false;
  // The same folder with a trailing slash. The exact set expected below also shows that "." and
  // ".." are not returned.
  TDirIterator everything(TString((dir + "/").c_str()));
  while (everything.Next(name, &folder)) all.insert(std::string(name.CStr()) + (folder ? "/" : ""));
  EXPECT_EQ(all, (std::set<std::string>{"a", "b", "c/", "d/"}));

  // A folder that doesn't exist behaves like an empty one.
  TDirIterator missing(TString((dir + "/nothing").c_str()));
  EXPECT_FALSE(missing.Next(name, &folder));
}

TEST(AppDataFolder, PerUserFolderBelowXdgDataHome) {
  filetest::TempFolder temp("folders");
  const std::string dir = temp.Path().string();
  std::string data = dir + "/data";
  ScopedEnv env("XDG_DATA_HOME", data.c_str());
  // With no publisher set, the built-in name is used as the folder. An earlier value in the
  // process would change the expected paths.
  EraseConfig("publisher");
  char buffer[4096];
  // Zero means success: the path is in the buffer with a slash at its end, and the folder has been
  // made.
  ASSERT_EQ(GetAppDataFolder(false, "g", buffer, sizeof buffer), 0);
  EXPECT_EQ(std::string(buffer), data + "/Quorvanta/g/");
  EXPECT_TRUE(fs::is_directory(data + "/Quorvanta/g"));

  SetConfig("publisher", "Acme");
  ASSERT_EQ(GetAppDataFolder(false, "g", buffer, sizeof buffer), 0);
  EXPECT_EQ(std::string(buffer), data + "/Acme/g/");
  EraseConfig("publisher");

  // Too small: the length, nothing created.
  std::string expected = data + "/Quorvanta/h/";
  // The size passed equals the text length and leaves no room for the terminator, so it is one
  // byte short. The result is the length without the terminator; a second try needs a buffer of
  // that plus one.
  EXPECT_EQ(GetAppDataFolder(false, "h", buffer, int(expected.size())), int(expected.size()));
  EXPECT_FALSE(fs::exists(data + "/Quorvanta/h"));
  // Null arguments give -1, which can't be mistaken for a needed length.
  EXPECT_EQ(GetAppDataFolder(false, nullptr, buffer, sizeof buffer), -1);
  EXPECT_EQ(GetAppDataFolder(false, "g", nullptr, 10), -1);
}

TEST(AppDataFolder, DefaultsAndFailures) {
  filetest::TempFolder temp("folders");
  const std::string dir = temp.Path().string();
  EraseConfig("publisher");
  char buffer[4096];
  {
    // A relative XDG_DATA_HOME is ignored.
    ScopedEnv home("HOME", dir.c_str());
    ScopedEnv env("XDG_DATA_HOME", "relative");
    // With the relative value passed over, the path comes from HOME and .local/share.
    ASSERT_EQ(GetAppDataFolder(false, "g", buffer, sizeof buffer), 0);
    EXPECT_EQ(std::string(buffer), dir + "/.local/share/Quorvanta/g/");
  }
  // The root set here is shared by the whole process, so the test sets it back to empty at its
  // end.
  SetAllUsersDataRoot(TString((dir + "/shared").c_str()));
  ASSERT_EQ(GetAppDataFolder(true, "g", buffer, sizeof buffer), 0);
  EXPECT_EQ(std::string(buffer), dir + "/shared/Quorvanta/g/");

  // An all-users root that can't hold folders fails, so the caller falls back.
  std::ofstream(dir + "/plainfile");
  SetAllUsersDataRoot(TString((dir + "/plainfile").c_str()));
  EXPECT_EQ(GetAppDataFolder(true, "g", buffer, sizeof buffer), -1);
  SetAllUsersDataRoot("");
}

TEST(DesktopFolder, UserDirsText) {
  // $HOME is replaced only when a slash or the closing quote follows, so "$HOMEX/d" gives nothing,
  // and neither does $HOME with no home known. Of several lines the last well-formed one counts: a
  // relative path there clears the earlier result, while an unclosed or unquoted value is passed
  // over and "/a" stays.
  const struct {
    const char* text;
    const char* home;
    const char* desktop;
  } cases[] = {
      {"XDG_DESKTOP_DIR=\"$HOME/Desk\"\n", "/h", "/h/Desk"},
      {"  XDG_DESKTOP_DIR =\t\"/srv/desk \\\"top\\\"\\\\x\"", "/h", "/srv/desk \"top\"\\x"},
      {"XDG_DESKTOP_DIR=\"$HOME\"", "/h", "/h"},
      {"XDG_DESKTOP_DIR=\"$HOME/d\"", "", ""},
      {"XDG_DESKTOP_DIR=\"$HOMEX/d\"", "/h", ""},
      {"XDG_DESKTOP_DIR=\"/a\"\nXDG_DESKTOP_DIR=\"/b\"\n", "/h", "/b"},
      {"XDG_DESKTOP_DIR=\"/a\"\nXDG_DESKTOP_DIR=\"rel\"\n", "/h", ""},
      {"XDG_DESKTOP_DIR=\"/a\"\nXDG_DESKTOP_DIR=\"/unclosed\nXDG_DESKTOP_DIR=/bare\n", "/h", "/a"},
      {"# XDG_DESKTOP_DIR=\"/c\"\nXDG_DOWNLOAD_DIR=\"/d\"", "/h", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseUserDirsDesktop(c.text, c.home), c.desktop) << c.text;
  // A NUL ends what is read of its line.
  const char kNul[] = "XDG_DESKTOP_DIR=\"/c\"\nXDG_DESKTOP_DIR=\"/a\0b\"\n";
  // The explicit length keeps the NUL inside the text, where a plain C string would end. Cut at
  // the NUL, the second line has no closing quote and is ignored, so "/c" from the first line
  // stands.
  EXPECT_EQ(ParseUserDirsDesktop(std::string(kNul, sizeof kNul - 1), "/h"), "/c");
}

TEST(DesktopFolder, FromUserDirsElseDesktop) {
  filetest::TempFolder temp("folders");
  const std::string dir = temp.Path().string();
  ScopedEnv home("HOME", dir.c_str());
  // The cfg folder doesn't exist yet, so the first call finds no user-dirs.dirs and falls back to
  // Desktop below HOME.
  ScopedEnv config("XDG_CONFIG_HOME", (dir + "/cfg").c_str());
  char buffer[4096];
  ASSERT_EQ(GetDesktopFolder(buffer, sizeof buffer), 0);
  EXPECT_EQ(std::string(buffer), dir + "/Desktop/");
  EXPECT_FALSE(fs::exists(dir + "/Desktop"));  // made only when something is written there

  fs::create_directory(dir + "/cfg");
  std::ofstream(dir + "/cfg/user-dirs.dirs")
      << "# comment\nXDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\nXDG_DESKTOP_DIR=\"$HOME/Schreib tisch\"\n";
  // The same call now gives another folder, so the file is read anew and the first answer is not
  // kept.
  ASSERT_EQ(GetDesktopFolder(buffer, sizeof buffer), 0);
  EXPECT_EQ(std::string(buffer), dir + "/Schreib tisch/");
  EXPECT_FALSE(fs::exists(dir + "/Schreib tisch"));

  // Opening the stream again empties the old file. The temporary stream closes at the end of this
  // statement, so the text is on disk before the next call reads it.
  std::ofstream(dir + "/cfg/user-dirs.dirs") << "XDG_DESKTOP_DIR=\"" << dir << "/abs\"\n";
  ASSERT_EQ(GetDesktopFolder(buffer, sizeof buffer), 0);
  EXPECT_EQ(std::string(buffer), dir + "/abs/");

  // Too small: cut to the buffer, the full length returned.
  std::string full = dir + "/abs/";
  // Room for 7 characters and the terminator. Unlike GetAppDataFolder with a null buffer, a short
  // one is no error here: the start of the path is written.
  char small[8];
  EXPECT_EQ(GetDesktopFolder(small, sizeof small), int(full.size()));
  EXPECT_EQ(std::string(small), full.substr(0, 7));
  EXPECT_EQ(GetDesktopFolder(nullptr, 10), -1);
}
