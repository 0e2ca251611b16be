/*
 * Runs the hint button's cycle of press, recharge, glow and ready, and lets the pause button's
 * mouse-up travel on. A completed click in OnStateChange sets mCharging and starts a timer, whose
 * counts come back through ReportElapsed as mProgress; PostDraw turns that into a fill width or a
 * glow. OnDelayedTask then moves to the next stage, starting the glow timer or bringing the label
 * back. The mouse handlers check mEnabled and mCharging, so a press during a recharge does
 * nothing.
 */
#include "game/puzzles/puzzlebuttons.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/platform/platform.h"
#include "core/render/renderer.h"
#include "core/render/sprites/assetmap.h"
#include "core/render/texture.h"
#include "core/script/bindingset.h"
#include "core/script/gamestatescript.h"
#include "core/ui/windowmanager.h"
#include "game/core/settings.h"

namespace {
constexpr char kOverImage[] = "sceneui/si_hint_over";
constexpr char kGlowImage[] = "sceneui/si_hint_up";
}  // namespace

// ---- The recharge and glow timer ----

TPuzzleHintButton::THintEffectTimer::THintEffectTimer(TPuzzleHintButton* button, const TString& name, int duration)
    : TTimedTrigger(button->GetAliveFlag(), button, name, duration, false), mButton(button) {}

// The current step is taken off mRemaining for the report: with a 15000 ms delay, 9000 left and a
// 16 ms step, the button hears 15000 - 8984 = 6016.
bool TPuzzleHintButton::THintEffectTimer::IsCounting(int elapsed) {
  mButton->ReportElapsed(mInitialDelay - (mRemaining - elapsed));
  return true;
}

// Reports the full duration first, so a running stage ends on progress 1 before the base's Fire
// runs.
void TPuzzleHintButton::THintEffectTimer::Fire() {
  mButton->ReportElapsed(mInitialDelay);
  TTimedTrigger::Fire();
}

// ---- The hint button ----

TPuzzleHintButton::TPuzzleHintButton() {
  for (int i = 0; i < kUsesInTable; ++i) mRechargeTable[i] = (i + 1) * 15000;
  mBindings = NewWindowSystemBindings();
  mBindings->Member("DisableHintButton", this, &TPuzzleHintButton::DisableHintButton);
  mBindings->Member("EnableHintButton", this, &TPuzzleHintButton::EnableHintButton);
}

TPuzzleHintButton::~TPuzzleHintButton() { mBindings.reset(); }

std::shared_ptr<TTexture> TPuzzleHintButton::OverImage() {
  TSettings* settings = TSettings::Get();
  return settings && settings->GetAssetMap() ? settings->GetAssetMap()->GetTexture(kOverImage) : nullptr;
}

// Keys run from 0 to 4: index 1 gives 30000 ms, and index 7 falls back to key 4, 75000 ms. A
// negative index finds no entry and gives 0.
int TPuzzleHintButton::RechargeTimeFor(int uses) const {
  auto it = mRechargeTable.find(uses < kUsesInTable ? uses : kUsesInTable - 1);
  return it == mRechargeTable.end() ? 0 : it->second;
}

void TPuzzleHintButton::ShowLabel(bool show) {
  TWindow* label = FindChild("label", -1);
  // If the search yields the button itself it is turned away, or hiding the label would hide the
  // whole button.
  if (!label || label == this) return;
  label->SetFlags(show ? (label->GetFlags() | kWindowShown) : (label->GetFlags() & ~kWindowShown));
}

void TPuzzleHintButton::StartTimer(const TString& name, int duration) {
  if (TPlatform* platform = GetPlatform()) platform->AddTask(new THintEffectTimer(this, name, duration));
}

bool TPuzzleHintButton::OnMouseDown(const TPoint& p) {
  if (mEnabled && !mCharging) TButton::OnMouseDown(p);
  return true;
}

bool TPuzzleHintButton::OnMouseMove(const TPoint& p) {
  if (mEnabled && !mCharging) TButton::OnMouseMove(p);
  return true;
}

bool TPuzzleHintButton::OnMouseHover(const TPoint& p) {
  if (mEnabled && !mCharging) TWindow::OnMouseHover(p);
  return true;
}

bool TPuzzleHintButton::OnMouseUp(const TPoint& p) {
  if (mEnabled && !mCharging) TButton::OnMouseUp(p);
  return false;
}

void TPuzzleHintButton::OnStateChange(int newState, int oldState) {
  if (!mEnabled) return;
  if (!mCharging) TButton::OnStateChange(newState, oldState);
  if (oldState != 1 || newState != 2) return;
  // A click released over the button, after its command ran.
  mCharging = true;
  mGlowing = false;
  SelectLayer(1);
  ShowLabel(false);
  // Looked up before mUses grows, so the first click waits 15000 ms and the second 30000.
  mRechargeTime = RechargeTimeFor(mUses);
  StartTimer("finish_loading", mRechargeTime);
  ++mUses;
}

void TPuzzleHintButton::ReportElapsed(int elapsed) {
  // A recharge goes before a glow, and with neither running mProgress stays as it is. 3750 of
  // 15000 ms gives 0.25; a zero recharge time counts as full.
  if (mCharging)
    mProgress = mRechargeTime > 0 ? static_cast<float>(elapsed) / static_cast<float>(mRechargeTime) : 1.0f;
  else if (mGlowing)
    mProgress = static_cast<float>(elapsed) / static_cast<float>(kGlowMs);
}

int TPuzzleHintButton::GetFilledWidth() {
  std::shared_ptr<TTexture> over = OverImage();
  if (!over || !mCharging) return 0;
  int w = static_cast<int>(static_cast<float>(over->GetWidth()) * mProgress);
  // A 120 pixel wide picture at progress 0.25 shows 30 columns; the clamp keeps the width within
  // the picture if progress leaves 0 to 1.
  return std::clamp(w, 0, over->GetWidth());
}

void TPuzzleHintButton::OnDelayedTask(TString name) {
  if (!mEnabled) return;
  if (name == TString("finish_loading")) {
    mProgress = 0;
    mCharging = false;
    SelectLayer(0);
    ShowLabel(false);
    mGlowing = true;
    StartTimer("finish_glowing", kGlowMs);
  } else if (name == TString("finish_glowing")) {
    mGlowing = false;
    // A click during the glow has already begun a new recharge, which must keep its progress and
    // its hidden label.
    if (!mCharging) {
      mProgress = 0;
      ShowLabel(true);
    }
  }
}

void TPuzzleHintButton::DisableHintButton() { SetHintEnabled(false); }

void TPuzzleHintButton::EnableHintButton() { SetHintEnabled(true); }

// mUses is kept, so switching the button off and on does not shorten the next recharge.
void TPuzzleHintButton::SetHintEnabled(bool on) {
  mEnabled = on;
  SelectLayer(on ? 2 : 1);
  mCharging = false;
  mGlowing = false;
  ShowLabel(true);
}

void TPuzzleHintButton::PostDraw() {
  if (!mEnabled) return;
  // Window drawing is in the button's own pixels; clip rectangles are in screen pixels.
  float x = static_cast<float>(Width()) / 2;
  float y = static_cast<float>(Height()) / 2;
  T2dDrawScope scope;
  TRenderer* renderer = TRenderer::Instance();
  if (mCharging) {
    // The picture over the button, shown up to the filled width: it fills from the left.
    int w = GetFilledWidth();
    std::shared_ptr<TTexture> over = OverImage();
    if (w >= 1 && over) {
      TRect screen = GetScreenRect();
      int left = screen.left + (Width() - over->GetWidth()) / 2;
      int top = screen.top + (Height() - over->GetHeight()) / 2;
      renderer->PushClipRect(TRect(left, top, left + w, top + over->GetHeight()));
      over->DrawAt(x, y, 1.0f, 1.0f, 0, 0);
      renderer->PopClipRect();
    }
  } else {
    TButton::PostDraw();
  }
  if (mGlowing && mProgress >= 0 && mProgress <= 1) {
    std::shared_ptr<TTexture> glow = TTexture::Get(kGlowImage, 0);
    if (!glow) return;
    renderer->SetBlendMode(2);
    // The sine takes progress 0, 0.5 and 1 to 0, 1 and 0, so the glow rises once and falls back.
    glow->DrawAt(x, y, std::sin(mProgress * std::numbers::pi_v<float>), 1.0f, 0, 0);
    renderer->SetBlendMode(0);
  }
}

// ---- The pause button ----

bool TPuzzlePauseButton::OnMouseUp(const TPoint& p) {
  TButton::OnMouseUp(p);
  return false;
}
