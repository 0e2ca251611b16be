/*
 * Shows a container during its slot by swapping its transform between two placements fixed in the
 * constructor; Reset and Update share Step, which places first and counts afterwards.
 */
#include "game/scenes/effects/switch.h"

#include "game/scenes/scenecontainer.h"

TSceneEffectSwitch::TSceneEffectSwitch(const TXmlNode& node, const std::shared_ptr<TSceneContainer>& container)
    : TSceneEffect(container) {
  mSlot = ReadInt(node, "slot", mSlot);
  mTotalSlots = ReadInt(node, "total_slots", mTotalSlots);
  mDuration = ReadPeriod(node, "duration", mDuration);
  if (container) mShown = container->mSpec.mTransform;
  mHidden = mShown;
  mHidden.m[2][0] += kHiddenOffset;
  mHidden.m[2][1] += kHiddenOffset;
  TSceneEffectSwitch::Reset();
}

// With a duration of 200 and 3 slots, steps 0 to 199 give slot 0, step 450 gives 2 and step 600
// gives 0 again.
int TSceneEffectSwitch::SlotAt(int32_t steps) const {
  // 64-bit, so no quotient or remainder can overflow.
  return static_cast<int>(static_cast<int64_t>(steps) / mDuration % mTotalSlots);
}

void TSceneEffectSwitch::Step() {
  if (mTotalSlots <= 0) return;
  if (std::shared_ptr<TSceneContainer> container = GetContainer())
    container->mSpec.mTransform = SlotAt(mSteps) == mSlot ? mShown : mHidden;
  mSteps = static_cast<int32_t>(static_cast<uint32_t>(mSteps) + 1);
}

void TSceneEffectSwitch::Update() { Step(); }

void TSceneEffectSwitch::Reset() {
  mSteps = 0;
  Step();
  // Takes back Step's count, so the first Update places for step 0 again.
  mSteps = static_cast<int32_t>(static_cast<uint32_t>(mSteps) - 1);
}
