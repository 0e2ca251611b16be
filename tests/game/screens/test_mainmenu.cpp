// ctest-labels: unit frontend
#include "game/screens/mainmenu.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/audio/oggdatasource.h"
#include "core/audio/soundmanager.h"
#include "core/platform/stringtable.h"
#include "core/ui/labeltext.h"
#include "tests/game/screens/frontend_fixture.h"

namespace {

namespace fs = std::filesystem;

// Checks which children of the main menu show, how its greeting follows the current player, and
// that its music, timer and script function end with it; the overlay timetable is stepped alone
// with a supplied random source. The menu tests call Restart first, then create any players, and
// only then call MakeMenu, because the greeting is written as the menu is built and again when the
// script calls SetWelcomeName.
class MainMenuTest : public shelltest::FrontendTest {
 protected:
  // A restart of the program with the given files in its assets folder.
  void Restart() {
    // The screens stop before their platform goes and start after the new one is up. The string
    // table is reached through the platform, so the greeting row is added again each time.
    StopScreens();
    DestroyPlatform();
    MakePlatform();
    const char kStrings[] =
        "<Workbook><Worksheet><Table><Row><Cell><Data>welcome</Data></Cell><Cell><Data>Welcome, %1%!</Data>"
        "</Cell></Row></Table></Worksheet></Workbook>";
    // sizeof counts the array's closing zero byte, which is not part of the XML.
    mPlatform->GetStringTable()->AddRows(kStrings, sizeof(kStrings) - 1);
    StartScreens();
  }
  void AddAsset(const std::string& name, const std::string& bytes) {
    fs::path path = mRoot / "program" / "assets" / name;
    // An ofstream does not create missing folders, so they are made first.
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }
  TMainMenu* MakeMenu() {
    Run("MakeDialog { MainMenu { x = 0, y = 0, w = 1024, h = 768,"
        "  Window { x = 0, y = 0, w = 1024, h = 100,"
        "    Text { name = 'welcome', x = 0, y = 0, w = 600, h = 40, label = 'nobody' } },"
        "  Window { name = 'welcomeempty', x = 0, y = 50, w = 10, h = 10 },"
        "  Window { name = 'changeplayer', x = 0, y = 60, w = 10, h = 10 },"
        "  Window { name = 'xsells', x = 0, y = 70, w = 10, h = 10 } } }");
    for (TWindow* child : mModal->GetChildren())
      if (child->IsKindOf(TMainMenu::ClassId())) return static_cast<TMainMenu*>(child);
    return nullptr;
  }
  std::string Welcome() {
    TString text;
    GetLabelText(Find("welcome"), text);
    return text.CStr();
  }
};

TEST_F(MainMenuTest, ChildrenShowAsThePlayersAndTheCrossSellFileSay) {
  struct Case {
    const char* player;  // null: no player
    bool xsell;
    bool welcome, welcomeEmpty, changePlayer, xsells;
    const char* text;
  };
  // The four rows pair player or no player with file or no file. The greeting and the change
  // button need a player, the empty greeting needs none, and xsells follows the file alone.
  // Without a player the text keeps the script's own label, 'nobody'.
  const Case cases[] = {
      {nullptr, false, false, true, false, false, "nobody"},
      {"Ann", false, true, false, true, false, "Welcome, Ann!"},
      {"Bob", true, true, false, true, true, "Welcome, Bob!"},
      {nullptr, true, false, true, false, true, "nobody"},
  };
  for (const Case& c : cases) {
    // The file and the user folder of the row before are removed ahead of the restart, so neither
    // carries over into this row.
    fs::remove_all(mRoot / "program" / "assets" / "xsell");
    if (c.xsell) AddAsset("xsell/xsell.xml", "<xsell/>");
    fs::remove_all(UserFolder());
    Restart();
    if (c.player) mSettings->CreateNewUser(c.player);
    ASSERT_NE(MakeMenu(), nullptr);
    std::string what = std::string(c.player ? c.player : "no player") + (c.xsell ? " with" : " without") + " xsell";
    EXPECT_EQ(Shown("welcome"), c.welcome) << what;
    EXPECT_EQ(Shown("welcomeempty"), c.welcomeEmpty) << what;
    EXPECT_EQ(Shown("changeplayer"), c.changePlayer) << what;
    EXPECT_EQ(Shown("xsells"), c.xsells) << what;
    EXPECT_EQ(Welcome(), c.text) << what;
  }
}

TEST_F(MainMenuTest, TheGreetingFollowsTheScriptCallAndItsFunctionGoesWithTheMenu) {
  Restart();
  mSettings->CreateNewUser("Ann");
  mSettings->CreateNewUser("Bob");
  MakeMenu();
  // Creating a player also makes it the current one, so the later Bob is greeted.
  EXPECT_EQ(Welcome(), "Welcome, Bob!");
  mSettings->SetCurrentUser(0);
  Run("SetWelcomeName()");
  EXPECT_EQ(Welcome(), "Welcome, Ann!");
  // The last player deleted: the greeting and the change button go; the empty greeting stays hidden.
  mSettings->DeleteUser(1);
  // Deleting from the highest index down keeps index 0 valid for this call.
  mSettings->DeleteUser(0);
  Run("SetWelcomeName()");
  EXPECT_FALSE(Shown("welcome"));
  EXPECT_FALSE(Shown("changeplayer"));
  EXPECT_FALSE(Shown("welcomeempty"));
  DeleteWindows();
  // The comparison is turned into text because the test compares the global as text.
  Run("gone = tostring(SetWelcomeName == nil)");
  EXPECT_EQ(Global("gone"), "true");
}

TEST_F(MainMenuTest, TheMenuMusicAndTheMenuTimerRunWhileTheMenuLives) {
  // getenv returns null for an unset variable and a path cannot be built from null, so an empty
  // text takes its place.
  const char* build = std::getenv("LF_BINARY_DIR");
  fs::path music = fs::path(build ? build : "") / "assets" / "audio" / "music" / "lf_mus_menu.ogg";
  if (!fs::exists(music)) GTEST_SKIP() << "no menu music in the build (content off)";
  std::ifstream in(music, std::ios::binary);
  AddAsset("audio/music/lf_mus_menu.ogg", std::string(std::istreambuf_iterator<char>(in), {}));
  Restart();
  RegisterOggDataSourceBuilder();  // as the program's start does
  ASSERT_NE(Sound(), nullptr);
  // The count is zero before the menu exists, so the one sound counted later is the menu's music.
  EXPECT_EQ(Sound()->GetActiveCount(), 0u);
  TMainMenu* menu = MakeMenu();
  EXPECT_TRUE(menu->IsMusicPlaying());
  EXPECT_EQ(Sound()->GetActiveCount(), 1u);
  EXPECT_EQ(State("MainMenuScreenTime"), "1");
  EXPECT_EQ(State("StoryModeSessionTime"), "0");
  DeleteWindows();
  EXPECT_EQ(Sound()->GetActiveCount(), 0u);
  EXPECT_EQ(State("MainMenuScreenTime"), "0");
}

TEST(MenuOverlayTimetable, PhoneEyeAndLightsKeepTheirRhythm) {
  TMenuOverlayTimetable timetable([] { return 1900u; });  // flashes first at 2000
  struct Case {
    int t;
    bool lights, ringing, eye;
    float angle;
    unsigned nextRing;
  };
  const float kPi = 3.14159265f;
  // A ring starts on the first step after its time, 5001 and not 5000, and lasts through 5300. The
  // step at 5301 ends it and sets the next to 5301 + 5000 = 10301. The angle is one sine wave per
  // 300 ms, so 75 ms in it peaks at 0.05. The lights fit a change every 400 ms: 5000 / 400 gives
  // 12, even and on, while 5300 / 400 gives 13, odd and off.
  const Case cases[] = {
      {0, true, false, false, 0, 5000},
      {400, false, false, false, 0, 5000},
      {5000, true, false, false, 0, 5000},
      {5001, true, true, true, std::sin(2 * kPi / 300) * 0.05f, 5000},
      {5075, true, true, true, 0.05f, 5000},
      {5300, false, true, true, std::sin(2 * kPi) * 0.05f, 5000},
      {5301, false, false, false, 0, 10301},
      {10301, false, false, false, 0, 10301},
      {10302, false, true, true, std::sin(2 * kPi / 300) * 0.05f, 10301},
  };
  // The rows must stay in rising time order, as the timetable keeps its next times from one Step
  // to the next.
  for (const Case& c : cases) {
    TMenuOverlayTimetable::TFrame frame = timetable.Step(c.t);
    EXPECT_EQ(frame.lights, c.lights) << c.t;
    EXPECT_EQ(frame.phoneRinging, c.ringing) << c.t;
    EXPECT_EQ(frame.eye, c.eye) << c.t;
    EXPECT_NEAR(frame.phoneAngle, c.angle, 1e-5) << c.t;
    EXPECT_EQ(timetable.GetNextRing(), c.nextRing) << c.t;
    EXPECT_EQ(timetable.GetNextEye(), c.nextRing) << c.t;
  }
}

TEST(MenuOverlayTimetable, AFlashFadesOverItsTimeAndComesBackAfterARandomPause) {
  unsigned random = 600;  // first at 700
  // The lambda reads random by reference, so a value set later is used by the next draw.
  TMenuOverlayTimetable timetable([&random] { return random; });
  const float kPi = 3.14159265f;
  struct Case {
    int t;
    float alpha;  // below 0: not drawn
    unsigned next;
  };
  // Unlike the ring, a flash is already drawn at its exact start time. Its alpha is 1 - sin of a
  // quarter turn spread over 180 ms: 90 ms in, at 790, that is 1 - sin(pi / 4), about 0.29, and at
  // 880 it is 0. The step at 881 ends it and draws the next start, 881 + 600 + 100 = 1581.
  const Case cases[] = {
      {699, -1, 700}, {700, 1, 700}, {790, 1 - std::sin(kPi / 4), 700}, {880, 0, 700},
      {881, -1, 881 + 600 % 2000 + 100}, {1580, -1, 1581}, {1581, 1, 1581},
  };
  for (const Case& c : cases) {
    TMenuOverlayTimetable::TFrame frame = timetable.Step(c.t);
    // Both slots draw the same random value here, so they share one set of expected numbers.
    for (int slot = 0; slot < 2; ++slot) {
      if (c.alpha < 0) EXPECT_LT(frame.flashAlpha[slot], 0) << c.t;
      else EXPECT_NEAR(frame.flashAlpha[slot], c.alpha, 1e-5) << c.t;
      EXPECT_EQ(timetable.GetNextFlash(slot), c.next) << c.t;
    }
  }
  random = 4321;  // 4321 mod 2000 + 100 = 421 after the flash ends
  // The second flash runs from 1581 through 1761, so 1762 is the first step past its end.
  timetable.Step(1762);
  EXPECT_EQ(timetable.GetNextFlash(0), 1762u + 421u);
}

}  // namespace
