// "switch": the container is shown only during its own slot of a repeating cycle and moved far
// out of sight the rest of the time, so containers with the same slot count and length and their
// own slot numbers take turns. Draws nothing itself; runs through a distracter stop.
#pragma once

#include "game/scenes/sceneeffect.h"

class TSceneEffectSwitch : public TSceneEffect {
 public:
  // Added to the translation of the hidden placement.
  static constexpr float kHiddenOffset = 8192;

  TSceneEffectSwitch(const TXmlNode& node, const std::shared_ptr<TSceneContainer>& container);

  void Update() override;
  void Reset() override;
  // The slot current at a count of steps since the reset (total slots above 0).
  int SlotAt(int32_t steps) const;

 private:
  // Places the container for the current step, then counts it.
  void Step();

  int32_t mSteps = 0;
  int mSlot = 0;
  int mTotalSlots = 1;
  int mDuration = 200;
  TMat3 mShown;
  TMat3 mHidden;
};
