// The game's main function: renderer options, metrics plan, title, the settings object and the
// display, then (unless the display asked for the run's end) cursors, the game's window types,
// "scripts/mainloop.lua" and the event loop.
#include "game/app/gamemain.h"

#include "core/platform/config.h"
#include "core/platform/event.h"
#include "core/platform/log.h"
#include "core/platform/platform.h"
#include "core/platform/processexit.h"
#include "core/platform/sysmessage.h"
#include "core/render/imageprefetch.h"
#include "core/render/renderer.h"
#include "core/render/texture.h"
#include "core/ui/screen.h"
#include "core/ui/windowmanager.h"
#include "core/ui/windowscript.h"
#include "game/app/gamedisplay.h"
#include "game/app/windowtypes.h"
#include "game/core/settings.h"
#include "game/scenes/levelscenes.h"
#include "game/scenes/scene.h"
#include "game/scenes/sceneviewer.h"

namespace {

bool TopModalNamed(const char* name) {
  TWindowManager* manager = GetWindowManager();
  TModalWindow* top = manager ? manager->GetTopModal() : nullptr;
  return top != nullptr && top->GetName() == TString(name);
}

TWindowScript* WindowScript() {
  TWindowManager* manager = GetWindowManager();
  return manager ? manager->GetScript() : nullptr;
}

// The screens' script runs "scripts/mainloop.lua" and waits for messages while screens show. Once
// a start of it has reached a wait (restartable), a script that dies of an error (or ends) is
// started again, which goes back to the main menu.
bool StartScreens(TWindowScript* script) {
  script->RunScript("scripts/mainloop.lua");
  return script->IsYielded();
}

void KeepScreensRunning(TWindowManager* manager, bool& restartable) {
  TWindowScript* script = manager->GetScript();
  if (script == nullptr || script->IsYielded() || !restartable) return;
  Log("The screens' script stopped; back to the main menu");
  while (manager->GetTopModal() != nullptr && manager->GetTopModal() != manager->GetBaseWindow())
    manager->PopModal();
  restartable = StartScreens(script);
}

void SaveLevelInPlay() {
  if (TopModalNamed("sceneViewerWindow")) {
    if (TSettings* settings = TSettings::Get()) settings->SaveCurrentLevel();
  }
}

void StoreFullScreen() {
  if (TSettings* settings = TSettings::Get()) settings->SaveFullScreen();
}

// Cursors, the game's window types, "scripts/mainloop.lua", then the event loop until the quit, or
// at once when the run's end was asked (a later set-up of a display given up asks for it).
void RunScreens(TPlatform* platform) {
  platform->SetCursor(TTexture::GetSimple("cursor/cursor"), 0, 0, false);
  platform->SetCursor(TTexture::Get("cursor/thumb", 0), 0, 0, true);
  SetConfig("texturememorymax", "250000000");

  TWindowManager* manager = GetWindowManager();
  bool screensRestartable = false;
  TDisplayDebugKey displayKey;
  if (manager != nullptr) {
    RegisterGameWindowTypes(*manager);
    if (auto* screen = dynamic_cast<TScreen*>(manager->GetBaseWindow())) {
      screen->SetAlwaysFill(true);
      screen->SetFillColor(GameRootColour());
    }
    if (TWindowScript* script = manager->GetScript()) screensRestartable = StartScreens(script);
  }

  TEvent event;
  event.x = 0;
  event.y = 0;
  for (;;) {
    platform->GetEvent(event);
    if (event.type == kEventQuit || IsProgramEndRequested()) {
      // A quit that came without a close request (a termination signal) keeps the level too.
      SaveLevelInPlay();
      break;
    }
    displayKey.Handle(event);
    HandleGameEvent(platform, event);
    if (manager != nullptr) manager->HandleEvent(event);
    if (event.type == kEventIdle) {
      displayKey.AfterIdlePass();
      if (manager != nullptr) KeepScreensRunning(manager, screensRestartable);
    }
  }
}

}  // namespace

void PauseGamePlay() {
  if (TSceneViewer::Current() != nullptr) {
    TSceneViewer::Current()->Pause();
  } else if (TopModalNamed("endPuzzle")) {
    if (TWindowScript* script = WindowScript()) script->DoLuaString("DoModal('scripts/lightpause.lua');");
  }
}

void HandleGameEvent(TPlatform* platform, const TEvent& event) {
  switch (event.type) {
    case kEventMouseMove:
      SetMousePos(TPoint{event.x, event.y});
      break;
    case kEventClose:
      SaveLevelInPlay();
      platform->ShowMouseCursor(true);
      if (TWindowScript* script = WindowScript()) {
        // The question runs inside the screens' script only while it waits for a message.
        script->SetGlobalBool("gScreensRunning", script->IsYielded());
        script->RunScript("scripts/quitverify.lua");
      }
      break;
    case kEventFullScreenToggle:
      StoreFullScreen();
      PauseGamePlay();
      break;
    case kEventActivate:
      if (event.code == 1) StoreFullScreen();
      else if (event.code == 0) PauseGamePlay();
      break;
    case kEventDisplayReady:
      PauseGamePlay();
      break;
    default:
      break;
  }
}

int GameMain(TPlatform* platform, const char*) {
  if (TRenderer* renderer = TRenderer::Instance()) {
    for (const char* option : {"new_subtractive", "new_render_blend", "texture_rectangle"})
      renderer->SetOption(option, "1");
  }
  // The loading screen's pictures decode on worker threads while the display is set up.
  imageprefetch::Start({"backgrounds/loading", "mainmenu/logo", "backgrounds/loadingbarback",
                        "backgrounds/loadingbarover"});
  DeclareMetricsPlan();
  platform->SetWindowTitle(platform->GetStringTable()->GetString("windowtitle"));
  // The player model reaches the scene cache through the scenes it is given here.
  InstallLevelScenes();
  // The display is set up here. One that works in no mode has posted the quit (or asked for the
  // run's end) by now: nothing starts on it.
  TSettings::Create()->ApplyPreferences();
  if (!IsQuitPosted() && !IsProgramEndRequested()) RunScreens(platform);

  TScene::ClearCache();
  TSettings::Destroy();
  return 0;
}
