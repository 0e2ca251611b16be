// ctest-labels: unit winscript
// A small screen script driven end to end through the platform's event pump on SDL's dummy video
// driver: hover, press, a script command, SwapToModal, PopModal, kModalClosed, DoModal's return;
// Enter, Escape and a hot key.

#include <SDL.h>

#include "core/platform/sdl/platformimpl.h"
#include "core/platform/sysmessage.h"
#include "core/ui/button.h"
#include "core/ui/windowsystem.h"
#include "tests/core/platform/platform_fakes.h"
#include "tests/core/ui/winscript_test_util.h"

namespace {

void NoSleep(uint32_t) {}

const char kMain[] = R"(
MakeDialog {
  Button { name = "look", x = 0, y = 0, w = 20, h = 10 },
  Button { name = "swap", x = 30, y = 0, w = 20, h = 10,
           command = function() SwapToModal("scripts/second.lua") end },
}
)";

const char kSecond[] = R"(
MakeDialog {
  Button { name = "ok", x = 0, y = 0, w = 10, h = 10, default = true, close = true },
  Button { name = "back", x = 12, y = 0, w = 10, h = 10, cancel = true,
           command = function() gEscaped = GetButtonName() end },
  Button { name = "hot", x = 24, y = 0, w = 10, h = 10,
           command = function() gInner = DoModal("scripts/inner.lua"); gInnerReturned = true end },
}
RegisterHotkey("alt-h", "hot")
)";

const char kInner[] = R"(
MakeDialog {
  Button { name = "pop", x = 40, y = 20, w = 10, h = 10,
           command = function() PopModal("scripts/inner.lua") end },
}
)";

class WinScriptEvents : public WinScriptFixture {
 protected:
  void SetUp() override {
    mOldSleep = SetPlatformSleep(&NoSleep);
    WinScriptFixture::SetUp();
    SetDisplayService(&mDisplay);
    mImpl = std::make_unique<TPlatformImpl>("", true);
    ASSERT_TRUE(mImpl->CreateMainWindow());
    Pump();
    AddScript("scripts/main.lua", kMain);
    AddScript("scripts/second.lua", kSecond);
    AddScript("scripts/inner.lua", kInner);
  }
  void TearDown() override {
    mImpl.reset();
    SetDisplayService(nullptr);
    TakePostedQuit();
    WinScriptFixture::TearDown();
    SetPlatformSleep(mOldSleep);
  }
  uint32_t WindowId() { return SDL_GetWindowID(mImpl->GetWindow()); }
  // Reads events until two idle passes in a row, each handed to the window manager.
  void Pump() {
    int idle = 0;
    for (int guard = 0; guard < 200 && idle < 2; ++guard) {
      TEvent event;
      mImpl->GetEvent(event);
      idle = event.type == kEventIdle ? idle + 1 : 0;
      if (event.type != kEventQuit) mManager->HandleEvent(event);
    }
  }
  // The pump reads the pointer's game position from the display.
  void Move(int x, int y) {
    mDisplay.mouseX = x;
    mDisplay.mouseY = y;
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = WindowId();
    e.motion.x = x;
    e.motion.y = y;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    Pump();
  }
  void Click(int x, int y) {
    Move(x, y);
    for (bool down : {true, false}) {
      SDL_Event e{};
      e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
      e.button.windowID = WindowId();
      e.button.button = SDL_BUTTON_LEFT;
      e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
      e.button.x = x;
      e.button.y = y;
      ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    Pump();
  }
  void Key(SDL_Scancode scancode, SDL_Keycode sym, uint16_t mod, const char* text) {
    for (bool down : {true, false}) {
      SDL_Event e{};
      e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
      e.key.windowID = WindowId();
      e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
      e.key.keysym.scancode = scancode;
      e.key.keysym.sym = sym;
      e.key.keysym.mod = mod;
      ASSERT_EQ(SDL_PushEvent(&e), 1);
      if (down && text) {
        SDL_Event t{};
        t.type = SDL_TEXTINPUT;
        t.text.windowID = WindowId();
        std::strncpy(t.text.text, text, sizeof(t.text.text) - 1);
        ASSERT_EQ(SDL_PushEvent(&t), 1);
      }
    }
    Pump();
  }
  TButton* Button(const char* name) { return static_cast<TButton*>(mScreen->FindChild(name, -1)); }

  TSleepFn mOldSleep = nullptr;
  TFakeDisplay mDisplay;
  std::unique_ptr<TPlatformImpl> mImpl;
};

}  // namespace

TEST_F(WinScriptEvents, ScreenScriptThroughTheEventPump) {
  Start("gResult = DoModal('scripts/main.lua')");
  TModalWindow* modal = mManager->GetTopModal();
  ASSERT_NE(Button("look"), nullptr);

  // Hover, then a press whose command swaps the modal's contents.
  Move(5, 5);
  EXPECT_EQ(Button("look")->GetState(), 2);
  Click(35, 5);
  EXPECT_EQ(Button("look"), nullptr);
  ASSERT_NE(Button("ok"), nullptr);
  EXPECT_EQ(mManager->GetTopModal(), modal) << "the same modal, new contents";
  EXPECT_EQ(Eval("gLastMessage.name"), "LuaAction:swap");

  // Escape presses the cancel button; its command runs on the waiting script.
  Key(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_NONE, nullptr);
  EXPECT_EQ(Global("gEscaped"), "back");

  // The hot key opens a nested modal; its button pops it; the nested DoModal returns on
  // kModalClosed and the outer wait goes on.
  Key(SDL_SCANCODE_H, SDLK_h, KMOD_LALT, "h");
  TModalWindow* inner = mManager->GetTopModal();
  ASSERT_NE(inner, modal);
  EXPECT_STREQ(inner->GetName().CStr(), "scripts/inner.lua");
  Click(45, 25);
  EXPECT_EQ(mManager->GetTopModal(), modal);
  EXPECT_EQ(Eval("gInnerReturned"), "true") << "kModalClosed of the nested modal ended its DoModal";
  EXPECT_EQ(Eval("gInner == nil"), "true") << "the nested modal set no return value";
  EXPECT_EQ(Global("gResult"), "");

  // Enter presses the default (close) button: DoModal returns its name.
  Key(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE, nullptr);
  EXPECT_EQ(Global("gResult"), "ok");
  EXPECT_EQ(mManager->GetTopModal(), mScreen);
}
