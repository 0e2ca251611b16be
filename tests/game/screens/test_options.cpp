// ctest-labels: unit frontend
#include "game/screens/options.h"

#include <memory>

#include "core/platform/prefsdb.h"
#include "core/script/windowstyle.h"
#include "core/ui/button.h"
#include "core/ui/slider.h"
#include "game/core/settings.h"
#include "tests/core/platform/platform_fakes.h"
#include "tests/game/core/game_fixture.h"

namespace {

class Options : public shelltest::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    mSettings = TSettings::Create();
    mSettings->ApplyPreferences();
    mDisplay.fullScreen = true;
    SetDisplayService(&mDisplay);
  }
  void TearDown() override {
    mWindow.reset();
    SetDisplayService(nullptr);
    TSettings::Destroy();
    GameTest::TearDown();
  }
  // The options window with the named controls (a slider where the name says so, else a
  // toggle button), set up as its screen script would leave it.
  TOptions* Open(std::initializer_list<const char*> controls) {
    mWindow = std::make_unique<TOptions>();
    for (const char* name : controls) {
      TWindow* child = TString(name).Find("slider") >= 0 ? TSlider::Create() : TButton::Create();
      child->SetName(name);
      child->SetSize(200, 20);
      mWindow->AddChild(child, false);
    }
    mScript->DoLuaString("optionsStyle = {}");
    std::unique_ptr<TLuaTable> table(mScript->GetGlobalTable("optionsStyle"));
    TWindowStyle style(table.get());
    mWindow->PostCreate(style);
    return mWindow.get();
  }
  TSlider* Slider(const char* name) { return static_cast<TSlider*>(mWindow->FindChild(name, -1)); }
  bool ToggledOn(const char* name) { return static_cast<TButton*>(mWindow->FindChild(name, -1))->IsToggleOn(); }
  int Stored(const char* key) { return mSettings->GetPrefsDB()->GetInt(key, -1, mSettings->GetCurrentUser()); }

  TSettings* mSettings = nullptr;
  TFakeDisplay mDisplay;
  std::unique_ptr<TOptions> mWindow;
};

const std::initializer_list<const char*> kAll = {"fullscreen", "mutebox", "sfxlevelslider", "musiclevelslider"};

TEST_F(Options, ANewPlayerSeesThreeQuarterVolumesAndSoundOn) {
  mSettings->CreateNewUser("Ann");
  Sound()->SetCategoryVolume(1000, 0.1f);  // moved live elsewhere, never saved
  Sound()->SetCategoryVolume(1001, 0.1f);
  Open(kAll);
  EXPECT_FLOAT_EQ(Slider("sfxlevelslider")->GetValue(), 0.75f);
  EXPECT_FLOAT_EQ(Slider("musiclevelslider")->GetValue(), 0.75f);
  EXPECT_FALSE(ToggledOn("mutebox"));
  EXPECT_TRUE(ToggledOn("fullscreen"));  // the first start is full screen
  // Setting the sliders applied the stored volumes again.
  EXPECT_FLOAT_EQ(Sound()->GetVolume(1000), 0.75f);
  EXPECT_FLOAT_EQ(Sound()->GetVolume(1001), 0.75f);
}

TEST_F(Options, ControlsShowThePlayersStoredChoices) {
  mSettings->CreateNewUser("Ann");
  mSettings->GetPrefsDB()->SetInt("soundoff", 1, 0);
  mSettings->GetPrefsDB()->SetInt("soundlevel", 200, 0);
  mSettings->GetPrefsDB()->SetInt("musiclevel", 1000, 0);
  ASSERT_TRUE(mSettings->ToggleFullScreen());
  Open({"fullscreen", "sfxlevelslider", "musiclevelslider"});  // no mute box
  EXPECT_FALSE(ToggledOn("fullscreen"));
  EXPECT_FLOAT_EQ(Slider("sfxlevelslider")->GetValue(), 0.2f);
  EXPECT_FLOAT_EQ(Slider("musiclevelslider")->GetValue(), 1.0f);
  Open({"mutebox"});
  EXPECT_TRUE(ToggledOn("mutebox"));
  mSettings->GetPrefsDB()->SetInt("soundoff", 2, 0);  // only exactly 1 means muted
  Open({"mutebox"});
  EXPECT_FALSE(ToggledOn("mutebox"));
}

TEST_F(Options, SlidersActLiveAndSaveVolumesKeepsThem) {
  mSettings->CreateNewUser("Ann");
  Open(kAll);
  Slider("sfxlevelslider")->SetValue(0.4f, false);
  EXPECT_FLOAT_EQ(Sound()->GetVolume(1000), 0.4f);
  EXPECT_FLOAT_EQ(Sound()->GetVolume(0), 0.4f);
  EXPECT_FLOAT_EQ(Sound()->GetVolume(1001), 0.75f);
  Slider("musiclevelslider")->SetValue(0.9996f, false);
  EXPECT_FLOAT_EQ(Sound()->GetVolume(1001), 0.9996f);
  EXPECT_FLOAT_EQ(Sound()->GetVolume(1000), 0.4f);
  EXPECT_EQ(Stored("soundlevel"), 750);  // nothing stored until the script asks

  mScript->DoLuaString("SaveVolumes()");
  EXPECT_EQ(Stored("soundlevel"), 400);
  EXPECT_EQ(Stored("musiclevel"), 999);  // truncated

  mWindow.reset();  // the screen went: its script function goes with it
  mScript->DoLuaString("saveVolumesType = type(SaveVolumes)");
  EXPECT_STREQ(mScript->GetGlobalString("saveVolumesType").CStr(), "nil");
}

TEST_F(Options, TheFullScreenBoxFollowsTheDisplay) {
  Open(kAll);
  ASSERT_TRUE(ToggledOn("fullscreen"));
  mDisplay.fullScreen = false;  // Alt+Enter while the screen is open
  mWindow->Draw();
  EXPECT_FALSE(ToggledOn("fullscreen"));
  mDisplay.fullScreen = true;
  mWindow->Draw();
  EXPECT_TRUE(ToggledOn("fullscreen"));
  // A box the player clicked stays as clicked while the display has not changed.
  static_cast<TButton*>(mWindow->FindChild("fullscreen", -1))->SetToggleState(false);
  mWindow->Draw();
  EXPECT_FALSE(ToggledOn("fullscreen"));
}

TEST_F(Options, WithoutAPlayerTheGlobalRowsAreUsed) {
  Open(kAll);
  Slider("sfxlevelslider")->SetValue(0.5f, false);
  mWindow->SaveVolumes();
  EXPECT_EQ(mSettings->GetPrefsDB()->GetInt("soundlevel", -1, -1), 500);
}

}  // namespace
