/*
 * Takes a flour bag through waiting, lowering, shaking and raising. Update is the state machine,
 * with mCounter counting the steps of the current phase or shake. BagY turns phase and counter
 * into a height, so PostDraw and CoversAt agree on the bag's place without storing it.
 */
#include "game/scenes/effects/flour.h"

#include <cmath>
#include <numbers>

#include "core/render/texture.h"


TSceneEffectFlour::TSceneEffectFlour(const TXmlNode& node, const std::shared_ptr<TSceneContainer>& container)
    : TSceneEffectParticles(container), mBag(LoadTexture("scenefx/flour_bag")) {
  (void)node;
  StartScript("scenefx/flour.lua");
}

void TSceneEffectFlour::Update() {
  TPhase before = mPhase;
  switch (mPhase) {
    case kWaiting:
      // The count runs on while inactive, so a wait that ended during a stop lowers the bag on the
      // first active step.
      if (IsActive() && mCounter >= mWait) mPhase = kLowering;
      break;
    case kLowering:
      if (mCounter >= kMoveSteps) {
        mPhase = kShaking;
        mShakes = 0;
      }
      break;
    case kShaking:
      if (mCounter == kPuffStep) RunScript("CreateParticles(35);");
      if (mCounter >= kShakeSteps) {
        if (++mShakes >= kShakes)
          mPhase = kRaising;
        else
          mCounter = -1;  // the next shake starts from 0
      }
      break;
    case kRaising:
      if (mCounter >= kMoveSteps) {
        mPhase = kWaiting;
        mWait = 1500 + static_cast<int>(Random(700));
      }
      break;
  }
  mCounter = mPhase != before ? 0 : mCounter + 1;
}

float TSceneEffectFlour::BagY(TPhase phase, int counter, float h) {
  float c = static_cast<float>(counter);
  switch (phase) {
    case kLowering:
      return std::sin(c / kMoveSteps * (std::numbers::pi_v<float> / 2)) * h / 2 - h / 2;
    case kRaising:
      return std::sin((1 - c / kMoveSteps) * (std::numbers::pi_v<float> / 2)) * h / 2 - h / 2;
    // b mirrors the second half of the shake onto the first: counter 60 gives 30, the same height.
    // An f of 0.5 puts the centre on the screen edge (y 0), 1 puts it at -h/2 and 0 at h/2. Each
    // shake starts and ends at y 0, where lowering stops and raising begins, so the bag does not
    // jump between phases.
    case kShaking: {
      // Up out of view by a quarter shake, fully down at the half, back to half shown at the end.
      int b = counter <= kShakeSteps / 2 ? counter : kShakeSteps - counter;
      float bf = static_cast<float>(b);
      float quarter = kShakeSteps * 0.25f;
      float f = 0;
      if (b <= kShakeSteps / 4)
        f = 0.5f + (0.5f - 0.5f * std::cos(std::numbers::pi_v<float> * bf / quarter)) * 0.5f;
      else if (b <= kShakeSteps / 2)
        f = std::cos((bf - quarter) / quarter * (std::numbers::pi_v<float> / 2));
      return h / 2 - h * f;
    }
    case kWaiting:
      break;
  }
  return 0;
}

void TSceneEffectFlour::PostDraw() {
  TSceneEffectParticles::PostDraw();
  if (mPhase == kWaiting || !mBag) return;
  float h = static_cast<float>(mBag->GetHeight());
  mBag->DrawAt(512, BagY(mPhase, mCounter, h), 1, 1, 0, 0);
}

bool TSceneEffectFlour::CoversAt(const TVec2& point) {
  if (mPhase == kWaiting || !mBag) return false;
  float h = static_cast<float>(mBag->GetHeight());
  return SolidAt(mBag, TDrawSpec(TVec2(512, BagY(mPhase, mCounter, h)), 1, 1, 0), point);
}

// mWait is kept, so the wait last drawn starts over. mShakes needs no clearing because entering
// the shaking phase does it.
void TSceneEffectFlour::Reset() {
  mPhase = kWaiting;
  mCounter = 0;
}

void TSceneEffectFlour::OnDeactivate() { Reset(); }
