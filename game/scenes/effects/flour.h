// "flour": at long random intervals a flour bag is lowered from the top edge at the centre of the
// screen, shaken three times (each shake puffs 35 particles of "scenefx/flour.lua" out of it) and
// pulled back up. A distracter stop takes the bag away at once; the dust in the air settles.
#pragma once

#include "game/scenes/effects/particleeffect.h"

class TSceneEffectFlour : public TSceneEffectParticles {
 public:
  enum TPhase : int { kWaiting = 0, kLowering = 1, kRaising = 2, kShaking = 3 };
  static constexpr int kMoveSteps = 50;
  static constexpr int kShakeSteps = 90;
  static constexpr int kShakes = 3;
  static constexpr int kPuffStep = 45;
  static constexpr int kFirstWait = 800;

  TSceneEffectFlour(const TXmlNode& node, const std::shared_ptr<TSceneContainer>& container);

  void PostDraw() override;
  // The bag, while it hangs in view.
  bool CoversAt(const TVec2& point) override;
  void Update() override;
  void Reset() override;
  void OnDeactivate() override;

  TPhase GetPhase() const { return mPhase; }
  int GetCounter() const { return mCounter; }
  int GetWait() const { return mWait; }
  // The y of the bag's centre in a phase at a counter (h its picture's height).
  static float BagY(TPhase phase, int counter, float h);

 private:
  std::shared_ptr<TTexture> mBag;
  TPhase mPhase = kWaiting;
  int mCounter = 0;
  int mShakes = 0;
  int mWait = kFirstWait;
};
