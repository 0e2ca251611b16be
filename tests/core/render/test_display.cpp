// ctest-labels: unit display
// Display set-up on the recording device: the mode decisions, forcings and fallbacks, the fatal
// paths through the environment's boxes and exits, the device context's checks and adapter quirks,
// the low-video-memory setting, frames, loss and the restore escalation.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "core/render/asset.h"
#include "core/render/ddutil.h"
#include "core/render/texture.h"
#include "tests/core/render/display_test_util.h"
#include "tests/core/render/texture_test_util.h"

namespace {

// Runs display set-up, drawing and loss recovery on a recording device and a fake environment. A
// test changes desktop, caps, adapter or memory values, restarts the handler so that the device
// receives them, requests a mode, and then checks the recorded calls, boxes, waits, exits and log
// lines. Failures are queued with FailNext before the call they are meant to hit. After a loss,
// Restore either restores the surfaces or sets the display up again, depending largely on how many
// frames have been drawn since the last set-up.
constexpr const char* kSmallBox =
    "Error|You cannot run this application at your current screen resolution. Change your display settings and "
    "run again.";
constexpr const char* kWindowedFailedBox = "Error|Failed to initialize windowed mode. Trying full screen.";

class Display : public DisplayFixture {
 protected:
  // Copies the fixture's values into the device while the handler is being started, so a test that
  // changes one of them has to call Restart() before it takes effect.
  void PrepareDevice(TRecordingDevice& device) override {
    device.SetDesktop(mDesktop);
    device.SetCaps(mCaps);
    device.SetAdapter(mAdapter);
    device.SetAvailableVideoMemory(mVideoMemory);
  }
  void SetUp() override {
    // Filled before the base set-up, because that already starts the handler and passes these
    // values to the device.
    mCaps = TRecordingDevice().GetCaps();
    mAdapter.description = "Recording device";
    mAdapter.driver = "recording";
    DisplayFixture::SetUp();
  }
  // Restarts the handler with the device values changed.
  void Restart() { StartHandler(); }
  // Requests a fixed 1024 x 768 game that is not hosted; tests of hosted programs call the handler
  // directly to pass true as the last argument.
  void SetDisplay(bool fullScreen, bool force = false, bool quiet = false) {
    mHandler->SetDisplay(1024, 768, fullScreen, force, quiet, false);
  }
  // Lists the creation attempts in call order, failed ones included: those carry their error code,
  // as in "-> 80004005".
  std::vector<std::string> Creates() const { return mDevice->CallsStartingWith("CreateDisplay"); }

  // Width, height, colour count and refresh rate. A colour count of -1 passes the colour checks,
  // 256 rules out a window, and 16 ends the program.
  TDesktopInfo mDesktop{1920, 1080, -1, 60};
  TDeviceCaps mCaps;
  TAdapterIdentifier mAdapter;
  uint32_t mVideoMemory = 256u << 20;
};

TEST_F(Display, WindowedSetUpIsReadyCentredAndShown) {
  SetDisplay(false);
  EXPECT_TRUE(mHandler->IsActive());
  EXPECT_FALSE(mHandler->IsFullScreen());
  EXPECT_EQ(Creates(), std::vector<std::string>{"CreateDisplay windowed 1024x768 32"});
  // A window at (0, 0) is centred on the 1920 x 1080 monitor: ((1920 - 480) / 2, (1080 - 360) / 2).
  EXPECT_EQ(mEnv.window, TRect(720, 360, 1200, 720));
  EXPECT_EQ(mEnv.shows, 1);
  // A window is shown without being activated; the switch to full screen is what activates it.
  EXPECT_EQ(mEnv.activations, 0);
  EXPECT_EQ(mEnv.readyPending, 1);
  EXPECT_EQ(mEnv.systemCursor, 1);
  EXPECT_STREQ(GetConfig("monitorfrequency").CStr(), "60");
  EXPECT_EQ(GetDisplayStatus(), TDisplayStatus::kWorking);
  EXPECT_TRUE(Logged("Device identifier:  \n  Driver: 'recording'\n  Description: 'Recording device'\n"));
  // The same mode again only marks the display ready.
  mDevice->ClearCalls();
  SetDisplay(false);
  EXPECT_TRUE(mHandler->IsActive());
  EXPECT_TRUE(Creates().empty());
  EXPECT_EQ(mEnv.systemCursor, 1);
}

TEST_F(Display, FullScreenSetUpActivatesAndChangesFromWindowed) {
  SetDisplay(false);
  EXPECT_TRUE(mHandler->SetFullScreen(true));
  EXPECT_TRUE(mHandler->IsFullScreen());
  EXPECT_TRUE(mHandler->IsActive());
  // The last entry is compared because the windowed creation is already on record; the switch
  // keeps the size and the depth.
  EXPECT_EQ(Creates().back(), "CreateDisplay full 1024x768 32");
  EXPECT_EQ(mEnv.activations, 1);
  EXPECT_TRUE(Logged("Created screen at 32 bpp."));
  EXPECT_TRUE(mHandler->SetFullScreen(false));
  EXPECT_FALSE(mHandler->IsFullScreen());
}

// Requests that are turned into full screen, or end the program, before any display is made.
struct TForcing {
  const char* name;
  int desktopWidth, desktopHeight, colours;
  bool external, lowMemory, container;
  const char* log;    // expected log line, or null
  const char* box;    // expected box, or null
  bool exits;         // exit -1 and no display
};

class Forcings : public Display, public testing::WithParamInterface<TForcing> {};

// Asks for a window in a situation that does not allow one, so a full-screen creation proves the
// forcing. A program with its own window is switched over, at 16 bits when memory is low. A hosted
// or contained one cannot be switched and ends with a box and exit code -1.
TEST_P(Forcings, Decide) {
  const TForcing& f = GetParam();
  mDesktop = {f.desktopWidth, f.desktopHeight, f.colours, 60};
  mEnv.external = f.external;
  mEnv.container = f.container;
  Restart();
  // Set after Restart, since a starting handler works this flag out from the stored setting.
  Data().lowMemoryVideo = f.lowMemory;
  SetDisplay(false);
  if (f.log) {
    EXPECT_TRUE(Logged(f.log)) << f.log;
  }
  if (f.box) {
    EXPECT_EQ(mEnv.boxes, std::vector<std::string>{f.box});
  } else {
    EXPECT_TRUE(mEnv.boxes.empty());
  }
  if (f.exits) {
    EXPECT_EQ(mEnv.exits, std::vector<int>{-1});
    EXPECT_TRUE(Creates().empty());
  } else {
    EXPECT_TRUE(mEnv.exits.empty());
    EXPECT_TRUE(mHandler->IsFullScreen());
    EXPECT_EQ(Creates(), std::vector<std::string>{std::string("CreateDisplay full 1024x768 ") +
                                                   (f.lowMemory ? "16" : "32")});
  }
}

// Each row breaks one condition, so the expected log line or box points to a single cause. The
// last argument turns the row's name into the test name, which has to be unique and free of spaces
// and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Display, Forcings,
    testing::Values(
        // 1029 < 1024 + 2 + 4: the window with its frame does not fit.
        TForcing{"Small", 1029, 1080, -1, false, false, false, "SetDisplay Forcing Fullscreen (SMALL)", nullptr, false},
        TForcing{"SmallHosted", 1029, 1080, -1, true, false, false, nullptr, kSmallBox, true},
        // 768 + 2 + 4 + 23 = 797 rows are needed.
        TForcing{"ShortDesktop", 1920, 796, -1, false, false, false, "SetDisplay Forcing Fullscreen (SMALL)", nullptr,
                 false},
        TForcing{"Palette", 1920, 1080, 256, false, false, false, "SetDisplay Forcing Fullscreen (PALLETTED)", nullptr,
                 false},
        TForcing{"PaletteHosted", 1920, 1080, 256, true, false, false, nullptr,
                 "Error|You cannot run this application when your video mode is 8 bits or less. Change your display "
                 "settings and run again.",
                 true},
        TForcing{"LowMemory", 1920, 1080, -1, false, true, false, "SetDisplay Forcing Fullscreen (MEMORY)", nullptr,
                 false},
        TForcing{"LowMemoryContainer", 1920, 1080, -1, false, true, true, nullptr,
                 "Error|You cannot run this application at your current screen resolution or bit depth (out of "
                 "memory). Change your display settings and run again. Closing other applications might also help.",
                 true}),
    [](const testing::TestParamInfo<TForcing>& info) { return info.param.name; });

TEST_F(Display, NothingHappensWhenInactiveMinimisedOrWithoutPlatform) {
  mEnv.active = false;
  SetDisplay(false);
  EXPECT_TRUE(Creates().empty());
  mEnv.active = true;
  mEnv.appActivePending = true;
  // The window counts as active again here, so the inactive application alone blocks the set-up.
  mEnv.appActive = false;
  SetDisplay(false);
  EXPECT_TRUE(Creates().empty());
  // Forced, an inactive application still sets up.
  SetDisplay(false, true);
  EXPECT_EQ(Creates().size(), 1u);

  mEnv.minimized = true;
  // Force overrides inactivity but not a minimised window, which costs one 100 ms wait, nor the
  // absent platform below: the creation count stays at 1 through both.
  SetDisplay(true, true);
  EXPECT_EQ(mEnv.sleeps, std::vector<int>{100});
  EXPECT_EQ(Creates().size(), 1u);
  mEnv.minimized = false;
  mEnv.platform = false;
  SetDisplay(true, true);
  EXPECT_EQ(Creates().size(), 1u);
  EXPECT_FALSE(mHandler->IsActive());
}

TEST_F(Display, WindowedFailureFallsBackToFullScreenThenGivesUp) {
  // Only one failure is queued, so the full-screen fallback succeeds after the box has been shown.
  mDevice->FailNext("CreateDisplay", DDERR_GENERIC);
  SetDisplay(false);
  EXPECT_EQ(mEnv.boxes, std::vector<std::string>{kWindowedFailedBox});
  EXPECT_TRUE(mHandler->IsActive());
  EXPECT_TRUE(mHandler->IsFullScreen());
  EXPECT_EQ(Creates(), (std::vector<std::string>{"CreateDisplay windowed 1024x768 32 -> 80004005",
                                                 "CreateDisplay full 1024x768 32"}));

  // Both fail: the fatal box, a quit, and the next set-up ends the program.
  Restart();
  mEnv.boxes.clear();
  // One failure is for the window and one for the full-screen fallback, which leaves nothing to
  // fall back on.
  for (int i = 0; i < 2; ++i) mDevice->FailNext("CreateDisplay", DDERR_GENERIC);
  SetDisplay(false);
  EXPECT_TRUE(Logged("ERROR FALLBACK FAILED"));
  ASSERT_EQ(mEnv.boxes.size(), 3u);
  EXPECT_EQ(mEnv.boxes[0], kWindowedFailedBox);
  // No display was ever made on this device: the full-screen attempt also finds no other device.
  EXPECT_EQ(mEnv.boxes[1].rfind("Error|Sorry, but this product isn't compatible with your display.", 0), 0u);
  EXPECT_EQ(mEnv.boxes[2].rfind("Error|Failed to initialize window. Please try running the game again.", 0), 0u);
  EXPECT_EQ(mEnv.quits, std::vector<int>{0});
  EXPECT_TRUE(Data().fatal);
  // The fatal flag outlives the failed set-up: the first time a quit is requested, and even a
  // forced set-up after it exits with -1 without trying again.
  SetDisplay(false, true);
  EXPECT_EQ(mEnv.exits, std::vector<int>{-1});
}

TEST_F(Display, FullScreenFailureFallsBackToAWindow) {
  // The full-screen attempt fails on the default device; the next device index finds none.
  mDevice->FailNext("CreateDisplay", DDERR_GENERIC);
  // The queued failure is used up by the full-screen attempt, so the windowed fallback that
  // follows can succeed.
  SetDisplay(true);
  EXPECT_TRUE(Logged("Failed to create screen at 32 bpp."));
  EXPECT_TRUE(Logged("Failed to create a DirectDraw device after trying all GUIDs"));
  ASSERT_EQ(mEnv.boxes.size(), 2u);
  EXPECT_EQ(mEnv.boxes[0].rfind("Error|Sorry, but this product isn't compatible with your display.", 0), 0u);
  EXPECT_EQ(mEnv.boxes[1],
            "Error|Failed to initialize full screen mode. Your video card is not supported. Trying to run in a "
            "window.");
  EXPECT_TRUE(mHandler->IsActive());
  EXPECT_FALSE(mHandler->IsFullScreen());
  // A display was made in this run: a later failing full-screen set-up shows no incompatibility box.
  mEnv.boxes.clear();
  mDevice->FailNext("CreateDisplay", DDERR_GENERIC);
  SetDisplay(true, true, true);
  EXPECT_TRUE(mEnv.boxes.empty());
}

TEST_F(Display, FailureInTheBackgroundMarksBrokenAndWaits) {
  // In the background a failure leads to no box and no fallback: one creation is tried, and the
  // broken mark leaves the rest to a later Restore.
  mEnv.foreground = false;
  mDevice->FailNext("CreateDisplay", DDERR_GENERIC);
  SetDisplay(false);
  EXPECT_TRUE(Logged("SetDisplay marking DirectX Broken: ACTIVE, FOREGROUND"));
  EXPECT_TRUE(Data().broken);
  EXPECT_EQ(GetDisplayStatus(), TDisplayStatus::kBroken);
  EXPECT_TRUE(mEnv.boxes.empty());
  EXPECT_EQ(Creates().size(), 1u);
}

TEST_F(Display, FailedFullScreenAfterAnEarlierOneWaitsForTheRestore) {
  // Full screen has worked once before the failure, so the failure is taken as temporary: a broken
  // mark and a 150 ms wait replace the box and the windowed fallback that a first failure gets.
  SetDisplay(true);
  SetDisplay(false);
  mDevice->FailNext("CreateDisplay", DDERR_GENERIC);
  SetDisplay(true);
  EXPECT_TRUE(Data().broken);
  EXPECT_EQ(mEnv.sleeps, std::vector<int>{150});
  EXPECT_TRUE(mEnv.boxes.empty());
}

TEST_F(Display, TooFewColoursEndsTheProgram) {
  // With 256 colours full screen is still a way out; with 16 the set-up ends the program even
  // though full screen was requested.
  mDesktop.colours = 16;
  Restart();
  SetDisplay(true);
  ASSERT_EQ(mEnv.boxes.size(), 1u);
  EXPECT_EQ(mEnv.boxes[0].rfind("Error|DirectX requires that you have your screen set to 256 color mode", 0), 0u);
  EXPECT_EQ(mEnv.exits, std::vector<int>{-1});
  EXPECT_TRUE(Data().fatal);
}

TEST_F(Display, AntialiasHintIsDroppedWhenItFails) {
  mHandler->SetOption("hint_antialias", "1");
  mHandler->SetOption("antialias", "1");
  // One failure is enough to switch off both the hint and the option. The same set-up then tries
  // again, which gives two creations and no box.
  mDevice->FailNext("CreateDisplay", DDERR_GENERIC);
  SetDisplay(false);
  EXPECT_TRUE(mHandler->IsActive());
  EXPECT_STREQ(mHandler->GetOption("hint_antialias").CStr(), "0");
  EXPECT_STREQ(mHandler->GetOption("antialias").CStr(), "0");
  EXPECT_EQ(Creates().size(), 2u);
  EXPECT_TRUE(mEnv.boxes.empty());
}

TEST_F(Display, ReEntryReturnsAndReleasesTheMouseMutex) {
  // Imitates a call that arrives while a set-up is running. It waits 50 ms and returns, leaving
  // the flag set because the flag belongs to the outer call.
  Data().inSetDisplay = true;
  SetDisplay(false);
  EXPECT_EQ(mEnv.sleeps, std::vector<int>{50});
  EXPECT_TRUE(Creates().empty());
  EXPECT_TRUE(Data().inSetDisplay);
  // Another thread can take the mutex: nothing was left held.
  bool taken = false;
  // The lock is tried from another thread because on the same thread a recursive mutex would be
  // granted even while still held, hiding a missing unlock.
  std::thread([&] {
    auto& mutex = mHandler->GetContext()->GetMouseMutex();
    taken = mutex.try_lock();
    if (taken) mutex.unlock();
  }).join();
  EXPECT_TRUE(taken);
}

TEST_F(Display, HostedRunsWindowedAtTheScaledSizeAndKeepsTheLayout) {
  mEnv.hosted = true;
  mEnv.external = true;
  mEnv.scale = 0.5f;
  // Full screen is requested, yet a hosted program gets a window, at the scaled size: 1024 x 0.5 =
  // 512 and 768 x 0.5 = 384.
  mHandler->SetDisplay(1024, 768, true, false, false, true);
  EXPECT_EQ(Creates(), std::vector<std::string>{"CreateDisplay windowed 512x384 32"});
  EXPECT_EQ(mEnv.window, TRect(0, 0, 480, 360));  // left where the host put it
  // A lost host window ends the program.
  mEnv.externalAlive = false;
  SetDisplay(false, true);
  EXPECT_TRUE(Logged("Error: mExternalWindowParent is lost, exiting!"));
  EXPECT_EQ(mEnv.exits, std::vector<int>{-1});
}

TEST_F(Display, TravoEditionStaysWindowed) {
  // This flag overrides the requested full screen without making the set-up fail.
  mEnv.travo = true;
  SetDisplay(true);
  EXPECT_FALSE(mHandler->IsFullScreen());
  EXPECT_TRUE(mHandler->IsActive());
}

TEST_F(Display, DeviceChecksAndQuirks) {
  mCaps.maxTextureWidth = 512;
  Restart();
  mEnv.foreground = false;  // no fallback: the failure is only marked
  SetDisplay(false);
  EXPECT_TRUE(Logged("TDXContext::Create - context does not support 1024x1024 textures! Failing!"));
  // A failed check after creation must leave no display behind, otherwise the handler could hold a
  // device that the context has rejected.
  EXPECT_FALSE(mDevice->HasDisplay());
  EXPECT_FALSE(mHandler->IsActive());

  // The caps are reset first, so the missing hardware flag is the only thing that can fail this
  // set-up.
  mCaps = TRecordingDevice().GetCaps();
  mCaps.hardware = false;
  Restart();
  SetDisplay(false);
  EXPECT_TRUE(Logged("TDXContext::Create failed! Could not find a hardware renderer."));
  EXPECT_FALSE(mDevice->HasDisplay());

  mCaps.hardware = true;
  // The description text alone switches the setting on, and it does not turn on the expansion of
  // indexed draws, which belongs to a different adapter.
  mAdapter.description = "Intel(R) Something";
  Restart();
  mEnv.foreground = true;
  SetDisplay(false);
  EXPECT_STREQ(GetConfig("brokenindexedverts").CStr(), "1");
  EXPECT_FALSE(mHandler->mExpandIndexedDraws);
}

TEST_F(Display, LargeVramUsageRetriesAt16BitsOnTheExpandingAdapter) {
  mAdapter.description = "SiS Mirage 3 Graphics";
  SetConfig("largevramusage", "1");
  Restart();
  SetDisplay(true);
  EXPECT_TRUE(mHandler->mExpandIndexedDraws);
  // No failure was queued: the 32-bit display is created and then replaced by a 16-bit one. The
  // choice is kept in the "16bitmode" option.
  EXPECT_EQ(Creates(), (std::vector<std::string>{"CreateDisplay full 1024x768 32", "CreateDisplay full 1024x768 16"}));
  EXPECT_STREQ(mHandler->GetOption("16bitmode").CStr(), "1");
  EXPECT_TRUE(mHandler->IsActive());
}

TEST_F(Display, LowVideoMemoryPicks16Bits) {
  // 8 MiB in place of the default 256 MiB. The depth is chosen before creation, so there is a
  // single 16-bit creation and no 32-bit attempt before it.
  mVideoMemory = 8u << 20;
  Restart();
  SetDisplay(true);
  EXPECT_TRUE(Logged("Created screen at 16 bpp."));
  EXPECT_EQ(Creates(), std::vector<std::string>{"CreateDisplay full 1024x768 16"});
}

TEST_F(Display, DescriptionCarriesTheHexDumps) {
  SetDisplay(false);
  // The dump follows memory order, low byte first in each 32-bit word: 4096 is 0x1000 and appears
  // as 00100000, 24 is 0x18 and appears as 18000000, and 1024 is 0x400 and appears as 00040000.
  const TString& description = mHandler->GetContext()->GetDescription();
  // Caps words: 4096, 4096, 0, 24, then the flag bits.
  EXPECT_GE(description.Find("DDCAPS: 00100000001000000000000018000000"), 0) << description.CStr();
  // Mode words: 1024, 768, 32 bits.
  EXPECT_GE(description.Find("D3DDESC: 000400000003000020000000"), 0);
  const uint8_t bytes[] = {0x00, 0xAB, 0x7F, 0x10};
  // Two upper-case digits per byte with leading zeros kept, so 4 bytes give 8 characters and a
  // length of 0 gives an empty text.
  EXPECT_STREQ(HexDump(bytes, 4).CStr(), "00AB7F10");
  EXPECT_STREQ(HexDump(bytes, 0).CStr(), "");
}

TEST_F(Display, OutOfVideoMemoryWritesTheSettingOnceAndLaterRunsStartFullScreen16) {
  SetDisplay(false);
  mHandler->OnOutOfVideoMemory();
  EXPECT_TRUE(Logged("OutOfVideoMemory triggered!"));
  EXPECT_TRUE(Data().broken);
  std::string path = mCommon + "/display.xml";
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("<Settings"), std::string::npos) << text.str();
  EXPECT_NE(text.str().find("LowMemoryVideo=\"1\""), std::string::npos) << text.str();
  // Deleting the file makes a second write detectable: the repeated call has to leave it absent.
  std::remove(path.c_str());
  mHandler->OnOutOfVideoMemory();
  EXPECT_FALSE(std::ifstream(path).good());

  // The restore reconfigures: the "mDirectDraw NULL" path with its box, a quiet forced set-up.
  mEnv.boxes.clear();
  Data().Restore();
  EXPECT_TRUE(Logged("TPlatformData::Restore: mDirectDraw NULL. Calling SetDisplay()"));
  ASSERT_EQ(mEnv.boxes.size(), 1u);
  EXPECT_EQ(mEnv.boxes[0].rfind("Reconfiguring|Your video card doesn't have enough memory", 0), 0u);
  EXPECT_EQ(Creates().back(), "CreateDisplay full 1024x768 16");
  EXPECT_TRUE(mHandler->IsActive());

  // A later run reads the setting.
  std::ofstream(path) << "<Settings LowMemoryVideo=\"1\"/>";
  Restart();
  EXPECT_TRUE(Logged("Low memory video card setting enabled!"));
  SetDisplay(false);
  EXPECT_EQ(Creates().back(), "CreateDisplay full 1024x768 16");
  // While the low-memory setting is on, a change to a window is refused up front, matching the
  // forcing that SetDisplay applies.
  EXPECT_FALSE(mHandler->SetFullScreen(false));
}

TEST_F(Display, SetFullScreenRefusesAWindowItCannotHave) {
  SetDisplay(true);
  // The colour count comes first here, unlike in TDesktopInfo. 256 colours rule out a window, and
  // so does a 1024 x 768 desktop, because the frame raises the need to 1030 x 797. The third call
  // removes both obstacles.
  mHandler->GetContext()->SetDesktopMode(256, 1920, 1080);
  EXPECT_FALSE(mHandler->SetFullScreen(false));
  mHandler->GetContext()->SetDesktopMode(-1, 1024, 768);
  EXPECT_FALSE(mHandler->SetFullScreen(false));
  mHandler->GetContext()->SetDesktopMode(-1, 1920, 1080);
  EXPECT_TRUE(mHandler->SetFullScreen(false));
  EXPECT_FALSE(mHandler->IsFullScreen());
}

TEST(PlaceWindow, FitsOnTheArea) {
  const TRect area(0, 40, 1920, 1080);
  // The first case centres 1030 x 797 on an area of 1920 x 1040 that starts at row 40: (1920 -
  // 1030) / 2 = 445, and 40 + (1040 - 797) / 2 = 161 with the half dropped. In the far-corner case
  // the origin becomes 1920 - 1030 = 890 and 1080 - 797 = 283.
  struct {
    TRect rect;
    int flags;
    TRect expected;
  } cases[] = {
      {TRect(0, 0, 1030, 797), kPlaceCentre, TRect(445, 161, 1475, 958)},
      {TRect(0, 0, 1030, 797), 0, TRect(0, 40, 1030, 837)},             // pulled down to the top
      {TRect(1500, 900, 2530, 1697), 0, TRect(890, 283, 1920, 1080)},   // pulled in from the far corner
      {TRect(0, 0, 2000, 500), kPlaceCentre, TRect(0, 0, 2000, 500)},   // too wide: unchanged
  };
  for (const auto& c : cases) EXPECT_EQ(FitRectOnArea(c.rect, area, c.flags), c.expected);
}

// ---- Frames, loss and restore -------------------------------------------------------------------

class Frames : public Display {
 protected:
  TAssetManager mAssets;
  // Starts each of these tests with a working window and no frames drawn, so one creation is
  // already on record unless the test clears the calls.
  void SetUp() override {
    Display::SetUp();
    SetDisplay(false);
    ASSERT_TRUE(mHandler->IsActive());
  }
};

TEST_F(Frames, LossAfterEnoughFramesRestoresSurfacesReloadsTexturesAndRedraws) {
  TMemoryFiles files;
  files.Add("tex/a.png", EncodePng(8, 8, true));
  std::shared_ptr<TTexture> texture = TTexture::Get("tex/a.png");
  ASSERT_TRUE(texture && texture->GetSurface());
  // Three frames are the threshold: from there on Restore brings back the surfaces of the existing
  // display, while after two it makes a new one.
  DrawFrames(3);
  int restoreTasks = mEnv.restoreTasks, invalidates = mEnv.invalidates;

  mDevice->SimulateDeviceLoss();
  EXPECT_FALSE(mRenderer->BeginDraw(false));  // lost front buffer in the foreground
  EXPECT_TRUE(Data().broken);
  EXPECT_EQ(GetDisplayStatus(), TDisplayStatus::kBroken);
  // Cleared so that an empty creation list further down proves that Restore kept the display.
  mDevice->ClearCalls();
  Data().Restore();

  EXPECT_FALSE(Data().broken);
  EXPECT_EQ(GetDisplayStatus(), TDisplayStatus::kWorking);
  EXPECT_EQ(Count("RestoreAllSurfaces"), 1);
  EXPECT_TRUE(Creates().empty());
  EXPECT_EQ(mEnv.restoreTasks, restoreTasks + 1);
  EXPECT_GE(mEnv.invalidates, invalidates + 1);
  EXPECT_EQ(mEnv.cursorRestores, 1);
  // The texture was released and loaded again from its file: the picture is back.
  ASSERT_TRUE(texture->GetSurface());
  uint32_t* pixels = nullptr;
  int pitch = 0;
  ASSERT_TRUE(texture->Lock(pixels, pitch));
  // The pitch counts pixels here, not bytes, since it indexes 32-bit values: row 3, column 2 is 3
  // * pitch + 2, while Gradient takes x first.
  EXPECT_EQ(pixels[3 * pitch + 2], Gradient(2, 3));
  texture->Unlock();
  DrawFrames(1);
}

TEST_F(Frames, LossWithinThreeFramesOfASetUpSetsUpAgain) {
  DrawFrames(2);
  mDevice->SimulateDeviceLoss();
  mDevice->ClearCalls();
  Data().Restore();
  EXPECT_TRUE(Logged("TPlatformData::Restore: Working count too small (2). Calling SetDisplay()"));
  EXPECT_EQ(Creates(), std::vector<std::string>{"CreateDisplay windowed 1024x768 32"});
  EXPECT_TRUE(mHandler->IsActive());
  DrawFrames(1);

  // Inactive with a small count: only marked broken.
  mEnv.active = false;
  Data().Restore();
  EXPECT_TRUE(Data().broken);
}

TEST_F(Frames, CooperativeLevelFailures) {
  DrawFrames(3);
  // Another program holds exclusive mode: one 100 ms wait, nothing else.
  mDevice->SetCooperativeLevel(DDERR_NOEXCLUSIVEMODE);
  mDevice->ClearCalls();
  Data().Restore();
  EXPECT_EQ(mEnv.sleeps, std::vector<int>{100});
  EXPECT_TRUE(Creates().empty());
  // A changed mode: a forced set-up at once.
  mDevice->SetCooperativeLevel(DDERR_WRONGMODE);
  Data().Restore();
  EXPECT_EQ(Creates().size(), 1u);
  // Any other failure: five waits, then give up.
  mDevice->SetCooperativeLevel(DDERR_GENERIC);
  mEnv.sleeps.clear();
  Data().Restore();
  // Five waits of 100 ms give up after half a second. The creation count is still the 1 from the
  // changed mode, so giving up does not set up the display.
  EXPECT_EQ(mEnv.sleeps, std::vector<int>(5, 100));
  EXPECT_EQ(Creates().size(), 1u);
}

TEST_F(Frames, RestoreReentryAndMinimised) {
  // Imitates a nested call: it marks the display broken, waits 50 ms and returns. The flag belongs
  // to the outer restore, so the test clears it itself before going on.
  Data().inRestore = true;
  Data().Restore();
  EXPECT_TRUE(Data().broken);
  EXPECT_EQ(mEnv.sleeps, std::vector<int>{50});
  Data().inRestore = false;
  mEnv.minimized = true;
  Data().Restore();
  EXPECT_EQ(mEnv.sleeps, (std::vector<int>{50, 100}));
  EXPECT_TRUE(Data().broken);
}

TEST_F(Frames, SceneAndPresentFailures) {
  DrawFrames(1);
  EXPECT_EQ(Data().workingCount, 1u);
  ASSERT_TRUE(mRenderer->BeginDraw(false));
  mDevice->FailNext("EndScene", D3DERR_SCENE_END_FAILED);
  mRenderer->EndDraw(true);
  EXPECT_TRUE(Data().broken);
  // The one present belongs to the first frame: when EndScene fails, the frame is not presented.
  EXPECT_EQ(Count("Present"), 1);

  // A lost present goes through the restore (a full set-up: too few frames).
  Restart();
  SetDisplay(false);
  ASSERT_TRUE(mRenderer->BeginDraw(false));
  mDevice->FailNext("Present", DDERR_SURFACELOST);
  mRenderer->EndDraw(true);
  EXPECT_TRUE(Logged("TPlatform::EndDraw: DDERR_SURFACELOST on UpdateFrame or EndScene"));
  // One creation comes from SetDisplay after the restart and one from the restore that the lost
  // present started.
  EXPECT_EQ(Creates().size(), 2u);
  EXPECT_TRUE(mHandler->IsActive());

  // A movie covering the game: the frame is not presented.
  mEnv.movieLocked = true;
  mDevice->ClearCalls();
  DrawFrames(1);
  EXPECT_EQ(Count("Present"), 0);
}

TEST_F(Frames, LostBeginSceneRestoresAndBeginsAgain) {
  // Three frames take Restore down the path that keeps the display. Only the next BeginScene
  // fails, so the second try succeeds and the caller can draw and end the frame as usual.
  DrawFrames(3);
  mDevice->FailNext("BeginScene", DDERR_SURFACELOST);
  EXPECT_TRUE(mRenderer->BeginDraw(false));
  EXPECT_TRUE(Logged("TRenderer::BeginDraw: DDERR_SURFACELOST on BeginScene"));
  EXPECT_EQ(Count("RestoreAllSurfaces"), 1);
  mRenderer->EndDraw(true);
}

TEST_F(Frames, BrokenMarksAreThrottled) {
  mHandler->MarkBrokenThrottled();
  EXPECT_TRUE(Data().broken);
  EXPECT_EQ(Data().brokenTime, mEnv.now);
  // Cleared by hand so that a new mark can be seen.
  Data().broken = false;
  mEnv.now += 250;
  mHandler->MarkBrokenThrottled();  // 250 ms later: still within the window
  EXPECT_FALSE(Data().broken);
  mEnv.now += 1;
  // At 251 ms the mark is accepted. The refused call at 250 ms must not have moved brokenTime,
  // otherwise the window would have started anew and this call would be refused too.
  mHandler->MarkBrokenThrottled();
  EXPECT_TRUE(Data().broken);
  EXPECT_EQ(Data().brokenTime, mEnv.now);
}

TEST_F(Frames, SimulatedLossFromTheSetting) {
  DrawFrames(3);
  SetConfig("simulatedeviceloss", "1");
  // BeginDraw uses the setting up by writing "0" back, so one request causes one loss and the
  // frame after Restore draws normally.
  EXPECT_FALSE(mRenderer->BeginDraw(false));
  EXPECT_STREQ(GetConfig("simulatedeviceloss").CStr(), "0");
  EXPECT_TRUE(Data().broken);
  Data().Restore();
  DrawFrames(1);
}

TEST_F(Frames, WorkingCountResetsAndFlipIsDone) {
  DrawFrames(2);
  // With the count back at 0, a loss before three more frames leads to a full set-up again.
  mHandler->ResetWorkingCount();
  EXPECT_EQ(Data().workingCount, 0u);
  EXPECT_TRUE(mHandler->IsFlipDone());
  // The flip already counts as done, so waiting for it returns without sleeping.
  mHandler->WaitForFlip();
  EXPECT_TRUE(mEnv.sleeps.empty());
}

}  // namespace

namespace {

// Render targets in a hosted window scaled by 2: targets are drawn unscaled, and every way out
// leaves the viewport and the scale as they were.
TEST_F(Display, RenderTargetsAreUnscaledAndRestoreTheViewport) {
  mEnv.hosted = mEnv.external = true;
  mEnv.scale = 2.0f;
  mHandler->SetDisplay(256, 128, false, false, false, true);
  ASSERT_TRUE(mHandler->IsActive());
  mRenderer->ResetClipRect(TRect(0, 0, 256, 128));
  TDevViewport screen = mDevice->GetViewport();
  // The viewport is in scaled pixels: 256 x 2 = 512. Inside the target it is the texture's own 64
  // x 32, so the scale must be suspended there and brought back afterwards.
  EXPECT_EQ(screen.width, 512);
  std::shared_ptr<TTexture> texture = TTexture::Create(64, 32, true);
  ASSERT_TRUE(texture && texture->GetSurface());

  ASSERT_TRUE(mRenderer->BeginRenderTarget(texture, 1));
  TDevViewport inside = mDevice->GetViewport();
  EXPECT_EQ(inside.width, 64);
  EXPECT_EQ(inside.height, 32);
  mRenderer->EndRenderTarget();
  EXPECT_EQ(mDevice->GetViewport(), screen);

  mDevice->FailNext("Blt", DDERR_GENERIC);
  // A begin that returns false gets no matching EndRenderTarget, so it has to undo its own
  // changes: the viewport, the unscaled flag and the saved entry on the viewport stack.
  EXPECT_FALSE(mRenderer->BeginRenderTarget(texture, 2));
  EXPECT_TRUE(Logged("BeginRenderTarget failed because of the above DX error."));
  EXPECT_EQ(mDevice->GetViewport(), screen);
  EXPECT_FALSE(Data().unscaled);
  EXPECT_TRUE(Data().viewportStack.empty());

  // BeginScene is another point of failure inside the begin, and the same undoing has to happen
  // from there.
  mDevice->FailNext("BeginScene", DDERR_GENERIC);
  EXPECT_FALSE(mRenderer->BeginRenderTarget(texture, 1));
  EXPECT_EQ(mDevice->GetViewport(), screen);
  EXPECT_FALSE(Data().unscaled);
}

}  // namespace
