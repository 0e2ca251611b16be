// ctest-labels: unit runner
#include "core/platform/config.h"
#include "core/platform/file.h"
#include "core/platform/folders.h"
#include "core/platform/gamestate.h"
#include "core/platform/platform.h"
#include "core/platform/sdl/platformimpl.h"
#include "core/platform/platformtime.h"
#include "core/platform/portal.h"
#include "core/platform/programfolder.h"
#include "platform_fakes.h"

#include <gtest/gtest.h>
#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The fakes and links below append their calls here in order, and the tests compare the whole
// list, so an extra, missing or swapped step fails a test.
std::vector<std::string> gJournal;

void Note(const std::string& line) { gJournal.push_back(line); }

// Tells whether GetPlatform() was already, or still, set at the moment of a call. Steps that carry
// this suffix check their order against the appearance and disappearance of the global platform
// pointer.
std::string PlatformState() { return GetPlatform() ? " (platform)" : " (no platform)"; }

class TJournalWindowManager : public TFakeWindowManager {
 public:
  ~TJournalWindowManager() override { Note("window manager deleted"); }
};

class TJournalSound : public TFakeSound {
 public:
  ~TJournalSound() override { Note("sound manager deleted"); }
};

class TJournalHandler : public TGameStateHandler {
 public:
  bool SetValue(const TString&, const TString&) override { return false; }
  void Shutdown() override { Note("metrics handler shut down"); }
};

// Textures stand for themselves through their address; the test never looks inside one.
TTextureRef MakeTexture(int* owner) {
  // The shared_ptr owns the int and deletes it as an int; the second argument is only the same
  // address seen as a texture pointer. Each texture thus has an address of its own, which serves
  // as its identity.
  return TTextureRef(std::shared_ptr<int>(owner, [](int* p) { delete p; }), reinterpret_cast<TTexture*>(owner));
}
// Holds bare addresses and keeps no texture alive. SetUp empties it, so names do not carry over
// from one test to the next.
std::vector<std::pair<const TTexture*, std::string>> gTextureNames;

// Gives "none" for an empty reference and "?" for a texture that NamedTexture did not make, so
// either case shows up in the journal text.
std::string TextureName(const TTextureRef& texture) {
  if (!texture) return "none";
  for (const auto& [address, name] : gTextureNames)
    if (address == texture.get()) return name;
  return "?";
}

TTextureRef NamedTexture(const std::string& name) {
  TTextureRef texture = MakeTexture(new int(0));
  gTextureNames.emplace_back(texture.get(), name);
  return texture;
}

// Only the address of this char is used: a non-null pointer that the destroy link can recognise as
// the one the create link handed out.
char gAssetManagerStandIn;
// Set by the createBaseWindow link and read by hasBaseWindow, so a second display mode change
// finds the root screen already there.
bool gHasBaseWindow = false;

// Builds links that do no real work but write a journal line each, apart from the hasBaseWindow
// query. The lambdas capture nothing and keep their state in the globals above, which SetUp resets
// for each test.
TPlatformLinks JournalLinks() {
  TPlatformLinks links;
  links.initJpeg2000 = [] { Note("jp2 init" + PlatformState()); };
  links.shutdownJpeg2000 = [] { Note("jp2 shutdown"); };
  links.createAssetManager = [] {
    Note("asset manager made");
    return reinterpret_cast<TAssetManager*>(&gAssetManagerStandIn);
  };
  links.destroyAssetManager = [](TAssetManager* manager) {
    Note(manager == reinterpret_cast<TAssetManager*>(&gAssetManagerStandIn) ? "asset manager deleted" + PlatformState()
                                                                           : "?");
  };
  links.createRenderer = [] { Note("renderer made"); };
  links.destroyRenderer = [] { Note("renderer deleted" + PlatformState()); };
  links.setDisplay = [](int w, int h, bool fs, bool hosted) {
    Note("display " + std::to_string(w) + "x" + std::to_string(h) + (fs ? " full" : " window") +
         (hosted ? " hosted" : ""));
    return true;
  };
  links.testRenderTargets = [] { Note("test render targets"); };
  links.createVecDraw = [] { Note("rasteriser made"); };
  links.destroyVecDraw = [] { Note("rasteriser deleted" + PlatformState()); };
  links.fillRect = [](int l, int t, int r, int b, float cr, float cg, float cb, float ca) {
    // The fill counts as "clear" only if all four colour parts are zero; one part that differs
    // gives "coloured".
    Note("fill " + std::to_string(l) + " " + std::to_string(t) + " " + std::to_string(r) + " " +
         std::to_string(b) + (cr == 0 && cg == 0 && cb == 0 && ca == 0 ? " clear" : " coloured"));
  };
  links.resetClipRect = [](int w, int h) { Note("clip " + std::to_string(w) + "x" + std::to_string(h)); };
  // The returned texture carries the file name, so a later cursor line shows which file the cursor
  // came from.
  links.loadTexture = [](const TString& name) {
    Note(std::string("load ") + name.CStr());
    return NamedTexture(name.CStr());
  };
  links.setCursorTexture = [](const TTextureRef& texture, int x, int y, bool overlay) {
    Note(std::string(overlay ? "overlay " : "cursor ") + TextureName(texture) + " " + std::to_string(x) + " " +
         std::to_string(y));
  };
  links.showCursor = [](bool show) { Note(show ? "show cursor" : "hide cursor"); };
  links.initWindowScript = [] { Note("window script" + PlatformState()); };
  links.setLocalizeLabels = [](bool on) { Note(on ? "localise labels" : "no labels"); };
  links.hasBaseWindow = [] { return gHasBaseWindow; };
  links.createBaseWindow = [](int w, int h) {
    gHasBaseWindow = true;
    Note("root screen " + std::to_string(w) + "x" + std::to_string(h));
  };
  links.registerOggDataSourceBuilder = [] { Note("ogg"); };
  links.createMetricsHandler = []() -> TGameStateHandler* {
    Note("metrics handler made");
    return new TJournalHandler;
  };
  return links;
}

// The exit-statistics request as the fake client saw it.
struct THttpRecord {
  std::string url;
  bool post = false;
  std::string output;
  std::vector<std::string> params;
  int sends = 0;
  // Starts as done, so a test that sets no status sees its request succeed at the first poll.
  int status = THttpClient::kDone;
};
// The HTTP client is made through a factory and the tests get no pointer to it, so it leaves its
// record in this global.
THttpRecord gHttp;

class TRecordingHttp : public THttpClient {
 public:
  void SetUrl(const TString& url, bool post, const TString& output) override {
    gHttp.url = url.CStr();
    gHttp.post = post;
    gHttp.output = output.CStr();
    // A new URL starts a new request, so older parameters go; sends is left alone and counts over
    // all requests since the record was reset.
    gHttp.params.clear();
  }
  void AddParam(const TString& name, const TString& value) override {
    gHttp.params.push_back(std::string(name.CStr()) + "=" + value.CStr());
  }
  void Send(bool) override { ++gHttp.sends; }
  // The status does not change by itself: with kRunning the request stays unanswered for as long
  // as the caller polls.
  int GetStatus() override { return gHttp.status; }
};

uint32_t gNow = 0;
uint32_t gSlept = 0;
uint32_t FakeTime() { return gNow; }
// Moves the fake clock instead of waiting, so a loop that sleeps until a deadline ends at once in
// real time. gSlept adds up the requested milliseconds for the tests to check.
void FakeSleep(uint32_t ms) {
  gNow += ms;
  gSlept += ms;
}

int gPausedTime = 0;
int PausedTime() { return gPausedTime; }

std::string Cwd() {
  char path[PATH_MAX];
  return getcwd(path, sizeof(path)) ? path : "";
}

// Runs the platform against fakes. SetUp installs the factories, links, clock and config, Make
// builds a platform on top of them, and Destroy takes it down. A test may repeat Make and Destroy,
// but must set the gamename again in between, because the config table is empty after Destroy. All
// of this is process-wide state, so TearDown puts it back.
class FacadeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gJournal.clear();
    gTextureNames.clear();
    gHttp = THttpRecord();
    gHasBaseWindow = false;
    gNow = 1000;
    gSlept = 0;
    gPausedTime = 0;
    // The working folder and the program folder are saved before anything changes, for TearDown to
    // restore.
    mStartFolder = Cwd();
    mProgramFolder = GetProgramFolder();
    std::string pattern = std::string(std::getenv("HOME")) + "/facade-XXXXXX";
    // mkdtemp replaces the XXXXXX in place, so it needs the writable buffer of pattern and not a
    // constant string.
    mRoot = mkdtemp(pattern.data());
    mProgram = mRoot / "program";
    fs::create_directories(mProgram / "assets");
    SetProgramFolder(TString(mProgram.c_str()));
    SetAllUsersDataRoot(TString((mRoot / "common").c_str()));
    TPlatformFactories factories;
    factories.windowManager = []() -> TWindowManagerService* { return new TJournalWindowManager; };
    factories.soundManager = []() -> TSoundService* { return new TJournalSound; };
    factories.httpClient = []() -> THttpClient* { return new TRecordingHttp; };
    SetPlatformFactories(factories);
    SetPlatformLinks(JournalLinks());
    SetHostWindowLink(&mHost);
    SetPlatformTimeSource(&FakeTime);
    SetPlatformSleep(&FakeSleep);
    ClearConfig();
    // Make reads the game name through GetGameName, so it has to be set before a platform is
    // built. It also forms the last part of UserFolder.
    SetConfig("gamename", "facadetest");
  }

  void TearDown() override {
    // The platform goes first, while its fakes, links and clock are still installed, because its
    // teardown calls them.
    Destroy();
    SetPortalPausedTimeSource(nullptr);
    SetPlatformSleep(nullptr);
    SetPlatformTimeSource(nullptr);
    SetHostWindowLink(nullptr);
    SetPlatformLinks(TPlatformLinks());
    SetPlatformFactories(TPlatformFactories());
    SetAllUsersDataRoot("");
    SetProgramFolder(mProgramFolder);
    SetDataFolders("", "", "");
    ClearConfig();
    // The process leaves for its start folder before the temporary tree is removed. If that fails,
    // the ASSERT returns and the tree stays.
    ASSERT_EQ(chdir(mStartFolder.c_str()), 0);
    fs::remove_all(mRoot);
  }

  // The platform as the runner builds it.
  TPlatform& Make(const char* commandLine = "") {
    auto* impl = new TPlatformImpl(commandLine, true);
    // The data folders are found before the TPlatform constructor runs, so files the test wrote
    // into the assets folder can be read during construction.
    impl->FindDataFolders(impl->GetGameName());
    mPlatform = new TPlatform(impl);
    return *mPlatform;
  }

  void Destroy() {
    // Lets a test destroy the platform itself: the later call from TearDown then finds null and
    // does nothing.
    if (!mPlatform) return;
    // The game state goes before the platform, which is why the shutdown of the metrics handler
    // leads the teardown journal.
    TGameState::Destroy();
    delete mPlatform;
    mPlatform = nullptr;
  }

  fs::path UserFolder() const { return fs::path(std::getenv("XDG_DATA_HOME")) / "Quorvanta" / "facadetest"; }

  void WriteAsset(const std::string& name, const std::string& text) {
    // The unnamed stream is closed at the end of this statement, so the text is on disk when the
    // call returns.
    std::ofstream(mProgram / "assets" / name, std::ios::binary) << text;
  }

  std::string mStartFolder;
  TString mProgramFolder;
  fs::path mRoot;
  fs::path mProgram;
  TFakeHostLink mHost;
  TPlatform* mPlatform = nullptr;
};

// Checks the full order of construction and teardown. The assets are written before Make because
// the constructor reads them. The suffixes show that JPEG 2000 starts before the platform pointer
// is set, while the window script already sees it.
TEST_F(FacadeTest, BuildsAndTearsDownTheEngineInOrder) {
  WriteAsset("strings.xml",
             "<Workbook><Worksheet><Table><Row><Cell><Data>windowtitle</Data></Cell><Cell><Data>Title</Data>"
             "</Cell></Row></Table></Worksheet></Workbook>");
  WriteAsset("settings.xml", "<settings><postmetrics>1</postmetrics></settings>");
  EXPECT_EQ(GetPlatform(), nullptr);
  TPlatform& platform = Make();
  EXPECT_EQ(GetPlatform(), &platform);
  EXPECT_EQ(gJournal, (std::vector<std::string>{"jp2 init (no platform)", "asset manager made",
                                                "window script (platform)", "localise labels", "ogg",
                                                "metrics handler made"}));
  EXPECT_STREQ(platform.GetStringTable()->GetString("windowtitle").CStr(), "Title");
  EXPECT_NE(TGameState::Get(), nullptr);
  EXPECT_STREQ(GetConfig("texturememorymax").CStr(), "100000000");
  EXPECT_STREQ(GetConfig("gamename").CStr(), "facadetest");

  // Sound and display are brought up here only so that the teardown below has a sound manager, a
  // renderer and a rasteriser to delete.
  EXPECT_TRUE(platform.InitSoundManager());
  platform.SetDisplayMode(1024, 768, false);
  gJournal.clear();
  Destroy();
  // The rasteriser and the renderer are deleted while GetPlatform() still answers; the asset
  // manager follows once the pointer is null, and JPEG 2000 shuts down last, as it started first.
  EXPECT_EQ(gJournal, (std::vector<std::string>{"metrics handler shut down", "window manager deleted",
                                                "sound manager deleted", "rasteriser deleted (platform)",
                                                "renderer deleted (platform)", "asset manager deleted (no platform)",
                                                "jp2 shutdown"}));
  EXPECT_EQ(GetPlatform(), nullptr);
  EXPECT_TRUE(ConfigTable().empty());
  EXPECT_TRUE(FileIndex().empty());
}

TEST_F(FacadeTest, DisplayModeKeepsTheRootScreenAndRasteriserAndReappliesCursors) {
  TPlatform& platform = Make();
  // Both cursors are set before there is a display mode, so their entries further down must come
  // from SetDisplayMode applying them again.
  platform.SetCursor(NamedTexture("arrow"), 3, 4, false);
  platform.SetCursor(NamedTexture("ring"), 1, 2, true);
  gJournal.clear();
  platform.SetDisplayMode(1024, 768, true);
  EXPECT_EQ(gJournal, (std::vector<std::string>{"root screen 1024x768", "display 1024x768 full", "rasteriser made",
                                                "fill 0 0 1024 768 clear", "test render targets",
                                                "cursor arrow 3 4", "overlay ring 1 2", "clip 1024x768"}));
  gJournal.clear();
  // Same size, only the full-screen flag differs. Root screen, rasteriser and the clearing fill
  // are missing from the second journal because they belong to the first call alone; the cursors
  // and the clip rectangle are set each time.
  platform.SetDisplayMode(1024, 768, false);
  EXPECT_EQ(gJournal, (std::vector<std::string>{"display 1024x768 window", "test render targets",
                                                "cursor arrow 3 4", "overlay ring 1 2", "clip 1024x768"}));
}

TEST_F(FacadeTest, ContainerModeAsksTheHostForFullScreenAndStaysWindowed) {
  TPlatform& platform = Make("-pq=");
  platform.GetImpl()->SetHostWindow(0x77);
  // The fake host has to know window 0x77, the handle given to the platform, and its client area
  // is 512 wide against a mode width of 1024.
  mHost.windows.insert(0x77);
  mHost.clientWidth = 512;
  platform.SetDisplayMode(1024, 768, true);
  EXPECT_NE(std::find(gJournal.begin(), gJournal.end(), "display 1024x768 window hosted"), gJournal.end());
  // The wish for full screen goes to the host as a single message whose wParam of 1 says "on",
  // while the display itself is set up windowed.
  ASSERT_EQ(mHost.messages.size(), 1u);
  EXPECT_EQ(mHost.messages[0].message, kHostMessageUser);
  EXPECT_EQ(mHost.messages[0].wParam, 1u);
  bool fullScreen = false;
  int width = 0, height = 0;
  platform.GetDisplayMode(width, height, fullScreen);
  // GetDisplayMode reports the mode that was asked for, not the windowed one that was really set.
  EXPECT_TRUE(fullScreen);
  float scale = 0;
  EXPECT_TRUE(platform.GetImpl()->GetViewportScale(scale));
  // The scale is client width over mode width: 512 / 1024 = 0.5.
  EXPECT_FLOAT_EQ(scale, 0.5f);
}

TEST_F(FacadeTest, EmptyCursorShowsTheSystemCursorAndHiddenCursorsWait) {
  TPlatform& platform = Make();
  platform.SetCursor(TTextureRef(), 5, 6, false);
  // The second empty cursor must reuse the texture loaded for the first, so the file is loaded
  // once. Its hot spot of 0 0 is the one the last journal line shows.
  platform.SetCursor(TTextureRef(), 0, 0, false);
  EXPECT_EQ(gJournal.back(), "cursor __systemcursor__.png 0 0");
  int loads = 0;
  for (const std::string& line : gJournal) loads += line == "load __systemcursor__.png";
  EXPECT_EQ(loads, 1);

  gJournal.clear();
  platform.ShowMouseCursor(false);
  // Hiding a hidden cursor does nothing, so the journal holds one "hide cursor".
  platform.ShowMouseCursor(false);
  // A normal cursor set while hidden is only remembered: "cursor hand" appears after "show
  // cursor". The overlay on the next line is not held back and shows up before it.
  platform.SetCursor(NamedTexture("hand"), 2, 2, false);
  platform.SetCursor(NamedTexture("ring"), 1, 1, true);
  platform.ShowMouseCursor(true);
  platform.RestoreCursors();
  EXPECT_EQ(gJournal, (std::vector<std::string>{"hide cursor", "overlay ring 1 1", "show cursor", "cursor hand 2 2",
                                                "overlay ring 1 1"}));
}

TEST_F(FacadeTest, BuiltInCursorFileGivesWayToALooseFile) {
  Make();
  uint32_t size = 0;
  const unsigned char* png = SystemCursorPng(&size);
  TFile* file = FileOpen("__systemcursor__.png", kFileReadBinary);
  ASSERT_NE(file, nullptr);
  // One byte more than the picture needs, so a file that is too long gives a longer string and
  // fails the comparison instead of being cut to fit.
  std::string bytes(size + 1, '\0');
  bytes.resize(static_cast<size_t>(FileRead(file, bytes.data(), static_cast<int>(bytes.size()))));
  FileClose(file);
  EXPECT_EQ(bytes, std::string(reinterpret_cast<const char*>(png), size));
  Destroy();

  // The loose file is written between the two platforms, so the second one finds it when it is
  // built and it wins over the built-in picture of the same name.
  WriteAsset("__systemcursor__.png", "loose");
  SetConfig("gamename", "facadetest");
  Make();
  file = FileOpen("__systemcursor__.png", kFileReadBinary);
  ASSERT_NE(file, nullptr);
  // Filled with zeros, so the 5 bytes read stay terminated for the string comparison.
  char text[16] = {};
  EXPECT_EQ(FileRead(file, text, sizeof(text)), 5);
  FileClose(file);
  EXPECT_STREQ(text, "loose");
}

TEST_F(FacadeTest, TimerLeavesOutThePortalPauses) {
  TPlatform& platform = Make();
  SetPortalPausedTimeSource(&PausedTime);
  // The platform was built at 1000 on the fake clock, which now stands at 1900. Of the 900 ms that
  // passed, 250 were paused, which leaves 650.
  gNow += 900;
  gPausedTime = 250;
  EXPECT_EQ(platform.GetTimer(), 650);
  // Sleep goes through FakeSleep and moves the clock to 2000, with the pause unchanged: 1000 - 250
  // = 750.
  platform.Sleep(100);
  EXPECT_EQ(platform.GetTimer(), 750);
}

TEST_F(FacadeTest, ExitStatisticsAreKeptUntilDelivered) {
  struct TCase {
    const char* name;
    std::string metrics;  // empty: no file
    int status;
    bool sent;
    bool kept;
  };
  // The metrics file may be deleted only after a request that ended with kDone. A failed or
  // unanswered request keeps it, and without a file nothing is sent at all.
  const std::vector<TCase> cases = {
      {"delivered", "a=1\nb=2\n", THttpClient::kDone, true, false},
      {"failed", "a=1\n", THttpClient::kFailed, true, true},
      {"never answered", "a=1\n", THttpClient::kRunning, true, true},
      {"no file", "", THttpClient::kDone, false, false},
  };
  for (const TCase& c : cases) {
    gHttp = THttpRecord();
    gHttp.status = c.status;
    gSlept = 0;
    // The Destroy at the end of the previous round emptied the config, so the name is needed again
    // before Make.
    SetConfig("gamename", "facadetest");
    Make();
    SetConfig("qvgamehandle", "handle");
    SetConfig("site", "stats.test");
    const fs::path metrics = UserFolder() / "metrics.txt";
    // The rounds share one user folder, and a case that keeps its file would otherwise pass it on
    // to the next.
    fs::remove(metrics);
    if (!c.metrics.empty()) std::ofstream(metrics, std::ios::binary) << c.metrics;
    PostExitStats();
    EXPECT_EQ(gHttp.sends, c.sent ? 1 : 0) << c.name;
    EXPECT_EQ(fs::exists(metrics), c.kept) << c.name;
    EXPECT_LE(gSlept, static_cast<uint32_t>(kExitStatsWaitMs)) << c.name;
    if (c.sent) {
      EXPECT_EQ(gHttp.url, "https://stats.test/servlet/exitStats") << c.name;
      EXPECT_TRUE(gHttp.post);
      EXPECT_EQ(gHttp.output, "");
      EXPECT_EQ(gHttp.params, (std::vector<std::string>{"game=handle", "game_version=" + std::string(GetConfig("version").CStr()),
                                                        "game_variant=windows", "guid=" + std::string(GetConfig("computerid").CStr()),
                                                        "game_data=" + c.metrics}))
          << c.name;
    }
    if (c.status == THttpClient::kRunning) {
      // Together with the upper bound above, this pins the wait for an unanswered request to
      // exactly kExitStatsWaitMs.
      EXPECT_GE(gSlept, static_cast<uint32_t>(kExitStatsWaitMs)) << c.name;
    }
    Destroy();
  }
}

TEST(ExitStats, AnHttpSiteStaysHttpAndABareHostGetsHttps) {
  // The colon of a port must not pass for a scheme, an upper-case scheme is recognised and kept as
  // written, and all trailing slashes are dropped before the path is added.
  const std::pair<const char*, const char*> cases[] = {
      {"stats.test", "https://stats.test/servlet/exitStats"},
      {"127.0.0.1:8080", "https://127.0.0.1:8080/servlet/exitStats"},
      {"https://stats.test", "https://stats.test/servlet/exitStats"},
      {"HTTPS://stats.test/", "HTTPS://stats.test/servlet/exitStats"},
      {"http://stats.test//", "http://stats.test/servlet/exitStats"},
  };
  for (const auto& [site, url] : cases) EXPECT_STREQ(ExitStatsUrl(site).CStr(), url) << site;
}

TEST_F(FacadeTest, ShutdownPostsExitStatisticsWhenMetricsAreOn) {
  WriteAsset("settings.xml", "<settings><postmetrics>1</postmetrics></settings>");
  Make();
  std::ofstream(UserFolder() / "metrics.txt") << "x=1\n";
  // Nothing calls PostExitStats here: destroying the platform has to send the request. As no site
  // is set, the default one is used, and as the fake answers kDone, the file is deleted
  // afterwards.
  Destroy();
  EXPECT_EQ(gHttp.sends, 1);
  EXPECT_EQ(gHttp.url, std::string("https://") + kDefaultStatsSite + "/servlet/exitStats");
  EXPECT_FALSE(fs::exists(UserFolder() / "metrics.txt"));
}

}  // namespace
