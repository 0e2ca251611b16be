#include "game/puzzles/puzzlebuttons.h"

#include <cmath>
#include <numbers>

#include "core/platform/platform.h"
#include "core/render/renderer.h"
#include "core/render/sprites/assetmap.h"
#include "core/render/texture.h"
#include "core/script/bindingset.h"
#include "core/script/gamestatescript.h"
#include "core/ui/windowmanager.h"
#include "game/shell/settings.h"

namespace {
constexpr char kOverImage[] = "sceneui/si_hint_over";
constexpr char kGlowImage[] = "sceneui/si_hint_up";
}  // namespace

// ---- The recharge and glow timer ----

TPuzzleHintButton::THintEffectTimer::THintEffectTimer(TPuzzleHintButton* button, const TString& name, int duration)
    : TTimedTrigger(button->GetAliveFlag(), button, name, duration, false), mButton(button) {}

bool TPuzzleHintButton::THintEffectTimer::IsCounting(int elapsed) {
  mButton->ReportElapsed(mInitialDelay - (mRemaining - elapsed));
  return true;
}

void TPuzzleHintButton::THintEffectTimer::Fire() {
  mButton->ReportElapsed(mInitialDelay);
  TTimedTrigger::Fire();
}

// ---- The hint button ----

TWindow* TPuzzleHintButton::Create() { return new TPuzzleHintButton(); }

TPuzzleHintButton::TPuzzleHintButton() {
  for (int i = 0; i < kUsesInTable; ++i) mRechargeTable[i] = (i + 1) * 15000;
  mRestore = std::make_unique<TRestoreTask>(this);
  if (TPlatform* platform = GetPlatform()) platform->AddRestoreTask(mRestore.get());
  mBindings = NewWindowSystemBindings();
  mBindings->Member("DisableHintButton", this, &TPuzzleHintButton::DisableHintButton);
  mBindings->Member("EnableHintButton", this, &TPuzzleHintButton::EnableHintButton);
}

TPuzzleHintButton::~TPuzzleHintButton() {
  mBindings.reset();
  if (TPlatform* platform = GetPlatform()) platform->RemoveRestoreTask(mRestore.get());
}

std::shared_ptr<TTexture> TPuzzleHintButton::OverImage() {
  TSettings* settings = TSettings::Get();
  return settings && settings->GetAssetMap() ? settings->GetAssetMap()->GetTexture(kOverImage) : nullptr;
}

void TPuzzleHintButton::PostCreate(TWindowStyle& style) {
  TButton::PostCreate(style);
  if (std::shared_ptr<TTexture> over = OverImage())
    mProgressImage = TTexture::Create(over->GetWidth(), over->GetHeight(), true);
}

int TPuzzleHintButton::RechargeTimeFor(int uses) const {
  auto it = mRechargeTable.find(uses < kUsesInTable ? uses : kUsesInTable - 1);
  return it == mRechargeTable.end() ? 0 : it->second;
}

void TPuzzleHintButton::ShowLabel(bool show) {
  TWindow* label = FindChild("label", -1);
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
  mRechargeTime = RechargeTimeFor(mUses);
  StartTimer("finish_loading", mRechargeTime);
  ++mUses;
}

void TPuzzleHintButton::ReportElapsed(int elapsed) {
  if (mCharging)
    mProgress = mRechargeTime > 0 ? static_cast<float>(elapsed) / static_cast<float>(mRechargeTime) : 1.0f;
  else if (mGlowing)
    mProgress = static_cast<float>(elapsed) / static_cast<float>(kGlowMs);
  RebuildProgressImage();
}

void TPuzzleHintButton::RebuildProgressImage() {
  if (!mProgressImage) return;
  mProgressImage->Clear();
  std::shared_ptr<TTexture> over = OverImage();
  if (!over) return;
  int w = static_cast<int>(static_cast<float>(over->GetWidth()) * mProgress);
  if (w < 1) return;
  TRect source(0, 0, w, over->GetHeight());
  over->CopyRect(0, 0, &source, mProgressImage.get());
}

void TPuzzleHintButton::OnDelayedTask(TString name) {
  if (!mEnabled) return;
  if (name == TString("finish_loading")) {
    mProgress = 0;
    mCharging = false;
    if (mProgressImage) mProgressImage->Clear();
    SelectLayer(0);
    ShowLabel(false);
    mGlowing = true;
    StartTimer("finish_glowing", kGlowMs);
  } else if (name == TString("finish_glowing")) {
    mGlowing = false;
    if (mProgressImage) mProgressImage->Clear();
    if (!mCharging) {
      mProgress = 0;
      ShowLabel(true);
    }
  }
}

void TPuzzleHintButton::DisableHintButton() {
  mEnabled = false;
  SelectLayer(1);
  mCharging = false;
  mGlowing = false;
  ShowLabel(true);
}

void TPuzzleHintButton::EnableHintButton() {
  mEnabled = true;
  SelectLayer(2);
  mCharging = false;
  mGlowing = false;
  ShowLabel(true);
}

void TPuzzleHintButton::PostDraw() {
  if (!mEnabled) return;
  TRect screen = GetScreenRect();
  float x = static_cast<float>(screen.left) + static_cast<float>(Width()) / 2;
  float y = static_cast<float>(screen.top) + static_cast<float>(Height()) / 2;
  T2dDrawScope scope;
  if (mCharging) {
    if (mProgressImage) mProgressImage->DrawAt(x, y, 1.0f, 1.0f, 0, 0);
  } else {
    TButton::PostDraw();
  }
  if (mGlowing && mProgress >= 0 && mProgress <= 1) {
    std::shared_ptr<TTexture> glow = TTexture::Get(kGlowImage, 0);
    if (!glow) return;
    TRenderer* renderer = TRenderer::Instance();
    renderer->SetBlendMode(2);
    glow->DrawAt(x, y, std::sin(mProgress * std::numbers::pi_v<float>), 1.0f, 0, 0);
    renderer->SetBlendMode(0);
  }
}

// ---- The pause button ----

TWindow* TPuzzlePauseButton::Create() { return new TPuzzlePauseButton(); }

bool TPuzzlePauseButton::OnMouseUp(const TPoint& p) {
  TButton::OnMouseUp(p);
  return false;
}
