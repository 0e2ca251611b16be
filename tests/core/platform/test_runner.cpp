// ctest-labels: unit runner
#include "core/platform/config.h"
#include "core/platform/enginecontext.h"
#include "core/platform/folders.h"
#include "core/platform/gamestate.h"
#include "core/platform/log.h"
#include "core/platform/platform.h"
#include "core/platform/sdl/platformimpl.h"
#include "core/platform/portal.h"
#include "core/platform/programfolder.h"
#include "core/platform/random.h"
#include "core/platform/runner.h"
#include "core/platform/singleinstance.h"
#include "core/platform/testseams.h"
#include "platform_fakes.h"

#include <gtest/gtest.h>
#include <limits.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using TPairs = std::vector<std::pair<std::string, std::string>>;

// What the game's main function saw.
struct TRunRecord {
  // Stays 0 when a run ends before it reaches the game, which the return value alone does not
  // always tell.
  int calls = 0;
  // A copy, because the config store is already empty when RunApplication returns.
  std::map<std::string, std::string> config;
  std::string cwd;
  std::string commandLine;
  std::string modseen;
  std::string userFolder;
  bool platformMatches = false;
  std::vector<uint32_t> draws;    // the first draws of play
  std::vector<uint32_t> ambient;  // the first ambient draws
  // Empty for a player's game, so that seed 0 can still be told from no seed.
  std::optional<uint32_t> runSeed;
};
// Global because the game's main is passed as a plain function pointer and has no other way to
// hand its findings back. Tests that run several command lines reset it before each one.
TRunRecord gRun;

std::string Cwd() {
  char path[PATH_MAX];
  return getcwd(path, sizeof(path)) ? path : "";
}

// Copies whatever the tests want to know while the platform is alive. After the run the platform,
// the game state and the config values are gone, so nothing here may be kept as a pointer.
int RecordingMain(TPlatform* platform, const char* commandLine) {
  ++gRun.calls;
  // Adds to the map without clearing it, so values of an earlier run would remain if gRun were not
  // reset.
  for (const auto& [key, value] : ConfigTable()) gRun.config[key.CStr()] = value.CStr();
  gRun.cwd = Cwd();
  gRun.commandLine = commandLine;
  gRun.platformMatches = platform != nullptr && GetPlatform() == platform;
  if (platform) gRun.userFolder = platform->GetImpl()->GetUserFolder().CStr();
  if (TGameState* bus = TGameState::Get()) gRun.modseen = bus->GetState("modseen").CStr();
  // The two kinds of draw alternate on purpose. If ambient draws took numbers from the stream of
  // play, the second play draw would no longer match the reference generator.
  for (int i = 0; i < 3; ++i) {
    gRun.draws.push_back(PlatformRandom());
    gRun.ambient.push_back(PlatformAmbientRandom());
  }
  if (platform) gRun.runSeed = platform->RunSeed();
  return 0;
}

// Turns the parsed options into plain strings in the order they are iterated, so a comparison
// checks order as well as content.
TPairs Pairs(const TString& line) {
  TPairs pairs;
  for (const auto& [key, value] : ParseOptions(line)) pairs.emplace_back(key.CStr(), value.CStr());
  return pairs;
}

// A file that cannot be opened reads as empty text, not as an error.
std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Ignores what it is told and returns false. The tests need just the number of times such a
// handler is made.
class TQuietHandler : public TGameStateHandler {
 public:
  bool SetValue(const TString&, const TString&) override { return false; }
};

// Counts calls of the factory, not handlers still alive. SetUp clears it, but Run does not.
int gPortalHandlers = 0;
TGameStateHandler* MakePortalHandler() {
  ++gPortalHandlers;
  return new TQuietHandler;
}

TWindowManagerService* MakeWindowManager() { return new TFakeWindowManager; }
TSoundService* MakeSound() { return new TFakeSound; }

class RunnerTest : public ::testing::Test {
 protected:
  // Builds a program folder of its own for each test and points the process-wide settings at it
  // and at the fakes. Whatever is changed here has to be undone in TearDown, or it would reach the
  // next test.
  void SetUp() override {
    gRun = TRunRecord();
    gPortalHandlers = 0;
    // Taken before any run, because a run changes the current folder.
    mStartFolder = Cwd();
    mProgramFolder = GetProgramFolder();
    // HOME must be set. mkdtemp writes the final name over the X characters, so it needs a string
    // it may change.
    std::string pattern = std::string(std::getenv("HOME")) + "/runner-XXXXXX";
    mRoot = mkdtemp(pattern.data());
    mProgram = mRoot / "program";
    fs::create_directories(mProgram / "assets");
    fs::create_directories(mProgram / "sub");
    SetProgramFolder(TString(mProgram.c_str()));
    SetAllUsersDataRoot(TString((mRoot / "common").c_str()));
    SetHostWindowLink(&mHost);
    TPlatformFactories factories;
    factories.windowManager = &MakeWindowManager;
    factories.soundManager = &MakeSound;
    SetPlatformFactories(factories);
    SetPortalHandlerFactory(&MakePortalHandler);
    // Comes last, so a test starts without config values left by earlier code.
    ClearConfig();
  }

  // Runs while the fixture's members still exist, so the link to mHost is dropped before mHost is
  // destroyed.
  void TearDown() override {
    SetPortalHandlerFactory(nullptr);
    SetPlatformFactories(TPlatformFactories());
    SetHostWindowLink(nullptr);
    SetAllUsersDataRoot("");
    SetProgramFolder(mProgramFolder);
    ClearConfig();
    // A run leaves the process inside the program folder, so it has to step out before that folder
    // is deleted. If this fails, the assertion returns and the folder stays.
    ASSERT_EQ(chdir(mStartFolder.c_str()), 0);
    fs::remove_all(mRoot);
  }

  // Runs the program as the game would, with a game name of its own.
  int Run(const char* commandLine, bool allowMultiple = true) {
    // Each run must begin in the same folder: the one before ended in the program folder or below
    // it, and "startupdir" is compared with mStartFolder.
    EXPECT_EQ(chdir(mStartFolder.c_str()), 0);
    // Set anew for each run, because the config store is emptied when the platform goes.
    SetConfig("gamename", "runnertest");
    return RunApplication(commandLine, &RecordingMain, allowMultiple);
  }

  fs::path UserFolder() const {
    // XDG_DATA_HOME must be set. TearDown does not delete this folder, so a log from an earlier
    // run may still be in it.
    return fs::path(std::getenv("XDG_DATA_HOME")) / "Quorvanta" / "runnertest";
  }

  // A run's state (its editions, handlers, settings) ends with the test, as a program's with its main.
  TEngineContextScope mContext;
  std::string mStartFolder;
  TString mProgramFolder;
  fs::path mRoot;
  fs::path mProgram;
  TFakeHostLink mHost;
};

TEST(RunnerSwitches, OptionsAndCheatCodeFollowTheirParsingRules) {
  struct TCase {
    const char* line;
    TPairs options;
    const char* cheat;
  };
  // A pair ends at '&' or a blank, so a switch after the options is read as a pair too:
  // "options=a=1 -wd=x" gives a=1 and -wd=x. A piece without '=' gives no pair, and a second blank
  // in a row ends the list, which is why b=2 is lost in "a=1  b=2". The cheat code follows '=' or
  // a blank and ends at the next blank.
  const std::vector<TCase> cases = {
      {"options=a=1&b=2", {{"a", "1"}, {"b", "2"}}, ""},
      {"options=a=1 -wd=x", {{"a", "1"}, {"-wd", "x"}}, ""},
      {"options=a", {}, ""},
      {"options=a=1&b", {{"a", "1"}}, ""},
      {"options=a=1  b=2", {{"a", "1"}}, ""},
      {"options=a=&b=2", {{"a", ""}, {"b", "2"}}, ""},
      {"-yav options=a=1 --cheat=abc def", {{"a", "1"}, {"--cheat", "abc"}}, "abc"},
      {"--cheat=abc def", {}, "abc"},
      {"--cheat abc", {}, "abc"},
      {"x --cheat", {}, ""},
      {"x --cheat=", {}, ""},
      {"", {}, ""},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(Pairs(c.line), c.options) << c.line;
    // Wrapped in std::string so that the texts are compared and not two pointers.
    EXPECT_EQ(std::string(CheatCodeOf(c.line).CStr()), c.cheat) << c.line;
  }
}

TEST(RunnerSwitches, ArgumentsJoinIntoOneCommandLine) {
  const char* plain[] = {"game", "-yav", "options=a=1&b=2"};
  EXPECT_STREQ(JoinArguments(3, plain).CStr(), "-yav options=a=1&b=2");
  const char* blanks[] = {"game", "-wd=my folder", "two words"};
  // The program's own name is left out. In an argument with '=', the quotes go around the value
  // alone; without '=', they go around the whole argument.
  EXPECT_STREQ(JoinArguments(3, blanks).CStr(), "-wd=\"my folder\" \"two words\"");
  const char* none[] = {"game"};
  EXPECT_STREQ(JoinArguments(1, none).CStr(), "");
}

TEST_F(RunnerTest, CommandLinesGiveTheirConfigValues) {
  struct TCase {
    const char* line;
    TPairs present;
    std::vector<std::string> absent;
    const char* folder;  // below the program folder
  };
  // The "-url" value ends at the first blank, so "more" is no part of it. A bare "--cheat" still
  // sets "cheatcode", to an empty text, while "options=a" sets nothing.
  const std::vector<TCase> cases = {
      {"options=a=1&b=2", {{"a", "1"}, {"b", "2"}}, {}, ""},
      {"options=a=1 -wd=sub", {{"a", "1"}, {"-wd", "sub"}}, {}, "sub"},
      {"options=a", {}, {"a"}, ""},
      {"-url=http://example.org/get more --stringtest --cheat",
       {{"downloadurl", "http://example.org/get"}, {"stringtest", "1"}, {"cheatcode", ""}},
       {},
       ""},
      {"--cheat=abc def", {{"cheatcode", "abc"}}, {"stringtest", "downloadurl"}, ""},
  };
  for (const TCase& c : cases) {
    gRun = TRunRecord();
    ASSERT_EQ(Run(c.line), 0) << c.line;
    ASSERT_EQ(gRun.calls, 1) << c.line;
    EXPECT_EQ(gRun.commandLine, c.line);
    EXPECT_TRUE(gRun.platformMatches);
    for (const auto& [key, value] : c.present) {
      // Checked before the lookup, because operator[] would add a missing key with an empty value.
      ASSERT_TRUE(gRun.config.count(key)) << c.line << ": " << key;
      EXPECT_EQ(gRun.config[key], value) << c.line << ": " << key;
    }
    for (const std::string& key : c.absent) EXPECT_EQ(gRun.config.count(key), 0u) << c.line << ": " << key;
    // getcwd gives a path with symbolic links resolved, so the expected folder is resolved as
    // well.
    EXPECT_EQ(fs::path(gRun.cwd), fs::canonical(mProgram / c.folder)) << c.line;
    // The platform's values and the program's own.
    EXPECT_EQ(gRun.config["gamename"], "runnertest");
    // The folder the program was started from, even where "-wd" moved the run elsewhere.
    EXPECT_EQ(gRun.config["startupdir"], mStartFolder);
    EXPECT_EQ(gRun.config["installkey"], mProgram.string() + "/");
    EXPECT_EQ(gRun.config["memorymax"], "100000000");
    EXPECT_EQ(gRun.config["computerid"].size(), 16u);
    // The config store is empty again once the platform is gone.
    EXPECT_TRUE(ConfigTable().empty());
  }
}

TEST_F(RunnerTest, SettingsFileSitsBetweenSwitchesAndOptionsAndNeverNamesTheGame) {
  // The stream is a temporary, so the file is written and closed at the end of this statement,
  // before the run reads it.
  std::ofstream(mProgram / "assets" / "settings.xml")
      << "<settings><downloadurl>from-settings</downloadurl><a>from-settings</a><b>kept</b>"
         "<gamename>other</gamename><version>9.9</version></settings>";
  ASSERT_EQ(Run("-url=from-switch options=a=from-options"), 0);
  // Later sources overwrite earlier ones: the switch sets "downloadurl", the settings file
  // replaces it, and the options replace the file's "a". A value named just in the file, such as
  // "b", stays.
  EXPECT_EQ(gRun.config["downloadurl"], "from-settings");
  EXPECT_EQ(gRun.config["a"], "from-options");
  EXPECT_EQ(gRun.config["b"], "kept");
  // The file's own "gamename" and "version" must have no effect, since the name also decides where
  // the user's data and the log go.
  EXPECT_EQ(gRun.config["gamename"], "runnertest");
  EXPECT_NE(gRun.config["version"], "9.9");
  EXPECT_EQ(gRun.config["version"], LF_PROJECT_VERSION);

  // The log names the game and its version.
  std::string log = ReadText(UserFolder() / "logfile.txt");
  EXPECT_NE(log.find(": runnertest, version " + gRun.config["version"] + ".\n"), std::string::npos) << log;
}

TEST_F(RunnerTest, HandlerModulesSeeTheAnnouncementsInOrderBeforeTheGame) {
  // The module has to be in the assets folder before the run starts. It leaves what it was told in
  // the game state under "modseen", where RecordingMain picks it up.
  fs::copy_file(LF_TEST_HANDLER, mProgram / "assets" / "recorder.qvmod");
  ASSERT_EQ(Run("-yav options=x=1"), 0);
  ASSERT_EQ(gRun.calls, 1);
  const std::string& seen = gRun.modseen;
  size_t cmdline = seen.find("cmdline=-yav options=x=1;");
  size_t common = seen.find("commondatadir=" + (mRoot / "common" / "Quorvanta" / "runnertest").string() + ";");
  size_t user = seen.find("userdatadir=" + UserFolder().string() + ";");
  // npos is the largest size_t, so a missing last entry would pass the order checks below if it
  // were not ruled out first.
  ASSERT_NE(cmdline, std::string::npos) << seen;
  ASSERT_NE(common, std::string::npos) << seen;
  ASSERT_NE(user, std::string::npos) << seen;
  EXPECT_LT(cmdline, common);
  EXPECT_LT(common, user);
}

TEST_F(RunnerTest, ContainerModeAddsASecondPortalHandler) {
  ASSERT_EQ(Run("-pq= -yav"), 0);
  EXPECT_EQ(gPortalHandlers, 2);
  EXPECT_TRUE(fs::exists(UserFolder() / "logfile.txt"));

  // Run does not clear the counter; without this line the second run would bring it to 4.
  gPortalHandlers = 0;
  ASSERT_EQ(Run("-travo -jub"), 0);
  EXPECT_EQ(gPortalHandlers, 2);
}

TEST_F(RunnerTest, HostedProgramsWriteNoLogOutsideContainerMode) {
  // Clears the log an earlier run may have left, which would make the check for a missing log
  // fail.
  fs::remove_all(UserFolder());
  // The switch's value is read as hexadecimal: "abc" names window 0xabc.
  mHost.windows.insert(0xabc);
  ASSERT_EQ(Run("-wnd=abc"), 0);
  ASSERT_EQ(gRun.calls, 1);
  EXPECT_EQ(gRun.config["activex"], "1");
  EXPECT_EQ(GetLogPath().Length(), 0);
  // A hosted run uses the program folder as its user folder, so both places are searched for a log
  // below.
  EXPECT_EQ(gRun.userFolder, mProgram.string());
  EXPECT_FALSE(fs::exists(UserFolder() / "logfile.txt"));
  EXPECT_FALSE(fs::exists(mProgram / "logfile.txt"));

  // Container mode logs although hosted.
  ASSERT_EQ(Run("-wnd=abc -pq="), 0);
  EXPECT_TRUE(fs::exists(UserFolder() / "logfile.txt"));
}

TEST_F(RunnerTest, InvalidHostWindowEndsWithMinusOneBeforeTheGame) {
  // Zero is refused as a window, and "def" is refused because the host knows no such window. Both
  // runs stop before the game's main.
  EXPECT_EQ(Run("-wnd=0"), -1);
  EXPECT_EQ(Run("-wnd=def"), -1);
  EXPECT_EQ(gRun.calls, 0);
  EXPECT_EQ(GetPlatform(), nullptr);
}

// A host window that is gone by the time the main window is made.
class TVanishingHost : public TFakeHostLink {
 public:
  // The count goes up on each question, whatever the answer. The first question about 0xabc is
  // answered yes, each later one no.
  bool IsWindow(THostHandle window) override { return checks++ == 0 && window == 0xabc; }
  int checks = 0;
};

TEST_F(RunnerTest, HostWindowGoneBeforeTheMainWindowEndsWithMinusOne) {
  TVanishingHost host;
  SetHostWindowLink(&host);
  EXPECT_EQ(Run("-wnd=abc"), -1);
  // The local host dies with this test, so the link goes back to the fixture's before that.
  SetHostWindowLink(&mHost);
  // One check when the switch is read and one when the main window is made. A third or a missing
  // one means the start-up order has changed.
  EXPECT_EQ(host.checks, 2);
  EXPECT_EQ(gRun.calls, 0);
  EXPECT_EQ(GetPlatform(), nullptr);
  EXPECT_TRUE(ConfigTable().empty());
}

TEST_F(RunnerTest, HarnessMayReplaceTheCommandLineAndIsToldToQuit) {
  // The library is found by its name in the program folder, so it must be there before the run.
  fs::copy_file(LF_HARNESS_MODULE, mProgram / "qvHarness.so");
  ASSERT_EQ(Run("options=a=1"), 0);
  EXPECT_EQ(gRun.commandLine, "--harnessed -x");
  // The options are parsed from the harness's line, not from the one given to Run, so "a" never
  // reaches the config.
  EXPECT_EQ(gRun.config.count("a"), 0u);
  // An assertion, because the next lines read the first message and must not do so on an empty
  // list.
  ASSERT_EQ(mHost.messages.size(), 1u);
  EXPECT_EQ(mHost.messages[0].window, 0x1234u);
  EXPECT_EQ(mHost.messages[0].message, 0x0012u);
}

TEST_F(RunnerTest, SecondCopyEndsWithZeroWithoutRunningTheGame) {
  char self[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
  ASSERT_GT(n, 0);
  // readlink adds no terminator, which is why the buffer size passed to it was one short.
  self[n] = '\0';
  TSingleInstance first;
  // Must be the name RunApplication derives for this program, or the run would see no other copy.
  // The object holds the name until the test ends.
  ASSERT_EQ(first.Acquire(TSingleInstance::InstanceName(self)), TSingleInstance::kAcquired);
  // The result is 0, as after a normal run, so the count of calls is what shows that the game
  // stayed out.
  EXPECT_EQ(Run("", false), 0);
  EXPECT_EQ(gRun.calls, 0);
  // "--multiple" runs it anyway.
  EXPECT_EQ(Run("--multiple", false), 0);
  EXPECT_EQ(gRun.calls, 1);
}

// The first three outputs of the reference generator seeded with the seed.
std::vector<uint32_t> ReferenceDraws(uint32_t seed) {
  std::mt19937 reference(seed);
  std::vector<uint32_t> draws;
  // The standard lets the generator's result type be wider than 32 bits, hence the cast.
  for (int i = 0; i < 3; ++i) draws.push_back(static_cast<uint32_t>(reference()));
  return draws;
}

TEST_F(RunnerTest, TheSeedSwitchSetsTheDrawsOfATestRunAndTheLogNamesIt) {
  TTestSeamsScope seams;
  // Fixes the start-up chain for the whole test, so even a player's draws can be foretold.
  seams->startSeed = 777;
  // A player's game: the start-up chain as ever (rand seeded with the start seed), no seed logged.
  std::srand(777);
  TRandom today;
  SeedFromCRandom(today);
  // A braced list is evaluated from left to right, so the draws keep their order.
  const std::vector<uint32_t> playerDraws = {today.Next(), today.Next(), today.Next()};

  struct TCase {
    const char* line;
    std::optional<uint32_t> seed;  // the switch's; none where the run draws one (or is no test run)
    bool testRun;
    bool refused;
  };
  // Options make a run a test run; other switches do not. 4294967295 is the largest seed accepted
  // and 4294967296 the first refused. A refused seed does not end the run: it draws one of its own
  // and logs it, as "options=a=1" does.
  const std::vector<TCase> cases = {
      {"", std::nullopt, false, false},
      {"--stringtest --cheat=abc", std::nullopt, false, false},
      {"options=seed=42", 42u, true, false},
      {"options=a=1&seed=4294967295 --multiple", 4294967295u, true, false},
      {"options=seed=0", 0u, true, false},
      {"options=a=1", std::nullopt, true, false},
      {"options=seed=12x", std::nullopt, true, true},
      {"options=seed=-3", std::nullopt, true, true},
      {"options=seed=4294967296", std::nullopt, true, true},
      {"options=seed=&a=1", std::nullopt, true, true},
  };
  const std::regex logged(R"(Random draws from seed (\d+) \(the test switch seed=(\d+) replays them\))");
  for (const TCase& c : cases) {
    gRun = TRunRecord();
    ASSERT_EQ(Run(c.line), 0) << c.line;
    ASSERT_EQ(gRun.calls, 1) << c.line;
    // The search below takes the first match, so it relies on the log holding this run alone.
    std::string log = ReadText(UserFolder() / "logfile.txt");
    EXPECT_EQ(log.find("is refused: not a whole number from 0 to 4294967295") != std::string::npos, c.refused)
        << c.line << "\n" << log;
    std::smatch match;
    if (!c.testRun) {
      EXPECT_FALSE(std::regex_search(log, match, logged)) << c.line;
      EXPECT_FALSE(gRun.runSeed) << c.line;
      EXPECT_EQ(gRun.draws, playerDraws) << c.line;
      continue;
    }
    ASSERT_TRUE(std::regex_search(log, match, logged)) << c.line << "\n" << log;
    EXPECT_EQ(match[1], match[2]) << c.line;
    uint32_t seed = static_cast<uint32_t>(std::stoul(match[1]));
    if (c.seed) {
      EXPECT_EQ(seed, *c.seed) << c.line;
    }
    // An empty runSeed is unequal to any seed, so a run that reports none fails here too.
    EXPECT_EQ(gRun.runSeed, seed) << c.line;
    // Play's draws are the generator's from the seed; the ambient ones come from a stream of their own.
    EXPECT_EQ(gRun.draws, ReferenceDraws(seed)) << c.line;
    EXPECT_NE(gRun.ambient, gRun.draws) << c.line;

    // The logged seed replays the run's draws, both kinds.
    TRunRecord first = gRun;
    // The record was copied above because the replay writes into the same global.
    gRun = TRunRecord();
    // For runs that drew their own seed, this shows that the number in the log is enough to repeat
    // them.
    ASSERT_EQ(Run(("options=seed=" + std::to_string(seed)).c_str()), 0);
    EXPECT_EQ(gRun.draws, first.draws) << c.line;
    EXPECT_EQ(gRun.ambient, first.ambient) << c.line;
  }
}

TEST_F(RunnerTest, PlatformExistsOnlyDuringTheRun) {
  EXPECT_EQ(GetPlatform(), nullptr);
  ASSERT_EQ(Run(""), 0);
  EXPECT_TRUE(gRun.platformMatches);
  EXPECT_EQ(GetPlatform(), nullptr);
  // The game state goes with the platform, so a later run cannot see what this one stored.
  EXPECT_EQ(TGameState::Get(), nullptr);
}

}  // namespace
