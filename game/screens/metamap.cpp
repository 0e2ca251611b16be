/*
 * Runs the level map window. Init fetches the picture and the music; PostCreate starts the music,
 * shows the ranking and, when the settings ask for it, sets the new-level movements going as
 * platform tasks. The ticks lift the click block after a short wait and keep the window redrawn
 * and focused. Script messages and keys lead away from the map, while the first-play tip arrives
 * through a delayed task and is put away by the script's "finish_tutorial" message.
 */
#include "game/screens/metamap.h"

#include <algorithm>
#include <cmath>

#include "core/audio/sound.h"
#include "core/particles/fxsprite.h"
#include "core/platform/config.h"
#include "core/platform/gamestate.h"
#include "core/platform/platform.h"
#include "core/render/renderer.h"
#include "core/render/sprites/assetmap.h"
#include "core/render/texture.h"
#include "core/script/bindingset.h"
#include "core/script/gamestatescript.h"
#include "core/script/script.h"
#include "core/script/windowstyle.h"
#include "core/ui/text.h"
#include "core/ui/windowmanager.h"
#include "game/core/loadtime.h"
#include "game/core/relay.h"
#include "game/core/settings.h"
#include "game/core/windowmovement.h"

namespace {

constexpr float kMessageAngle = 1.5707964f;  // pi / 2: eases in without overshoot
constexpr float kPersonAngle = 1.9634955f;   // 5 pi / 8: overshoots and settles
constexpr int kTutorialFirstPlay = 1;
constexpr int kFirstPlayTipDelay = 1000;

int MaxLevelState() {
  return GameStateOf("maxlevel").ToInt();
}

}  // namespace

TMetamap::TMetamap() {
  mBindings = NewWindowSystemBindings();
  mBindings->Member("SendLevelScreenMessage", this, &TMetamap::SendLevelScreenMessage);
  mBindings->Member("MetamapIsBlocked", this, &TMetamap::IsBlocked);
  SetGameStateOf("StoryModeSessionTime", 1);
}

// The script functions go with the window, so a later call can't reach it.
TMetamap::~TMetamap() = default;

int TMetamap::RankingFor(int maxLevel) {
  // The level comes from the player's file: out of range it means the nearest level.
  int levels = GetLevelCount();
  // With 40 levels, level 1 gives 2 * 39 + 1 = 79, level 12 gives 57 and level 40 gives 1; a
  // stored 0 counts as level 1. The inner max keeps the upper bound from falling below 1, since
  // std::clamp needs its bounds in order.
  return 2 * (levels - std::clamp(maxLevel, 1, std::max(levels, 1))) + 1;
}

void TMetamap::Init(TWindowStyle&) {
  mBackground = TTexture::Get("backgrounds/metamap_2", 0);
  mArrowShown = false;
  mMusic = TSound::Get("audio/music/lf_mus_theme_meta", false, 1001);
}

void TMetamap::PostCreate(TWindowStyle& style) {
  TWindow::PostCreate(style);
  mHintParticles = TFxSprite::Create(0, "sceneui/hintparticle.lua");
  int maxLevel = MaxLevelState();
  TSettings* settings = TSettings::Get();
  if (settings && settings->IsShowNewLevelAnim()) {
    StartMessageAnimation(style, maxLevel);
    StartPersonAnimation(style, maxLevel);
    UpdateRanking(true, maxLevel);
    // Cleared once the animation has been started, so the next opening of the map shows the
    // ranking without it.
    settings->SetShowNewLevelAnim(false);
  } else {
    UpdateRanking(false, maxLevel);
  }
  if (mMusic) mMusic->Play(true);
  StartAnimation(16, true, true, false);
  // The first-play tip: only while the first level is the furthest one reached.
  if (settings && maxLevel <= 1 && !settings->IsTutorialDone(kTutorialFirstPlay))
    StartDelayedTask("test_first_play_tutorial", kFirstPlayTipDelay, false);
}

// The message window is picked by level number, "message_window_3" for level 3; a level without
// such a child simply gets no message. The movement works on a raw window pointer after this call
// has returned, which is why it is also given this window's alive flag.
void TMetamap::StartMessageAnimation(TWindowStyle& style, int maxLevel) {
  TWindow* message = FindChild(TString::Format("message_window_%d", maxLevel), -1);
  TPlatform* platform = GetPlatform();
  if (!message || !platform) return;
  platform->AddTask(new TBoomerangWindowMovement(
      GetAliveFlag(), message, style.GetPlace("messageInitPosX"), style.GetPlace("messageInitPosY"),
      style.GetPlace("messageFinalPosX"), style.GetPlace("messageFinalPosY"), style.GetTime("messageAnimTime"),
      style.GetTime("messageInitDelay"), style.GetTime("messageStandDelay"), kMessageAngle));
}

void TMetamap::StartPersonAnimation(TWindowStyle& style, int maxLevel) {
  TWindow* parent = GetParent();
  // The person is looked up from the parent window, not from this one, unlike the message.
  TWindow* person = parent ? parent->FindChild(TString::Format("person_%d", maxLevel), -1) : nullptr;
  TPlatform* platform = GetPlatform();
  if (!person || !platform) return;
  int x0 = style.GetPlace("currentPersonInitPosX");
  int y0 = style.GetPlace("currentPersonInitPosY");
  // Placed at the start position right away, so the person does not stand elsewhere during the
  // movement's initial delay.
  person->SetPosition(x0, y0);
  platform->AddTask(new TGenericWindowMovement(GetAliveFlag(), person, x0, y0,
                                               style.GetPlace("currentPersonFinalPosX"),
                                               style.GetPlace("currentPersonFinalPosY"),
                                               style.GetTime("personAnimTime"), style.GetTime("personInitDelay"),
                                               kPersonAngle));
}

// The number is updated on every call; the particle burst only for a new level. A child that is
// missing or is not a text leaves both undone.
void TMetamap::UpdateRanking(bool particles, int maxLevel) {
  TWindow* ranking = FindChild("ranking_number", -1);
  if (!ranking || !ranking->IsKindOf(TText::ClassId())) return;
  static_cast<TText*>(ranking)->SetText(TString::Format("%d", RankingFor(maxLevel)));
  if (!particles || !mHintParticles) return;
  const TRect& r = ranking->GetRect();
  // Row 2 of the matrix holds the translation, so these two lines move the burst to the centre of
  // the number: a rectangle with left 100 and width 40 gives x = 120.
  mHintParticles->mSpec.mTransform.m[2][0] = static_cast<float>(r.left) + static_cast<float>(r.Width()) / 2;
  mHintParticles->mSpec.mTransform.m[2][1] = static_cast<float>(r.top) + static_cast<float>(r.Height()) / 2;
  if (TScript* script = mHintParticles->GetSystem().GetScript()) script->DoLuaString("mElapsed = 0;");
}

bool TMetamap::OnTaskAnimate() {
  // The first tick does nothing but set the flag, so the time spent opening the map does not count
  // towards the unblock delay.
  if (!mFirstTickDone) {
    mFirstTickDone = true;
    return true;
  }
  TWindowAnim* task = GetAnimTask();
  unsigned now = task ? static_cast<unsigned>(task->GetTime()) : 0;
  // Zero means the moment is not chosen yet. If the second tick comes at 40 ms, the moment is 540,
  // and the first tick at or after it lifts the block for good.
  if (mUnblockTime == 0) mUnblockTime = now + kUnblockDelay;
  if (mBlocked && now >= mUnblockTime) mBlocked = false;
  if (TWindowManager* manager = GetWindowManager()) {
    manager->Invalidate();
    // Focus is taken again on each tick, so that key presses keep coming to OnKeyDown.
    manager->SetFocus(this);
  }
  return true;
}

void TMetamap::Draw() {
  if (!mBackground) return;
  T2dDrawScope scope;
  mBackground->DrawAt(static_cast<float>(Width()) / 2, static_cast<float>(Height()) / 2, 1, 1, 0, 0);
}

void TMetamap::PostDraw() {
  T2dDrawScope scope;
  TSettings* settings = TSettings::Get();
  if (mArrowShown && settings) {
    if (std::shared_ptr<TTexture> arrow = settings->GetAssetMap()->GetTexture("buttons/arrow")) {
      TWindowAnim* task = GetAnimTask();
      float t = task ? static_cast<float>(task->GetTime()) : 0;
      // The arrow bobs between y 395 and 405; one full cycle takes 2 pi * 300, about 1885 ms.
      arrow->DrawAt(210, 400 + 5 * std::sin(t / 300), 1, 1, 0, 0);
    }
  }
  if (mHintParticles) mHintParticles->Draw(IdentitySpec(), -1);
}

bool TMetamap::OnKeyDown(uint8_t key, int) {
  // Escape comes before the cheat check, so it works for every player.
  if (key == 27) {
    SwapThroughRelay("mainmenu.lua");
    return true;
  }
  TSettings* settings = TSettings::Get();
  if (!settings || !settings->CheatsEnabled()) return false;
  int code = -1;
  switch (key) {
    case '0': case 'C': code = 8; break;
    // The digits 1 to 5 map to codes 0 to 4, so '3' runs code 2. The other cases pair a digit with
    // a letter for the same code, except 'E', which stands alone.
    case '1': case '2': case '3': case '4': case '5': code = key - '1'; break;
    case '7': case 'M': code = 7; break;
    case '8': case 'G': code = 5; break;
    case '9': case 'I': code = 6; break;
    case 'E': code = 9; break;
    default: return false;
  }
  settings->RunCheat(code);
  return true;
}

void TMetamap::OnDelayedTask(TString name) {
  if (name != "test_first_play_tutorial") return;
  TSettings* settings = TSettings::Get();
  // Asked again here because the tutorial may have been finished while the task was waiting.
  if (!settings || settings->IsTutorialDone(kTutorialFirstPlay)) return;
  mArrowShown = true;
  RunWindowSystemText("EnableWindow('tutorial_tip1',true)");
}

// Entry point for the map's script. A message that matches none of the cases, or a cheat message
// while cheats are off, is ignored.
void TMetamap::SendLevelScreenMessage(const TString& message) {
  TSettings* settings = TSettings::Get();
  if (message == "loadcurrentlevel") {
    if (GetGlobalBool("puzzletest") && settings) {
      // For tests only (config "puzzletest"): the level is played from its puzzle, its scene
      // skipped, as the loader would open the puzzle of a scene already finished.
      int level = settings->GetCurrentLevel();
      TString status = settings->GetLevelStatus(level);
      // The status is changed before the swap to the puzzle. Any status other than these three is
      // left as it is.
      if (status == "available") settings->SetLevelStatus(level, "playing");
      else if (status == "complete" || status == "expert") settings->SetLevelStatus(level, "replay");
      RunWindowSystemText("SwapToModal(GetCurrentPuzzle())");
      return;
    }
    LogLoadTime("level chosen", true);
    RunWindowSystemText("SwapToModal('scripts/ingameload.lua')");
    return;
  }
  if (message == "finish_tutorial") {
    // The arrow goes even when there are no settings to record the finished tutorial in.
    mArrowShown = false;
    if (settings) settings->SetTutorialDone(kTutorialFirstPlay, true);
    return;
  }
  if (message == "complete_all_levels" && settings && settings->CheatsEnabled()) {
    settings->CheatCompleteAllLevels();
    SwapThroughRelay("mainmenu.lua");
  }
}
