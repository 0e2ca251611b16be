/*
 * Carries a puzzle from its first tick to its end screen. Init sets up the effect clock, calls the
 * derived class's InitPuzzle and SetupPuzzle, and starts the ticking. OnTaskAnimate then handles
 * pausing, the intro, the delay after a win and the derived class's UpdatePuzzle, in that order.
 * SetVictory begins the ending, and FinishPuzzle follows once the completion effect has had its
 * time. Scripts and keys mostly leave a flag or message behind that the tick or
 * SendPuzzleGameMessage acts on.
 */
#include "game/puzzles/puzzle.h"

#include "core/particles/fxsprite.h"
#include "core/platform/config.h"
#include "core/platform/event.h"
#include "core/platform/gamestate.h"
#include "core/platform/platform.h"
#include "core/render/animatedtexture.h"
#include "core/render/drawspec.h"
#include "core/render/renderer.h"
#include "core/render/sprites/animatedsprite.h"
#include "core/script/bindingset.h"
#include "core/script/gamestatescript.h"
#include "core/script/script.h"
#include "core/ui/modalwindow.h"
#include "core/ui/windowmanager.h"
#include "game/core/gameglobals.h"
#include "game/core/relay.h"
#include "game/core/settings.h"

namespace {

constexpr uint8_t kEscape = 27;

void Play(const std::shared_ptr<TSound>& sound, bool loop) {
  if (sound) sound->Play(loop);
}

void Stop(const std::shared_ptr<TSound>& sound) {
  if (sound) sound->Stop();
}

}  // namespace

TPuzzle::TPuzzle() {
  SetConfig("vsync", "0");
  mBindings = NewWindowSystemBindings();
  mBindings->Member("SendPuzzleGameMessage", this, &TPuzzle::ScriptSendPuzzleGameMessage);
  mBindings->Member("DoHint", this, &TPuzzle::ScriptDoHint);
  mBindings->Member("DoFx", this, &TPuzzle::DoFx);
  mBindings->Member("DoFirstUsefulClick", this, &TPuzzle::DoFirstUsefulClick);
  mBindings->Member("SetPuzzleUIlock", this, &TPuzzle::SetPuzzleUIlock);
  mRestore = std::make_unique<TRestoreTask>(this);
  // The platform is given a plain pointer while mRestore keeps the ownership, so the destructor
  // has to take the task off the list again.
  if (TPlatform* platform = GetPlatform()) platform->AddRestoreTask(mRestore.get());

  // The lowest random bit picks track 01 or 02.
  mMusic = TSound::Get(TString::Format("audio/music/lf_mus_theme_puzzle_0%d", (PlatformAmbientRandom() & 1) + 1), false, 1001);
  Play(mMusic, true);
  mAwardSting = TSound::Get("audio/music/lf_mus_sting_04_award", false, 1001);
  TSettings* settings = TSettings::Get();
  int level = settings ? settings->GetCurrentLevel() : GameStateOf("level").ToInt();
  mLevelSting = TSound::Get(TString::Format("audio/music/lf_mus_sting_%02d", StingNumberFor(level, PlatformAmbientRandom())),
                            false, 1001);
  mOk1 = TSound::Get("audio/sfx/efx_puzzle_generic_ok1", false, 1000);
  mOk2 = TSound::Get("audio/sfx/efx_puzzle_generic_ok2", false, 1000);
  mError = TSound::Get("audio/sfx/efx_puzzle_generic_error", false, 1000);
}

TPuzzle::~TPuzzle() {
  mBindings.reset();
  SetGameStateOf("gamemode", "");
  if (TPlatform* platform = GetPlatform()) platform->RemoveRestoreTask(mRestore.get());
  // The effect task runs on this window's modal clock: it ends with the puzzle.
  if (mFxTask) mFxTask->Orphan();
  mHintParticle.reset();
  Stop(mMusic);
}

int TPuzzle::StingNumberFor(int level, uint32_t random) {
  // Up to level 8 the result is 9 to 11, above it 1 to 11. A random 7 gives 9 + 1 = 10 on level 3
  // and 1 + 7 = 8 on level 9.
  return level > 8 ? 1 + static_cast<int>(random % 11) : 9 + static_cast<int>(random % 3);
}

void TPuzzle::Init(TWindowStyle& style) {
  SetGameStateOf("gamemode", "careermode-puzzle");
  TModalWindow* modal = GetModalParent();
  if (modal) modal->SetFocusWindow(this);
  if (TPlatform* platform = GetPlatform()) {
    // Made before the hint particle, which is handed this task. With no modal parent the task gets
    // a null clock.
    mFxTask = new TFxSpriteAnimTask(modal ? &modal->GetClock() : nullptr);
    platform->AddTask(mFxTask);
    mFxTask->Schedule(kTickMs, true, true, false);
  }
  mHintParticle = TFxSprite::Create(0, "sceneui/hintparticle.lua", mFxTask);
  // The derived class's hooks run before the ticking starts, so UpdatePuzzle can count on their
  // work being done. A final effect duration set inside them is replaced by the default just
  // below.
  InitPuzzle(style);
  SetupPuzzle();
  SetFinalFxDuration(kFinalFxMs);
  StartAnimation(kTickMs, true, true, false);
  // The first tick counts from here, not from the start of the modal's clock.
  if (TWindowAnim* task = GetAnimTask()) mLastTickTime = task->GetTime();
}

void TPuzzle::RunInPuzzle(const char* text) {
  if (TWindowManager* manager = GetWindowManager()) manager->DoLuaStringInWindow(this, text);
}

bool TPuzzle::OnTaskAnimate() {
  if (GameStateOf("pause") == TString("1")) return true;
  TPlatform* platform = GetPlatform();
  // Losing the foreground opens the pause screen just as a request does. The tick ends here, so
  // the puzzle does not advance in it.
  if ((platform && !platform->IsForeground()) || mPauseRequested) {
    mPauseRequested = false;
    RunInPuzzle("DoModal('scripts/pause.lua')");
    return true;
  }
  if (!mIntroShown) {
    // Set before the script runs, so that a tick arriving while the intro opens can't open a
    // second one.
    mIntroShown = true;
    RunWindowSystemText("DoModal('scripts/puzzle_intro.lua')");
  }
  if (TWindowManager* manager = GetWindowManager()) manager->Invalidate();
  TWindowAnim* task = GetAnimTask();
  int now = task ? task->GetTime() : mLastTickTime;
  mFrameDelta = now - mLastTickTime;
  if (mVictory) {
    // The count must pass the duration, not just reach it. With a duration of 100 and ticks of 40
    // ms it stands at 120 after three ticks, and the fourth finishes the puzzle.
    if (mFinalFxElapsed > mFinalFxDuration) {
      // The ticks go on under the end screen, and this flag keeps them from finishing the puzzle
      // again.
      if (!mFinished) {
        mFinished = true;
        FinishPuzzle();
      }
    } else {
      OnFinalFxTick();
      mFinalFxElapsed += static_cast<uint32_t>(mFrameDelta);
    }
  }
  if (TGameState* bus = TGameState::Get()) {
    if (bus->QueryJumpToMenu()) SendPuzzleGameMessage("quit");
    (void)bus->QueryRestartMode();
  }
  // Called after a win as well, so an override must cope with updates during the completion effect
  // and under the end screen.
  bool result = UpdatePuzzle(mFrameDelta);
  mLastTickTime = now;
  return result;
}

// Clears the duration along with the rest, so SetFinalFxDuration has to be called again if a later
// win is to wait for the effect.
void TPuzzle::ResetVictoryTiming() {
  mLastTickTime = 0;
  mFrameDelta = 0;
  mVictory = false;
  mFinalFxElapsed = 0;
  mFinalFxDuration = 0;
}

void TPuzzle::SetVictory(bool victory) {
  mVictory = victory;
  // Clearing the flag undoes nothing else: the music and the hint button stay as they are.
  if (!victory) return;
  RunWindowSystemText("SendPuzzleFinalFxMessage('start')");
  DisableHintButton();
  Stop(mMusic);
  Play(mAwardSting, false);
}

void TPuzzle::FinishPuzzle() {
  int level = GameStateOf("level").ToInt();
  // EndState and "puzzle" are written before the end screen opens, so its script can read them.
  // EndState starts at 0 and becomes 1 just for an expert time.
  SetGameStateOf("EndState", 0);
  TSettings* settings = TSettings::Get();
  // The stored time is scaled by 1000 to match the expert time, so 90 becomes 90000. Widening to
  // 64 bits first keeps a large value from overflowing. A time equal to the expert time does not
  // earn the goal.
  int64_t sceneTime = int64_t(GameStateOf("lastSceneTime").ToInt()) * 1000;
  if (settings && sceneTime < settings->GetExpertTime(level)) {
    settings->SetExpertGoal(level, true);
    SetGameStateOf("EndState", 1);
  }
  // The puzzle is won: the level's play ends here, and its points count now.
  if (settings) settings->FinishLevelPlay(level);
  SetGameStateOf("puzzle", "false");
  RunWindowSystemText("DoModal('scripts/endpuzzle.lua')");
  if (mLevelSting) {
    // The callback is tied to this one playing of the sting; its end reaches OnSoundFinished,
    // which brings back the music that SetVictory stopped.
    if (std::shared_ptr<TSoundInstance> instance = mLevelSting->Play(false))
      mLevelSting->SetInstanceCallBack(instance, this, nullptr);
  }
}

void TPuzzle::OnSoundFinished(const std::shared_ptr<TSoundInstance>&, const std::shared_ptr<TSound>&) {
  Play(mMusic, true);
}

void TPuzzle::OnDelayedTask(TString name) {
  if (name == TString("do_puzzle_intro"))
    RunWindowSystemText("DoModal('scripts/puzzle_intro.lua')");
  else if (name == TString("victory"))
    SetVictory(true);
}

void TPuzzle::SendPuzzleGameMessage(const TString& message) {
  // Every way out of the level swaps the puzzle's own screen, even when asked from under another
  // screen (a pause over the puzzle's intro).
  if (TLevelExit exit = LevelExitOf(message); exit != TLevelExit::kNone) {
    LeaveLevel(this, exit);
  } else if (message == TString("dopause")) {
    // The pause screen waits for its close, which only the window script's waiting coroutine
    // may do: asked from inside a running script, it opens on the next tick.
    TScript* script = GetWindowSystemScript();
    if (script && script->IsYielded())
      RunInPuzzle("DoModal('scripts/pause.lua')");
    else
      mPauseRequested = true;
  } else if (message == TString("setvictory")) {
    SetVictory(true);
  }
}

std::shared_ptr<TAnimatedSprite> TPuzzle::CreateAnimatedSprite(const TString& name) {
  std::shared_ptr<TAnimatedSprite> sprite = TAnimatedSprite::Create(0);
  if (std::shared_ptr<TAnimatedTexture> texture = TAnimatedTexture::Get(name, "", "")) sprite->SetTexture(texture);
  sprite->SetCurrentFrame(0);
  return sprite;
}

void TPuzzle::DoFx(const TString& name) {
  if (name != TString("hint_stars") || !mHintParticle) return;
  // Sets the clock variable in the particle's own script back to 0, so the particle made in Init
  // is used again instead of a new one.
  if (TScript* script = mHintParticle->GetSystem().GetScript()) script->DoLuaString("mElapsed = 0;");
}

void TPuzzle::SetPuzzleUIlock(bool locked) {
  mUILock = locked;
  if (locked) {
    DisableHintButton();
    RunWindowSystemText("EnableDefaultButtons(false)");
    // Sent after the lock and the buttons have changed, so an override of SendPuzzleGameMessage
    // meets the new state.
    SendPuzzleGameMessage("UILocked");
  } else {
    EnableHintButton();
    RunWindowSystemText("EnableDefaultButtons(true)");
    SendPuzzleGameMessage("UIUnlocked");
  }
}

void TPuzzle::DisableHintButton() { RunWindowSystemText("DisableHintButton()"); }

void TPuzzle::EnableHintButton() { RunWindowSystemText("EnableHintButton()"); }

void TPuzzle::PlayOkSound(bool forceFirst) {
  // Both sounds are stopped first, so quick right answers don't play over one another.
  Stop(mOk1);
  Stop(mOk2);
  if (forceFirst || (PlatformAmbientRandom() & 1) != 0)
    Play(mOk1, false);
  else
    Play(mOk2, false);
}

void TPuzzle::PlayErrorSound() {
  Stop(mError);
  Play(mError, false);
}

uint32_t TPuzzle::RandomRange(uint32_t lo, uint32_t hi) {
  // The upper end is left out: 3 and 7 give 3 to 6. An empty or reversed range returns lo, which
  // also avoids a division by zero.
  if (hi <= lo) return lo;
  return lo + PlatformRandom() % (hi - lo);
}

bool TPuzzle::IsInPlayArea(const TPoint& p) {
  return p.x >= 0 && p.x < kPlayAreaWidth && p.y >= 0 && p.y < kPlayAreaHeight;
}

void TPuzzle::RouteMouseMove(const TPoint& p) {
  TWindowManager* manager = GetWindowManager();
  // The guard is up while a child handles a move. If the child passes that move back here, the
  // nested call ends at this test instead of sending it down again without end.
  if (mMouseGuard || !IsInPlayArea(p)) {
    if (manager) manager->RemoveMouseOver(this);
    return;
  }
  TWindow* child = FindWindowAtPoint(p, -1);
  if (child && child != this) {
    // The point is in the puzzle's coordinates, and the child expects its own, so it goes by way
    // of the screen.
    TPoint local = child->ScreenToClient(ClientToScreen(p));
    TEvent event;
    FillEvent(event, kEventMouseMove, local.x, local.y);
    mMouseGuard = true;
    child->DispatchEvent(event, true);
    mMouseGuard = false;
  }
  // Comes after the dispatch, because a nested call would have taken the puzzle off the pointer
  // list.
  if (manager) manager->AddMouseOver(this);
}

bool TPuzzle::OnMouseLeave() {
  if (TWindowManager* manager = GetWindowManager()) manager->RemoveMouseOver(this);
  CancelDrag();
  return false;
}

bool TPuzzle::OnKeyDown(uint8_t key, int flags) {
  (void)flags;
  if (key == kEscape) {
    // The pause screen is opened by the next tick that is not paused, not from inside the key
    // handler. A drag is dropped at once so that it doesn't survive the pause.
    mPauseRequested = true;
    CancelDrag();
    return true;
  }
  TSettings* settings = TSettings::Get();
  // Escape is handled above this test, so it works without the cheats; the letter keys below need
  // them.
  if (!settings || !settings->CheatsEnabled()) return false;
  switch (key) {
    case 'W': SetVictory(true); return true;
    case 'D': mDebugOverlay = !mDebugOverlay; return true;
    case 'H': DoHint(); return true;
    default: return false;
  }
}

void TPuzzle::PostDraw() {
  if (!mHintParticle) return;
  // The particle sits on the hint button in the bar below the play area: its canvas is the
  // whole screen from the puzzle's corner.
  TRenderer* renderer = TRenderer::Instance();
  TRect screen = GetScreenRect();
  TRect whole(screen.left, screen.top, screen.left + kScreenWidth, screen.top + kScreenHeight);
  renderer->PushViewport(whole);
  renderer->PushClipRect(whole);
  {
    T2dDrawScope scope;
    mHintParticle->Draw(TDrawSpec(TVec2(kHintParticleX, kHintParticleY), 1.0f, 1.0f, 0), -1);
  }
  // Clip and viewport come off in the reverse order of their pushing, after the inner block has
  // closed the 2D scope that drew within them.
  renderer->PopClipRect();
  renderer->PopViewport();
}
