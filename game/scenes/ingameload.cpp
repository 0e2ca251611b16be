/*
 * Loads a level's scene a step per tick and then hands over to the next screen. OnTaskAnimate does
 * the work in order: load steps, setting up or restoring the elements, then marking and saving the
 * level. It returns true while work is left and false once another screen has been asked for.
 * mProgress both records how far this has come and sets how much of the bar PostDraw shows.
 */
#include "game/scenes/ingameload.h"

#include <cmath>

#include "core/platform/gamestate.h"
#include "core/platform/log.h"
#include "core/platform/platform.h"
#include "core/render/renderer.h"
#include "core/render/sprites/assetmap.h"
#include "core/render/texture.h"
#include "core/script/gamestatescript.h"
#include "core/script/script.h"
#include "core/script/windowstyle.h"
#include "core/ui/windowmanager.h"
#include "game/core/relay.h"
#include "game/core/settings.h"
#include "game/scenes/scene.h"

namespace {

constexpr int kBarTop = 671;
constexpr const char* kLoadingPicture = "backgrounds/loading";
constexpr const char* kKeptPicture = "ingameload:backgrounds/loading";

void ShowCursor(bool show) {
  if (TPlatform* platform = GetPlatform()) platform->ShowMouseCursor(show);
}

}  // namespace

// ---- The in-game loading window ----

TInGameLoadWindow::TInGameLoadWindow() {
  ShowCursor(false);
  LogLoadTime("loading window");
  // The map's heap goes back to the system once the level's screen is up, with the loader's.
  if (TWindowManager* manager = GetWindowManager()) manager->HoldMemoryRelease(true);
}

TInGameLoadWindow::~TInGameLoadWindow() {
  ShowCursor(true);
  if (TWindowManager* manager = GetWindowManager()) manager->HoldMemoryRelease(false);
  LogLoadTime("loading window gone");
}

void TInGameLoadWindow::Init(TWindowStyle&) {
  mProgress = 0;
  StartAnimation(0, true, true, false);
  if (TSettings* settings = TSettings::Get()) {
    mBar = settings->GetAssetMap()->GetTexture("backgrounds/loadingbarover");
    // Every level's loading shows this picture: kept, it is neither decoded nor uploaded again.
    if (!settings->GetAssetMap()->HasAsset(kKeptPicture)) {
      if (std::shared_ptr<TTexture> picture = TTexture::Get(kLoadingPicture, 0))
        settings->GetAssetMap()->AddAsset(kKeptPicture, picture);
    }
  }
}

void TInGameLoadWindow::PostDraw() {
  if (!mBar) return;
  TRenderer* renderer = TRenderer::Instance();
  bool entered = renderer->Begin2d();
  int w = mBar->GetWidth();
  int h = mBar->GetHeight();
  TRect screen = GetScreenRect();
  int right = static_cast<int>(std::trunc(static_cast<float>(w) * mProgress));
  // The bar is drawn whole and cut off by the clip: a bar 600 pixels wide at progress 0.5 shows
  // its left 300 pixels.
  renderer->PushClipRect(TRect(screen.left, screen.top + kBarTop, screen.left + right, screen.top + kBarTop + h));
  mBar->DrawAt(512, static_cast<float>(kBarTop) + static_cast<float>(h) / 2, 1, 1, 0, 0);
  renderer->PopClipRect();
  if (entered) renderer->End2d();
}

bool TInGameLoadWindow::OnTaskAnimate() {
  ShowCursor(false);
  if (GameStateOf("cheat_jump_to_scene").Length() > 0) {
    // Cleared before the swap, so one request causes one jump and a later loading window loads as
    // usual.
    SetGameStateOf("cheat_jump_to_scene", "");
    RunWindowSystemText("SwapToModal('scripts/sceneviewer.lua')");
    return false;
  }
  if (TWindowManager* manager = GetWindowManager()) manager->Invalidate();
  int level = GameStateOf("level").ToInt();
  TSettings* settings = TSettings::Get();
  std::shared_ptr<TScene> scene = settings ? TScene::Get(level) : nullptr;
  // Loading fills the bar up to 0.9, so a half-loaded scene shows 0.45; the rest is for the set-up
  // tick. A scene already loaded skips this, and one that fails drops through to the branch below
  // in the same tick.
  if (scene && mProgress < 1 && scene->GetLoadProgress() < 1) {
    scene->LoadStep();
    LogLoadTime("step");
    if (!scene->HasLoadFailed()) {
      mProgress = 0.9f * scene->GetLoadProgress();
      return true;
    }
  }
  if (!scene || scene->HasLoadFailed()) {
    // A level whose scene can't be read goes back to the map, unplayed and unscored.
    if (!mReportedMissing) Log("InGameLoadWindow: level %d has no scene to load", level);
    mReportedMissing = true;
    // The local pointer goes first, or it would keep the scene alive past ClearCache.
    scene.reset();
    TScene::ClearCache();
    SwapThroughRelay("levelscreen.lua");
    return false;
  }
  if (mProgress < 1) {
    // The status must be read before the next tick changes it: a new level already marked as
    // playing would be restored here instead of set up.
    TString status = settings->GetLevelStatus(level);
    if (status == "playing" || status == "replay") {
      scene->RestorePlay(settings->GetCurrentLevelSerialization());
      // With nothing left to find, this makes IsEndTransitionDone true, which sends the last tick
      // to the puzzle instead of the viewer.
      if (scene->GetElementsLeft() == 0) scene->FinishEndTransition();
    } else {
      scene->SetupElements(false);
    }
    mProgress = 1;
    LogLoadTime("elements set up");
    return true;
  }
  TString status = settings->GetLevelStatus(level);
  // Either new status makes the next load restore the saved play; a level already playing or in
  // replay keeps its own.
  if (status == "available") {
    settings->SetLevelStatus(level, "playing");
  } else if (status == "complete" || status == "expert") {
    settings->SetLevelStatus(level, "replay");
  }
  LogLoadTime("saving");
  settings->SaveCurrentLevel();
  LogLoadTime("saved");
  if (scene->IsEndTransitionDone()) {
    // A play resumed with nothing left ends here: its scene time and hints count as saved.
    scene->RecordResults();
    scene.reset();
    TScene::ClearCache();
    RunWindowSystemText("SwapToModal(GetCurrentPuzzle())");
  } else {
    RunWindowSystemText("SwapToModal('scripts/sceneviewer.lua')");
  }
  return false;
}
