// The scene viewer's play aids and find presentation: the hint with its recharge bar and glow, the
// power-up, the misclick penalty; flying items, "bonus" pop-ups, the five-star banner, the stars
// row, the found counters, the expert bar with the clock indicator, and the medal window.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/audio/sound.h"
#include "core/particles/fxsprite.h"
#include "core/platform/config.h"
#include "core/platform/gamestate.h"
#include "core/platform/log.h"
#include "core/platform/platform.h"
#include "core/render/renderer.h"
#include "core/render/textsprite.h"
#include "core/render/texture.h"
#include "core/script/gamestatescript.h"
#include "core/script/script.h"
#include "core/ui/image.h"
#include "core/ui/text.h"
#include "game/core/gameglobals.h"
#include "game/core/settings.h"
#include "game/core/windowmovement.h"
#include "game/scenes/scene.h"
#include "game/scenes/sceneelement.h"
#include "game/scenes/sceneui.h"
#include "game/scenes/sceneviewer.h"

namespace {

// These lengths count viewer steps of 10 ms: the recharge takes 30 s, the glow 1 s, and the window
// for misses is 5 s.
constexpr uint32_t kRechargeSteps = 3000;
constexpr uint32_t kGlowSteps = 100;
constexpr uint32_t kMissWindow = 500;
constexpr size_t kMissesKept = 5;
// Measured in milliseconds on the window's animation task, not in viewer steps, so it must be
// compared only with times from that task.
constexpr double kFlightMs = 1200;
constexpr uint32_t kPopupSteps = 150;
// The box of a word rising from a found special item: the longest word fits it.
constexpr unsigned kWordWidth = 360;
constexpr float kWordHalf = kWordWidth / 2.0f;
constexpr uint32_t kBannerSteps = 250;
// The medal window rises to just above the tray and stands there about 6 s (a boomerang movement
// stands half its stand time), long enough to read the medal's name.
constexpr int kMedalTop = 522;
constexpr int kMedalStand = 12000;
const TVec2 kBannerPlace(174, 660);

// A missing sound is passed over in silence, so callers need no test of their own.
void Play(const std::shared_ptr<TSound>& sound) {
  if (sound) sound->Play(false);
}

float F(double v) { return static_cast<float>(v); }

// x truncated towards zero, kept inside the int range.
int Trunc(double x) { return static_cast<int>(std::clamp(x, -2.0e9, 2.0e9)); }

// 1 inside, rising over the first `edge` and falling over the last `edge` of 0..1, then eased.
float EdgeFade(double u, double edge) {
  // With an edge of 0.1, u = 0.05 gives a = 0.5, which the sine eases to about 0.71; u = 0.95
  // gives the same on the way out.
  double a = 1;
  if (u < edge)
    a = u / edge;
  else if (u > 1 - edge)
    a = 1 - (u - (1 - edge)) / edge;
  return F(std::sin(a * std::numbers::pi / 2));
}

// "overexpert" in the viewer's parent window, and a child of it.
TWindow* ExpertChild(TWindow* viewer, const char* name) {
  // Callers test only the result, since a missing parent or "overexpert" window also ends in null.
  TWindow* parent = viewer->GetParent();
  TWindow* over = parent ? parent->FindChild("overexpert", -1) : nullptr;
  return over ? over->FindChild(name, -1) : nullptr;
}

}  // namespace

// ---- The hint ----

void TSceneViewer::DoSceneHint() {
  std::shared_ptr<TScene> scene = Scene();
  if (PenaltyRuns() || !scene || scene->GetElementsLeft() == 0) return;
  // Only while the button shows: a second press queued behind the hint's lesson gives no second hint.
  if (TWindow* button = FindChild("hintbutton", -1); button && !IsWindowShown(button)) return;
  // The pick gets its own copy of the list, so taking entries out of it can't disturb the card
  // bar.
  TPlaqueList cards = mCards;
  std::shared_ptr<TSceneElement> target = PickHintPlaque(cards);
  // Nothing has been spent yet: without a target no hint is counted and the button stays ready.
  if (!target) return;
  mHintTarget = target;
  scene->AddHintUsed();
  // The one time base of the recharge: both the bar in UpdateHint and the glow in HintGlowAlpha
  // count from this step.
  mHintUseStep = mStepCount;
  // The button's place shows it spent, its bar filling across it as it recharges.
  ShowWindow(FindChild("hintbutton", -1), false);
  ShowWindow(FindChild("hintbuttonfake", -1), true);
  ShowWindow(FindChild("hintbar", -1), true);
  if (TScript* script = FxScript(mHintEffect)) script->SetGlobalNumber("mTime", 2);
  if (mHintEffect) mHintEffect->SetVisible(true);
  Play(mHintSound);
  UpdateHint();  // the bar starts out of its frame, not where the last recharge left it
}

void TSceneViewer::UpdateHint() {
  std::shared_ptr<TScene> scene = Scene();
  if (scene && scene->IsEndTransitionStarted()) return;
  TWindow* button = FindChild("hintbutton", -1);
  // An enabled button counts as recharged, so there is no bar to move.
  if (!button || button->IsEnabled()) return;
  uint32_t t = mStepCount - mHintUseStep;
  TWindow* bar = FindChild("hintbar", -1);
  // The bar slides in from the left. With left 300 and width 120 it stands at 180 when the hint is
  // used, at 240 after 1500 steps and at 300 after 3000.
  int x = Trunc(mHintBarLeft - (1 - t / double(kRechargeSteps)) * mHintBarWidth);
  // Many steps fall on the same pixel, and the window is moved only when the whole number changes.
  if (x != mLastHintBarX) {
    mLastHintBarX = x;
    if (bar) bar->SetPosition(x, bar->GetRect().top);
  }
  if (t < kRechargeSteps) return;
  ShowWindow(button, true);
  ShowWindow(FindChild("hintbuttonfake", -1), false);
  ShowWindow(bar, false);
  RunInFxScript(mHintParticle, "mElapsed = 0;");
  Play(mHintSound);
}

// Gives -1 when there is nothing to draw, which keeps that case apart from a glow at alpha 0. The
// glow is a half sine: 0 when the recharge ends, 1 after 50 steps, back to 0 after 100.
float TSceneViewer::HintGlowAlpha() {
  if (!IsWindowShown(FindChild("hintbutton", -1))) return -1;
  uint32_t since = mStepCount - mHintUseStep - kRechargeSteps;  // huge, not negative, before the recharge ends
  if (since > kGlowSteps) return -1;
  return F(std::sin(std::numbers::pi * since / double(kGlowSteps)));
}

void TSceneViewer::DrawHintGlow() {
  float alpha = HintGlowAlpha();
  if (alpha < 0 || !mHintGlow) return;
  TRenderer* renderer = TRenderer::Instance();
  // Relies on HintGlowAlpha, which has just found the button shown, and so uses it without a test.
  TRect r = FindChild("hintbutton", -1)->GetScreenRect();
  // Mode 2 holds for this one picture; 0 is put back so that later drawings don't inherit it.
  renderer->SetBlendMode(2);
  mHintGlow->DrawAt(F(r.left + mHintGlow->GetWidth() / 2.0), F(r.top + mHintGlow->GetHeight() / 2.0), alpha, 1, 0, 0);
  renderer->SetBlendMode(0);
}

void TSceneViewer::DrawHintEffect() {
  if (!mHintTarget || !mHintEffect) return;
  // Worked out at each drawing, so the effect stays on the target when the element's place on the
  // screen changes.
  TVec2 p = ElementScreenPosition(*mHintTarget);
  mHintEffect->mOffset = TVec3(p.x, p.y, 1);
  mHintEffect->Draw(IdentitySpec(), -1);
}

// With the target gone DrawHintEffect returns at once, and no card left in the bar goes on
// swaying.
void TSceneViewer::PrepareEndPhase() {
  mHintUseStep = 0;
  mHintTarget.reset();
  if (mHintEffect) mHintEffect->SetVisible(false);
  for (const std::shared_ptr<TSceneElementPlaque>& card : mCards) card->mSway = false;
}

// ---- The power-up ----

void TSceneViewer::DoDistracter() {
  std::shared_ptr<TScene> scene = Scene();
  TSettings* settings = TSettings::Get();
  // All tests come before the count is lowered, so a press that can't take effect costs no
  // power-up.
  if (PenaltyRuns() || !scene || scene->GetElementsLeft() == 0 || !settings) return;
  int stored = settings->GetStoredPowerups();
  if (stored <= 0) return;
  ResetTransportReturns();
  settings->SetStoredPowerups(stored - 1);
  scene->StopDistracters();
}

void TSceneViewer::ResetTransportReturns() {
  mReturnCount = 0;
  mReturnCountCopy = 0;
}

// The screen shows the stored power-ups with its own "ShowStoredPowerups" (from
// "GetStoredPowerups"); the viewer tells it when the number changes.
void TSceneViewer::UpdateStoredPowerups() {
  TSettings* settings = TSettings::Get();
  int stored = settings ? settings->GetStoredPowerups() : 0;
  // Keeps the script call to real changes, whoever made them: DoDistracter only stores the new
  // number and leaves telling the screen to this method.
  if (stored == mLastStoredPowerups) return;
  mLastStoredPowerups = stored;
  // The script tests for the function first, so a screen that doesn't define it is left alone.
  RunWindowSystemText("if ShowStoredPowerups then ShowStoredPowerups() end");
}

// ---- The misclick penalty ----

void TSceneViewer::RegisterMiss() {
  // Newest first, so back() is the oldest of the last five misses.
  mMisclicks.push_front(mStepCount);
  while (mMisclicks.size() > kMissesKept) mMisclicks.pop_back();
  // Misses at steps 1000, 1100, 1200, 1300 and 1400 span 400 steps and start the penalty; if the
  // last came at 1500 the span would be 500, which is not below the window.
  if (mMisclicks.size() == kMissesKept && mStepCount - mMisclicks.back() < kMissWindow) {
    mPenaltyStart = static_cast<int>(mStepCount);
    // The next penalty needs five new misses; the old ones don't count twice.
    mMisclicks.clear();
    if (GetGlobalBool("scenelog")) Log("Scene %d: too many wrong clicks (penalty)", mLevel);
  }
}

void TSceneViewer::DrawPenalty() {
  if (!PenaltyRuns()) return;
  // Loaded at the first penalty and then kept; a failed load is tried again at the next drawing.
  if (!mPenaltyPicture) mPenaltyPicture = TTexture::Get("sceneui/penalty");
  double u = (mStepCount - static_cast<uint32_t>(mPenaltyStart)) / double(kPenaltySteps);
  // The picture fades twice as fast as the white: at u = 0.05 it is already full while the flash
  // is at about 0.71.
  float picture = EdgeFade(u, 0.05);
  float flash = EdgeFade(u, 0.1);
  // The white goes down first, so that the picture and the text lie over it.
  SceneScreenQuad(TColor(1, 1, 1, flash), 0);
  if (mPenaltyPicture)
    mPenaltyPicture->DrawAt(F(mPenaltyPicture->GetWidth() / 2.0), F(mPenaltyPicture->GetHeight() / 2.0), picture, 1, 0,
                            0);
  if (mPenaltyText) mPenaltyText->Draw(TDrawSpec(TVec2(750, 300), flash, 1, 0), -1);
}

// ---- Found items ----

void TSceneViewer::PresentItem(const std::shared_ptr<TSprite>& item, const TVec2& from, const TVec2& to,
                               const TString& picture, int rotation, const char* word) {
  (void)item;
  // Without a word there is no pop-up, but the item still flies.
  if (word) {
    // A star's bonus bursts; every word keeps clear of the screen's sides.
    const bool bonus = TString(word) == TString("bonus");
    TSceneBonusPopup popup;
    popup.word = word;
    popup.startStep = mStepCount;
    popup.root = TSprite::Create(0);
    if (std::shared_ptr<TFxSprite> burst = bonus ? TFxSprite::Create(0, "fx/bonus.lua", mFxTask) : nullptr)
      popup.root->AddChild(burst);
    TString text = SceneString(word);
    struct Layer {
      int size;
      TColor color;
      float dy;
    };
    // The same word three times: a dark one set 3 lower as a shadow, then yellow, then a slightly
    // smaller white one, which leaves a yellow rim.
    for (const Layer& layer : {Layer{52, TColor(0, 0, 0, 0.8f), 3}, Layer{50, TColor(1, 1, 0, 1), 0},
                               Layer{48, TColor(1, 1, 1, 1), 0}}) {
      std::shared_ptr<TTextSprite> label =
          TTextSprite::Create(kWordWidth, 70, 5, "fonts/komika.mvec", layer.size, layer.color, 0);
      if (!label) continue;
      label->SetText(text);
      label->mSpec.mTransform.m[2][1] = layer.dy;
      popup.root->AddChild(label);
    }
    // An item found at x 50 gets its word centred at 180, half the box width, so the word isn't
    // cut off at the side.
    SetSpritePosition(*popup.root, std::clamp(from.x, kWordHalf, kScreenWidth - kWordHalf), from.y);
    popup.savedTransform = popup.root->mSpec.mTransform;
    popup.baseY = from.y;
    mBonusPopups.push_back(popup);
    TSettings* settings = TSettings::Get();
    // Tests the count as it stands at this moment, so whether the caller raises the number of
    // stars before or after this call decides when the banner starts.
    if (bonus && settings && settings->GetStarsFound(mLevel) == 4) {
      if (TScript* script = FxScript(mFiveStars)) script->SetGlobalNumber("mTotalTime", 1);
      mFiveStarStart = static_cast<int>(mStepCount);
      Play(mAllStarsSound);
    }
  }
  TWindowAnim* task = GetAnimTask();
  int now = task ? task->GetTime() : 0;
  for (const char* path : {"fx/element2.lua", "fx/element.lua"}) {
    // Made without a script file, so that the texture and rotation are already set when Start runs
    // the file.
    std::shared_ptr<TFxSprite> sprite = TFxSprite::Create(0, TString(), nullptr);
    if (TScript* script = FxScript(sprite)) {
      script->SetGlobalString("dTexture", picture);
      script->SetGlobalNumber("dRot", rotation);
    }
    sprite->Start(path, nullptr, false);
    mFlyingItems.push_back({sprite, TVec3(from.x, from.y, 0), TVec3(to.x, to.y, 0), now});
  }
}

void TSceneViewer::DrawPresentation() {
  TWindowAnim* task = GetAnimTask();
  int now = task ? task->GetTime() : 0;
  for (const TSceneFlyingItem& item : mFlyingItems) {
    // 600 ms into the flight gives 0.5, halfway. Held at 1 from 1200 ms on, so a late frame can't
    // carry the item past its target.
    float p = F(std::min(1.0, (now - item.startTime) / kFlightMs));
    SetSpritePosition(*item.sprite, item.from.x + (item.to.x - item.from.x) * p, item.from.y + (item.to.y - item.from.y) * p);
    item.sprite->Draw(IdentitySpec(), -1);
  }
  for (TSceneBonusPopup& popup : mBonusPopups) {
    double t = (mStepCount - popup.startStep) / double(kPopupSteps);
    // Only skipped here; the list is cleaned after the loop, which must not lose entries while it
    // runs.
    if (t > 1) continue;
    TSprite& root = *popup.root;
    root.mSpec.mAlpha = F(std::sin(t * std::numbers::pi));
    // Starts again from the saved transform, because the sideways offset below is added and would
    // otherwise pile up from frame to frame.
    root.mSpec.mTransform = popup.savedTransform;
    // The word rises 100 in all. After 75 of the 150 steps it is 50 higher, at full alpha, and 8
    // to the left.
    root.mSpec.mTransform.m[2][1] = F(popup.baseY - 100 * t);
    root.mSpec.mTransform.m[2][0] += F(8 * std::sin(3 * std::numbers::pi * t));
    root.Draw(IdentitySpec(), -1);
  }
  uint32_t step = mStepCount;
  mBonusPopups.remove_if([step](const TSceneBonusPopup& popup) { return step - popup.startStep > kPopupSteps; });
}

void TSceneViewer::DrawFiveStarBanner() {
  if (mFiveStars) mFiveStars->Draw(IdentitySpec(), -1);
  // A start of 0 means no banner has been set off.
  if (mFiveStarStart == 0 || !mFiveStarBanner) return;
  uint32_t s = mStepCount - static_cast<uint32_t>(mFiveStarStart);
  if (s >= kBannerSteps) return;
  float alpha = 1, scale = 1;
  // Up to step 62 the banner shrinks from three times its size to its own while it fades in.
  if (s <= 62) {
    double u = s / 62.5;
    alpha = F(std::sin(u * std::numbers::pi / 2));
    scale = F(2 * std::sin((1 - u) * std::numbers::pi / 2) + 1);
  } else if (s <= 125) {
    // From step 63 to 125 a second copy grows from 1 to 3 and fades out, while the banner itself
    // is drawn over it at full alpha.
    double w = std::sin((s - 62.5) / 62.5 * std::numbers::pi / 2);
    mFiveStarBanner->DrawAt(kBannerPlace.x, kBannerPlace.y, F(1 - w), F(2 * w + 1), 0, 0);
  } else if (s > 200) {
    // After standing still up to step 200 the banner fades over the last 50: step 225 gives about
    // 0.71.
    alpha = F(std::cos((s - 200) / 50.0 * std::numbers::pi / 2));
  }
  mFiveStarBanner->Draw(TDrawSpec(kBannerPlace, alpha, scale, 0));
}

// ---- What the screen shows of the play ----

void TSceneViewer::UpdateStarsRow() {
  TSettings* settings = TSettings::Get();
  if (!settings) return;
  int stars = settings->GetStarsFound(mLevel);
  if (stars == mLastStarsCount) return;
  mLastStarsCount = stars;
  // Three stars show star1, star2 and star3. This only shows stars and hides none.
  for (int i = 1; i <= stars; ++i) ShowChild(TString::Format("star%d", i).CStr(), true);
}

void TSceneViewer::UpdateExpertBar() {
  // Comes before the early returns, so the indicator also follows in steps where the scene time
  // has not moved.
  UpdateClockIndicator();
  std::shared_ptr<TScene> scene = Scene();
  TSettings* settings = TSettings::Get();
  if (!scene || !settings) return;
  // Cut to a whole number, so the work below runs only when that number changes.
  int time = static_cast<int>(scene->GetSceneTime());
  if (time == mLastSceneTimeSeen) return;
  mLastSceneTimeSeen = time;
  int expert = settings->GetExpertTime(mLevel);
  TWindow* bar = ExpertChild(this, "expertbar");
  // -1 marks the bar as not measured. Its place is taken once, before the first move, since a
  // later reading would take the shifted place for the start.
  if (bar && mExpertBarLeft == -1) {
    mExpertBarLeft = bar->GetRect().left;
    mExpertBarWidth = bar->GetRect().Width();
  }
  if (time < expert) {
    // With left 200, width 100 and an expert time of 60, a time of 15 puts the bar at 175. The
    // time is below expert here, so from 0 up the division never meets 0.
    if (bar) bar->SetPosition(Trunc(mExpertBarLeft - mExpertBarWidth * double(time) / expert), bar->GetRect().top);
    return;
  }
  if (bar) bar->SetPosition(mExpertBarLeft - mExpertBarWidth, bar->GetRect().top);
  // A copy of the list, so the loop holds even if starting an animation changes the scene's own.
  std::vector<std::shared_ptr<TSprite>> clocks = scene->GetClocks();
  for (const std::shared_ptr<TSprite>& clock : clocks) {
    // This branch runs again at each later change of the time; clocks already hidden are passed
    // over, so each flies off once.
    if (!clock->IsVisible()) continue;
    scene->StartFoundAnimation(clock, false);
    clock->SetVisible(false);
  }
}

void TSceneViewer::UpdateClockIndicator() {
  std::shared_ptr<TScene> scene = Scene();
  TWindow* indicator = ExpertChild(this, "clockpaused");
  if (!scene || !indicator) return;
  bool frozen = scene->GetFreeze() > 0;
  // Acts only on a change, so the sound plays once when a freeze begins and not at each step of
  // it.
  if (frozen == IsWindowShown(indicator)) return;
  ShowWindow(indicator, frozen);
  if (frozen) Play(mExpertPauseSound);
}

void TSceneViewer::UpdateFoundCounters() {
  std::shared_ptr<TScene> scene = Scene();
  int found = scene ? static_cast<int>(scene->GetFoundList().size()) : 0;
  int left = scene ? scene->GetElementsLeft() : 0;
  TWindow* count = FindChild("foundelements", -1);
  // The class is tested before the cast, because the lookup by name says nothing of the window's
  // type.
  if (count && count->IsKindOf(TText::ClassId())) static_cast<TText*>(count)->SetText(TString::Format("%d", found));
  TWindow* total = FindChild("foundelements2", -1);
  // Shows the total, not what is left: 5 found and 7 left give 12 after the word for "of".
  if (total && total->IsKindOf(TText::ClassId()))
    static_cast<TText*>(total)->SetText(TString::Format("%s %d", SceneString("of").CStr(), found + left));
}

// ---- Medals ----

int TSceneViewer::GetMedalIndex(const TString& name) {
  // The place in this table plus one is the number in the picture's name ("sceneui/medal1" to
  // "sceneui/medal10"), so the order must not change, and a new entry also needs the loop's limit
  // raised.
  static const char* const kSuffixes[] = {"zude",    "bob",   "away",   "bottle",           "badnewsboyz",
                                          "award",   "expert", "3persons3seconds", "5persons3seconds", "allstars"};
  for (int i = 0; i < 10; ++i)
    if (name == TString("vinzor-marquelle-pellund_") + kSuffixes[i]) return i + 1;
  return -1;
}

void TSceneViewer::StartMedalAnimation() {
  TString name = GameStateOf("MedalEarnedName");
  TWindow* window = FindChild("medal_window", -1);
  // Without the window nothing happens at all, the sound included.
  if (!window) return;
  TWindow* image = window->FindChild("medal_image", -1);
  // The earned name serves twice: here it chooses the picture through its index, below it is the
  // label of the text shown.
  if (image && image->IsKindOf(TImage::ClassId()))
    static_cast<TImage*>(image)->SetTexture(TTexture::Get(TString::Format("sceneui/medal%d", GetMedalIndex(name))), 0.55f);
  TWindow* text = window->FindChild("medal_name", -1);
  if (text && text->IsKindOf(TText::ClassId())) static_cast<TText*>(text)->SetText(SceneString(name));
  // The platform runs the movement after this method has returned. The window goes from y 646 up
  // to 522, a rise of 124. Without a platform it doesn't move, but the sound still plays.
  if (TPlatform* platform = GetPlatform())
    platform->AddTask(new TBoomerangWindowMovement(GetAliveFlag(), window, 0, 646, 0, kMedalTop, 1000, 0, kMedalStand, F(std::numbers::pi / 2)));
  Play(mMedalSound);
}
